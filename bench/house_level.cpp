// The largest house level of the shipped data (the lakeside house: ten rooms on two storeys).
//
// BM_LoadLargestHouseLevel reads its scene file into objects (meshes, colliders, surfaces,
// bakers, slots) and builds its house: the house manager finds the rooms and, with nothing
// stored, gives every templated surface its finish.
// BM_GameplayFrameInLargestHouse runs the whole game there (a player who saved at the lakeside
// house continues), one frame of play per iteration.
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <typeinfo>

#include "core/data/AssetManager.h"
#include "core/data/GameDataCatalogue.h"
#include "core/data/ReferencesManager.h"
#include "core/flow/Boot.h"
#include "core/flow/GameFlowStates.h"
#include "core/flow/GameRoot.h"
#include "core/flow/MainGameLogic.h"
#include "core/flow/SceneLoader.h"
#include "core/save/GameSecrets.h"
#include "core/save/SaveLoadManager.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Workers.h"
#include "house/LevelItemsManagers.h"
#include "house/house/HouseManager.h"
#include "house/house/RoomController.h"
#include "player/PlayerEntity.h"
#include "screens/GameComposition.h"
#include "shipped_level.h"
#include "ui/WidgetComponents.h"

namespace {

constexpr const char* kLocation = "house_lakeside";

void BM_LoadLargestHouseLevel(benchmark::State& state) {
    bench_level::ShippedData data;
    engine::Runtime& runtime = data.Runtime();
    const game::GameLocationData* location = data.Location(kLocation);
    if (location == nullptr) {
        state.SkipWithError("no lakeside house in the location table");
        return;
    }
    std::size_t rooms = 0;
    for (auto _ : state) {
        if (!runtime.Scenes().LoadScene(location->SceneData().SceneName)) {
            state.SkipWithError("the level does not load");
            return;
        }
        auto* house = runtime.CreateObject("HouseManager")->AddComponent<game::HouseManager>();
        house->Init();
        house->Load();
        rooms = house->Rooms().size();
        benchmark::DoNotOptimize(house->BuildSaveModel());
    }
    state.counters["rooms"] = static_cast<double>(rooms);
}
BENCHMARK(BM_LoadLargestHouseLevel)->Unit(benchmark::kMillisecond);

// The real game in a private folder: boots on construction, quits on destruction.
class Game {
public:
    explicit Game(const std::filesystem::path& folder)
        : m_runtime(engine::RuntimeOptions{"", folder.string(), 2}) {
        game::GameDataCatalogue::Clear();
        game::RegisterGame(m_runtime, game::DefaultGameModules());
        m_booted = m_runtime.Scenes().LoadScene(game::kCoreSceneName);
    }
    ~Game() {
        game::QuitGame(m_runtime);
        m_runtime.Workers().WaitIdle();
    }
    bool Playing() {
        for (int frame = 0; m_booted && frame < 600; ++frame) {
            const auto* logic = game::MainGameLogic::Instance();
            if (logic != nullptr && logic->CurrentStateType() == typeid(game::GameplayState)) {
                return true;
            }
            m_runtime.Step(1.0f / 60.0f);
        }
        return false;
    }
    engine::Runtime& Runtime() { return m_runtime; }

private:
    engine::Runtime m_runtime;
    bool m_booted = false;
};

void BM_GameplayFrameInLargestHouse(benchmark::State& state) {
    engine::Log::SetSinkEnabled(false);
    bench_level::Folder folder;
    {
        // A new game, moved to the lakeside house before it quits and saves.
        Game first(folder.Path());
        if (!first.Playing()) {
            state.SkipWithError("the game does not start");
            return;
        }
        auto& entities =
            dynamic_cast<game::EntityManager&>(*game::GameRoot::Instance()->EntityManager());
        const game::GameLocationData* lakeside =
            game::GameRoot::Instance()->GameLocationManager().FindLocation(kLocation);
        if (lakeside == nullptr) {
            state.SkipWithError("no lakeside house in the location table");
            return;
        }
        entities.Player().SetLocationAndLocalPose(lakeside, lakeside->RespawnPosition(),
                                                  engine::Vector3(0, 0, 0));
        game::GameRoot::Instance()->GameLocationManager().SwitchLocation(*lakeside);
    }
    Game game(folder.Path());
    if (!game.Playing() || game::SceneLoader::Instance() == nullptr ||
        !game::SceneLoader::Instance()->CurrentSceneData() ||
        game::SceneLoader::Instance()->CurrentSceneData()->SceneName != "House3Scene") {
        state.SkipWithError("the game does not continue at the lakeside house");
        return;
    }
    for (auto _ : state) {
        game.Runtime().Step(1.0f / 60.0f);
    }
    engine::Log::SetSinkEnabled(true);
}
BENCHMARK(BM_GameplayFrameInLargestHouse)->Unit(benchmark::kMicrosecond);

}  // namespace
