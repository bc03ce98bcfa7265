/*
 * Answers repeated blocked-flag checks on one shared grid by logging world changes and
 * remembering, per set of offsets and mask, how far into that log its flags are current. Reported
 * objects become boxes in the log; a check then replays the unseen tail over its kept flags,
 * derives them from a related mask, or asks for everything. Whichever path ran, the result is
 * copied back for the next call.
 */
#include "house/grid/TileRechecks.h"

#include <algorithm>
#include <span>
#include <utility>

#include "engine/Object.h"
#include "engine/physics/Physics.h"
#include "house/grid/TileGrid.h"
#include "house/grid/TileSurfaceBaker.h"

namespace game {

TileRechecks::TileRechecks(TileSurfaceBaker& baker, bool full) : m_baker(baker), m_full(full) {}

void TileRechecks::Changed(const engine::Bounds& region) {
    if (!m_full) {
        m_changes.push_back(region);
        m_added.push_back(0);
    }
}

void TileRechecks::Added(const engine::SceneObject& object) {
    // The entries appended from this index on are this object's, so only their flags turn to 1. In
    // full mode nothing is appended and the range is empty.
    const std::size_t from = m_changes.size();
    Changed(object);
    std::fill(m_added.begin() + static_cast<std::ptrdiff_t>(from), m_added.end(), 1);
}

void TileRechecks::Changed(const engine::SceneObject& object) {
    if (m_full) {
        return;
    }
    for (const engine::Collider* collider :
         object.GetComponentsInChildren<engine::Collider>(true)) {
        engine::Bounds bounds = collider->GetBounds();
        if (collider->Shape() == engine::ColliderShape::Capsule) {
            // Physics widens a capsule to its largest cross scale; the box of the ball that holds
            // every turn and scale of it holds that too.
            bounds.extents =
                engine::Vector3(bounds.extents.x + bounds.extents.y + bounds.extents.z);
        }
        m_changes.push_back(bounds);
        m_added.push_back(0);
    }
}

TileGrid* TileRechecks::Check(float bottomOffset, float offset, int layerMask) {
    if (m_full) {
        ++m_fullChecks;
        return m_baker.Check(bottomOffset, offset, layerMask);
    }
    // Offsets are matched exactly: the same numbers give the same checked space.
    const auto sameSpace = [&](const Kept& k) {
        return k.bottomOffset == bottomOffset && k.offset == offset;
    };
    const auto kept = std::find_if(m_kept.begin(), m_kept.end(), [&](const Kept& k) {
        return sameSpace(k) && k.check.layerMask == layerMask;
    });
    // A kept check means the grid is there: no bake runs here with other offsets than Check's.
    TileGrid* grid = !m_kept.empty() && m_baker.HasGrid() ? m_baker.GetGrid() : nullptr;
    std::vector<char> boxFree;
    if (kept != m_kept.end() && grid != nullptr &&
        grid->Cells().size() == kept->check.blocked.size()) {
        ++m_rechecks;
        // The grid may show another set's flags, so this set's go back first; chunks the recheck
        // skips keep them.
        for (std::size_t i = 0; i < kept->check.blocked.size(); ++i) {
            grid->SetBlocked(static_cast<int>(i), kept->check.blocked[i] != 0);
        }
        boxFree = std::move(kept->check.boxFree);
        // Only changes after this entry's last check count: with seen 3 and flags 0,1,0,1,1 the
        // result is true. An empty tail also gives true.
        const bool onlyAdded =
            std::all_of(m_added.begin() + static_cast<std::ptrdiff_t>(kept->seen), m_added.end(),
                        [](char added) { return added != 0; });
        grid = m_baker.RecheckChunks(bottomOffset, offset, layerMask,
                                     std::span<const engine::Bounds>(m_changes).subspan(kept->seen),
                                     &boxFree, onlyAdded);
    } else {
        // The other entry must have seen every change, since this path passes none on. One mask
        // must contain the other: 3 and 7 qualify, 3 and 5 don't.
        const auto related = std::find_if(m_kept.begin(), m_kept.end(), [&](const Kept& k) {
            const int other = k.check.layerMask;
            return sameSpace(k) && k.seen == m_changes.size() &&
                   ((layerMask & ~other) == 0 || (other & ~layerMask) == 0);
        });
        if (related != m_kept.end() && grid != nullptr) {
            ++m_rechecks;
            grid = m_baker.CheckFromOtherMask(bottomOffset, offset, layerMask, related->check,
                                              boxFree);
        } else {
            ++m_fullChecks;
            grid = m_baker.Check(bottomOffset, offset, layerMask, boxFree);
        }
    }
    if (grid == nullptr) {
        return nullptr;
    }
    // Adding an entry can reallocate the list, so neither iterator may be used after this.
    Kept& entry = kept != m_kept.end() ? *kept : m_kept.emplace_back();
    entry.bottomOffset = bottomOffset;
    entry.offset = offset;
    // The log is never trimmed, so this index stays a valid start for the next tail.
    entry.seen = m_changes.size();
    entry.check.layerMask = layerMask;
    entry.check.boxFree = std::move(boxFree);
    entry.check.blocked.resize(grid->Cells().size());
    for (std::size_t i = 0; i < entry.check.blocked.size(); ++i) {
        entry.check.blocked[i] = grid->Cells()[i].Blocked ? 1 : 0;
    }
    return grid;
}

}  // namespace game
