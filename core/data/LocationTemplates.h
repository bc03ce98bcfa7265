#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/data/IntRange.h"
#include "core/data/ItemTemplates.h"
#include "core/util/JsonExtensions.h"
#include "core/util/MaskedInt.h"
#include "engine/Json.h"

namespace game {

// The finish a surface of a room starts with.
class SurfaceTemplate : public TemplateBase {
public:
    SurfaceTemplate(std::string surfaceId, const engine::Json& entry);

    const std::string& SurfaceId() const { return m_surfaceId; }
    const ItemBase& SurfaceItem() const { return *m_surfaceItem; }

private:
    std::string m_surfaceId;
    const ItemBase* m_surfaceItem;
};

// How a room of a house or work site is set up: texts, mess, finishes and furniture.
class RoomTemplate : public TemplateBase {
public:
    // Surfaces without a known "surface_item" and furniture naming no item are logged with the
    // room id and left out.
    RoomTemplate(std::string roomId, const engine::Json& entry);

    const std::string& RoomId() const { return m_roomId; }
    const std::string& LocalizedRoomName() const { return m_localizedRoomName; }
    float RoomDirt() const { return m_roomDirt; }
    float RoomGarbage() const { return m_roomGarbage; }
    bool CanCreateWallHoles() const { return m_canCreateWallHoles; }
    const std::string& GarbageType() const { return m_garbageType; }
    const JsonDictionary<SurfaceTemplate>& SurfaceTemplates() const { return m_surfaceTemplates; }
    const JsonDictionary<int>& Furniture() const { return m_furniture; }

private:
    std::string m_roomId;
    std::string m_localizedRoomName;
    float m_roomDirt;
    float m_roomGarbage;
    bool m_canCreateWallHoles;
    std::string m_garbageType;
    JsonDictionary<SurfaceTemplate> m_surfaceTemplates;
    JsonDictionary<int> m_furniture;
};

// Reads the rooms of an object of room id to room entry, in document order.
std::vector<RoomTemplate> ReadRoomTemplates(const engine::Json& rooms);

// A house that can be owned, bought and sold.
class HouseTemplate : public TemplateBase {
public:
    explicit HouseTemplate(const engine::Json& entry);

    const std::string& GameLocationName() const { return m_gameLocationName; }
    bool PlayerIsOwnerByDefault() const { return m_playerIsOwnerByDefault; }
    bool PlayerCanSellIt() const { return m_playerCanSellIt; }
    int StartPrice() const { return m_startPrice; }
    const IntRange& PriceRange() const { return m_priceRange; }
    float MaxComfortCoefficient() const { return m_maxComfortCoefficient; }
    // The comfort at which the price line through (0, start price) and (max comfort, max
    // price) reaches the minimum price. 0 (logged) when the range does not hold the start
    // price below its maximum, where the line is undefined.
    float MinComfortCoefficient() const { return m_minComfortCoefficient; }
    const std::vector<std::string>& Names() const { return m_names; }
    // The first name: the registry key. Empty for an entry without names.
    const std::string& Name() const;
    const std::string& LocalizedName() const { return m_localizedName; }
    const std::string& LocalizedDescription() const { return m_localizedDescription; }
    const std::string& IconName() const { return m_iconName; }
    const std::vector<RoomTemplate>& RoomTemplates() const { return m_roomTemplates; }
    float BackyardGarbageCoefficient() const { return m_backyardGarbageCoefficient; }
    float AutoRemoveGarbageCoefficient() const { return m_autoRemoveGarbageCoefficient; }
    float AutoClearDirtCoefficient() const { return m_autoClearDirtCoefficient; }

private:
    std::string m_gameLocationName;
    bool m_playerIsOwnerByDefault;
    bool m_playerCanSellIt;
    int m_startPrice;
    IntRange m_priceRange;
    float m_maxComfortCoefficient;
    float m_minComfortCoefficient = 0.0f;
    std::vector<std::string> m_names;
    std::string m_localizedName;
    std::string m_localizedDescription;
    std::string m_iconName;
    std::vector<RoomTemplate> m_roomTemplates;
    float m_backyardGarbageCoefficient;
    float m_autoRemoveGarbageCoefficient;
    float m_autoClearDirtCoefficient;
};

// A pet the player can buy, with the item that carries it into a house.
class PetTemplate : public TemplateBase {
public:
    PetTemplate(std::string name, const engine::Json& entry);

    const std::string& Name() const { return m_name; }
    const std::string& PlaceItemName() const { return m_placeItemName; }
    const std::string& PlacePetPrefabName() const { return m_placePetPrefabName; }
    const std::string& LocalizedName() const { return m_localizedName; }
    const std::string& Icon() const { return m_icon; }
    const MaskedInt& Price() const { return m_price; }

private:
    std::string m_name;
    std::string m_placeItemName;
    std::string m_placePetPrefabName;
    std::string m_localizedName;
    std::string m_icon;
    MaskedInt m_price;
};

// A site of paid jobs and the quest it offers.
class WorkLocationTemplate : public TemplateBase {
public:
    explicit WorkLocationTemplate(const engine::Json& entry);

    const std::string& GameLocationName() const { return m_gameLocationName; }
    const std::string& WorkQuest() const { return m_workQuest; }
    const std::vector<std::string>& Names() const { return m_names; }
    const std::string& Name() const;
    const std::string& LocalizedName() const { return m_localizedName; }
    const std::string& LocalizedDescription() const { return m_localizedDescription; }
    const std::string& IconName() const { return m_iconName; }
    float RollChance() const { return m_rollChance; }

private:
    std::string m_gameLocationName;
    std::string m_workQuest;
    std::vector<std::string> m_names;
    std::string m_localizedName;
    std::string m_localizedDescription;
    std::string m_iconName;
    float m_rollChance;
};

}  // namespace game
