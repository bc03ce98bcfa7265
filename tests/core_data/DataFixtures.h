#pragma once

#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/data/GameDataCatalogue.h"
#include "core/data/ReferencesManager.h"
#include "core/save/GameSecrets.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "support/LogCapture.h"

namespace game::test {

// Archive entries: file name and text.
using Documents = std::vector<std::pair<std::string, std::string>>;

// The archive that the build packs from data/game/.
inline std::vector<std::uint8_t> PackedArchiveBytes() {
    std::ifstream stream(std::filesystem::path(RENOVATION_GENERATED_DIR) / kDataArchiveResource,
                         std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// A small archive of the given entries, each encrypted with the password by the method.
inline std::vector<std::uint8_t> MakeArchive(
    const Documents& entries, const std::string& password = GameSecrets().archivePassword,
    zip_uint16_t method = ZIP_EM_AES_256) {
    const auto path =
        std::filesystem::temp_directory_path() /
        ("core_data_" + std::to_string(reinterpret_cast<std::uintptr_t>(&entries)) + ".zip");
    int error = 0;
    zip_t* zip = zip_open(path.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& [name, text] : entries) {
        zip_source_t* source = zip_source_buffer(zip, text.data(), text.size(), 0);
        const zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE);
        zip_file_set_encryption(zip, static_cast<zip_uint64_t>(index), method, password.c_str());
    }
    zip_close(zip);
    std::ifstream stream(path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(stream),
                                    std::istreambuf_iterator<char>()};
    std::filesystem::remove(path);
    return bytes;
}

using LogCapture = ::test_support::LogCapture;

// Builds the catalogue anew from a fixture of documents (file name to text), read in a runtime of
// its own (the lookups' services live there).
class FixtureCatalogue {
public:
    explicit FixtureCatalogue(const Documents& documents)
        : m_references(MakeArchive(documents), GameSecrets().archivePassword) {
        GameDataCatalogue::Clear();
        GameDataCatalogue catalogue(m_references);
    }
    ~FixtureCatalogue() { GameDataCatalogue::Clear(); }
    FixtureCatalogue(const FixtureCatalogue&) = delete;
    FixtureCatalogue& operator=(const FixtureCatalogue&) = delete;

    const ReferencesManager& References() const { return m_references; }

private:
    engine::Runtime m_runtime;
    ReferencesManager m_references;
};

}  // namespace game::test
