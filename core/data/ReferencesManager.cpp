/*
 * Extracts the game-data archive into memory while the manager is constructed and serves its
 * documents by GameDataFile value afterwards. The constructors differ in where the bytes come
 * from, but meet in ReadArchive, which fills m_documents and m_problem. Failures do not throw:
 * they are recorded in m_problem, and a lookup of an absent document returns nothing. Lookups go
 * through SharedFile, and parsing through ParseDocument.
 */
#include "core/data/ReferencesManager.h"

#include <array>

#include "core/save/GameSecrets.h"
#include "engine/Archive.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"

namespace game {

namespace {

// Indexed by the value of GameDataFile, so the order must follow the enum: HousesData is 7 and
// finds the eighth name. A new document needs an enum value, a name here and a higher
// kGameDataFileCount; with too few names the array would end in empty strings.
const std::array<std::string, kGameDataFileCount> kFileNames = {
    "Paths.json",
    "MoneyShop.json",
    "GameSettingsPresets.json",
    "ScenesData.json",
    "SpritesData.json",
    "Items.json",
    "StartGameConfiguration.json",
    "HousesData.json",
    "WorkQuestsData.json",
    "GameLocationsData.json",
    "GameColorSchemes.json",
    "PetsData.json",
};

// Only a UTF-8 mark at the very start is removed; other text comes back unchanged.
std::string WithoutByteOrderMark(std::string text) {
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.erase(0, 3);
    }
    return text;
}
}  // namespace

// Registration comes after reading, so the documents are in place before the manager can be found
// through Instance(). It also happens when reading failed, which lets callers ask for Problem().
ReferencesManager::ReferencesManager() {
    if (engine::Runtime* runtime = engine::Runtime::Current()) {
        ReadResource(runtime->GetResources(), GameSecrets::Current().archivePassword);
    } else {
        Fail("Game data archive needs a running runtime: " + std::string(kDataArchiveResource));
    }
    m_registration.Register(engine::ServiceRegistry::OfCurrentRuntime(), *this);
}

ReferencesManager::ReferencesManager(const engine::Resources& resources,
                                     std::string_view password) {
    ReadResource(resources, password);
    m_registration.Register(engine::ServiceRegistry::OfCurrentRuntime(), *this);
}

// The bytes are needed only during this call, since the documents are kept as strings of their
// own.
ReferencesManager::ReferencesManager(std::span<const std::uint8_t> archive,
                                     std::string_view password) {
    ReadArchive(archive, password);
    m_registration.Register(engine::ServiceRegistry::OfCurrentRuntime(), *this);
}

ReferencesManager::~ReferencesManager() = default;

ReferencesManager* ReferencesManager::Instance() {
    return engine::CurrentService<ReferencesManager>();
}

const std::string& ReferencesManager::FileName(GameDataFile file) {
    static const std::string unknown;
    // A negative value turns into a very large index here, so the one comparison below covers both
    // ends of the range.
    const auto index = static_cast<std::size_t>(file);
    return index < kFileNames.size() ? kFileNames[index] : unknown;
}

void ReferencesManager::ReadResource(const engine::Resources& resources,
                                     std::string_view password) {
    // This local owns the bytes that ReadArchive sees as a span, so it has to live until that call
    // returns.
    const auto bytes = resources.LoadBytes(kDataArchiveResource);
    if (!bytes) {
        Fail("Game data archive not found: " + std::string(kDataArchiveResource));
        return;
    }
    ReadArchive(*bytes, password);
}

void ReferencesManager::Fail(const std::string& message) {
    engine::Log::Error(message);
    // The first failure stays as the problem, as later ones may only follow from it: an entry that
    // cannot be extracted is also a document that is lacking.
    if (m_problem.empty()) {
        m_problem = message;
    }
}

void ReferencesManager::ReadArchive(std::span<const std::uint8_t> bytes,
                                    std::string_view password) {
    std::string error;
    const auto archive = engine::Archive::Open(bytes, &error);
    if (!archive) {
        Fail("Game data archive cannot be opened: " + error);
        return;
    }
    // Entry by entry: a later entry of the same name replaces the earlier text. An entry that
    // can't be extracted is reported and the others are still read.
    for (std::size_t index = 0; index < archive->EntryCount(); ++index) {
        auto data = archive->Extract(index, password);
        if (!data) {
            Fail("Game data archive cannot be read: " + archive->LastError());
            continue;
        }
        m_documents[*archive->EntryName(index)] =
            std::make_shared<const std::string>(WithoutByteOrderMark(std::move(*data)));
    }
    // Not logged here: a tool or a test may read an archive of a few documents. The game
    // reports the problem when it starts.
    for (const std::string& name : kFileNames) {
        // Only the first absent name is recorded, and only if no earlier failure was.
        if (!m_documents.contains(name) && m_problem.empty()) {
            m_problem = "Game data archive lacks a document: " + name;
        }
    }
}

std::shared_ptr<const std::string> ReferencesManager::SharedFile(GameDataFile file) const {
    const std::string& name = FileName(file);
    const auto it = m_documents.find(name);
    if (it == m_documents.end()) {
        engine::Log::Error("Reference not found in loaded files: " + name);
        return nullptr;
    }
    return it->second;
}

// Hands out a copy of the whole text; SharedFile avoids that copy.
std::optional<std::string> ReferencesManager::GetFile(GameDataFile file) const {
    const auto text = SharedFile(file);
    return text != nullptr ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<engine::Json> ReferencesManager::ReadJson(GameDataFile file) const {
    // Parsed from the kept text in place, without a copy of it.
    const auto text = SharedFile(file);
    if (text == nullptr) {
        return std::nullopt;
    }
    return ParseDocument(file, *text);
}

// Uses no state of the manager, so text obtained from SharedFile can be parsed without one.
// Invalid JSON shows as a discarded value, which is turned into an empty result here.
std::optional<engine::Json> ReferencesManager::ParseDocument(GameDataFile file,
                                                             std::string_view text) {
    engine::Json json = engine::ParseJson(text);
    if (json.is_discarded()) {
        engine::Log::Error("Game data is not valid JSON: " + FileName(file));
        return std::nullopt;
    }
    return json;
}

}  // namespace game
