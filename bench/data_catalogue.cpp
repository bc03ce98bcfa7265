// Opening the game-data archive and building the catalogue from it, beside extracting the same
// archive with libzip alone.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/data/GameDataCatalogue.h"
#include "core/data/ReferencesManager.h"
#include "core/save/GameSecrets.h"
#include "engine/Log.h"

namespace {

const std::vector<std::uint8_t>& ArchiveBytes() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::ifstream stream(
            std::filesystem::path(RENOVATION_GENERATED_DIR) / game::kDataArchiveResource,
            std::ios::binary);
        return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(stream),
                                         std::istreambuf_iterator<char>()};
    }();
    return bytes;
}

// Reference: every entry of the archive decrypted into memory with bare libzip calls.
void BM_LibzipExtractAll(benchmark::State& state) {
    const auto& bytes = ArchiveBytes();
    const std::string& password = game::GameSecrets::Current().archivePassword;
    for (auto _ : state) {
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, nullptr);
        zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, nullptr);
        std::size_t total = 0;
        char buffer[16384];
        for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
            zip_file_t* file =
                zip_fopen_index_encrypted(zip, static_cast<zip_uint64_t>(i), 0, password.c_str());
            zip_int64_t read = 0;
            while ((read = zip_fread(file, buffer, sizeof buffer)) > 0) {
                total += static_cast<std::size_t>(read);
            }
            zip_fclose(file);
        }
        zip_discard(zip);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_LibzipExtractAll)->Unit(benchmark::kMillisecond);

void BM_OpenArchive(benchmark::State& state) {
    const std::string& password = game::GameSecrets::Current().archivePassword;
    for (auto _ : state) {
        game::ReferencesManager references(ArchiveBytes(), password);
        benchmark::DoNotOptimize(references.DocumentCount());
    }
}
BENCHMARK(BM_OpenArchive)->Unit(benchmark::kMillisecond);

void BM_OpenArchiveAndBuildCatalogue(benchmark::State& state) {
    const std::string& password = game::GameSecrets::Current().archivePassword;
    for (auto _ : state) {
        game::ReferencesManager references(ArchiveBytes(), password);
        game::GameDataCatalogue::Clear();
        game::GameDataCatalogue catalogue(references);
        benchmark::DoNotOptimize(game::GameDataCatalogue::Items().size());
    }
    game::GameDataCatalogue::Clear();
}
BENCHMARK(BM_OpenArchiveAndBuildCatalogue)->Unit(benchmark::kMillisecond);

}  // namespace
