#pragma once

#include <algorithm>

namespace game {

// The progress of a timed interaction in [0, 1] (1 when the interaction takes no time).

// remaining counts down from interactTime at the tool's rate; the progress is taken before
// remaining stops at 0, so it may pass 1 in the frame that ends the interaction.
inline float RatedProgress(float& remaining, float rate, float interactTime, float dt) {
    remaining -= rate * dt;
    const float progress = interactTime > 0.0f ? 1.0f - remaining / interactTime : 1.0f;
    remaining = std::max(remaining, 0.0f);
    return progress;
}

// remaining counts down at rate 1 from interactTime x coefficient.
inline float TimedProgress(float& remaining, float interactTime, float dt) {
    remaining = std::max(0.0f, remaining - dt);
    return interactTime > 0.0f ? 1.0f - remaining / interactTime : 1.0f;
}

}  // namespace game
