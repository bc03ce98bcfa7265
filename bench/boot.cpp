// The game's start-up to its first gameplay frame, as a new game (no saves) and continuing a saved
// one, beside the reference of extracting the data archive's entries with bare libzip from an
// unprotected copy; then frames of the idle level: one frame, and the distribution of 60,000
// frames (1,000 s of play, so about 33 autosave passes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <unistd.h>

#include "archive_copies.h"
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

// The measured boot, apart from the untimed first run of the continue case (for profiles).
[[gnu::noinline]] bool TimedBoot(Game& game) {
    bool started = game.BootToGameplay();
    benchmark::DoNotOptimize(started);  // Keeps the call out of tail position, so it has a frame.
    return started;
}

void BM_LibzipExtractUnprotectedCopy(benchmark::State& state) {
    const bench::Bytes& bytes = bench::CopyProtectedWith(ZIP_EM_NONE);
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench::LibzipExtractAll(bytes));
    }
}
BENCHMARK(BM_LibzipExtractUnprotectedCopy)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// range(0) 0: a new game in an empty folder; 1: continuing the game a first run saved there.
void BM_BootToFirstGameplayFrame(benchmark::State& state) {
    engine::Log::SetSinkEnabled(false);
    const bool continuing = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<Game>();
        if (continuing) {
            const bool saved = game->BootToGameplay();
            game::QuitGame(*game->runtime);
            game->runtime.reset();
            if (!saved) {
                state.SkipWithError("the first run did not start");
                break;
            }
        }
        state.ResumeTiming();
        const bool started = TimedBoot(*game);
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
// CPU time of the main thread, then of the whole process (the new game's first save is written
// on the workers while the level starts).
BENCHMARK(BM_BootToFirstGameplayFrame)
    ->ArgName("continue")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BootToFirstGameplayFrame)
    ->ArgName("continue")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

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

// 60,000 idle frames with the game's autosave running; counters in microseconds of wall time.
void BM_IdleGameplayFrameDistribution(benchmark::State& state) {
    engine::Log::SetSinkEnabled(false);
    constexpr std::size_t kFrames = 60000;
    std::vector<double> frames;
    frames.reserve(kFrames);
    {
        Game game;
        if (!game.BootToGameplay()) {
            state.SkipWithError("the level did not start");
        } else {
            for (auto _ : state) {
                frames.clear();
                for (std::size_t i = 0; i < kFrames; ++i) {
                    const auto start = std::chrono::steady_clock::now();
                    game.runtime->Step(kFrame);
                    const std::chrono::duration<double, std::micro> took =
                        std::chrono::steady_clock::now() - start;
                    frames.push_back(took.count());
                }
            }
        }
    }
    if (!frames.empty()) {
        std::sort(frames.begin(), frames.end());
        state.counters["median_us"] = frames[frames.size() / 2];
        state.counters["p99_us"] = frames[frames.size() * 99 / 100];
        state.counters["worst_us"] = frames.back();
    }
    engine::Log::SetSinkEnabled(true);
}
BENCHMARK(BM_IdleGameplayFrameDistribution)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
