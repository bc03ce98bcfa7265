/*
 * Loads the shop's item lists from the MoneyShop document into one catalogue shared by the whole
 * program. Init finds the ReferencesManager, so that has to be built first; without one the
 * catalogue stays as it was.
 */
#include "core/data/ShopController.h"

#include "core/data/ReferencesManager.h"
#include "engine/Log.h"

namespace game {

namespace {
game::ShopData& Catalogue() {
    static game::ShopData data;
    return data;
}
}  // namespace

const game::ShopData& ShopController::ShopData() {
    return Catalogue();
}

void ShopController::Init() {
    if (const ReferencesManager* references = ReferencesManager::Instance()) {
        LoadCatalogue(*references);
    }
}

void ShopController::LoadCatalogue(const ReferencesManager& references) {
    game::ShopData& data = Catalogue();
    // Cleared before reading, so a failed load leaves an empty catalogue and not the previous one.
    // References from ShopData() stay valid, but their contents are replaced.
    data = game::ShopData{};
    const auto document = references.ReadJson(GameDataFile::MoneyShop);
    if (!document) {
        return;
    }
    if (!JsonExtensions::HasValue(*document, "placed_products")) {
        engine::Log::Error("Shop catalogue has no placed_products");
        return;
    }
    for (const auto& [category, items] :
         JsonExtensions::GetDictionary(*document, "placed_products")) {
        auto& names = data.ItemsByCategory[category];
        // A category whose value is not an array keeps its key with an empty list.
        for (const auto& item : items.is_array() ? items : engine::Json::array()) {
            names.push_back(JsonExtensions::ToString(item));
            data.PlacedProducts.push_back(&ItemTemplatesProvider::Instance().GetItem(names.back()));
        }
    }
}

}  // namespace game
