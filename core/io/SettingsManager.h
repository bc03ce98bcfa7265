#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Json.h"

namespace engine {
class KeyValueStore;
struct Graphics;
}  // namespace engine

namespace game {

// Graphics options of the settings record, with the shadow parameters derived from the quality.
class GraphicsSettings {
public:
    GraphicsSettings() { SetShadowsQuality(1); }
    // Reads a "graphics_settings" object; stored values are clamped to their ranges.
    explicit GraphicsSettings(const engine::Json& json);

    engine::Json ToJson() const;
    void Reset();

    // 0..3 sets the derived shadow parameters; another value is stored and changes nothing else.
    void SetShadowsQuality(int quality);
    int ShadowsQuality() const { return m_shadowsQuality; }
    // 0 full, 1 half, 2 quarter; other values are ignored.
    void SetTextureResolutionMode(int mode);
    int TextureResolutionMode() const { return m_textureMode; }
    int MasterTextureLimit() const { return m_textureMode; }

    int GrassAmount = 1;
    int ImprovedGraphics = 0;
    bool UseFpsLimit = false;
    bool UseFullScreenRes = true;

    // Derived from the shadows quality.
    int Shadows = 0;
    int ShadowProjection = 0;
    float ShadowDistance = 0;
    int ShadowResolution = 0;
    float ShadowNearPlaneOffset = 0;
    int ShadowCascades = 0;

private:
    int m_shadowsQuality = 1;
    int m_textureMode = 0;
};

// The player's settings record, stored as JSON under "SavedGameSettings".
class SettingsPreset {
public:
    SettingsPreset() = default;
    // languageOverride empty: the language is read from "CurrentLanguage" (an unknown name gives
    // "English"); otherwise the override wins.
    SettingsPreset(const engine::Json& json, const std::string& languageOverride);

    engine::Json ToJson() const;

    float ControlSensivity = 5;
    GraphicsSettings Graphics;
    std::string CurrentLanguage = "English";
    bool MuteMusic = false;
    bool MuteSounds = false;
};

// The game-data documents by file name (the references manager of the data archive).
class IGameDataDocuments {
public:
    virtual ~IGameDataDocuments() = default;
    virtual std::optional<std::string> GetDocument(std::string_view fileName) const = 0;
};

// The UI toolkit's current localisation language.
class ILocalizationLanguage {
public:
    virtual ~ILocalizationLanguage() = default;
    virtual std::string CurrentLanguage() const = 0;
    virtual void SetCurrentLanguage(const std::string& language) = 0;
};

// Where applied settings go beyond the platform. Each call does nothing until the subsystem
// that owns it exists; its owner overrides it.
class ISettingsTargets {
public:
    virtual ~ISettingsTargets() = default;
    // The lawn's quality level, on the running level's environment (when a game root exists).
    virtual void UpdateGrass(int amount) { (void)amount; }
    // The current game camera's quality level (when it is the first-person game camera).
    virtual void ApplyImprovedGraphics(int level) { (void)level; }
    // The player's look sensitivity (when a player view exists).
    virtual void SetLookSensitivity(float sensitivity) { (void)sensitivity; }
};

// What the settings manager works with; all outlive it.
struct SettingsServices {
    const IGameDataDocuments& documents;
    engine::KeyValueStore& store;
    ILocalizationLanguage& localization;
    engine::Graphics& graphics;
    ISettingsTargets& targets;
    std::string deviceLanguage;  // The device's language name, e.g. "German".
};

// The language name of a locale such as "de_DE.UTF-8" or "pt": one of the thirteen names of the
// language list, or "English" for any other language and for "C" or an empty locale.
std::string LanguageNameOfLocale(std::string_view locale);

// Loads, saves and applies the player's settings.
class SettingsManager {
public:
    static constexpr const char* kStoreKey = "SavedGameSettings";

    explicit SettingsManager(SettingsServices services);

    SettingsPreset CurrentPreset;

    const std::string& GetCurrentLanguage() const { return CurrentPreset.CurrentLanguage; }
    const std::vector<std::string>& Languages() const { return m_languages; }
    // The device language if it is one of the list, else "English".
    std::string GetSystemLanguageName() const;

    // Stores the record and switches the interface language when it changed.
    void Save();
    const std::string& NextLanguage();
    const std::string& PreviousLanguage();

    // Graphics (rendering quality, screen resolution, lawn, game camera, look sensitivity),
    // then the sound volumes.
    void ApplySettings();
    void ApplyGraphics();

private:
    SettingsPreset PresetFromDefaults() const;
    int LanguageIndex() const;

    SettingsServices m_services;
    std::vector<std::string> m_languages;
    std::optional<std::pair<int, int>> m_nativeResolution;
};

}  // namespace game
