/*
 * Steps ControlTopDownCameraByTouch through fixed frames of injected touches, mouse input and
 * scripts, then checks where the camera ends up and which taps are reported. The fixture ties a
 * runtime, an input and a camera object together; its frame helpers inject input first and step
 * the runtime once, so the step sees all of it. Pan, zoom and tap rules run as parameter tables on
 * that fixture, timing and edge cases as single tests. A second fixture destroys the camera from
 * inside a tap action. Log output is switched off globally during a test and has to be switched on
 * again after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/camera/ControlTopDownCameraByTouch.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/physics/Physics.h"
#include "support/LogCapture.h"

using namespace engine;
using game::ControlTopDownCameraByTouch;

namespace {

// Exact in binary, so the 0.1 s tap interval ends between the third and the fourth frame.
constexpr float kDt = 1.0f / 32.0f;
// The upper end of the default BoundsY, -690 to -675. Zooming in lowers the camera towards -690;
// panning has its full speed here.
constexpr float kTop = -675.0f;

// A 1000 x 500 screen and a map camera at the top of its default height range.
class TopDownCameraTest : public ::testing::Test {
protected:
    // Runs after the member initializers below, so the object, camera and control already exist.
    // With a 1000 x 500 screen, 100 pixels across and 50 pixels up are each a tenth of the screen,
    // which the expected values build on.
    TopDownCameraTest() {
        Log::SetSinkEnabled(false);
        input.SetScreenSize(1000, 500);
        object->GetTransform().SetPosition({0, kTop, 0});
        camera->SetTargetSize(1000, 500);
        control->SetInput(&input);
        control->OnTapAction = [this](const Vector2& p) { taps.push_back(p); };
        control->OnDoubleTapAction = [this](const Vector2& p) { doubleTaps.push_back(p); };
    }
    // The sink switch is static and outlives the fixture; left off, it would silence the tests
    // that follow.
    ~TopDownCameraTest() override { Log::SetSinkEnabled(true); }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            runtime.Step(kDt);
        }
    }
    // Injects all touches before the single step, so two fingers can begin or move in the same
    // frame, as a pinch needs.
    void TouchFrame(std::initializer_list<std::tuple<int, TouchPhase, Vector2>> touches) {
        for (const auto& [finger, phase, position] : touches) {
            input.InjectTouch(finger, phase, position);
        }
        runtime.Step(kDt);
    }
    // Without down the button gets no event and keeps its state, so a press followed by a plain
    // MouseFrame is a drag.
    void MouseFrame(const Vector2& position, std::optional<bool> down = std::nullopt) {
        input.InjectMousePosition(position);
        if (down) {
            input.InjectMouseButton(0, *down);
        }
        runtime.Step(kDt);
    }
    void SetHeight(float y) { object->GetTransform().SetPosition({0, y, 0}); }
    Vector3 Position() const { return control->GetPosition(); }

    // The initializers build on each other in declaration order: the input needs the runtime, the
    // components need the object. The runtime comes first and is therefore destroyed last.
    Runtime runtime;
    Input input{runtime};
    SceneObject* object = runtime.CreateObject("MapCamera");
    Camera* camera = object->AddComponent<Camera>();
    ControlTopDownCameraByTouch* control = object->AddComponent<ControlTopDownCameraByTouch>();
    std::vector<Vector2> taps;
    std::vector<Vector2> doubleTaps;
};

// --- Pan -------------------------------------------------------------------------------------

struct PanCase {
    const char* name;
    bool touch;
    float height;
    Vector2 from;
    Vector2 to;
    // The y of this vector holds the expected world z, since a vertical drag moves the camera
    // along z.
    Vector2 expectedXZ;
};

class TopDownCameraPanTest : public TopDownCameraTest,
                             public ::testing::WithParamInterface<PanCase> {};

// One press and one move make a single pan step. MouseLeftAndUp drags 100 pixels left and 50 up,
// which gives x 2 and z -2. The clamped cases cross the whole screen, worth 20 units, and stop at
// 10.
TEST_P(TopDownCameraPanTest, MovesAgainstTheDragScaledByHeightAndKeepsInsideTheBounds) {
    const PanCase& c = GetParam();
    SetHeight(c.height);
    input.SetTouchSupported(c.touch);
    if (c.touch) {
        // The finger id is 3, so the drag has to follow the finger that began and not assume id 0.
        TouchFrame({{3, TouchPhase::Began, c.from}});
        TouchFrame({{3, TouchPhase::Moved, c.to}});
    } else {
        MouseFrame(c.from, true);
        MouseFrame(c.to);
    }
    EXPECT_NEAR(Position().x, c.expectedXZ.x, 1e-4f);
    EXPECT_NEAR(Position().z, c.expectedXZ.y, 1e-4f);
    EXPECT_FLOAT_EQ(Position().y, c.height);
}

// 100 pixels are a tenth of the width: 2 units at full pan speed. At -690 the drag coefficient
// is 6.9 / 21.9.
INSTANTIATE_TEST_SUITE_P(
    Cases, TopDownCameraPanTest,
    ::testing::Values(
        PanCase{"TouchRight", true, kTop, {500, 250}, {600, 250}, {-2, 0}},
        PanCase{"TouchDown", true, kTop, {500, 250}, {500, 200}, {0, 2}},
        PanCase{
            "TouchAtBottomIsSlower", true, -690, {500, 250}, {600, 250}, {-2 * 6.9f / 21.9f, 0}},
        PanCase{"TouchClampedToBoundsX", true, kTop, {0, 250}, {1000, 250}, {-10, 0}},
        PanCase{"MouseLeftAndUp", false, kTop, {500, 250}, {400, 300}, {2, -2}},
        PanCase{"MouseClampedToBoundsZ", false, kTop, {500, 0}, {500, 500}, {0, -10}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(TopDownCameraTest, DragKeepsGlidingAfterReleaseAndThenStops) {
    TouchFrame({{0, TouchPhase::Began, {500, 250}}});
    TouchFrame({{0, TouchPhase::Moved, {550, 250}}});
    ASSERT_NEAR(Position().x, -1.0f, 1e-4f);
    // The release frame repeats the last step in full; later steps fade out.
    TouchFrame({{0, TouchPhase::Ended, {550, 250}}});
    EXPECT_NEAR(Position().x, -2.0f, 1e-4f);
    Frames(5);
    const float gliding = Position().x;
    EXPECT_LT(gliding, -2.0f);
    // Two seconds are longer than the 1 s of inertia, so the glide must be over; the further
    // second below shows that it stays over.
    Frames(64);
    const float stopped = Position().x;
    EXPECT_LT(stopped, gliding);
    Frames(32);
    EXPECT_FLOAT_EQ(Position().x, stopped);
    EXPECT_FLOAT_EQ(Position().z, 0.0f);
}

// Five frames after the release take about 0.16 s, and the 0.9 s hitch brings the raw total above
// 1 s. The camera must still move afterwards, so a long frame may count only in part towards the
// inertia.
TEST_F(TopDownCameraTest, OneLongFrameDoesNotCutTheGlideShort) {
    TouchFrame({{0, TouchPhase::Began, {500, 250}}});
    TouchFrame({{0, TouchPhase::Moved, {550, 250}}});
    TouchFrame({{0, TouchPhase::Ended, {550, 250}}});
    Frames(5);
    runtime.Step(0.9f);  // A hitch: with the raw frame time the 1 s of inertia would be over.
    const float afterHitch = Position().x;
    Frames(2);
    EXPECT_LT(Position().x, afterHitch);
}

// The drag alone is worth 20 units on each axis and already puts the camera on its bounds. The
// glide then pushes outwards, and checking after each frame catches even a brief overshoot.
TEST_F(TopDownCameraTest, AFlingNeverCarriesTheCameraPastTheBounds) {
    TouchFrame({{0, TouchPhase::Began, {1000, 0}}});
    TouchFrame({{0, TouchPhase::Moved, {0, 500}}});
    TouchFrame({{0, TouchPhase::Ended, {0, 500}}});
    for (int frame = 0; frame < 64; ++frame) {
        Frames(1);
        ASSERT_FLOAT_EQ(Position().x, 10.0f);
        ASSERT_FLOAT_EQ(Position().z, -10.0f);
    }
}

// --- Zoom ------------------------------------------------------------------------------------

struct ZoomCase {
    const char* name;
    bool touch;
    bool orthographic;
    float start;   // Height, or orthographic size.
    float amount;  // Pixels the fingers move apart, or wheel steps.
    float expected;
};

class TopDownCameraZoomTest : public TopDownCameraTest,
                              public ::testing::WithParamInterface<ZoomCase> {};

// Spreading the fingers by 50 pixels changes the value by 5: -675 becomes -680, while -688 would
// become -693 and stops at -690. A wheel step counts 0.5, so 2 steps lead from -675 to -676.
// Zooming must not pan, hence the checks of x and z.
TEST_P(TopDownCameraZoomTest, ChangesHeightOrSizeWithinTheBounds) {
    const ZoomCase& c = GetParam();
    camera->orthographic = c.orthographic;
    if (c.orthographic) {
        camera->orthographicSize = c.start;
    } else {
        SetHeight(c.start);
    }
    input.SetTouchSupported(c.touch);
    if (c.touch) {
        // The fingers start 200 pixels apart around the screen centre and each moves half the
        // amount: 50 puts them at 375 and 625. A negative amount brings them together.
        TouchFrame({{0, TouchPhase::Began, {400, 250}}, {1, TouchPhase::Began, {600, 250}}});
        const float half = c.amount / 2;
        TouchFrame(
            {{0, TouchPhase::Moved, {400 - half, 250}}, {1, TouchPhase::Moved, {600 + half, 250}}});
    } else {
        input.InjectScroll({0, c.amount});
        Frames(1);
    }
    if (c.orthographic) {
        EXPECT_NEAR(camera->orthographicSize, c.expected, 1e-4f);
        // An orthographic camera zooms by its size alone, so the height stays where the fixture
        // put it.
        EXPECT_FLOAT_EQ(Position().y, kTop);
    } else {
        EXPECT_NEAR(Position().y, c.expected, 1e-4f);
    }
    EXPECT_FLOAT_EQ(Position().x, 0.0f);
    EXPECT_FLOAT_EQ(Position().z, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TopDownCameraZoomTest,
    ::testing::Values(ZoomCase{"PinchOut", true, false, kTop, 50, -680},
                      ZoomCase{"PinchOutStopsAtBottom", true, false, -688, 50, -690},
                      ZoomCase{"PinchIn", true, false, -680, -50, kTop},
                      ZoomCase{"PinchInStopsAtTop", true, false, -677, -50, kTop},
                      ZoomCase{"PinchOrthographic", true, true, -680, 50, -685},
                      ZoomCase{"WheelForward", false, false, kTop, 2, -676},
                      ZoomCase{"WheelBack", false, false, -680, -4, -678}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// --- Taps ------------------------------------------------------------------------------------

Json TouchAt(int frame, const char* phase, float x, float y) {
    // All touches use finger 0, so a script describes one finger at a time.
    return {{"frame", frame}, {"type", "touch"}, {"finger", 0},
            {"phase", phase}, {"x", x},          {"y", y}};
}
// Moves the pointer only. A button pressed by an earlier event stays held, which turns the move
// into a drag.
Json MouseAt(int frame, float x, float y) {
    return {{"frame", frame}, {"type", "mouse"}, {"x", x}, {"y", y}};
}
Json MouseButton(int frame, float x, float y, bool down) {
    Json event = MouseAt(frame, x, y);
    event["button"] = 0;
    event["down"] = down;
    return event;
}

struct TapCase {
    const char* name;
    bool touch;
    std::vector<Json> script;
    std::vector<Vector2> taps;
    std::vector<Vector2> doubleTaps;
};

class TopDownCameraTapTest : public TopDownCameraTest,
                             public ::testing::WithParamInterface<TapCase> {};

// The latest event of any case is in frame 9, so 20 frames leave 11, about 0.34 s, for a pending
// single tap to outlast the 0.1 s interval. Both lists are compared in full: a double tap that
// also reported a single one would fail.
TEST_P(TopDownCameraTapTest, ReportsSingleAndDoubleTaps) {
    const TapCase& c = GetParam();
    input.SetTouchSupported(c.touch);
    ASSERT_TRUE(input.PlayScript(Json(c.script).dump()));
    Frames(20);
    EXPECT_EQ(taps, c.taps);
    EXPECT_EQ(doubleTaps, c.doubleTaps);
}

// Touch and mouse follow different rules. A touch drag still ends in a tap at its release, a mouse
// drag in none. A second touch 40 pixels away makes a double tap, but a second click 10 pixels
// away gives no tap of either kind. Touches released in frame 2 and begun again in frame 8 are
// 0.19 s apart, beyond the interval, and count as two single taps.
INSTANTIATE_TEST_SUITE_P(
    Cases, TopDownCameraTapTest,
    ::testing::Values(TapCase{"TouchTap",
                              true,
                              {TouchAt(1, "began", 100, 100), TouchAt(2, "ended", 100, 100)},
                              {{100, 100}},
                              {}},
                      TapCase{"TouchDragTapsAtItsRelease",
                              true,
                              {TouchAt(1, "began", 100, 100), TouchAt(2, "moved", 300, 200),
                               TouchAt(3, "ended", 320, 200)},
                              {{320, 200}},
                              {}},
                      TapCase{"TouchDoubleTapAtTheSecondRelease",
                              true,
                              {TouchAt(1, "began", 100, 100), TouchAt(2, "ended", 100, 100),
                               TouchAt(3, "began", 140, 100), TouchAt(4, "ended", 140, 100)},
                              {},
                              {{140, 100}}},
                      TapCase{"TouchSecondTapThatMovesIsASingleTapOfItsFrameBefore",
                              true,
                              {TouchAt(1, "began", 100, 100), TouchAt(2, "ended", 100, 100),
                               TouchAt(3, "began", 140, 100), TouchAt(4, "moved", 160, 100),
                               TouchAt(5, "ended", 180, 100)},
                              {{160, 100}},
                              {}},
                      TapCase{"TouchTapsFartherApartThanTheIntervalAreTwoSingles",
                              true,
                              {TouchAt(1, "began", 100, 100), TouchAt(2, "ended", 100, 100),
                               TouchAt(8, "began", 140, 100), TouchAt(9, "ended", 140, 100)},
                              {{100, 100}, {140, 100}},
                              {}},
                      TapCase{"MouseClick",
                              false,
                              {MouseButton(1, 100, 100, true), MouseButton(2, 100, 100, false)},
                              {{100, 100}},
                              {}},
                      TapCase{"MouseDragIsNoTap",
                              false,
                              {MouseButton(1, 100, 100, true), MouseAt(2, 150, 100),
                               MouseButton(3, 150, 100, false)},
                              {},
                              {}},
                      TapCase{"MouseClickFollowedByADragIsNoTap",
                              false,
                              {MouseButton(1, 100, 100, true), MouseButton(2, 100, 100, false),
                               MouseButton(3, 100, 100, true), MouseAt(4, 150, 100),
                               MouseButton(6, 150, 100, false)},
                              {},
                              {}},
                      TapCase{
                          "MouseDoubleClickWithinAPixel",
                          false,
                          {MouseButton(1, 100, 100, true), MouseButton(2, 100, 100, false),
                           MouseButton(3, 100.5f, 100, true), MouseButton(4, 100.5f, 100, false)},
                          {},
                          {{100.5f, 100}}},
                      TapCase{"MouseSecondClickFarAwayEndsWithoutAnyTap",
                              false,
                              {MouseButton(1, 100, 100, true), MouseButton(2, 100, 100, false),
                               MouseButton(3, 110, 100, true), MouseButton(4, 110, 100, false)},
                              {},
                              {}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The tap cannot be reported at once, because a second one could still turn it into a double tap.
TEST_F(TopDownCameraTest, ASingleTapWaitsOutTheDoubleTapInterval) {
    TouchFrame({{0, TouchPhase::Began, {100, 100}}});
    TouchFrame({{0, TouchPhase::Ended, {100, 100}}});
    Frames(3);  // 0.094 s after the release.
    EXPECT_TRUE(taps.empty());
    Frames(1);  // 0.125 s.
    EXPECT_EQ(taps, (std::vector<Vector2>{{100, 100}}));
}

// The action clears its own std::function and then reads its captured text. The control must
// therefore keep the callable alive for the whole call, for example by calling a copy; otherwise
// text would be gone before it is read.
TEST_F(TopDownCameraTest, AnActionMayClearItselfWhileItRuns) {
    std::string seen;
    // The capture is too large for the function's inline storage, so clearing frees it.
    control->OnTapAction = [this, &seen, text = std::string(64, 't')](const Vector2&) {
        control->OnTapAction = nullptr;
        seen = text;
    };
    TouchFrame({{0, TouchPhase::Began, {100, 100}}});
    TouchFrame({{0, TouchPhase::Ended, {100, 100}}});
    Frames(4);
    EXPECT_EQ(seen, std::string(64, 't'));
    EXPECT_FALSE(control->OnTapAction);
}

// --- Faults and edges ------------------------------------------------------------------------

TEST_F(TopDownCameraTest, TheFingerLeftAfterAPinchDoesNotJumpTheCamera) {
    // A tap leaves finger 0 as the drag finger with its start far from the pinch.
    TouchFrame({{0, TouchPhase::Began, {100, 100}}});
    TouchFrame({{0, TouchPhase::Ended, {100, 100}}});
    TouchFrame({{0, TouchPhase::Began, {400, 250}}, {1, TouchPhase::Began, {600, 250}}});
    // Finger 0 is alone from here. Measured from its old start at x 100, the move to 410 would be
    // 310 pixels or 6.2 units of pan; no shift at all is expected.
    TouchFrame({{1, TouchPhase::Ended, {600, 250}}});
    TouchFrame({{0, TouchPhase::Moved, {410, 250}}});
    EXPECT_FLOAT_EQ(Position().x, 0.0f);
    EXPECT_FLOAT_EQ(Position().z, 0.0f);
}

// The height range has a span of 0, so a pan factor taken as a share of that span would divide by
// zero. Full speed is expected instead.
TEST_F(TopDownCameraTest, HeightBoundsWithoutSpanStillPanAtFullSpeed) {
    control->BoundsY = {0, 0};
    TouchFrame({{0, TouchPhase::Began, {500, 250}}});
    TouchFrame({{0, TouchPhase::Moved, {600, 250}}});
    EXPECT_NEAR(Position().x, -2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Position().z, 0.0f);
}

// The camera stands back along z so that its tilted view meets the point: 16 divided by 1.7320509,
// the tangent of 60 degrees, is about 9.24, which puts z at about -5.24. The height does not
// change.
TEST_F(TopDownCameraTest, FocusOnLooksAtThePointAlongTheTilt) {
    control->FocusOn({3, 0, 4});
    EXPECT_FLOAT_EQ(Position().x, 3.0f);
    EXPECT_FLOAT_EQ(Position().y, kTop);
    EXPECT_NEAR(Position().z, 4.0f - 16.0f / 1.7320509f, 1e-4f);
}

// Turned by 90 degrees about x, the camera looks straight down through the screen centre. The box
// is 10 high around -700, so its top is at -695.
TEST_F(TopDownCameraTest, RaycastFromScreenHitsWhatIsBelowExceptLayerTwo) {
    object->GetTransform().SetEulerAngles({90, 0, 0});
    SceneObject* ground = runtime.CreateObject("Ground");
    ground->GetTransform().SetPosition({0, -700, 0});
    ground->AddComponent<BoxCollider>()->SetSize({10, 10, 10});

    const auto hit = control->RaycastFromScreen({500, 250});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.y, -695.0f, 1e-3f);

    ground->SetLayer(2);
    EXPECT_FALSE(control->RaycastFromScreen({500, 250}).has_value());
}

// Stands outside the fixture, which would add a Camera. Two frames run but exactly one message is
// expected, so the missing camera must not be reported per frame.
TEST(TopDownCameraSetupTest, WithoutACameraItLogsAndStaysStill) {
    Log::SetSinkEnabled(false);
    test_support::LogCapture errors;
    {
        // The inner scope ends before the messages are compared, so an error logged while the
        // runtime is torn down would count too.
        Runtime runtime;
        Input input{runtime};
        auto* control = runtime.CreateObject("Bare")->AddComponent<ControlTopDownCameraByTouch>();
        control->SetInput(&input);
        input.InjectTouch(0, TouchPhase::Began, {500, 250});
        runtime.Step(kDt);
        input.InjectTouch(0, TouchPhase::Moved, {600, 250});
        runtime.Step(kDt);
        EXPECT_EQ(control->GetPosition(), Vector3::Zero());
        EXPECT_FALSE(control->RaycastFromScreen({500, 250}).has_value());
    }
    Log::SetSinkEnabled(true);
    EXPECT_EQ(errors.ErrorMessages(),
              (std::vector<std::string>{"ControlTopDownCameraByTouch: no Camera on Bare"}));
}

// Fields absent from the JSON keep their defaults. A range with one number is logged and leaves
// the old range whole instead of changing half of it.
TEST_F(TopDownCameraTest, ReadsItsFieldsAndKeepsTheDefaultOfAMalformedRange) {
    test_support::LogCapture errors;
    control->ReadFields(
        Json::parse(R"({"_panSpeed": 10, "_doubleTapInterval": 0.3, "BoundsX": [-5, 5],
                        "BoundsY": [1]})"));

    EXPECT_FLOAT_EQ(control->_panSpeed, 10.0f);
    EXPECT_FLOAT_EQ(control->_doubleTapInterval, 0.3f);
    EXPECT_FLOAT_EQ(control->_zoomSpeedMouse, 0.5f);
    EXPECT_EQ(control->BoundsX, Vector2(-5, 5));
    EXPECT_EQ(control->BoundsY, Vector2(-690, -675));
    EXPECT_EQ(errors.ErrorMessages(),
              (std::vector<std::string>{"ControlTopDownCameraByTouch: BoundsY needs two numbers"}));

    game::RegisterTopDownCameraComponents();
    EXPECT_TRUE(ComponentRegistry::Has("ControlTopDownCameraByTouch"));
}

}  // namespace

namespace {

// A tap action may take the map camera away (for example by leaving the map); the rest of the
// frame's input must not reach for the camera that is gone.
class TopDownCameraGoneTest : public ::testing::Test {
protected:
    // The tap action destroys the camera in the middle of the control's own frame. The control
    // itself lives on and must notice the loss before it handles the rest of that frame's input.
    TopDownCameraGoneTest() {
        Log::SetSinkEnabled(false);
        input.SetScreenSize(1000, 500);
        object->GetTransform().SetPosition({0, -675.0f, 0});
        camera->SetTargetSize(1000, 500);
        control->SetInput(&input);
        control->OnTapAction = [this](const Vector2&) {
            ++taps;
            runtime.Destroy(camera);
        };
    }
    ~TopDownCameraGoneTest() override { Log::SetSinkEnabled(true); }

    Runtime runtime;
    Input input{runtime};
    SceneObject* object = runtime.CreateObject("MapCamera");
    Camera* camera = object->AddComponent<Camera>();
    ControlTopDownCameraByTouch* control = object->AddComponent<ControlTopDownCameraByTouch>();
    int taps = 0;
};

// The wheel turns in every frame of the loop, so it also turns in the one that reports the tap,
// whichever that is. The loop ends with that frame.
TEST_F(TopDownCameraGoneTest, AWheelTurnInTheFrameWhoseTapRemovedTheCameraIsIgnored) {
    input.SetTouchSupported(false);
    input.InjectMousePosition({500, 250});
    input.InjectMouseButton(0, true);
    runtime.Step(kDt);
    input.InjectMouseButton(0, false);
    runtime.Step(kDt);
    // The single tap is reported once the double-tap interval has passed; the wheel turns then.
    for (int frame = 0; frame < 8 && taps == 0; ++frame) {
        input.InjectScroll({0, 3.0f});
        runtime.Step(kDt);
    }
    EXPECT_EQ(taps, 1);
    // This frame starts with the camera already gone, unlike the one that lost it halfway.
    runtime.Step(kDt);
}

TEST_F(TopDownCameraGoneTest, APinchInTheFrameWhoseTapRemovedTheCameraIsIgnored) {
    input.SetTouchSupported(true);
    input.InjectTouch(0, TouchPhase::Began, {500, 250});
    runtime.Step(kDt);
    input.InjectTouch(0, TouchPhase::Ended, {500, 250});
    runtime.Step(kDt);
    // Two fingers spread while the first tap's interval runs out.
    for (int frame = 0; frame < 8 && taps == 0; ++frame) {
        // The distance grows by 20 pixels a frame, 100, 120, 140 and so on, so there is a zoom to
        // apply in the frame that reports the tap.
        const float half = 50.0f + 10.0f * static_cast<float>(frame);
        input.InjectTouch(1, frame == 0 ? TouchPhase::Began : TouchPhase::Moved,
                          {500.0f - half, 250});
        input.InjectTouch(2, frame == 0 ? TouchPhase::Began : TouchPhase::Moved,
                          {500.0f + half, 250});
        runtime.Step(kDt);
    }
    // Eight frames are 0.25 s, well past the 0.1 s interval. If no tap came, the loop would still
    // end and this check would fail.
    EXPECT_EQ(taps, 1);
}

}  // namespace
