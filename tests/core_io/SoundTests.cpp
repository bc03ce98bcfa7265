/*
 * Checks how the sound manager hands sounds to a fixed set of sources, fades them and controls the
 * mixer volumes. The fixture builds the sources first and then a manager, whose Init routes them
 * through the mixer and starts the music. Tests call the manager, step the runtime in frames of
 * 0.1 s and look at the sources, since playback, fades and the freeing of sources move on with the
 * frames. The last test stands alone and loads the clips named in the game's data.
 */
#include <gtest/gtest.h>

#include "core/io/SoundManager.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"

using namespace engine;
using game::SoundManager;
using game::SoundSourceController;
using game::SoundSources;

namespace {

// A scene with two game-effect sources and one music source, and a manager over the real
// sound table entries it needs.
class SoundTest : public ::testing::Test {
protected:
    SoundTest() {
        Log::SetSinkEnabled(false);
        // Registers a clip of 0.5 s, which ends after five default frames. The sound table below
        // names it without the extension.
        runtime.GetResources().AddText("sounds/test_short.json", R"({"length": 0.5})");
        SceneObject* root = runtime.CreateObject("Sounds");
        sources = root->AddComponent<SoundSources>();
        // The same list appears twice on purpose, so the loop adds two effect sources to it.
        for (auto* list : {&sources->GameFxSources, &sources->GameFxSources}) {
            list->emplace_back(AddSource(root, "Fx"));
        }
        music = AddSource(root, "Music");
        sources->MusicSources.emplace_back(music);
        manager = runtime.CreateObject("GameManagerScripts")->AddComponent<SoundManager>();
        // Has to come after the sources are in their lists, because Init routes them and starts
        // music_1 on the music source.
        manager->Init({{"music_1", "sounds/music_1"},
                       {"money", "sounds/money"},
                       {"short", "sounds/test_short"}});
    }

    SoundSourceController* AddSource(SceneObject* root, const char* name) {
        SceneObject* object = runtime.CreateObject(name, &root->GetTransform());
        // The controller works on the AudioSource of its own object, which the tests reach through
        // Source().
        object->AddComponent<AudioSource>();
        return object->AddComponent<SoundSourceController>();
    }
    SoundSourceController* Fx(int index) { return sources->GameFxSources[index].Get(); }
    void Step(int frames, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i) {
            runtime.Step(dt);
        }
    }

    Runtime runtime;
    SoundSources* sources = nullptr;
    SoundSourceController* music = nullptr;
    SoundManager* manager = nullptr;
};

TEST_F(SoundTest, InitStartsTheQuietLoopingStartMusic) {
    EXPECT_EQ(SoundManager::Instance(), manager);
    EXPECT_EQ(music->SoundName, "music_1");
    EXPECT_TRUE(music->Source()->IsPlaying());
    EXPECT_TRUE(music->Source()->Loop());
    EXPECT_FLOAT_EQ(music->Source()->Volume(), 0.15f);
}

TEST_F(SoundTest, MixerVolumesAreDecibelsBelowFull) {
    struct Case {
        float volume;
        float decibels;
    };
    // Decibels are 80 x (volume - 1), so 0.5 gives -40. The music gets the opposite volume: at
    // 0.25 the sounds are at -60 and the music, at 0.75, is at -20. Mixing up the two names would
    // therefore show.
    for (const Case& c : {Case{1, 0}, Case{0.5f, -40}, Case{0.25f, -60}, Case{0, -80}}) {
        manager->SetSoundVolume(c.volume);
        manager->SetMusicVolume(1 - c.volume);
        EXPECT_FLOAT_EQ(*sources->Mixer->GetFloat("SoundVolume"), c.decibels) << c.volume;
        EXPECT_FLOAT_EQ(*sources->Mixer->GetFloat("MusicVolume"), -80 - c.decibels) << c.volume;
    }
}

// Init routes each group's sources through its mixer volume; -20 dB is a tenth of the
// amplitude and -80 dB silence.
TEST_F(SoundTest, GroupsAreRoutedThroughTheirMixerVolume) {
    EXPECT_EQ(music->Source()->OutputMixer(), sources->Mixer);
    EXPECT_EQ(music->Source()->OutputVolume(), "MusicVolume");
    EXPECT_EQ(Fx(0)->Source()->OutputVolume(), "SoundVolume");
    struct Case {
        float volume, gain;
    };
    // Gain is 10 to the power of decibels / 20: volume 0.75 is -20 dB and gives 0.1. By that
    // formula -80 dB would still give 0.0001, which the tolerance of 1e-6 tells apart from the
    // silence expected here.
    for (const Case& c : {Case{1, 1}, Case{0.75f, 0.1f}, Case{0.5f, 0.01f}, Case{0, 0}}) {
        manager->SetMusicVolume(c.volume);
        EXPECT_NEAR(music->Source()->OutputGain(), c.gain, 1e-6f) << c.volume;
        EXPECT_FLOAT_EQ(Fx(0)->Source()->OutputGain(), 1.0f);
    }
    // A mixer without the routed name leaves the source at full gain.
    music->Source()->SetOutput(std::make_shared<AudioMixer>(), "MusicVolume");
    EXPECT_FLOAT_EQ(music->Source()->OutputGain(), 1.0f);
}

TEST_F(SoundTest, ReplayingTheMusicFadesOnlyWithAFadeTime) {
    manager->PlayMusic("music_1", 0, 0.5f, true);
    Step(3);
    EXPECT_FLOAT_EQ(music->Source()->Volume(), 0.15f);  // A zero-length fade changes nothing.
    manager->PlayMusic("music_1", 1, 0.5f, true);
    Step(5);
    // Half of the 1 s fade from 0.15 to 0.5 has passed after five frames, so the volume is 0.325.
    EXPECT_NEAR(music->Source()->Volume(), 0.15f + 0.35f * 0.5f, 1e-4f);
    Step(5);
    EXPECT_NEAR(music->Source()->Volume(), 0.5f, 1e-4f);
    EXPECT_TRUE(music->Source()->IsPlaying());
}

TEST_F(SoundTest, PlaySoundTakesAFreeSourceEachTimeUntilAllAreBusy) {
    manager->PlaySound("money");
    manager->PlaySound("money");
    EXPECT_EQ(Fx(0)->SoundName, "money");
    EXPECT_EQ(Fx(1)->SoundName, "money");
    manager->PlaySound("short");  // Every source busy: dropped.
    EXPECT_EQ(Fx(0)->SoundName, "money");
    EXPECT_EQ(Fx(1)->SoundName, "money");
}

TEST_F(SoundTest, PlaySoundUniqueFadesTheSourceAlreadyHoldingTheName) {
    manager->PlaySound("money", 0, 0.2f);
    manager->PlaySoundUnique("money", 0.5f, 1.0f);
    // The name is already held by the first source, so that one is faded from 0.2 to 1 and the
    // second stays free.
    EXPECT_FALSE(Fx(1)->IsBusy);
    // The fade starts before any frame, so its first step adds 0 s. Five more steps then make up
    // its 0.5 s.
    Step(6);
    EXPECT_NEAR(Fx(0)->Source()->Volume(), 1.0f, 1e-4f);
}

TEST_F(SoundTest, ASourceIsFreedTheFrameAfterItsClipEnds) {
    manager->PlaySound("short");
    Step(5);  // 0.5 s: the clip ends in this frame.
    EXPECT_FALSE(Fx(0)->Source()->IsPlaying());
    Step(1);
    // The clip stops in one frame and the source is released in the next, so a stopped source can
    // still be busy.
    EXPECT_FALSE(Fx(0)->IsBusy);
    EXPECT_EQ(Fx(0)->SoundName, "");
}

TEST_F(SoundTest, StopSoundStopsAtOnceOrAfterItsFade) {
    manager->PlaySound("money", 0, 1, true);
    manager->StopSound("money", 0);
    EXPECT_FALSE(Fx(0)->Source()->IsPlaying());
    manager->PlaySound("short", 0, 1, true);
    // The first source has stopped, but no frame has run to free it, so the second is taken.
    EXPECT_EQ(Fx(1)->SoundName, "short");
    manager->StopSound("short", 2);  // Started before any frame: its first step adds 0 s.
    Step(11);
    // Eleven frames add 1.0 s, half of the 2 s fade. The sound loops, otherwise its 0.5 s clip
    // would have ended long before.
    EXPECT_NEAR(Fx(1)->Source()->Volume(), 0.5f, 1e-4f);
    EXPECT_TRUE(Fx(1)->Source()->IsPlaying());
    Step(11);
    EXPECT_FALSE(Fx(1)->Source()->IsPlaying());
}

TEST_F(SoundTest, AFadeLeftOnAFreedSourceDoesNotReachItsNextSound) {
    manager->PlaySound("short");
    manager->StopSound("short", 10);  // Far longer than the 0.5 s clip.
    Step(6);                          // The clip ends and its source is freed; the fade runs on.
    ASSERT_FALSE(Fx(0)->IsBusy);

    manager->PlaySound("money", 0, 0.8f, true);
    ASSERT_EQ(Fx(0)->SoundName, "money");
    // These 12 s go past the end of the old 10 s fade. If it still acted on this source, it would
    // have lowered the volume and stopped the sound.
    Step(120);
    EXPECT_TRUE(Fx(0)->Source()->IsPlaying());
    EXPECT_FLOAT_EQ(Fx(0)->Source()->Volume(), 0.8f);
}

TEST_F(SoundTest, StoppingOrPlayingAnUnknownNameLogsAndPlaysNothing) {
    std::vector<std::string> logged;
    const auto id = Log::AddListener([&](const LogMessage& m) { logged.push_back(m.message); });
    // The name is in the sound table but not playing, which gives a different message from a name
    // the table lacks.
    manager->StopSound("money");
    manager->PlaySound("no_such_sound");
    Log::RemoveListener(id);
    EXPECT_EQ(logged, (std::vector<std::string>{"Sound money is not active! Cant stop it.",
                                                "Sound not found: no_such_sound"}));
    EXPECT_FALSE(Fx(0)->IsBusy);
}

TEST_F(SoundTest, ADestroyedSourceIsSkipped) {
    runtime.Destroy(&Fx(0)->Object());
    // The destroyed source was first in the list, so the search has to pass over it to reach the
    // second.
    manager->PlaySound("money");
    EXPECT_EQ(Fx(1)->SoundName, "money");
}

TEST(SoundTableTest, EveryNamedSoundHasAClipInTheData) {
    Runtime runtime;
    const auto text = runtime.GetResources().LoadText("game/Paths.json");
    // Stops here if the text is missing, because the next line dereferences it.
    ASSERT_TRUE(text);
    const Json paths = Json::parse(*text);
    for (const auto& [name, path] : paths["sounds"].items()) {
        // The path comes from the data as it stands, and the name is printed so that a failure
        // tells which entry has no clip.
        EXPECT_NE(AudioClip::Load(runtime.GetResources(), path.get<std::string>()), nullptr)
            << name;
    }
}

}  // namespace
