// The game's start-up to its first gameplay frame, and one frame of the idle level.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>

#include <unistd.h>

#include "core/data/GameDataCatalogue.h"
#include "core/flow/Boot.h"
#include "core/flow/MainGameLogic.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "screens/GameComposition.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMaxBootFrames = 600;

std::filesystem::path FreshFolder() {
    static int counter = 0;
    auto path = std::filesystem::temp_directory_path() /
                ("bench_boot_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

bool InGameplay() {
    const game::MainGameLogic* logic = game::MainGameLogic::Instance();
    return logic != nullptr && logic->CurrentStateType() == typeid(game::GameplayState);
}

// A booted game in its own folder; removed with the folder at the end.
struct Game {
    std::filesystem::path folder = FreshFolder();
    std::unique_ptr<engine::Runtime> runtime;

    // Boots and steps to the first gameplay frame; false when the level did not start.
    bool BootToGameplay() {
        game::GameDataCatalogue::Clear();
        runtime = std::make_unique<engine::Runtime>(engine::RuntimeOptions{"", folder.string(), 2});
        game::RegisterGame(*runtime, game::DefaultGameModules());
        if (!runtime->Scenes().LoadScene(game::kCoreSceneName)) {
            return false;
        }
        for (int frame = 0; frame < kMaxBootFrames && !InGameplay(); ++frame) {
            runtime->Step(kFrame);
        }
        runtime->Step(kFrame);
        return InGameplay();
    }
    ~Game() {
        if (runtime) {
            game::QuitGame(*runtime);
        }
        runtime.reset();
        std::filesystem::remove_all(folder);
    }
};

void BM_BootToFirstGameplayFrame(benchmark::State& state) {
    engine::Log::SetSinkEnabled(false);
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<Game>();
        state.ResumeTiming();
        const bool started = game->BootToGameplay();
        state.PauseTiming();
        game.reset();  // The quit and the folder clean-up are not part of the figure.
        state.ResumeTiming();
        if (!started) {
            state.SkipWithError("the level did not start");
            break;
        }
    }
    engine::Log::SetSinkEnabled(true);
}
BENCHMARK(BM_BootToFirstGameplayFrame)->Unit(benchmark::kMillisecond);

void BM_IdleGameplayFrame(benchmark::State& state) {
    engine::Log::SetSinkEnabled(false);
    {
        Game game;
        if (!game.BootToGameplay()) {
            state.SkipWithError("the level did not start");
        } else {
            for (auto _ : state) {
                game.runtime->Step(kFrame);
            }
        }
    }
    engine::Log::SetSinkEnabled(true);
}
BENCHMARK(BM_IdleGameplayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
