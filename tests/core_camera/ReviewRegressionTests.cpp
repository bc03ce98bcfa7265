#include <gtest/gtest.h>

#include "core/camera/ControlTopDownCameraByTouch.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/Runtime.h"

using namespace engine;
using game::ControlTopDownCameraByTouch;

namespace {

constexpr float kDt = 1.0f / 32.0f;

// A tap action may take the map camera away (for example by leaving the map); the rest of the
// frame's input must not reach for the camera that is gone.
class TopDownCameraGoneTest : public ::testing::Test {
protected:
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
        const float half = 50.0f + 10.0f * static_cast<float>(frame);
        input.InjectTouch(1, frame == 0 ? TouchPhase::Began : TouchPhase::Moved,
                          {500.0f - half, 250});
        input.InjectTouch(2, frame == 0 ? TouchPhase::Began : TouchPhase::Moved,
                          {500.0f + half, 250});
        runtime.Step(kDt);
    }
    EXPECT_EQ(taps, 1);
}

}  // namespace
