#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/SoundClips.h"

namespace engine {
class Runtime;
}

namespace engine::desktop {

constexpr int kAudioRate = kSoundSampleRate;

// What the sound device plays: one voice per playing source, mixed by the device's callback.
class AudioMixdown {
public:
    struct Voice {
        std::shared_ptr<const std::vector<float>> samples;
        double position = 0.0;  // In samples.
        float gain = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
    };

    // Main thread: the voices of this frame by source; a voice new or restarted starts at the
    // source's time, the others keep their own position so playback stays smooth.
    struct Source {
        std::uintptr_t id;
        std::shared_ptr<const std::vector<float>> samples;
        float time;
        float gain;
        float pitch;
        bool loop;
    };
    void Update(const std::vector<Source>& sources, float masterGain);

    // Device thread: adds frames of interleaved stereo into out (which it first clears).
    void Mix(float* out, int frames);

    std::size_t VoiceCount();

private:
    std::mutex m_mutex;
    std::map<std::uintptr_t, Voice> m_voices;
    std::map<std::uintptr_t, float> m_lastTimes;
    float m_master = 1.0f;
};

// The SDL audio device fed from the runtime's playing audio sources. A clip's samples are the
// resource "sounds/<clip name>.wav" (generated at build time until recordings exist); a clip
// without one plays silently.
class AudioOutput {
public:
    AudioOutput();
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // False (logged as a warning) when no device opens: the game then plays silently.
    bool Open();
    void Update(Runtime& runtime);
    // The voices of the runtime's playing sources, each at its volume times its routed mixer
    // volume; what Update hands the device.
    std::vector<AudioMixdown::Source> Gather(Runtime& runtime);

private:
    std::uint32_t m_device = 0;
    AudioMixdown m_mixdown;
    std::shared_ptr<const std::vector<float>> Samples(Runtime& runtime, const std::string& name);

    std::map<std::string, std::shared_ptr<const std::vector<float>>> m_clips;
};

}  // namespace engine::desktop
