#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/AssetManager.h"
#include "core/data/GameDataCatalogue.h"
#include "core/data/ReferencesManager.h"
#include "core/flow/Boot.h"
#include "core/flow/GameLocationManager.h"
#include "core/flow/SceneLoader.h"
#include "core/save/GameSecrets.h"
#include "core/save/SaveLoadManager.h"
#include "core_data/DataFixtures.h"
#include "core_save/SaveTestSupport.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Workers.h"
#include "house/LevelItemsManagers.h"
#include "house/grid/TileSurfaceBaker.h"
#include "house/house/HouseManager.h"
#include "house/house/RoomController.h"
#include "ui/WidgetComponents.h"

namespace game::test {

// The scene records of one location.
class FixedLocation : public engine::Trackable, public ISaveLocations {
public:
    explicit FixedLocation(std::string name) : m_name(std::move(name)) {}
    std::optional<std::string> CurrentLocationName() const override { return m_name; }
    std::vector<std::string> LocationKeys() const override { return {m_name}; }

private:
    std::string m_name;
};

// New houses of one location type, from the game data's templates for that location.
class LocationTemplates : public IHouseTemplateSource {
public:
    LocationTemplates(std::string location, LocationType type)
        : m_location(std::move(location)), m_type(type) {}
    std::optional<LocationType> CurrentLocationType() const override { return m_type; }
    std::vector<std::pair<std::string, const RoomTemplate*>> RoomTemplates(
        LocationType type) const override;

private:
    std::string m_location;
    LocationType m_type;
};

// One runtime of the game in a private folder with the shipped game data and a save system, at
// one location of the location table, whose level is loaded on construction. The levels also
// carry components of the layers above the house (the sun's day); registerAbove registers them,
// and without it they load as inert stand-ins, so that a house runtime reads the whole level.
// Every grid is baked again after the load unless grids is Stored, which keeps the grids the
// level file stores.
class LevelRun {
public:
    enum class Grids { Baked, Stored };
    LevelRun(const std::filesystem::path& folder, const std::string& locationKey,
             std::function<void()> registerAbove = {}, Grids grids = Grids::Baked);
    ~LevelRun();
    LevelRun(const LevelRun&) = delete;
    LevelRun& operator=(const LevelRun&) = delete;

    // The house manager of the level, initialised and loaded.
    HouseManager& StartHouse();
    // The house manager of the level, initialised only.
    HouseManager& CreateHouse();
    // Writes every dirty scene record now.
    bool SaveAll();
    SceneComponentSaver& Saver() { return m_saves->GetSceneComponentSaver(); }
    void Step(float dt = 1.0f / 60.0f) { runtime.Step(dt); }

    engine::Runtime runtime;
    const GameLocationData* location = nullptr;
    bool loaded = false;
    HouseManager* house = nullptr;

private:
    std::unique_ptr<ReferencesManager> m_references;
    std::unique_ptr<GameLocationManager> m_locations;
    std::unique_ptr<FixedLocation> m_saveLocation;
    SaveLoadManager* m_saves = nullptr;
};

// Every location key of the shipped location table.
std::vector<std::string> ShippedLocationKeys();
// The location type a location's house is built as: a work location's or an own house's.
LocationType TypeOf(const std::string& locationKey);

}  // namespace game::test
