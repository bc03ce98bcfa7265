/*
 * Turns one JSON item entry into an immutable ItemBase and resolves item names to such templates.
 * ItemBase hands the same entry to each property block, and a block copies its values out, so
 * nothing here keeps a reference to the document. Building is not self-contained: an upgrade block
 * looks up its target through ItemTemplatesProvider, which reads the catalogue's alias map while
 * that map may still be filling. Look-ups that fail end at one shared null template, so callers
 * receive a usable reference and never a null pointer.
 */
#include "core/data/ItemTemplates.h"

#include <array>
#include <utility>

#include "core/data/GameDataCatalogue.h"
#include "engine/Log.h"
#include "engine/Services.h"

namespace game {

namespace {
using Json = engine::Json;
using JE = JsonExtensions;

// The array size must match the number of rows. With a row too few, the last element would be an
// empty name paired with value 0, and an empty text would then parse as Brick.
constexpr std::array<std::pair<std::string_view, SurfaceState>, 7> kSurfaceStates{{
    {"Brick", SurfaceState::Brick},
    {"Putty", SurfaceState::Putty},
    {"Wallpaper", SurfaceState::Wallpaper},
    {"Paint", SurfaceState::Paint},
    {"Tile", SurfaceState::Tile},
    {"Laminat", SurfaceState::Laminat},
    {"Carpet", SurfaceState::Carpet},
}};
constexpr std::array<std::pair<std::string_view, BuildingPart>, 3> kBuildingParts{{
    {"Wall", BuildingPart::Wall},
    {"Ceiling", BuildingPart::Ceiling},
    {"Floor", BuildingPart::Floor},
}};
// Spelled in lower case, unlike the two tables above. The comparison is exact, so "Usable" finds
// no row and ends up as None.
constexpr std::array<std::pair<std::string_view, ItemCategory>, 5> kItemCategories{{
    {"none", ItemCategory::None},
    {"equipable", ItemCategory::Equipable},
    {"usable", ItemCategory::Usable},
    {"construction", ItemCategory::Construction},
    {"groundplaced", ItemCategory::GroundPlaced},
}};

template <class Value, std::size_t N>
std::optional<Value> FindByName(const std::array<std::pair<std::string_view, Value>, N>& table,
                                std::string_view text) {
    for (const auto& [name, value] : table) {
        if (name == text) {
            return value;
        }
    }
    return std::nullopt;
}

// The object under key when the entry holds the key (a null value reads as an empty block).
const Json* FindBlock(const Json& entry, std::string_view key) {
    if (!entry.is_object()) {
        return nullptr;
    }
    const auto it = entry.find(key);
    // The pointer leads into the caller's document and is good only as long as that document
    // lives.
    return it == entry.end() ? nullptr : &*it;
}
}  // namespace

std::optional<SurfaceState> ParseSurfaceState(std::string_view text) {
    return FindByName(kSurfaceStates, text);
}

std::optional<BuildingPart> ParseBuildingPart(std::string_view text) {
    return FindByName(kBuildingParts, text);
}

ItemCategory ParseItemCategory(std::string_view text) {
    return FindByName(kItemCategories, text).value_or(ItemCategory::None);
}

// The fallbacks for the texts, flags, slot size and scene count repeat the member defaults in the
// header, so change both together. DefaultSpawnPrefab is not read from the entry and keeps its
// header value.
ItemBaseProperties::ItemBaseProperties(const Json& entry)
    : LocalizedName(JE::GetString(entry, "localized_name", "")),
      LocalizedType(JE::GetString(entry, "localized_type", "common")),
      LocalizedDescription(JE::GetString(entry, "localized_description", "common")),
      Icon(JE::GetString(entry, "icon", "")),
      CategoryIcon(JE::GetString(entry, "category_icon", "")),
      ItemCategory(ParseItemCategory(JE::GetString(entry, "item_category", ""))),
      ItemsInPackage(JE::GetIntDictionary(entry, "items_in_package")),
      DamagePoints(JE::GetFloat(entry, "damage_points", 0.0f)),
      ShopPrice(JE::GetInt(entry, "shop_price", 0)),
      SoftCurrencyPrice(JE::GetInt(entry, "soft_currency_price", 0)),
      ComfortCoefficient(JE::GetFloat(entry, "comfort", 0.0f)),
      IsStackable(JE::GetBool(entry, "is_stackable", false)),
      IsUsedUnderwater(JE::GetBool(entry, "is_used_underwater", false)),
      MaxInSlot(JE::GetInt(entry, "max_in_slot", 1)),
      HaveInventory(JE::GetBool(entry, "have_inventory", false)),
      StorageTemplateName(JE::GetString(entry, "storage_prefab_name", "")),
      MaxCountOnScene(JE::GetInt(entry, "max_count_on_scene", -1)) {
    // Read by hand because a text fallback would lose the difference between a missing key and "".
    // A value that is not a string, such as 5 or null, counts as missing.
    if (const Json* type = FindBlock(entry, "item_controller_type"); type && type->is_string()) {
        ItemControllerType = type->get<std::string>();
    }
}

ItemPrefabsProperties::ItemPrefabsProperties(const Json& entry) {
    if (const Json* block = FindBlock(entry, "prefabs_properties")) {
        Initialized = true;
        Prefab = JE::GetString(*block, "prefab", "");
        InHandPrefab = JE::GetString(*block, "in_hand_prefab", "");
        TemplatePrefab = JE::GetString(*block, "template_prefab", "");
    }
}

ItemSurfaceProperties::ItemSurfaceProperties(const Json& entry, std::string_view itemName) {
    const Json* block = FindBlock(entry, "surface_properties");
    if (block == nullptr) {
        return;
    }
    const std::string typeName = JE::GetString(*block, "surface_type", "");
    // Checked before anything is stored, so a rejected block keeps all its defaults, material
    // included. A missing "surface_type" arrives here as "" and is rejected and logged as well.
    const auto type = ParseSurfaceState(typeName);
    if (!type) {
        engine::Log::Error("Item " + std::string(itemName) + ": unknown surface type \"" +
                           typeName + "\", surface properties ignored");
        return;
    }
    Initialized = true;
    SurfaceType = *type;
    const Json& color = JE::GetArray(*block, "color");
    // A missing or empty colour stays white silently; [1, 0, 0] has three elements, so it is
    // logged and stays white too.
    if (color.size() == 4) {
        Color = JE::GetColor(*block, "color");
    } else if (!color.empty()) {
        engine::Log::Error("Item " + std::string(itemName) +
                           ": a colour needs four numbers, white used");
    }
    Material = JE::GetString(*block, "material", "");
    for (const std::string& partName : JE::GetStringList(*block, "building_part")) {
        if (const auto part = ParseBuildingPart(partName)) {
            BuildingParts.push_back(*part);
        } else {
            engine::Log::Error("Item " + std::string(itemName) + ": unknown building part \"" +
                               partName + "\" left out");
        }
    }
}

ItemFurnitureProperties::ItemFurnitureProperties(const Json& entry) {
    if (const Json* block = FindBlock(entry, "furniture_properties")) {
        Initialized = true;
        FloorRequirement = JE::GetString(*block, "floor_requirement", "");
        SinglePlace = JE::GetBool(*block, "single_place", false);
    }
}

ItemUpgradeProperties::ItemUpgradeProperties(const Json& entry) {
    if (const Json* block = FindBlock(entry, "upgrade_data")) {
        Initialized = true;
        // While the items are loading, this look-up re-enters the catalogue on the same thread and
        // sees only items registered earlier. If B upgrades A, A must load before B; otherwise B
        // keeps the null template for good and a warning is logged. The pointer also stays with
        // the item found now, even if a later item takes over that alias.
        m_itemToUpgrade = &ItemTemplatesProvider::Instance().GetItem(
            JE::GetString(*block, "item_to_upgrade", ""));
        UpgradeLevel = JE::GetInt(*block, "upgrade_level", 0);
    }
}

const ItemBase& ItemUpgradeProperties::ItemToUpgrade() const {
    // The pointer is null only when the entry had no upgrade block, since a failed look-up already
    // stored the null template's address.
    return m_itemToUpgrade != nullptr ? *m_itemToUpgrade : ItemBase::NullTemplate();
}

ItemDecorationMaterialsProperties::ItemDecorationMaterialsProperties(const Json& entry) {
    if (const Json* block = FindBlock(entry, "decore_properties")) {
        Initialized = true;
        MaterialName = JE::GetString(*block, "material", "");
    }
}

ItemHandyToolsProperties::ItemHandyToolsProperties(const Json& entry) {
    if (const Json* block = FindBlock(entry, "handy_tool_properties")) {
        Initialized = true;
        // Initialized is already true here even if the coefficient is missing, so 0 can mean
        // either absent or given as 0.
        InteractionCoefficient = JE::GetFloat(*block, "interaction_coefficient", 0.0f);
    }
}

ItemPlacerProperties::ItemPlacerProperties(const Json& entry) {
    if (const Json* block = FindBlock(entry, "placer_properties")) {
        Initialized = true;
        // Kept as free text with no check against known types, so a misspelt type passes without a
        // log line.
        PlacerType = JE::GetString(*block, "placer_type", "");
        PlaceTime = JE::GetFloat(*block, "default_place_time", 0.0f);
    }
}

ItemBackyardProperties::ItemBackyardProperties(const Json& entry) {
    if (const Json* block = FindBlock(entry, "backyard_properties")) {
        Initialized = true;
        CanPlaceOnGroundSurfaces = JE::GetBool(*block, "can_place_on_ground_surfaces", false);
        IsGroundSurface = JE::GetBool(*block, "is_ground_surface", false);
    }
}

// m_names has to stay declared before m_surfaceProperties, because Name() is called here to label
// that block's errors. The last member parses the base properties a second time, so GetProperties
// and BaseProperties return equal values at different addresses.
ItemBase::ItemBase(const Json& entry)
    : m_names(JE::GetStringList(entry, "names")),
      m_baseProperties(entry),
      m_prefabsProperties(entry),
      m_surfaceProperties(entry, Name()),
      m_furnitureProperties(entry),
      m_upgradeProperties(entry),
      m_decorationMaterialsProperties(entry),
      m_handyToolsProperties(entry),
      m_placerProperties(entry),
      m_backyardProperties(entry),
      m_registeredBaseProperties(std::in_place, entry) {}

// m_registeredBaseProperties stays empty, which is why GetProperties gives nullptr for this
// template.
ItemBase::ItemBase(NullTag) : m_names{"ItemBaseNull"} {}

const ItemBase& ItemBase::NullTemplate() {
    // IsNull compares addresses with this one object, so a copy of it would no longer count as
    // null.
    static const ItemBase instance{NullTag{}};
    return instance;
}

const std::string& ItemBase::Name() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    return m_names.empty() ? none : m_names.front();
}

bool ItemBase::IsSameItem(const ItemBase& other) const {
    if (IsNull() || other.IsNull()) {
        return false;
    }
    // The test is one-sided. With names {"Saw", "OldSaw"} here and {"OldSaw"} in other, the result
    // is true; with the sides swapped, "Saw" is not among {"OldSaw"} and it is false. An item
    // without names matches nothing, not even itself.
    for (const std::string& name : m_names) {
        if (name == other.Name()) {
            return true;
        }
    }
    return false;
}

// The provider holds no state of its own; the templates live in the process-wide catalogue, so
// every instance gives the same answers.
ItemTemplatesProvider& ItemTemplatesProvider::Instance() {
    return engine::ServiceRegistry::OfCurrentRuntimeOrDetached("ItemTemplatesProvider")
        .GetOrCreate<ItemTemplatesProvider>();
}

const ItemBase& ItemTemplatesProvider::GetItem(std::string_view name) const {
    if (!name.empty()) {
        // The first call after a catalogue is made may parse and build all items here. An empty
        // name skips this step but is still warned about below.
        const auto& items = GameDataCatalogue::ItemsByName();
        if (const auto it = items.find(name); it != items.end()) {
            // The reference stays good until GameDataCatalogue::Clear destroys the templates.
            return *it->second;
        }
    }
    if (name != "ItemBaseNull") {
        engine::Log::Warning("Item not found : " + std::string(name));
    }
    return ItemBase::NullTemplate();
}

}  // namespace game
