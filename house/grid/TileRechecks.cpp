#include "house/grid/TileRechecks.h"

#include <algorithm>
#include <span>

#include "engine/Object.h"
#include "engine/physics/Physics.h"
#include "house/grid/TileGrid.h"
#include "house/grid/TileSurfaceBaker.h"

namespace game {

TileRechecks::TileRechecks(TileSurfaceBaker& baker, bool full) : m_baker(baker), m_full(full) {}

void TileRechecks::Changed(const engine::Bounds& region) {
    if (!m_full) {
        m_changes.push_back(region);
    }
}

void TileRechecks::Changed(const engine::SceneObject& object) {
    if (m_full) {
        return;
    }
    for (const engine::Collider* collider :
         object.GetComponentsInChildren<engine::Collider>(true)) {
        m_changes.push_back(collider->GetBounds());
    }
}

TileGrid* TileRechecks::Check(float bottomOffset, float offset, int layerMask) {
    if (m_full) {
        ++m_fullChecks;
        return m_baker.Check(bottomOffset, offset, layerMask);
    }
    // Offsets are matched exactly: the same numbers give the same checked space.
    const auto kept = std::find_if(m_kept.begin(), m_kept.end(), [&](const Kept& k) {
        return k.bottomOffset == bottomOffset && k.offset == offset && k.layerMask == layerMask;
    });
    TileGrid* grid = nullptr;
    if (kept == m_kept.end()) {
        ++m_fullChecks;
        grid = m_baker.Check(bottomOffset, offset, layerMask);
    } else {
        ++m_rechecks;
        grid = m_baker.GetGrid();
        if (grid != nullptr && grid->Cells().size() == kept->blocked.size()) {
            for (std::size_t i = 0; i < kept->blocked.size(); ++i) {
                grid->SetBlocked(static_cast<int>(i), kept->blocked[i] != 0);
            }
            grid = m_baker.RecheckChunks(
                bottomOffset, offset, layerMask,
                std::span<const engine::Bounds>(m_changes).subspan(kept->seen));
        } else {
            grid = m_baker.Check(bottomOffset, offset, layerMask);
        }
    }
    if (grid == nullptr) {
        return nullptr;
    }
    Kept& entry = kept == m_kept.end() ? m_kept.emplace_back() : *kept;
    entry.bottomOffset = bottomOffset;
    entry.offset = offset;
    entry.layerMask = layerMask;
    entry.seen = m_changes.size();
    entry.blocked.resize(grid->Cells().size());
    for (std::size_t i = 0; i < entry.blocked.size(); ++i) {
        entry.blocked[i] = grid->Cells()[i].Blocked ? 1 : 0;
    }
    return grid;
}

}  // namespace game
