/*
 * Exercises the held-item controllers and their tool views by running the game loop frame by frame
 * against fake targets. A test equips an item through the registry, waits out the equip delay,
 * sends "StartUse" and "StopUse", and then reads the kind's state machine, the calls the fake
 * target recorded and the events on the UI fixture. Trigger changes and per-frame target updates
 * go to one shared Log(), so tests clear it just before the part they measure or filter it by
 * prefix. Time passes through Frames(n) at 60 frames a second, which makes frame counts stand for
 * the delay, the target scan interval and the length of an interaction.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "core/save/MoneyWallet.h"
#include "engine/Random.h"
#include "engine/Rendering.h"
#include "engine/Resources.h"
#include "engine/Tween.h"
#include "house/mess/DirtySpot.h"
#include "house/mess/GarbageItem.h"
#include "house/mess/InteractiveObjectLink.h"
#include "player/handtools/HandToolKinds.h"
#include "player/handtools/ToolViewSources.h"
#include "player_held/HeldItemsFixture.h"
#include "ui/UiViewFixture.h"

namespace game::held_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr float kFrame = testing::kFrame;

// One item per hand-tool kind, each with its in-hand resource.
const char* const kToolItems = R"({
  "tools": {
    "mop": {"names": ["mop"], "item_controller_type": "mop_item_controller",
            "prefabs_properties": {"in_hand_prefab": "mop_in_hand"},
            "handy_tool_properties": {"interaction_coefficient": 2}},
    "vacuum": {"names": ["vacuum"], "item_controller_type": "vacuum_cleaner_item_controller",
               "prefabs_properties": {"in_hand_prefab": "vacuum_in_hand"},
               "handy_tool_properties": {"interaction_coefficient": 3}},
    "roller": {"names": ["roller"], "item_controller_type": "paint_roller_item_controller",
               "prefabs_properties": {"in_hand_prefab": "roller_in_hand"},
               "handy_tool_properties": {"interaction_coefficient": 2}},
    "terminal": {"names": ["terminal"], "item_controller_type": "sale_terminal_item_controller",
                 "prefabs_properties": {"in_hand_prefab": "terminal_in_hand"}},
    "knife": {"names": ["knife"], "item_controller_type": "putty_knife_item_controller",
              "prefabs_properties": {"in_hand_prefab": "knife_in_hand"}},
    "wallpaper": {"names": ["wallpaper"], "item_controller_type": "wallpaper_item_controller",
                  "prefabs_properties": {"in_hand_prefab": "wallpaper_in_hand"}},
    "tile": {"names": ["tile"], "item_controller_type": "tile_item_controller",
             "prefabs_properties": {"in_hand_prefab": "tile_in_hand"}},
    "trimmer": {"names": ["trimmer"], "item_controller_type": "grass_trimmer_item_controller",
                "prefabs_properties": {"in_hand_prefab": "trimmer_in_hand"}},
    "rake": {"names": ["rake"], "item_controller_type": "rake_item_controller",
             "prefabs_properties": {"in_hand_prefab": "rake_in_hand"}}
  }
})";

// Builds the resource JSON for an object with a single component: "mop_in_hand" and
// "MopToolController" give {"name": "mop_in_hand", "components": [{"type": "MopToolController"}]}.
// Both strings are pasted in unescaped, so they must not contain quotes or backslashes.
std::string Blueprint(const std::string& name, const std::string& component) {
    return R"({"name": ")" + name + R"(", "components": [{"type": ")" + component + R"("}]})";
}

// Records the triggers the kinds set on their views.
class TriggerRecorder : public engine::Component, public IHeldItemAnimator {
public:
    void SetTrigger(std::string_view name) override { Log().push_back("set " + std::string(name)); }
    void ResetTrigger(std::string_view name) override {
        Log().push_back("reset " + std::string(name));
    }
    // Floats are dropped and every clip has length 0, so the log holds nothing but trigger
    // changes.
    void SetFloat(std::string_view, float, float, float) override {}
    void SetFloat(std::string_view, float) override {}
    float ClipLength(std::string_view) const override { return 0.0f; }
};

// An aimed object taking one tool, with an interaction of `duration` seconds.
class FakeTarget : public engine::Component, public IInteractiveObject {
public:
    InteractionToolFlags InteractiveType() const override { return type; }
    std::string GetHint(InteractionToolFlags) const override { return hint; }
    void BeginInteract(float coefficient, InteractionToolFlags tool, const ItemBase*) override {
        // The coefficient is cut to an integer and the tool flag is written as a number, so the
        // mop's coefficient of 2 from kToolItems reads "begin 2 16".
        calls.push_back("begin " + std::to_string(static_cast<int>(coefficient)) + " " +
                        std::to_string(tool));
        // Each begin restarts the work; progress left from an earlier, cancelled use does not
        // carry over.
        done = 0.0f;
    }
    // Returns the finished fraction, which may pass 1; the fake never completes itself but leaves
    // that to the caller. With a duration of 1, 30 frames give about 0.5. The duration must stay
    // above 0 because it is the divisor.
    float UpdateInteract(float dt) override {
        done += dt;
        // Updates go to the shared log and not to `calls`, so tests can match `calls` exactly
        // however many frames have run.
        Log().push_back(Object().Name() + ":update");
        return done / duration;
    }
    void CompleteInteract() override { calls.push_back("complete"); }
    void CancelInteract() override {
        calls.push_back("cancel");
        // Logged a second time outside the component, because `calls` disappears with the target
        // when a test destroys it.
        Log().push_back(Object().Name() + ":cancel");
    }

    InteractionToolFlags type = InteractionTool::Mop;
    std::string hint = "ui-hint_clean";
    float duration = 1.0f;
    float done = 0.0f;
    std::vector<std::string> calls;
};

// A paint bucket the roller may take from.
class FakeBucket : public FakeTarget, public IPaintBucket {
public:
    // Replaces the default mop flag, so the roller's view accepts this target and the mop's does
    // not.
    FakeBucket() { type = InteractionTool::PaintBucketObject; }
    engine::Color PaintColor() const override { return engine::Color::Blue(); }
    int CurrentRetries() const override { return 3; }
    const ItemBase& MainItem() const override { return ItemBase::NullTemplate(); }
};

// The registry with every game kind, one view per kind (each with a trigger recorder) and the
// in-hand resources of the test's items. The camera looks along +z from (0, 1.6, -3).
class HandTools : public HeldItemsTest {
protected:
    // GoogleTest runs this once per suite, and SaleTerminal inherits it, so the registration is
    // repeated when both suites run in one process.
    static void SetUpTestSuite() { RegisterHeldItemComponents(); }

    HandTools() : HeldItemsTest(kToolItems) {
        // Blueprint components are looked up by name, and views are built in Start, so the
        // registration comes before both.
        engine::ComponentRegistry::Register<TriggerRecorder>("TestTriggerRecorder");
        // FakeTarget hands out the key "ui-hint_clean"; this entry is why the tests expect
        // "ShowInteractionHint(Clean)".
        engine::Localization::Shared().AddTable("English",
                                                engine::Json{{"ui-hint_clean", "Clean"}});
        engine::Localization::Shared().SetLanguage("English");
        // The keys must equal the in_hand_prefab values in kToolItems, and the component type
        // decides which tool view a kind finds on its resource.
        test::InitPaths(
            {{"mop_in_hand", Blueprint("mop_in_hand", "MopToolController")},
             {"vacuum_in_hand", Blueprint("vacuum_in_hand", "VacuumCleanerToolController")},
             {"roller_in_hand", Blueprint("roller_in_hand", "PaintRollerToolController")},
             {"terminal_in_hand", Blueprint("terminal_in_hand", "SaleTerminalToolController")},
             {"knife_in_hand", Blueprint("knife_in_hand", "PuttyKnifeToolController")},
             {"wallpaper_in_hand", Blueprint("wallpaper_in_hand", "WallpaperToolController")},
             {"tile_in_hand", Blueprint("tile_in_hand", "TileToolController")},
             {"trimmer_in_hand", Blueprint("trimmer_in_hand", "GrassTrimmerToolController")},
             {"rake_in_hand", Blueprint("rake_in_hand", "RakeToolController")}},
            runtime);
        std::vector<std::string> keys = registryKeys();
        Start(PlayerEquipmentViewController::GameKinds(), keys,
              [](HeldItemView& held) { held.Object().AddComponent<TriggerRecorder>(); });
        // Start may already have produced entries; dropping them lets a test compare whole event
        // lists from its first line.
        Log().clear();
        ui->events.clear();
    }
    // Takes the keys from the game's own list, so a newly added kind gets a view here without a
    // change to the fixture.
    static std::vector<std::string> registryKeys() {
        std::vector<std::string> keys;
        for (const HeldItemKind& kind : PlayerEquipmentViewController::GameKinds()) {
            keys.push_back(kind.key);
        }
        return keys;
    }

    // Equips a new item and returns the active controller as its concrete type. `Kind` must match
    // the item's item_controller_type, since the cast result is dereferenced. The check is an
    // EXPECT because ASSERT macros need a function returning void.
    template <class Kind>
    Kind& Equip(const char* item) {
        registry->Equip(Make(item));
        auto* kind = dynamic_cast<Kind*>(registry->ActiveController());
        EXPECT_NE(kind, nullptr) << item;
        return *kind;
    }
    // Compares addresses, not values: the state must come from the same controller instance, as in
    // In(roller, roller.Idle()).
    template <class Kind>
    static bool In(const Kind& kind, const HeldItemState& state) {
        return &kind.StateMachine().CurrentState() == &state;
    }
    // A 1 m box whose face is 2 m in front of the camera, carrying a target.
    template <class T = FakeTarget>
    T* AddTarget(const char* name, float z = -0.5f) {
        // The camera stands at z = -3 and the box reaches half a metre towards it, so the face is
        // z + 2.5 m away: 2 m for the default -0.5, 4 m for 1.5.
        engine::SceneObject* object =
            testing::AddBox(runtime, name, engine::Vector3(0, 1.6f, z), engine::Vector3(1, 1, 1));
        return object->AddComponent<T>();
    }
    // 31 frames are about 0.517 s, just over the 0.5 s equip delay. It also outlasts the 0.25 s
    // between target scans, so an aimed object has been found by then.
    void PastTheDelay() { Frames(31); }
};

TEST_F(HandTools, EveryKindIsRegisteredUnderItsKeyAndHoldsItsItem) {
    const char* items[] = {"mop",       "vacuum", "roller",  "terminal", "knife",
                           "wallpaper", "tile",   "trimmer", "rake"};
    // Equipping in a row without releasing anything also takes the registry through a switch
    // between each pair of neighbouring kinds in the list.
    for (const char* item : items) {
        registry->Equip(Make(item));
        HeldItemController* active = registry->ActiveController();
        ASSERT_NE(active, nullptr) << item;
        // The expected key is read from the item template, so the test follows kToolItems and
        // repeats no controller names.
        EXPECT_EQ(
            ActiveKey(),
            *ItemTemplatesProvider::Instance().GetItem(item).BaseProperties().ItemControllerType)
            << item;
        EXPECT_EQ(active->HeldItem()->Item().Name(), item);
    }
}

// The paint roller, the family's full pattern: presses in the first 0.5 s are lost, also while
// held past the delay; a new press works (here: on the aimed paint bucket) when the view allows.
TEST_F(HandTools, ThePaintRollerWaitsOutItsEquipDelayThenWorksWhileHeld) {
    FakeBucket* bucket = AddTarget<FakeBucket>("Bucket");
    // Far longer than the test runs, so the work cannot complete and change the state on its own.
    bucket->duration = 100.0f;
    auto& roller = Equip<PaintRollerHeldItemController>("roller");
    PaintRollerToolController* tool = roller.ToolView();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(&tool->Item(), &roller.HeldItem()->Item());
    EXPECT_TRUE(In(roller, roller.EquipDelay()));
    SendPlayerEvent("StartUse");
    // 29 frames are about 0.483 s, still inside the delay; the two frames further down bring the
    // total to 31 and end it.
    Frames(29);
    EXPECT_TRUE(In(roller, roller.EquipDelay()));
    // The view neither aims nor hints during the delay.
    EXPECT_FALSE(tool->CanGetPaintFromBucket());
    EXPECT_THAT(ui->events, ElementsAre("PlayerControlsMode(2)"));
    Frames(2);
    EXPECT_TRUE(In(roller, roller.Idle()));
    EXPECT_TRUE(tool->CanGetPaintFromBucket());
    EXPECT_FALSE(tool->InteractState());  // The press held through the delay is lost.

    // Drops the triggers set on the way from the delay into idle, so the list checked at the end
    // starts with the press.
    Log().clear();
    SendPlayerEvent("StopUse");  // Releasing in idle changes nothing.
    EXPECT_TRUE(In(roller, roller.Idle()));
    SendPlayerEvent("StartUse");
    EXPECT_TRUE(In(roller, roller.GetPaint()));
    EXPECT_TRUE(tool->InteractState());
    SendPlayerEvent("StartUse");  // Pressing again changes nothing.
    EXPECT_TRUE(In(roller, roller.GetPaint()));
    ui->progresses.clear();
    Frames(3);
    EXPECT_EQ(ui->progresses.size(), 3u);  // The view is ticked every frame.
    SendPlayerEvent("StopUse");
    EXPECT_TRUE(In(roller, roller.Idle()));
    EXPECT_FALSE(tool->InteractState());
    // The bucket writes its updates and cancels to the same log, so they are filtered out. What
    // remains shows that a change of state resets the old trigger before setting the new one, and
    // that the repeated press added no pair of its own.
    std::vector<std::string> triggers;
    std::copy_if(Log().begin(), Log().end(), std::back_inserter(triggers),
                 [](const std::string& entry) { return !entry.starts_with("Bucket:"); });
    EXPECT_THAT(triggers, ElementsAre("reset Idle", "set GetPaint", "reset GetPaint", "set Idle"));
}

// The kinds whose "StartUse" always acts, whatever is aimed at (the others' rules are tested
// with their views).
TEST_F(HandTools, StartUseAlwaysActsForTheMopTrimmerRakeAndTerminal) {
    for (const char* item : {"mop", "trimmer", "rake", "terminal"}) {
        registry->Equip(Make(item));
        ASSERT_NE(registry->ActiveController(), nullptr) << item;
        // A press during the delay would be lost, so each item has to wait it out. The scene holds
        // no target at all, which is what makes the press unconditional here.
        PastTheDelay();
        Log().clear();
        SendPlayerEvent("StartUse");
        EXPECT_NE(std::find(Log().begin(), Log().end(), "set Action"), Log().end()) << item;
        SendPlayerEvent("StopUse");
    }
}

TEST_F(HandTools, TheBucketStatesWorkOnTheBucketUntilReleased) {
    FakeBucket* bucket = AddTarget<FakeBucket>("Bucket");
    auto& roller = Equip<PaintRollerHeldItemController>("roller");
    PastTheDelay();
    SendPlayerEvent("StartUse");
    EXPECT_TRUE(In(roller, roller.GetPaint()));
    EXPECT_TRUE(roller.ToolView()->InteractState());
    // Two seconds for a bucket that fills in one: the spare second would show a second "complete"
    // if holding on started the work again.
    Frames(120);
    EXPECT_EQ(std::count(bucket->calls.begin(), bucket->calls.end(), "complete"), 1);
    EXPECT_TRUE(In(roller, roller.GetPaint()));  // Filling up does not end it.
    SendPlayerEvent("StopUse");
    EXPECT_TRUE(In(roller, roller.Idle()));
    EXPECT_FALSE(roller.ToolView()->InteractState());
}

TEST_F(HandTools, SwitchingItemsMidUseCancelsTheWorkAndPoolsTheView) {
    FakeBucket* bucket = AddTarget<FakeBucket>("Bucket");
    bucket->duration = 100.0f;
    auto& roller = Equip<PaintRollerHeldItemController>("roller");
    PaintRollerToolController* tool = roller.ToolView();
    PastTheDelay();
    SendPlayerEvent("StartUse");
    // Pressing releases the aimed target, so the view needs a tick to find the bucket again and
    // begin on it.
    Frames(2);
    ASSERT_TRUE(tool->InteractState());
    ASSERT_EQ(tool->Target(), bucket);
    // Forgets the calls made by the press, so the "cancel" below can only come from the switch.
    bucket->calls.clear();
    registry->Equip(Make("mop"));
    EXPECT_FALSE(tool->InteractState());  // Exit of the state ran before the view was pooled.
    EXPECT_THAT(bucket->calls, ElementsAre("cancel"));
    EXPECT_FALSE(tool->Object().ActiveSelf());
    // The controller outlives its time as the active one: the old reference may still be asked and
    // reports no view.
    EXPECT_EQ(roller.ToolView(), nullptr);

    // The next use takes the same view from the pool and starts with the delay again.
    auto& again = Equip<PaintRollerHeldItemController>("roller");
    EXPECT_EQ(again.ToolView(), tool);
    EXPECT_TRUE(tool->Object().ActiveSelf());
    EXPECT_TRUE(In(again, again.EquipDelay()));
    // A pooled view must be hung under the current held view again, or it would not follow the
    // hand.
    EXPECT_EQ(tool->Object().GetTransform().Parent(),
              &again.View()->WeaponPlacer()->GetTransform());
}

// A placed item for sale; a sale it accepts destroys it, as placed items do.
class FakeSale : public engine::Component, public ISaleObject {
public:
    int Price() const override { return price; }
    bool Sell() override {
        ++sells;
        // A refused sale is counted in `sells` but leaves the object in place. `accept` is read
        // after Destroy, so the component has to remain valid until this call returns.
        if (accept) {
            GetRuntime().Destroy(&Object());
        }
        return accept;
    }
    int price = 120;
    bool accept = true;
    int sells = 0;
};

class SaleTerminal : public HandTools {
protected:
    // Equips the terminal and gives its view a price display. The text mesh is attached before any
    // frame runs, so the first scan already has somewhere to write the price.
    SaleTerminalToolController& EquipTerminal() {
        auto& kind = Equip<SaleTerminalHeldItemController>("terminal");
        SaleTerminalToolController* tool = kind.ToolView();
        EXPECT_NE(tool, nullptr);
        // Made a child of the tool view, so it belongs to that view's hierarchy; `screen` is a
        // plain pointer that is only valid while it exists.
        screen = runtime.CreateObject("Screen", &tool->Object().GetTransform())
                     ->AddComponent<engine::TextMesh>();
        tool->SetPriceTextMesh(screen);
        return *tool;
    }
    // The same box geometry as AddTarget: the default z puts the face 2 m from the camera.
    FakeSale* AddSale(int price, float z = -0.5f) {
        engine::SceneObject* object =
            testing::AddBox(runtime, "Sofa", engine::Vector3(0, 1.6f, z), engine::Vector3(1, 1, 1));
        auto* sale = object->AddComponent<FakeSale>();
        sale->price = price;
        return sale;
    }
    // The wallet is a single shared instance, so tests compare with a total taken just before the
    // press and do not expect an absolute sum.
    static int Earned() { return MoneyWallet::Instance().GetEarned(); }

    engine::TextMesh* screen = nullptr;
};

TEST_F(SaleTerminal, ThePriceFollowsTheAimAndEachPressSellsOnce) {
    AddSale(120);
    SaleTerminalToolController& tool = EquipTerminal();
    EXPECT_THAT(ui->events, ElementsAre("PlayerControlsMode(2)", "HideInteractionHint"));
    PastTheDelay();
    EXPECT_EQ(screen->text, "120$");
    const int before = Earned();
    SendPlayerEvent("StartUse");
    EXPECT_EQ(Earned(), before + 120);
    // Checked without running a frame: the press itself clears the price and the target, it does
    // not wait for the next scan.
    EXPECT_EQ(screen->text, "--");
    EXPECT_EQ(tool.Target(), nullptr);
    Frames(30);  // Holding sells nothing more.
    EXPECT_EQ(Earned(), before + 120);

    // Another item where the sold one stood: a new press before the next scan finds no target.
    FakeSale* next = AddSale(40);
    SendPlayerEvent("StopUse");
    SendPlayerEvent("StartUse");
    EXPECT_EQ(next->sells, 0);
    SendPlayerEvent("StopUse");
    // Lets the scan come round and find the new box; the price appears before anything is pressed.
    Frames(7);
    EXPECT_EQ(screen->text, "40$");
    SendPlayerEvent("StartUse");
    // 120 from the first sale plus 40 from this one.
    EXPECT_EQ(Earned(), before + 160);
}

TEST_F(SaleTerminal, ARefusedSaleKeepsTheItemThePriceAndTheMoney) {
    FakeSale* sale = AddSale(75);
    // Sell() now returns false and destroys nothing, so the terminal has to go by the return value
    // before it pays.
    sale->accept = false;
    EquipTerminal();
    PastTheDelay();
    const int before = Earned();
    SendPlayerEvent("StartUse");
    // Shows that the press did reach the item, so the unchanged money below comes from the refusal
    // and not from a missed aim.
    EXPECT_EQ(sale->sells, 1);
    EXPECT_EQ(Earned(), before);
    EXPECT_EQ(screen->text, "75$");
}

TEST_F(SaleTerminal, ALinkColliderSellsTheObjectItStandsFor) {
    // The wardrobe has no box of its own. The aim can only hit the door, whose link leads to the
    // object carrying the sale component.
    engine::SceneObject* item = runtime.CreateObject("Wardrobe");
    auto* sale = item->AddComponent<FakeSale>();
    sale->price = 0;  // Free or supplied by a job.
    engine::SceneObject* part =
        testing::AddBox(runtime, "Door", engine::Vector3(0, 1.6f, -0.5f), engine::Vector3(1, 1, 1));
    part->AddComponent<InteractiveObjectLink>()->SetReferenceObject(item);
    SaleTerminalToolController& tool = EquipTerminal();
    PastTheDelay();
    EXPECT_EQ(tool.Target(), sale);
    // Zero is a valid price and must look different from the "--" shown when there is no target.
    EXPECT_EQ(screen->text, "0$");
    const int before = Earned();
    // The money cannot prove a sale at price 0, so the test watches the object instead. The handle
    // is taken before the press because the raw pointer must not be used once the object is gone;
    // a frame has to run before it reads as empty.
    engine::Handle<FakeSale> sold(sale);
    SendPlayerEvent("StartUse");
    EXPECT_EQ(Earned(), before);
    Frames(1);
    EXPECT_FALSE(sold);
}

TEST_F(SaleTerminal, NothingAimedAtWithinTwoMetresShowsNoPrice) {
    AddSale(120, 0.6f);  // Its face is 3.1 m away.
    SaleTerminalToolController& tool = EquipTerminal();
    PastTheDelay();
    EXPECT_EQ(tool.Target(), nullptr);
    EXPECT_EQ(screen->text, "--");
    // A press with no target must leave the wallet alone, and must cope with the target being
    // null.
    const int before = Earned();
    SendPlayerEvent("StartUse");
    EXPECT_EQ(Earned(), before);
}

TEST_F(HandTools, AnimationEventsReachTheKindsThatHearThem) {
    auto& mop = Equip<MopHeldItemController>("mop");
    EXPECT_EQ(mop.View()->ItemController(), &mop);
    // A fixed seed makes the random choices below the same on every run.
    engine::Random::Seed(7);
    Log().clear();
    int variants = 0;
    // The bounds are centred on 200, an even split of 400 events. At even odds the standard
    // deviation is 10, so a margin of 50 leaves ample room for chance yet catches a variant that
    // is never or nearly always picked.
    for (int i = 0; i < 400; ++i) {
        mop.View()->OnAnimationEvent("random_idle");
    }
    variants = static_cast<int>(std::count(Log().begin(), Log().end(), "set Idle2"));
    EXPECT_GT(variants, 150);
    EXPECT_LT(variants, 250);
    Log().clear();
    // An event name the mop does not handle must pass without touching a trigger.
    mop.View()->OnAnimationEvent("raking");
    EXPECT_THAT(Log(), IsEmpty());

    auto& roller = Equip<PaintRollerHeldItemController>("roller");
    EXPECT_NE(roller.View()->ItemController(), &roller);  // The roller hears none.

    auto& tile = Equip<TileHeldItemController>("tile");
    engine::SceneObject* putty =
        runtime.CreateObject("Putty", &tile.ToolView()->Object().GetTransform());
    // The near-flat depth is the start value of the tween; the object is also inactive, so the
    // event has to show it as well as scale it.
    putty->GetTransform().SetLocalScale(engine::Vector3(1, 1, 0.001f));
    putty->SetActive(false);
    tile.ToolView()->SetTilePutty(putty);
    tile.View()->OnAnimationEvent("TilePuttyScale");
    EXPECT_TRUE(putty->ActiveSelf());
    Frames(27);  // 0.45 s of 0.9 s, eased in: a quarter of the way.
    // Half the time squared is 0.25, so z should be about 0.036. Near this point z grows by
    // roughly 0.0026 a frame, so the tolerance of 0.01 absorbs a few frames of offset.
    EXPECT_NEAR(putty->GetTransform().LocalScale().z, 0.001f + 0.139f * 0.25f, 0.01f);
    // Together with the 27 above this makes 0.95 s, past the end of the tween. The check can then
    // be tight: 0.001 + 0.139 = 0.14.
    Frames(30);
    EXPECT_NEAR(putty->GetTransform().LocalScale().z, 0.14f, 1e-4f);
    // The tween changes the depth alone; the other axes must keep their scale.
    EXPECT_FLOAT_EQ(putty->GetTransform().LocalScale().x, 1.0f);
    tile.View()->OnAnimationEvent("DisablePutty");
    Frames(1);
    EXPECT_FALSE(putty->ActiveSelf());  // Hidden within one frame.
}

// The mop's view on two dirt spots, the nearer one moved out of the line of sight mid-use.
TEST_F(HandTools, MoppingFromOneSpotToAnotherCancelsTheFirstAndStartsTheSecondFromZero) {
    FakeTarget* first = AddTarget("First");
    // Its face is 4 m from the camera and hidden behind the first box, so it can only be aimed at
    // once that one has moved.
    FakeTarget* second = AddTarget("Second", 1.5f);
    auto& mop = Equip<MopHeldItemController>("mop");
    MopToolController* tool = mop.ToolView();
    ASSERT_NE(tool, nullptr);
    PastTheDelay();
    EXPECT_EQ(tool->Target(), first);
    EXPECT_THAT(ui->events, ElementsAre("PlayerControlsMode(2)", "ShowInteractionHint(Clean)"));
    EXPECT_THAT(first->calls, IsEmpty());  // Aimed at but not in use: hinted only.

    SendPlayerEvent("StartUse");
    Frames(2);
    EXPECT_TRUE(tool->LoopPlaying());
    // The press releases the target that was merely aimed at, which gives the leading "cancel";
    // the next tick finds it again and begins.
    EXPECT_THAT(first->calls, ElementsAre("cancel", "begin 2 16"));
    // Five metres to the side takes the box off the camera's line, while use stays pressed.
    first->Object().GetTransform().SetPosition(engine::Vector3(5, 1.6f, -0.5f));
    Frames(16);  // The next scan, within 0.25 s.
    EXPECT_THAT(first->calls, ElementsAre("cancel", "begin 2 16", "cancel"));
    EXPECT_EQ(tool->Target(), second);
    EXPECT_THAT(second->calls, ElementsAre("begin 2 16"));
    // Keeps the first spot's progress out of the list, so the single value left belongs to the
    // second.
    ui->progresses.clear();
    Frames(1);
    ASSERT_EQ(ui->progresses.size(), 1u);
    EXPECT_LT(ui->progresses[0], 0.1f);  // The second spot began from 0, not from the first's 0.3.

    Frames(60);
    // The finished target is released with a "cancel" after its "complete". Use is still held, yet
    // the loop stops and full progress is reported once.
    EXPECT_THAT(second->calls, ElementsAre("begin 2 16", "complete", "cancel"));
    EXPECT_FALSE(tool->LoopPlaying());
    EXPECT_EQ(std::count_if(ui->progresses.begin(), ui->progresses.end(),
                            [](float p) { return p >= 1.0f; }),
              1);
}

TEST_F(HandTools, AnItemInMoveModeOrAnotherToolsObjectIsNoTarget) {
    FakeTarget* target = AddTarget("Sofa");
    target->type = InteractionTool::NotInteractable;
    auto& mop = Equip<MopHeldItemController>("mop");
    PastTheDelay();
    EXPECT_EQ(mop.ToolView()->Target(), nullptr);
    // Two other tools' flags combined: the view must look for its own bit in the mask, and a
    // non-zero value is not enough.
    target->type = InteractionTool::Hands | InteractionTool::PaintRoller;
    Frames(31);
    EXPECT_EQ(mop.ToolView()->Target(), nullptr);
    EXPECT_EQ(ui->events.back(), "HideInteractionHint");
    target->type = InteractionTool::Mop;
    // The same object stays in view throughout, so the scan has to read its type afresh each time
    // and may not remember an earlier refusal.
    Frames(31);
    EXPECT_EQ(mop.ToolView()->Target(), target);
}

TEST_F(HandTools, TheVacuumKnowsItsTargetWhileIdleAndHintsOnlyInUse) {
    FakeTarget* debris = AddTarget("Debris");
    debris->type = InteractionTool::VacuumCleaner;
    auto& vacuum = Equip<VacuumCleanerHeldItemController>("vacuum");
    VacuumCleanerToolController* tool = vacuum.ToolView();
    SendPlayerEvent("StartUse");  // Lost in the delay; nothing aimed yet either.
    PastTheDelay();
    EXPECT_TRUE(tool->CanInteract());
    EXPECT_THAT(ui->events, ElementsAre("PlayerControlsMode(2)"));
    SendPlayerEvent("StartUse");
    // Unlike the mop, the vacuum enters its action state only when it has a target, which is why
    // it looks for one while idle.
    EXPECT_TRUE(In(vacuum, vacuum.Action()));
    EXPECT_FALSE(tool->CanInteract());  // The interact switch released the target...
    Frames(1);
    EXPECT_TRUE(tool->CanInteract());  // ...and the next tick found it again.
    EXPECT_THAT(ui->events, ElementsAre("PlayerControlsMode(2)", "HideInteractionHint",
                                        "ShowInteractionHint(Clean)"));
    // Releasing the aimed target cancels it, although it had not begun.
    EXPECT_THAT(debris->calls, ElementsAre("cancel", "begin 3 8192"));

    SendPlayerEvent("StopUse");
    // Use is released first, so the target disappears while idle; 31 frames give the destruction
    // and the next scan time to take effect.
    debris->Object().GetRuntime().Destroy(&debris->Object());
    Frames(31);
    EXPECT_FALSE(tool->CanInteract());
    SendPlayerEvent("StartUse");
    // With nothing to clean, the press is refused and the state does not change.
    EXPECT_TRUE(In(vacuum, vacuum.Idle()));
}

TEST_F(HandTools, SweepingOntoATargetWhileHoldingUseBeginsWithinAQuarterSecond) {
    auto& mop = Equip<MopHeldItemController>("mop");
    PastTheDelay();
    SendPlayerEvent("StartUse");
    // Use is held with nothing aimed at, so the view must keep scanning while its action runs.
    Frames(20);
    FakeTarget* spot = AddTarget("Spot");
    Frames(15);
    EXPECT_EQ(mop.ToolView()->Target(), spot);
    // No leading "cancel" here, unlike a press on an aimed target: there was nothing to release
    // when use began. 15 frames are exactly 0.25 s.
    EXPECT_THAT(spot->calls, ElementsAre("begin 2 16"));
}

TEST_F(HandTools, ATargetDestroyedMidUseGetsNoFurtherCall) {
    AddTarget("Spot");
    auto& mop = Equip<MopHeldItemController>("mop");
    PastTheDelay();
    SendPlayerEvent("StartUse");
    Frames(2);
    ASSERT_NE(mop.ToolView()->Target(), nullptr);
    // Target() returns the interface, so a cast to the fake is needed to reach the object that
    // owns it.
    runtime.Destroy(&dynamic_cast<FakeTarget*>(mop.ToolView()->Target())->Object());
    // Lets the destruction take effect before the log is cleared, so that any "Spot:" entry found
    // later was written by a call made too late.
    Frames(1);
    Log().clear();
    EXPECT_EQ(mop.ToolView()->Target(), nullptr);
    SendPlayerEvent("StopUse");  // Releasing the target: no cancel on a destroyed object.
    Frames(40);
    EXPECT_TRUE(In(mop, mop.Idle()));
    // Searches the shared log, since the fake's own `calls` went away with it.
    EXPECT_EQ(std::count_if(Log().begin(), Log().end(),
                            [](const std::string& entry) { return entry.starts_with("Spot:"); }),
              0);
}

// The mop and the vacuum cleaner on the house's own mess, held through the registry: the work
// runs over frames with its progress on the HUD, and its end raises the house message once.
TEST_F(HandTools, TheMopWashesADirtSpotAndTheVacuumTakesDebrisOnce) {
    struct Case {
        const char* item;
        const char* message;
    };
    // Both pieces of mess stand in the same place. The first must be gone before the second is
    // made, or its box would be in the way.
    const Case cases[] = {{"mop", "DestroyDirtySpot"}, {"vacuum", "DestroyVacuumCleanerGarbage"}};
    for (const Case& c : cases) {
        engine::SceneObject* object = testing::AddBox(
            runtime, c.item, engine::Vector3(0, 1.6f, -0.5f), engine::Vector3(1, 1, 1));
        // Turns false when the object is destroyed, which makes it possible to ask about the mess
        // after the tool has removed it.
        engine::Handle<engine::SceneObject> mess(object);
        if (std::string(c.item) == "mop") {
            object->AddComponent<DirtySpot>()->InitNew("wall_1", "DirtySpotPrefab", "room_1");
        } else {
            object->AddComponent<VacuumCleanerGarbage>()->InitNew("", "DebrisPrefab");
        }
        // Created after InitNew, so messages from setting up the mess are not counted, and anew
        // for each case, so the counts do not add up.
        testing::EventRecorder house({GameEventChannel::HouseEvents});
        registry->Equip(Make(c.item));
        PastTheDelay();
        ui->progresses.clear();
        SendPlayerEvent("StartUse");
        Frames(30);
        ASSERT_FALSE(ui->progresses.empty()) << c.item;
        EXPECT_TRUE(mess) << c.item;  // Half a second is not enough for either.
        // Ten seconds with use held, far more than the work needs, so a second message or a
        // restarted interaction would have time to show.
        Frames(600);
        EXPECT_FALSE(mess) << c.item;
        EXPECT_EQ(std::count_if(house.events.begin(), house.events.end(),
                                [&c](const std::string& event) {
                                    return event.find(c.message) != std::string::npos;
                                }),
                  1)
            << c.item;
        // Progress that never falls means the work ran through once without starting over.
        EXPECT_TRUE(std::is_sorted(ui->progresses.begin(), ui->progresses.end())) << c.item;
        EXPECT_EQ(std::count_if(ui->progresses.begin(), ui->progresses.end(),
                                [](float p) { return p >= 1.0f; }),
                  1)
            << c.item;
        SendPlayerEvent("StopUse");
    }
}

}  // namespace
}  // namespace game::held_test
