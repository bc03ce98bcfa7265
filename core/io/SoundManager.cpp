/*
 * Plays named sounds on fixed groups of audio sources, each wrapped by a controller that tracks
 * what it is playing and runs its fades. A request goes from a public method through PlayOn or
 * StopOn, which pick the group, find the clip and choose a controller by its IsBusy flag or
 * SoundName. The controller's Update clears both once the source falls silent, which returns it to
 * the pool. SoundSources must have resolved its child paths in Awake before Init routes them to
 * the mixer, and PlayOn does nothing until Init has enabled the manager.
 */
#include "core/io/SoundManager.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"

namespace game {

namespace {

// The first live source of the list that satisfies match; nullptr when none does.
template <class Match>
SoundSourceController* FirstSource(const SoundSources::SourceList& list, Match&& match) {
    // Handles are checked on every pass, so a source destroyed since the list was built is skipped
    // and not dereferenced.
    for (const auto& handle : list) {
        if (SoundSourceController* source = handle.Get(); source != nullptr && match(*source)) {
            return source;
        }
    }
    return nullptr;
}

// Works because Update clears SoundName when a source is freed; otherwise a finished sound would
// still be found by its name.
SoundSourceController* SourceHolding(const SoundSources::SourceList& list,
                                     const std::string& name) {
    return FirstSource(
        list, [&name](const SoundSourceController& source) { return source.SoundName == name; });
}

}  // namespace

// SoundSourceController

void SoundSourceController::Awake() {
    m_source.Reset(GetComponent<engine::AudioSource>());
    IsBusy = false;
}

// The only place a controller is freed after Awake. A sound that ends by itself and one stopped by
// a fade are both noticed here, at the next update and not at once.
void SoundSourceController::Update(float) {
    const engine::AudioSource* source = m_source.Get();
    if (IsBusy && (source == nullptr || !source->IsPlaying())) {
        IsBusy = false;
        SoundName.clear();
    }
}

bool SoundSourceController::SourceActive() const {
    const engine::AudioSource* source = m_source.Get();
    return source != nullptr && source->IsActiveAndEnabled();
}

// Zero stands for no fade, so the id is reset after the routine is stopped.
void SoundSourceController::StopFade() {
    if (m_fade != 0) {
        StopRoutine(m_fade);
        m_fade = 0;
    }
}

void SoundSourceController::Play(std::shared_ptr<const engine::AudioClip> clip,
                                 const std::string& name, float volume, bool loop, float fadeTime) {
    // A fade still running from the clip this source played before would change or stop the
    // new one.
    StopFade();
    // Claimed before the source is checked, so a second request before the next Update picks
    // another controller.
    IsBusy = true;
    SoundName = name;
    engine::AudioSource* source = m_source.Get();
    if (source == nullptr) {
        return;  // Freed again by the next per-frame check.
    }
    source->SetClip(std::move(clip));
    source->SetLoop(loop);
    if (fadeTime > 0) {
        // Silenced first, because the fade writes its first volume only at the end of a frame and
        // the clip would otherwise start at the previous volume.
        source->SetVolume(0);
        // An inactive source gets neither fade nor playback here; Update frees the controller if
        // the source is not playing.
        if (!SourceActive()) {
            return;
        }
        m_fade = StartRoutine(FadeSound(fadeTime, 0, volume, false));
        source->Play();
    } else {
        source->SetVolume(volume);
        source->Play();
    }
}

void SoundSourceController::FadeTo(float fadeTime, float volume, bool stop) {
    StopFade();
    if (SourceActive()) {
        m_fade = StartRoutine(FadeSound(fadeTime, m_source->Volume(), volume, stop));
    }
}

// A running fade is cancelled first, since its next step would overwrite the volume set here.
void SoundSourceController::SetVolume(float volume) {
    StopFade();
    if (SourceActive()) {
        m_source->SetVolume(volume);
    }
}

// Interpolates once per frame: from 0 to 0.5 over 1 second, a frame of 0.25 seconds gives 0.125. A
// fadeTime of 0 skips the loop, and with it the division, and goes straight to the stop.
engine::Routine SoundSourceController::FadeSound(float fadeTime, float start, float end,
                                                 bool stop) {
    float t = 0;
    while (t < fadeTime) {
        // Capped at fadeTime so that the last step has a ratio of exactly 1 and lands on the end
        // volume.
        t = std::min(t + GetRuntime().GetTime().DeltaTime(), fadeTime);
        co_await engine::WaitEndOfFrame{};
        // Fetched again after every wait, because the source may be destroyed while the routine is
        // suspended.
        if (engine::AudioSource* source = m_source.Get()) {
            source->SetVolume(start + (end - start) * (t / fadeTime));
        }
    }
    // IsBusy is left alone here; Update sees that the source no longer plays and frees the
    // controller.
    if (stop) {
        if (engine::AudioSource* source = m_source.Get()) {
            source->Stop();
        }
    }
}

// SoundSources

void SoundSources::ReadFields(const engine::Json& fields) {
    // Kept because the source paths in it can only be resolved later, in Awake.
    m_fields = fields;
    for (const char* parameter : {"SoundVolume", "MusicVolume"}) {
        if (const auto found = fields.find(parameter);
            found != fields.end() && found->is_number()) {
            Mixer->SetFloat(parameter, found->get<float>());
        }
    }
}

void SoundSources::Awake() {
    // Child paths named by the scene file are resolved once the children exist.
    const std::pair<const char*, SourceList*> groups[] = {
        {"AtmosphereSources", &AtmosphereSources},
        {"GameFxSources", &GameFxSources},
        {"MusicSources", &MusicSources},
        {"AtmosphereFxSources", &AtmosphereFxSources},
        {"UiSoundSources", &UiSoundSources}};
    // A group missing from the fields just stays empty, while a path that leads to no controller
    // is logged and skipped, so one bad entry does not cost the group its other sources.
    for (const auto& [key, list] : groups) {
        const auto found = m_fields.find(key);
        if (found == m_fields.end() || !found->is_array()) {
            continue;
        }
        for (const engine::Json& path : *found) {
            engine::Transform* child =
                path.is_string() ? GetTransform().Find(path.get<std::string>()) : nullptr;
            auto* controller =
                child != nullptr ? child->Object().GetComponent<SoundSourceController>() : nullptr;
            if (controller == nullptr) {
                engine::Log::Error("Sound source not found: " + path.dump());
                continue;
            }
            list->emplace_back(controller);
        }
    }
}

// Music has a mixer parameter of its own and the other four groups share one, which is why
// SetSoundVolume also changes atmosphere and UI sounds.
void SoundSources::RouteToMixer() {
    const std::pair<const SourceList*, const char*> groups[] = {
        {&AtmosphereSources, "SoundVolume"},
        {&GameFxSources, "SoundVolume"},
        {&MusicSources, "MusicVolume"},
        {&AtmosphereFxSources, "SoundVolume"},
        {&UiSoundSources, "SoundVolume"}};
    for (const auto& [list, volume] : groups) {
        for (const auto& handle : *list) {
            if (SoundSourceController* controller = handle.Get()) {
                if (auto* source = controller->GetComponent<engine::AudioSource>()) {
                    source->SetOutput(Mixer, volume);
                }
            }
        }
    }
}

// SoundManager

void SoundManager::Init(SoundTable sounds) {
    // Clips are loaded up front so that playing one normally needs no load. One that fails here is
    // left out of the cache, and FindClip tries it again on request.
    m_table = std::move(sounds);
    for (const auto& [name, path] : m_table) {
        if (auto clip = engine::AudioClip::Load(GetRuntime().GetResources(), path)) {
            m_clips[name] = std::move(clip);
        }
    }
    m_sources.Reset(GetRuntime().FindObjectOfType<SoundSources>());
    GetRuntime().Services().Register(*this);
    if (SoundSources* sources = m_sources.Get()) {
        sources->RouteToMixer();
        m_listenerHolder.Reset(sources->GetComponentInChildren<SoundListenerHolder>(true));
        if (SoundListenerHolder* holder = m_listenerHolder.Get()) {
            holder->FetchListener();
        }
    }
    // Has to come before PlayMusic, as PlayOn returns at once while this is false. The sources
    // must be found by then too, or the music has no group to play on.
    m_enabled = true;
    PlayMusic("music_1", 0, 0.15f, true);
}

// Undoes the registration made in Init.
void SoundManager::OnDestroy() {
    GetRuntime().Services().Unregister(*this);
}

// Looks in the cache, then loads through the table and caches the result. A failed load is not
// cached, so each later request tries again; null means either an unknown name, which is logged,
// or a failed load.
std::shared_ptr<const engine::AudioClip> SoundManager::FindClip(const std::string& name) {
    if (const auto cached = m_clips.find(name); cached != m_clips.end()) {
        return cached->second;
    }
    const auto path = m_table.find(name);
    if (path == m_table.end()) {
        engine::Log::Error("Sound not found: " + name);
        return nullptr;
    }
    auto clip = engine::AudioClip::Load(GetRuntime().GetResources(), path->second);
    if (clip) {
        m_clips[name] = clip;
    }
    return clip;
}

// The clip is looked up before a source is chosen, so an unknown name is logged even when all
// sources are busy.
void SoundManager::PlayOn(SourceGroup group, const std::string& name, float fadeTime, float volume,
                          bool loop, bool reuse) {
    SoundSources::SourceList* list = Group(group);
    if (!m_enabled || name.empty() || list == nullptr) {
        return;
    }
    auto clip = FindClip(name);
    if (!clip) {
        return;
    }
    // A sound already held by the group is not restarted: it only fades to the new volume, and its
    // loop setting stays as it was.
    if (reuse) {
        if (SoundSourceController* playing = SourceHolding(*list, name)) {
            playing->FadeTo(fadeTime, volume, false);
            return;
        }
    }
    SoundSourceController* free =
        FirstSource(*list, [](const SoundSourceController& source) { return !source.IsBusy; });
    // With every source of the group busy the request is dropped silently; no playing sound is cut
    // off for it.
    if (free != nullptr) {
        free->Play(std::move(clip), name, volume, loop, fadeTime);
    }
}

// Affects only the first source holding the name. If PlaySound started the same effect three
// times, one call fades out one of them.
void SoundManager::StopOn(SourceGroup group, const std::string& name, float fadeTime) {
    SoundSources::SourceList* list = Group(group);
    if (list == nullptr) {
        return;
    }
    if (SoundSourceController* playing = SourceHolding(*list, name)) {
        playing->FadeTo(fadeTime, 0, true);
        return;
    }
    engine::Log::Warning("Sound " + name + " is not active! Cant stop it.");
}

// The group is passed as a pointer to member, so one PlayOn and one StopOn serve all five lists.
// Null means the sources object was not found or is gone.
SoundSources::SourceList* SoundManager::Group(SourceGroup list) const {
    SoundSources* sources = m_sources.Get();
    return sources == nullptr ? nullptr : &(sources->*list);
}

// Passes false for reuse, so the same effect may overlap itself on several sources;
// PlaySoundUnique and the other groups pass true.
void SoundManager::PlaySound(const std::string& name, float fadeTime, float volume, bool loop) {
    PlayOn(&SoundSources::GameFxSources, name, fadeTime, volume, loop, false);
}

void SoundManager::PlaySoundUnique(const std::string& name, float fadeTime, float volume,
                                   bool loop) {
    PlayOn(&SoundSources::GameFxSources, name, fadeTime, volume, loop, true);
}

void SoundManager::StopSound(const std::string& name, float fadeTime) {
    StopOn(&SoundSources::GameFxSources, name, fadeTime);
}

void SoundManager::PlayMusic(const std::string& name, float fadeTime, float volume, bool loop) {
    PlayOn(&SoundSources::MusicSources, name, fadeTime, volume, loop, true);
}

void SoundManager::StopMusicByName(const std::string& name, float fadeTime) {
    StopOn(&SoundSources::MusicSources, name, fadeTime);
}

void SoundManager::PlayUiSound(const std::string& name, float fadeTime, float volume, bool loop) {
    PlayOn(&SoundSources::UiSoundSources, name, fadeTime, volume, loop, true);
}

void SoundManager::StopUiSound(const std::string& name, float fadeTime) {
    StopOn(&SoundSources::UiSoundSources, name, fadeTime);
}

void SoundManager::PlayAtmosphere(const std::string& name, float fadeTime, float volume,
                                  bool loop) {
    PlayOn(&SoundSources::AtmosphereSources, name, fadeTime, volume, loop, true);
}

void SoundManager::StopAtmosphere(const std::string& name, float fadeTime) {
    StopOn(&SoundSources::AtmosphereSources, name, fadeTime);
}

void SoundManager::PlayAtmosphereFx(const std::string& name, float fadeTime, float volume,
                                    bool loop) {
    PlayOn(&SoundSources::AtmosphereFxSources, name, fadeTime, volume, loop, true);
}

void SoundManager::StopAtmosphereFx(const std::string& name, float fadeTime) {
    StopOn(&SoundSources::AtmosphereFxSources, name, fadeTime);
}

// Takes the first busy music source, whatever it plays, and unlike StopMusicByName logs nothing
// when there is none.
void SoundManager::StopMusic(float fadeTime) {
    if (auto* group = Group(&SoundSources::MusicSources)) {
        if (SoundSourceController* playing = FirstSource(
                *group, [](const SoundSourceController& source) { return source.IsBusy; })) {
            playing->FadeTo(fadeTime, 0, true);
        }
    }
}

// Sets the source's own volume at once, cancelling any fade, whereas SetSoundVolume works on the
// mixer.
void SoundManager::SetAtmosphereVolume(const std::string& name, float volume) {
    if (auto* group = Group(&SoundSources::AtmosphereSources)) {
        if (SoundSourceController* playing =
                FirstSource(*group, [&name](const SoundSourceController& source) {
                    return source.IsBusy && source.SoundName == name;
                })) {
            playing->SetVolume(volume);
        }
    }
}

// Maps 0..1 linearly onto -80..0: 1 gives 0, 0.5 gives -40 and 0 gives -80.
void SoundManager::SetMixerVolume(std::string_view parameter, float volume) {
    if (SoundSources* sources = m_sources.Get(); sources != nullptr && sources->Mixer) {
        sources->Mixer->SetFloat(parameter, (volume - 1) * 80);
    }
}

void SoundManager::SetSoundVolume(float volume) {
    SetMixerVolume("SoundVolume", volume);
}

void SoundManager::SetMusicVolume(float volume) {
    SetMixerVolume("MusicVolume", volume);
}

// Uses the caller's source directly, outside the groups: no controller marks it busy, so StopSound
// cannot find it and StopSource is its counterpart. It shares the clip cache and the enabled check
// with PlayOn.
void SoundManager::PlayOnSource(const std::string& name, engine::AudioSource& source, bool loop) {
    if (!m_enabled || name.empty()) {
        return;
    }
    if (auto clip = FindClip(name)) {
        source.SetClip(std::move(clip));
        source.SetLoop(loop);
        source.SetVolume(1);
        source.Play();
    }
}

void SoundManager::StopSource(engine::AudioSource& source) {
    source.Stop();
}

}  // namespace game
