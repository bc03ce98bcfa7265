#include "engine/desktop/AudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine::desktop {

namespace {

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

}  // namespace

std::vector<float> SynthesiseClip(const std::string& name, float seconds) {
    const int count = std::clamp(static_cast<int>(seconds * kAudioRate), 1, kAudioRate * 600);
    std::vector<float> samples(static_cast<std::size_t>(count));
    std::uint32_t seed = NameHash(name);
    const auto noise = [&seed] {
        seed = seed * 1664525U + 1013904223U;
        return static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    };
    const float base = 180.0f + static_cast<float>(NameHash(name) % 400);
    const float twoPi = 2.0f * 3.14159265f;
    if (Contains(name, "music")) {
        // A slow arpeggio of soft sine tones, looping cleanly at the clip's end.
        constexpr float kNotes[] = {1.0f, 1.25f, 1.5f, 2.0f};
        const int noteLength = kAudioRate / 2;
        for (int i = 0; i < count; ++i) {
            const float f = 220.0f * kNotes[(i / noteLength) % 4];
            const float t = static_cast<float>(i % noteLength) / noteLength;
            const float envelope = std::sin(t * 3.14159265f);
            samples[i] = 0.2f * envelope * std::sin(twoPi * f * i / kAudioRate);
        }
        return samples;
    }
    const bool tonal = Contains(name, "money") || Contains(name, "ui") || Contains(name, "click") ||
                       Contains(name, "button");
    // Low-passed noise for steps, tools and doors; a pitched blip for the interface.
    float low = 0.0f;
    const float cutoff = Contains(name, "step") ? 0.05f : 0.15f + (NameHash(name) % 50) / 200.0f;
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / count;
        const float attack = std::min(1.0f, i / (0.005f * kAudioRate));
        const float envelope = attack * (tonal ? std::exp(-6.0f * t) : std::pow(1.0f - t, 1.5f));
        float value;
        if (tonal) {
            value = std::sin(twoPi * base * 2.0f * i / kAudioRate) +
                    0.5f * std::sin(twoPi * base * 3.0f * i / kAudioRate);
        } else {
            low += cutoff * (noise() - low);
            value = low * 3.0f;
        }
        samples[i] = std::clamp(0.35f * envelope * value, -1.0f, 1.0f);
    }
    return samples;
}

void AudioMixdown::Update(const std::vector<Source>& sources, float masterGain) {
    std::lock_guard lock(m_mutex);
    m_master = masterGain;
    std::map<std::uintptr_t, Voice> next;
    std::map<std::uintptr_t, float> times;
    for (const Source& source : sources) {
        if (!source.samples || source.samples->empty()) {
            continue;
        }
        Voice voice;
        const auto existing = m_voices.find(source.id);
        const auto lastTime = m_lastTimes.find(source.id);
        const bool restarted = existing == m_voices.end() || lastTime == m_lastTimes.end() ||
                               source.time + 1e-4f < lastTime->second ||
                               existing->second.samples != source.samples;
        if (restarted) {
            voice.position = static_cast<double>(source.time) * kAudioRate;
        } else {
            voice.position = existing->second.position;
        }
        voice.samples = source.samples;
        voice.gain = source.gain;
        voice.pitch = source.pitch;
        voice.loop = source.loop;
        next.emplace(source.id, std::move(voice));
        times[source.id] = source.time;
    }
    m_voices = std::move(next);
    m_lastTimes = std::move(times);
}

void AudioMixdown::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * 2, 0.0f);
    std::lock_guard lock(m_mutex);
    for (auto& [id, voice] : m_voices) {
        const auto& samples = *voice.samples;
        const double size = static_cast<double>(samples.size());
        const double step = std::max(0.01f, voice.pitch);
        for (int i = 0; i < frames; ++i) {
            if (voice.position >= size) {
                if (!voice.loop) {
                    break;
                }
                voice.position = std::fmod(voice.position, size);
            }
            const float value = samples[static_cast<std::size_t>(voice.position)] * voice.gain;
            out[2 * i] += value;
            out[2 * i + 1] += value;
            voice.position += step;
        }
    }
    for (int i = 0; i < frames * 2; ++i) {
        out[i] = std::clamp(out[i] * m_master, -1.0f, 1.0f);
    }
}

std::size_t AudioMixdown::VoiceCount() {
    std::lock_guard lock(m_mutex);
    return m_voices.size();
}

AudioOutput::AudioOutput() = default;

AudioOutput::~AudioOutput() {
    if (m_device != 0) {
        SDL_CloseAudioDevice(m_device);
    }
}

bool AudioOutput::Open() {
    SDL_AudioSpec wanted{};
    wanted.freq = kAudioRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.userdata = &m_mixdown;
    wanted.callback = [](void* user, Uint8* stream, int length) {
        static_cast<AudioMixdown*>(user)->Mix(reinterpret_cast<float*>(stream),
                                              length / static_cast<int>(2 * sizeof(float)));
    };
    SDL_AudioSpec obtained{};
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (m_device == 0) {
        Log::Warning(std::string("No sound device, the game plays silently: ") + SDL_GetError());
        return false;
    }
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void AudioOutput::Update(Runtime& runtime) {
    if (m_device == 0) {
        return;
    }
    std::vector<AudioMixdown::Source> sources;
    for (AudioSource* source : runtime.FindObjectsOfType<AudioSource>()) {
        if (!source->IsPlaying() || !source->Clip()) {
            continue;
        }
        const AudioClip& clip = *source->Clip();
        const std::string key = clip.name + "#" + std::to_string(clip.length);
        auto& samples = m_clips[key];
        if (!samples) {
            samples = std::make_shared<const std::vector<float>>(
                SynthesiseClip(clip.name, std::max(clip.length, 0.05f)));
        }
        sources.push_back({reinterpret_cast<std::uintptr_t>(source), samples, source->Time(),
                           source->Volume(), source->Pitch(), source->Loop()});
    }
    m_mixdown.Update(sources, 1.0f);
}

}  // namespace engine::desktop
