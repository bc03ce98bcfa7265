/*
 * Turns a house and its two item managers into a flat list of text lines, so that two houses can
 * be compared line by line. Rooms come first and the items outside them last, each collection in
 * the order its owner returns it, so the same contents in another order count as a difference. The
 * caller's pose function decides how exactly transforms are compared.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/Object.h"
#include "house/house/HouseManager.h"
#include "house/house/LevelPieces.h"
#include "house/items/InteriorPlacer.h"
#include "house/items/ItemsManagers.h"
#include "house/mess/DirtySpot.h"
#include "house/mess/GarbageItem.h"
#include "house/mess/WallHole.h"
#include "house/surfaces/InteractiveSurface.h"

namespace game::test {

// Everything the player finds in a house, a line each: every room's finishes, dirt, holes,
// garbage and slots, then the furniture and wall furniture; pose writes each transform.
template <class Pose>
std::vector<std::string> HouseContents(HouseManager& house, FurnitureItemsManager& furniture,
                                       WallFurnitureItemsManager& wall, Pose&& pose) {
    std::vector<std::string> lines;
    for (RoomController* room : house.Rooms()) {
        const std::string id = room->UniqueId() + " ";
        // One generic body serves walls, floors and ceilings; a piece needs only a UniqueId field
        // and a Surface() that gives the applied item.
        const auto finishes = [&](const auto& pieces) {
            for (auto* piece : pieces) {
                lines.push_back(id + piece->UniqueId + " " +
                                piece->Surface()->AppliedItem().Name());
            }
        };
        finishes(room->Walls());
        finishes(room->Floors());
        finishes(room->Ceilings());
        for (DirtySpot* spot : room->DirtySpots()) {
            // The pose text is joined on with no space, so pose must return its own leading
            // separator.
            lines.push_back(id + "dirt " + spot->Record().PrefabName + " " +
                            spot->Record().SurfaceId + pose(spot->GetTransform()));
        }
        for (WallHole* hole : room->WallHoles()) {
            lines.push_back(id + "hole " + hole->Record().PrefabName + " " +
                            hole->Record().SurfaceId + pose(hole->GetTransform()));
        }
        for (GarbageItem* garbage : room->Garbage()) {
            lines.push_back(id + "garbage " + garbage->Record().PrefabName +
                            pose(garbage->GetTransform()));
        }
        // Slots are listed without a pose; only the item each one holds is compared.
        for (InteriorPlacer* slot : room->InteriorPlacers()) {
            lines.push_back(id + "slot " + slot->UniqueId() + " " + slot->PlacedItem().Name());
        }
    }
    // These lines carry no room id, so an item's place shows only in its pose text.
    for (auto* item : furniture.Items()) {
        lines.push_back("furniture " + item->MainItem().Name() + pose(item->GetTransform()));
    }
    for (auto* item : wall.Items()) {
        lines.push_back("wall " + item->MainItem().Name() + pose(item->GetTransform()));
    }
    return lines;
}

}  // namespace game::test
