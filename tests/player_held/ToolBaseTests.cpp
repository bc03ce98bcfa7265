/*
 * Checks the parts that the held tools share: the choice of a wrong-tool hint, the calls to the
 * HUD, aiming, the view that drives an animator, and the state machine. Recording doubles write
 * each call they receive to one shared log, so most expectations compare a whole sequence and also
 * fail on an extra or misplaced call. Several tests repeat a call before and after an object is
 * attached or destroyed, to pin down when it may have an effect.
 */
#include <gmock/gmock.h>

#include "player/held/HeldItemStateMachine.h"
#include "player_held/FakeKinds.h"

namespace game::held_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One set of flags, given as a plain sum of bits, with the localization key expected for it; an
// empty hint means that no tool is suggested.
struct HintCase {
    const char* name;
    InteractionToolFlags flags;
    const char* hint;
};

class WrongToolHint : public ::testing::TestWithParam<HintCase> {};

TEST_P(WrongToolHint, TheFirstMatchingRuleNamesTheToolToTake) {
    EXPECT_EQ(ToolController::GetWrongToolHint(GetParam().flags), GetParam().hint);
}

// The sums fix the order of the rules. 64 + 2048 + 4096 = 6208 must be present in full to give the
// finishes hint, which then wins over 512 and 16; 64 + 2048 = 2112 gives none. Next comes 512,
// which wins over 16 and 64, and then 16. 64 or 2 alone gives no hint.
INSTANTIATE_TEST_SUITE_P(
    Flags, WrongToolHint,
    ::testing::Values(
        HintCase{"FinishesAndPutty", 64 + 2048 + 4096 + 512,
                 "ui-hint_need_wallpapers_or_paint_or_tile"},
        HintCase{"Finishes", 64 + 2048 + 4096, "ui-hint_need_wallpapers_or_paint_or_tile"},
        HintCase{"PaintAndPutty", 64 + 512, "ui-hint_need_putty"}, HintCase{"PaintOnly", 64, ""},
        HintCase{"PaintAndWallpaper", 64 + 2048, ""},
        HintCase{"MopAndPutty", 16 + 512, "ui-hint_need_putty"},
        HintCase{"Mop", 16, "ui-hint_need_mop"},
        HintCase{"FinishesAndMop", 6208 + 16, "ui-hint_need_wallpapers_or_paint_or_tile"},
        HintCase{"Hands", 2, ""}, HintCase{"Nothing", 0, ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

class ToolBase : public HeldItemsTest {
protected:
    // Supplies the text behind the one key used here, so the HUD test can expect "Take it" instead
    // of the key. The table goes into a process-wide object and is not removed afterwards.
    ToolBase() {
        engine::Localization::Shared().AddTable("English",
                                                engine::Json{{"ui-hint_take_garbage", "Take it"}});
        engine::Localization::Shared().SetLanguage("English");
    }
};

TEST_F(ToolBase, HintsAndProgressGoToTheHudAsTheVocabularySays) {
    ToolController::SetInteractionHint(true, "ui-hint_take_garbage");
    ToolController::SetInteractionHint(false, "ui-hint_take_garbage");
    ToolController::SendInteractProgress(0.5f);
    EXPECT_THAT(ui->events, ElementsAre("ShowInteractionHint(Take it)", "HideInteractionHint"));
    EXPECT_THAT(ui->progresses, ElementsAre(0.5f));
}

// A view that aims as the tool views do.
class AimingTool : public RecordingToolView {
public:
    bool Aim(engine::RaycastHit& hit) const {
        return RaycastFromScreenCentre(hit, 5.0f, -5, engine::QueryTriggerInteraction::UseGlobal);
    }
};

TEST_F(ToolBase, InitKeepsTheTransformThenSetItemTellsTheView) {
    engine::SceneObject* object = runtime.CreateObject("tool");
    auto* tool = object->AddComponent<RecordingToolView>();
    EXPECT_TRUE(tool->Item().IsNull());
    tool->Init();
    EXPECT_EQ(&tool->CachedTransform(), &object->GetTransform());
    const ItemBase& mop = ItemTemplatesProvider::Instance().GetItem("mop_level_1");
    tool->SetItem(&mop);
    // The addresses are compared, so the tool must refer to the template itself and not to a copy.
    EXPECT_EQ(&tool->Item(), &mop);
    EXPECT_THAT(Log(), ElementsAre("tool:init", "tool:item mop_level_1"));
}

TEST_F(ToolBase, ToolsAimWithThePlayersRayWhileItsViewLives) {
    auto* tool = runtime.CreateObject("tool")->AddComponent<AimingTool>();
    tool->Init();
    engine::RaycastHit hit;
    EXPECT_FALSE(tool->Aim(hit));
    // No kinds are needed: starting the fixture creates the player view, and that alone lets the
    // tool aim.
    Start({}, {});
    engine::SceneObject* wall =
        testing::AddBox(runtime, "Wall", engine::Vector3(0, 1.6f, 0), engine::Vector3(4, 4, 0.2f));
    ASSERT_TRUE(tool->Aim(hit));
    EXPECT_EQ(&hit.collider->Object(), wall);
    view->Dispose();
    EXPECT_FALSE(tool->Aim(hit));
    // The same hit still held the wall from the successful call, so a failed aim has to clear it
    // rather than leave it as it was.
    EXPECT_EQ(hit.collider, nullptr);
}

// Records what reaches it, as an animation controller would be driven.
class RecordingAnimator : public engine::Component, public IHeldItemAnimator {
public:
    void SetTrigger(std::string_view name) override { Log().push_back("set " + std::string(name)); }
    void ResetTrigger(std::string_view name) override {
        Log().push_back("reset " + std::string(name));
    }
    void SetFloat(std::string_view name, float value, float dampTime, float dt) override {
        // std::to_string prints six decimals, so 0.1f is logged as "0.100000" and expectations
        // must be written that way.
        Log().push_back(std::string(name) + "=" + std::to_string(value) + " damp " +
                        std::to_string(dampTime) + " dt " + std::to_string(dt));
    }
    void SetFloat(std::string_view name, float value) override {
        Log().push_back(std::string(name) + "=" + std::to_string(value));
    }
    float ClipLength(std::string_view name) const override { return name == "Action" ? 1.5f : 0; }
};

TEST_F(ToolBase, AViewWithoutAnAnimatorIgnoresItsCalls) {
    auto* held = runtime.CreateObject("hands")->AddComponent<HeldItemView>();
    held->CacheAnimationController();
    held->SetTrigger("Idle");
    held->ResetTrigger("Idle");
    held->SetSpeed(1.0f, 0.1f);
    held->ResetSpeed();
    held->OnAnimationEvent("random_idle");
    EXPECT_EQ(held->GetClipLength("Action"), 0.0f);
    // With no weaponPlacer field read, the view's own object serves as the anchor.
    EXPECT_EQ(held->WeaponPlacer(), &held->Object());
    EXPECT_THAT(Log(), IsEmpty());
}

TEST_F(ToolBase, AViewDrivesItsAnimatorAndPassesEventsToItsKindWhileItLives) {
    engine::SceneObject* object = runtime.CreateObject("hands");
    auto* held = object->AddComponent<HeldItemView>();
    object->AddComponent<RecordingAnimator>();
    // The animator was added after the view, so it can be found because caching happens here, once
    // both are on the object.
    held->CacheAnimationController();
    held->SetTrigger("Idle");
    held->ResetTrigger("Idle");
    // The second argument is the time step. The log shows it as dt 0.5, while the damping of 0.1
    // comes from the view itself.
    held->SetSpeed(1.0f, 0.5f);
    held->ResetSpeed();
    EXPECT_EQ(held->GetClipLength("Action"), 1.5f);
    auto kind = std::make_unique<RecordingKind>("mop", PlayerControlsMode::MeleeItem, "");
    held->OnAnimationEvent("before");
    held->SetItemController(kind.get());
    held->OnAnimationEvent("raking");
    // The view does not own its kind. Once the kind is destroyed, the view must notice and drop
    // the next event instead of calling through a dangling pointer.
    kind.reset();
    held->OnAnimationEvent("after");
    EXPECT_THAT(Log(),
                ElementsAre("set Idle", "reset Idle", "Speed=1.000000 damp 0.100000 dt 0.500000",
                            "Speed=0.000000", "mop:animation raking"));
}

TEST_F(ToolBase, ViewFieldsNameTheKindAndTheToolAnchor) {
    engine::SceneObject* object = runtime.CreateObject("hands");
    runtime.CreateObject("Anchor", &object->GetTransform());
    auto* held = object->AddComponent<HeldItemView>();
    held->ReadFields(
        engine::Json{{"itemControllerType", "mop_item_controller"}, {"weaponPlacer", "Anchor"}});
    EXPECT_EQ(held->ItemControllerType, "mop_item_controller");
    EXPECT_EQ(held->WeaponPlacer()->Name(), "Anchor");
}

TEST(HeldItemStates, ChangingStateExitsTheOldOneAndEntersTheNewOneEvenWhenTheyAreTheSame) {
    // This test has no fixture, so it clears the shared log itself; entries left by an earlier
    // test would break the exact sequence below.
    Log().clear();
    HeldItemStateMachine machine;
    EXPECT_EQ(&machine.CurrentState(), &machine.DefaultState());
    RecordingState idle(machine, "idle");
    RecordingState action(machine, "action");
    machine.ChangeState(idle);
    idle.GoTo(action);
    action.GoTo(action);
    machine.Update(0.1f);
    // The reset exits action, the sixth and last entry, and leaves the machine on its own default
    // state. The two recording states are destroyed before the machine, so it should not still
    // point at one of them.
    machine.ResetToDefault();
    EXPECT_THAT(Log(), ElementsAre("idle:enter", "idle:exit", "action:enter", "action:exit",
                                   "action:enter", "action:exit"));
    EXPECT_EQ(action.updates, 1);
    EXPECT_EQ(&machine.CurrentState(), &machine.DefaultState());
}

}  // namespace
}  // namespace game::held_test
