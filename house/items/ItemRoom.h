#pragma once

#include <string>
#include <string_view>

// What placed items and their managers need of the house's rooms: a room's id, and the room of
// an id. The house model implements both; its rooms are components, so items hold them through
// weak handles and a destroyed room reads as none.

namespace game {

class IItemRoom {
public:
    virtual ~IItemRoom() = default;
    // The id that save records and house events name the room by.
    virtual std::string UniqueId() const = 0;
};

// The house of the current level, registered as a service of its runtime
// (engine::CurrentService<IItemRoomFinder>()).
class IItemRoomFinder {
public:
    virtual ~IItemRoomFinder() = default;
    // The room with that id; nullptr when no room has it.
    virtual IItemRoom* FindRoom(std::string_view uniqueId) const = 0;
};

// The room's id, or the empty string for none.
inline std::string RoomIdOf(const IItemRoom* room) {
    return room != nullptr ? room->UniqueId() : std::string();
}

}  // namespace game
