/*
 * Finds the room templates for a new house by matching the name of the player's location against
 * the house or work entries of the game data. A missing link anywhere gives an empty result, not
 * an error.
 */
#include "house/house/HouseTemplateSource.h"

#include "core/data/GameDataCatalogue.h"
#include "core/data/LocationTemplates.h"
#include "core/data/WorkQuestTemplates.h"
#include "core/flow/GameModules.h"
#include "core/flow/GameRoot.h"

namespace game {

namespace {

const GameLocationData* CurrentLocation() {
    const GameRoot* root = GameRoot::Instance();
    return root != nullptr ? root->CurrentLocation() : nullptr;
}

}  // namespace

// The entity manager is checked because the location kind is read through it. An empty result
// makes HouseManager leave the rooms fresh.
std::optional<LocationType> CurrentLocationTemplates::CurrentLocationType() const {
    const GameRoot* root = GameRoot::Instance();
    if (root == nullptr || root->EntityManager() == nullptr || CurrentLocation() == nullptr) {
        return std::nullopt;
    }
    return root->EntityManager()->PlayerController().LocationState().CurrentLocationType();
}

// The pointers are the addresses of the templates themselves, so the caller doesn't own them.
std::vector<std::pair<std::string, const RoomTemplate*>> CurrentLocationTemplates::RoomTemplates(
    LocationType type) const {
    std::vector<std::pair<std::string, const RoomTemplate*>> rooms;
    const GameLocationData* location = CurrentLocation();
    if (location == nullptr) {
        return rooms;
    }
    if (type == LocationType::RealtyHouse) {
        for (const auto& [key, house] : GameDataCatalogue::Houses()) {
            if (house->GameLocationName() == location->Name()) {
                for (const RoomTemplate& room : house->RoomTemplates()) {
                    rooms.emplace_back(room.RoomId(), &room);
                }
                // Only the first house with this location name counts, even if its room list is
                // empty.
                break;
            }
        }
    } else if (type == LocationType::Work) {
        for (const auto& [key, work] : GameDataCatalogue::WorkLocations()) {
            if (work->GameLocationName() != location->Name()) {
                continue;
            }
            const auto quest = GameDataCatalogue::WorkQuests().find(work->WorkQuest());
            // A work location whose quest isn't in the catalogue yields no rooms; the search still
            // ends there.
            if (quest != GameDataCatalogue::WorkQuests().end()) {
                for (const WorkQuestRoomTemplate& room : quest->second->RoomTemplates()) {
                    rooms.emplace_back(room.RoomId(), &room.RoomTemplate());
                }
            }
            break;
        }
    }
    return rooms;
}

}  // namespace game
