// Generating the largest new house of the shipped data (the lakeside house, ten rooms on two
// storeys): each iteration loads its level with grids baked, then times the house's load with
// nothing stored, which generates every templated room: finishes, doors, furniture, wall
// furniture, dirt, holes, heaps and loose garbage, with a fixed seed. The second benchmark builds
// the same house through the same steps with every grid check asking about every cell, the
// reference the rechecks near spawned objects are measured against.
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "core/data/AssetManager.h"
#include "core/data/GameDataCatalogue.h"
#include "core/data/LocationTemplates.h"
#include "core/data/ReferencesManager.h"
#include "core/flow/Boot.h"
#include "core/flow/GameLocationManager.h"
#include "core/flow/LevelManager.h"
#include "core/flow/SceneLoader.h"
#include "core/save/GameSecrets.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "house/LevelItemsManagers.h"
#include "house/grid/TileSurfaceBaker.h"
#include "house/house/HouseGenerator.h"
#include "house/house/HouseManager.h"
#include "house/house/RoomController.h"
#include "shipped_level.h"
#include "ui/WidgetComponents.h"

namespace {

constexpr const char* kLocation = "house_lakeside";

// The location's room templates, as a new own house there takes them.
class LakesideTemplates : public game::IHouseTemplateSource {
public:
    std::optional<game::LocationType> CurrentLocationType() const override {
        return game::LocationType::RealtyHouse;
    }
    std::vector<std::pair<std::string, const game::RoomTemplate*>> RoomTemplates(
        game::LocationType) const override {
        std::vector<std::pair<std::string, const game::RoomTemplate*>> rooms;
        for (const auto& [key, house] : game::GameDataCatalogue::Houses()) {
            if (house->GameLocationName() == kLocation) {
                for (const game::RoomTemplate& room : house->RoomTemplates()) {
                    rooms.emplace_back(room.RoomId(), &room);
                }
            }
        }
        return rooms;
    }
};

void GenerateLargestHouse(benchmark::State& state, bool fullChecks) {
    bench_level::ShippedData data;
    engine::Runtime& runtime = data.Runtime();
    const game::GameLocationData* location = data.Location(kLocation);
    if (location == nullptr) {
        state.SkipWithError("no lakeside house in the location table");
        return;
    }
    std::size_t mess = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!runtime.Scenes().LoadScene(location->SceneData().SceneName)) {
            state.SkipWithError("the level does not load");
            return;
        }
        for (game::TileSurfaceBaker* baker : runtime.FindObjectsOfType<game::TileSurfaceBaker>()) {
            baker->Bake();
        }
        auto* house = runtime.CreateObject("HouseManager")->AddComponent<game::HouseManager>();
        house->SetTemplateSource(std::make_unique<LakesideTemplates>());
        house->Init();
        engine::Random::Seed(1234u);
        state.ResumeTiming();
        if (!fullChecks) {
            house->Load();
        } else {
            for (game::RoomController* room : house->Rooms()) {
                room->InitFresh();
            }
            const game::LevelManager* level = game::LevelManager::Instance();
            game::HouseGenerator generator(
                engine::Random::Global(),
                level != nullptr ? level->ObjectPoolController() : nullptr);
            generator.SetFullChecks(true);
            const LakesideTemplates templates;
            for (const auto& [roomId, roomTemplate] :
                 templates.RoomTemplates(game::LocationType::RealtyHouse)) {
                if (game::RoomController* room = house->FindRoom(roomId)) {
                    generator.GenerateRoom(*room, *roomTemplate, false);
                }
            }
            house->DestroySpawnBlockers();
        }
        state.PauseTiming();
        mess = 0;
        for (game::RoomController* room : house->Rooms()) {
            mess += static_cast<std::size_t>(room->DirtCount() + room->HoleCount() +
                                             room->GarbageCount());
        }
        state.ResumeTiming();
    }
    state.counters["mess_objects"] = static_cast<double>(mess);
}

void BM_GenerateLargestHouse(benchmark::State& state) {
    GenerateLargestHouse(state, false);
}
BENCHMARK(BM_GenerateLargestHouse)->Unit(benchmark::kMillisecond);

void BM_GenerateLargestHouseFullChecks(benchmark::State& state) {
    GenerateLargestHouse(state, true);
}
BENCHMARK(BM_GenerateLargestHouseFullChecks)->Unit(benchmark::kMillisecond);

}  // namespace
