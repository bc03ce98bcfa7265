#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

namespace engine {

class Resources;

// A sound clip. Headless, only its length matters.
struct AudioClip {
    std::string name;
    float length = 0.0f;  // Seconds.

    // Loads the clip descriptor "<path>.json", e.g. {"length": 1.5}. Nothing (logged) when the
    // resource is missing or is not a descriptor with a non-negative length.
    static std::shared_ptr<const AudioClip> Load(const Resources& resources, std::string_view path);
};

// A mixer with named volume parameters in decibels, shared by the sources routed to it.
class AudioMixer {
public:
    AudioMixer() = default;
    // The exposed parameters with their starting values.
    explicit AudioMixer(std::map<std::string, float, std::less<>> parameters)
        : m_parameters(std::move(parameters)) {}

    // False for a parameter the mixer does not expose.
    bool SetFloat(std::string_view name, float decibels);
    std::optional<float> GetFloat(std::string_view name) const;

    // The amplitude factor of a level in decibels: 1 at 0 dB, 0 at the floor of -80 dB and below.
    static float DecibelsToGain(float decibels);

private:
    std::map<std::string, float, std::less<>> m_parameters;
};

// Plays one clip. The silent backend keeps time: a playing source advances by the unscaled frame
// time times its pitch and stops at the clip's end unless it loops. Disabling the source or its
// object stops it.
class AudioSource : public Component {
public:
    void SetClip(std::shared_ptr<const AudioClip> clip) { m_clip = std::move(clip); }
    const std::shared_ptr<const AudioClip>& Clip() const { return m_clip; }
    void SetLoop(bool loop) { m_loop = loop; }
    bool Loop() const { return m_loop; }
    // Clamped to [0, 1].
    void SetVolume(float volume);
    float Volume() const { return m_volume; }
    void SetPitch(float pitch) { m_pitch = pitch; }
    float Pitch() const { return m_pitch; }

    // Routes the source through a mixer's named volume; no mixer routes it nowhere.
    void SetOutput(std::shared_ptr<const AudioMixer> mixer, std::string volumeParameter);
    const std::shared_ptr<const AudioMixer>& OutputMixer() const { return m_output; }
    const std::string& OutputVolume() const { return m_outputVolume; }
    // The amplitude factor of the routed volume: 1 unrouted or when the mixer lacks the name.
    float OutputGain() const;

    // From the start. An inactive source or one without a clip plays nothing (a warning for the
    // inactive one).
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool IsPlaying() const { return m_playing && !m_paused; }
    // Seconds into the clip.
    float Time() const { return m_time; }

    void ReadFields(const Json& fields) override;

protected:
    void Update(float dt) override;
    void OnDisable() override { Stop(); }

private:
    std::shared_ptr<const AudioClip> m_clip;
    std::shared_ptr<const AudioMixer> m_output;
    std::string m_outputVolume;
    float m_volume = 1.0f;
    float m_pitch = 1.0f;
    float m_time = 0.0f;
    bool m_loop = false;
    bool m_playing = false;
    bool m_paused = false;
};

// Where sounds are heard from.
class AudioListener : public Component {};

// Registers AudioSource and AudioListener for scene and blueprint files.
void RegisterAudioComponents();

}  // namespace engine
