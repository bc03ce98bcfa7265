#include "core/data/GameDataCatalogue.h"

#include "core/data/ReferencesManager.h"
#include "engine/Log.h"

namespace game {

namespace {
using Json = engine::Json;
using JE = JsonExtensions;

struct Registries {
    std::map<std::string, const ItemBase*, std::less<>> itemsByName;
    std::vector<std::unique_ptr<ItemBase>> items;
    GameDataCatalogue::Registry<WorkQuestTemplate> workQuests;
    GameDataCatalogue::Registry<WorkLocationTemplate> workLocations;
    GameDataCatalogue::Registry<HouseTemplate> houses;
    GameDataCatalogue::Registry<PetTemplate> pets;
};

Registries& All() {
    static Registries registries;
    return registries;
}

// Writing a key that is already present replaces the earlier template.
template <class T>
void Register(GameDataCatalogue::Registry<T>& registry, const std::string& key,
              std::unique_ptr<T> value) {
    registry[key] = std::move(value);
}

void LoadItems(const Json& document) {
    Registries& all = All();
    for (const auto& [groupName, group] : JE::ToDictionary(document)) {
        for (const auto& [entryName, entry] : JE::ToDictionary(group)) {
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
    for (const auto& [questId, quest] : JE::GetDictionary(document, "work_quests")) {
        Register(all.workQuests, questId, std::make_unique<WorkQuestTemplate>(questId, quest));
    }
    for (const auto& [entryName, entry] : JE::GetDictionary(document, "locations")) {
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
    for (const auto& [entryName, entry] : JE::ToDictionary(document)) {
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
    for (const auto& [key, entry] : JE::ToDictionary(document)) {
        Register(All().pets, key, std::make_unique<PetTemplate>(key, entry));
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
    // Items first: every later template resolves its items against the complete registry.
    const Json empty = Json::object();
    LoadItems(references.ReadJson(GameDataFile::Items).value_or(empty));
    LoadWorkQuests(references.ReadJson(GameDataFile::WorkQuestsData).value_or(empty));
    LoadHouses(references.ReadJson(GameDataFile::HousesData).value_or(empty));
    if (const auto schemes = references.ReadJson(GameDataFile::GameColorSchemes);
        schemes && colorSchemes != nullptr) {
        colorSchemes->Init(*schemes);
    }
    LoadPets(references.ReadJson(GameDataFile::PetsData).value_or(empty));
}

const std::map<std::string, const ItemBase*, std::less<>>& GameDataCatalogue::ItemsByName() {
    return All().itemsByName;
}

const std::vector<std::unique_ptr<ItemBase>>& GameDataCatalogue::Items() {
    return All().items;
}

const GameDataCatalogue::Registry<WorkQuestTemplate>& GameDataCatalogue::WorkQuests() {
    return All().workQuests;
}

const GameDataCatalogue::Registry<WorkLocationTemplate>& GameDataCatalogue::WorkLocations() {
    return All().workLocations;
}

const GameDataCatalogue::Registry<HouseTemplate>& GameDataCatalogue::Houses() {
    return All().houses;
}

const GameDataCatalogue::Registry<PetTemplate>& GameDataCatalogue::Pets() {
    return All().pets;
}

void GameDataCatalogue::Clear() {
    All() = Registries{};
}

}  // namespace game
