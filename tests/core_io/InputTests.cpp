/*
 * Drives the input readers with injected touches, keys and mouse events and records what reaches
 * their listeners. In the touch tests a frame injects touches, steps the runtime and ticks the
 * manager, whose touch reader calls the stick, which in turn reports to the controls and posts UI
 * messages. Positions are pixels on a 1600 x 900 screen, while stick and look values are relative
 * to the screen size. The keyboard and mouse tests build their readers directly, without a
 * manager.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/events/EventMessages.h"
#include "core/io/InputManager.h"
#include "core/io/ScreenJoystickInput.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/Runtime.h"

using namespace engine;
using namespace game;

namespace {

class FakeUi : public IUiPointerQuery {
public:
    Rect widget{0, 0, 0, 0};  // Screen pixels covered by a widget.
    const Camera* camera = nullptr;
    bool IsOverWidget(const Vector2& position) const override { return widget.Contains(position); }
    const Camera* EventCamera() const override { return camera; }
};

class RecordingControls : public IScreenJoystickListener, public Trackable {
public:
    std::vector<Vector2> sticks;
    std::vector<Vector2> looks;
    void OnJoystickMove(const Vector2& value) override { sticks.push_back(value); }
    void OnLookDelta(const Vector2& delta) override { looks.push_back(delta); }
};

class StickMessages : public IUiEventListener, public Trackable {
public:
    std::vector<std::pair<std::string, Vector2>> posted;
    void OnUiEvent(const UiEventMessage& message) override {
        // Listeners receive the base message type, so the cast picks out stick moves and ignores
        // other kinds.
        if (auto* stick = dynamic_cast<const ScreenJoystickMoveMessage*>(&message)) {
            posted.emplace_back(*stick->MessageName, stick->JoystickPos);
        }
    }
};

// A 1600 x 900 screen (16:9) with the stick wired to the touch reader.
class TouchStickTest : public ::testing::Test {
protected:
    TouchStickTest() {
        Log::SetSinkEnabled(false);
        camera->SetTargetSize(1600, 900);
        ui.camera = camera;
        stick.Init(&controls);
        manager.GetTouchInput()->SetListener(&stick);
        // The events manager is reached through a static Instance and outlives the fixture, so the
        // destructor has to undo this before messages is destroyed.
        UiEventsManager::Instance().Subscribe(UiEventType::ScreenJoystickMove, &messages);
    }
    ~TouchStickTest() override {
        UiEventsManager::Instance().Unsubscribe(UiEventType::ScreenJoystickMove, &messages);
    }

    // Runs one frame of 0.02 s. The order matters: touches are injected first, Step turns them
    // into the input state of the frame, and Tick then reads that state.
    void Frame(std::initializer_list<std::tuple<int, TouchPhase, Vector2>> touches = {}) {
        for (const auto& [finger, phase, position] : touches) {
            input.InjectTouch(finger, phase, position);
        }
        runtime.Step(0.02f);
        manager.Tick(0.02f);
    }

    // Declaration order is construction order here: input and camera need runtime, manager takes
    // the address of input, and stick refers to ui.
    Runtime runtime;
    Input input{runtime};
    Camera* camera = runtime.CreateObject("UiCamera")->AddComponent<Camera>();
    FakeUi ui;
    InputManager manager{&input};
    ScreenJoystickInput stick{ui};
    RecordingControls controls;
    StickMessages messages;
};

TEST_F(TouchStickTest, TwoFingersDriveTheStickAndTheLookAndEachEndResetsOnlyItsOwn) {
    // Finger 0 starts in the left half and gets the stick; finger 1 starts in the right half and
    // gets the look. Both report a zero value at once.
    Frame({{0, TouchPhase::Began, {400, 450}}, {1, TouchPhase::Began, {1200, 450}}});
    EXPECT_EQ(controls.sticks, (std::vector<Vector2>{{0, 0}}));
    EXPECT_EQ(controls.looks, (std::vector<Vector2>{{0, 0}}));
    Frame({{0, TouchPhase::Moved, {440, 450}}, {1, TouchPhase::Moved, {1216, 459}}});
    // The stick's full travel is 5 % of 1600, or 80 pixels, so 40 pixels give 0.5.
    EXPECT_EQ(controls.sticks.back(), Vector2(0.5f, 0));
    // Look deltas are fractions of the screen: 16 / 1600 and 9 / 900 are both 0.01.
    EXPECT_EQ(controls.looks.back(), Vector2(0.01f, 0.01f));
    Frame({{0, TouchPhase::Ended, {440, 450}}});
    EXPECT_EQ(controls.sticks.back(), Vector2(0, 0));
    Frame({{1, TouchPhase::Moved, {1232, 459}}});
    // Measured from the previous position, 1216 to 1232, and not from where the finger began,
    // which would give 0.02.
    EXPECT_EQ(controls.looks.back(), Vector2(0.01f, 0));
    EXPECT_EQ(messages.posted.front().first, "OnJoystickMoveStart");
    EXPECT_EQ(messages.posted.back(),
              (std::pair<std::string, Vector2>{"OnJoystickMoveFinish", {}}));
}

TEST_F(TouchStickTest, ATouchThatStartsOnAWidgetNeverMovesTheStickOrTheView) {
    ui.widget = {0, 0, 200, 200};
    Frame({{0, TouchPhase::Began, {100, 100}}});
    // The finger leaves the widget for the left half and later ends in the right half. Where it
    // began decides, so neither half reacts.
    Frame({{0, TouchPhase::Moved, {600, 500}}});
    Frame({{0, TouchPhase::Ended, {1400, 500}}});
    EXPECT_TRUE(controls.sticks.empty());
    EXPECT_TRUE(controls.looks.empty());
    EXPECT_TRUE(messages.posted.empty());
}

TEST_F(TouchStickTest, TheStickIsClampedToFivePercentOfTheScreenWidthInEveryDirection) {
    Frame({{0, TouchPhase::Began, {400, 450}}});
    Frame({{0, TouchPhase::Moved, {560, 450}}});  // 10 % of the width to the right.
    EXPECT_EQ(controls.sticks.back(), Vector2(1, 0));
    // The posted position is a fraction of the screen: the start at 400 / 1600 = 0.25 plus the
    // clamped travel of 0.05.
    EXPECT_NEAR(messages.posted.back().second.x, 0.25f + 0.05f, 1e-5f);
    Frame({{0, TouchPhase::Moved, {400, 800}}});  // Far up.
    // The limit is the same 80 pixels upwards, but 80 / 900 is 0.0889 of the height. Divided by
    // 0.05 that gives 16 / 9, so the vertical value can go above 1.
    EXPECT_NEAR(controls.sticks.back().y, 16.0f / 9.0f, 1e-4f);
    EXPECT_NEAR(messages.posted.back().second.y, 0.5f + 0.05f * 16.0f / 9.0f, 1e-5f);
}

TEST_F(TouchStickTest, ATouchAtExactlyHalfTheWidthIsALookTouch) {
    Frame({{0, TouchPhase::Began, {800, 300}}});
    EXPECT_TRUE(controls.sticks.empty());
    EXPECT_EQ(controls.looks.size(), 1u);
}

TEST_F(TouchStickTest, ALaterLeftTouchTakesOverTheStick) {
    Frame({{0, TouchPhase::Began, {400, 450}}, {1, TouchPhase::Began, {300, 450}}});
    Frame({{0, TouchPhase::Ended, {400, 450}}});  // The first no longer ends the stick.
    EXPECT_EQ(messages.posted.back().first, "OnJoystickMoveStart");
    Frame({{1, TouchPhase::Moved, {340, 450}}});
    // 40 pixels from finger 1's own start at 300, so taking over also moved the stick's origin.
    EXPECT_EQ(controls.sticks.back(), Vector2(0.5f, 0));
}

TEST_F(TouchStickTest, SlotsLeftByFingersThatLiftedWhileNobodyListenedAreFreedAgain) {
    Frame({{0, TouchPhase::Began, {400, 450}}, {1, TouchPhase::Began, {1200, 450}}});
    // With no listener the two lifts are not reported to the stick, yet the reader must still free
    // both slots. Otherwise finger 5 below would be dropped like a third finger.
    manager.GetTouchInput()->SetListener(nullptr);
    Frame({{0, TouchPhase::Ended, {400, 450}}, {1, TouchPhase::Ended, {1200, 450}}});
    manager.GetTouchInput()->SetListener(&stick);
    controls.sticks.clear();
    Frame({{5, TouchPhase::Began, {300, 450}}});
    EXPECT_EQ(controls.sticks, (std::vector<Vector2>{{0, 0}}));
}

TEST_F(TouchStickTest, AThirdFingerIsIgnored) {
    Frame({{0, TouchPhase::Began, {400, 450}}, {1, TouchPhase::Began, {1200, 450}}});
    Frame({{2, TouchPhase::Began, {300, 450}}});
    EXPECT_EQ(manager.GetTouchInput()->First().FingerId, 0);
    EXPECT_EQ(manager.GetTouchInput()->Second().FingerId, 1);
    // A touch at x = 300 would have taken over the stick and added a second value, so a count of 1
    // shows it was dropped.
    EXPECT_EQ(controls.sticks.size(), 1u);
}

TEST_F(TouchStickTest, ASecondManagerIsRefusedAndStaysEmpty) {
    std::vector<std::string> logged;
    // The callback refers to the local vector, so it is removed again before the test ends.
    const auto id = Log::AddListener([&](const LogMessage& m) { logged.push_back(m.message); });
    InputManager second(&input);
    Log::RemoveListener(id);
    EXPECT_EQ(logged, (std::vector<std::string>{"Attempt of creating second InputManager"}));
    EXPECT_EQ(second.GetTouchInput(), nullptr);
    EXPECT_EQ(InputManager::Instance(), &manager);
    EXPECT_EQ(manager.GetGamepadInput(), nullptr);
}

class RecordingKeys : public IKeyboardListener, public Trackable {
public:
    std::vector<std::string> calls;
    void OnKeyDown(KeyCode key) override { calls.push_back("down " + Name(key)); }
    void OnKeyUp(KeyCode key) override { calls.push_back("up " + Name(key)); }
    void OnKeyHeld(KeyCode key) override { calls.push_back("held " + Name(key)); }
    // Closes the calls of one Tick, which lets the expected list show where a poll ends.
    void OnKeysPolled() override { calls.push_back("polled"); }
    static std::string Name(KeyCode key) { return std::string(KeyCodeName(key)); }
};

TEST(KeyboardInputTest, ActionKeysGoDownAndUpAndMovementKeysAreHeld) {
    Runtime runtime;
    Input input(runtime);
    KeyboardInput keyboard(&input);
    RecordingKeys keys;
    keyboard.SetListener(&keys);
    input.InjectKey(KeyCode::Space, true);
    input.InjectKey(KeyCode::W, true);
    input.InjectKey(KeyCode::X, true);  // Neither action nor movement.
    runtime.Step(0.1f);
    keyboard.Tick(0.1f);
    // W is not released, so the second Tick reports it as held again without a new injection.
    input.InjectKey(KeyCode::Space, false);
    runtime.Step(0.1f);
    keyboard.Tick(0.1f);
    EXPECT_EQ(keys.calls, (std::vector<std::string>{"down Space", "held W", "polled", "up Space",
                                                    "held W", "polled"}));
}

TEST(PointerDragRouterTest, TheMouseBecomesFingerMinusTwo) {
    Runtime runtime;
    Input input(runtime);
    PointerDragInput drag(&input);
    TouchInput touch(&input);
    // Connects the two readers: ticking drag alone is enough to change the touch slots, and touch
    // itself is not ticked here.
    PointerDragRouter router(drag, touch);
    input.InjectMousePosition({10, 10});
    input.InjectMouseButton(0, true);
    runtime.Step(0.1f);
    drag.Tick(0.1f);
    EXPECT_EQ(touch.First().FingerId, TouchInput::kMouseFingerId);
    input.InjectMouseButton(0, false);
    runtime.Step(0.1f);
    drag.Tick(0.1f);
    // A free slot holds -1, so the mouse needs an id of its own that differs from it.
    EXPECT_EQ(touch.First().FingerId, -1);
}

}  // namespace
