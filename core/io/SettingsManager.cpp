/*
 * Keeps the player's settings as one JSON record and pushes them out to rendering, screen, sound
 * and localisation. The constructor fills CurrentPreset from the store or, failing that, from the
 * default preset with the device's language. Callers then edit CurrentPreset in memory; Save
 * writes it and brings the localisation in line, while ApplySettings hands the values to the
 * engine and the game targets. The two are independent: saving applies no graphics or volumes, and
 * applying stores nothing.
 */
#include "core/io/SettingsManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "core/events/GameEvents.h"
#include "core/io/SoundManager.h"
#include "core/util/JsonExtensions.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/Storage.h"

namespace game {

namespace {

using engine::Json;

// The order is the one NextLanguage and PreviousLanguage step through. The names must match those
// LanguageNameOfLocale returns, since IsLanguage compares them exactly, including case.
constexpr const char* kLanguages[] = {"English", "Russian",    "Italian", "German", "French",
                                      "Spanish", "Portuguese", "Turkish", "Polish", "Indonesian",
                                      "Thai",    "Korean",     "Japanese"};

bool IsLanguage(std::string_view name) {
    return std::find(std::begin(kLanguages), std::end(kLanguages), name) != std::end(kLanguages);
}

struct ShadowParameters {
    int shadows;
    int projection;
    float distance;
    int resolution;
    float nearPlaneOffset;
    int cascades;
};

// Indexed directly by the shadows quality, so the number of rows and the 0..3 check in
// SetShadowsQuality must change together.
constexpr ShadowParameters kShadowTable[] = {
    {0, 0, 0, 0, 0, 0},
    {1, 0, 10, 0, 3, 0},
    {2, 1, 15, 1, 10, 2},
    {2, 1, 50, 2, 15, 4},
};

}  // namespace

// GraphicsSettings

GraphicsSettings::GraphicsSettings(const Json& json) {
    // Stored values are kept as they are: an unknown shadows quality keeps the parameters, an
    // unknown texture mode is ignored, and the receivers of the others leave unknown levels alone.
    SetShadowsQuality(JsonExtensions::GetInt(json, "shadows", 1));
    // A stored mode outside 0..2 is dropped by the setter, which leaves the member's initial 0.
    SetTextureResolutionMode(JsonExtensions::GetInt(json, "texture_resolution", 0));
    GrassAmount = JsonExtensions::GetInt(json, "new_grass_amount", 1);
    ImprovedGraphics = JsonExtensions::GetInt(json, "improved_graphics", 0);
    UseFpsLimit = JsonExtensions::GetBool(json, "use_fps_limit", false);
    UseFullScreenRes = JsonExtensions::GetBool(json, "use_full_screen_res", true);
}

// The keys must stay the same as those the constructor reads. Only the shadows quality is written;
// the parameters derived from it are looked up again on loading.
Json GraphicsSettings::ToJson() const {
    Json json = Json::object();
    json["shadows"] = m_shadowsQuality;
    json["texture_resolution"] = m_textureMode;
    json["new_grass_amount"] = GrassAmount;
    json["improved_graphics"] = ImprovedGraphics;
    json["use_fps_limit"] = UseFpsLimit;
    json["use_full_screen_res"] = UseFullScreenRes;
    return json;
}

// These are not the values of a fresh object: shadows go to 0 instead of 1 and the frame limit is
// switched on.
void GraphicsSettings::Reset() {
    SetShadowsQuality(0);
    ImprovedGraphics = 0;
    SetTextureResolutionMode(0);
    GrassAmount = 1;
    UseFpsLimit = true;
    UseFullScreenRes = true;
}

// The quality is stored before the range check, so ToJson writes even an unknown one back. Quality
// 2 gives distance 15 and 2 cascades; a following 7 is remembered as 7 but leaves those two as
// they are.
void GraphicsSettings::SetShadowsQuality(int quality) {
    m_shadowsQuality = quality;
    if (quality < 0 || quality > 3) {
        return;
    }
    const ShadowParameters& row = kShadowTable[quality];
    Shadows = row.shadows;
    ShadowProjection = row.projection;
    ShadowDistance = row.distance;
    ShadowResolution = row.resolution;
    ShadowNearPlaneOffset = row.nearPlaneOffset;
    ShadowCascades = row.cascades;
}

void GraphicsSettings::SetTextureResolutionMode(int mode) {
    if (mode >= 0 && mode <= 2) {
        m_textureMode = mode;
    }
}

// SettingsPreset

SettingsPreset::SettingsPreset(const Json& json, const std::string& languageOverride)
    : Graphics(JsonExtensions::GetObject(json, "graphics_settings")) {
    ControlSensivity = JsonExtensions::GetFloat(json, "control_sensivity", 5);
    // An unknown language is kept: the localisation refuses it (logged) and stays as it was, and
    // the language steps start from the list's ends.
    CurrentLanguage = languageOverride.empty()
                          ? JsonExtensions::GetString(json, "CurrentLanguage", "English")
                          : languageOverride;
    MuteMusic = JsonExtensions::GetBool(json, "mute_music", false);
    MuteSounds = JsonExtensions::GetBool(json, "mute_sounds", false);
}

Json SettingsPreset::ToJson() const {
    Json json = Json::object();
    json["control_sensivity"] = ControlSensivity;
    json["graphics_settings"] = Graphics.ToJson();
    json["CurrentLanguage"] = CurrentLanguage;
    json["mute_music"] = MuteMusic;
    json["mute_sounds"] = MuteSounds;
    return json;
}

// SettingsManager

SettingsManager::SettingsManager(SettingsServices services)
    : m_services(std::move(services)), m_languages(std::begin(kLanguages), std::end(kLanguages)) {
    engine::KeyValueStore& store = m_services.store;
    if (store.HasKey(kStoreKey)) {
        // With exceptions turned off, malformed text yields a discarded value, which is_object()
        // rejects, so a damaged record leads to the defaults.
        const Json stored = Json::parse(store.GetString(kStoreKey), nullptr, false);
        if (stored.is_object() && stored.contains("graphics_settings")) {
            CurrentPreset = SettingsPreset(stored, "");
        } else {
            // The unusable record stays in the store until the next Save.
            CurrentPreset = PresetFromDefaults();
        }
        m_services.localization.SetCurrentLanguage(CurrentPreset.CurrentLanguage);
    } else {
        CurrentPreset = PresetFromDefaults();
        // Set before Save, which dispatches the language event only if the localisation still
        // differs from the preset.
        m_services.localization.SetCurrentLanguage(CurrentPreset.CurrentLanguage);
        Save();
    }
    // Holds until ApplyGraphics replaces it with the preset's texture mode.
    m_services.graphics.quality.masterTextureLimit = 0;
}

// A missing or malformed document is logged and does not stop the start-up; the preset is still
// built from whatever the lookup gives. The language override is never empty, because
// GetSystemLanguageName falls back to English, so a language named in the document is not used.
SettingsPreset SettingsManager::PresetFromDefaults() const {
    const auto text = m_services.documents.GetDocument("GameSettingsPresets.json");
    const Json presets = text ? Json::parse(*text, nullptr, false) : Json();
    if (!presets.is_object() || !presets.contains("android_default")) {
        engine::Log::Error("Settings preset not found: android_default");
    }
    return SettingsPreset(JsonExtensions::GetObject(presets, "android_default"),
                          GetSystemLanguageName());
}

// "pt_BR.UTF-8" is cut at the underscore to "pt" and gives "Portuguese". A locale with no
// separator is used whole, so "C" matches no two-letter code and ends at the English fallback.
// Indonesian has two entries because "in" is the older code for "id".
std::string LanguageNameOfLocale(std::string_view locale) {
    static constexpr std::pair<std::string_view, const char*> kLanguages[] = {
        {"en", "English"}, {"ru", "Russian"},    {"it", "Italian"},    {"de", "German"},
        {"fr", "French"},  {"es", "Spanish"},    {"pt", "Portuguese"}, {"tr", "Turkish"},
        {"pl", "Polish"},  {"id", "Indonesian"}, {"in", "Indonesian"}, {"th", "Thai"},
        {"ko", "Korean"},  {"ja", "Japanese"}};
    // The language code runs up to the territory, codeset or modifier: "pt_BR.UTF-8@euro".
    const std::string_view code = locale.substr(0, locale.find_first_of("_.@-"));
    for (const auto& [language, name] : kLanguages) {
        // The sizes are compared first because std::equal reads as many characters from the table
        // entry as the code has.
        if (code.size() == language.size() &&
            std::equal(code.begin(), code.end(), language.begin(), [](char a, char b) {
                // std::tolower is undefined for negative values other than EOF, hence the cast.
                // Only the locale's side is lowered, so the table's codes must be lower case.
                return std::tolower(static_cast<unsigned char>(a)) == b;
            })) {
            return name;
        }
    }
    return "English";
}

std::string SettingsManager::GetSystemLanguageName() const {
    return IsLanguage(m_services.deviceLanguage) ? m_services.deviceLanguage : "English";
}

// The comparison asks the localisation and not an earlier preset, so a language changed by any
// route is noticed here. The event goes out after the switch, so its handlers run with the new
// language requested.
void SettingsManager::Save() {
    m_services.store.SetString(kStoreKey, CurrentPreset.ToJson().dump());
    m_services.store.Save();
    if (m_services.localization.CurrentLanguage() != CurrentPreset.CurrentLanguage) {
        m_services.localization.SetCurrentLanguage(CurrentPreset.CurrentLanguage);
        GameEventsManager::Instance().Dispatch(
            GameEventChannel::PlayerEvents,
            GameEventMessage(GameEventChannel::PlayerEvents, "ReactivateLanguageDependentUi"));
    }
}

// Gives -1 for a language outside the list, which both stepping methods rely on.
int SettingsManager::LanguageIndex() const {
    const auto found = std::find(m_languages.begin(), m_languages.end(), GetCurrentLanguage());
    return found == m_languages.end() ? -1 : static_cast<int>(found - m_languages.begin());
}

// From index 12, the last of thirteen, next is 13 and wraps to 0; from an unknown language -1
// becomes 0, the first entry. The change stays in memory until Save.
const std::string& SettingsManager::NextLanguage() {
    const int next = LanguageIndex() + 1;
    const int count = static_cast<int>(m_languages.size());
    CurrentPreset.CurrentLanguage = m_languages[static_cast<std::size_t>(next >= count ? 0 : next)];
    return CurrentPreset.CurrentLanguage;
}

// Index 0 gives -1 and an unknown language gives -2; both wrap to the last entry.
const std::string& SettingsManager::PreviousLanguage() {
    const int previous = LanguageIndex() - 1;
    const int last = static_cast<int>(m_languages.size()) - 1;
    CurrentPreset.CurrentLanguage =
        m_languages[static_cast<std::size_t>(previous < 0 ? last : previous)];
    return CurrentPreset.CurrentLanguage;
}

void SettingsManager::ApplyGraphics() {
    const GraphicsSettings& settings = CurrentPreset.Graphics;
    engine::QualitySettings& quality = m_services.graphics.quality;
    quality.shadows = settings.Shadows;
    quality.shadowProjection = settings.ShadowProjection;
    quality.shadowDistance = settings.ShadowDistance;
    quality.shadowResolution = settings.ShadowResolution;
    quality.shadowNearPlaneOffset = settings.ShadowNearPlaneOffset;
    quality.shadowCascades = settings.ShadowCascades;
    quality.masterTextureLimit = settings.MasterTextureLimit();
    quality.vSyncCount = 0;
    quality.targetFrameRate = settings.UseFpsLimit ? 30 : 60;

    engine::ScreenSettings& screen = m_services.graphics.screen;
    // Captured on the first call only, before this method changes the resolution. Reading the
    // screen each time could halve an already halved size: 1920, 960, 480.
    if (!m_nativeResolution) {
        m_nativeResolution = std::pair(screen.width, screen.height);
    }
    const auto [width, height] = *m_nativeResolution;
    if (settings.UseFullScreenRes) {
        screen.SetResolution(width, height, true);
    } else {
        screen.SetResolution(width / 2, height / 2, true);
    }

    m_services.targets.UpdateGrass(settings.GrassAmount);
    m_services.targets.ApplyImprovedGraphics(settings.ImprovedGraphics);
    m_services.targets.SetLookSensitivity(CurrentPreset.ControlSensivity);
}

// The graphics are applied even when no sound manager exists; the volumes are then skipped, and a
// later call is needed to set them.
void SettingsManager::ApplySettings() {
    ApplyGraphics();
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->SetSoundVolume(CurrentPreset.MuteSounds ? 0.0f : 1.0f);
        sound->SetMusicVolume(CurrentPreset.MuteMusic ? 0.0f : 1.0f);
    }
}

}  // namespace game
