#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/Json.h"
#include "engine/Services.h"

namespace engine {
class Resources;
}

namespace game {

// The twelve documents of the game-data archive.
enum class GameDataFile : std::int32_t {
    Paths = 0,
    MoneyShop = 1,
    GameSettingsPresets = 2,
    ScenesData = 3,
    SpritesData = 4,
    Items = 5,
    StartGameConfiguration = 6,
    HousesData = 7,
    WorkQuestsData = 8,
    GameLocationsData = 9,
    GameColorSchemes = 10,
    PetsData = 11,
};

inline constexpr int kGameDataFileCount = 12;
// The binary resource that holds the archive.
inline constexpr const char* kDataArchiveResource = "data_ref";

// Opens the protected game-data archive once and keeps every document as text.
class ReferencesManager {
public:
    // Reads "data_ref" from the current runtime's resources with the archive password in force.
    ReferencesManager();
    ReferencesManager(const engine::Resources& resources, std::string_view password);
    ReferencesManager(std::span<const std::uint8_t> archive, std::string_view password);
    ~ReferencesManager();
    ReferencesManager(const ReferencesManager&) = delete;
    ReferencesManager& operator=(const ReferencesManager&) = delete;

    // The manager of the current runtime (the first built while it was current and still alive),
    // or nullptr.
    static ReferencesManager* Instance();

    static const std::string& FileName(GameDataFile file);

    // The document's text; nothing (logged) when the archive did not hold it.
    std::optional<std::string> GetFile(GameDataFile file) const;
    // The document parsed; nothing (logged) when it is missing or not valid JSON.
    std::optional<engine::Json> ReadJson(GameDataFile file) const;
    // The document's kept text itself, shared so that it may be parsed after this manager has
    // gone; nullptr (logged as GetFile does) when the archive did not hold it.
    std::shared_ptr<const std::string> SharedFile(GameDataFile file) const;
    // The text parsed as the named document: nothing (logged as ReadJson does) when it is not
    // valid JSON.
    static std::optional<engine::Json> ParseDocument(GameDataFile file, std::string_view text);

    std::size_t DocumentCount() const { return m_documents.size(); }
    // Why the game data can't be used (the archive is missing, can't be opened or read, e.g.
    // under a wrong password, or lacks one of the twelve documents); empty when it is whole.
    // The documents that could be read are kept either way. A missing document is not logged
    // here (the game logs the problem when it starts); the other failures are.
    const std::string& Problem() const { return m_problem; }

private:
    void ReadResource(const engine::Resources& resources, std::string_view password);
    void ReadArchive(std::span<const std::uint8_t> archive, std::string_view password);
    // Logs the message as an error and keeps the first one as the problem.
    void Fail(const std::string& message);

    std::map<std::string, std::shared_ptr<const std::string>, std::less<>> m_documents;
    engine::ScopedService<ReferencesManager> m_registration;
    std::string m_problem;
};

}  // namespace game
