#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Audio.h"
#include "engine/Json.h"
#include "engine/Object.h"
#include "engine/Services.h"

namespace game {

// Drives one audio source: which clip name it plays, whether it is busy, and volume fades.
class SoundSourceController : public engine::Component {
public:
    bool IsBusy = false;
    std::string SoundName;  // Empty when free.

    void Play(std::shared_ptr<const engine::AudioClip> clip, const std::string& name, float volume,
              bool loop, float fadeTime);
    void FadeTo(float fadeTime, float volume, bool stop);
    void SetVolume(float volume);

    engine::AudioSource* Source() const { return m_source.Get(); }

protected:
    void Awake() override;
    void Update(float dt) override;
    void OnDestroy() override { StopAllRoutines(); }

private:
    engine::Routine FadeSound(float fadeTime, float start, float end, bool stop);
    bool SourceActive() const;
    void StopFade();

    engine::Handle<engine::AudioSource> m_source;
    engine::RoutineId m_fade = 0;
};

// Holds the audio listener of the scene's sound set-up.
class SoundListenerHolder : public engine::Component {
public:
    engine::AudioListener* SoundListener() const { return m_listener.Get(); }
    void FetchListener() { m_listener.Reset(GetComponent<engine::AudioListener>()); }

private:
    engine::Handle<engine::AudioListener> m_listener;
};

// The scene's audio sources grouped by purpose, and the mixer they play through.
//
// Fields: {"SoundVolume": dB, "MusicVolume": dB} start values of the mixer, and per group a list
// of child paths of source objects: "AtmosphereSources", "GameFxSources", "MusicSources",
// "AtmosphereFxSources", "UiSoundSources".
class SoundSources : public engine::Component {
public:
    using SourceList = std::vector<engine::Handle<SoundSourceController>>;

    std::shared_ptr<engine::AudioMixer> Mixer = std::make_shared<engine::AudioMixer>(
        std::map<std::string, float, std::less<>>{{"SoundVolume", 0.0f}, {"MusicVolume", 0.0f}});
    SourceList AtmosphereSources;
    SourceList GameFxSources;
    SourceList MusicSources;
    SourceList AtmosphereFxSources;
    SourceList UiSoundSources;

    void ReadFields(const engine::Json& fields) override;
    // Routes the audio source of every group's sources through the mixer: the music sources
    // through "MusicVolume", the others through "SoundVolume".
    void RouteToMixer();

protected:
    void Awake() override;

private:
    engine::Json m_fields;
};

// Plays named clips on the scene's sources. Clips are found by name in the sound table (name to
// resource path) and cached.
class SoundManager : public engine::Component {
public:
    using SoundTable = std::map<std::string, std::string, std::less<>>;

    // The sound manager of the current runtime.
    static SoundManager* Instance() { return engine::CurrentService<SoundManager>(); }

    // Loads every clip of the table, finds the scene's sources and starts the start music.
    void Init(SoundTable sounds);

    void PlaySound(const std::string& name, float fadeTime = 0, float volume = 1,
                   bool loop = false);
    void PlaySoundUnique(const std::string& name, float fadeTime = 0, float volume = 1,
                         bool loop = false);
    void StopSound(const std::string& name, float fadeTime = 0);
    void PlayMusic(const std::string& name, float fadeTime = 0, float volume = 1,
                   bool loop = false);
    void StopMusicByName(const std::string& name, float fadeTime = 0);
    void StopMusic(float fadeTime = 0);
    void PlayUiSound(const std::string& name, float fadeTime = 0, float volume = 1,
                     bool loop = false);
    void StopUiSound(const std::string& name, float fadeTime = 0);
    void PlayAtmosphere(const std::string& name, float fadeTime = 0, float volume = 1,
                        bool loop = false);
    void StopAtmosphere(const std::string& name, float fadeTime = 0);
    void SetAtmosphereVolume(const std::string& name, float volume);
    void PlayAtmosphereFx(const std::string& name, float fadeTime = 0, float volume = 1,
                          bool loop = false);
    void StopAtmosphereFx(const std::string& name, float fadeTime = 0);

    // Mixer volumes: v = 1 is 0 dB, v = 0 is -80 dB.
    void SetSoundVolume(float volume);
    void SetMusicVolume(float volume);

    void PlayOnSource(const std::string& name, engine::AudioSource& source, bool loop);
    void StopSource(engine::AudioSource& source);

    SoundSources* Sources() const { return m_sources.Get(); }
    SoundListenerHolder* ListenerHolder() const { return m_listenerHolder.Get(); }

protected:
    void OnDestroy() override;

private:
    std::shared_ptr<const engine::AudioClip> FindClip(const std::string& name);
    using SourceGroup = SoundSources::SourceList SoundSources::*;

    // The group's list; nullptr without the scene's sources.
    SoundSources::SourceList* Group(SourceGroup group) const;
    void PlayOn(SourceGroup group, const std::string& name, float fadeTime, float volume, bool loop,
                bool reuse);
    void StopOn(SourceGroup group, const std::string& name, float fadeTime);
    void SetMixerVolume(std::string_view parameter, float volume);

    engine::Handle<SoundSources> m_sources;
    engine::Handle<SoundListenerHolder> m_listenerHolder;
    SoundTable m_table;
    std::map<std::string, std::shared_ptr<const engine::AudioClip>, std::less<>> m_clips;
    bool m_enabled = false;
};

}  // namespace game
