/*
 * Keeps the playback state of audio sources, loads clip descriptions and turns mixer volumes into
 * gains. A clip here is a name and a length read from JSON, and Update moves a source's time along
 * that length until it loops or stops. Mixer parameters are held in decibels and become a linear
 * factor only when a source asks for its output gain.
 */
#include "engine/Audio.h"

#include <cmath>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"

namespace engine {

std::shared_ptr<const AudioClip> AudioClip::Load(const Resources& resources,
                                                 std::string_view path) {
    const std::string file = std::string(path) + ".json";
    const auto text = resources.LoadText(file);
    if (!text) {
        Log::Error("Audio clip not found: " + std::string(path));
        return nullptr;
    }
    // With exceptions turned off, text that is not JSON gives a discarded value, which is_object()
    // rejects below.
    const Json descriptor = Json::parse(*text, nullptr, false);
    if (!descriptor.is_object() || !descriptor.value("length", Json()).is_number() ||
        !(descriptor["length"].get<float>() >= 0.0f)) {
        Log::Error("Audio clip descriptor is damaged: " + file);
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    // The name is the last part of the path: "sfx/click" gives "click", and a path without a slash
    // is kept whole.
    const auto slash = path.find_last_of('/');
    clip->name = std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
    clip->length = descriptor["length"].get<float>();
    return clip;
}

// Changes existing parameters only; an unknown name is refused, not added.
bool AudioMixer::SetFloat(std::string_view name, float decibels) {
    const auto found = m_parameters.find(name);
    if (found == m_parameters.end()) {
        return false;
    }
    found->second = decibels;
    return true;
}

std::optional<float> AudioMixer::GetFloat(std::string_view name) const {
    const auto found = m_parameters.find(name);
    return found == m_parameters.end() ? std::nullopt : std::optional(found->second);
}

// Every 20 dB is a factor of ten: 0 gives 1, -20 gives 0.1. From -80 down, and for NaN, the result
// is full silence.
float AudioMixer::DecibelsToGain(float decibels) {
    constexpr float kFloor = -80.0f;
    if (std::isnan(decibels) || decibels <= kFloor) {
        return 0.0f;
    }
    return std::pow(10.0f, decibels / 20.0f);
}

void AudioSource::SetOutput(std::shared_ptr<const AudioMixer> mixer, std::string volumeParameter) {
    m_output = std::move(mixer);
    m_outputVolume = std::move(volumeParameter);
}

float AudioSource::OutputGain() const {
    const std::optional<float> decibels =
        m_output ? m_output->GetFloat(m_outputVolume) : std::nullopt;
    // Without a mixer, or with a parameter it doesn't know, the sound passes unchanged.
    return decibels ? AudioMixer::DecibelsToGain(*decibels) : 1.0f;
}

void AudioSource::SetVolume(float volume) {
    m_volume = std::isnan(volume) ? 0.0f : Mathf::Clamp01(volume);
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source");
        return;
    }
    if (!m_clip) {
        return;
    }
    // Playing again restarts the clip from the beginning, even from a pause.
    m_time = 0.0f;
    m_playing = true;
    m_paused = false;
}

void AudioSource::Stop() {
    m_playing = false;
    m_paused = false;
    m_time = 0.0f;
}

void AudioSource::Pause() {
    // A source that isn't playing can't become paused.
    m_paused = m_playing;
}

void AudioSource::UnPause() {
    m_paused = false;
}

void AudioSource::Update(float) {
    if (!IsPlaying()) {
        return;
    }
    // Unscaled time keeps sounds independent of the game's time scale. At pitch 2, a 3 second clip
    // lasts 1.5 seconds.
    m_time += GetRuntime().GetTime().UnscaledDeltaTime() * m_pitch;
    const float length = m_clip ? m_clip->length : 0.0f;
    if (m_time < length) {
        return;
    }
    if (m_loop && length > 0.0f) {
        // Keeps the overshoot: 3.2 seconds into a 3 second clip carries on at 0.2. A zero length
        // is excluded above because fmod by zero gives NaN.
        m_time = std::fmod(m_time, length);
    } else {
        Stop();
    }
}

void AudioSource::ReadFields(const Json& fields) {
    SetLoop(fields.value("loop", m_loop));
    SetVolume(fields.value("volume", m_volume));
    SetPitch(fields.value("pitch", m_pitch));
}

void RegisterAudioComponents() {
    ComponentRegistry::Register<AudioSource>("AudioSource");
    ComponentRegistry::Register<AudioListener>("AudioListener");
}

}  // namespace engine
