// Loading and saving the key-value file (the preferences) of many keys.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/Log.h"
#include "engine/Storage.h"

namespace {

// Writes a store of count integer keys to a new file and returns its path. The process id and the
// count are in the folder's name, so concurrent runs and cases of different sizes keep apart. The
// folder holds nothing else, which lets the callers clean up by removing the file's parent.
std::filesystem::path FileOfKeys(int count) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("bench_kv_" + std::to_string(::getpid()) + "_" + std::to_string(count));
    std::filesystem::create_directories(folder);
    const auto file = folder / "prefs.json";
    engine::KeyValueStore store(file);
    for (int key = 0; key < count; ++key) {
        store.SetInt("key_" + std::to_string(key), key);
    }
    store.Save();
    return file;
}

void BM_LoadKeyValueFile(benchmark::State& state) {
    engine::Log::SetSinkEnabled(false);
    const auto file = FileOfKeys(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new store in each round, so no round profits from keys an earlier one read; its
        // destruction is timed too.
        engine::KeyValueStore store(file);
        benchmark::DoNotOptimize(store.HasKey("key_0"));
    }
    std::filesystem::remove_all(file.parent_path());
}
BENCHMARK(BM_LoadKeyValueFile)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SaveKeyValueFile(benchmark::State& state) {
    engine::Log::SetSinkEnabled(false);
    const auto file = FileOfKeys(static_cast<int>(state.range(0)));
    engine::KeyValueStore store(file);
    int round = 0;
    for (auto _ : state) {
        // The value differs in each round (1, 2, 3...), so there is a changed key to write each
        // time.
        store.SetInt("key_0", ++round);
        benchmark::DoNotOptimize(store.Save());
    }
    std::filesystem::remove_all(file.parent_path());
}
BENCHMARK(BM_SaveKeyValueFile)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
