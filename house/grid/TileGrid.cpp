/*
 * Keeps a rectangular grid of tiles, row by row, and answers where a block of cells fits on free
 * ones. Create checks the input and derives the boundary edges and chunks, which depend only on
 * which cells are valid. Blocking changes later through SetBlocked and ClearOccupancy, which only
 * mark rows as stale. The searches read a table of run lengths instead of the flags, so that table
 * has to be rebuilt before it is read: CountFreeRects renews just the stale rows, the listing
 * searches renew all of them. FreeRectAt then picks one block out of the last count.
 */
#include "house/grid/TileGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>

namespace game {

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

namespace {

// Turns an axis into a mask for Vector3::Scale, so that a negative axis does not flip the
// coordinates it selects.
Vector3 Abs(const Vector3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// Scaling by the axis picks out the size along it; a leftover smaller than a step is dropped. For
// axis (1, 0, 0), size (4.2, 3, 5) and step 0.5 this gives floor(8.4) = 8. The step must be
// positive.
int CountAlong(const Vector3& axis, const Vector3& size, float step) {
    return engine::Mathf::FloorToInt(Vector3::Scale(axis, size).Magnitude() / step);
}

// Insertion-ordered side bits per cell.
class EdgeBuilder {
public:
    void AddEdgeSide(int index, int side) {
        // The position stored is the one the new entry is about to take, so the push below must
        // follow directly. An index seen before keeps its old position.
        const auto [it, added] = m_positions.try_emplace(index, m_edges.size());
        if (added) {
            m_edges.push_back({index, side});
        } else {
            m_edges[it->second].Sides |= side;
        }
    }
    std::vector<TileBoundaryEdge> Take() { return std::move(m_edges); }

private:
    // Needed because a cell's later sides can turn up well after its first: the side towards the
    // next row is found a whole row later, when other cells have been appended.
    std::map<int, std::size_t> m_positions;
    std::vector<TileBoundaryEdge> m_edges;
};

}  // namespace

engine::IntVector2 TileGrid::CountsFor(const engine::Bounds& bounds, const Vector3& xAxis,
                                       const Vector3& zAxis, float step) {
    // The negated comparison also catches NaN, which would pass a plain step <= 0 test.
    if (!(step > 0.0f) || !std::isfinite(step)) {
        return {};
    }
    const Vector3 size = bounds.Size();
    // The x of the result is the row count, along xAxis; the y is the column count, along zAxis.
    return {CountAlong(xAxis, size, step), CountAlong(zAxis, size, step)};
}

// Returns nothing when the step is unusable or when the number of cells does not match the counts
// that the bounds give. Cells are expected row by row: the cell at (row, col) has index row *
// columns + col.
std::optional<TileGrid> TileGrid::Create(const engine::Bounds& bounds, std::vector<TileCell> cells,
                                         const Vector3& xAxis, const Vector3& yAxis,
                                         const Vector3& zAxis, float step) {
    if (!(step > 0.0f) || !std::isfinite(step)) {
        return std::nullopt;
    }
    const engine::IntVector2 counts = CountsFor(bounds, xAxis, zAxis, step);
    // Multiplied in 64 bits, so that the limit check below sees the true product and not an
    // overflowed int.
    const std::int64_t expected = std::int64_t{counts.x} * counts.y;
    if (counts.x < 0 || counts.y < 0 || expected > std::numeric_limits<int>::max() ||
        static_cast<std::int64_t>(cells.size()) != expected) {
        return std::nullopt;
    }
    TileGrid grid;
    grid.m_bounds = bounds;
    grid.m_rows = counts.x;
    grid.m_cols = counts.y;
    grid.m_step = step;
    grid.m_cells = std::move(cells);
    // Sets up the rule the searches rely on: an invalid cell is always blocked, so they need to
    // test only one flag. SetBlocked and ClearOccupancy keep it by leaving invalid cells alone.
    for (TileCell& cell : grid.m_cells) {
        if (!cell.Valid) {
            cell.Blocked = true;
        }
    }
    grid.m_runs.assign(grid.m_cells.size(), 0);
    // The zeros in the run table are placeholders; marking each row stale forces the first count
    // to work them out.
    grid.m_staleRuns.assign(static_cast<std::size_t>(grid.m_rows), 1);
    grid.m_xAxis = xAxis;
    grid.m_yAxis = yAxis;
    grid.m_zAxis = zAxis;
    grid.m_onLattice = !grid.m_cells.empty();
    // Centres may be off by a hundredth of a step. With step 0.5, a cell in row 3 must lie 1.5
    // along xAxis from the first cell, give or take 0.005. Invalid cells are checked as well,
    // since BuildChunks may measure from them. An empty grid counts as off the lattice.
    const float tolerance = step * 0.01f;
    for (int row = 0; row < grid.m_rows && grid.m_onLattice; ++row) {
        for (int col = 0; col < grid.m_cols; ++col) {
            const Vector3 offset = grid.GetCell(row, col).Center - grid.m_cells[0].Center;
            if (std::abs(Vector3::Dot(offset, xAxis) - static_cast<float>(row) * step) >
                    tolerance ||
                std::abs(Vector3::Dot(offset, zAxis) - static_cast<float>(col) * step) >
                    tolerance) {
                grid.m_onLattice = false;
                break;
            }
        }
    }
    grid.BuildBoundaryEdges();
    // After the lattice check, whose result decides how the chunks' valid areas are made.
    grid.BuildChunks();
    return grid;
}

// The index is not checked and must lie within the grid. A request for an invalid cell is ignored.
void TileGrid::SetBlocked(int index, bool blocked) {
    TileCell& cell = m_cells[static_cast<std::size_t>(index)];
    // Setting a flag to the value it already has leaves the row fresh, which saves the next
    // CountFreeRects a rebuild.
    if (cell.Valid && cell.Blocked != blocked) {
        cell.Blocked = blocked;
        m_staleRuns[static_cast<std::size_t>(index / m_cols)] = 1;
    }
}

// Counts blocked cells too: this is the surface that exists, not the part still free.
float TileGrid::Area() const {
    int valid = 0;
    for (const TileCell& cell : m_cells) {
        valid += cell.Valid ? 1 : 0;
    }
    return static_cast<float>(valid) * m_step * m_step;
}

// Compares each cell with the one before it in its row and in its column, so each neighbouring
// pair is looked at once and either of the two can get the side. The grid's outer border has no
// neighbour and is handled separately. A lone valid cell ends up with all four sides.
void TileGrid::BuildBoundaryEdges() {
    EdgeBuilder edges;
    for (int i = 0; i < m_rows; ++i) {
        for (int k = 0; k < m_cols; ++k) {
            const int index = i * m_cols + k;
            const bool v = GetCell(i, k).Valid;
            if (v) {
                if (i == 0) {
                    edges.AddEdgeSide(index, TileSideRowBefore);
                }
                if (k == 0) {
                    edges.AddEdgeSide(index, TileSideColBefore);
                }
                if (i == m_rows - 1) {
                    edges.AddEdgeSide(index, TileSideRowAfter);
                }
                if (k == m_cols - 1) {
                    edges.AddEdgeSide(index, TileSideColAfter);
                }
            }
            if (k >= 1) {
                const bool l = GetCell(i, k - 1).Valid;
                if (v && !l) {
                    edges.AddEdgeSide(index, TileSideColBefore);
                }
                // The side belongs to the valid cell of the pair, here the previous one, so the
                // index steps back by one column; the row check below steps back by a whole row.
                if (l && !v) {
                    edges.AddEdgeSide(index - 1, TileSideColAfter);
                }
            }
            if (i >= 1) {
                const bool u = GetCell(i - 1, k).Valid;
                if (v && !u) {
                    edges.AddEdgeSide(index, TileSideRowBefore);
                }
                if (u && !v) {
                    edges.AddEdgeSide(index - m_cols, TileSideRowAfter);
                }
            }
        }
    }
    m_boundaryEdges = edges.Take();
}

void TileGrid::BuildChunks() {
    m_chunks.clear();
    // With axes along the coordinate axes, these masks split a position into its part in the
    // grid's plane and its depth.
    const Vector3 plane = Abs(m_xAxis + m_zAxis);
    const Vector3 depth = Abs(m_yAxis);
    // The centre of the block of h x w cells from (r0, c0), at the depth of the given cell.
    const auto centerOf = [&](int r0, int c0, int h, int w, const TileCell& first) {
        // From the corner cell's centre, go half the block's length and back half a cell. For h =
        // 4 and step 0.5 that is 1.0 - 0.25 = 0.75, the middle of cell centres at 0, 0.5, 1.0 and
        // 1.5. The depth comes from a valid cell, since the corner cell may be invalid.
        const float hf = static_cast<float>(h);
        const float wf = static_cast<float>(w);
        return Vector3::Scale(GetCell(r0, c0).Center, plane) + Vector3::Scale(first.Center, depth) +
               (m_xAxis * (hf / 2.0f) + m_zAxis * (wf / 2.0f)) * m_step -
               (m_xAxis + m_zAxis) * (m_step / 2.0f);
    };
    const auto rectOf = [](int r0, int c0, int h, int w) {
        return Vector4(static_cast<float>(r0), static_cast<float>(c0), static_cast<float>(h),
                       static_cast<float>(w));
    };
    for (int r0 = 0; r0 < m_rows; r0 += ChunkSize) {
        for (int c0 = 0; c0 < m_cols; c0 += ChunkSize) {
            // Chunks at the far edges shrink to what is left of the grid.
            const int h = std::min(m_rows - r0, ChunkSize);
            const int w = std::min(m_cols - c0, ChunkSize);
            const TileCell* first = nullptr;
            // The limits start reversed, just outside the block, so the first valid cell sets all
            // four.
            int rowLo = r0 + h;
            int rowHi = r0 - 1;
            int colLo = c0 + w;
            int colHi = c0 - 1;
            for (int r = r0; r < r0 + h; ++r) {
                for (int c = c0; c < c0 + w; ++c) {
                    if (!GetCell(r, c).Valid) {
                        continue;
                    }
                    if (first == nullptr) {
                        first = &GetCell(r, c);
                    }
                    rowLo = std::min(rowLo, r);
                    rowHi = std::max(rowHi, r);
                    colLo = std::min(colLo, c);
                    colHi = std::max(colHi, c);
                }
            }
            // A block without valid cells gets no chunk, so a chunk's position in the list does
            // not give its place in the grid.
            if (first == nullptr) {
                continue;
            }
            TileChunk chunk;
            chunk.Center = centerOf(r0, c0, h, w, *first);
            chunk.Rect = rectOf(r0, c0, h, w);
            chunk.ValidCenter = chunk.Center;
            chunk.ValidRect = chunk.Rect;
            // The tight rectangle is placed by counting steps from its corner cell, which holds
            // only for evenly spaced centres; otherwise the valid area stays the whole block. With
            // valid cells in rows 2 to 3 and columns 1 to 4, ValidRect is (2, 1, 2, 4).
            if (m_onLattice) {
                chunk.ValidCenter =
                    centerOf(rowLo, colLo, rowHi - rowLo + 1, colHi - colLo + 1, *first);
                chunk.ValidRect = rectOf(rowLo, colLo, rowHi - rowLo + 1, colHi - colLo + 1);
            }
            m_chunks.push_back(chunk);
        }
    }
}

// Ignores the stale marks and redoes each row.
void TileGrid::RebuildRuns() {
    for (int row = 0; row < m_rows; ++row) {
        RebuildRowRuns(row);
    }
}

void TileGrid::RebuildRowRuns(int row) {
    // From the row's end back: a free cell's run counts the free cells from it on, a blocked
    // cell's (negative) the blocked ones.
    const std::size_t first = static_cast<std::size_t>(row * m_cols);
    const TileCell* cells = m_cells.data() + first;
    int* runs = m_runs.data() + first;
    // Starting from zero lets the last cell begin a run of either kind. A row of free, free,
    // blocked, free becomes 2, 1, -1, 1.
    int next = 0;
    for (int col = m_cols - 1; col >= 0; --col) {
        // Both ways worked out, then one taken: no branch on the flag.
        const int free = std::max(next, 0) + 1;
        const int blocked = std::min(next, 0) - 1;
        next = cells[col].Blocked ? blocked : free;
        runs[col] = next;
    }
    m_staleRuns[static_cast<std::size_t>(row)] = 0;
}

void TileGrid::ClearOccupancy() {
    for (TileCell& cell : m_cells) {
        if (cell.Valid) {
            cell.Blocked = false;
        }
    }
    // Marks all rows, without checking which of them really changed.
    std::fill(m_staleRuns.begin(), m_staleRuns.end(), 1);
}

std::vector<Vector4> TileGrid::FreeRects(int rowCount, int colCount) {
    // The window's end is exclusive, so the row and column counts cover the whole grid.
    return FreeRectsIn(rowCount, colCount, Vector2(0.0f, 0.0f),
                       Vector2(static_cast<float>(m_rows), static_cast<float>(m_cols)));
}

// Reports stretches of neighbouring start columns where the block fits, as a first column and a
// count. It is const and cannot renew the run table, so the caller must have done so.
template <class Segment>
void TileGrid::FreeSegmentsInRow(int row, int rowCount, int colCount, int colStart, int colSpan,
                                 Segment&& segment) const {
    const int a = rowCount;
    const int b = colCount;
    int o = 0;
    while (o <= colSpan - b) {
        const int col = colStart + o;
        int m = m_cols;
        bool fits = true;
        for (int i = row; i < row + a; ++i) {
            const int run = RunAt(i, col);
            // A blocked cell's run is negative, so this one test covers both blocked and too
            // short.
            if (run < b) {
                fits = false;
                break;
            }
            // The shortest run over the block's rows tells how far all of them stay free. For
            // width 2 in a six-column window with only column 5 blocked, m is 5 and the count is
            // min(3, 4) + 1 = 4: starts at columns 0 to 3. The search then resumes past the
            // blocked column. The second limit matters when a run goes on beyond the window.
            m = std::min(m, run);
        }
        if (!fits) {
            ++o;
            continue;
        }
        // Every column up to col + m - b starts a block too, within the window.
        segment(col, std::min(m - b, (colSpan - b) - o) + 1);
        // The cell at col + m is blocked in at least one of the rows.
        o = o + m + 1;
    }
}

// Lists overlapping placements too, by row and then by column. The end of the window is exclusive
// and fractions are cut off: from row 1.7 to 4.2 covers rows 1 to 3.
std::vector<Vector4> TileGrid::FreeRectsIn(int rowCount, int colCount, const Vector2& from,
                                           const Vector2& to) {
    const int a = rowCount;
    const int b = colCount;
    // A window reaching past the grid is cut to it, so every run read stays inside the table.
    const int rowStart = std::max(engine::Mathf::TruncateToInt(from.x), 0);
    const int colStart = std::max(engine::Mathf::TruncateToInt(from.y), 0);
    const int rowSpan = std::min(engine::Mathf::TruncateToInt(to.x), m_rows) - rowStart;
    const int colSpan = std::min(engine::Mathf::TruncateToInt(to.y), m_cols) - colStart;
    std::vector<Vector4> result;
    // Sizes below one are refused here because the segment search assumes a real block.
    if (a < 1 || b < 1 || colSpan < b || rowSpan < a || colSpan < 1 || rowSpan < 1) {
        return result;
    }
    RebuildRuns();
    const float af = static_cast<float>(a);
    const float bf = static_cast<float>(b);
    for (int r = 0; r <= rowSpan - a; ++r) {
        const int row = rowStart + r;
        FreeSegmentsInRow(row, a, b, colStart, colSpan, [&](int col, int count) {
            for (int j = 0; j < count; ++j) {
                result.emplace_back(static_cast<float>(row), static_cast<float>(col + j), af, bf);
            }
        });
    }
    return result;
}

// Gives the number of blocks FreeRects would list, without building the list, and leaves the
// counts per row for FreeRectAt.
int TileGrid::CountFreeRects(int rowCount, int colCount) {
    // One entry per row in which a block can start: 10 rows and height 3 give 8.
    m_rowCounts.assign(static_cast<std::size_t>(std::max(m_rows - rowCount + 1, 0)), 0);
    if (rowCount < 1 || colCount < 1 || m_cols < colCount || m_rows < rowCount) {
        // With no counts left, a later FreeRectAt goes straight to its fallback.
        m_rowCounts.clear();
        return 0;
    }
    // One pass from the last row up: the runs of each row with a flag changed since they were
    // made, then, per column, how many rows down from this one have a run there that holds the
    // block's width; a block starts where that reaches its height.
    m_blockRows.assign(static_cast<std::size_t>(m_cols), 0);
    const int starts = m_cols - colCount + 1;
    int total = 0;
    for (int row = m_rows - 1; row >= 0; --row) {
        if (m_staleRuns[static_cast<std::size_t>(row)] != 0) {
            RebuildRowRuns(row);
        }
        // The two tables are separate vectors, which is what makes the __restrict promise true.
        const int* __restrict runs = m_runs.data() + static_cast<std::size_t>(row * m_cols);
        int* __restrict down = m_blockRows.data();
        int inRow = 0;
        // Without branches, so that the columns go several at a time.
        for (int col = 0; col < starts; ++col) {
            const int fits = static_cast<int>(runs[col] >= colCount);
            // Multiplying by fits resets the tally to zero at a row that is too narrow. If a
            // column fits, fits, fails and fits, going up, the tally runs 1, 2, 0, 1, and a block
            // of height 2 starts there once.
            const int next = (down[col] + 1) * fits;
            down[col] = next;
            inRow += static_cast<int>(next >= rowCount);
        }
        // Keeps the write inside m_rowCounts. Nothing is lost: nearer the end than that, the tally
        // cannot reach the height, so inRow is zero.
        if (row + rowCount <= m_rows) {
            m_rowCounts[static_cast<std::size_t>(row)] = inRow;
            total += inRow;
        }
    }
    return total;
}

// Needs a preceding CountFreeRects with the same size, and an index from 0 up to but not including
// its total. The order is that of FreeRects, so a given index names the same block in both.
Vector4 TileGrid::FreeRectAt(int rowCount, int colCount, int index) const {
    int left = index;
    for (std::size_t r = 0; r < m_rowCounts.size(); ++r) {
        // Skips whole rows by their counts. With counts 3, 0, 2 and index 4, one is left on
        // reaching the third row, which means the second block there.
        if (left >= m_rowCounts[r]) {
            left -= m_rowCounts[r];
            continue;
        }
        const int row = static_cast<int>(r);
        for (int col = 0; col + colCount <= m_cols; ++col) {
            bool fits = true;
            for (int i = row; i < row + rowCount && fits; ++i) {
                fits = RunAt(i, col) >= colCount;
            }
            // The countdown happens only for columns that fit, because && stops before it
            // otherwise.
            if (fits && left-- == 0) {
                return Vector4(static_cast<float>(row), static_cast<float>(col),
                               static_cast<float>(rowCount), static_cast<float>(colCount));
            }
        }
    }
    // Reached when there are no counts or the index is too large. The result looks like a real
    // block at the origin, so the caller has to compare the index with the count first.
    return Vector4(0.0f, 0.0f, static_cast<float>(rowCount), static_cast<float>(colCount));
}

// Width runs along the edge and depth leads away from it into the grid. Along the edge, the block
// starts at the edge's cell and extends towards higher rows or columns; its other cells need to be
// free but not on the boundary.
std::vector<TileEdgePlacement> TileGrid::EdgePlacements(int width, int depth) {
    const int a = width;
    const int b = depth;
    std::vector<TileEdgePlacement> result;
    if (a < 1 || b < 1) {
        return result;
    }
    RebuildRuns();
    // Does not check rows or columns itself, so the conditions below test the bounds first and
    // rely on && to stop there.
    const auto runsAtLeast = [&](int firstRow, int rowCount, int col, int least) {
        for (int i = 0; i < rowCount; ++i) {
            if (RunAt(firstRow + i, col) < least) {
                return false;
            }
        }
        return true;
    };
    const auto f = [](int value) { return static_cast<float>(value); };
    for (const TileBoundaryEdge& edge : m_boundaryEdges) {
        // Dividing by m_cols is fine here, since an edge exists only if the grid has cells.
        const int row = edge.CellIndex / m_cols;
        const int col = edge.CellIndex % m_cols;
        // No column limit is needed, because a run never reaches past the end of its row.
        if ((edge.Sides & TileSideColBefore) != 0 && row + a - 1 < m_rows &&
            runsAtLeast(row, a, col, b)) {
            result.push_back({Vector4(f(row), f(col), f(a - 1), f(b - 1)), m_zAxis});
        }
        // The depth goes towards lower columns, so the run is read from the block's far side.
        // Extents are stored as size less one, negative when they lead backwards: width 3 and
        // depth 2 at row 4, column 7 read runs from column 6 in rows 4 to 6 and give (4, 7, 2,
        // -1).
        if ((edge.Sides & TileSideColAfter) != 0 && col - (b - 1) >= 0 && row + a - 1 < m_rows &&
            runsAtLeast(row, a, col - (b - 1), b)) {
            result.push_back({Vector4(f(row), f(col), f(a - 1), f(-(b - 1))), -m_zAxis});
        }
        // For row edges the sizes swap roles: depth counts rows and width is what the runs must
        // hold.
        if ((edge.Sides & TileSideRowBefore) != 0 && row + b - 1 < m_rows &&
            runsAtLeast(row, b, col, a)) {
            result.push_back({Vector4(f(row), f(col), f(b - 1), f(a - 1)), m_xAxis});
        }
        if ((edge.Sides & TileSideRowAfter) != 0 && row - (b - 1) >= 0 &&
            runsAtLeast(row - (b - 1), b, col, a)) {
            result.push_back({Vector4(f(row), f(col), f(-(b - 1)), f(a - 1)), -m_xAxis});
        }
    }
    return result;
}

}  // namespace game
