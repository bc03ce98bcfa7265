#pragma once

#include <functional>
#include <memory>

#include "core/flow/GameModules.h"
#include "core/save/SaveLoadManager.h"
#include "player/entity/GlobalEntityController.h"
#include "player/entity/PlayerSaveModel.h"
#include "player/inventory/ItemsEquipment.h"

namespace game {

class PlayerController;

// The player's common record "player" (stored as "common_component_player"). Always dirty, so
// every save pass writes it; it also builds the new-game state.
//
// The record is never taken for absent when it exists: a record that can't be read, is empty,
// is no JSON object or holds a member of the wrong kind has its byte-identical copy kept (by
// the store, before anything writes the key), is logged as an error and reported once; the
// money and every other record stay as they are. What of it can be used is used; the player
// stands at the start location when its own location can't be, and gets the new-game tools
// when its inventory can't be read. A record that names a location the game no longer has is
// whole: the player starts at "default_player_house" with its inventory and money (a warning).
class PlayerDataSerializationController : public engine::Trackable, public ISaveableComponent {
public:
    static constexpr const char* kStartLocation = "default_player_house";
    static constexpr int kStartMoney = 300;

    // Registers with the common saver.
    explicit PlayerDataSerializationController(PlayerController& player);
    ~PlayerDataSerializationController() override;
    PlayerDataSerializationController(const PlayerDataSerializationController&) = delete;
    PlayerDataSerializationController& operator=(const PlayerDataSerializationController&) = delete;

    std::string SaveKey() const override { return "player"; }
    std::string Serialize() override { return BuildSaveModel().ToJson().dump(); }
    bool IsDirty() const override { return true; }
    void SetDirty(bool dirty) override { (void)dirty; }

    // The stored record; the new game only when there is none.
    void Load();
    // The inventory's new-game tools, the start location and pose of the start configuration,
    // and the earned money set to 0 and then to kStartMoney (two announcements); the record
    // and the money are written at once.
    void StartNewGame();
    void ApplySaveModel(const PlayerSaveModel& model);
    // The location is the one whose scene was last requested (the entity's own when none was).
    PlayerSaveModel BuildSaveModel() const;

private:
    // Puts the player at the start location with the start configuration's pose.
    void PlaceAtStart();
    // The record can't be used at all: start location, new-game tools when there are none yet.
    void RecoverFromDamagedRecord();
    static void ReportDamage(const std::string& what);

    PlayerController& m_player;
    bool m_registered = false;
};

// A location hub with a clock of its own (the work offers' generation); the entity ticks it.
class ILocationHubClock {
public:
    virtual ~ILocationHubClock() = default;
    virtual void Tick(float dt) = 0;
};

// The player entity: its pose and location, its inventory, its record and its location hub.
class PlayerController : public GlobalEntityController, public IPlayerEntity {
public:
    using LocationStateFactory =
        std::function<std::unique_ptr<ICurrentLocationManager>(PlayerController&)>;

    // The inventory, then the record (which registers with the common saver), then the
    // location hub made by makeLocationState.
    PlayerController(game::GameRoot* root, const LocationStateFactory& makeLocationState);
    ~PlayerController() override;

    const GameLocationData* CurrentLocation() const override {
        return GlobalEntityController::CurrentLocation();
    }
    ICurrentLocationManager& LocationState() override { return *m_locationState; }
    void ManualUpdate(float dt) override { GlobalEntityController::ManualUpdate(dt); }

    PlayerDataSerializationController& DataSerializationController() { return *m_serialization; }
    ICurrentLocationManager& CurrentLocationManager() { return *m_locationState; }
    // The equipment is empty until a new game or a load fills it.
    game::InventoryController& InventoryController() { return m_inventory; }

protected:
    // The location hub's tick, when it has a clock (ILocationHubClock).
    void OnManualUpdate(float dt) override;

private:
    game::InventoryController m_inventory;
    std::unique_ptr<PlayerDataSerializationController> m_serialization;
    std::unique_ptr<ICurrentLocationManager> m_locationState;
};

// Holds the single player entity of the game root.
class EntityManager : public IEntityManager {
public:
    EntityManager(game::GameRoot& root,
                  const PlayerController::LocationStateFactory& makeLocationState);

    IPlayerEntity& PlayerController() override { return *m_player; }
    game::PlayerController& Player() { return *m_player; }
    void SetPlayerController(std::unique_ptr<game::PlayerController> player) {
        m_player = std::move(player);
    }
    // The player's record (or the new game), then the location state.
    void StartGame() override;
    // Forwards to the entity's tick (the game root ticks the entity directly).
    void ManualUpdate(float dt) { m_player->ManualUpdate(dt); }

private:
    std::unique_ptr<game::PlayerController> m_player;
};

}  // namespace game
