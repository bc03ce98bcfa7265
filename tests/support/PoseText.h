#pragma once

#include <cstdio>
#include <string>

#include "engine/Object.h"

namespace game::test {

// A transform's world position (to the millimetre) and rotation (Euler angles, to a tenth of a
// degree), for comparing where things stand.
inline std::string Pose(const engine::Transform& transform) {
    const engine::Vector3 p = transform.Position();
    const engine::Vector3 e = transform.EulerAngles();
    char text[96];
    std::snprintf(text, sizeof text, "(%.3f %.3f %.3f / %.1f %.1f %.1f)", p.x, p.y, p.z, e.x, e.y,
                  e.z);
    return text;
}

}  // namespace game::test
