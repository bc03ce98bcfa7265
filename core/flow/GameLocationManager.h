#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/flow/SceneLoader.h"
#include "core/util/JsonExtensions.h"
#include "engine/Json.h"
#include "engine/Math.h"

namespace game {

class ReferencesManager;

enum class LocationType : std::int32_t { RealtyHouse = 0, Work = 1 };

struct LocationViewData {
    std::string LocalizedName;
};

// One location of "GameLocationsData.json": its scene and where things stand in it.
class GameLocationData {
public:
    GameLocationData(game::SceneData sceneData, const engine::Json& entry);

    const game::SceneData& SceneData() const { return m_sceneData; }
    // The prefix of the location's scene records; equal to its key in the table.
    const std::string& Name() const { return m_name; }
    const engine::Vector3& RespawnPosition() const { return m_respawnPosition; }
    const std::vector<float>& FloorsData() const { return m_floorsData; }
    const std::vector<float>& CeilingsData() const { return m_ceilingsData; }
    const game::LocationViewData& LocationViewData() const { return m_locationViewData; }

    // Always the zero vector: locations have no local frame of their own.
    engine::Vector3 ToLocationPosition(const engine::Vector3& position) const;

private:
    friend class GameLocationManager;

    game::SceneData m_sceneData;
    std::string m_name;
    game::LocationViewData m_locationViewData;
    engine::Vector3 m_respawnPosition;
    std::vector<float> m_floorsData;
    std::vector<float> m_ceilingsData;
};

// What switching and forgetting a location needs of the game flow and the save system.
class ILocationServices {
public:
    virtual ~ILocationServices() = default;
    virtual void LoadScene(const std::string& sceneName) = 0;
    virtual void DeleteLocationSaves(const std::string& locationName) = 0;
};

// The table of all game locations, read once, and the location whose scene was last requested.
class GameLocationManager {
public:
    // Reads from ReferencesManager::Instance(); the scene list must be read before.
    GameLocationManager();
    explicit GameLocationManager(const ReferencesManager& references);

    // Not owned; must outlive the manager or be reset to nullptr.
    void SetServices(ILocationServices* services) { m_services = services; }

    // The entry of that key, or nullptr.
    const GameLocationData* FindLocation(std::string_view key) const;
    const JsonDictionary<GameLocationData>& Locations() const { return m_locations; }

    // Makes the location current and has its scene loaded.
    void SwitchLocation(const GameLocationData& location);
    void DeleteLocationSaves(const std::string& locationName);
    const std::optional<GameLocationData>& CurrentLocation() const { return m_currentLocation; }

private:
    void Read(const ReferencesManager& references);

    JsonDictionary<GameLocationData> m_locations;
    std::optional<GameLocationData> m_currentLocation;
    ILocationServices* m_services = nullptr;
};

}  // namespace game
