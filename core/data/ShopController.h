#pragma once

#include <string>
#include <vector>

#include "core/data/ItemTemplates.h"
#include "core/util/JsonExtensions.h"
#include "engine/Object.h"

namespace game {

class ReferencesManager;

// The item shop's catalogue: item names per shop category and every listed item's template,
// both in document order.
struct ShopData {
    JsonDictionary<std::vector<std::string>> ItemsByCategory;
    // One entry per listed name (an item listed twice is here twice); never null, unknown
    // names give the null template.
    std::vector<const ItemBase*> PlacedProducts;
};

// Reads "placed_products" of "MoneyShop.json" into the shared ShopData at start-up.
class ShopController : public engine::Component {
public:
    // The catalogue of the last load; empty before.
    static const game::ShopData& ShopData();

    // Loads the catalogue from ReferencesManager::Instance().
    void Init();
    static void LoadCatalogue(const ReferencesManager& references);
};

}  // namespace game
