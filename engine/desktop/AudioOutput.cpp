/*
 * Plays the runtime's audio sources through an SDL device. AudioOutput::Update has Gather turn
 * each playing source into a flat record, with Samples loading and caching its clip, and hands the
 * records to AudioMixdown, which keeps one voice for each. SDL's audio thread meanwhile calls Mix
 * through the callback set in Open, advancing the voices and summing them into stereo. Both
 * threads share the voice map and the master gain under one mutex. Until Open succeeds, Update
 * does nothing.
 */
#include "engine/desktop/AudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/SoundClips.h"

namespace engine::desktop {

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
        // A voice keeps its own position unless it is new, its sample buffer changed or its
        // source's time went back: 1.9 then 0.1 restarts it, 1.9 then 1.92 does not.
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
    // Replacing the map drops the voice of every source absent from this call, which is how a
    // stopped source falls silent.
    m_voices = std::move(next);
    m_lastTimes = std::move(times);
}

void AudioMixdown::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * 2, 0.0f);
    std::lock_guard lock(m_mutex);
    for (auto& [id, voice] : m_voices) {
        const auto& samples = *voice.samples;
        const double size = static_cast<double>(samples.size());
        // Pitch is the number of samples advanced per output frame, so 2 plays twice as fast. The
        // floor keeps a zero or negative pitch creeping forward.
        const double step = std::max(0.01f, voice.pitch);
        for (int i = 0; i < frames; ++i) {
            // Checked before each read to keep the index inside the buffer. A finished one-shot
            // adds nothing more; a loop keeps its overshoot, so 100.5 in a 100-sample clip goes on
            // at 0.5.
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
        // Clamped only after all voices are summed: at master gain 1, two voices at 0.8 reach 1.6
        // and leave as 1.0.
        out[i] = std::clamp(out[i] * m_master, -1.0f, 1.0f);
    }
}

std::size_t AudioMixdown::VoiceCount() {
    std::lock_guard lock(m_mutex);
    return m_voices.size();
}

AudioOutput::AudioOutput() = default;

AudioOutput::~AudioOutput() {
    // Closing the device ends the callback before m_mixdown, whose address it holds, is destroyed.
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
    // The last 0 allows no change of format: SDL converts for the hardware, so the callback can
    // count on frames of two floats.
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
    m_mixdown.Update(Gather(runtime), 1.0f);
}

std::vector<AudioMixdown::Source> AudioOutput::Gather(Runtime& runtime) {
    std::vector<AudioMixdown::Source> sources;
    for (AudioSource* source : runtime.FindObjectsOfType<AudioSource>()) {
        if (!source->IsPlaying() || !source->Clip()) {
            continue;
        }
        const auto samples = Samples(runtime, source->Clip()->name);
        if (!samples) {
            continue;
        }
        sources.push_back({reinterpret_cast<std::uintptr_t>(source), samples, source->Time(),
                           source->Volume() * source->OutputGain(), source->Pitch(),
                           source->Loop()});
    }
    return sources;
}

std::shared_ptr<const std::vector<float>> AudioOutput::Samples(Runtime& runtime,
                                                               const std::string& name) {
    if (const auto found = m_clips.find(name); found != m_clips.end()) {
        return found->second;
    }
    // The entry exists before loading, so a clip that fails stays cached as null: it is warned
    // about once and not tried again.
    std::shared_ptr<const std::vector<float>>& samples = m_clips[name];
    const std::string path = "sounds/" + name + ".wav";
    const auto bytes = runtime.GetResources().LoadBytes(path);
    const std::optional<SoundSamples> sound = bytes ? DecodeWav(*bytes) : std::nullopt;
    if (!sound) {
        Log::Warning("No sound for clip " + name + ": " + path + " is missing or not 16-bit PCM");
        return samples;
    }
    if (sound->sampleRate == kAudioRate) {
        samples = std::make_shared<const std::vector<float>>(sound->mono);
        return samples;
    }
    // Linear resampling to the device's rate.
    std::vector<float> resampled(static_cast<std::size_t>(static_cast<double>(sound->mono.size()) *
                                                          kAudioRate / sound->sampleRate));
    for (std::size_t i = 0; i < resampled.size(); ++i) {
        // Where output sample i falls in the source: at half the device's rate, i = 3 falls at
        // 1.5, halfway between samples 1 and 2.
        const double at = static_cast<double>(i) * sound->sampleRate / kAudioRate;
        const auto index = static_cast<std::size_t>(at);
        const float next = index + 1 < sound->mono.size() ? sound->mono[index + 1] : 0.0f;
        const auto t = static_cast<float>(at - static_cast<double>(index));
        resampled[i] = sound->mono[index] * (1.0f - t) + next * t;
    }
    samples = std::make_shared<const std::vector<float>>(std::move(resampled));
    return samples;
}

}  // namespace engine::desktop
