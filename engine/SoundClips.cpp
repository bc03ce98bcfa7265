/*
 * Makes sounds out of nothing but a clip name and a length, and converts mono float samples to and
 * from 16-bit PCM WAV bytes. Words in the name choose the kind of sound and its hash sets pitch,
 * filter and noise, so the same name and length give the same samples on every run. The encoder
 * and decoder share the small byte helpers, which fix the byte order whatever the machine.
 */
#include "engine/SoundClips.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// 32-bit FNV-1a; the multiplication wraps on purpose. The cast to unsigned char gives the same
// hash whether plain char is signed or not.
std::uint32_t NameHash(const std::string& name) {
    std::uint32_t hash = 2166136261U;
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619U;
    }
    return hash;
}

bool Contains(const std::string& name, const char* part) {
    return name.find(part) != std::string::npos;
}

// The array length of 5 admits only four-character tags; the closing zero is not written.
void PutTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(tag[i]));
    }
}

// Lowest byte first, as WAV requires: 0x1234 in two bytes is written as 34 12.
void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Does no bounds check: the caller must make sure that at + bytes lies within the input.
std::uint32_t Get(const std::vector<std::uint8_t>& in, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value |= static_cast<std::uint32_t>(in[at + i]) << (8 * i);
    }
    return value;
}

}  // namespace

std::vector<float> SynthesiseClip(const std::string& name, float seconds) {
    constexpr int kRate = kSoundSampleRate;
    // NaN and infinity count as zero seconds. The clamp then leaves 1 sample to 600 seconds, so
    // the conversion to int is defined and count can be divided by.
    const float wanted = std::isfinite(seconds) ? seconds : 0.0f;
    const int count = static_cast<int>(std::clamp(wanted * kRate, 1.0f, kRate * 600.0f));
    std::vector<float> samples(static_cast<std::size_t>(count));
    std::uint32_t seed = NameHash(name);
    const auto noise = [&seed] {
        seed = seed * 1664525U + 1013904223U;
        // The top 24 bits fit a float exactly and map to -1 up to just below 1; 8388608 gives 0.
        return static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    };
    const float twoPi = 2.0f * 3.14159265f;
    if (Contains(name, "music")) {
        // A slow arpeggio of soft sine tones.
        constexpr float kNotes[] = {1.0f, 1.25f, 1.5f, 2.0f};
        const int noteLength = kRate / 2;
        for (int i = 0; i < count; ++i) {
            // Half-second notes at 220, 275, 330 and 440 Hz, repeating every two seconds.
            const float f = 220.0f * kNotes[(i / noteLength) % 4];
            const float t = static_cast<float>(i % noteLength) / noteLength;
            // The first sine is a fade over each note that starts and ends near zero, which avoids
            // clicks where the pitch jumps.
            samples[i] = 0.2f * std::sin(t * 3.14159265f) * std::sin(twoPi * f * i / kRate);
        }
        return samples;
    }
    // A pitched blip for money and the interface; low-passed noise for steps, tools and doors.
    const bool tonal = Contains(name, "money") || Contains(name, "ui") || Contains(name, "click") ||
                       Contains(name, "button");
    const float pitch = 360.0f + static_cast<float>(NameHash(name) % 800);
    // The pitch lies between 360 and 1159 Hz. Steps get the lowest cutoff and so the dullest
    // noise; other names get 0.15 to 0.395.
    const float cutoff = Contains(name, "step") ? 0.05f : 0.15f + (NameHash(name) % 50) / 200.0f;
    float low = 0.0f;
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / count;
        // Fades in over the first 5 ms so that the sound does not start with a click.
        const float attack = std::min(1.0f, i / (0.005f * kRate));
        const float envelope = attack * (tonal ? std::exp(-6.0f * t) : std::pow(1.0f - t, 1.5f));
        float value;
        if (tonal) {
            value = std::sin(twoPi * pitch * i / kRate) +
                    0.5f * std::sin(twoPi * pitch * 1.5f * i / kRate);
        } else {
            // A one-pole low-pass: low moves a fraction of the way towards each new noise value,
            // so it must carry over between samples. The gain below makes up for the level lost.
            low += cutoff * (noise() - low);
            value = low * 3.0f;
        }
        samples[i] = std::clamp(0.35f * envelope * value, -1.0f, 1.0f);
    }
    return samples;
}

std::vector<std::uint8_t> EncodeWav(const SoundSamples& sound) {
    const auto dataBytes = static_cast<std::uint32_t>(sound.mono.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: 100 samples make 200 data bytes, a size
    // of 236 and 244 bytes in all.
    Put(out, 36 + dataBytes, 4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put(out, 16, 4);
    Put(out, 1, 2);  // PCM.
    Put(out, 1, 2);  // Mono.
    Put(out, static_cast<std::uint32_t>(sound.sampleRate), 4);
    Put(out, static_cast<std::uint32_t>(sound.sampleRate) * 2, 4);
    Put(out, 2, 2);
    Put(out, 16, 2);
    PutTag(out, "data");
    Put(out, dataBytes, 4);
    for (const float sample : sound.mono) {
        // Clamping comes before the narrowing, so louder samples flatten at full scale instead of
        // wrapping to the opposite sign.
        const auto value =
            static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
        Put(out, static_cast<std::uint16_t>(value), 2);
    }
    return out;
}

std::optional<SoundSamples> DecodeWav(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    int channels = 0;
    int bits = 0;
    SoundSamples sound;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t size = Get(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        // The loop condition guarantees body <= bytes.size(), so the subtraction cannot wrap, and
        // comparing with the remainder avoids overflow from a huge size.
        if (size > bytes.size() - body) {
            return std::nullopt;
        }
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16) {
            if (Get(bytes, body, 2) != 1) {
                return std::nullopt;  // Not PCM.
            }
            channels = static_cast<int>(Get(bytes, body + 2, 2));
            sound.sampleRate = static_cast<int>(Get(bytes, body + 4, 4));
            bits = static_cast<int>(Get(bytes, body + 14, 2));
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            // The format chunk must come before the data, as the samples cannot be read without
            // it.
            if (channels <= 0 || bits != 16 || sound.sampleRate <= 0) {
                return std::nullopt;
            }
            // An incomplete last frame is dropped: 10 bytes of stereo give 2 frames and leave 2
            // bytes unread.
            const std::size_t frames = size / (2 * static_cast<std::size_t>(channels));
            sound.mono.resize(frames);
            for (std::size_t f = 0; f < frames; ++f) {
                float sum = 0.0f;
                for (int c = 0; c < channels; ++c) {
                    const auto value =
                        static_cast<std::int16_t>(Get(bytes, body + (f * channels + c) * 2, 2));
                    sum += value / 32768.0f;
                }
                // Channels are averaged, so the mix stays within -1 to 1.
                sound.mono[f] = sum / channels;
            }
            return sound;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 6. Unknown chunks are
        // skipped this way too.
        at = body + size + (size & 1U);
    }
    return std::nullopt;
}

}  // namespace engine
