#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The sample rate of generated clips and of the sound output.
constexpr int kSoundSampleRate = 48000;

// A short stand-in recording for a named sound, made from tones and filtered noise: the same
// name always gives the same samples. Mono, kSoundSampleRate samples a second, at least one.
std::vector<float> SynthesiseClip(const std::string& name, float seconds);

struct SoundSamples {
    int sampleRate = kSoundSampleRate;
    std::vector<float> mono;  // In [-1, 1].
};

// A 16-bit PCM mono WAV file of the samples.
std::vector<std::uint8_t> EncodeWav(const SoundSamples& sound);
// 16-bit PCM WAV, mono or with its channels averaged; nothing for any other content.
std::optional<SoundSamples> DecodeWav(const std::vector<std::uint8_t>& bytes);

}  // namespace engine
