/*
 * Checks how settings are loaded, saved and applied, and how the device language is found. The
 * fixture gives a SettingsManager a preset document, a key-value store in a temporary folder and
 * fakes that record what they are told. Start builds a new manager over those same objects, so
 * calling it again stands for restarting the game with what was saved before. Loading sets the
 * language, whereas the graphics and other targets change when ApplySettings is called. The locale
 * tests stand apart and cover the mapping from locale to language name and the environment
 * variables behind it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/events/GameEvents.h"
#include "core/io/SettingsManager.h"
#include "core/io/SoundManager.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/Runtime.h"
#include "engine/Storage.h"

using namespace engine;
using namespace game;

namespace {

// The language is French while the tests start with other device languages, so French showing up
// in a result would mean the device language was not applied.
constexpr const char* kPresets = R"({"android_default": {
    "control_sensivity": 4.0,
    "graphics_settings": {"shadows": 2, "texture_resolution": 1, "new_grass_amount": 3,
                          "improved_graphics": 1, "use_fps_limit": true,
                          "use_full_screen_res": false},
    "CurrentLanguage": "French", "mute_music": true, "mute_sounds": false}})";

class FakeDocuments : public IGameDataDocuments {
public:
    std::optional<std::string> GetDocument(std::string_view name) const override {
        // Documents under another name count as absent.
        return name == "GameSettingsPresets.json" ? std::optional<std::string>(kPresets)
                                                  : std::nullopt;
    }
};

class FakeLocalization : public ILocalizationLanguage {
public:
    std::string language = "English";
    std::string CurrentLanguage() const override { return language; }
    void SetCurrentLanguage(const std::string& value) override { language = value; }
};

class RecordingTargets : public ISettingsTargets {
public:
    // The -1 values stand for "not called yet"; the preset would set 3, 1 and 4.
    int grass = -1;
    int improved = -1;
    float sensitivity = -1;
    void UpdateGrass(int amount) override { grass = amount; }
    void ApplyImprovedGraphics(int level) override { improved = level; }
    void SetLookSensitivity(float value) override { sensitivity = value; }
};

class LanguageEvents : public IGameEventListener, public Trackable {
public:
    int count = 0;
    void OnGameEvent(const GameEventMessage& message) override {
        count += message.Is("ReactivateLanguageDependentUi") ? 1 : 0;
    }
};

class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() {
        Log::SetSinkEnabled(false);
        // The events manager is shared through Instance and outlives the fixture, so the
        // destructor must unsubscribe before events is destroyed.
        GameEventsManager::Instance().Subscribe(GameEventChannel::PlayerEvents, &events);
    }
    ~SettingsTest() override {
        GameEventsManager::Instance().Unsubscribe(GameEventChannel::PlayerEvents, &events);
        std::filesystem::remove_all(folder);
    }

    std::unique_ptr<SettingsManager> Start(const std::string& deviceLanguage = "German") {
        return std::make_unique<SettingsManager>(
            SettingsServices{documents, store, localization, graphics, targets, deviceLanguage});
    }
    // Reads the saved record back from the store, so a test compares what was written and not what
    // a manager holds in memory.
    Json Stored() const { return Json::parse(store.GetString("SavedGameSettings")); }

    // The test's name is part of the path, so tests in this suite do not read one another's
    // preferences. GoogleTest sets the current test info before it constructs the fixture, which
    // makes it usable in this initialiser.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A member only so that it runs between its neighbours: the folder has to exist before store
    // is constructed with a file inside it.
    bool made = std::filesystem::create_directories(folder);
    KeyValueStore store{folder / "prefs.json"};
    FakeDocuments documents;
    FakeLocalization localization;
    Graphics graphics;
    RecordingTargets targets;
    LanguageEvents events;
};

TEST_F(SettingsTest, FirstStartSavesThePresetWithTheDeviceLanguage) {
    auto settings = Start("German");
    EXPECT_EQ(settings->GetCurrentLanguage(), "German");
    EXPECT_EQ(localization.language, "German");
    // The whole record equals the preset except for the language, which went from French to the
    // device's German.
    EXPECT_EQ(Stored(), Json::parse(R"({"control_sensivity": 4.0,
        "graphics_settings": {"shadows": 2, "texture_resolution": 1, "new_grass_amount": 3,
                              "improved_graphics": 1, "use_fps_limit": true,
                              "use_full_screen_res": false},
        "CurrentLanguage": "German", "mute_music": true, "mute_sounds": false})"));
    // Upper case sorts before lower case, so a sorted object would begin with CurrentLanguage.
    // This shows that the record keeps the order in which it was written.
    EXPECT_EQ(Stored().begin().key(), "control_sensivity");
    EXPECT_TRUE(std::filesystem::exists(folder / "prefs.json"));
    // Ukrainian is not among the offered languages, so the system language falls back to English.
    EXPECT_EQ(Start("Ukrainian")->GetSystemLanguageName(), "English");
}

TEST(SystemLanguage, LocalesMapToTheLanguageList) {
    // The part before "_", "." or "@" decides, in either case: "DE_de" is German. It must match as
    // a whole, so "dee" does not count as "de". Both "id" and the older code "in" mean Indonesian.
    // Languages that are not offered, "C", "POSIX" and an empty locale give English.
    const struct {
        const char* locale;
        const char* name;
    } cases[] = {{"de_DE.UTF-8", "German"},
                 {"pt_BR", "Portuguese"},
                 {"ja_JP.eucJP", "Japanese"},
                 {"ru", "Russian"},
                 {"fr_CA.UTF-8@euro", "French"},
                 {"id_ID", "Indonesian"},
                 {"in_ID", "Indonesian"},
                 {"ko_KR", "Korean"},
                 {"th_TH", "Thai"},
                 {"tr_TR", "Turkish"},
                 {"pl_PL", "Polish"},
                 {"it_IT", "Italian"},
                 {"es_ES", "Spanish"},
                 {"en_GB.UTF-8", "English"},
                 {"DE_de", "German"},
                 {"uk_UA.UTF-8", "English"},
                 {"zh_CN.UTF-8", "English"},
                 {"C", "English"},
                 {"POSIX", "English"},
                 {"", "English"},
                 {"dee_DE", "English"}};
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageNameOfLocale(c.locale), c.name) << c.locale;
    }
}

// The variables the desktop's language is read from, set for one case and restored after.
class DesktopLocaleTest : public ::testing::Test {
protected:
    // Listed from highest to lowest priority. The saved values and the columns of the test table
    // use the same index, so the orders must stay in step.
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    DesktopLocaleTest() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // Copied into a string because a later setenv may invalidate the pointer from getenv.
            // An empty optional means the variable was unset, which differs from being set to an
            // empty text.
            saved.emplace_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~DesktopLocaleTest() override {
        for (std::size_t i = 0; i < saved.size(); ++i) {
            // The environment belongs to the whole process, so a value left behind would change
            // what later tests see.
            Set(kNames[i], saved[i]);
        }
    }
    static void Set(const char* name, const std::optional<std::string>& value) {
        if (value) {
            // The final 1 lets setenv overwrite; with 0 a variable that already exists would keep
            // its old value.
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    std::vector<std::optional<std::string>> saved;
};

TEST_F(DesktopLocaleTest, TheFirstSetVariableWins) {
    // An empty variable counts as unset, so the second row falls through to LC_ALL. LANGUAGE is a
    // list separated by colons whose first non-empty item is taken: "de:en" gives "de" and ":ja"
    // gives "ja". With nothing set the result is empty.
    const struct {
        const char* language;
        const char* all;
        const char* messages;
        const char* lang;
        const char* locale;
    } cases[] = {{"de:en", "fr_FR.UTF-8", "it_IT", "es_ES", "de"},
                 {"", "fr_FR.UTF-8", "it_IT", "es_ES", "fr_FR.UTF-8"},
                 {nullptr, nullptr, "it_IT", "es_ES", "it_IT"},
                 {nullptr, "", "", "ko_KR.UTF-8", "ko_KR.UTF-8"},
                 {":ja", nullptr, nullptr, "pl_PL", "ja"},
                 {nullptr, nullptr, nullptr, nullptr, ""}};
    for (const auto& c : cases) {
        const char* values[] = {c.language, c.all, c.messages, c.lang};
        for (std::size_t i = 0; i < 4; ++i) {
            Set(kNames[i],
                values[i] != nullptr ? std::optional<std::string>(values[i]) : std::nullopt);
        }
        EXPECT_EQ(engine::DesktopLocale(), c.locale) << c.locale;
    }
}

TEST_F(SettingsTest, AReloadUsesTheStoredRecordAndItsLanguage) {
    auto first = Start("German");
    first->CurrentPreset.CurrentLanguage = "Korean";
    first->CurrentPreset.Graphics.SetShadowsQuality(3);
    first->Save();
    // Puts the fake back to English, so the Korean found below must have been set by the second
    // start.
    localization.language = "English";
    auto reloaded = Start("German");
    EXPECT_EQ(reloaded->GetCurrentLanguage(), "Korean");
    EXPECT_EQ(localization.language, "Korean");
    EXPECT_EQ(reloaded->CurrentPreset.Graphics.ShadowsQuality(), 3);
    EXPECT_FLOAT_EQ(reloaded->CurrentPreset.ControlSensivity, 4);
}

TEST_F(SettingsTest, DamagedRecordsGiveThePresetAndStoredValuesAreKept) {
    struct Case {
        const char* stored;
        const char* language;
        int shadows, texture, grass, improved;
        float sensitivity;
    };
    // A record without graphics settings is replaced as a whole, so even its Thai is lost. The
    // last row has them but lacks other values, and those become defaults, not preset values:
    // English instead of German, texture 0 instead of 1, grass 1 instead of 3.
    const Case cases[] = {
        {"not json", "German", 2, 1, 3, 1, 4},  // Damaged: the preset with the device language.
        {R"({"CurrentLanguage": "Thai"})", "German", 2, 1, 3, 1, 4},  // No graphics: the preset.
        // Out of range: kept, except the texture mode, which ignores values outside 0..2.
        {R"({"graphics_settings": {"shadows": 9, "texture_resolution": 5,
             "new_grass_amount": -3, "improved_graphics": 7}, "CurrentLanguage": "Klingon",
             "control_sensivity": 250})",
         "Klingon", 9, 0, -3, 7, 250},
        {R"({"graphics_settings": {"shadows": -1}, "control_sensivity": -2})", "English", -1, 0, 1,
         0, -2},
    };
    for (const Case& c : cases) {
        // One store serves all rows, so each round replaces the record left by the one before.
        store.SetString("SavedGameSettings", c.stored);
        auto settings = Start("German");
        const GraphicsSettings& graphicsSettings = settings->CurrentPreset.Graphics;
        EXPECT_EQ(settings->GetCurrentLanguage(), c.language) << c.stored;
        EXPECT_EQ(graphicsSettings.ShadowsQuality(), c.shadows) << c.stored;
        EXPECT_EQ(graphicsSettings.TextureResolutionMode(), c.texture) << c.stored;
        EXPECT_EQ(graphicsSettings.GrassAmount, c.grass) << c.stored;
        EXPECT_EQ(graphicsSettings.ImprovedGraphics, c.improved) << c.stored;
        EXPECT_FLOAT_EQ(settings->CurrentPreset.ControlSensivity, c.sensitivity) << c.stored;
        EXPECT_EQ(store.GetString("SavedGameSettings"), c.stored);  // Rewritten only by Save.
    }
}

TEST_F(SettingsTest, ShadowQualitiesSetTheirParametersAndOthersChangeNothing) {
    GraphicsSettings settings;
    settings.SetShadowsQuality(3);
    EXPECT_EQ(settings.Shadows, 2);
    EXPECT_FLOAT_EQ(settings.ShadowDistance, 50);
    EXPECT_EQ(settings.ShadowResolution, 2);
    EXPECT_EQ(settings.ShadowCascades, 4);
    EXPECT_FLOAT_EQ(settings.ShadowNearPlaneOffset, 15);
    // The number 7 is stored, but no parameters belong to it, so the distance of 50 from quality 3
    // stays.
    settings.SetShadowsQuality(7);
    EXPECT_EQ(settings.ShadowsQuality(), 7);
    EXPECT_FLOAT_EQ(settings.ShadowDistance, 50);
    settings.Reset();
    EXPECT_EQ(settings.ShadowsQuality(), 0);
    EXPECT_EQ(settings.Shadows, 0);
    EXPECT_TRUE(settings.UseFpsLimit);
    EXPECT_EQ(settings.GrassAmount, 1);
}

TEST_F(SettingsTest, ApplyingSetsEveryTargetAndHalvesTheNativeResolutionOnly) {
    auto settings = Start();
    EXPECT_EQ(graphics.quality.masterTextureLimit, 0);  // Full textures until the first apply.
    // Set before the first apply, so 1920 x 1080 is the native size that is halved to 960 x 540.
    graphics.screen.SetResolution(1920, 1080, true);
    settings->ApplySettings();
    EXPECT_EQ(graphics.quality.shadows, 2);
    EXPECT_FLOAT_EQ(graphics.quality.shadowDistance, 15);
    EXPECT_EQ(graphics.quality.shadowCascades, 2);
    EXPECT_EQ(graphics.quality.masterTextureLimit, 1);
    EXPECT_EQ(graphics.quality.vSyncCount, 0);
    EXPECT_EQ(graphics.quality.targetFrameRate, 30);
    EXPECT_EQ(graphics.screen.width, 960);
    EXPECT_EQ(graphics.screen.height, 540);
    EXPECT_EQ(targets.grass, 3);
    EXPECT_EQ(targets.improved, 1);
    EXPECT_FLOAT_EQ(targets.sensitivity, 4);
    settings->ApplySettings();  // Halves the native size again, not the halved one.
    EXPECT_EQ(graphics.screen.width, 960);
    settings->CurrentPreset.Graphics.UseFullScreenRes = true;
    settings->CurrentPreset.Graphics.UseFpsLimit = false;
    settings->ApplySettings();
    // Going back to 1920 needs the native size to be remembered, since the screen itself was at
    // 960 by then.
    EXPECT_EQ(graphics.screen.width, 1920);
    EXPECT_EQ(graphics.quality.targetFrameRate, 60);
}

TEST_F(SettingsTest, MuteFlagsSetTheMixerVolumes) {
    Runtime runtime;
    auto* sources = runtime.CreateObject("Sounds")->AddComponent<SoundSources>();
    // SettingsServices carries no sound manager, so the mute flags reach the mixer through the one
    // created here. It must exist before ApplySettings runs.
    runtime.CreateObject("GameManagerScripts")->AddComponent<SoundManager>()->Init({});
    auto settings = Start();  // The preset mutes the music.
    settings->ApplySettings();
    EXPECT_FLOAT_EQ(*sources->Mixer->GetFloat("MusicVolume"), -80);
    EXPECT_FLOAT_EQ(*sources->Mixer->GetFloat("SoundVolume"), 0);
}

TEST_F(SettingsTest, LanguagesWrapAroundAndSaveAnnouncesOnlyAChange) {
    auto settings = Start();
    EXPECT_EQ(events.count, 0);  // The first start sets the language itself.
    settings->CurrentPreset.CurrentLanguage = "Japanese";
    // Japanese is the last language, so the next one wraps to English. The step changes the
    // preset, which is why the previous one then wraps back to Japanese.
    EXPECT_EQ(settings->NextLanguage(), "English");
    EXPECT_EQ(settings->PreviousLanguage(), "Japanese");
    settings->Save();
    // The language went from German to Japanese, which is announced once. The second Save finds it
    // unchanged and stays silent.
    EXPECT_EQ(events.count, 1);
    settings->Save();
    EXPECT_EQ(events.count, 1);
    EXPECT_EQ(localization.language, "Japanese");
}

}  // namespace
