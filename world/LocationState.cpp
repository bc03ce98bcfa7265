/*
 * Picks the kind of location the player is at, asks the game root's location manager to switch
 * there, and later binds the loaded level to the matching controller. The stored location type
 * links these steps, so loading the state comes before binding.
 */
#include "world/LocationState.h"

#include "core/flow/GameRoot.h"
#include "engine/Log.h"

namespace game {

void CurrentLocationManager::LoadLocationState() {
    // Set ahead of the checks below, so the type is refreshed even when no switch follows.
    m_locationType =
        m_workController.HasCurrentWork() ? LocationType::Work : LocationType::RealtyHouse;
    GameRoot* root = GameRoot::Instance();
    const GameLocationData* location = m_entity.CurrentLocation();
    if (root == nullptr || location == nullptr) {
        engine::Log::Error("The player is at no location");
        return;
    }
    // A copy: the switch replaces the location manager's current one.
    const GameLocationData target = *location;
    root->GameLocationManager().SwitchLocation(target);
}

void CurrentLocationManager::ClearPendingSceneSave() {
    if (m_pendingSceneSave.empty()) {
        return;
    }
    if (GameRoot* root = GameRoot::Instance()) {
        root->GameLocationManager().DeleteLocationSaves(m_pendingSceneSave);
    }
    m_pendingSceneSave.clear();
}

// Until LoadLocationState has run, the type is its default, RealtyHouse.
void CurrentLocationManager::BindLoadedLocation() {
    if (m_locationType == LocationType::RealtyHouse) {
        m_realtyController.BindCurrentHouse();
    } else {
        m_questManager.BindLoadedRooms();
    }
}

}  // namespace game
