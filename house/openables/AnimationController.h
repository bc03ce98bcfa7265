#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/Object.h"

namespace game {

// The named bool parameters that drive an object's animation states. The platform layer has no
// animation controller yet: this keeps the parameters that the game sets, so that the game's
// side is complete; playing the clips belongs to the platform once it has them.
class AnimationController : public engine::Component {
public:
    void SetBool(std::string_view name, bool value) { m_bools[std::string(name)] = value; }
    // False for a parameter never set.
    bool GetBool(std::string_view name) const {
        const auto found = m_bools.find(name);
        return found != m_bools.end() && found->second;
    }

private:
    std::map<std::string, bool, std::less<>> m_bools;
};

}  // namespace game
