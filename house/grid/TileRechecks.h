#pragma once

#include <cstddef>
#include <vector>

#include "engine/Math.h"
#include "house/grid/TileSurfaceBaker.h"

namespace engine {
class SceneObject;
}  // namespace engine

namespace game {

class TileGrid;

// The checks of one baker's grid while objects are spawned next to it, kept by offsets and mask.
// The first check with a set of offsets and a mask runs in full; a later one with the same set
// puts back the flags that check left, whatever was written into the grid since, and asks
// physics again only for the chunks near the changes reported since, so its flags are those a
// full check would give. The caller reports every change to the world's colliders between its
// checks; one left out leaves the flags near it as they were. Each set keeps its flags and what
// the box over each chunk gave, so a recheck asks only the boxes and capsules a change reaches,
// and a first check whose mask holds or lies within the mask of an up-to-date check with the
// same offsets asks only what that one leaves open. With full set, every check runs
// in full (the reference the targeted checks are compared with).
//
// For one step of work on a grid that nothing bakes again in the meantime.
class TileRechecks {
public:
    explicit TileRechecks(TileSurfaceBaker& baker, bool full = false);

    // Something came, went or moved inside the box (world).
    void Changed(const engine::Bounds& region);
    // The object's colliders and those below it, enabled or not, where they stand now.
    void Changed(const engine::SceneObject& object);
    // The same for an object that has just come, where nothing of it stood before: while only
    // such objects come, a recheck leaves what was blocked blocked.
    void Added(const engine::SceneObject& object);

    TileGrid* Check(float bottomOffset, float offset, int layerMask);

    // How many checks ran in full and how many asked only near changes or from another mask.
    int FullChecks() const { return m_fullChecks; }
    int Rechecks() const { return m_rechecks; }

private:
    struct Kept {
        float bottomOffset = 0.0f;
        float offset = 0.0f;
        std::size_t seen = 0;
        TileSurfaceBaker::KeptCheck check;
    };

    TileSurfaceBaker& m_baker;
    bool m_full;
    std::vector<engine::Bounds> m_changes;
    // Per change: whether it is of an object that came.
    std::vector<char> m_added;
    std::vector<Kept> m_kept;
    int m_fullChecks = 0;
    int m_rechecks = 0;
};

}  // namespace game
