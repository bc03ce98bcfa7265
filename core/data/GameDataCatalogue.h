#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/data/ItemTemplates.h"
#include "core/data/LocationTemplates.h"
#include "core/data/WorkQuestTemplates.h"
#include "core/util/JsonExtensions.h"
#include "engine/Json.h"

namespace game {

class ReferencesManager;

// The colour-scheme registry that takes "GameColorSchemes.json" whole.
class IColorSchemeRegistry {
public:
    virtual ~IColorSchemeRegistry() = default;
    virtual void Init(const engine::Json& document) = 0;
};

// Process-wide registries of the read-only templates of the game data. Built once at start-up
// from the archive's documents; afterwards everyone reads them and nobody changes them.
class GameDataCatalogue {
public:
    template <class T>
    using Registry = JsonDictionary<std::unique_ptr<T>>;

    // Loads from ReferencesManager::Instance(); the colour schemes go to `colorSchemes` when
    // one is given.
    explicit GameDataCatalogue(IColorSchemeRegistry* colorSchemes = nullptr);
    explicit GameDataCatalogue(const ReferencesManager& references,
                               IColorSchemeRegistry* colorSchemes = nullptr);

    // Every alias of every item; a later item takes over an alias from an earlier one.
    static const std::map<std::string, const ItemBase*, std::less<>>& ItemsByName();
    // Every item in load order, also those reachable under no alias.
    static const std::vector<std::unique_ptr<ItemBase>>& Items();
    // By quest id.
    static const Registry<WorkQuestTemplate>& WorkQuests();
    // By first name, in document order.
    static const Registry<WorkLocationTemplate>& WorkLocations();
    static const Registry<HouseTemplate>& Houses();
    // By pet key.
    static const Registry<PetTemplate>& Pets();

    // Drops every template, so that a fresh load starts empty. Templates handed out before
    // are gone afterwards; only for a complete reload (tests).
    static void Clear();

private:
    void Load(const ReferencesManager& references, IColorSchemeRegistry* colorSchemes);
};

}  // namespace game
