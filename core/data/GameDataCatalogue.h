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

// Process-wide registries of the read-only templates of the game data. Making a catalogue takes
// the archive's documents; each registry is built from its document when it is first read (the
// items before any other), so a boot parses only what it uses. A document that is missing is
// reported when the catalogue is made, one that is not valid JSON when its registry is first
// read; either leaves that registry empty. Once built, everyone reads the registries and nobody
// changes them; the first read may come from any thread.
class GameDataCatalogue {
public:
    template <class T>
    using Registry = JsonDictionary<std::unique_ptr<T>>;

    // Takes the documents of ReferencesManager::Instance(); the colour schemes go to
    // `colorSchemes` at once when one is given. The documents' texts are kept by the catalogue,
    // so the references manager may go before the registries are read.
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
