// Opening the game-data archive and building the catalogue from it, beside extracting the same
// entries with libzip alone from an unprotected copy of the archive (the reference).
//
// The two ways to a fast open, side by side on copies of the same entries: AES-protected entries
// (a PBKDF2 derivation per entry) and traditionally protected ones, each extracted on the calling
// thread and in parallel on four workers. CPU time is the whole process's, so the workers' share
// counts.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "archive_copies.h"
#include "core/data/GameDataCatalogue.h"
#include "core/data/ReferencesManager.h"
#include "engine/Archive.h"
#include "engine/Json.h"
#include "engine/Workers.h"

namespace {

using bench::ArchiveBytes;
using bench::Bytes;
using bench::CopyProtectedWith;
using bench::Password;

void BM_LibzipExtractUnprotectedCopy(benchmark::State& state) {
    const Bytes& bytes = CopyProtectedWith(ZIP_EM_NONE);
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench::LibzipExtractAll(bytes));
    }
}
BENCHMARK(BM_LibzipExtractUnprotectedCopy)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The game's open: the packed archive "data_ref" read into the references manager.
void BM_OpenArchive(benchmark::State& state) {
    for (auto _ : state) {
        game::ReferencesManager references(ArchiveBytes(), Password());
        benchmark::DoNotOptimize(references.DocumentCount());
    }
}
BENCHMARK(BM_OpenArchive)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_OpenArchiveAndBuildCatalogue(benchmark::State& state) {
    for (auto _ : state) {
        game::ReferencesManager references(ArchiveBytes(), Password());
        game::GameDataCatalogue::Clear();
        game::GameDataCatalogue catalogue(references);
        // Every registry read, so that every document is parsed and built.
        benchmark::DoNotOptimize(game::GameDataCatalogue::Items().size() +
                                 game::GameDataCatalogue::WorkLocations().size() +
                                 game::GameDataCatalogue::Houses().size() +
                                 game::GameDataCatalogue::Pets().size());
    }
    game::GameDataCatalogue::Clear();
}
BENCHMARK(BM_OpenArchiveAndBuildCatalogue)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// range(0): the protection (1 traditional, 2 AES-256); range(1): 0 on this thread, else the number
// of worker jobs, each opening the archive on its own and extracting every n-th entry.
void BM_ExtractProtectedCopy(benchmark::State& state) {
    const zip_uint16_t method = state.range(0) == 1 ? ZIP_EM_TRAD_PKWARE : ZIP_EM_AES_256;
    const Bytes& bytes = CopyProtectedWith(method);
    const auto jobs = static_cast<std::size_t>(state.range(1));
    engine::WorkerPool workers(4);
    for (auto _ : state) {
        if (jobs == 0) {
            benchmark::DoNotOptimize(engine::Archive::Open(bytes)->ExtractAll(Password()));
            continue;
        }
        std::atomic<std::size_t> total{0};
        for (std::size_t job = 0; job < jobs; ++job) {
            workers.Run([&bytes, &total, job, jobs](const engine::CancelToken&) {
                const auto archive = engine::Archive::Open(bytes);
                for (std::size_t i = job; i < archive->EntryCount(); i += jobs) {
                    total += archive->Extract(i, Password())->size();
                }
            });
        }
        workers.WaitIdle();
        workers.DrainCompletions();
        benchmark::DoNotOptimize(total.load());
    }
}
BENCHMARK(BM_ExtractProtectedCopy)
    ->ArgNames({"protection", "jobs"})
    ->Args({1, 0})
    ->Args({1, 4})
    ->Args({2, 0})
    ->Args({2, 4})
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The texts parsed at boot: every game-data document, and the main level's scene file.
const std::vector<std::string>& BootTexts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> all;
        const game::ReferencesManager references(ArchiveBytes(), Password());
        for (int index = 0; index < game::kGameDataFileCount; ++index) {
            all.push_back(references.GetFile(static_cast<game::GameDataFile>(index)).value_or(""));
        }
        std::ifstream scene(std::filesystem::path(RENOVATION_GENERATED_DIR) / "scenes" /
                            "BaseHouseScene.json");
        std::stringstream text;
        text << scene.rdbuf();
        all.push_back(text.str());
        return all;
    }();
    return texts;
}

// range(0): 0 the library's parser, 1 the game's (engine::ParseJson).
void BM_ParseBootDocuments(benchmark::State& state) {
    const bool game = state.range(0) == 1;
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& text : BootTexts()) {
            const engine::Json document =
                game ? engine::ParseJson(text) : engine::Json::parse(text, nullptr, false);
            benchmark::DoNotOptimize(document.size());
            bytes += text.size();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_ParseBootDocuments)->ArgName("game")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
