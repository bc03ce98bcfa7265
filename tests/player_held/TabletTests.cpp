/*
 * Drives the held tablet with inventory and player messages and checks how its panel, its hand
 * item and the active controller answer. StartTablet installs JSON blueprints, starts the registry
 * with the empty hands and the tablet, and creates the equipment that turns SelectPda into a slot
 * selection, so it has to run before a test sends a message. The test panel writes its lifecycle
 * calls to the shared log under a numbered id, and the order of entries shows which instance was
 * built, shown, hidden or closed. The last test builds the hands from a nested resource instead.
 */
#include <gmock/gmock.h>

#include "core/data/AssetManager.h"
#include "player/held/EmptyHandsHeldItemController.h"
#include "player/held/PdaHandItem.h"
#include "player/held/PdaHeldItemController.h"
#include "player_held/FakeKinds.h"
#include "ui/UiViewFixture.h"

namespace game::held_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The registry finds a controller by this key and a view names it in its itemControllerType field,
// so the spelling must match the one in kHandsBlueprint.
constexpr const char* kHands = "empty_item_controller";
constexpr const char* kPda = "pda_item_controller";

// The tablet panel as the screens build it; each instance is numbered.
class TestPdaPanel : public UiBasePanelView, public IPlayerPdaPanel {
public:
    void OpenTabByName(std::string_view name) override { Record("tab " + std::string(name)); }

protected:
    void OnInit(const ViewParameters*) override {
        // The counter is never reset, so numbering runs on across the tests of one process.
        // Expectations therefore take ids from the log through IdOf instead of spelling out a
        // number.
        static int instances = 0;
        m_id = "panel" + std::to_string(++instances);
        Record("init");
    }
    void OnShow(const ViewParameters*) override { Record("show"); }
    void OnHide() override { Record("hide"); }
    void OnClose() override { Record("close"); }

private:
    void Record(const std::string& what) const { Log().push_back(m_id + ":" + what); }
    std::string m_id;
};

// A panel of that name that is not a tablet panel.
class OtherPanel : public UiBasePanelView {};

const char* const kPdaPrefab = R"({"name": "pda_prefab", "components": [{"type": "PdaHandItem"}]})";

class Tablet : public HeldItemsTest {
protected:
    // Blueprints name components by string, so the types must be registered before one is
    // instantiated. gtest calls this once per suite, and TabletWithoutItsPanel inherits it, so a
    // full run registers the same names twice.
    static void SetUpTestSuite() {
        RegisterHeldItemComponents();
        RegisterUiViewComponents();
        engine::ComponentRegistry::Register<TestPdaPanel>("TestPdaPanel");
        engine::ComponentRegistry::Register<OtherPanel>("TestOtherPanel");
    }
    // panelType: the component of the "PlayerPdaPanel" blueprint; empty: no such resource.
    // hand: the blueprint of the tablet's main resource.
    void StartTablet(const std::string& panelType = "TestPdaPanel",
                     const std::string& hand = kPdaPrefab) {
        std::vector<std::pair<std::string, std::string>> blueprints = {{"pda_prefab", hand}};
        if (!panelType.empty()) {
            blueprints.emplace_back(
                "PlayerPdaPanel",
                R"({"name": "PlayerPdaPanel", "components": [{"type": ")" + panelType + R"("}]})");
        }
        test::InitPaths(blueprints, runtime);
        if (display->CurrentScreen() == nullptr) {
            display->OpenScreen("EmptyScreenView");
        }
        std::vector<HeldItemKind> kinds = PlayerEquipmentViewController::GameKinds();
        Start(std::move(kinds), {kHands, kPda});
        pda = dynamic_cast<PdaHeldItemController*>(registry->Find(kPda));
        // The equipment listens from its construction on and answers SelectPda by raising the
        // tablet's slot, which the tests rely on.
        equipment = std::make_unique<ItemsEquipment>();
        // Entries logged while starting are dropped, so a test finds its own first entry at index
        // 0.
        Log().clear();
        ui->events.clear();
    }
    // The panel instance named by the log entry at index.
    static std::string IdOf(std::size_t index) {
        // "panel3:show" gives "panel3". Past the end the result is "?", which no panel id equals,
        // so a missing entry fails the expectation instead of reading out of bounds.
        return index < Log().size() ? Log()[index].substr(0, Log()[index].find(':')) : "?";
    }
    engine::Transform& Placer() const { return ViewOf(kPda)->WeaponPlacer()->GetTransform(); }

    PdaHeldItemController* pda = nullptr;
    std::unique_ptr<ItemsEquipment> equipment;
};

TEST_F(Tablet, TakingTheTabletHidesTheControlsAndShowsItsPanel) {
    StartTablet();
    SendInventoryEvent("SelectPda");
    EXPECT_EQ(ActiveKey(), kPda);
    EXPECT_THAT(ui->events, ElementsAre("PlayerControlsMode(0)"));
    ASSERT_EQ(Log().size(), 2u);
    // Both entries must carry the id read from entry 0, which proves that the instance built is
    // also the one shown.
    EXPECT_THAT(Log(), ElementsAre(IdOf(0) + ":init", IdOf(0) + ":show"));
    PdaHandItem* hand = pda->HandItem();
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->GetTransform().Parent(), &Placer());
    EXPECT_TRUE(hand->Item().IsNull());
    EXPECT_EQ(ViewOf(kPda)->ItemController(), pda);
    EXPECT_EQ(&pda->StateMachine().CurrentState(), &pda->ShownState());
}

TEST_F(Tablet, TheTabletPutAwayKeepsItsPanelHiddenAndShowsTheSameOneNextTime) {
    StartTablet();
    SendInventoryEvent("SelectPda");
    PdaHandItem* hand = pda->HandItem();
    UiBasePanelView* panel = hand->Panel();
    ASSERT_NE(panel, nullptr);
    const std::string id = IdOf(0);
    Log().clear();
    SendInventoryEvent("SelectEmptyHands");
    // Hidden by the shown state's exit, then by the deactivation.
    EXPECT_THAT(Log(), ElementsAre(id + ":hide", id + ":hide"));
    // The controller lets go of the hand item, but the object stays inactive under the placer.
    // That is why hand can still be read here and is found again by the next SelectPda.
    EXPECT_EQ(pda->HandItem(), nullptr);
    EXPECT_FALSE(hand->Object().ActiveSelf());
    EXPECT_EQ(hand->GetTransform().Parent(), &Placer());
    Frame();
    Log().clear();
    SendInventoryEvent("SelectPda");
    EXPECT_EQ(pda->HandItem(), hand);
    EXPECT_EQ(hand->Panel(), panel);
    EXPECT_THAT(Log(), ElementsAre(id + ":show"));
    // One child proves that the object was reused: the inactive one stays parented here, so a
    // fresh instance would make it 2.
    EXPECT_EQ(Placer().ChildCount(), 1u);
}

TEST_F(Tablet, AnotherDisplayLanguageRebuildsThePanelOnItsSettingsTabEachTime) {
    StartTablet();
    SendInventoryEvent("SelectPda");
    for (int change = 0; change < 2; ++change) {
        const UiBasePanelView* before = pda->HandItem()->Panel();
        // The newest entry names the panel now up. In the first round that is its show entry, in
        // the second the entry pushed at the end of the loop body.
        const std::string old = IdOf(Log().size() - 1);
        Log().clear();
        SendPlayerEvent("ReactivateLanguageDependentUi");
        Frame();
        ASSERT_EQ(Log().size(), 4u);
        const std::string fresh = IdOf(1);
        EXPECT_NE(fresh, old);
        EXPECT_THAT(Log(), ElementsAre(old + ":close", fresh + ":init", fresh + ":show",
                                       fresh + ":tab settings"));
        // The old panel has been closed by now, so before is compared as an address and not
        // dereferenced.
        EXPECT_NE(pda->HandItem()->Panel(), before);
        EXPECT_EQ(ActiveKey(), kPda);
        EXPECT_EQ(&pda->StateMachine().CurrentState(), &pda->ShownState());
        Log().push_back(fresh + ":");
    }
}

TEST_F(Tablet, TheUseButtonDoesNothingWhileTheTabletIsUp) {
    StartTablet();
    SendInventoryEvent("SelectPda");
    Log().clear();
    SendPlayerEvent("StartUse");
    SendPlayerEvent("StopUse");
    ViewOf(kPda)->OnAnimationEvent("pda_opened");
    Frames(3);
    EXPECT_THAT(Log(), IsEmpty());
    EXPECT_EQ(ActiveKey(), kPda);
    // The empty hands, put away, heard none of it.
    const HeldItemStateMachine& hands = registry->Find(kHands)->StateMachine();
    EXPECT_EQ(&hands.CurrentState(), &hands.DefaultState());
}

TEST_F(Tablet, EndingTheLevelWithTheTabletInTheHandsClosesItsPanel) {
    StartTablet();
    SendInventoryEvent("SelectPda");
    const std::string id = IdOf(0);
    PdaHandItem* hand = pda->HandItem();
    Log().clear();
    view->Dispose();
    // Disposing with the panel up logs a close and no hide, unlike putting the tablet away, which
    // logs two hides and no close.
    EXPECT_THAT(Log(), ElementsAre(id + ":close"));
    EXPECT_EQ(hand->Panel(), nullptr);
    Frame();
}

TEST_F(Tablet, EndingTheLevelWithTheTabletPutAwayLeavesItsPanelHidden) {
    StartTablet();
    SendInventoryEvent("SelectPda");
    SendInventoryEvent("SelectEmptyHands");
    Log().clear();
    view->Dispose();
    EXPECT_THAT(Log(), IsEmpty());
}

// The parameter goes to StartTablet as the panel's component type. Either the panel resource does
// not exist or its component is no IPlayerPdaPanel, and both must end in a hand item without a
// panel.
class TabletWithoutItsPanel : public Tablet, public ::testing::WithParamInterface<const char*> {};

TEST_P(TabletWithoutItsPanel, TheHandItemKeepsNoPanelAndTheTabletStillWorks) {
    StartTablet(GetParam());
    SendInventoryEvent("SelectPda");
    ASSERT_NE(pda->HandItem(), nullptr);
    EXPECT_EQ(pda->HandItem()->Panel(), nullptr);
    SendPlayerEvent("ReactivateLanguageDependentUi");
    SendInventoryEvent("SelectEmptyHands");
    SendInventoryEvent("SelectPda");
    EXPECT_EQ(ActiveKey(), kPda);
    view->Dispose();
    Frame();
}

INSTANTIATE_TEST_SUITE_P(Panels, TabletWithoutItsPanel, ::testing::Values("", "TestOtherPanel"),
                         [](const auto& testCase) {
                             // Test names must be unique and not empty. The first character
                             // decides: a parameter that ends at once has its terminating zero
                             // there and becomes NoResource, the other one OtherPanel.
                             return std::string(*testCase.param ? "OtherPanel" : "NoResource");
                         });

TEST_F(Tablet, ATabletResourceWithoutItsHandItemLeavesTheTabletWithoutOne) {
    StartTablet("TestPdaPanel", R"({"name": "pda_prefab"})");
    SendInventoryEvent("SelectPda");
    EXPECT_EQ(ActiveKey(), kPda);
    EXPECT_EQ(pda->HandItem(), nullptr);
    EXPECT_TRUE(logs.ContainsError("pda_prefab has no tool view of its kind"));
    SendPlayerEvent("ReactivateLanguageDependentUi");
    SendInventoryEvent("SelectEmptyHands");
    EXPECT_EQ(ActiveKey(), kHands);
    // The panel's blueprint is installed in this test, yet no panel is built, because there is no
    // hand item to hold it.
    EXPECT_THAT(Log(), IsEmpty());
}

// The registry and its views as a player resource lays them out, read from their fields.
const char* const kHandsBlueprint = R"({"name": "Hands",
  "components": [{"type": "PlayerEquipmentViewController"}],
  "children": [
    {"name": "EmptyHandsView",
     "components": [{"type": "HeldItemView", "fields": {
       "itemControllerType": "empty_item_controller", "weaponPlacer": "Anchor/WeaponPlacer"}}],
     "children": [{"name": "Anchor", "children": [{"name": "WeaponPlacer", "children": [
       {"name": "Hand", "components": [{"type": "EmptyHandsToolController"}]}]}]}]},
    {"name": "PdaView",
     "components": [{"type": "HeldItemView", "fields": {
       "itemControllerType": "pda_item_controller", "weaponPlacer": "WeaponPlacer"}}],
     "children": [{"name": "WeaponPlacer"}]}]})";

TEST_F(Tablet, ThePlayersHandsAreBuiltFromTheirResource) {
    StartTablet();
    test::InitPaths({{"pda_prefab", kPdaPrefab}, {"player_hands", kHandsBlueprint}}, runtime);
    engine::SceneObject* other = testing::MakePlayerObject(runtime);
    // The hands are placed under the player object before the view is initialised. Nothing passes
    // built to the view, so it has to find the controller below its own object.
    engine::SceneObject* hands =
        AssetManager::InstantiateResource("player_hands", &other->GetTransform());
    ASSERT_NE(hands, nullptr);
    auto* built = hands->GetComponent<PlayerEquipmentViewController>();
    // The pool must be set before Init, because Init already activates the empty hands.
    built->SetObjectPool(pool.get());
    auto* otherView = other->AddComponent<PlayerView>();
    otherView->SetInputSources(PlayerInputSources{});
    otherView->Init(*entity);
    EXPECT_EQ(otherView->PlayerEquipmentViewController(), built);
    auto* empty = dynamic_cast<EmptyHandsHeldItemController*>(built->ActiveController());
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(empty->ToolView(), nullptr);
    // Hand is the child of Anchor/WeaponPlacer, so that path must have been resolved from
    // EmptyHandsView, and the tool taken from the resource.
    EXPECT_EQ(empty->ToolView()->Name(), "Hand");
    EXPECT_TRUE(built->Find(kPda)->HasView());
    EXPECT_FALSE(hands->GetTransform().Find("PdaView")->Object().ActiveSelf());
    built->Equip(Make("player_pda"));
    auto* tablet = dynamic_cast<PdaHeldItemController*>(built->ActiveController());
    ASSERT_NE(tablet, nullptr);
    ASSERT_NE(tablet->HandItem(), nullptr);
    EXPECT_EQ(tablet->HandItem()->GetTransform().Parent(),
              hands->GetTransform().Find("PdaView/WeaponPlacer"));
}

}  // namespace
}  // namespace game::held_test
