// Placement grids of a five-room house (4 x 4 m rooms, 2.5 m high, 0.1 m cells).
//
// BM_BakeFiveRoomHouse bakes every surface: five floors, five ceilings and twenty walls.
// BM_PlaceOnBakedFloor makes 1,000 placements on one baked floor, empty or holding eight pieces
// of furniture. A placement is an occupancy check of the floor followed by a search for a free
// 3 x 3 block. It runs the baker's way (one box query per 5 x 5 chunk, capsules only in chunks
// with something in them, run-table search) and, in the same iteration, naively (one capsule
// query per valid cell, then a cell-by-cell search), and reports both times and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/physics/Physics.h"
#include "house/grid/TileSurfaceBaker.h"

using engine::Bounds;
using engine::Vector3;
using game::TileGrid;
using game::TileRaycastDirection;
using game::TileSurfaceBaker;

namespace {

// At 0.1 m per cell a 4 m side holds 40 cells and the 2.5 m height 25.
constexpr float kStep = 0.1f;
constexpr float kRoom = 4.0f;
constexpr float kHeight = 2.5f;
constexpr int kRooms = 5;
constexpr int kPlacements = 1000;
// As a bit mask, -5 has every bit set except bit 2. NaiveCheck moves the surface to layer 2 while
// it probes, so the surface does not count as an obstacle on its own cells.
constexpr int kMask = -5;

// Owns a runtime with the surfaces of all five rooms and up to eight boxes of furniture in the
// first. Nothing is baked here: each benchmark calls Bake before it reads a grid.
struct House {
    explicit House(int furniture = 0) {
        engine::Log::SetSinkEnabled(false);
        for (int room = 0; room < kRooms; ++room) {
            // Room centres lie 4.2 m apart (x = 0, 4.2, 8.4, 12.6, 16.8), which leaves 0.2 m
            // between neighbouring interiors for a wall.
            const float x = static_cast<float>(room) * (kRoom + 0.2f);
            const float h = kHeight / 2;
            const float half = kRoom / 2;
            // The slab is centred at y = -0.05 and is 0.1 m thick, so its top face is at y = 0, in
            // the middle of the bounds. The floor must stay the first surface made, because
            // BM_PlaceOnBakedFloor takes the first baker as the furnished floor.
            Surface({x, -0.05f, 0}, {kRoom + 0.2f, 0.1f, kRoom + 0.2f}, TileRaycastDirection::Down,
                    Bounds({x, 0, 0}, {kRoom, 0.2f, kRoom}), 2.0f);
            Surface({x, kHeight + 0.05f, 0}, {kRoom + 0.2f, 0.1f, kRoom + 0.2f},
                    TileRaycastDirection::Up, Bounds({x, kHeight, 0}, {kRoom, 0.2f, kRoom}), 0.5f);
            // Walls run from y = -0.1 to 2.6, level with the outer faces of floor and ceiling.
            // Moving the centre out by half the thickness puts the inner face on the room's edge.
            Surface({x, h, half + 0.1f}, {kRoom + 0.2f, kHeight + 0.2f, 0.2f},
                    TileRaycastDirection::Forward, Bounds({x, h, half}, {kRoom, kHeight, 0.2f}),
                    0.5f);
            Surface({x, h, -half - 0.1f}, {kRoom + 0.2f, kHeight + 0.2f, 0.2f},
                    TileRaycastDirection::Back, Bounds({x, h, -half}, {kRoom, kHeight, 0.2f}),
                    0.5f);
            Surface({x + half + 0.1f, h, 0}, {0.2f, kHeight + 0.2f, kRoom + 0.2f},
                    TileRaycastDirection::Right, Bounds({x + half, h, 0}, {0.2f, kHeight, kRoom}),
                    0.5f);
            // This slab, at x - 2.1, falls where the previous room has its right wall, (x - 4.2) +
            // 2.1, so neighbours share one 0.2 m thickness.
            Surface({x - half - 0.1f, h, 0}, {0.2f, kHeight + 0.2f, kRoom + 0.2f},
                    TileRaycastDirection::Left, Bounds({x - half, h, 0}, {0.2f, kHeight, kRoom}),
                    0.5f);
        }
        // Furniture in the first room.
        const Vector3 pieces[][2] = {
            {{-1.9f, 0, -1.9f}, {-1.0f, 0.8f, -1.3f}}, {{0.2f, 0, -1.9f}, {1.4f, 0.9f, -1.4f}},
            {{1.5f, 0, 0.3f}, {1.95f, 2.0f, 1.5f}},    {{-0.5f, 0, -0.4f}, {0.5f, 0.75f, 0.4f}},
            {{-1.95f, 0, 0.5f}, {-1.5f, 1.8f, 1.9f}},  {{-0.3f, 0, 1.6f}, {0.6f, 0.5f, 1.95f}},
            {{0.9f, 0, -0.9f}, {1.2f, 0.4f, -0.6f}},   {{-1.2f, 0, -0.6f}, {-0.9f, 0.4f, -0.3f}},
        };
        // The second bound keeps the index inside the table when more than eight pieces are asked
        // for.
        for (int i = 0; i < furniture && i < 8; ++i) {
            const auto& piece = pieces[i];
            engine::SceneObject* object = runtime.CreateObject("Furniture");
            // A piece is its lowest and highest corner. The midpoint gives the position and the
            // difference the size: the first sits at (-1.45, 0.4, -1.6) and measures 0.9 x 0.8 x
            // 0.6 m.
            object->GetTransform().SetPosition((piece[0] + piece[1]) * 0.5f);
            object->AddComponent<engine::BoxCollider>()->SetSize(piece[1] - piece[0]);
        }
    }

    void Surface(const Vector3& position, const Vector3& size, TileRaycastDirection direction,
                 const Bounds& bounds, float offset) {
        engine::SceneObject* object = runtime.CreateObject("Surface");
        object->GetTransform().SetPosition(position);
        // NaiveCheck puts this same number back after probing, so the two have to change together.
        object->SetLayer(9);
        const Vector3 e = size * 0.5f;
        std::vector<Vector3> vertices;
        // Bits 0, 1 and 2 of the corner number choose the sign of x, y and z: corner 5 is (+x, -y,
        // +z). The triangle indices below depend on this numbering.
        for (int corner = 0; corner < 8; ++corner) {
            vertices.emplace_back(corner & 1 ? e.x : -e.x, corner & 2 ? e.y : -e.y,
                                  corner & 4 ? e.z : -e.z);
        }
        object->AddComponent<engine::MeshCollider>()->SetMesh(
            std::move(vertices), {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                  2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3});
        auto* baker = object->AddComponent<TileSurfaceBaker>();
        baker->SetRaycastDirection(direction);
        baker->SetBounds(bounds);
        baker->SetStep(kStep);
        baker->SetOffset(offset);
        bakers.push_back(baker);
    }

    engine::Runtime runtime;
    // Pointers to components of the runtime's objects, six per room: floor, ceiling, forward,
    // back, right, left.
    std::vector<TileSurfaceBaker*> bakers;
};

// Occupancy by one capsule per valid cell, spanning the same space the baker's check probes.
void NaiveCheck(TileSurfaceBaker& baker, TileGrid& grid, int mask) {
    const Vector3 d = baker.Direction();
    const Bounds& bounds = baker.Bounds();
    const Vector3 far = bounds.center + bounds.extents - d * baker.Offset();
    const float r = grid.Step() / 2;
    baker.Target()->SetLayer(2);
    for (int i = 0; i < static_cast<int>(grid.Cells().size()); ++i) {
        const auto& cell = grid.Cells()[static_cast<std::size_t>(i)];
        // An invalid cell gets no query and keeps the blocked flag it already has, which
        // NaiveFirstFree reads without looking at Valid.
        if (!cell.Valid) {
            continue;
        }
        const Vector3 gap = far - cell.Center;
        // Scaling by the direction drops the sideways parts of the gap and leaves the distance
        // from the cell to the far plane.
        const Vector3 reach =
            Vector3::Scale(d, Vector3(std::fabs(gap.x), std::fabs(gap.y), std::fabs(gap.z)));
        // Both ends are pulled in by the radius, so the round caps stop at the cell and at the far
        // plane. For a floor cell at y = 0 with r = 0.05 and the far plane at 2.1, the axis runs
        // from 0.05 to 2.05.
        grid.SetBlocked(
            i, engine::Physics::CheckCapsule(cell.Center - d * r, cell.Center - reach + d * r, r,
                                             mask, engine::QueryTriggerInteraction::Ignore));
    }
    baker.Target()->SetLayer(9);
}

// The first free rows x cols block, found cell by cell; -1 when there is none.
int NaiveFirstFree(const TileGrid& grid, int rows, int cols) {
    // Rows are scanned before columns, so the lowest row wins, then the lowest column. A grid
    // smaller than the block never enters the loops and gives -1.
    for (int r = 0; r + rows <= grid.Rows(); ++r) {
        for (int c = 0; c + cols <= grid.Cols(); ++c) {
            bool free = true;
            for (int i = r; i < r + rows && free; ++i) {
                for (int k = c; k < c + cols && free; ++k) {
                    free = !grid.GetCell(i, k).Blocked;
                }
            }
            if (free) {
                return r * grid.Cols() + c;
            }
        }
    }
    return -1;
}

void BM_BakeFiveRoomHouse(benchmark::State& state) {
    House house;
    std::size_t cells = 0;
    for (auto _ : state) {
        // Reset on every pass, so the counter reports the cells of one house and not a sum over
        // iterations.
        cells = 0;
        for (TileSurfaceBaker* baker : house.bakers) {
            baker->Bake();
            cells += baker->GetGrid()->Cells().size();
        }
    }
    state.counters["surfaces"] = static_cast<double>(house.bakers.size());
    state.counters["cells"] = static_cast<double>(cells);
}
BENCHMARK(BM_BakeFiveRoomHouse)->Unit(benchmark::kMillisecond);

void BM_PlaceOnBakedFloor(benchmark::State& state) {
    House house(static_cast<int>(state.range(0)));
    TileSurfaceBaker& floor = *house.bakers.front();
    floor.Bake();
    TileGrid& grid = *floor.GetGrid();
    using Clock = std::chrono::steady_clock;
    double bakerSeconds = 0;
    double naiveSeconds = 0;
    for (auto _ : state) {
        int found = -1;
        const auto start = Clock::now();
        for (int i = 0; i < kPlacements; ++i) {
            TileGrid* checked = floor.Check(kMask);
            const auto rects = checked->FreeRects(3, 3);
            // The rectangle's x is taken as the row and y as the column, giving the same index as
            // NaiveFirstFree: row 2, column 5 of a 40-column grid is 85.
            found = rects.empty() ? -1
                                  : static_cast<int>(rects.front().x) * grid.Cols() +
                                        static_cast<int>(rects.front().y);
            benchmark::DoNotOptimize(found);
        }
        const auto middle = Clock::now();
        int naiveFound = -1;
        for (int i = 0; i < kPlacements; ++i) {
            NaiveCheck(floor, grid, kMask);
            naiveFound = NaiveFirstFree(grid, 3, 3);
            benchmark::DoNotOptimize(naiveFound);
        }
        const auto end = Clock::now();
        // Compares the first free block of the last placement on each side, not the whole grids. A
        // mismatch ends the run before its times are added.
        if (found != naiveFound) {
            state.SkipWithError("the two checks disagree");
            return;
        }
        bakerSeconds += std::chrono::duration<double>(middle - start).count();
        naiveSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["cells"] = static_cast<double>(grid.Cells().size());
    state.counters["chunks"] = static_cast<double>(grid.Chunks().size());
    // Milliseconds per iteration of 1,000 placements, so the number also reads as microseconds per
    // placement.
    state.counters["baker_ms"] = bakerSeconds * 1000 / iterations;
    state.counters["naive_ms"] = naiveSeconds * 1000 / iterations;
    state.counters["naive/baker"] = bakerSeconds > 0 ? naiveSeconds / bakerSeconds : 0;
}
// Argument: pieces of furniture on the floor (none, or all eight).
BENCHMARK(BM_PlaceOnBakedFloor)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
