// Footsteps: "ground_step_" 0, 1 or 2 on the sound manager's effect sources, at once when the
// player starts walking, then every 3 / speed seconds while the speed stays above 0.1; none in
// the air, where the timer still restarts.
#include "core/io/SoundManager.h"
#include "engine/Audio.h"
#include "engine/Resources.h"
#include "player_view/PlayerViewFixture.h"

namespace game::testing {
namespace {

using engine::Vector3;

class Footsteps : public PlayerViewFixture {
protected:
    Footsteps() {
        runtime.GetResources().AddText("sounds/test_step.json", R"({"length": 0.05})");
        engine::SceneObject* root = runtime.CreateObject("Sounds");
        sources = root->AddComponent<SoundSources>();
        for (int i = 0; i < 2; ++i) {
            engine::SceneObject* object = runtime.CreateObject("Fx", &root->GetTransform());
            object->AddComponent<engine::AudioSource>();
            sources->GameFxSources.emplace_back(object->AddComponent<SoundSourceController>());
        }
        runtime.CreateObject("Sound")->AddComponent<SoundManager>()->Init(
            {{"ground_step_0", "sounds/test_step"},
             {"ground_step_1", "sounds/test_step"},
             {"ground_step_2", "sounds/test_step"}});
        // A long floor with its top at y 0; the player faces +z.
        AddBox(runtime, "Floor", Vector3(0, -0.1f, 20), Vector3(10, 0.2f, 60));
        StartPlayer(MakeLocation(Vector3(0, 0, -5), {0.0f}));
        Frames(10);
    }

    // Runs the frames; the frame numbers (from 0) at which a step sound started.
    std::vector<int> StepFrames(int count) {
        std::vector<int> started;
        for (int frame = 0; frame < count; ++frame) {
            Frame();
            for (std::size_t i = 0; i < sources->GameFxSources.size(); ++i) {
                SoundSourceController* source = sources->GameFxSources[i].Get();
                const bool playing = source->Source()->IsPlaying() &&
                                     source->SoundName.rfind("ground_step_", 0) == 0;
                if (playing && !m_playing[i]) {
                    started.push_back(frame);
                }
                m_playing[i] = playing;
            }
        }
        return started;
    }

    SoundSources* sources = nullptr;

private:
    bool m_playing[2] = {false, false};
};

// The gaps between the step frames, each within two frames of the period (the timer runs out
// on one frame and the step plays on the next).
void ExpectPeriod(const std::vector<int>& frames, float seconds) {
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_NEAR(frames[i] - frames[i - 1], seconds * 60.0f, 2.0f) << "step " << i;
    }
}

TEST_F(Footsteps, StartAtOnceAndRepeatEveryThreeOverTheSpeedSeconds) {
    EXPECT_TRUE(StepFrames(30).empty()) << "standing still";
    Movement().SetMoveInput(0, 1);
    const std::vector<int> walking = StepFrames(150);  // 3 m/s: a step each second.
    ASSERT_EQ(walking.size(), 3u);
    EXPECT_EQ(walking[0], 0) << "at once";
    ExpectPeriod(walking, 1.0f);
    Movement().SetRunMode(true);
    // 6 m/s: the timer still holds the walking second, then a step every half second.
    std::vector<int> running = StepFrames(120);
    ASSERT_EQ(running.size(), 3u);
    running.erase(running.begin());
    ExpectPeriod(running, 0.5f);
    Movement().SetRunMode(false);
    Movement().SetMoveInput(0, 0);
    EXPECT_TRUE(StepFrames(120).empty()) << "stopped";
}

TEST_F(Footsteps, NonePlayInTheAirButTheTimerRestarts) {
    Movement().SetMoveInput(0, 1);
    EXPECT_EQ(StepFrames(30), (std::vector<int>{0}));
    Movement().TryJump(13);
    // About 0.65 s in the air from here: the step due a second after the first is skipped and
    // the timer restarts then, so the next step comes a second later, not on landing.
    bool landed = false;
    int landing = -1;
    std::vector<int> steps;
    for (int frame = 0; frame < 100; ++frame) {
        for (const int step : StepFrames(1)) {
            steps.push_back(frame + step);
        }
        if (!landed && frame > 5 && Movement().CharacterController()->IsGrounded()) {
            landed = true;
            landing = frame;
        }
    }
    // Frames counted from the first step: a period is 62 frames (a second, then the frame the
    // timer ran out on and the one the step plays on).
    ASSERT_TRUE(landed);
    EXPECT_GT(30 + landing, 62) << "still in the air when the second step was due";
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_NEAR(30 + steps[0], 2 * 62, 2) << "two periods after the first step";
}

}  // namespace
}  // namespace game::testing
