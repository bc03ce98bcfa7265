#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/physics/Physics.h"
#include "house/grid/TilePieceChecks.h"
#include "house/grid/TileRechecks.h"
#include "house/grid/TileSurfaceBaker.h"
#include "support/LogCapture.h"

using engine::Bounds;
using engine::Vector3;
using game::TileCornerSample;
using game::TileGrid;
using game::TileRaycastDirection;
using game::TileSurfaceBaker;

namespace {

constexpr int kAllButProbe = -5;  // Every layer but 2.

// The grid's blocked flags as text, one character per cell ('#' blocked), to compare two checks.
std::string BlockedFlags(const TileGrid& grid) {
    std::string text;
    for (const auto& cell : grid.Cells()) {
        text += cell.Blocked ? '#' : '.';
    }
    return text;
}
constexpr float kStep = 0.25f;

// A 4 x 4 m room, 2.5 m high, centred on the origin: floor top at y = 0, ceiling underside at
// y = 2.5, wall faces at x = +-2 and z = +-2. Each part reaches 0.1 m past the room's corners so
// that the edge rays of a bake land on it. The room's parts are triangle meshes, as baked
// surfaces are; what stands in the room is boxes.
class GridRoomTest : public ::testing::Test {
protected:
    GridRoomTest() {
        engine::Log::SetSinkEnabled(false);
        floor = AddSlab("Floor", {0, -0.05f, 0}, {4.2f, 0.1f, 4.2f}, 9);
        ceiling = AddSlab("Ceiling", {0, 2.55f, 0}, {4.2f, 0.1f, 4.2f});
        wallNorth = AddSlab("WallNorth", {0, 1.25f, 2.1f}, {4.2f, 2.7f, 0.2f}, 10);
        AddSlab("WallSouth", {0, 1.25f, -2.1f}, {4.2f, 2.7f, 0.2f}, 10);
        AddSlab("WallEast", {2.1f, 1.25f, 0}, {0.2f, 2.7f, 4.2f}, 10);
        AddSlab("WallWest", {-2.1f, 1.25f, 0}, {0.2f, 2.7f, 4.2f}, 10);
    }
    ~GridRoomTest() override { engine::Log::SetSinkEnabled(true); }

    engine::SceneObject* AddObject(const std::string& name, const Vector3& position, int layer,
                                   engine::SceneObject* parent) {
        engine::SceneObject* object =
            runtime.CreateObject(name, parent != nullptr ? &parent->GetTransform() : nullptr);
        object->GetTransform().SetPosition(position);
        object->SetLayer(layer);
        return object;
    }

    engine::SceneObject* AddBox(const std::string& name, const Vector3& position,
                                const Vector3& size, int layer = 0,
                                engine::SceneObject* parent = nullptr) {
        engine::SceneObject* object = AddObject(name, position, layer, parent);
        object->AddComponent<engine::BoxCollider>()->SetSize(size);
        return object;
    }

    // A box-shaped triangle mesh whose faces look outwards.
    engine::SceneObject* AddSlab(const std::string& name, const Vector3& position,
                                 const Vector3& size, int layer = 0,
                                 engine::SceneObject* parent = nullptr) {
        engine::SceneObject* object = AddObject(name, position, layer, parent);
        const Vector3 e = size * 0.5f;
        std::vector<Vector3> vertices;
        for (int corner = 0; corner < 8; ++corner) {
            vertices.emplace_back(corner & 1 ? e.x : -e.x, corner & 2 ? e.y : -e.y,
                                  corner & 4 ? e.z : -e.z);
        }
        object->AddComponent<engine::MeshCollider>()->SetMesh(
            std::move(vertices), {0, 3, 1, 0, 2, 3, 4, 7, 6, 4, 5, 7, 0, 5, 4, 0, 1, 5,
                                  2, 7, 3, 2, 6, 7, 0, 6, 2, 0, 4, 6, 1, 7, 5, 1, 3, 7});
        return object;
    }

    // A box between two corners.
    engine::SceneObject* AddBoxBetween(const std::string& name, const Vector3& min,
                                       const Vector3& max, int layer = 0) {
        return AddBox(name, (min + max) * 0.5f, max - min, layer);
    }

    static TileSurfaceBaker* AddBaker(engine::SceneObject& target, TileRaycastDirection direction,
                                      const Bounds& bounds, float offset) {
        auto* baker = target.AddComponent<TileSurfaceBaker>();
        baker->SetRaycastDirection(direction);
        baker->SetBounds(bounds);
        baker->SetStep(kStep);
        baker->SetOffset(offset);
        return baker;
    }

    TileSurfaceBaker* FloorBaker() {
        return AddBaker(*floor, TileRaycastDirection::Down, Bounds({0, 0, 0}, {4, 0.2f, 4}), 2.0f);
    }

    static std::set<std::pair<int, int>> BlockedValidCells(const TileGrid& grid) {
        std::set<std::pair<int, int>> blocked;
        for (int r = 0; r < grid.Rows(); ++r) {
            for (int c = 0; c < grid.Cols(); ++c) {
                if (grid.GetCell(r, c).Valid && grid.GetCell(r, c).Blocked) {
                    blocked.insert({r, c});
                }
            }
        }
        return blocked;
    }

    static int ValidCount(const TileGrid& grid) {
        int valid = 0;
        for (const auto& cell : grid.Cells()) {
            valid += cell.Valid ? 1 : 0;
        }
        return valid;
    }

    static std::set<std::pair<int, int>> Rect(int r0, int r1, int c0, int c1) {
        std::set<std::pair<int, int>> cells;
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                cells.insert({r, c});
            }
        }
        return cells;
    }

    engine::Runtime runtime;
    engine::SceneObject* floor = nullptr;
    engine::SceneObject* ceiling = nullptr;
    engine::SceneObject* wallNorth = nullptr;
};

struct CellRange {
    int r0, r1, c0, c1;  // Rows r0 to r1 and columns c0 to c1, both ends included.
};

struct SurfaceCase {
    const char* name;
    TileRaycastDirection direction;
    Bounds bounds;
    float offset;
    engine::IntVector2 counts;  // Rows, columns.
    Vector3 planePoint;         // A point of the surface: every cell centre lies on its plane.
    Vector3 obstacle[2];        // Corners of a box standing in front of the surface.
    CellRange blocked;          // The cells it stands in front of.
};

std::string SurfaceName(const ::testing::TestParamInfo<SurfaceCase>& info) {
    return info.param.name;
}

class GridRoomSurfaceTest : public GridRoomTest, public ::testing::WithParamInterface<SurfaceCase> {
protected:
    engine::SceneObject* Target(TileRaycastDirection direction) {
        switch (direction) {
            case TileRaycastDirection::Down:
                return floor;
            case TileRaycastDirection::Up:
                return ceiling;
            default:
                return wallNorth;
        }
    }
};

const SurfaceCase kSurfaces[] = {
    // Rows along +x, columns along +z; a chest on the floor.
    {"Floor",
     TileRaycastDirection::Down,
     Bounds({0, 0, 0}, {4, 0.2f, 4}),
     2.0f,
     {16, 16},
     {0, 0, 0},
     {{0, 0, 0}, {1, 1, 1}},
     {8, 11, 8, 11}},
    // Rows along +x, columns along +z; a lamp hanging from the ceiling.
    {"Ceiling",
     TileRaycastDirection::Up,
     Bounds({0, 2.5f, 0}, {4, 0.2f, 4}),
     0.5f,
     {16, 16},
     {0, 2.5f, 0},
     {{-1.5f, 2.2f, 0.5f}, {-1, 2.5f, 1}},
     {2, 3, 10, 11}},
    // Rows along +x, columns along +y; a picture on the north wall.
    {"Wall",
     TileRaycastDirection::Forward,
     Bounds({0, 1.25f, 2}, {4, 2.5f, 0.2f}),
     0.5f,
     {16, 10},
     {0, 0, 2},
     {{-1, 1, 1.9f}, {0, 1.5f, 2}},
     {4, 7, 4, 5}},
};

TEST_P(GridRoomSurfaceTest, BakedSurfaceIsValidAndBlockedWhereAColliderStands) {
    const SurfaceCase& c = GetParam();
    engine::SceneObject* target = Target(c.direction);
    const int layer = target->Layer();
    TileSurfaceBaker* baker = AddBaker(*target, c.direction, c.bounds, c.offset);
    baker->Bake();
    ASSERT_TRUE(baker->HasGrid());
    TileGrid& grid = *baker->GetGrid();
    EXPECT_EQ(grid.Rows(), c.counts.x);
    EXPECT_EQ(grid.Cols(), c.counts.y);
    EXPECT_EQ(ValidCount(grid), c.counts.x * c.counts.y);
    EXPECT_EQ(target->Layer(), layer);
    const Vector3 d = baker->Direction();
    for (const auto& cell : grid.Cells()) {
        EXPECT_NEAR(Vector3::Dot(cell.Center - c.planePoint, d), 0.0f, 1e-4f);
    }
    // Cell (0, 0) starts at the box's first corner in the plane.
    const Vector3 first = grid.GetCell(0, 0).Center;
    const Vector3 corner = c.bounds.center - Vector3::Scale(baker->FirstAxis(), c.bounds.extents) -
                           Vector3::Scale(baker->SecondAxis(), c.bounds.extents);
    EXPECT_NEAR(Vector3::Dot(first - corner, baker->FirstAxis()), kStep / 2, 1e-4f);
    EXPECT_NEAR(Vector3::Dot(first - corner, baker->SecondAxis()), kStep / 2, 1e-4f);

    // The room's other parts only touch the probed space: nothing is blocked yet.
    baker->Check(kAllButProbe);
    EXPECT_TRUE(BlockedValidCells(grid).empty());

    // A new collider counts at the very next check; cells that it only touches stay free.
    AddBoxBetween("Obstacle", c.obstacle[0], c.obstacle[1]);
    TileGrid* checked = baker->Check(kAllButProbe);
    ASSERT_EQ(checked, &grid);
    EXPECT_EQ(BlockedValidCells(grid),
              Rect(c.blocked.r0, c.blocked.r1, c.blocked.c0, c.blocked.c1));
    EXPECT_EQ(target->Layer(), layer);
}

INSTANTIATE_TEST_SUITE_P(Room, GridRoomSurfaceTest, ::testing::ValuesIn(kSurfaces), SurfaceName);

TEST_F(GridRoomTest, CheckSkipsTriggersAndLayersOutsideTheMask) {
    TileSurfaceBaker* baker = FloorBaker();
    AddBoxBetween("Trigger", {0, 0, 0}, {1, 1, 1})
        ->GetComponent<engine::BoxCollider>()
        ->SetIsTrigger(true);
    AddBoxBetween("Moving", {-1, 0, -1}, {0, 1, 0}, 2);
    EXPECT_TRUE(BlockedValidCells(*baker->Check(kAllButProbe)).empty());
    AddBoxBetween("Blocker", {-1, 0, 0}, {0, 1, 1}, 11);
    EXPECT_TRUE(BlockedValidCells(*baker->Check(-2053)).empty());  // All but layers 2 and 11.
    EXPECT_EQ(BlockedValidCells(*baker->Check(kAllButProbe)), Rect(4, 7, 8, 11));
}

TEST_F(GridRoomTest, BottomOffsetLiftsTheProbesForOneCheck) {
    TileSurfaceBaker* baker = FloorBaker();
    AddBoxBetween("Rug", {0, 0, 0}, {1, 0.05f, 1});
    EXPECT_EQ(BlockedValidCells(*baker->Check(kAllButProbe)), Rect(8, 11, 8, 11));
    EXPECT_TRUE(BlockedValidCells(*baker->Check(0.1f, 2.0f, kAllButProbe)).empty());
    EXPECT_EQ(baker->BottomOffset(), 0.1f);
    EXPECT_EQ(baker->BottomOffsetVector(), Vector3(0, 0.1f, 0));
    EXPECT_EQ(BlockedValidCells(*baker->Check(kAllButProbe)), Rect(8, 11, 8, 11));
    EXPECT_EQ(baker->BottomOffset(), 0.0f);
}

TEST_F(GridRoomTest, OffsetLimitsHowFarTheProbesReach) {
    TileSurfaceBaker* baker = FloorBaker();
    AddBoxBetween("Shelf", {0, 1.5f, 0}, {1, 1.6f, 1});
    EXPECT_EQ(BlockedValidCells(*baker->Check(kAllButProbe)), Rect(8, 11, 8, 11));
    EXPECT_TRUE(BlockedValidCells(*baker->Check(1.0f, kAllButProbe)).empty());
    EXPECT_EQ(baker->Offset(), 1.0f);
}

// Checking again only near what came, went or moved gives the flags of a full check, for
// boxes of every size and turn, at several offsets, over many changes in a row.
TEST_F(GridRoomTest, RecheckNearChangesMatchesAFullCheck) {
    TileSurfaceBaker* baker = FloorBaker();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto boundsOf = [](engine::SceneObject* object) {
        return object->GetComponent<engine::BoxCollider>()->GetBounds();
    };
    ASSERT_TRUE(baker->Check(kAllButProbe)->OnLattice());
    for (const float offset : {0.3f, 1.0f, 2.0f}) {
        std::vector<engine::SceneObject*> boxes;
        baker->Check(offset, kAllButProbe);
        for (int change = 0; change < 40; ++change) {
            std::vector<Bounds> regions;
            const float pick = unit(random);
            if (pick < 0.5f || boxes.empty()) {
                engine::SceneObject* box = AddBox(
                    "Junk",
                    {unit(random) * 3.6f - 1.8f, unit(random) * 1.5f, unit(random) * 3.6f - 1.8f},
                    {0.1f + unit(random) * 0.6f, 0.1f + unit(random) * 0.6f,
                     0.1f + unit(random) * 0.6f});
                box->GetTransform().SetRotation(engine::Quaternion::Euler(
                    unit(random) * 360.0f, unit(random) * 360.0f, unit(random) * 360.0f));
                boxes.push_back(box);
                regions.push_back(boundsOf(box));
            } else if (pick < 0.8f) {
                engine::SceneObject* box = boxes[random() % boxes.size()];
                regions.push_back(boundsOf(box));
                box->GetTransform().SetPosition(
                    {unit(random) * 3.6f - 1.8f, unit(random) * 1.5f, unit(random) * 3.6f - 1.8f});
                regions.push_back(boundsOf(box));
            } else {
                const std::size_t index = random() % boxes.size();
                regions.push_back(boundsOf(boxes[index]));
                boxes[index]->SetActive(false);
                boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(index));
            }
            const auto before = BlockedValidCells(*baker->GetGrid());
            std::vector<int> listed;
            const auto rechecked =
                BlockedValidCells(*baker->RecheckCells(offset, kAllButProbe, regions, &listed));
            ASSERT_EQ(rechecked, BlockedValidCells(*baker->Check(offset, kAllButProbe)))
                << "offset " << offset << ", change " << change;
            // Every cell whose flag the recheck changed is in its list, each once.
            const int cols = baker->GetGrid()->Cols();
            std::set<int> inList(listed.begin(), listed.end());
            EXPECT_EQ(inList.size(), listed.size());
            for (const auto& [row, col] : rechecked) {
                EXPECT_TRUE(before.count({row, col}) == 1 || inList.count(row * cols + col) == 1);
            }
            for (const auto& [row, col] : before) {
                EXPECT_TRUE(rechecked.count({row, col}) == 1 ||
                            inList.count(row * cols + col) == 1);
            }
        }
        EXPECT_FALSE(BlockedValidCells(*baker->Check(offset, kAllButProbe)).empty());
        for (engine::SceneObject* box : boxes) {
            box->SetActive(false);
        }
    }
    // With no region nothing is asked again: a box that came unannounced is not seen.
    baker->Check(2.0f, kAllButProbe);
    AddBoxBetween("Unannounced", {0, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(BlockedValidCells(*baker->RecheckCells(2.0f, kAllButProbe, {})).empty());
}

TEST_F(GridRoomTest, CellsOverAHoleOrAStepAreInvalid) {
    // Two floor slabs at heights -0.2 and +0.2 meeting at x = 0.1, with a gap at z in
    // (-1.1, -0.8). Depths are measured from the box's face, so the step shows even though the
    // two heights are the same distance from y = 0.
    engine::SceneObject* split = runtime.CreateObject("SplitFloor");
    AddSlab("Low", {-1.0f, -0.25f, 0.65f}, {2.2f, 0.1f, 2.9f}, 0, split);
    AddSlab("High", {1.1f, 0.15f, 0.65f}, {2.0f, 0.1f, 2.9f}, 0, split);
    AddSlab("LowFront", {-1.0f, -0.25f, -1.6f}, {2.2f, 0.1f, 1.0f}, 0, split);
    AddSlab("HighFront", {1.1f, 0.15f, -1.6f}, {2.0f, 0.1f, 1.0f}, 0, split);
    TileSurfaceBaker* baker =
        AddBaker(*split, TileRaycastDirection::Down, Bounds({0, 0, 0}, {4, 0.6f, 4}), 1.0f);
    baker->SetWithChildren(true);
    baker->Bake();
    ASSERT_TRUE(baker->HasGrid());
    const TileGrid& grid = *baker->GetGrid();
    // Slabs cover z in [-2.1, -1.1] and [-0.8, 2.1]: the corner line at z = -1.0 falls in the
    // gap, so columns 3 and 4 each miss a corner ray.
    for (int r = 0; r < grid.Rows(); ++r) {
        for (int c = 0; c < grid.Cols(); ++c) {
            const bool overStep = r == 8;
            const bool overHole = c == 3 || c == 4;
            EXPECT_EQ(grid.GetCell(r, c).Valid, !overStep && !overHole) << r << ", " << c;
            if (grid.GetCell(r, c).Valid) {
                EXPECT_NEAR(grid.GetCell(r, c).Center.y, r < 8 ? -0.2f : 0.2f, 1e-4f);
            }
        }
    }
}

// The box over a chunk covers only its valid cells: what stands over a hole next to them is not
// asked about, and each valid cell is still blocked exactly when its own capsule is.
TEST_F(GridRoomTest, AChunkBoxLeavesOutTheInvalidCellsBesideItsValidOnes) {
    // Beside the room: slabs cover z in [-2.1, -1.1] and [-0.8, 2.1]; columns 3 and 4 lie over
    // the gap.
    engine::SceneObject* split = runtime.CreateObject("CutFloor");
    AddSlab("Back", {10, -0.25f, 0.65f}, {4.2f, 0.1f, 2.9f}, 0, split);
    AddSlab("Front", {10, -0.25f, -1.6f}, {4.2f, 0.1f, 1.0f}, 0, split);
    TileSurfaceBaker* baker =
        AddBaker(*split, TileRaycastDirection::Down, Bounds({10, 0, 0}, {4, 0.6f, 4}), 1.0f);
    baker->SetWithChildren(true);
    baker->Bake();
    ASSERT_TRUE(baker->HasGrid());
    // A post in the gap by rows 5 to 7, 5 cm from the capsules of columns 2 and 5, and a crate
    // over rows 2 to 3 of columns 6 to 7.
    AddBoxBetween("Post", {9.4f, -0.3f, -1.2f}, {9.9f, 0.8f, -0.8f});
    AddBoxBetween("Crate", {8.6f, -0.2f, -0.4f}, {8.9f, 0.5f, -0.1f});
    std::vector<char> boxFree;
    const TileGrid& grid = *baker->Check(0.0f, 1.0f, kAllButProbe, boxFree);
    ASSERT_EQ(boxFree.size(), grid.Chunks().size());
    const Vector3 d = baker->Direction();
    const Bounds& bounds = baker->Bounds();
    const Vector3 far = bounds.center + bounds.extents - d * 1.0f;
    const float r = grid.Step() / 2.0f;
    int blocked = 0;
    for (int row = 0; row < grid.Rows(); ++row) {
        for (int col = 0; col < grid.Cols(); ++col) {
            const game::TileCell& cell = grid.GetCell(row, col);
            ASSERT_EQ(cell.Valid, col != 3 && col != 4) << row << ", " << col;
            if (!cell.Valid) {
                continue;
            }
            const Vector3 reach = far - cell.Center;
            const Vector3 p1 = cell.Center -
                               Vector3::Scale(d, Vector3(std::abs(reach.x), std::abs(reach.y),
                                                         std::abs(reach.z))) +
                               d * r;
            const bool capsuleBlocked = engine::Physics::CheckCapsule(
                cell.Center - d * r, p1, r, kAllButProbe, engine::QueryTriggerInteraction::Ignore);
            EXPECT_EQ(cell.Blocked, capsuleBlocked) << row << ", " << col;
            blocked += cell.Blocked ? 1 : 0;
        }
    }
    EXPECT_EQ(blocked, 4);
    // The chunks of columns 0 to 4 hold columns 0 to 2 only, and found their boxes free, the one
    // beside the post too.
    int besideTheGap = 0;
    for (std::size_t i = 0; i < grid.Chunks().size(); ++i) {
        const game::TileChunk& chunk = grid.Chunks()[i];
        if (chunk.Rect.y == 0.0f) {
            ++besideTheGap;
            EXPECT_EQ(boxFree[i], 1) << chunk.Rect.x;
            EXPECT_EQ(chunk.ValidRect, engine::Vector4(chunk.Rect.x, 0, chunk.Rect.z, 3));
        }
    }
    EXPECT_EQ(besideTheGap, 4);
}

TEST_F(GridRoomTest, BakeRaysPassThroughSpawnBlockersOnTheBakingLayer) {
    engine::SceneObject* blocker = AddBoxBetween("SpawnBlocker", {-1, 0.3f, -1}, {1, 0.8f, 1}, 11);
    TileSurfaceBaker* baker = FloorBaker();
    baker->Bake();
    const TileGrid& grid = *baker->GetGrid();
    EXPECT_EQ(ValidCount(grid), 256);
    for (const auto& cell : grid.Cells()) {
        EXPECT_NEAR(cell.Center.y, 0.0f, 1e-4f);
    }
    EXPECT_EQ(blocker->Layer(), 11);
    EXPECT_EQ(floor->Layer(), 9);
}

TEST_F(GridRoomTest, ColliderlessTargetGivesEveryCellInvalid) {
    engine::SceneObject* empty = runtime.CreateObject("Empty");
    TileSurfaceBaker* baker =
        AddBaker(*empty, TileRaycastDirection::Down, Bounds({0, 0, 0}, {4, 0.2f, 4}), 1.0f);
    baker->Bake();
    ASSERT_TRUE(baker->HasGrid());
    EXPECT_EQ(baker->GetGrid()->Cells().size(), 256u);
    EXPECT_EQ(ValidCount(*baker->GetGrid()), 0);
    EXPECT_TRUE(baker->GetGrid()->Chunks().empty());
    EXPECT_TRUE(baker->Check(kAllButProbe)->FreeRects(1, 1).empty());
}

TEST_F(GridRoomTest, VolumeThinnerThanAStepHasNoCells) {
    TileSurfaceBaker* baker =
        AddBaker(*floor, TileRaycastDirection::Down, Bounds({0, 0, 0}, {4, 0.2f, 0.2f}), 1.0f);
    baker->Bake();
    ASSERT_TRUE(baker->HasGrid());
    EXPECT_EQ(baker->GetGrid()->Rows(), 16);
    EXPECT_EQ(baker->GetGrid()->Cols(), 0);
    EXPECT_TRUE(baker->Check(kAllButProbe)->FreeRects(1, 1).empty());
    EXPECT_TRUE(baker->GetGrid()->EdgePlacements(1, 1).empty());
}

TEST_F(GridRoomTest, UnusableSizesBakeNoGrid) {
    struct Case {
        const char* name;
        Vector3 size;
        float step;
    };
    const Case cases[] = {
        {"zero step", {4, 0.2f, 4}, 0.0f},
        {"negative step", {4, 0.2f, 4}, -0.25f},
        {"step not a number", {4, 0.2f, 4}, std::numeric_limits<float>::quiet_NaN()},
        {"more cells than a grid holds", {1e6f, 0.2f, 1e6f}, 0.001f},
    };
    for (const Case& c : cases) {
        TileSurfaceBaker* baker =
            AddBaker(*floor, TileRaycastDirection::Down, Bounds({0, 0, 0}, c.size), 1.0f);
        baker->SetStep(c.step);
        test_support::LogCapture errors;
        EXPECT_EQ(baker->Check(kAllButProbe), nullptr) << c.name;
        EXPECT_FALSE(baker->HasGrid()) << c.name;
        EXPECT_EQ(errors.ErrorMessages().size(), 2u)
            << c.name;  // No stored grid, and why none is made.
        EXPECT_EQ(floor->Layer(), 9) << c.name;
        runtime.Destroy(baker);
    }
}

TEST_F(GridRoomTest, MissingGridIsBakedOnFirstUseWithAnError) {
    struct Case {
        engine::SceneObject* surface;
        TileRaycastDirection direction;
        bool check;
        const char* message;
    };
    const Case cases[] = {
        {floor, TileRaycastDirection::Down, true, "Not prebaked grid found on Floor"},
        {ceiling, TileRaycastDirection::Up, false, "Not prebaked grid found on Ceiling"},
    };
    for (const Case& c : cases) {
        TileSurfaceBaker* baker =
            AddBaker(*c.surface, c.direction,
                     Bounds(c.surface->GetTransform().Position(), {4, 0.2f, 4}), 0.5f);
        test_support::LogCapture errors;
        TileGrid* grid = c.check ? baker->Check(kAllButProbe) : baker->GetGrid();
        ASSERT_NE(grid, nullptr) << c.message;
        EXPECT_EQ(ValidCount(*grid), 256) << c.message;
        EXPECT_EQ(errors.ErrorMessages(), std::vector<std::string>{c.message});
        errors.Clear();
        EXPECT_EQ(baker->GetGrid(), grid);
        EXPECT_EQ(baker->Check(kAllButProbe), grid);
        EXPECT_TRUE(errors.ErrorMessages().empty()) << c.message;
    }
}

TEST(TileCornersFlat, DepthToleranceAndMissedCorners) {
    const auto at = [](float y) { return TileCornerSample{Vector3(0, y, 0), true}; };
    struct Case {
        const char* name;
        Vector3 origin;
        TileCornerSample a;
        TileCornerSample b;
        bool flat;
    };
    const Case cases[] = {
        {"level", Vector3::Zero(), at(0.0f), at(0.0f), true},
        {"exactly the tolerance", Vector3::Zero(), at(0.0f), at(-0.001f), true},
        {"past the tolerance", Vector3::Zero(), at(0.0f), at(-0.0011f), false},
        {"missed corner", Vector3::Zero(), at(0.0f), TileCornerSample{Vector3::Zero(), false},
         false},
        // The same distance from y = 0 on either side of it, 0.4 m apart along the ray.
        {"step across the world origin", Vector3(0, 1, 0), at(-0.2f), at(0.2f), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::TileCornersFlat(c.a, c.b, c.a, c.a, c.origin, Vector3::Down()), c.flat)
            << c.name;
    }
}

// Checking again only the chunks near what came, went or moved gives every flag of a full check,
// on a flat floor and on one whose chunks straddle a step, with and without a bottom offset.
TEST_F(GridRoomTest, RecheckChunksNearChangesMatchesAFullCheck) {
    engine::SceneObject* stepped = runtime.CreateObject("SteppedFloor");
    AddSlab("High", {-1.0f, 0.15f, 0}, {2.2f, 0.1f, 4.2f}, 0, stepped);
    AddSlab("Low", {1.1f, -0.25f, 0}, {2.0f, 0.1f, 4.2f}, 0, stepped);
    struct Surface {
        const char* name;
        TileSurfaceBaker* baker;
    };
    TileSurfaceBaker* flat = FloorBaker();
    TileSurfaceBaker* step =
        AddBaker(*stepped, TileRaycastDirection::Down, Bounds({0, 0, 6}, {4, 0.6f, 4}), 1.0f);
    stepped->GetTransform().SetPosition({0, 0, 6});
    step->SetBounds(Bounds({0, 0, 6}, {4, 0.6f, 4}));
    step->SetWithChildren(true);
    step->Bake();
    ASSERT_TRUE(step->HasGrid());
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto boundsOf = [](engine::SceneObject* object) {
        return object->GetComponent<engine::BoxCollider>()->GetBounds();
    };
    for (const Surface& surface : {Surface{"flat", flat}, Surface{"stepped", step}}) {
        const Vector3 middle = surface.baker->Bounds().center;
        for (const float bottom : {0.0f, 0.4f}) {
            for (const float offset : {0.3f, 2.0f}) {
                SCOPED_TRACE(std::string(surface.name) + " bottom " + std::to_string(bottom) +
                             " offset " + std::to_string(offset));
                std::vector<engine::SceneObject*> boxes;
                surface.baker->Check(bottom, offset, kAllButProbe);
                const auto somewhere = [&] {
                    return middle + Vector3(unit(random) * 3.6f - 1.8f, unit(random) * 1.2f - 0.3f,
                                            unit(random) * 3.6f - 1.8f);
                };
                for (int change = 0; change < 30; ++change) {
                    std::vector<Bounds> regions;
                    const float pick = unit(random);
                    if (pick < 0.5f || boxes.empty()) {
                        engine::SceneObject* box =
                            AddBox("Junk", somewhere(),
                                   {0.05f + unit(random) * 0.5f, 0.05f + unit(random) * 0.5f,
                                    0.05f + unit(random) * 0.5f});
                        box->GetTransform().SetRotation(engine::Quaternion::Euler(
                            unit(random) * 360.0f, unit(random) * 360.0f, unit(random) * 360.0f));
                        boxes.push_back(box);
                        regions.push_back(boundsOf(box));
                    } else if (pick < 0.8f) {
                        engine::SceneObject* box = boxes[random() % boxes.size()];
                        regions.push_back(boundsOf(box));
                        box->GetTransform().SetPosition(somewhere());
                        regions.push_back(boundsOf(box));
                    } else {
                        const std::size_t index = random() % boxes.size();
                        regions.push_back(boundsOf(boxes[index]));
                        boxes[index]->SetActive(false);
                        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(index));
                    }
                    const std::string rechecked = BlockedFlags(
                        *surface.baker->RecheckChunks(bottom, offset, kAllButProbe, regions));
                    EXPECT_EQ(surface.baker->BottomOffset(), bottom);
                    EXPECT_EQ(surface.baker->Offset(), offset);
                    ASSERT_EQ(rechecked,
                              BlockedFlags(*surface.baker->Check(bottom, offset, kAllButProbe)))
                        << "change " << change;
                }
                EXPECT_NE(
                    BlockedFlags(*surface.baker->Check(bottom, offset, kAllButProbe)).find('#'),
                    std::string::npos);
                for (engine::SceneObject* box : boxes) {
                    box->SetActive(false);
                }
            }
        }
    }
    // A box under the high half of a straddling chunk, reaching down to the low cells: the
    // chunk's box misses it, so a full check frees those cells and so does the recheck.
    step->Check(0.3f, kAllButProbe);
    engine::SceneObject* under =
        AddBoxBetween("UnderTheStep", {0.15f, -0.2f, 4.3f}, {0.4f, 0.15f, 4.6f});
    const Bounds regions[] = {boundsOf(under)};
    const std::string rechecked =
        BlockedFlags(*step->RecheckChunks(0.0f, 0.3f, kAllButProbe, regions));
    EXPECT_EQ(rechecked, BlockedFlags(*step->Check(0.3f, kAllButProbe)));
    ASSERT_TRUE(step->GetGrid()->GetCell(9, 1).Valid);
    EXPECT_FALSE(step->GetGrid()->GetCell(9, 1).Blocked);
    // Without a region nothing is asked again: a box that came unannounced is not seen.
    flat->Check(2.0f, kAllButProbe);
    const std::string before = BlockedFlags(*flat->GetGrid());
    AddBoxBetween("Unannounced", {0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(BlockedFlags(*flat->RecheckChunks(0.0f, 2.0f, kAllButProbe, {})), before);
}

// Rechecks kept per offsets and mask, with the caller blocking cells of its own between checks:
// each check gives the flags of a full one, whatever was written in between; the first check of
// each set of offsets runs in full, the later ones near the reported changes only.
TEST_F(GridRoomTest, RechecksKeepEachCheckedSpaceAndMatchFullChecks) {
    TileSurfaceBaker* baker = FloorBaker();
    struct Space {
        float bottom;
        float offset;
        int mask;
    };
    const Space spaces[] = {
        {0.0f, 0.25f, kAllButProbe}, {1.2f, 0.5f, kAllButProbe}, {0.0f, 0.25f, -2053}};
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "targeted");
        game::TileRechecks checks(*baker, full);
        std::mt19937 random(3);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::vector<engine::SceneObject*> boxes;
        for (int round = 0; round < 24; ++round) {
            const Space& space = spaces[round % 3];
            TileGrid* grid = checks.Check(space.bottom, space.offset, space.mask);
            ASSERT_NE(grid, nullptr);
            const std::string got = BlockedFlags(*grid);
            ASSERT_EQ(got, BlockedFlags(*baker->Check(space.bottom, space.offset, space.mask)))
                << "round " << round;
            // What the caller keeps blocked for its own searches.
            for (int cell = 0; cell < 40; ++cell) {
                grid->SetBlocked(static_cast<int>(random() % grid->Cells().size()), true);
            }
            // Something comes (on the layer the second mask leaves out every third time), goes
            // or moves.
            if (boxes.empty() || unit(random) < 0.6f) {
                engine::SceneObject* box = AddBox(
                    "Junk",
                    {unit(random) * 3.6f - 1.8f, unit(random) * 1.8f, unit(random) * 3.6f - 1.8f},
                    Vector3(0.1f + unit(random) * 0.4f), round % 3 == 0 ? 11 : 0);
                boxes.push_back(box);
                checks.Changed(*box);
            } else if (unit(random) < 0.5f) {
                engine::SceneObject* box = boxes[random() % boxes.size()];
                checks.Changed(*box);
                box->GetTransform().SetPosition(
                    {unit(random) * 3.6f - 1.8f, unit(random) * 1.8f, unit(random) * 3.6f - 1.8f});
                checks.Changed(*box);
            } else {
                const std::size_t index = random() % boxes.size();
                boxes[index]->SetActive(false);
                checks.Changed(*boxes[index]);
                boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(index));
            }
        }
        EXPECT_EQ(checks.FullChecks(), full ? 24 : 3);
        EXPECT_EQ(checks.Rechecks(), full ? 0 : 21);
        for (engine::SceneObject* box : boxes) {
            box->SetActive(false);
        }
    }
}

// While things only come (announced as having come), a recheck leaves blocked cells and chunks
// whose boxes were taken as they were, and still gives the flags of a full check; a change of
// any other kind in between makes it ask as before.
TEST_F(GridRoomTest, RechecksWhileThingsOnlyComeMatchFullChecks) {
    TileSurfaceBaker* baker = FloorBaker();
    game::TileRechecks checks(*baker);
    std::mt19937 random(9);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<engine::SceneObject*> boxes;
    for (int round = 0; round < 40; ++round) {
        const float offset = round % 2 == 0 ? 0.25f : 0.8f;
        TileGrid* grid = checks.Check(0.0f, offset, kAllButProbe);
        ASSERT_NE(grid, nullptr);
        const std::string got = BlockedFlags(*grid);
        ASSERT_EQ(got, BlockedFlags(*baker->Check(0.0f, offset, kAllButProbe)))
            << "round " << round;
        // Flat things and tall ones, often over others; every eighth round one moves instead.
        if (round % 8 == 7 && !boxes.empty()) {
            engine::SceneObject* box = boxes[random() % boxes.size()];
            checks.Changed(*box);
            box->GetTransform().SetPosition(
                {unit(random) * 3.6f - 1.8f, unit(random) * 0.6f, unit(random) * 3.6f - 1.8f});
            checks.Changed(*box);
            continue;
        }
        engine::SceneObject* box = AddBox(
            "Junk", {unit(random) * 3.6f - 1.8f, unit(random) * 0.6f, unit(random) * 3.6f - 1.8f},
            {0.1f + unit(random) * 0.5f, 0.02f + unit(random) * 0.6f, 0.1f + unit(random) * 0.5f});
        box->GetTransform().SetRotation(engine::Quaternion::Euler(0, unit(random) * 90.0f, 0));
        boxes.push_back(box);
        checks.Added(*box);
    }
    EXPECT_EQ(checks.FullChecks(), 2);
    EXPECT_FALSE(BlockedFlags(*baker->GetGrid()).find('#') == std::string::npos);
}

// A first check whose mask holds or lies within the mask of an up-to-date check with the same
// offsets starts from that one and still gives the flags of a full check; once something
// changed, a check with yet another mask runs in full.
TEST_F(GridRoomTest, AFirstCheckWithAnotherMaskStartsFromAnUpToDateOne) {
    TileSurfaceBaker* baker = FloorBaker();
    // Chunks are 1.25 m wide from -2: each of the layer 10 and 11 boxes shares a chunk with a
    // box on layer 0, so that the other mask's capsule answers are used there.
    AddBoxBetween("Chest", {-1.9f, 0, -1.9f}, {-1.2f, 0.2f, -1.2f});
    AddBoxBetween("Shelf", {0.6f, 0.1f, -0.7f}, {0.9f, 0.2f, -0.2f}, 10);
    AddBoxBetween("Lamp", {1.3f, 0, 0.1f}, {1.6f, 0.5f, 0.4f});
    AddBoxBetween("Blocker", {-0.6f, 0, 0.6f}, {-0.1f, 0.3f, 1.0f}, 11);
    AddBoxBetween("Stool", {0.1f, 0, 1.3f}, {0.4f, 0.4f, 1.6f});
    AddBoxBetween("Crate", {1.1f, 0.15f, 1.1f}, {1.6f, 0.6f, 1.3f}, 10);
    game::TileRechecks checks(*baker);
    // All but 2 and 11, then all but 2 (wider), all but 2, 10 and 11 (narrower), every layer.
    const int masks[] = {-2053, kAllButProbe, -3077, -1};
    std::vector<std::string> seen;
    for (const int mask : masks) {
        const std::string got = BlockedFlags(*checks.Check(0.0f, 0.25f, mask));
        EXPECT_EQ(got, BlockedFlags(*baker->Check(0.0f, 0.25f, mask))) << mask;
        seen.push_back(got);
    }
    EXPECT_EQ(checks.FullChecks(), 1);
    EXPECT_EQ(checks.Rechecks(), 3);
    // Each mask sees what the others do not.
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[0], seen[2]);
    // Something moved: the first check of another mask runs in full.
    engine::SceneObject* moved = AddBoxBetween("Bin", {1.2f, 0, -1.8f}, {1.5f, 0.4f, -1.5f});
    checks.Changed(*moved);
    const std::string got = BlockedFlags(*checks.Check(0.0f, 0.25f, -9));
    EXPECT_EQ(got, BlockedFlags(*baker->Check(0.0f, 0.25f, -9)));
    EXPECT_EQ(checks.FullChecks(), 2);
}

// The contacts settled from a capsule and a box agree with physics' own answer, and only pairs
// whose distance lies within a tenth of a millimetre of the query's threshold are left unsure.
TEST(TileCapsuleContact, SettledContactsAgreeWithPhysics) {
    engine::Runtime runtime;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    engine::SceneObject* object = runtime.CreateObject("Box");
    auto* collider = object->AddComponent<engine::BoxCollider>();
    const float radius = 0.125f;
    int settled = 0;
    int unsure = 0;
    for (int pair = 0; pair < 3000; ++pair) {
        collider->SetSize({0.05f + unit(random) * 2.0f, 0.02f + unit(random) * 0.5f,
                           0.05f + unit(random) * 1.0f});
        object->GetTransform().SetPositionAndRotation(
            {unit(random) * 2.0f - 1.0f, unit(random) * 0.8f, unit(random) * 2.0f - 1.0f},
            engine::Quaternion::Euler(unit(random) * 360.0f, unit(random) * 360.0f,
                                      unit(random) * 360.0f));
        // Upright as the grids' capsules mostly are, now and then slanted.
        const Vector3 p0(unit(random) * 3.0f - 1.5f, radius, unit(random) * 3.0f - 1.5f);
        const Vector3 p1 = pair % 5 == 0 ? p0 + Vector3(unit(random) - 0.5f, 1.0f, 0.0f)
                                         : p0 + Vector3(0.0f, 0.2f + unit(random) * 2.0f, 0.0f);
        const game::TileContact contact =
            game::TileCapsuleContact(p0, p1, radius, game::TileSolidBoxOf(*collider));
        const bool overlaps = engine::Physics::CheckCapsule(p0, p1, radius);
        if (contact == game::TileContact::Unsure) {
            ++unsure;
            continue;
        }
        ++settled;
        ASSERT_EQ(contact == game::TileContact::Overlap, overlaps) << "pair " << pair;
    }
    EXPECT_GT(settled, 2900);
    // A box whose face lies at the threshold's distance from the capsule, and on either side of
    // it by a twentieth of a millimetre, is unsure; half a millimetre off, it is settled as
    // physics has it.
    collider->SetSize({1, 1, 1});
    object->GetTransform().SetPositionAndRotation({0, 0.5f, 0}, engine::Quaternion::Identity());
    struct Case {
        float gap;
        game::TileContact contact;
    };
    const float threshold = radius - engine::Physics::OverlapTolerance;
    for (const Case c :
         {Case{0.0f, game::TileContact::Unsure}, Case{0.00005f, game::TileContact::Unsure},
          Case{-0.00005f, game::TileContact::Unsure}, Case{0.0005f, game::TileContact::Apart},
          Case{-0.0005f, game::TileContact::Overlap}}) {
        const Vector3 p0(0.5f + threshold + c.gap, 0.2f, 0.0f);
        const Vector3 p1 = p0 + Vector3(0, 0.5f, 0);
        EXPECT_EQ(game::TileCapsuleContact(p0, p1, radius, game::TileSolidBoxOf(*collider)),
                  c.contact)
            << c.gap;
        if (c.contact != game::TileContact::Unsure) {
            EXPECT_EQ(engine::Physics::CheckCapsule(p0, p1, radius),
                      c.contact == game::TileContact::Overlap)
                << c.gap;
        }
    }
}

// Pieces come, move and go over a floor with walls, a post and a slanted crate standing on it;
// after every change a check with one of several offsets (one below the capsules' own length,
// one past the tallest planned, a negative one) gives exactly the flags of a full check, while
// physics is asked about only a small share of the cells.
TEST_F(GridRoomTest, PieceChecksMatchAFullCheckForEveryOffset) {
    TileSurfaceBaker* baker = FloorBaker();
    AddBoxBetween("Post", {0.3f, 0, 0.3f}, {0.5f, 2.0f, 0.5f});
    engine::SceneObject* crate = AddBox("Crate", {-1.0f, 0.3f, 0.9f}, {0.6f, 0.4f, 0.5f});
    crate->GetTransform().SetRotation(engine::Quaternion::Euler(20, 35, 10));
    AddSlab("Stand", {1.2f, 1.2f, -1.2f}, {0.5f, 0.2f, 0.5f});
    ASSERT_NE(baker->Check(kAllButProbe), nullptr);
    const int valid = ValidCount(*baker->GetGrid());
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float offsets[] = {0.05f, 0.4f, 0.9f, 1.7f, 0.4f, 3.5f, -0.2f, 0.9f};
    game::TilePieceChecks checks(*baker, kAllButProbe, 2.0f);
    struct Standing {
        engine::SceneObject* object;
        int number;
    };
    std::vector<Standing> pieces;
    const auto place = [&](engine::SceneObject& piece) {
        piece.GetTransform().SetPositionAndRotation(
            {unit(random) * 4.0f - 2.0f, unit(random) * 0.9f, unit(random) * 4.0f - 2.0f},
            engine::Quaternion::Euler(unit(random) * 360.0f, unit(random) * 360.0f,
                                      unit(random) * 360.0f));
    };
    int checked = 0;
    std::size_t askedThere = 0;
    for (int change = 0; change < 90; ++change) {
        const float pick = unit(random);
        if (pieces.empty() || pick < 0.55f) {
            // Now and then a piece with a ball below it, one stretched by its scale, one on the
            // probe layer that the mask leaves out, or a trigger.
            engine::SceneObject* piece =
                AddBox("Piece", {},
                       {0.05f + unit(random) * 1.5f, 0.03f + unit(random) * 0.4f,
                        0.05f + unit(random) * 0.8f});
            switch (change % 7) {
                case 1: {
                    engine::SceneObject* ball = AddObject("Ball", {0.3f, 0, 0}, 0, piece);
                    ball->AddComponent<engine::SphereCollider>()->SetRadius(0.15f);
                    break;
                }
                case 3:
                    piece->GetTransform().SetLocalScale({1.5f, 0.7f, 1.2f});
                    break;
                case 4:
                    piece->SetLayer(2);
                    break;
                case 5:
                    piece->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
                    break;
                default:
                    break;
            }
            place(*piece);
            pieces.push_back({piece, checks.Added(*piece)});
        } else if (pick < 0.85f) {
            Standing& piece = pieces[random() % pieces.size()];
            checks.Removed(piece.number);
            place(*piece.object);
            piece.number = checks.Added(*piece.object);
        } else {
            const std::size_t index = random() % pieces.size();
            pieces[index].object->SetActive(false);
            checks.Removed(pieces[index].number);
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(index));
        }
        for (int again = 0; again < 2; ++again) {
            const float offset = offsets[(change * 3 + again) % std::size(offsets)];
            const std::size_t asked = checks.CellsAsked();
            TileGrid* grid = checks.Check(offset);
            ASSERT_NE(grid, nullptr);
            const std::string got = BlockedFlags(*grid);
            // The full check writes the same flags, so the grid still shows what the piece
            // checks left when they match.
            const std::string want = BlockedFlags(*baker->Check(offset, kAllButProbe));
            ASSERT_EQ(got, want) << "change " << change << ", offset " << offset;
            // The offsets whose capsules stay inside their chunks' boxes, up to the tallest.
            if (offset > 0.3f && offset < 2.0f) {
                askedThere += checks.CellsAsked() - asked;
                ++checked;
            }
        }
    }
    EXPECT_LT(askedThere, static_cast<std::size_t>(checked * valid / 8));
}

}  // namespace
