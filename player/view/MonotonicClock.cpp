/*
 * Wraps a runtime's unscaled time in a callable; the runtime, captured by reference, must outlive
 * it.
 */
#include "player/view/MonotonicClock.h"

#include "engine/Runtime.h"

namespace game {

MonotonicClock FrameClock(const engine::Runtime& runtime) {
    return [&runtime] { return runtime.GetTime().UnscaledTime(); };
}

}  // namespace game
