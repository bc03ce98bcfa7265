#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/util/JsonExtensions.h"
#include "core/util/MaskedInt.h"
#include "engine/Json.h"
#include "engine/Math.h"

namespace game {

enum class SurfaceState : std::int32_t {
    Brick = 0,
    Putty = 1,
    Wallpaper = 2,
    Paint = 3,
    Tile = 4,
    Laminat = 5,
    Carpet = 6
};
enum class BuildingPart : std::int32_t { Wall = 0, Ceiling = 1, Floor = 2 };
enum class ItemCategory : std::int32_t {
    None = 0,
    Equipable = 1,
    Usable = 2,
    Construction = 3,
    GroundPlaced = 4
};

// Exact, case-sensitive member names; nothing for any other text.
std::optional<SurfaceState> ParseSurfaceState(std::string_view text);
std::optional<BuildingPart> ParseBuildingPart(std::string_view text);
// "equipable", "usable", "construction", "groundplaced"; anything else is None.
ItemCategory ParseItemCategory(std::string_view text);

// Root of the read-only data templates.
class TemplateBase {
protected:
    TemplateBase() = default;
    ~TemplateBase() = default;
};

class ItemPropertiesBase {};

// The property blocks of an item entry. Templates hand them out as const references only, so
// their fields are read-only to every reader. `Initialized` tells whether the block's key was
// present in the entry; an absent block keeps every default.

struct ItemBaseProperties : ItemPropertiesBase {
    ItemBaseProperties() = default;
    explicit ItemBaseProperties(const engine::Json& entry);

    std::string LocalizedName;
    std::string LocalizedType = "common";
    std::string LocalizedDescription = "common";
    std::string Icon;
    std::string CategoryIcon;
    std::string DefaultSpawnPrefab = "default_world_item_prefab";
    ::game::ItemCategory ItemCategory = ItemCategory::None;
    JsonDictionary<int> ItemsInPackage;
    float DamagePoints = 0.0f;
    MaskedInt ShopPrice;
    MaskedInt SoftCurrencyPrice;
    // Absent when the entry names no held-item controller (not the same as an empty text).
    std::optional<std::string> ItemControllerType;
    float ComfortCoefficient = 0.0f;
    bool IsStackable = false;
    bool IsUsedUnderwater = false;
    int MaxInSlot = 1;
    bool HaveInventory = false;
    std::string StorageTemplateName;
    int MaxCountOnScene = -1;
};

struct ItemPrefabsProperties {
    ItemPrefabsProperties() = default;
    explicit ItemPrefabsProperties(const engine::Json& entry);

    bool Initialized = false;
    std::string Prefab;
    std::string InHandPrefab;
    std::string TemplatePrefab;
};

struct ItemSurfaceProperties : ItemPropertiesBase {
    ItemSurfaceProperties() = default;
    // A block whose "surface_type" names no surface state stays uninitialised (logged with
    // itemName); unknown building parts are left out and a colour of the wrong length is white.
    ItemSurfaceProperties(const engine::Json& entry, std::string_view itemName);

    bool Initialized = false;
    engine::Color Color{1.0f, 1.0f, 1.0f, 1.0f};
    std::string Material;
    SurfaceState SurfaceType = SurfaceState::Brick;
    std::vector<BuildingPart> BuildingParts;
};

struct ItemFurnitureProperties {
    ItemFurnitureProperties() = default;
    explicit ItemFurnitureProperties(const engine::Json& entry);

    bool Initialized = false;
    // When not empty, the item stands only on floors of this floor type.
    std::string FloorRequirement;
    bool SinglePlace = false;
};

class ItemBase;

struct ItemUpgradeProperties {
    ItemUpgradeProperties() = default;
    // Resolves "item_to_upgrade" against the items registered so far.
    explicit ItemUpgradeProperties(const engine::Json& entry);

    // The null template when unresolved.
    const ItemBase& ItemToUpgrade() const;

    bool Initialized = false;
    int UpgradeLevel = 0;

private:
    const ItemBase* m_itemToUpgrade = nullptr;
};

struct ItemDecorationMaterialsProperties {
    ItemDecorationMaterialsProperties() = default;
    explicit ItemDecorationMaterialsProperties(const engine::Json& entry);

    bool Initialized = false;
    std::string MaterialName;
};

struct ItemHandyToolsProperties {
    ItemHandyToolsProperties() = default;
    explicit ItemHandyToolsProperties(const engine::Json& entry);

    bool Initialized = false;
    float InteractionCoefficient = 0.0f;
};

struct ItemPlacerProperties {
    ItemPlacerProperties() = default;
    explicit ItemPlacerProperties(const engine::Json& entry);

    bool Initialized = false;
    // Door and window slots accept only items of their own placer type.
    std::string PlacerType;
    float PlaceTime = 0.0f;
};

struct ItemBackyardProperties {
    ItemBackyardProperties() = default;
    explicit ItemBackyardProperties(const engine::Json& entry);

    bool Initialized = false;
    bool CanPlaceOnGroundSurfaces = false;
    bool IsGroundSurface = false;
};

// One item of "Items.json": its aliases and its property blocks. Built once at start-up by the
// catalogue and never changed.
class ItemBase : public TemplateBase {
public:
    explicit ItemBase(const engine::Json& entry);

    // The one shared template that every failed look-up returns. It is a real object: its name
    // is "ItemBaseNull" and all its blocks are empty, so readers that forget to test for it
    // read defaults.
    static const ItemBase& NullTemplate();
    bool IsNull() const { return this == &NullTemplate(); }

    const std::vector<std::string>& Names() const { return m_names; }
    // The first name; empty for an entry without names.
    const std::string& Name() const;
    // False when either side is the null template; otherwise whether this template's names hold
    // the other's first name.
    bool IsSameItem(const ItemBase& other) const;

    const ItemBaseProperties& BaseProperties() const { return m_baseProperties; }
    const ItemPrefabsProperties& PrefabsProperties() const { return m_prefabsProperties; }
    const ItemSurfaceProperties& SurfaceProperties() const { return m_surfaceProperties; }
    const ItemFurnitureProperties& FurnitureProperties() const { return m_furnitureProperties; }
    const ItemUpgradeProperties& UpgradeProperties() const { return m_upgradeProperties; }
    const ItemDecorationMaterialsProperties& DecorationMaterialsProperties() const {
        return m_decorationMaterialsProperties;
    }
    const ItemHandyToolsProperties& HandyToolsProperties() const { return m_handyToolsProperties; }
    const ItemPlacerProperties& PlacerProperties() const { return m_placerProperties; }
    const ItemBackyardProperties& BackyardProperties() const { return m_backyardProperties; }

    // The block registered by type: only ItemBaseProperties is, as a separate copy of the base
    // properties; every other type (and the null template) gives nullptr.
    template <class T>
    const T* GetProperties() const {
        if constexpr (std::is_same_v<T, ItemBaseProperties>) {
            return m_registeredBaseProperties ? &*m_registeredBaseProperties : nullptr;
        } else {
            return nullptr;
        }
    }

private:
    struct NullTag {};
    explicit ItemBase(NullTag);

    std::vector<std::string> m_names;
    ItemBaseProperties m_baseProperties;
    ItemPrefabsProperties m_prefabsProperties;
    ItemSurfaceProperties m_surfaceProperties;
    ItemFurnitureProperties m_furnitureProperties;
    ItemUpgradeProperties m_upgradeProperties;
    ItemDecorationMaterialsProperties m_decorationMaterialsProperties;
    ItemHandyToolsProperties m_handyToolsProperties;
    ItemPlacerProperties m_placerProperties;
    ItemBackyardProperties m_backyardProperties;
    std::optional<ItemBaseProperties> m_registeredBaseProperties;
};

// Resolves item names through the catalogue's alias registry.
class ItemTemplatesProvider {
public:
    static ItemTemplatesProvider& Instance();

    // The template of that name or alias; the null template otherwise, with the warning
    // "Item not found : " and the name (no warning for "ItemBaseNull" itself).
    const ItemBase& GetItem(std::string_view name) const;
};

}  // namespace game
