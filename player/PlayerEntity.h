#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/events/GameEvents.h"
#include "core/flow/GameModules.h"
#include "core/save/SaveLoadManager.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "player/inventory/ItemsEquipment.h"

namespace game {

class GameRoot;
class PlayerController;

// An entity of the global world: where it is (location, position, yaw) and its observers.
class GlobalEntityController : public engine::Trackable {
public:
    static constexpr const char* kManualUpdate = "on_manual_update";

    // The location record, nullptr until the entity is placed.
    const GameLocationData* CurrentLocation() const { return m_location ? &*m_location : nullptr; }
    const engine::Vector3& Position() const { return m_position; }
    float RotationY() const { return m_rotationY; }
    void PlaceAt(const GameLocationData& location, const engine::Vector3& position,
                 float rotationY);
    // Follows the entity's view within the current location.
    void SetPose(const engine::Vector3& position, float rotationY);

    game::ModelViewEventBroadcaster& ModelViewEventBroadcaster() { return m_broadcaster; }

    // The entity's own update, then "on_manual_update" with dt to its observers.
    void ManualUpdate(float dt);

protected:
    virtual void OnManualUpdate(float dt) { (void)dt; }

private:
    std::optional<GameLocationData> m_location;
    engine::Vector3 m_position;
    float m_rotationY = 0;
    game::ModelViewEventBroadcaster m_broadcaster;
};

// The player's save record "player": where the player is. Always dirty, so every save pass
// writes it.
class DataSerializationController : public engine::Trackable, public ISaveableComponent {
public:
    static constexpr const char* kStartLocation = "default_player_house";
    static constexpr int kStartMoney = 300;

    // Registers with the common saver.
    explicit DataSerializationController(PlayerController& player);
    ~DataSerializationController() override;
    DataSerializationController(const DataSerializationController&) = delete;
    DataSerializationController& operator=(const DataSerializationController&) = delete;

    std::string SaveKey() const override { return "player"; }
    std::string Serialize() override;
    bool IsDirty() const override { return true; }
    void SetDirty(bool dirty) override { (void)dirty; }

    // The stored record; the new-game set-up only when no record exists. A record that exists
    // but can't be used places the player at the start location and leaves the wallet and
    // every other record as they are; its copy is kept and the damage reported once. The
    // inventory ("PlayerInventory") is read from any record that parses, also one naming a
    // location that no longer exists; a record without it, or one that can't be read, gives the
    // new-game equipment.
    void Load();

private:
    enum class RestoreResult { Restored, Unparsable, UnknownLocation };
    RestoreResult Restore(const std::string& text);
    void PlaceAtStart();
    void SetUpNewGame();
    void RecoverFromDamagedRecord();

    PlayerController& m_player;
    bool m_registered = false;
};

// The player entity.
class PlayerController : public GlobalEntityController, public IPlayerEntity {
public:
    using LocationStateFactory =
        std::function<std::unique_ptr<ICurrentLocationManager>(PlayerController&)>;

    explicit PlayerController(const LocationStateFactory& makeLocationState);
    ~PlayerController() override;

    const GameLocationData* CurrentLocation() const override {
        return GlobalEntityController::CurrentLocation();
    }
    ICurrentLocationManager& LocationState() override { return *m_locationState; }
    ICurrentLocationManager& CurrentLocationManager() { return *m_locationState; }
    void ManualUpdate(float dt) override { GlobalEntityController::ManualUpdate(dt); }

    game::DataSerializationController& DataSerializationController() { return *m_serialization; }
    // The equipment is empty until a new game or a load fills it.
    game::InventoryController& InventoryController() { return m_inventory; }

private:
    game::InventoryController m_inventory;
    std::unique_ptr<ICurrentLocationManager> m_locationState;
    std::unique_ptr<game::DataSerializationController> m_serialization;
};

// Holds the single player entity of the game root.
class EntityManager : public IEntityManager {
public:
    EntityManager(GameRoot& root, const PlayerController::LocationStateFactory& makeLocationState);

    IPlayerEntity& PlayerController() override { return *m_player; }
    game::PlayerController& Player() { return *m_player; }
    // The player's record (or the new-game set-up), then the location state.
    void StartGame() override;

private:
    std::unique_ptr<game::PlayerController> m_player;
};

}  // namespace game
