#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/Math.h"

// The placement grid of one surface (a floor, a wall, a ceiling, the yard ground): a flat raster
// of square cells in rows along XAxis and columns along ZAxis, YAxis pointing into the surface.
// The cell of row r, column c is entry r * Cols + c of every per-cell list.
//
// A cell is valid when the surface under it is flat and present; an invalid cell is always
// blocked and only valid cells ever change their Blocked flag. Validity never changes after
// construction, so the boundary edges and the chunks are built once. Occupancy (Blocked) is
// written by the surface's baker before each search; the searches rebuild the run table first.
// The grid does no physics.

namespace game {

struct TileCell {
    engine::Vector3 Center;
    bool Valid = false;
    bool Blocked = true;
};

// Side bits of a boundary edge: toward row - 1, column - 1, row + 1, column + 1 (or the grid's
// outer border on that side).
enum TileSide : int {
    TileSideRowBefore = 2,
    TileSideColBefore = 4,
    TileSideRowAfter = 8,
    TileSideColAfter = 16,
};

struct TileBoundaryEdge {
    int CellIndex = 0;
    int Sides = 0;
};

// A block of up to 5 x 5 cells holding at least one valid cell. Rect: first row, first column,
// row count, column count. ValidRect: the smallest block of those cells that holds every valid
// one, and ValidCenter its centre, found as Center is; on a grid whose cells are not on the
// lattice they are Rect and Center.
struct TileChunk {
    engine::Vector3 Center;
    engine::Vector4 Rect;
    engine::Vector3 ValidCenter;
    engine::Vector4 ValidRect;
};

// Rect: anchor row, anchor column, signed row span, signed column span (both ends included).
// Facing: the axis from the border into the grid.
struct TileEdgePlacement {
    engine::Vector4 Rect;
    engine::Vector3 Facing;
};

class TileGrid {
public:
    static constexpr int ChunkSize = 5;

    // The grid over cells, Rows and Cols derived from the bounds' size along the axes. Nothing
    // when the step is not a positive number or the cell count is not Rows x Cols.
    static std::optional<TileGrid> Create(const engine::Bounds& bounds, std::vector<TileCell> cells,
                                          const engine::Vector3& xAxis,
                                          const engine::Vector3& yAxis,
                                          const engine::Vector3& zAxis, float step);

    // The row and column counts a grid over these bounds and axes has; both 0 for a step that is
    // not a positive number.
    static engine::IntVector2 CountsFor(const engine::Bounds& bounds, const engine::Vector3& xAxis,
                                        const engine::Vector3& zAxis, float step);

    const engine::Bounds& Bounds() const { return m_bounds; }
    int Rows() const { return m_rows; }
    int Cols() const { return m_cols; }
    float Step() const { return m_step; }
    const std::vector<TileCell>& Cells() const { return m_cells; }
    const std::vector<TileBoundaryEdge>& BoundaryEdges() const { return m_boundaryEdges; }
    const std::vector<TileChunk>& Chunks() const { return m_chunks; }
    const std::vector<int>& Runs() const { return m_runs; }
    // Whether every cell centre lies, across the surface, at its row and column steps from the
    // first cell's (true of every baked grid), so that a region's cells can be found by index.
    bool OnLattice() const { return m_onLattice; }
    const engine::Vector3& XAxis() const { return m_xAxis; }
    const engine::Vector3& YAxis() const { return m_yAxis; }
    const engine::Vector3& ZAxis() const { return m_zAxis; }

    // The caller keeps row in 0..Rows-1 and col in 0..Cols-1.
    const TileCell& GetCell(int row, int col) const {
        return m_cells[static_cast<std::size_t>(row * m_cols + col)];
    }
    // Sets the occupancy of a valid cell; an invalid cell stays blocked.
    void SetBlocked(int index, bool blocked);

    // Square metres of valid cells, blocked or not.
    float Area() const;

    // Every position of a rowCount x colCount block of free cells, ordered by row, then column.
    std::vector<engine::Vector4> FreeRects(int rowCount, int colCount);
    // The same inside the window from (row, column) to (row, column), the end exclusive; the
    // window is cut to the grid.
    std::vector<engine::Vector4> FreeRectsIn(int rowCount, int colCount,
                                             const engine::Vector2& from,
                                             const engine::Vector2& to);
    // The entry FreeRects(rowCount, colCount) would hold at the index pick(count) gives, count
    // being the number of entries, without listing them; nothing (and no call of pick) when
    // there are none. pick returns an index in 0..count-1.
    template <class Pick>
    std::optional<engine::Vector4> PickFreeRect(int rowCount, int colCount, Pick&& pick) {
        const int count = CountFreeRects(rowCount, colCount);
        if (count < 1) {
            return std::nullopt;
        }
        return FreeRectAt(rowCount, colCount,
                          std::clamp(static_cast<int>(pick(count)), 0, count - 1));
    }
    // Every block of free cells width long along a border side of the valid area and depth deep.
    std::vector<TileEdgePlacement> EdgePlacements(int width, int depth);

    // Recomputes the run table from the Blocked flags.
    void RebuildRuns();
    // Frees every valid cell.
    void ClearOccupancy();

private:
    TileGrid() = default;

    // The number of entries of FreeRects(rowCount, colCount), each row's kept for FreeRectAt,
    // with the run table rebuilt on the way; one pass over the cells, however large the block.
    int CountFreeRects(int rowCount, int colCount);
    // Entry index of that list, from the run table and row counts the count left (the index is
    // in range).
    engine::Vector4 FreeRectAt(int rowCount, int colCount, int index) const;
    // Calls segment(col, count) for each stretch of count consecutive columns from col where a
    // rowCount x colCount block of free cells starts in the row, left to right, inside the
    // columns colStart..colStart+colSpan-1; the run table must be current.
    template <class Segment>
    void FreeSegmentsInRow(int row, int rowCount, int colCount, int colStart, int colSpan,
                           Segment&& segment) const;

    int RunAt(int row, int col) const {
        return m_runs[static_cast<std::size_t>(row * m_cols + col)];
    }
    // The row's runs from its flags.
    void RebuildRowRuns(int row);
    void BuildBoundaryEdges();
    void BuildChunks();

    engine::Bounds m_bounds;
    int m_rows = 0;
    int m_cols = 0;
    float m_step = 0.0f;
    std::vector<TileCell> m_cells;
    std::vector<TileBoundaryEdge> m_boundaryEdges;
    std::vector<TileChunk> m_chunks;
    std::vector<int> m_runs;
    // Per row: whether a flag changed since its runs were made.
    std::vector<char> m_staleRuns;
    std::vector<int> m_rowCounts;
    std::vector<int> m_blockRows;
    engine::Vector3 m_xAxis;
    engine::Vector3 m_yAxis;
    engine::Vector3 m_zAxis;
    bool m_onLattice = false;
};

}  // namespace game
