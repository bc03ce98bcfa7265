/*
 * Converts between RoomController and IItemRoom in both directions, passing null through as null.
 */
#include "house/items/PlacedItems.h"

#include "house/house/RoomController.h"

namespace game {

IItemRoom* ItemRoomOf(RoomController* room) {
    return room;
}

RoomController* RoomControllerOf(IItemRoom* room) {
    return dynamic_cast<RoomController*>(room);
}

}  // namespace game
