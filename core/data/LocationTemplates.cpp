/*
 * Builds template objects for rooms, houses, pets and work locations from parsed JSON, filling
 * their fields in the constructors. A house reads its rooms through ReadRoomTemplates, which makes
 * one RoomTemplate per entry, and a room in turn makes its surfaces. A missing key takes the
 * default given at its read, so construction carries on. Item names of surfaces are resolved
 * through ItemTemplatesProvider while the surface is built and are not looked up again later.
 */
#include "core/data/LocationTemplates.h"

#include <cmath>
#include <utility>

#include "engine/Log.h"

namespace game {

namespace {
using Json = engine::Json;
using JE = JsonExtensions;

// The result is a reference, so the empty case needs a static string that outlives the call.
// Otherwise it points into the caller's list and holds only while that list is alive and
// unchanged.
const std::string& FirstName(const std::vector<std::string>& names) {
    static const std::string none;
    return names.empty() ? none : names.front();
}

}  // namespace

// An unknown name gives the null template (the provider warns).
SurfaceTemplate::SurfaceTemplate(std::string surfaceId, const Json& entry)
    : m_surfaceId(std::move(surfaceId)),
      m_surfaceItem(&ItemTemplatesProvider::Instance().GetItem(
          JE::GetString(entry, "surface_item", "ItemBaseNull"))) {}

RoomTemplate::RoomTemplate(std::string roomId, const Json& entry)
    : m_roomId(std::move(roomId)),
      m_localizedRoomName(JE::GetString(entry, "room_name_localized", "room_default_name")),
      m_roomDirt(JE::GetFloat(entry, "room_dirt", 0.0f)),
      m_roomGarbage(JE::GetFloat(entry, "room_garbage", 0.0f)),
      m_canCreateWallHoles(JE::GetBool(entry, "can_spawn_wall_holes", false)),
      m_garbageType(JE::GetString(entry, "garbage_type", "live_room_garbage")) {
    for (const auto& [surfaceId, surface] : JE::GetDictionary(entry, "surfaces")) {
        // A surface must name its finish; one without "surface_item" cannot be set up.
        if (!JE::HasValue(surface, "surface_item")) {
            // The message uses m_roomId because the roomId argument was already moved from in the
            // initializer list.
            engine::Log::Error("Room " + m_roomId + ": surface " + surfaceId +
                               " has no surface_item, left out");
            continue;
        }
        // A surface with an unknown item name still gets here and keeps the null template. Only a
        // missing value is caught above, before SurfaceTemplate's own default could stand in for
        // it.
        m_surfaceTemplates.emplace(surfaceId, SurfaceTemplate(surfaceId, surface));
    }
    // Names are kept as they are; an unknown one resolves to the null template where used.
    for (const auto& [itemName, count] : JE::GetIntDictionary(entry, "furniture")) {
        m_furniture.emplace(itemName, int{count});
    }
}

std::vector<RoomTemplate> ReadRoomTemplates(const Json& rooms) {
    std::vector<RoomTemplate> result;
    for (const auto& [roomId, room] : JE::ToDictionary(rooms)) {
        result.emplace_back(roomId, room);
    }
    return result;
}

// The body derives the minimum comfort from the prices and maximum comfort read in the list. A
// negative max_comfort_coefficient loses its sign, so -0.5 is kept as 0.5.
HouseTemplate::HouseTemplate(const Json& entry)
    : m_gameLocationName(JE::GetString(entry, "game_location_name", "")),
      m_playerIsOwnerByDefault(JE::GetBool(entry, "player_is_owner_by_default", false)),
      m_playerCanSellIt(JE::GetBool(entry, "player_can_sell_it", true)),
      m_startPrice(JE::GetInt(entry, "start_price", 0)),
      m_priceRange(JE::GetIntRange(entry, "price_range", 0, 1)),
      m_maxComfortCoefficient(std::fabs(JE::GetFloat(entry, "max_comfort_coefficient", 1.0f))),
      m_names(JE::GetStringList(entry, "names")),
      m_localizedName(JE::GetString(entry, "localized_name", "")),
      m_localizedDescription(JE::GetString(entry, "localized_description", "")),
      m_iconName(JE::GetString(entry, "icon_name", "")),
      m_roomTemplates(ReadRoomTemplates(JE::GetObject(entry, "room_templates"))),
      m_backyardGarbageCoefficient(JE::GetFloat(entry, "backyard_garbage_coefficient", 1.0f)),
      m_autoRemoveGarbageCoefficient(JE::GetFloat(entry, "auto_remove_garbage_coefficient", 0.0f)),
      m_autoClearDirtCoefficient(JE::GetFloat(entry, "auto_clear_dirt_coefficient", 0.0f)) {
    // The formula has no value where the range's maximum is the start price; the bound stays 0
    // there instead of becoming infinite or not a number.
    if (m_priceRange.Max != m_startPrice) {
        // Price rises by above / maximum comfort per unit of comfort. With start price 100, range
        // 80 to 140 and maximum comfort 2, below is 20 and above is 40, which gives -(2 * 20) / 40
        // = -1; at 20 per unit, comfort -1 is where the price reaches 80.
        const auto below = static_cast<float>(m_startPrice - m_priceRange.Min);
        const auto above = static_cast<float>(m_priceRange.Max - m_startPrice);
        m_minComfortCoefficient = -(m_maxComfortCoefficient * below) / above;
    } else {
        // Name() works this early because m_names was filled in the initializer list.
        engine::Log::Error("House " + Name() +
                           ": price_range max equals start_price, minimum comfort 0");
    }
}

const std::string& HouseTemplate::Name() const {
    return FirstName(m_names);
}

// The name is handed in by the caller, whereas houses and work locations take theirs from the
// entry's list of names.
PetTemplate::PetTemplate(std::string name, const Json& entry)
    : m_name(std::move(name)),
      m_placeItemName(JE::GetString(entry, "place_item_name", "")),
      m_placePetPrefabName(JE::GetString(entry, "place_pet_prefab_name", "")),
      m_localizedName(JE::GetString(entry, "localized_name", "")),
      m_icon(JE::GetString(entry, "icon", "")),
      m_price(JE::GetInt(entry, "price", 0)) {}

WorkLocationTemplate::WorkLocationTemplate(const Json& entry)
    : m_gameLocationName(JE::GetString(entry, "game_location_name", "")),
      m_workQuest(JE::GetString(entry, "work_quest", "")),
      m_names(JE::GetStringList(entry, "names")),
      m_localizedName(JE::GetString(entry, "localized_name", "")),
      m_localizedDescription(JE::GetString(entry, "localized_description", "")),
      m_iconName(JE::GetString(entry, "icon_name", "")),
      m_rollChance(JE::GetFloat(entry, "roll_chance", 0.0f)) {}

const std::string& WorkLocationTemplate::Name() const {
    return FirstName(m_names);
}

}  // namespace game
