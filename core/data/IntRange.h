#pragma once

namespace game {

// An integer range read from game data as {"min", "max"}. Whether the ends are included is
// each reader's business.
struct IntRange {
    int Min = 0;
    int Max = 0;

    bool operator==(const IntRange&) const = default;
};

}  // namespace game
