#pragma once

namespace game {

// The result of ticking a behaviour-tree node.
enum class BehaviourStatus {
    Success = 0,
    Failure = 1,
    Running = 2,
};

}  // namespace game
