/*
 * Checks desktop sound from clip data to mixed output: clips made from a name, WAV encoding and
 * decoding, the generated sound files, and the mixer. AudioMixdown is driven in two steps, Update
 * with the current voices and master gain, then Mix into an interleaved stereo buffer. The last
 * test runs the whole path, from game sound sources through AudioOutput::Gather to the mix, and
 * reads the first sample to see which sources are heard.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "core/io/SoundManager.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/SoundClips.h"
#include "engine/desktop/AudioOutput.h"

using engine::SynthesiseClip;
using engine::desktop::AudioMixdown;
using engine::desktop::kAudioRate;

namespace {

// Takes the largest magnitude, so a negative swing counts as much as a positive one; no samples
// give 0.
float Peak(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (const float s : samples) {
        peak = std::max(peak, std::abs(s));
    }
    return peak;
}

TEST(DesktopAudio, EveryKindOfNamedSoundGetsAnAudibleRepeatableClip) {
    for (const char* name : {"broom", "ground_step_0", "money", "music_1", "ui_click"}) {
        SCOPED_TRACE(name);
        const auto clip = SynthesiseClip(name, 0.5f);
        // Half a second at kAudioRate samples a second.
        EXPECT_EQ(clip.size(), static_cast<std::size_t>(kAudioRate / 2));
        EXPECT_GT(Peak(clip), 0.01f);
        EXPECT_LE(Peak(clip), 1.0f);
        // A second call must match sample for sample, so synthesis may not depend on the time or
        // on state left by earlier calls.
        EXPECT_EQ(clip, SynthesiseClip(name, 0.5f));
    }
    EXPECT_NE(SynthesiseClip("broom", 0.2f), SynthesiseClip("plastering", 0.2f));
    // A negative or NaN length still gives one sample, so a caller never gets an empty clip from a
    // bad length.
    EXPECT_EQ(SynthesiseClip("broom", -3.0f).size(), 1U);
    EXPECT_EQ(SynthesiseClip("broom", std::nanf("")).size(), 1U);
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators pass on every byte, where formatted reading would skip whitespace
    // values. A file that cannot be opened gives an empty vector, which DecodeWav refuses.
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(DesktopAudio, WavFilesRoundTripAndOddOnesAreRefused) {
    engine::SoundSamples sound;
    sound.sampleRate = 22050;
    // The last value lies outside the range on purpose: 2.0 has to come back as 1.0, which is why
    // the comparison below clamps what it expects.
    sound.mono = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.0f};
    const auto wav = engine::EncodeWav(sound);
    const auto decoded = engine::DecodeWav(wav);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->sampleRate, 22050);
    ASSERT_EQ(decoded->mono.size(), sound.mono.size());
    for (std::size_t i = 0; i < sound.mono.size(); ++i) {
        EXPECT_NEAR(decoded->mono[i], std::clamp(sound.mono[i], -1.0f, 1.0f), 1e-4f);
    }
    EXPECT_FALSE(engine::DecodeWav({}));
    EXPECT_FALSE(engine::DecodeWav({wav.begin(), wav.begin() + 30}));  // Cut in its header.
    auto lying = wav;
    // Bytes 40 to 43 hold the data size, lowest byte first, so these two writes make it claim
    // 65535 bytes after a header followed by only six samples.
    lying[40] = 0xFF;  // A data chunk longer than the file.
    lying[41] = 0xFF;
    EXPECT_FALSE(engine::DecodeWav(lying));
    auto eightBit = wav;
    // Bytes 34 and 35 hold the bits per sample.
    eightBit[34] = 8;
    EXPECT_FALSE(engine::DecodeWav(eightBit));
}

// The build generates a clip of the descriptor's length for every named sound.
TEST(DesktopAudio, EveryNamedSoundHasAGeneratedClip) {
    // Counted because a loop over a directory without descriptors would check nothing and still
    // pass; the final expectation asks for at least six.
    int sounds = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(RENOVATION_DATA_DIR) + "/sounds")) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const float length = engine::Json::parse(text.str()).value("length", 0.0f);
        // Descriptor and clip are paired by file stem, so broom.json needs sounds/broom.wav in the
        // generated directory.
        const auto clip =
            engine::DecodeWav(ReadBytes(std::filesystem::path(RENOVATION_GENERATED_DIR) / "sounds" /
                                        (entry.path().stem().string() + ".wav")));
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->sampleRate, kAudioRate);
        // Sample count over rate gives seconds, which is valid only because the clip's rate was
        // checked just before.
        EXPECT_NEAR(static_cast<float>(clip->mono.size()) / kAudioRate, length, 0.01f);
        ++sounds;
    }
    EXPECT_GT(sounds, 5);
}

TEST(DesktopAudio, MixesVoicesAtTheirGainAndEndsOnesThatDoNotLoop) {
    // A constant signal makes every mixed sample a plain sum of gains, whatever position a voice
    // has reached.
    const auto ones = std::make_shared<const std::vector<float>>(100, 0.5f);
    AudioMixdown mixdown;
    // Expected first frame: 0.5 * 0.5 from the first voice plus 0.5 * 1.0 from the second, 0.75 in
    // all.
    mixdown.Update({{1, ones, 0.0f, 0.5f, 1.0f, false}, {2, ones, 0.0f, 1.0f, 1.0f, true}}, 1.0f);
    std::vector<float> out(2 * 150);
    mixdown.Mix(out.data(), 150);
    EXPECT_FLOAT_EQ(out[0], 0.75f);  // Both voices, both channels.
    EXPECT_FLOAT_EQ(out[1], 0.75f);
    EXPECT_FLOAT_EQ(out[2 * 120], 0.5f);  // The first ended at 100, the loop goes on.

    // A source that keeps playing keeps its voice's position; one that restarted jumps back.
    mixdown.Update({{2, ones, 0.1f, 1.0f, 1.0f, true}}, 0.5f);
    // Voice 1 is missing from the latest Update, so it is dropped; the list passed in is the full
    // set of voices, not an addition.
    EXPECT_EQ(mixdown.VoiceCount(), 1U);
    mixdown.Mix(out.data(), 10);
    EXPECT_FLOAT_EQ(out[0], 0.25f);  // The master gain.
    mixdown.Update({}, 1.0f);
    mixdown.Mix(out.data(), 10);
    EXPECT_EQ(mixdown.VoiceCount(), 0U);
    // The buffer still held 0.25 from the previous mix, so a zero shows that Mix overwrites its
    // output even when no voice is left.
    EXPECT_FLOAT_EQ(out[0], 0.0f);
}

TEST(DesktopAudio, LoudMixesClipInsteadOfWrapping) {
    const auto loud = std::make_shared<const std::vector<float>>(10, 0.9f);
    AudioMixdown mixdown;
    // The voices add up to 1.8, beyond full scale, and must be held at 1.0.
    mixdown.Update({{1, loud, 0.0f, 1.0f, 1.0f, true}, {2, loud, 0.0f, 1.0f, 1.0f, true}}, 1.0f);
    std::vector<float> out(2 * 4);
    mixdown.Mix(out.data(), 4);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
}

// The sound layer's music and effect sources reach the mix at the mixer's named volumes.
TEST(DesktopAudio, MixerVolumesScaleTheirGroupsAndMutingSilencesThem) {
    // The log sink is switched off for the whole process, so it has to be switched on again at the
    // end of the test.
    engine::Log::SetSinkEnabled(false);
    engine::Runtime runtime;
    engine::SoundSamples tone;
    tone.mono.assign(kAudioRate, 0.25f);
    runtime.GetResources().AddText("sounds/tone.json", R"({"length": 1})");
    // Descriptor and samples share the path "sounds/tone" and differ only in extension; the clip
    // is requested by that path without one.
    runtime.GetResources().AddBytes("sounds/tone.wav", engine::EncodeWav(tone));
    engine::SceneObject* root = runtime.CreateObject("Sounds");
    auto* groups = root->AddComponent<game::SoundSources>();
    const auto addSource = [&](const char* name) {
        engine::SceneObject* object = runtime.CreateObject(name, &root->GetTransform());
        object->AddComponent<engine::AudioSource>();
        return object->AddComponent<game::SoundSourceController>();
    };
    groups->MusicSources.emplace_back(addSource("Music"));
    groups->GameFxSources.emplace_back(addSource("Fx"));
    // An audio source of no group plays at its own volume whatever the mixer says.
    engine::SceneObject* loose = runtime.CreateObject("Loose");
    auto* looseSource = loose->AddComponent<engine::AudioSource>();
    auto* manager = runtime.CreateObject("Manager")->AddComponent<game::SoundManager>();
    manager->Init({{"tone", "sounds/tone"}});
    manager->PlayMusic("tone", 0, 1, true);
    manager->PlaySound("tone", 0, 1, true);
    looseSource->SetClip(engine::AudioClip::Load(runtime.GetResources(), "sounds/tone"));
    looseSource->SetLoop(true);
    looseSource->Play();

    engine::desktop::AudioOutput output;
    // Each call gathers the sources afresh into a new mixdown, so it sees the volumes just set and
    // no voice carries over from the previous case.
    const auto mixed = [&] {
        AudioMixdown mixdown;
        mixdown.Update(output.Gather(runtime), 1.0f);
        std::vector<float> out(2 * 64);
        mixdown.Mix(out.data(), 64);
        return out[0];
    };
    struct Case {
        float sound, music, expected;
    };
    const Case cases[] = {
        {1, 1, 0.75f},              // Each of the three at full volume.
        {1, 0, 0.5f},               // Music muted: effect and the loose source.
        {0, 1, 0.5f},               // Effects muted.
        {0, 0, 0.25f},              // Both muted: only the loose source.
        {0.75f, 1, 0.5f + 0.025f},  // -20 dB is a tenth of the amplitude.
    };
    // The cases share one manager, so both volumes are set every time; effects muted in the third
    // and fourth cases must be heard again in the last, at 0.25 * 0.1 = 0.025.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sound << " " << c.music);
        manager->SetSoundVolume(c.sound);
        manager->SetMusicVolume(c.music);
        EXPECT_NEAR(mixed(), c.expected, 1e-4f);
    }
    // The loose source ignores the mixer volumes, so it has to be stopped before muting both
    // groups can bring the mix to zero.
    looseSource->Stop();
    manager->SetSoundVolume(0);
    manager->SetMusicVolume(0);
    EXPECT_FLOAT_EQ(mixed(), 0.0f);
    engine::Log::SetSinkEnabled(true);
}

}  // namespace
