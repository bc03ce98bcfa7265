/*
 * Tests the engine's input, audio, camera and mesh code without any device. Injected or scripted
 * input is held back until Runtime::Step opens the next frame, so the input tests alternate
 * between feeding events and stepping; a playing audio source gets its time from the same Step
 * calls. Camera, mixer and mesh tests call their objects directly and step nothing. The input and
 * audio fixtures also switch off the log sink.
 */
#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"

using namespace engine;

namespace {

class InputTest : public ::testing::Test {
protected:
    InputTest() { Log::SetSinkEnabled(false); }
    Runtime runtime;
    // Declared after runtime because it is built from it, and therefore destroyed first.
    Input input{runtime};
};

TEST_F(InputTest, TouchPhasesFollowTheFramesAndATapBetweenFramesIsNotLost) {
    input.InjectTouch(3, TouchPhase::Began, {10, 20});
    // Both events come before the first step, yet each phase gets a frame of its own: Began in
    // frame 1, Ended in frame 2, no touch in frame 3.
    input.InjectTouch(3, TouchPhase::Ended, {10, 20});
    EXPECT_EQ(input.TouchCount(), 0);  // Nothing shows before the input phase.
    runtime.Step(0.1f);
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Began);
    runtime.Step(0.1f);
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Ended);
    runtime.Step(0.1f);
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(InputTest, AHeldFingerIsStationaryAndAMoveCarriesItsDelta) {
    input.InjectTouch(0, TouchPhase::Began, {100, 100});
    runtime.Step(0.1f);
    runtime.Step(0.1f);
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Stationary);
    input.InjectTouch(0, TouchPhase::Moved, {130, 90});
    runtime.Step(0.1f);
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Moved);
    // From (100, 100) to (130, 90) is (30, -10).
    EXPECT_EQ(input.Touches()[0].deltaPosition, Vector2(30, -10));
    input.InjectTouch(7, TouchPhase::Ended, {0, 0});  // Unknown finger: ignored.
    runtime.Step(0.1f);
    EXPECT_EQ(input.TouchCount(), 1);
}

TEST_F(InputTest, KeysAndButtonsAreDownHeldAndUpInTheirFrames) {
    input.MapButton("Joystick A", KeyCode::JoystickButton0);
    input.MapAxis("Horizontal", {KeyCode::D, KeyCode::A});
    input.InjectKey(KeyCode::E, true);
    input.InjectKey(KeyCode::D, true);
    input.InjectKey(KeyCode::JoystickButton0, true);
    runtime.Step(0.1f);
    EXPECT_TRUE(input.GetKeyDown("E"));
    EXPECT_TRUE(input.GetKey(KeyCode::E));
    EXPECT_TRUE(input.GetButtonDown("Joystick A"));
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 1.0f);
    runtime.Step(0.1f);
    EXPECT_FALSE(input.GetKeyDown(KeyCode::E));
    EXPECT_TRUE(input.GetKey(KeyCode::E));
    input.InjectKey(KeyCode::E, false);
    runtime.Step(0.1f);
    EXPECT_TRUE(input.GetKeyUp(KeyCode::E));
    EXPECT_FALSE(input.GetKey(KeyCode::E));
    EXPECT_FALSE(input.GetKey("NoSuchKey"));
}

TEST_F(InputTest, AScriptPlaysItsEventsInTheirFrames) {
    ASSERT_TRUE(input.PlayScript(R"([
        {"frame": 1, "type": "screen", "width": 800, "height": 600},
        {"frame": 1, "type": "touch", "finger": 0, "phase": "began", "x": 5, "y": 6},
        {"frame": 2, "type": "mouse", "x": 40, "y": 50, "button": 0, "down": true},
        {"frame": 2, "type": "scroll", "x": 0, "y": 1},
        {"frame": 3, "type": "touch", "finger": 0, "phase": "cancelled", "x": 5, "y": 6}
    ])"));
    runtime.Step(0.1f);
    EXPECT_EQ(input.ScreenWidth(), 800);
    // at() throws when there is no touch, so a missing event fails the test instead of reading
    // past the end.
    EXPECT_EQ(input.Touches().at(0).phase, TouchPhase::Began);
    EXPECT_FALSE(input.GetMouseButton(0));
    runtime.Step(0.1f);
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_EQ(input.MousePosition(), Vector2(40, 50));
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse ScrollWheel"), 1.0f);
    runtime.Step(0.1f);
    // The script's "cancelled" becomes TouchPhase::Canceled.
    EXPECT_EQ(input.Touches().at(0).phase, TouchPhase::Canceled);
    EXPECT_TRUE(input.ScriptFinished());
}

TEST_F(InputTest, AScriptThatIsNotAListOfStampedEventsIsRefused) {
    EXPECT_FALSE(input.PlayScript("not json"));
    // Valid JSON, but the event has no frame stamp.
    EXPECT_FALSE(input.PlayScript(R"([{"type": "key"}])"));
    EXPECT_FALSE(input.PlayScriptFile("input/missing.json"));
    EXPECT_TRUE(input.ScriptFinished());
}

class AudioTest : public ::testing::Test {
protected:
    AudioTest() {
        Log::SetSinkEnabled(false);
        runtime.GetResources().AddText("sounds/beep.json", R"({"length": 0.25})");
        clip = AudioClip::Load(runtime.GetResources(), "sounds/beep");
        source->SetClip(clip);
    }
    Runtime runtime;
    // The initializer uses runtime, so runtime has to be declared above it.
    AudioSource* source = runtime.CreateObject("Speaker")->AddComponent<AudioSource>();
    std::shared_ptr<const AudioClip> clip;
};

TEST_F(AudioTest, ASourceKeepsTimeAndStopsAtTheClipsEnd) {
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name, "beep");
    source->Play();
    runtime.Step(0.1f);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->Time(), 0.1f, 1e-5f);
    // Two more steps bring the time to 0.3, past the clip's 0.25 seconds, so the source stops by
    // itself.
    runtime.Step(0.1f);
    runtime.Step(0.1f);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, ALoopingSourceWrapsAndAPausedOneHoldsItsTime) {
    source->SetLoop(true);
    source->Play();
    runtime.Step(0.2f);
    runtime.Step(0.1f);
    EXPECT_TRUE(source->IsPlaying());
    // 0.2 + 0.1 = 0.3, and one loop of 0.25 is taken off, which leaves 0.05.
    EXPECT_NEAR(source->Time(), 0.05f, 1e-5f);
    source->Pause();
    runtime.Step(0.1f);
    EXPECT_NEAR(source->Time(), 0.05f, 1e-5f);
}

TEST_F(AudioTest, AnInactiveSourceOrAMissingClipPlaysNothing) {
    source->Object().SetActive(false);
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(AudioClip::Load(runtime.GetResources(), "sounds/none"), nullptr);
    // A negative length makes the whole clip invalid, with the same null result as a missing file.
    runtime.GetResources().AddText("sounds/bad.json", R"({"length": -1})");
    EXPECT_EQ(AudioClip::Load(runtime.GetResources(), "sounds/bad"), nullptr);
}

TEST(AudioMixerTest, OnlyExposedParametersCanBeSet) {
    AudioMixer mixer({{"MusicVolume", 0.0f}});
    EXPECT_TRUE(mixer.SetFloat("MusicVolume", -80));
    EXPECT_EQ(mixer.GetFloat("MusicVolume"), -80.0f);
    EXPECT_FALSE(mixer.SetFloat("Other", 1));
    // The refused SetFloat above must not have added the parameter.
    EXPECT_FALSE(mixer.GetFloat("Other").has_value());
}

class CameraTest : public ::testing::Test {
protected:
    Runtime runtime;
    Camera* camera = runtime.CreateObject("Camera")->AddComponent<Camera>();
};

TEST_F(CameraTest, WorldAndViewportPointsRoundTripInBothProjections) {
    camera->GetTransform().SetPosition({1, 2, 3});
    camera->GetTransform().SetEulerAngles({10, 30, 0});
    for (const bool orthographic : {false, true}) {
        camera->orthographic = orthographic;
        const Vector3 world{4, 1, 12};
        // The z of the screen point carries the depth, without which the way back could not find
        // the distance.
        const Vector3 screen = camera->WorldToScreenPoint(world);
        EXPECT_EQ(camera->ScreenToWorldPoint(screen), world) << orthographic;
    }
}

TEST_F(CameraTest, TheScreenCentreRayLooksForwardAndTheEdgeRayAtHalfTheFieldOfView) {
    camera->SetTargetSize(1600, 900);
    const Ray centre = camera->ScreenPointToRay({800, 450, 0});
    EXPECT_EQ(centre.direction, Vector3::Forward());
    EXPECT_NEAR(centre.origin.z, camera->nearClipPlane, 1e-5f);
    const Ray top = camera->ViewportPointToRay({0.5f, 1.0f, 0});
    // Viewport y 1 is the upper edge, half the vertical field of view from the centre, so 30
    // degrees means a default of 60.
    EXPECT_NEAR(Vector3::Angle(top.direction, Vector3::Forward()), 30.0f, 1e-3f);
    EXPECT_GT(top.direction.y, 0);  // y up.
    EXPECT_FLOAT_EQ(camera->Aspect(), 16.0f / 9.0f);
}

TEST_F(CameraTest, AViewportRectMapsScreenPointsIntoIt) {
    camera->rect = {0.5f, 0, 0.5f, 1};
    EXPECT_EQ(camera->PixelWidth(), 960);
    // The rect covers the right half of a target 1920 wide (960 / 0.5), so x 960 is its left edge,
    // 0, and y 540 of 1080 is 0.5.
    EXPECT_EQ(camera->ScreenToViewportPoint({960, 540, 0}), Vector3(0, 0.5f, 0));
}

TEST(MeshRendererTest, InstanceMaterialsAreCopiedOnceAndLeaveTheSharedOnesAlone) {
    Runtime runtime;
    auto* renderer = runtime.CreateObject("Chair")->AddComponent<MeshRenderer>();
    auto shared = std::make_shared<Material>("Standard");
    shared->SetMainColor(Color::Red());
    renderer->SetSharedMaterials({shared, shared});
    auto instance = renderer->GetMaterial();
    EXPECT_NE(instance, shared);
    // A second call returns the same copy, so changes made through it are kept.
    EXPECT_EQ(renderer->GetMaterial(), instance);
    instance->SetMainColor(Color::Blue());
    EXPECT_EQ(shared->GetMainColor(), Color::Red());
    EXPECT_NE(renderer->SharedMaterials()[1], shared);  // Every slot got its own copy.
}

TEST(MeshTest, BoundsAndTriangleChecks) {
    Mesh mesh;
    mesh.vertices = {{0, 0, 0}, {2, 0, 0}, {0, 4, 1}};
    mesh.triangles = {0, 1, 2};
    mesh.RecalculateBounds();
    // The corners are (0, 0, 0) and (2, 4, 1), so the centre is (1, 2, 0.5).
    EXPECT_EQ(mesh.bounds.center, Vector3(1, 2, 0.5f));
    EXPECT_TRUE(mesh.TrianglesValid());
    // Three vertices allow the indices 0 to 2, so 3 is out of range.
    mesh.triangles = {0, 1, 3};
    EXPECT_FALSE(mesh.TrianglesValid());
}

}  // namespace

namespace {

// The script as a whole is accepted because its events have frame stamps. The touch with a number
// as phase and a word as finger is dropped when its frame is played, and the key event after it in
// the same frame still counts.
TEST_F(InputTest, AScriptEventWithFieldsOfTheWrongKindIsSkippedNotThrown) {
    ASSERT_TRUE(input.PlayScript(
        R"([{"frame": 0, "type": "touch", "phase": 7, "finger": "one"},
            {"frame": 0, "type": "key", "key": "Space", "down": true}])"));
    EXPECT_NO_THROW(runtime.Step(0.1f));
    EXPECT_TRUE(input.GetKey("Space"));
}

}  // namespace
