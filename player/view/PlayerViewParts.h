#pragma once

// The parts of the player view that other folders build: the held-item registry, the room
// tracker and the tap target of common interactive objects. The view finds the first two as
// components on its own object or its children, so the folders that build them only register
// their component types; without them the view runs without held items or room tracking.

namespace game {

class PlayerView;

// The registry of held-item kinds on a child of the player object.
class IPlayerEquipmentView {
public:
    virtual ~IPlayerEquipmentView() = default;
    // Builds the kinds, binds them to their views and equips the empty hands.
    virtual void Init(PlayerView& view) = 0;
    // Ticks the held-item kind that is active.
    virtual void TickActive(float dt) = 0;
    virtual void Dispose() = 0;
};

// Follows which room of the level's house the player stands in.
class IPlayerRoomTracker {
public:
    virtual ~IPlayerRoomTracker() = default;
    virtual void SetPlayer(PlayerView& view) = 0;
    virtual void Tick(float dt) = 0;
};

// A scene object that acts on a tap of the use button: a door opens or closes, a light
// switches. The tap looks for it on the hit collider's own object only.
class ICommonInteractiveObject {
public:
    virtual ~ICommonInteractiveObject() = default;
    virtual void Interact() = 0;
};

}  // namespace game
