#pragma once

// A uniform grid over the query tree's item boxes, for the short rays and small overlaps that
// most queries are. A query there reads only the cells it passes, so its cost follows its own
// size and not the number of items; longer or larger queries go to the tree.
//
// Cells are cubes sized from the items themselves; each holds, in one run of a flat array, the
// boxes (and slots) of the items whose boxes reach it. Items too large for a few cells, boxes
// that are not finite and items that moved into other cells since the build are kept in a short
// side list that every query tests. Once that list is long the grid asks to be rebuilt; while it
// is, or when the items are too large or spread for cells, the grid is not used at all.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/physics/QueryTree.h"

namespace engine::physics_detail {

class QueryGrid {
public:
    static constexpr std::uint32_t None = UINT32_MAX;

    // Replaces the grid with these boxes, by slot; an empty box is in no cell.
    void Build(const std::vector<Aabb>& boxes) {
        m_boxes = boxes;
        m_stamps.assign(boxes.size(), 0);
        m_query = 0;
        m_sideOf.assign(boxes.size(), None);
        m_side.clear();
        m_cells.clear();
        m_entries.clear();
        m_usable = false;
        m_movedToSide = 0;
        if (!ChooseCells()) {
            return;
        }
        // Two passes: count the items of every cell, then lay them out.
        const std::size_t cells = static_cast<std::size_t>(m_dims[0]) * m_dims[1] * m_dims[2];
        m_cells.assign(cells, Cell{});
        std::uint32_t range[6];
        for (std::uint32_t slot = 0; slot < m_boxes.size(); ++slot) {
            if (!Placeable(m_boxes[slot], range)) {
                if (!Empty(m_boxes[slot])) {
                    AddToSide(slot);
                }
                continue;
            }
            ForCells(range, [&](std::size_t cell) { ++m_cells[cell].count; });
        }
        std::uint32_t total = 0;
        for (Cell& cell : m_cells) {
            cell.begin = total;
            total += cell.count;
            cell.count = 0;
        }
        m_entries.resize(total);
        for (std::uint32_t slot = 0; slot < m_boxes.size(); ++slot) {
            if (m_sideOf[slot] == None && Placeable(m_boxes[slot], range)) {
                ForCells(range, [&](std::size_t cell) {
                    Cell& into = m_cells[cell];
                    m_entries[into.begin + into.count++] = {m_boxes[slot], slot};
                });
            }
        }
        std::uint32_t fullest = 0;
        for (const Cell& cell : m_cells) {
            fullest = std::max(fullest, cell.count);
        }
        // Items bunched into a few cells (a far outlier stretched them) are better off in the tree.
        m_usable = m_side.size() <= SideLimit() && fullest <= kMaxCellItems;
    }

    // The item's box changed (an empty box: it is gone). It stays in its cells when they are
    // the cells of its new box, and goes to the side list otherwise.
    void Move(std::uint32_t slot, const Aabb& box) {
        if (slot >= m_boxes.size()) {
            return;
        }
        std::uint32_t before[6];
        std::uint32_t after[6];
        const bool wasPlaced = m_sideOf[slot] == None && Placeable(m_boxes[slot], before);
        const bool placeable = Placeable(box, after);
        m_boxes[slot] = box;
        if (wasPlaced && placeable && SameRange(before, after)) {
            ForCells(after, [&](std::size_t cell) { EntryIn(cell, slot).box = box; });
            return;
        }
        if (wasPlaced) {
            ForCells(before, [&](std::size_t cell) {
                Entry& entry = EntryIn(cell, slot);
                Cell& from = m_cells[cell];
                entry = m_entries[from.begin + --from.count];
            });
        }
        if (Empty(box)) {
            RemoveFromSide(slot);
        } else if (m_sideOf[slot] == None) {
            AddToSide(slot);
            ++m_movedToSide;
        }
        if (m_side.size() > SideLimit()) {
            m_usable = false;
        }
    }

    // Whether the grid should be built again: enough items moved out of their cells that the
    // side list grew past what queries should test.
    bool NeedsRebuild() const { return m_movedToSide > SideLimit() / 2; }
    bool Usable() const { return m_usable; }

    // Whether a ray (origin + t delta, t up to maxT) or a box is small enough for the grid.
    bool Takes(const float delta[3], float maxT) const {
        if (!m_usable) {
            return false;
        }
        float cells = 0.0f;
        for (int i = 0; i < 3; ++i) {
            cells += std::fabs(delta[i] * maxT) * m_inverseCell;
        }
        return cells <= kMaxRayCells;  // False for a non-finite ray.
    }
    bool Takes(const Aabb& box) const {
        if (!m_usable) {
            return false;
        }
        float cells = 1.0f;
        for (int i = 0; i < 3; ++i) {
            cells *= (box.hi[i] - box.lo[i]) * m_inverseCell + 2.0f;
        }
        return cells <= kMaxBoxCells;  // False for a non-finite box.
    }

    // Calls visit(slot) once for every item whose box the ray meets before maxT; visit returns
    // the new maxT (smaller: look only nearer; negative: stop). Cells are walked from the
    // origin on, and the walk ends at the first cell that begins beyond maxT.
    // touch(slot) is called for each candidate of a cell before the first of them is visited.
    template <class Touch, class Visit>
    void Raycast(const TreeRay& ray, const float delta[3], float maxT, Touch&& touch,
                 Visit&& visit) const {
        const std::uint32_t query = NextQuery();
        for (std::size_t i = 0; i < m_side.size(); ++i) {  // The side list may not grow here.
            const std::uint32_t slot = m_side[i];
            if (ray.Hits(m_boxes[slot], maxT)) {
                m_stamps[slot] = query;
                maxT = visit(slot);
                if (maxT < 0.0f) {
                    return;
                }
            }
        }
        if (m_cells.empty()) {
            return;
        }
        // The part of the ray within the grid.
        float enter = 0.0f;
        float exit = maxT;
        for (int i = 0; i < 3; ++i) {
            float a = (m_lo[i] - ray.origin[i]) * ray.inverse[i];
            float b = (m_hi[i] - ray.origin[i]) * ray.inverse[i];
            if (a > b) {
                std::swap(a, b);
            }
            enter = a > enter ? a : enter;
            exit = b < exit ? b : exit;
        }
        if (!(enter <= exit)) {
            return;
        }
        int cell[3];
        int step[3];
        float next[3];    // The t at which the walk crosses into the next cell along each axis.
        float across[3];  // The t a whole cell takes along each axis.
        for (int i = 0; i < 3; ++i) {
            const float at = (ray.origin[i] + delta[i] * enter - m_lo[i]) * m_inverseCell;
            cell[i] = ClampCell(at, i);
            if (delta[i] > 0.0f) {
                step[i] = 1;
                next[i] =
                    (m_lo[i] + static_cast<float>(cell[i] + 1) * m_cell - ray.origin[i]) / delta[i];
                across[i] = m_cell / delta[i];
            } else if (delta[i] < 0.0f) {
                step[i] = -1;
                next[i] =
                    (m_lo[i] + static_cast<float>(cell[i]) * m_cell - ray.origin[i]) / delta[i];
                across[i] = -m_cell / delta[i];
            } else {
                step[i] = 0;
                next[i] = FLT_MAX;
                across[i] = 0.0f;
            }
        }
        // The walk goes a few cells at a time: their places are known before any is read, so
        // their lists are fetched together instead of one after the other.
        constexpr int kBatch = 8;
        std::uint32_t batch[kBatch];
        float batchEnter[kBatch];
        float cellEnter = enter;
        bool more = true;
        while (more) {
            int count = 0;
            while (more && count < kBatch) {
                const std::size_t index = CellIndex(cell[0], cell[1], cell[2]);
                __builtin_prefetch(&m_cells[index]);
                batch[count] = static_cast<std::uint32_t>(index);
                batchEnter[count++] = cellEnter;
                int axis = next[0] < next[1] ? 0 : 1;
                axis = next[2] < next[axis] ? 2 : axis;
                cell[axis] += step[axis];
                more = next[axis] <= exit && cell[axis] >= 0 && cell[axis] < m_dims[axis];
                cellEnter = next[axis];
                next[axis] += across[axis];
            }
            for (int i = 0; i < count; ++i) {
                PrefetchEntries(m_cells[batch[i]]);
            }
            for (int i = 0; i < count; ++i) {
                if (batchEnter[i] > maxT) {
                    return;
                }
                // The cell's candidates are announced before any is visited, so that what a
                // visit reads of them is on its way meanwhile.
                const Entry* found[kMaxCellItems];
                int candidates = 0;
                const Cell& cellAt = m_cells[batch[i]];
                const Entry* entry = m_entries.data() + cellAt.begin;
                const Entry* end = entry + cellAt.count;
                for (; entry != end; ++entry) {
                    if (ray.Hits(entry->box, maxT) && m_stamps[entry->slot] != query) {
                        touch(entry->slot);
                        found[candidates++] = entry;
                    }
                }
                for (int c = 0; c < candidates; ++c) {
                    if (c > 0 && !ray.Hits(found[c]->box, maxT)) {
                        continue;
                    }
                    m_stamps[found[c]->slot] = query;
                    maxT = visit(found[c]->slot);
                    if (maxT < 0.0f) {
                        return;
                    }
                }
            }
        }
    }

    // Calls visit(slot) once for every item whose box overlaps the box; visit returns false to
    // stop. Returns false when stopped.
    template <class Visit>
    bool Overlap(const Aabb& box, Visit&& visit) const {
        const std::uint32_t query = NextQuery();
        for (std::size_t i = 0; i < m_side.size(); ++i) {
            const std::uint32_t slot = m_side[i];
            if (m_boxes[slot].Overlaps(box)) {
                m_stamps[slot] = query;
                if (!visit(slot)) {
                    return false;
                }
            }
        }
        if (m_cells.empty()) {
            return true;
        }
        for (int i = 0; i < 3; ++i) {
            if (!(box.lo[i] <= m_hi[i] && box.hi[i] >= m_lo[i])) {
                return true;
            }
        }
        int from[3];
        int to[3];
        for (int i = 0; i < 3; ++i) {
            from[i] = ClampCell((box.lo[i] - m_lo[i]) * m_inverseCell, i);
            to[i] = ClampCell((box.hi[i] - m_lo[i]) * m_inverseCell, i);
        }
        const bool single = from[0] == to[0] && from[1] == to[1] && from[2] == to[2];
        const OverlapQuery against(box);
        // The cells' runs are fetched together before the first is read.
        for (int z = from[2]; z <= to[2]; ++z) {
            for (int y = from[1]; y <= to[1]; ++y) {
                __builtin_prefetch(&m_cells[CellIndex(from[0], y, z)]);
                __builtin_prefetch(&m_cells[CellIndex(to[0], y, z)]);
            }
        }
        for (int z = from[2]; z <= to[2]; ++z) {
            for (int y = from[1]; y <= to[1]; ++y) {
                for (int x = from[0]; x <= to[0]; ++x) {
                    PrefetchEntries(m_cells[CellIndex(x, y, z)]);
                }
            }
        }
        for (int z = from[2]; z <= to[2]; ++z) {
            for (int y = from[1]; y <= to[1]; ++y) {
                for (int x = from[0]; x <= to[0]; ++x) {
                    const std::size_t index = CellIndex(x, y, z);
                    const Entry* entry = m_entries.data() + m_cells[index].begin;
                    const Entry* end = entry + m_cells[index].count;
                    for (; entry != end; ++entry) {
                        if (against.Meets(entry->box) &&
                            (single || m_stamps[entry->slot] != query)) {
                            m_stamps[entry->slot] = query;
                            if (!visit(entry->slot)) {
                                return false;
                            }
                        }
                    }
                }
            }
        }
        return true;
    }

private:
    // A ray walks at most this many cells and a box covers at most this many before the tree
    // answers instead; an item covering more than kMaxItemCells cells goes to the side list.
    static constexpr float kMaxRayCells = 24.0f;
    static constexpr float kMaxBoxCells = 64.0f;
    static constexpr std::uint32_t kMaxItemCells = 32;
    static constexpr std::uint32_t kMaxCellItems = 96;
    static constexpr float kCellScale = 0.5f;

    // The box is followed by the slot (OverlapQuery reads past the box).
    struct Entry {
        Aabb box;
        std::uint32_t slot = 0;
    };
    // A cell's run of m_entries: count may fall below what it was built with, never grow past.
    struct Cell {
        std::uint32_t begin = 0;
        std::uint32_t count = 0;
    };

    static bool Empty(const Aabb& box) { return !(box.lo[0] <= box.hi[0]); }
    static bool Finite(const Aabb& box) {
        for (int i = 0; i < 3; ++i) {
            if (!std::isfinite(box.lo[i]) || !std::isfinite(box.hi[i]) || box.lo[i] > box.hi[i]) {
                return false;
            }
        }
        return true;
    }

    std::size_t SideLimit() const { return 16 + m_boxes.size() / 128; }

    // Sizes the cells: half the median of the items' largest extents, grown while the grid
    // would have more cells than a few per item. False when there is nothing to grid.
    bool ChooseCells() {
        std::vector<float> extents;
        std::vector<float> centres[3];
        extents.reserve(m_boxes.size());
        for (const Aabb& box : m_boxes) {
            if (!Finite(box)) {
                continue;
            }
            float largest = 0.0f;
            for (int i = 0; i < 3; ++i) {
                largest = std::max(largest, box.hi[i] - box.lo[i]);
                centres[i].push_back(0.5f * box.lo[i] + 0.5f * box.hi[i]);
            }
            extents.push_back(largest);
        }
        if (extents.empty()) {
            return false;
        }
        // The few items with the outermost centres on each axis are left to the side list, so
        // that one far item does not stretch the grid over empty space.
        const std::size_t count = extents.size();
        const std::size_t outer = count >= 64 ? 2 + count / 1024 : 0;
        float centreLo[3];
        float centreHi[3];
        for (int i = 0; i < 3; ++i) {
            std::vector<float>& axis = centres[i];
            std::nth_element(axis.begin(), axis.begin() + outer, axis.end());
            centreLo[i] = axis[outer];
            std::nth_element(axis.begin(), axis.end() - 1 - outer, axis.end());
            centreHi[i] = axis[count - 1 - outer];
        }
        Aabb all;
        for (const Aabb& box : m_boxes) {
            bool inner = Finite(box);
            for (int i = 0; inner && i < 3; ++i) {
                const float centre = 0.5f * box.lo[i] + 0.5f * box.hi[i];
                inner = centre >= centreLo[i] && centre <= centreHi[i];
            }
            if (inner) {
                all.Grow(box);
            }
        }
        if (Empty(all)) {
            return false;
        }
        std::nth_element(extents.begin(), extents.begin() + count / 2, extents.end());
        float cell = std::max(kCellScale * extents[count / 2], 0.05f);
        const double limit = 4.0 * static_cast<double>(count) + 64.0;
        for (;;) {
            double cells = 1.0;
            for (int i = 0; i < 3; ++i) {
                cells *= std::floor((static_cast<double>(all.hi[i]) - all.lo[i]) / cell) + 1.0;
            }
            if (!std::isfinite(cell)) {
                return false;
            }
            if (cells <= limit) {
                break;
            }
            cell *= 1.5f;
        }
        m_cell = cell;
        m_inverseCell = 1.0f / cell;
        for (int i = 0; i < 3; ++i) {
            m_dims[i] =
                static_cast<int>(std::floor((static_cast<double>(all.hi[i]) - all.lo[i]) / cell)) +
                1;
            m_lo[i] = all.lo[i];
            m_hi[i] = all.lo[i] + static_cast<float>(m_dims[i]) * cell;
            if (!(m_hi[i] >= all.hi[i])) {
                m_hi[i] = all.hi[i];
            }
        }
        return true;
    }

    int ClampCell(float at, int axis) const {
        if (!(at >= 0.0f)) {
            return 0;
        }
        const int last = m_dims[axis] - 1;
        return at >= static_cast<float>(last) ? last : static_cast<int>(at);
    }
    std::size_t CellIndex(int x, int y, int z) const {
        return (static_cast<std::size_t>(z) * static_cast<std::size_t>(m_dims[1]) +
                static_cast<std::size_t>(y)) *
                   static_cast<std::size_t>(m_dims[0]) +
               static_cast<std::size_t>(x);
    }

    // The cells a box reaches, grown by a small margin so that a walk rounding a coordinate
    // into a neighbouring cell still finds it: lo and hi per axis. False for a box that is
    // empty, not finite, outside the grid or on too many cells.
    bool Placeable(const Aabb& box, std::uint32_t range[6]) const {
        if (m_cells.empty() || !Finite(box)) {
            return false;
        }
        const float margin = m_cell * (1.0f / 1024.0f);
        std::uint32_t cells = 1;
        for (int i = 0; i < 3; ++i) {
            if (box.lo[i] < m_lo[i] || box.hi[i] > m_hi[i]) {
                return false;
            }
            range[i] = static_cast<std::uint32_t>(
                ClampCell((box.lo[i] - margin - m_lo[i]) * m_inverseCell, i));
            range[i + 3] = static_cast<std::uint32_t>(
                ClampCell((box.hi[i] + margin - m_lo[i]) * m_inverseCell, i));
            cells *= range[i + 3] - range[i] + 1;
        }
        return cells <= kMaxItemCells;
    }
    static bool SameRange(const std::uint32_t a[6], const std::uint32_t b[6]) {
        for (int i = 0; i < 6; ++i) {
            if (a[i] != b[i]) {
                return false;
            }
        }
        return true;
    }
    template <class Each>
    void ForCells(const std::uint32_t range[6], Each&& each) const {
        for (std::uint32_t z = range[2]; z <= range[5]; ++z) {
            for (std::uint32_t y = range[1]; y <= range[4]; ++y) {
                for (std::uint32_t x = range[0]; x <= range[3]; ++x) {
                    each(CellIndex(static_cast<int>(x), static_cast<int>(y), static_cast<int>(z)));
                }
            }
        }
    }
    void PrefetchEntries(const Cell& cell) const {
        const auto* first = reinterpret_cast<const char*>(m_entries.data() + cell.begin);
        const auto* last =
            reinterpret_cast<const char*>(m_entries.data() + cell.begin + cell.count);
        for (const char* line = first; line < last; line += 64) {
            __builtin_prefetch(line);
        }
    }
    Entry& EntryIn(std::size_t cell, std::uint32_t slot) {
        Entry* entry = m_entries.data() + m_cells[cell].begin;
        while (entry->slot != slot) {  // The item is in every cell of its range.
            ++entry;
        }
        return *entry;
    }

    void AddToSide(std::uint32_t slot) {
        m_sideOf[slot] = static_cast<std::uint32_t>(m_side.size());
        m_side.push_back(slot);
    }
    void RemoveFromSide(std::uint32_t slot) {
        const std::uint32_t index = m_sideOf[slot];
        if (index == None) {
            return;
        }
        m_side[index] = m_side.back();
        m_sideOf[m_side[index]] = index;
        m_side.pop_back();
        m_sideOf[slot] = None;
    }

    // Each query stamps the items it visited, so that an item in several cells is visited once.
    std::uint32_t NextQuery() const {
        if (++m_query == 0) {
            std::fill(m_stamps.begin(), m_stamps.end(), 0);
            m_query = 1;
        }
        return m_query;
    }

    std::vector<Aabb> m_boxes;  // Per slot.
    mutable std::vector<std::uint32_t> m_stamps;
    mutable std::uint32_t m_query = 0;
    std::vector<std::uint32_t> m_sideOf;  // Per slot: where it is in m_side, or None.
    std::vector<std::uint32_t> m_side;
    std::size_t m_movedToSide = 0;  // Items that left their cells since the build.
    std::vector<Cell> m_cells;
    std::vector<Entry> m_entries;
    float m_lo[3] = {0, 0, 0};
    float m_hi[3] = {0, 0, 0};
    float m_cell = 1.0f;
    float m_inverseCell = 1.0f;
    int m_dims[3] = {1, 1, 1};
    bool m_usable = false;
};

}  // namespace engine::physics_detail
