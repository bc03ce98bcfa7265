#include "core/data/GameDataCatalogue.h"

#include <array>
#include <atomic>
#include <mutex>
#include <optional>

#include "core/data/ReferencesManager.h"
#include "engine/Log.h"

namespace game {

namespace {
using Json = engine::Json;

// The parts of the catalogue, each built from one document when it is first asked for.
enum Part : std::size_t { kItems, kWorkQuests, kHouses, kPets, kPartCount };

constexpr std::array<GameDataFile, kPartCount> kPartFiles = {
    GameDataFile::Items, GameDataFile::WorkQuestsData, GameDataFile::HousesData,
    GameDataFile::PetsData};

// A part's document that is not built yet: its text (nullptr when the archive lacked it, which
// was reported when the catalogue was made).
struct Pending {
    bool waiting = false;
    std::shared_ptr<const std::string> text;
};

struct Registries {
    std::map<std::string, const ItemBase*, std::less<>> itemsByName;
    std::vector<std::unique_ptr<ItemBase>> items;
    GameDataCatalogue::Registry<WorkQuestTemplate> workQuests;
    GameDataCatalogue::Registry<WorkLocationTemplate> workLocations;
    GameDataCatalogue::Registry<HouseTemplate> houses;
    GameDataCatalogue::Registry<PetTemplate> pets;
    std::array<Pending, kPartCount> pending;
};

Registries& All() {
    static Registries registries;
    return registries;
}

// Held while a part is built; recursive, since building a part reads the items.
std::recursive_mutex& BuildMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

// Set once a part has nothing left to build: the readers' path without the lock.
std::array<std::atomic<bool>, kPartCount>& Built() {
    static std::array<std::atomic<bool>, kPartCount> built = {true, true, true, true};
    return built;
}

// The members of an object node in document order, read in place; none for anything else. The
// same entries as JsonExtensions::ToDictionary, without copying the document.
const Json::object_t& Members(const Json& node) {
    static const Json::object_t none;
    return node.is_object() ? node.get_ref<const Json::object_t&>() : none;
}

const Json::object_t& MembersAt(const Json& node, std::string_view key) {
    if (!node.is_object()) {
        return Members(node);
    }
    const auto member = node.find(key);
    return member != node.end() ? Members(*member) : Members(Json());
}

// Writing a key that is already present replaces the earlier template.
template <class T>
void Register(GameDataCatalogue::Registry<T>& registry, const std::string& key,
              std::unique_ptr<T> value) {
    registry[key] = std::move(value);
}

void LoadItems(const Json& document) {
    Registries& all = All();
    for (const auto& [groupName, group] : Members(document)) {
        for (const auto& [entryName, entry] : Members(group)) {
            auto item = std::make_unique<ItemBase>(entry);
            if (item->Names().empty()) {
                engine::Log::Error("Item " + groupName + "/" + entryName +
                                   " has no names and cannot be looked up");
            }
            for (const std::string& alias : item->Names()) {
                all.itemsByName[alias] = item.get();
            }
            all.items.push_back(std::move(item));
        }
    }
}

void LoadWorkQuests(const Json& document) {
    Registries& all = All();
    for (const auto& [questId, quest] : MembersAt(document, "work_quests")) {
        Register(all.workQuests, questId, std::make_unique<WorkQuestTemplate>(questId, quest));
    }
    for (const auto& [entryName, entry] : MembersAt(document, "locations")) {
        auto location = std::make_unique<WorkLocationTemplate>(entry);
        if (location->Names().empty()) {
            engine::Log::Error("Work location " + entryName + " has no names, left out");
            continue;
        }
        if (all.workQuests.count(location->WorkQuest()) == 0) {
            engine::Log::Error("Work location " + location->Name() +
                               " names an unknown work quest: " + location->WorkQuest());
        }
        const std::string key = location->Name();
        Register(all.workLocations, key, std::move(location));
    }
}

void LoadHouses(const Json& document) {
    for (const auto& [entryName, entry] : Members(document)) {
        auto house = std::make_unique<HouseTemplate>(entry);
        if (house->Names().empty()) {
            engine::Log::Error("House " + entryName + " has no names, left out");
            continue;
        }
        const std::string key = house->Name();
        Register(All().houses, key, std::move(house));
    }
}

void LoadPets(const Json& document) {
    for (const auto& [key, entry] : Members(document)) {
        Register(All().pets, key, std::make_unique<PetTemplate>(key, entry));
    }
}
}  // namespace

namespace {

void BuildPart(Part part, const Json& document) {
    switch (part) {
        case kItems:
            LoadItems(document);
            break;
        case kWorkQuests:
            LoadWorkQuests(document);
            break;
        case kHouses:
            LoadHouses(document);
            break;
        case kPets:
            LoadPets(document);
            break;
        case kPartCount:
            break;
    }
}

// Builds the part from its document on the first call after the catalogue was made. A call from
// within the part's own build (an item naming another item) sees what is built so far.
void Ensure(Part part) {
    if (Built()[part].load(std::memory_order_acquire)) {
        return;
    }
    std::lock_guard lock(BuildMutex());
    Pending& pending = All().pending[part];
    if (!pending.waiting) {
        return;
    }
    pending.waiting = false;
    const std::shared_ptr<const std::string> text = std::move(pending.text);
    // Items first: every later template resolves its items against the complete registry.
    if (part != kItems) {
        Ensure(kItems);
    }
    const std::optional<Json> document =
        text != nullptr ? ReferencesManager::ParseDocument(kPartFiles[part], *text) : std::nullopt;
    // Read in place: value_or would copy the whole document.
    static const Json kNoDocument = Json::object();
    BuildPart(part, document ? *document : kNoDocument);
    Built()[part].store(true, std::memory_order_release);
}

void EnsureAll() {
    for (std::size_t part = 0; part < kPartCount; ++part) {
        Ensure(static_cast<Part>(part));
    }
}

}  // namespace

GameDataCatalogue::GameDataCatalogue(IColorSchemeRegistry* colorSchemes) {
    if (const ReferencesManager* references = ReferencesManager::Instance()) {
        Load(*references, colorSchemes);
    } else {
        engine::Log::Error("Game data catalogue built before the game data was opened");
    }
}

GameDataCatalogue::GameDataCatalogue(const ReferencesManager& references,
                                     IColorSchemeRegistry* colorSchemes) {
    Load(references, colorSchemes);
}

void GameDataCatalogue::Load(const ReferencesManager& references,
                             IColorSchemeRegistry* colorSchemes) {
    std::lock_guard lock(BuildMutex());
    // What an earlier catalogue left waiting comes first, so that these documents still replace
    // its templates.
    EnsureAll();
    // The documents' texts are taken now (a missing one is reported now); each is parsed and
    // built when its part is first read, and a document that is not valid JSON is reported then.
    for (std::size_t part = 0; part < kPartCount; ++part) {
        Pending& pending = All().pending[part];
        pending.text = references.SharedFile(kPartFiles[part]);
        pending.waiting = true;
        Built()[part].store(false, std::memory_order_release);
    }
    if (const auto schemes = references.ReadJson(GameDataFile::GameColorSchemes);
        schemes && colorSchemes != nullptr) {
        colorSchemes->Init(*schemes);
    }
}

const std::map<std::string, const ItemBase*, std::less<>>& GameDataCatalogue::ItemsByName() {
    Ensure(kItems);
    return All().itemsByName;
}

const std::vector<std::unique_ptr<ItemBase>>& GameDataCatalogue::Items() {
    Ensure(kItems);
    return All().items;
}

const GameDataCatalogue::Registry<WorkQuestTemplate>& GameDataCatalogue::WorkQuests() {
    Ensure(kWorkQuests);
    return All().workQuests;
}

const GameDataCatalogue::Registry<WorkLocationTemplate>& GameDataCatalogue::WorkLocations() {
    Ensure(kWorkQuests);
    return All().workLocations;
}

const GameDataCatalogue::Registry<HouseTemplate>& GameDataCatalogue::Houses() {
    Ensure(kHouses);
    return All().houses;
}

const GameDataCatalogue::Registry<PetTemplate>& GameDataCatalogue::Pets() {
    Ensure(kPets);
    return All().pets;
}

void GameDataCatalogue::Clear() {
    std::lock_guard lock(BuildMutex());
    All() = Registries{};
    for (std::atomic<bool>& built : Built()) {
        built.store(true, std::memory_order_release);
    }
}

}  // namespace game
