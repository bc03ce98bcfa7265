#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/desktop/AudioOutput.h"

using engine::desktop::AudioMixdown;
using engine::desktop::kAudioRate;
using engine::desktop::SynthesiseClip;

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
