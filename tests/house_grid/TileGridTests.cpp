/*
 * These tests check a tile grid's boundary sides, chunks, area, free-cell runs, free-rectangle
 * searches and edge placements. Grids are drawn as rows of text and turned into cells of 1 m, so a
 * cell's row, column and state can be read off the drawing. Small layouts are compared with
 * results worked out by hand. Random layouts are compared with slow searches that read one cell at
 * a time, and the lists must agree in order as well as content. Flags are changed part way through
 * each random trial, so later searches must follow the new state.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/Random.h"
#include "house/grid/TileGrid.h"

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using game::TileCell;
using game::TileGrid;

namespace {

// A grid of 1 m cells over the x-z plane from rows of text: '.' free, '#' blocked, 'x' invalid.
TileGrid GridOf(const std::vector<std::string>& rows) {
    // The text must be rectangular, as the first row's length is used for all rows. An empty list
    // gives zero columns, because front() may not be called on an empty vector.
    const int rowCount = static_cast<int>(rows.size());
    const int colCount = rows.empty() ? 0 : static_cast<int>(rows.front().size());
    std::vector<TileCell> cells;
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < colCount; ++c) {
            const char mark = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            // Cells are appended row by row, so cell (r, c) has index r * colCount + c. An 'x'
            // cell is blocked as well as invalid, since its mark is not '.' either.
            cells.push_back(
                {Vector3(static_cast<float>(r) + 0.5f, 0.0f, static_cast<float>(c) + 0.5f),
                 mark != 'x', mark != '.'});
        }
    }
    // The box starts at the origin: its centre is half its size, so with 1 m cells the centre of
    // cell (2, 3) is at x = 2.5, z = 3.5.
    const engine::Bounds bounds(
        Vector3(static_cast<float>(rowCount) / 2, 0, static_cast<float>(colCount) / 2),
        Vector3(static_cast<float>(rowCount), 0.2f, static_cast<float>(colCount)));
    // Rows run along Right and columns along Forward. With a step of 1 the box holds exactly
    // rowCount x colCount cells, the number that Create requires.
    auto grid = TileGrid::Create(bounds, std::move(cells), Vector3::Right(), Vector3::Down(),
                                 Vector3::Forward(), 1.0f);
    EXPECT_TRUE(grid.has_value());
    return *grid;
}

std::vector<std::string> Filled(int rows, int cols, char mark) {
    return std::vector<std::string>(static_cast<std::size_t>(rows),
                                    std::string(static_cast<std::size_t>(cols), mark));
}

// Looks the cell up in the boundary list by its row-major index. A cell without an entry gives 0,
// so 0 stands for a cell with no boundary side.
int SidesOf(const TileGrid& grid, int row, int col) {
    for (const auto& edge : grid.BoundaryEdges()) {
        if (edge.CellIndex == row * grid.Cols() + col) {
            return edge.Sides;
        }
    }
    return 0;
}

bool Free(const TileGrid& grid, int row, int col) {
    return !grid.GetCell(row, col).Blocked;
}

// Tries each top-left corner in the window, row by row and then column by column, and lists (row,
// col, a, b) where all cells are free. The ends r1 and c1 are excluded: with a = 2 and rows 0 to
// 3, the last start is row 1, as 1 + 2 <= 3. Callers compare by position, so this order is part of
// the expected result.
std::vector<Vector4> BruteFreeRects(const TileGrid& grid, int a, int b, int r0, int c0, int r1,
                                    int c1) {
    std::vector<Vector4> result;
    for (int row = r0; row + a <= r1; ++row) {
        for (int col = c0; col + b <= c1; ++col) {
            bool fits = true;
            for (int i = row; i < row + a && fits; ++i) {
                for (int k = col; k < col + b && fits; ++k) {
                    fits = Free(grid, i, k);
                }
            }
            if (fits) {
                result.emplace_back(static_cast<float>(row), static_cast<float>(col),
                                    static_cast<float>(a), static_cast<float>(b));
            }
        }
    }
    return result;
}

// Both ends of each range are included, unlike the window of BruteFreeRects. The bounds test must
// come first, because edge blocks can reach past the grid on either side and GetCell would then
// get a bad row or column.
bool BlockFree(const TileGrid& grid, int rowFrom, int rowTo, int colFrom, int colTo) {
    if (rowFrom < 0 || colFrom < 0 || rowTo >= grid.Rows() || colTo >= grid.Cols()) {
        return false;
    }
    for (int r = rowFrom; r <= rowTo; ++r) {
        for (int c = colFrom; c <= colTo; ++c) {
            if (!Free(grid, r, c)) {
                return false;
            }
        }
    }
    return true;
}

// Every edge side whose block of free cells lies inside the grid, tested cell by cell.
std::vector<game::TileEdgePlacement> BruteEdgePlacements(const TileGrid& grid, int a, int b) {
    std::vector<game::TileEdgePlacement> result;
    const auto f = [](int v) { return static_cast<float>(v); };
    // Each side of a boundary cell is tried on its own, so one cell can give up to four
    // placements. The order of the tests, 4, 16, 2, 8, matters because the results are compared
    // index by index.
    for (const auto& edge : grid.BoundaryEdges()) {
        const int row = edge.CellIndex / grid.Cols();
        const int col = edge.CellIndex % grid.Cols();
        // The block runs a cells along the side and b cells inwards from it. Rect holds the start
        // cell and the signed steps to the far corner, not cell counts: a = 3, b = 2 at (0, 0)
        // gives (0, 0, 2, 1).
        if ((edge.Sides & 4) && BlockFree(grid, row, row + a - 1, col, col + b - 1)) {
            result.push_back({Vector4(f(row), f(col), f(a - 1), f(b - 1)), grid.ZAxis()});
        }
        // From the opposite side the block grows towards lower columns, so its range starts at col
        // - (b - 1) and the step in the Rect is negative. With b = 3 at column 5 it covers columns
        // 3 to 5 and stores -2.
        if ((edge.Sides & 16) && BlockFree(grid, row, row + a - 1, col - (b - 1), col)) {
            result.push_back({Vector4(f(row), f(col), f(a - 1), f(-(b - 1))), -grid.ZAxis()});
        }
        // On the two sides that lie across the rows, a and b swap places: the depth b now counts
        // rows and the length a counts columns.
        if ((edge.Sides & 2) && BlockFree(grid, row, row + b - 1, col, col + a - 1)) {
            result.push_back({Vector4(f(row), f(col), f(b - 1), f(a - 1)), grid.XAxis()});
        }
        if ((edge.Sides & 8) && BlockFree(grid, row - (b - 1), row, col, col + a - 1)) {
            result.push_back({Vector4(f(row), f(col), f(-(b - 1)), f(a - 1)), -grid.XAxis()});
        }
    }
    return result;
}

void ExpectSameRects(const std::vector<Vector4>& actual, const std::vector<Vector4>& expected,
                     const std::string& what) {
    // A size mismatch must stop here, or the loop could read past the end of the shorter list.
    // ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i], expected[i]) << what << " at " << i;
    }
}

}  // namespace

TEST(TileGridShape, AllInvalidGridHasNoEdgesChunksAreaOrPlacements) {
    TileGrid grid = GridOf(Filled(6, 7, 'x'));
    EXPECT_TRUE(grid.BoundaryEdges().empty());
    EXPECT_TRUE(grid.Chunks().empty());
    EXPECT_EQ(grid.Area(), 0.0f);
    EXPECT_TRUE(grid.FreeRects(1, 1).empty());
    EXPECT_TRUE(grid.EdgePlacements(1, 1).empty());
}

TEST(TileGridShape, BoundarySidesOfValidAreas) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int row;
        int col;
        int sides;
    };
    // Sides is a sum of bits: 2 for the side towards row - 1, 4 towards column - 1, 8 towards row
    // + 1 and 16 towards column + 1. A side counts when its neighbour is invalid or outside the
    // grid, so the lone cell has 2 + 4 + 8 + 16 = 30. A blocked neighbour makes no side.
    const Case cases[] = {
        {"lone valid cell", {"xxx", "x.x", "xxx"}, 1, 1, 30},
        {"corner of a full grid", Filled(4, 4, '.'), 0, 0, 6},
        {"first row of a full grid", Filled(4, 4, '.'), 0, 1, 2},
        {"inside a full grid", Filled(4, 4, '.'), 1, 1, 0},
        {"last corner of a full grid", Filled(4, 4, '.'), 3, 3, 24},
        {"left of a hole", {"...", ".x.", "..."}, 1, 0, 4 | 16},
        {"above a hole", {"...", ".x.", "..."}, 0, 1, 2 | 8},
        {"blocked cells keep their sides", Filled(3, 3, '#'), 0, 0, 6},
    };
    for (const Case& c : cases) {
        TileGrid grid = GridOf(c.rows);
        EXPECT_EQ(SidesOf(grid, c.row, c.col), c.sides) << c.name;
    }
    // The eight invalid cells get no entry, and the valid one gets a single entry that holds all
    // four of its sides.
    EXPECT_EQ(GridOf({"xxx", "x.x", "xxx"}).BoundaryEdges().size(), 1u);
}

TEST(TileGridShape, BoundaryEdgesComeInOrderOfFirstSide) {
    // Cell (0, 1) is first touched while row 0 is walked; (1, 0) only in row 1.
    TileGrid grid = GridOf({"..", ".."});
    // Each of the four cells has two open sides but is listed once, at the place where its first
    // side was found.
    ASSERT_EQ(grid.BoundaryEdges().size(), 4u);
    EXPECT_EQ(grid.BoundaryEdges()[0].CellIndex, 0);
    EXPECT_EQ(grid.BoundaryEdges()[1].CellIndex, 1);
    EXPECT_EQ(grid.BoundaryEdges()[2].CellIndex, 2);
    EXPECT_EQ(grid.BoundaryEdges()[3].CellIndex, 3);
}

TEST(TileGridShape, ChunksCoverBlocksWithAValidCell) {
    std::vector<std::string> rows = Filled(7, 6, '.');
    for (int r = 0; r < 5; ++r) {
        rows[static_cast<std::size_t>(r)][5] = 'x';  // The block at (0, 5) has no valid cell.
    }
    TileGrid grid = GridOf(rows);
    // Chunks are blocks of five by five cells, cut off at the grid's end. The 7 x 6 grid has
    // blocks starting at rows 0 and 5 and columns 0 and 5, and one of those four is dropped.
    ASSERT_EQ(grid.Chunks().size(), 3u);
    EXPECT_EQ(grid.Chunks()[0].Rect, Vector4(0, 0, 5, 5));
    EXPECT_EQ(grid.Chunks()[1].Rect, Vector4(5, 0, 2, 5));
    EXPECT_EQ(grid.Chunks()[2].Rect, Vector4(5, 5, 2, 1));
    // Middle of the block in the plane, at the depth of its first valid cell.
    EXPECT_EQ(grid.Chunks()[0].Center, Vector3(2.5f, 0.0f, 2.5f));
    // The middle follows the cut size: rows 5 and 6 give 5 + 2 / 2 = 6.
    EXPECT_EQ(grid.Chunks()[1].Center, Vector3(6.0f, 0.0f, 2.5f));
}

TEST(TileGridShape, AreaCountsValidCellsBlockedOrNot) {
    // Six cells less the one invalid cell leaves five, each of 1 square metre.
    EXPECT_EQ(GridOf({"..#", "x#."}).Area(), 5.0f);
}

TEST(TileGridShape, CreateRefusesACellCountThatIsNotRowsTimesColumns) {
    const engine::Bounds bounds(Vector3::Zero(), Vector3(3, 0.2f, 4));
    struct Case {
        const char* name;
        std::size_t cells;
        float step;
        bool made;
    };
    // The box is 3 by 4 m, so a step of 1 needs 12 cells. NaN has its own case because every
    // ordered comparison with it is false, so a plain test for step <= 0 would let it through.
    const Case cases[] = {
        {"exactly rows x columns", 12, 1.0f, true},
        {"one short", 11, 1.0f, false},
        {"one over", 13, 1.0f, false},
        {"none", 0, 1.0f, false},
        {"zero step", 12, 0.0f, false},
        {"negative step", 12, -1.0f, false},
        {"step not a number", 12, std::numeric_limits<float>::quiet_NaN(), false},
    };
    for (const Case& c : cases) {
        auto grid = TileGrid::Create(bounds, std::vector<TileCell>(c.cells), Vector3::Right(),
                                     Vector3::Down(), Vector3::Forward(), c.step);
        EXPECT_EQ(grid.has_value(), c.made) << c.name;
    }
}

TEST(TileGridShape, InvalidCellsStayBlocked) {
    TileGrid grid = GridOf({".x"});
    // Index 1 is cell (0, 1), the invalid one. Neither freeing it directly nor clearing the whole
    // grid may open it.
    grid.SetBlocked(1, false);
    grid.ClearOccupancy();
    EXPECT_TRUE(grid.GetCell(0, 1).Blocked);
    EXPECT_FALSE(grid.GetCell(0, 0).Blocked);
}

TEST(TileGridRuns, RunsCountFreeAndBlockedCellsToTheRowEnd) {
    struct Case {
        const char* row;
        std::vector<int> runs;
    };
    // A positive run counts the free cells from this one on, a negative run the blocked ones, up
    // to the next change or the row's end. In "..#." the first cell sees two free cells, the
    // second one, then one blocked and one free. Invalid cells count as blocked.
    const Case cases[] = {
        {"..#.", {2, 1, -1, 1}},
        {"....", {4, 3, 2, 1}},
        {"##.#", {-2, -1, 1, -1}},
        {"x..x", {-1, 2, 1, -1}},
        {"#", {-1}},
    };
    for (const Case& c : cases) {
        TileGrid grid = GridOf({c.row, c.row});
        grid.RebuildRuns();
        // Runs are stored row by row, one per cell, so skipping Cols() entries leaves the second
        // row.
        std::vector<int> second(grid.Runs().begin() + grid.Cols(), grid.Runs().end());
        EXPECT_EQ(second, c.runs) << c.row;  // Runs never cross from the first row.
    }
}

TEST(TileGridFreeRects, KnownLayouts) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int a;
        int b;
        std::vector<Vector4> expected;
    };
    // A 1 x 1 block fits at each cell of the free grid, listed row by row.
    std::vector<Vector4> all12;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            all12.emplace_back(static_cast<float>(r), static_cast<float>(c), 1.0f, 1.0f);
        }
    }
    // A block with a zero side gives an empty list, not a match at each position.
    const Case cases[] = {
        {"1 x 1 on a free 3 x 4 grid", Filled(3, 4, '.'), 1, 1, all12},
        // The shorter row limits the run to 3 at column 0: columns 0 and 1, then column 4.
        {"2 x 2 skips past the blocking cell",
         {"...#..", "......"},
         2,
         2,
         {Vector4(0, 0, 2, 2), Vector4(0, 1, 2, 2), Vector4(0, 4, 2, 2)}},
        {"block larger than the grid", Filled(2, 2, '.'), 3, 1, {}},
        {"no room anywhere", {".#.", "#.#"}, 1, 2, {}},
        {"zero size", Filled(2, 2, '.'), 0, 1, {}},
    };
    for (const Case& c : cases) {
        TileGrid grid = GridOf(c.rows);
        ExpectSameRects(grid.FreeRects(c.a, c.b), c.expected, c.name);
    }
}

TEST(TileGridFreeRects, WindowIsCutToTheGrid) {
    TileGrid grid = GridOf({"....", ".#..", "...."});
    ExpectSameRects(grid.FreeRectsIn(2, 2, Vector2(-3, -2), Vector2(10, 10)), grid.FreeRects(2, 2),
                    "window around the grid");
    // The window's end is excluded, so only row 1 and columns 1 to 3 are searched. Column 1 is
    // blocked, which leaves one place for two cells, at column 2.
    ExpectSameRects(grid.FreeRectsIn(1, 2, Vector2(1, 1), Vector2(2, 4)), {Vector4(1, 2, 1, 2)},
                    "window inside the grid");
    // Start and end row are equal, so the window holds no rows.
    EXPECT_TRUE(grid.FreeRectsIn(1, 1, Vector2(2, 2), Vector2(2, 4)).empty());
}

TEST(TileGridFreeRects, MatchesABruteForceSearchOnRandomGrids) {
    engine::RandomSource random(20261230);
    for (int trial = 0; trial < 400; ++trial) {
        const int rows = random.Range(1, 14);
        const int cols = random.Range(1, 14);
        const float invalid = random.Range(0.0f, 0.3f);
        const float blocked = random.Range(0.0f, 0.5f);
        std::vector<std::string> layout = Filled(rows, cols, '.');
        for (auto& line : layout) {
            for (char& mark : line) {
                const float roll = random.Range(0.0f, 1.0f);
                // One roll picks among three bands. With invalid = 0.2 and blocked = 0.3, a roll
                // of 0.1 gives 'x', 0.4 gives '#' and 0.7 gives '.'.
                mark = roll < invalid ? 'x' : (roll < invalid + blocked ? '#' : '.');
            }
        }
        TileGrid grid = GridOf(layout);
        // The block may be larger than the grid, so trials with no result at all are covered too.
        const int a = random.Range(1, 5);
        const int b = random.Range(1, 5);
        const std::string what = "trial " + std::to_string(trial);
        ExpectSameRects(grid.FreeRects(a, b), BruteFreeRects(grid, a, b, 0, 0, rows, cols), what);

        // Picking by index gives the listed entry at that index, and asks nothing of an empty
        // list.
        const std::vector<Vector4> listed = grid.FreeRects(a, b);
        bool asked = false;
        const auto none = grid.PickFreeRect(a, b, [&](int count) {
            asked = true;
            return count;
        });
        if (listed.empty()) {
            EXPECT_FALSE(none.has_value()) << what;
            EXPECT_FALSE(asked) << what;
        }
        for (std::size_t i = 0; i < listed.size(); ++i) {
            const auto picked = grid.PickFreeRect(a, b, [&](int count) {
                EXPECT_EQ(count, static_cast<int>(listed.size())) << what;
                return static_cast<int>(i);
            });
            ASSERT_TRUE(picked.has_value()) << what;
            EXPECT_EQ(*picked, listed[i]) << what << " pick " << i;
        }

        // After flags change, only the changed rows' runs are made again: the picks still follow
        // the cells.
        for (int flip = 0; flip < 3; ++flip) {
            // The index is used directly on Cells(), so this relies on Range leaving out its upper
            // end.
            const int index = random.Range(0, rows * cols);
            grid.SetBlocked(index, !grid.Cells()[static_cast<std::size_t>(index)].Blocked);
        }
        // The expected list is read back from the grid, not from the layout: invalid cells stay
        // blocked when flipped, and one cell may be flipped twice.
        const std::vector<Vector4> changed = BruteFreeRects(grid, a, b, 0, 0, rows, cols);
        int counted = 0;
        for (std::size_t i = 0; i < changed.size(); ++i) {
            const auto picked = grid.PickFreeRect(a, b, [&](int count) {
                counted = count;
                return static_cast<int>(i);
            });
            ASSERT_TRUE(picked.has_value()) << what;
            EXPECT_EQ(counted, static_cast<int>(changed.size())) << what;
            EXPECT_EQ(*picked, changed[i]) << what << " pick " << i << " after changes";
        }
        // The loop above does nothing when no rectangle is left, so this call also checks that
        // case, where no pick may come back.
        EXPECT_EQ(grid.PickFreeRect(a, b, [](int count) { return count - 1; }).has_value(),
                  !changed.empty())
            << what;

        // The end is drawn from the start upwards, so windows can be empty or smaller than the
        // block. This search and the edge placements below run on the changed flags.
        const int r0 = random.Range(0, rows);
        const int c0 = random.Range(0, cols);
        const int r1 = random.Range(r0, rows + 1);
        const int c1 = random.Range(c0, cols + 1);
        ExpectSameRects(
            grid.FreeRectsIn(a, b, Vector2(static_cast<float>(r0), static_cast<float>(c0)),
                             Vector2(static_cast<float>(r1), static_cast<float>(c1))),
            BruteFreeRects(grid, a, b, r0, c0, r1, c1), what + " window");

        const auto placements = grid.EdgePlacements(a, b);
        const auto expected = BruteEdgePlacements(grid, a, b);
        ASSERT_EQ(placements.size(), expected.size()) << what << " edges";
        for (std::size_t i = 0; i < placements.size(); ++i) {
            EXPECT_EQ(placements[i].Rect, expected[i].Rect) << what << " edge " << i;
            EXPECT_EQ(placements[i].Facing, expected[i].Facing) << what << " edge " << i;
        }
        // A failed ASSERT in ExpectSameRects does not end this test, so the loop stops itself
        // after the first failing trial.
        if (HasFailure()) {
            return;
        }
    }
}

TEST(TileGridEdgePlacements, FreeTwoByTwoGrid) {
    TileGrid grid = GridOf(Filled(2, 2, '.'));
    const auto placements = grid.EdgePlacements(2, 1);
    ASSERT_GE(placements.size(), 2u);
    // Cell (0, 0) has sides 4 and 2, tried in that order. A length of 2 and depth of 1 are stored
    // as steps 1 and 0, first along the rows and then, for the second side, along the columns.
    EXPECT_EQ(placements[0].Rect, Vector4(0, 0, 1, 0));
    EXPECT_EQ(placements[0].Facing, grid.ZAxis());
    EXPECT_EQ(placements[1].Rect, Vector4(0, 0, 0, 1));
    EXPECT_EQ(placements[1].Facing, grid.XAxis());
}

TEST(TileGridEdgePlacements, BlockedCellsKeepTheirSidesButFailTheRunTest) {
    TileGrid grid = GridOf({"#..", "...", "..."});
    // Being blocked leaves sides 2 + 4 in place, so the corner is still tried as a start and must
    // be turned down by its own blocked flag.
    EXPECT_EQ(SidesOf(grid, 0, 0), 6);
    for (const auto& placement : grid.EdgePlacements(1, 1)) {
        EXPECT_FALSE(placement.Rect.x == 0 && placement.Rect.y == 0);
    }
    // A zero length or depth gives no placements, even though boundary cells are free.
    EXPECT_TRUE(grid.EdgePlacements(0, 1).empty());
    EXPECT_TRUE(grid.EdgePlacements(1, 0).empty());
}
