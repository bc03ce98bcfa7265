#pragma once

// The parts of the player view that other folders build. The view finds the room tracker as a
// component on its own object or its children, so the folder that builds it only registers its
// component type; without it the view runs without room tracking. The tap's targets are the
// house's ICommonInteractiveObject.

#include "house/interaction/InteractionContract.h"

namespace game {

class PlayerView;

// Follows which room of the level's house the player stands in.
class IPlayerRoomTracker {
public:
    virtual ~IPlayerRoomTracker() = default;
    virtual void SetPlayer(PlayerView& view) = 0;
    virtual void Tick(float dt) = 0;
};

}  // namespace game
