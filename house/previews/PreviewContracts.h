#pragma once

#include <string>

#include "engine/Math.h"
#include "engine/physics/Physics.h"

namespace engine {
class Transform;
}

// What the placement previews need of the folders around them, each as a small interface that
// the owning folder implements: the placed items (house), the player's ray and the
// player's work (later folders, registered as services of the runtime).

namespace game {

class ItemBase;
class RoomController;

enum class PlacedItemKind { Furniture, WallFurniture, Ceiling, SurfacePlacing, Backyard, Door };

// A placed item as the previews see it when they aim at it: the surface preview stands items on
// furniture, wall furniture and doors; the backyard preview stands them on ground-like items.
// Implemented by the placed-item components on their own scene object.
class IPlacedItemSupport {
public:
    virtual ~IPlacedItemSupport() = default;
    virtual PlacedItemKind PlacedKind() const = 0;
    // The item's room (for a door or window: the room of its slot); nullptr for none.
    virtual RoomController* SupportRoom() const = 0;
    // Backyard items only: the item is ground itself (a deck).
    virtual bool IsGroundSurface() const { return false; }
};

// A movable placed item as a preview creates or moves it.
class IPreviewPlacedItem : public IPlacedItemSupport {
public:
    virtual const ItemBase& PlacedMainItem() const = 0;
    // The item's Init: set up a newly placed item, announcing nothing. Backyard items ignore room.
    virtual void InitPlaced(const ItemBase& item, bool isFree, RoomController* room) = 0;
    // The item's MoveTo: ends a move at the pose (world position, world Euler angles).
    virtual void MoveToPose(const engine::Vector3& position, const engine::Vector3& eulerAngles,
                            RoomController* room) = 0;
    // Sends the kind's Placed message on its update channel (backyard items: "ItemPlaced").
    virtual void AnnouncePlaced() = 0;
    // The UniqueId of the item's room; empty when it stands in none.
    virtual std::string ParentRoomId() const = 0;
};

// The player's ray from the centre of the screen (the player's world-interaction controller
// registers one as a service of its runtime).
class IScreenCentreRay {
public:
    virtual ~IScreenCentreRay() = default;
    virtual bool RaycastFromScreenCentre(engine::RaycastHit& hit, float distance, int layerMask,
                                         engine::QueryTriggerInteraction triggers) const = 0;
};

// The player's work as the previews ask it (registered by the work folder as a service).
class IPlacementWork {
public:
    virtual ~IPlacementWork() = default;
    virtual bool HasCurrentWork() const = 0;
    // Whether the running work quest supplies the item; false without a quest.
    virtual bool IsItemSuppliedByJob(const ItemBase& item) const = 0;
};

}  // namespace game
