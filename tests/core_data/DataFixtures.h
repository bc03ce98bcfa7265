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

namespace game::test {

// Archive entries: file name and text.
using Documents = std::vector<std::pair<std::string, std::string>>;

// The archive that the build packs from data/game/.
inline std::vector<std::uint8_t> PackedArchiveBytes() {
    std::ifstream stream(std::filesystem::path(RENOVATION_GENERATED_DIR) / kDataArchiveResource,
                         std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// A small archive of the given entries, each encrypted with the password.
inline std::vector<std::uint8_t> MakeArchive(
    const Documents& entries, const std::string& password = GameSecrets().archivePassword) {
    const auto path =
        std::filesystem::temp_directory_path() /
        ("core_data_" + std::to_string(reinterpret_cast<std::uintptr_t>(&entries)) + ".zip");
    int error = 0;
    zip_t* zip = zip_open(path.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& [name, text] : entries) {
        zip_source_t* source = zip_source_buffer(zip, text.data(), text.size(), 0);
        const zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE);
        zip_file_set_encryption(zip, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256,
                                password.c_str());
    }
    zip_close(zip);
    std::ifstream stream(path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(stream),
                                    std::istreambuf_iterator<char>()};
    std::filesystem::remove(path);
    return bytes;
}

// Collects what is logged while it lives, and keeps the console quiet.
class LogCapture {
public:
    LogCapture() {
        engine::Log::SetSinkEnabled(false);
        m_id = engine::Log::AddListener(
            [this](const engine::LogMessage& message) { m_messages.push_back(message); });
    }
    ~LogCapture() {
        engine::Log::RemoveListener(m_id);
        engine::Log::SetSinkEnabled(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Contains(const std::string& text) const {
        for (const auto& message : m_messages) {
            if (message.message.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::size_t Count() const { return m_messages.size(); }

private:
    engine::Log::ListenerId m_id = 0;
    std::vector<engine::LogMessage> m_messages;
};

// Builds the catalogue anew from a fixture of documents (file name to text).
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
    ReferencesManager m_references;
};

}  // namespace game::test
