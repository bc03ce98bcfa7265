/*
 * Tests the bare hands by sending the player's use events, running frames and checking what
 * reaches the aimed object and the UI. StartHands builds the registry with the game's hands and a
 * recording mover, and has to come before anything that uses the hands. A target is then placed on
 * the line of sight; StartUse and StopUse switch between idle and action, and the frames carry the
 * work forward. The outcome is read from the target's call counts, the UI's events and the
 * reported progress.
 */
#include <gmock/gmock.h>

#include "house/mess/GarbageItem.h"
#include "player/held/EmptyHandsHeldItemController.h"
#include "player/held/EmptyHandsToolController.h"
#include "player_held/FakeKinds.h"

namespace game::held_test {
namespace {

using ::testing::ElementsAre;

constexpr const char* kHands = "empty_item_controller";
constexpr const char* kMover = "move_furniture_item_controller";

// The kind holds a factory, not a controller, so each registry that uses it makes its own hands.
HeldItemKind RealHands() {
    return {kHands, [] { return std::make_unique<EmptyHandsHeldItemController>(); }};
}

// A placed item: a 1 s hands interaction whose completion asks for it to be moved, as the
// placed items do. It counts the calls it gets.
class PlacedItem : public PlacedThing, public IInteractiveObject {
public:
    InteractionToolFlags InteractiveType() const override { return type; }
    std::string GetHint(InteractionToolFlags) const override { return "ui-hint_move_item"; }
    void BeginInteract(float coefficient, InteractionToolFlags tool,
                       const ItemBase* item) override {
        // Every begin restores the full second, so cancelled work isn't resumed. The checks state
        // what bare hands must pass: coefficient 1, the Hands tool and no item.
        ++begins;
        remaining = 1.0f;
        EXPECT_EQ(coefficient, 1.0f);
        EXPECT_EQ(tool, InteractionTool::Hands);
        EXPECT_EQ(item, nullptr);
    }
    // Progress is the elapsed part of one second: after 30 frames of 1/60 s it is about 0.5. It is
    // not limited to 1.
    float UpdateInteract(float dt) override {
        remaining -= dt;
        return 1.0f - remaining;
    }
    void CompleteInteract() override {
        ++completes;
        // Set before the event goes out, so the item no longer takes the hands while the switch to
        // the mover is handled, and a Use still held can't begin it again.
        type = InteractionTool::NotInteractable;
        GameEventsManager::Instance().Dispatch(
            GameEventChannel::CustomItemControllerEvents,
            GameEventMessage(GameEventChannel::CustomItemControllerEvents, "MoveFurniture",
                             static_cast<PlacedThing*>(this)));
    }
    void CancelInteract() override { ++cancels; }

    InteractionToolFlags type = InteractionTool::Hands;
    float remaining = 0.0f;
    int begins = 0;
    int completes = 0;
    int cancels = 0;
};

// The hands of the game with their view under the WeaponPlacer, and a mover; the player's
// camera looks along +z from (0, 1.6, -3).
class EmptyHands : public HeldItemsTest {
protected:
    // The texts are added here because the UI events contain the translated hint, "Take garbage",
    // and not its key.
    EmptyHands() {
        engine::Localization::Shared().AddTable(
            "English",
            engine::Json{{"ui-hint_take_garbage", "Take garbage"}, {"ui-hint_move_item", "Move"}});
        engine::Localization::Shared().SetLanguage("English");
    }
    // Without the view the controller still exists, but there is no EmptyHandsToolController under
    // its WeaponPlacer to carry out the work.
    void StartHands(bool withView = true) {
        Start({RealHands(), Recording(kMover, "mover", PlayerControlsMode::ConstructionItem)},
              {kHands, kMover}, [this, withView](HeldItemView& held) {
                  // The callback has to tell the views apart by their type, so that the mover's
                  // gets no hands.
                  if (withView && held.ItemControllerType == kHands) {
                      runtime.CreateObject("Hand", &held.WeaponPlacer()->GetTransform())
                          ->AddComponent<EmptyHandsToolController>();
                  }
              });
        hands = dynamic_cast<EmptyHandsHeldItemController*>(registry->Find(kHands));
        // Removes the events of the start, so the exact lists in the tests hold just what follows.
        ui->events.clear();
    }
    // A 1 m box whose face is 2 m in front of the camera.
    template <class T>
    T* AddTarget(const char* name) {
        // Each target gets the same position, so a test places one at a time; two would overlap on
        // the line of sight.
        engine::SceneObject* object = testing::AddBox(
            runtime, name, engine::Vector3(0, 1.6f, -0.5f), engine::Vector3(1, 1, 1));
        return object->AddComponent<T>();
    }
    GarbageItem* AddGarbage() {
        auto* garbage = AddTarget<GarbageItem>("Garbage");
        garbage->InitNew("GarbageHeapPrefab", "room_1");
        return garbage;
    }
    bool InAction() const { return &hands->StateMachine().CurrentState() == &hands->ActionState(); }
    // Counts the progress reports that reached the end: 0.4, 0.98, 1.01 gives 1. A finished
    // interaction that went on reporting would raise the count above 1.
    int Completed() const {
        return static_cast<int>(std::count_if(ui->progresses.begin(), ui->progresses.end(),
                                              [](float p) { return p >= 1.0f; }));
    }

    // Borrowed from the registry, and null until StartHands has run.
    EmptyHandsHeldItemController* hands = nullptr;
};

TEST_F(EmptyHands, TheHandsShowTheirModeAndWaitIdle) {
    StartHands();
    EXPECT_EQ(ActiveKey(), kHands);
    EXPECT_EQ(&hands->StateMachine().CurrentState(), &hands->IdleState());
    ASSERT_NE(hands->ToolView(), nullptr);
    // Equipping nothing selects the hands, even though they are active already. As the events were
    // cleared, the one mode event comes from this call.
    registry->Equip(nullptr);
    EXPECT_THAT(ui->events, ElementsAre("PlayerControlsMode(1)"));
}

TEST_F(EmptyHands, HoldingUseFromTheFirstFramePicksUpTheAimedGarbage) {
    StartHands();
    // The handle turns false once the garbage is destroyed, which a plain pointer couldn't show.
    engine::Handle<GarbageItem> garbage(AddGarbage());
    testing::EventRecorder recorder({GameEventChannel::HouseEvents});
    SendPlayerEvent("StartUse");
    EXPECT_TRUE(InAction());
    Frames(10);
    // Use is pressed before a frame has run, so there is no target yet and the hint is hidden
    // first; it appears when the aim finds the garbage.
    EXPECT_THAT(ui->events,
                ElementsAre("HideInteractionHint", "ShowInteractionHint(Take garbage)"));
    Frames(85);  // 1.5 s of picking from the first frame.
    EXPECT_FALSE(garbage);
    EXPECT_EQ(Completed(), 1);
    EXPECT_EQ(ui->events.back(), "HideInteractionHint");
    // Finishing the work doesn't leave the action state; that takes a StopUse, which was never
    // sent.
    EXPECT_TRUE(InAction());
}

TEST_F(EmptyHands, HoldingUseOntoNothingThenAimingAtAnItemBeginsWithinAQuarterSecond) {
    StartHands();
    SendPlayerEvent("StartUse");
    Frames(40);
    // The item appears when Use has been held for 40 frames, so the begin has to come from looking
    // for a target during the action and not from the press.
    auto* item = AddTarget<PlacedItem>("Sofa");
    Frames(15);  // 0.25 s
    EXPECT_EQ(item->begins, 1);
    EXPECT_FALSE(ui->progresses.empty());
}

TEST_F(EmptyHands, AimingWithoutUseOnlyShowsTheHint) {
    StartHands();
    engine::Handle<GarbageItem> garbage(AddGarbage());
    // Two seconds are more than the 1.5 s the picking takes, so garbage that survives shows that
    // aiming alone does no work. The single event shows that the hint isn't sent again on every
    // frame.
    Frames(120);
    EXPECT_TRUE(garbage);
    EXPECT_THAT(ui->events, ElementsAre("ShowInteractionHint(Take garbage)"));
    EXPECT_TRUE(ui->progresses.empty());
}

TEST_F(EmptyHands, ReleasingBeforeTheEndCancelsAndTheNextPressStartsOver) {
    StartHands();
    auto* item = AddTarget<PlacedItem>("Sofa");
    SendPlayerEvent("StartUse");
    // Half of the item's second. The progress is checked against 0.3 and not 0.5, which leaves
    // room for the frames the aim needs to find it.
    Frames(30);
    SendPlayerEvent("StopUse");
    EXPECT_FALSE(InAction());
    EXPECT_EQ(item->cancels, 1);
    const float reached = ui->progresses.back();
    EXPECT_GT(reached, 0.3f);
    // Cleared so that front() is the first report of the second press. Work that went on from
    // before would start above 0.3, while two frames of new work give about 0.03.
    ui->progresses.clear();
    SendPlayerEvent("StartUse");
    Frames(2);
    ASSERT_FALSE(ui->progresses.empty());
    EXPECT_LT(ui->progresses.front(), 0.1f);
    EXPECT_EQ(item->begins, 2);
}

TEST_F(EmptyHands, HoldingUseOnAPlacedItemSwitchesToItsMover) {
    StartHands();
    auto* item = AddTarget<PlacedItem>("Sofa");
    SendPlayerEvent("StartUse");
    // 70 frames are about 1.17 s: the item's one second and some frames for the aim.
    Frames(70);
    EXPECT_EQ(item->completes, 1);
    EXPECT_EQ(ActiveKey(), kMover);
    EXPECT_EQ(dynamic_cast<RecordingKind&>(*registry->ActiveController()).MovedItem(), item);
    // The hands were put away: out of their using state, their view released the item.
    EXPECT_EQ(&hands->StateMachine().CurrentState(), &hands->StateMachine().DefaultState());
    EXPECT_FALSE(hands->ToolView()->InteractState());
    EXPECT_EQ(hands->ToolView()->Target(), nullptr);
    EXPECT_EQ(Completed(), 1);
    // By now the mover is active. The further 70 frames would be enough for a second completion,
    // so the count of 1 shows that the hands have let go.
    SendPlayerEvent("StopUse");
    Frames(70);
    EXPECT_EQ(item->completes, 1);
}

// The events are sent in order with one frame after each; action is the state expected after the
// last one.
struct UseCase {
    const char* name;
    std::vector<const char*> events;
    bool action;
};

class UseStates : public EmptyHands, public ::testing::WithParamInterface<UseCase> {};

TEST_P(UseStates, StartUseAndStopUseMoveBetweenIdleAndAction) {
    StartHands();
    auto* item = AddTarget<PlacedItem>("Sofa");
    for (const char* name : GetParam().events) {
        SendPlayerEvent(name);
        Frame();
    }
    EXPECT_EQ(InAction(), GetParam().action);
    EXPECT_EQ(hands->ToolView()->InteractState(), GetParam().action);
    // Each entry into the action begins anew once the aim finds the item.
    const int entries = static_cast<int>(
        std::count(GetParam().events.begin(), GetParam().events.end(), std::string("StartUse")));
    // An upper bound, because one frame may be too short for the aim to find the item. PressTwice
    // counts two presses though the second one enters nothing, so its limit is looser than needed.
    EXPECT_LE(item->begins, entries);
}

// The case name becomes the end of the test's name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Events, UseStates,
    ::testing::Values(UseCase{"Press", {"StartUse"}, true},
                      UseCase{"PressAndRelease", {"StartUse", "StopUse"}, false},
                      UseCase{"ReleaseInIdle", {"StopUse"}, false},
                      UseCase{"PressTwice", {"StartUse", "StartUse"}, true},
                      UseCase{"OtherMessages", {"RotateTemplate", "Respawn"}, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(EmptyHands, PressingAgainInActionDoesNotRestartTheWork) {
    StartHands();
    auto* item = AddTarget<PlacedItem>("Sofa");
    SendPlayerEvent("StartUse");
    // Both runs together are 20 frames, a third of a second, so the item can't complete and
    // confuse the counts.
    Frames(10);
    SendPlayerEvent("StartUse");
    Frames(10);
    EXPECT_EQ(item->begins, 1);
    EXPECT_EQ(item->cancels, 0);
}

TEST_F(EmptyHands, TargetsThatDontTakeTheHandsAreNoTargets) {
    StartHands();
    auto* item = AddTarget<PlacedItem>("SofaInMoveMode");
    // Changed before the first frame, so the aim never meets the item while it takes the hands.
    item->type = InteractionTool::NotInteractable;
    SendPlayerEvent("StartUse");
    Frames(90);
    EXPECT_EQ(item->begins, 0);
    EXPECT_TRUE(ui->progresses.empty());
    EXPECT_EQ(ui->events.back(), "HideInteractionHint");
}

TEST_F(EmptyHands, GarbageDestroyedByAnotherHandMidUseGetsNoFurtherCalls) {
    StartHands();
    auto* item = AddTarget<PlacedItem>("Sofa");
    SendPlayerEvent("StartUse");
    Frames(20);
    runtime.Destroy(&item->Object());
    // From here on the test reads the UI's reports and not the item, whose object has been
    // destroyed. The release that follows must also work without a target.
    const std::size_t reported = ui->progresses.size();
    Frames(30);
    EXPECT_EQ(ui->progresses.size(), reported);
    SendPlayerEvent("StopUse");
    EXPECT_FALSE(InAction());
}

TEST_F(EmptyHands, EndingTheLevelMidUseCancelsTheWork) {
    StartHands();
    auto* item = AddTarget<PlacedItem>("Sofa");
    SendPlayerEvent("StartUse");
    Frames(20);
    // Disposing after a third of the work must cancel it exactly once. The two frames at the end
    // check that the loop still runs afterwards.
    view->Dispose();
    EXPECT_EQ(item->cancels, 1);
    EXPECT_EQ(item->completes, 0);
    Frames(2);
}

TEST_F(EmptyHands, WithoutTheirViewTheHandsStillSwitchStatesAndDoNothing) {
    StartHands(false);
    EXPECT_TRUE(logs.Contains("EmptyHandsToolController not exist"));
    auto* item = AddTarget<PlacedItem>("Sofa");
    SendPlayerEvent("StartUse");
    Frames(70);
    // The controller holds the states and the view does the work, so the state changes while the
    // item gets no begin.
    EXPECT_TRUE(InAction());
    EXPECT_EQ(item->begins, 0);
    EXPECT_EQ(ActiveKey(), kHands);
}

TEST_F(EmptyHands, AnItemOfNoKnownKindIsHeldByTheHands) {
    StartHands();
    const InventoryItemPtr terminal = Make("sale_terminal");
    registry->Equip(terminal);
    EXPECT_EQ(ActiveKey(), kHands);
    // The hands keep the item they were given, yet they work as if empty: PlacedItem's own checks
    // still demand coefficient 1 and a null item at the begin.
    EXPECT_TRUE(hands->IsHolding(terminal.get()));
    auto* item = AddTarget<PlacedItem>("Sofa");
    SendPlayerEvent("StartUse");
    Frames(70);
    EXPECT_EQ(item->completes, 1);
}

}  // namespace
}  // namespace game::held_test
