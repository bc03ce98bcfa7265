/*
 * Assembles a small game from four JSON documents and takes it through the lives of a save folder.
 * PlayerRun builds the runtime, the data, the save manager, the game root and the player in that
 * order, and its destructor lets writes land before the player goes. PlayerEntityTest owns the
 * folder, so a second run made after the first has ended acts as a restart of the game. Wallet,
 * storage and event manager are reached through Instance(), outside the run, so tests keep one run
 * alive at a time.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/data/GameDataCatalogue.h"
#include "core/data/ReferencesManager.h"
#include "core/events/GameEvents.h"
#include "core/flow/GameRoot.h"
#include "core/flow/SceneLoader.h"
#include "core/save/GameSecrets.h"
#include "core/save/MoneyWallet.h"
#include "core/save/SaveLoadManager.h"
#include "core/save/SecureFileStorage.h"
#include "core_data/DataFixtures.h"
#include "core_save/SaveTestSupport.h"
#include "engine/Json.h"
#include "engine/Runtime.h"
#include "engine/Storage.h"
#include "engine/Workers.h"
#include "player/PlayerEntity.h"

namespace game::entity_test {

inline const char* const kScenes = R"({
  "player_house": {"SceneName": "BaseHouseScene", "SceneType": "GameLevel"},
  "house_2": {"SceneName": "House2Scene", "SceneType": "GameLevel"}
})";

inline const char* const kLocations = R"({
  "default_player_house": {"scene": "BaseHouseScene", "name": "default_player_house",
                           "respawn_position": [0.0, 0.1, -2.0], "floors_data": [0.0]},
  "house_small_cottage": {"scene": "House2Scene", "name": "house_small_cottage",
                          "respawn_position": [1.5, 0.1, -3.0], "floors_data": [0.0]}
})";

// The one rotation number is a yaw: 180 becomes the local rotation (0, 180, 0) in a new game.
inline const char* const kStart =
    R"({"player": {"position": [0.5, 0.1, -2.0], "rotation_y": 180}})";

inline const char* const kItems = R"({
  "tools": {
    "mop_level_1": {"names": ["mop_level_1"]},
    "player_pda": {"names": ["player_pda"]},
    "paint_roller_level_1": {"names": ["paint_roller_level_1"]},
    "sale_terminal": {"names": ["sale_terminal"]},
    "putty_knife": {"names": ["putty_knife"]},
    "vacuum_cleaner_level_1": {"names": ["vacuum_cleaner_level_1"]},
    "grass_trimmer": {"names": ["grass_trimmer"]},
    "rake": {"names": ["rake"]}
  }
})";

class NoLocationState : public ICurrentLocationManager {
public:
    LocationType CurrentLocationType() const override { return LocationType::RealtyHouse; }
    void LoadLocationState() override {}
    void ClearPendingSceneSave() override {}
    void LoadQuest() override {}
    void BindLoadedLocation() override {}
};

// Counts the money announcements.
class MoneyEvents : public engine::Trackable, public IGameEventListener {
public:
    MoneyEvents() { GameEventsManager::Instance().Subscribe(GameEventChannel::MoneyEvents, this); }
    ~MoneyEvents() override {
        GameEventsManager::Instance().Unsubscribe(GameEventChannel::MoneyEvents, this);
    }
    void OnGameEvent(const GameEventMessage& message) override {
        // Is gives a truth value, so a money_changed message adds 1 and another message on the
        // channel adds 0.
        count += message.Is("money_changed");
    }
    int count = 0;
};

// One run of the game as far as the player entity needs it, in a private folder: the data
// documents, the save system, the game root with its location table, and the player entity.
class PlayerRun {
public:
    explicit PlayerRun(const std::filesystem::path& folder)
        : runtime(engine::RuntimeOptions{"", folder.string(), 2}),
          references(test::MakeArchive({{"ScenesData.json", kScenes},
                                        {"GameLocationsData.json", kLocations},
                                        {"StartGameConfiguration.json", kStart},
                                        {"Items.json", kItems}}),
                     GameSecrets().archivePassword) {
        // The catalogue's data is not held by the run object, so it is emptied before this run's
        // documents are read and again in the destructor.
        GameDataCatalogue::Clear();
        GameDataCatalogue catalogue(references);
        SceneLoader::ReadSceneList(references);
        saves = runtime.CreateObject("SaveLoadManager")->AddComponent<SaveLoadManager>();
        saves->Init();
        root = runtime.CreateObject("GameRoot")->AddComponent<GameRoot>();
        root->Init();
        player = std::make_unique<PlayerController>(
            root, [](PlayerController&) { return std::make_unique<NoLocationState>(); });
    }
    ~PlayerRun() {
        // Writes land while the player and the runtime still exist; the player then goes before
        // the catalogue is emptied and before the root it was given.
        Settle();
        player.reset();
        GameDataCatalogue::Clear();
    }
    PlayerRun(const PlayerRun&) = delete;
    PlayerRun& operator=(const PlayerRun&) = delete;

    // Every queued write has landed.
    void Settle() {
        // A step can queue new work, so wait and step repeat until nothing is pending. The body
        // runs at least once, which steps the runtime even when the workers were idle from the
        // start.
        do {
            runtime.Workers().WaitIdle();
            runtime.Step(0);
        } while (runtime.Workers().PendingCount() > 0);
    }
    void SaveAll() {
        saves->SaveAllSync();
        Settle();
    }
    PlayerDataSerializationController& Record() { return player->DataSerializationController(); }
    ItemsEquipment& Equipment() { return *player->InventoryController().Inventory().Equipment(); }
    const GameLocationData& Location(const char* key) {
        // The key must be one of kLocations, as the found pointer is dereferenced at once.
        return *root->GameLocationManager().FindLocation(key);
    }
    std::string LocationName() const {
        return player->CurrentLocation() != nullptr ? player->CurrentLocation()->Name() : "-";
    }

    // Members are destroyed from the last to the first, so the runtime, which creates the objects
    // behind saves and root, outlasts the player. Both raw pointers are borrowed from it.
    engine::Runtime runtime;
    ReferencesManager references;
    SaveLoadManager* saves = nullptr;
    GameRoot* root = nullptr;
    std::unique_ptr<PlayerController> player;
};

class PlayerEntityTest : public ::testing::Test {
protected:
    static constexpr const char* kRecordKey = "common_component_player";

    // A new run in the test's folder; what its set-up logged about the documents this
    // fixture leaves out is dropped.
    std::unique_ptr<PlayerRun> NewRun() {
        auto run = std::make_unique<PlayerRun>(m_folder.Path());
        // Messages of an earlier run in the same test go too, so later log checks cover the newest
        // run only.
        m_log.Clear();
        return run;
    }

    std::filesystem::path File(const std::string& key) const {
        // For kRecordKey this is pFiles/common_component_player.kgs below the test's folder.
        return m_folder.Path() / "pFiles" / (key + ".kgs");
    }
    std::optional<std::string> Bytes(const std::string& key) const {
        return engine::Files::ReadText(File(key));
    }
    std::optional<std::string> KeptCopy(const std::string& key) const {
        return engine::Files::ReadText(File(key).string() + ".unreadable");
    }
    // The stored text of a common record, read in a run of its own.
    static std::optional<std::string> Stored(const std::string& key) {
        return SecureFileStorage::Instance().LoadSync(key,
                                                      GameSecrets::Current().componentPassword);
    }
    static void Store(const std::string& key, const std::string& text) {
        // ASSERT_TRUE returns from the enclosing function, which must be void; a failed save marks
        // the test as failed but leaves only Store.
        ASSERT_TRUE(SecureFileStorage::Instance().SaveSync(
            key, text, GameSecrets::Current().componentPassword));
    }

    testing::LogCapture m_log;
    testing::TempFolder m_folder;
};

}  // namespace game::entity_test
