/*
 * Builds the table of game locations from the locations data file and handles switching between
 * them and deleting their saves. Construction reads the file once through the references manager;
 * lookups then go by key. Scene loading and save deletion are passed on to m_services, and do
 * nothing while it is null.
 */
#include "core/flow/GameLocationManager.h"

#include "core/data/ReferencesManager.h"
#include "engine/Log.h"

namespace game {

namespace {
using Json = engine::Json;
using JE = JsonExtensions;
}  // namespace

GameLocationData::GameLocationData(game::SceneData sceneData, const Json& entry)
    : m_sceneData(std::move(sceneData)),
      m_name(JE::GetString(entry, "name", "")),
      m_locationViewData{
          JE::GetString(JE::GetObject(entry, "location_view_data"), "localized_name", "")},
      m_respawnPosition(JE::GetVector3(entry, "respawn_position")),
      m_floorsData(JE::GetFloatList(entry, "floors_data")),
      m_ceilingsData(JE::GetFloatList(entry, "ceilings_data")) {}

engine::Vector3 GameLocationData::ToLocationPosition(const engine::Vector3& position) const {
    (void)position;
    return engine::Vector3();
}

// Without a references manager the table stays empty, and every lookup gives nullptr.
GameLocationManager::GameLocationManager() {
    if (const ReferencesManager* references = ReferencesManager::Instance()) {
        Read(*references);
    }
}

GameLocationManager::GameLocationManager(const ReferencesManager& references) {
    Read(references);
}

void GameLocationManager::Read(const ReferencesManager& references) {
    const auto document = references.ReadJson(GameDataFile::GameLocationsData);
    if (!document) {
        return;
    }
    // A bad entry is logged and skipped, so the remaining locations still load. For a repeated key
    // the entry already stored wins.
    for (const auto& [key, entry] : JE::ToDictionary(*document)) {
        if (m_locations.count(key) != 0) {
            engine::Log::Error("Already have this location in dict");
            continue;
        }
        auto scene = SceneLoader::GetSceneData(JE::GetString(entry, "scene", ""));
        if (!scene) {
            engine::Log::Error("Location " + key + " names an unlisted scene, left out");
            continue;
        }
        GameLocationData location(std::move(*scene), entry);
        // Records are written under the name and deleted under the key: keep them one text.
        if (location.m_name != key) {
            engine::Log::Error("Location " + key + " has the name \"" + location.m_name +
                               "\", its key used instead");
            location.m_name = key;
        }
        m_locations.emplace(key, std::move(location));
    }
}

// An unknown key gives nullptr. A found location stays owned by the table, so the pointer must not
// outlive this manager.
const GameLocationData* GameLocationManager::FindLocation(std::string_view key) const {
    const auto it = m_locations.find(std::string(key));
    return it == m_locations.end() ? nullptr : &it->second;
}

void GameLocationManager::SwitchLocation(const GameLocationData& location) {
    // Set before the load is requested, so that code run by LoadScene already finds the new
    // location as the current one.
    m_currentLocation = location;
    if (m_services != nullptr) {
        m_services->LoadScene(location.SceneData().SceneName);
    }
}

// Takes the location's name, which Read has made equal to its key.
void GameLocationManager::DeleteLocationSaves(const std::string& locationName) {
    if (m_services != nullptr) {
        m_services->DeleteLocationSaves(locationName);
    }
}

}  // namespace game
