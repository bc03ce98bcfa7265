#pragma once

#include "engine/Math.h"

namespace engine {
class SceneObject;
}

namespace game {

// The level's lawn as the lawn tools use it.
class ILawnGrass {
public:
    virtual ~ILawnGrass() = default;
    // The object is lawn ground (it carries the lawn-ground marker).
    virtual bool IsLawnGround(const engine::SceneObject& object) const = 0;
    // Trims the overgrown tiles of the 3 x 3 block at the point; whether any tile changed.
    virtual bool TryTrimGrass(const engine::Vector3& point) = 0;
    // Turns the bare tiles of the block at the point into normal grass.
    virtual void Regrow(const engine::Vector3& point) = 0;
};

}  // namespace game
