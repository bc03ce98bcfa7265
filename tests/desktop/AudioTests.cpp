#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "engine/Json.h"
#include "engine/SoundClips.h"
#include "engine/desktop/AudioOutput.h"

using engine::SynthesiseClip;
using engine::desktop::AudioMixdown;
using engine::desktop::kAudioRate;

namespace {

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
        EXPECT_EQ(clip.size(), static_cast<std::size_t>(kAudioRate / 2));
        EXPECT_GT(Peak(clip), 0.01f);
        EXPECT_LE(Peak(clip), 1.0f);
        EXPECT_EQ(clip, SynthesiseClip(name, 0.5f));
    }
    EXPECT_NE(SynthesiseClip("broom", 0.2f), SynthesiseClip("plastering", 0.2f));
    EXPECT_EQ(SynthesiseClip("broom", -3.0f).size(), 1U);
    EXPECT_EQ(SynthesiseClip("broom", std::nanf("")).size(), 1U);
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(DesktopAudio, WavFilesRoundTripAndOddOnesAreRefused) {
    engine::SoundSamples sound;
    sound.sampleRate = 22050;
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
    lying[40] = 0xFF;  // A data chunk longer than the file.
    lying[41] = 0xFF;
    EXPECT_FALSE(engine::DecodeWav(lying));
    auto eightBit = wav;
    eightBit[34] = 8;
    EXPECT_FALSE(engine::DecodeWav(eightBit));
}

// The build generates a clip of the descriptor's length for every named sound.
TEST(DesktopAudio, EveryNamedSoundHasAGeneratedClip) {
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
        const auto clip =
            engine::DecodeWav(ReadBytes(std::filesystem::path(RENOVATION_GENERATED_DIR) / "sounds" /
                                        (entry.path().stem().string() + ".wav")));
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->sampleRate, kAudioRate);
        EXPECT_NEAR(static_cast<float>(clip->mono.size()) / kAudioRate, length, 0.01f);
        ++sounds;
    }
    EXPECT_GT(sounds, 5);
}

TEST(DesktopAudio, MixesVoicesAtTheirGainAndEndsOnesThatDoNotLoop) {
    const auto ones = std::make_shared<const std::vector<float>>(100, 0.5f);
    AudioMixdown mixdown;
    mixdown.Update({{1, ones, 0.0f, 0.5f, 1.0f, false}, {2, ones, 0.0f, 1.0f, 1.0f, true}}, 1.0f);
    std::vector<float> out(2 * 150);
    mixdown.Mix(out.data(), 150);
    EXPECT_FLOAT_EQ(out[0], 0.75f);  // Both voices, both channels.
    EXPECT_FLOAT_EQ(out[1], 0.75f);
    EXPECT_FLOAT_EQ(out[2 * 120], 0.5f);  // The first ended at 100, the loop goes on.

    // A source that keeps playing keeps its voice's position; one that restarted jumps back.
    mixdown.Update({{2, ones, 0.1f, 1.0f, 1.0f, true}}, 0.5f);
    EXPECT_EQ(mixdown.VoiceCount(), 1U);
    mixdown.Mix(out.data(), 10);
    EXPECT_FLOAT_EQ(out[0], 0.25f);  // The master gain.
    mixdown.Update({}, 1.0f);
    mixdown.Mix(out.data(), 10);
    EXPECT_EQ(mixdown.VoiceCount(), 0U);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
}

TEST(DesktopAudio, LoudMixesClipInsteadOfWrapping) {
    const auto loud = std::make_shared<const std::vector<float>>(10, 0.9f);
    AudioMixdown mixdown;
    mixdown.Update({{1, loud, 0.0f, 1.0f, 1.0f, true}, {2, loud, 0.0f, 1.0f, 1.0f, true}}, 1.0f);
    std::vector<float> out(2 * 4);
    mixdown.Mix(out.data(), 4);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
}

}  // namespace
