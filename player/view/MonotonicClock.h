#pragma once

#include <functional>

namespace engine {
class Runtime;
}

namespace game {

// Seconds on a clock that never runs backwards; only differences between two readings mean
// anything. The tap rule and the respawn limit measure with it, so a change of the device's
// date or time zone can neither fake a tap nor block a respawn.
using MonotonicClock = std::function<double()>;

// The frame loop's unscaled clock of the runtime: monotonic, unaffected by the time scale, and
// stepped with the frames, so scripted runs measure the same every time.
MonotonicClock FrameClock(const engine::Runtime& runtime);

}  // namespace game
