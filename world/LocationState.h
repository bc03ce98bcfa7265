#pragma once

#include <string>
#include <utility>

#include "core/flow/GameModules.h"

namespace game {

// The player's houses. No house is modelled yet: the player has no current house.
class PlayerRealtyController {
public:
    // Binds the current house to the loaded level; nothing to bind without one.
    void BindCurrentHouse() {}
};

// The player's paid jobs. No work offer is taken yet.
class PlayerWorkController {
public:
    bool HasCurrentWork() const { return false; }
};

// The running work quest. Without a current job there is none to restore.
class PlayerQuestManager {
public:
    void Load() {}
    void BindLoadedRooms() {}
};

// The player's location hub: which kind of location the player is at, and the switch to it.
class CurrentLocationManager : public ICurrentLocationManager {
public:
    explicit CurrentLocationManager(IPlayerEntity& entity) : m_entity(entity) {}

    LocationType CurrentLocationType() const override { return m_locationType; }
    void LoadLocationState() override;
    void ClearPendingSceneSave() override;
    void LoadQuest() override { m_questManager.Load(); }
    void BindLoadedLocation() override;

    // The location whose scene records are deleted at the next level start.
    void SetPendingSceneSave(std::string locationName) {
        m_pendingSceneSave = std::move(locationName);
    }

    game::PlayerRealtyController& PlayerRealtyController() { return m_realtyController; }
    game::PlayerWorkController& PlayerWorkController() { return m_workController; }
    game::PlayerQuestManager& PlayerQuestManager() { return m_questManager; }

private:
    IPlayerEntity& m_entity;
    game::PlayerRealtyController m_realtyController;
    game::PlayerWorkController m_workController;
    game::PlayerQuestManager m_questManager;
    LocationType m_locationType = LocationType::RealtyHouse;
    std::string m_pendingSceneSave;
};

}  // namespace game
