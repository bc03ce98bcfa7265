/*
 * Runs the game's UI headless for tests. The fixture's constructor fills the shared services first
 * (paths, sound player, English texts), then adds and initialises the display manager, and at the
 * end builds the driver that steps frames. Views and fakes report through Events(), and tests
 * compare that list with the exact order they expect.
 */
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/data/AssetManager.h"
#include "core/data/ReferencesManager.h"
#include "core/save/GameSecrets.h"
#include "core_data/DataFixtures.h"
#include "engine/Localization.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/ui/UiCamera.h"
#include "engine/ui/UiDriver.h"
#include "ui/DisplayManager.h"
#include "ui/RegisterUiViews.h"
#include "ui/UiSound.h"

namespace game::test {

// What the recording views, buttons and fakes saw, in order.
inline std::vector<std::string>& Events() {
    // One vector serves the whole process and outlives each test, so the fixture's constructor has
    // to empty it.
    static std::vector<std::string> events;
    return events;
}

// Sounds played through the UI sound entry.
class FakeUiSounds : public engine::Trackable, public IUiSoundPlayer {
public:
    void PlayUiSound(const std::string& name, float volume) override {
        // std::to_string writes six decimals and the cut keeps three characters: 0.5 becomes
        // "0.5", 1 becomes "1.0", and 0.75 becomes "0.7", as nothing is rounded.
        played.push_back(name + "@" + std::to_string(volume).substr(0, 3));
    }
    std::vector<std::string> played;
};

// Registers test blueprints (name to object node) next to the game's own resource paths.
inline void InitPaths(const std::vector<std::pair<std::string, std::string>>& blueprints,
                      engine::Runtime& runtime) {
    std::ifstream file(std::string(RENOVATION_DATA_DIR) + "/game/Paths.json");
    std::stringstream text;
    text << file.rdbuf();
    engine::Json paths = engine::Json::parse(text.str());
    for (const auto& [name, node] : blueprints) {
        // The path entry and the resource text must agree: "PanelA" maps to "test/PanelA", whose
        // node is stored as "resources/test/PanelA.json".
        paths["prefabs"][name] = "test/" + name;
        runtime.GetResources().AddText("resources/test/" + name + ".json", node);
    }
    ReferencesManager references(MakeArchive({{"Paths.json", paths.dump()}}),
                                 GameSecrets().archivePassword);
    AssetManager::Init(references);
}

// A runtime with the display manager built on "GameManagerScripts", its UI driven headless.
class UiViewFixture : public ::testing::Test {
protected:
    explicit UiViewFixture(
        const std::vector<std::pair<std::string, std::string>>& blueprints = {}) {
        engine::Log::SetSinkEnabled(false);
        RegisterUiViewComponents();
        InitPaths(blueprints, runtime);
        Events().clear();
        UiSound::SetPlayer(&sounds);
        engine::Localization::Shared().AddTable(
            "English", engine::Json{{"ui-warning", "Warning"},
                                    {"ui-not_enough_money", "Not enough money"},
                                    {"ui-settings_were_restored_to_defaults", "Settings restored"},
                                    {"ui-confirm_delete_progress", "Delete progress?"},
                                    {"ui-loading", "Loading..."}});
        engine::Localization::Shared().SetLanguage("English");
        scripts = runtime.CreateObject("GameManagerScripts");
        display = scripts->AddComponent<DisplayManager>();
        display->Init();
        camera = runtime.FindObjectOfType<engine::ui::UiCamera>();
        driver = std::make_unique<engine::ui::UiDriver>(runtime, *camera);
    }
    ~UiViewFixture() override {
        // The player is a member of this fixture, so the shared pointer is cleared here, before
        // the members are destroyed.
        UiSound::SetPlayer(nullptr);
        engine::Log::SetSinkEnabled(true);
    }

    UiBaseScreenView* Screen() const { return display->CurrentScreen(); }
    // Path of an object below the current screen's dialogs or panels root.
    std::string ScreenPath(const std::string& rest) const {
        return "GameManagerScripts/UiRoot/" + Screen()->Object().Name() + "/" + rest;
    }
    void Seconds(float seconds) {
        // Counts sixty frames to a second and adds one to cover the truncation: 0.6 seconds gives
        // 37 frames.
        const int frames = static_cast<int>(seconds * 60.0f) + 1;
        driver->Step(frames);
    }

    // Declared before the sounds and the driver, so it is destroyed after both; the driver is
    // built on it.
    engine::Runtime runtime;
    FakeUiSounds sounds;
    engine::SceneObject* scripts = nullptr;
    DisplayManager* display = nullptr;
    engine::ui::UiCamera* camera = nullptr;
    std::unique_ptr<engine::ui::UiDriver> driver;
};

}  // namespace game::test
