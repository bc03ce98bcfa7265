#pragma once

#include <string_view>

#include "engine/Object.h"

namespace game {

// The transform that a scene or resource file names for a component's field: an empty path is
// the component's own object; otherwise a "/"-separated path of names below the component's own
// object, or failing that below the root of its hierarchy. nullptr when neither holds it.
inline engine::Transform* FindScenePath(const engine::Component& owner, std::string_view path) {
    engine::Transform& own = owner.GetTransform();
    if (path.empty()) {
        return &own;
    }
    if (engine::Transform* below = own.Find(path)) {
        return below;
    }
    return own.Root().Find(path);
}

}  // namespace game
