// Projecting 200 decals (dirt spots and wall holes of 0.2 to 0.6 m) onto one wall of a room:
// 4 x 2.7 m cut into 10 cm cells, 2,160 triangles, the mesh of a wall that carries a placement
// grid. Next to it the same 200 decals on a wall of two triangles, to show what the clipping of
// a finely cut surface costs.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Rendering.h"
#include "engine/Runtime.h"
#include "house/decals/DecalProjector.h"

using namespace engine;

namespace {

constexpr int DecalCount = 200;

// A wall in the plane z = 0 facing -z, from (0, 0) to (4, 2.7), of columns x rows quads.
std::shared_ptr<Mesh> WallMesh(int columns, int rows) {
    auto mesh = std::make_shared<Mesh>();
    for (int row = 0; row <= rows; ++row) {
        for (int column = 0; column <= columns; ++column) {
            mesh->vertices.emplace_back(4.0f * static_cast<float>(column) / columns,
                                        2.7f * static_cast<float>(row) / rows, 0.0f);
        }
    }
    const auto at = [&](int column, int row) { return row * (columns + 1) + column; };
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int a = at(column, row), b = at(column, row + 1), c = at(column + 1, row + 1),
                      d = at(column + 1, row);
            mesh->triangles.insert(mesh->triangles.end(), {a, b, c, a, c, d});
        }
    }
    return mesh;
}

struct Room {
    explicit Room(int columns, int rows) {
        Log::SetSinkEnabled(false);
        SceneObject* wallObject = runtime.CreateObject("Wall");
        wall = wallObject->AddComponent<MeshFilter>();
        wall->SetSharedMesh(WallMesh(columns, rows));
        RandomSource random(11);
        for (int i = 0; i < DecalCount; ++i) {
            SceneObject* object = runtime.CreateObject("Dirt");
            const float size = random.Range(0.2f, 0.6f);
            object->GetTransform().SetPosition(
                {random.Range(0.3f, 3.7f), random.Range(0.3f, 2.4f), 0.0f});
            object->GetTransform().SetEulerAngles({0.0f, 0.0f, random.Range(0.0f, 360.0f)});
            object->GetTransform().SetLocalScale({size, size, 0.2f});
            decals.push_back(object->AddComponent<game::DecalProjector>());
        }
    }

    Runtime runtime;
    MeshFilter* wall = nullptr;
    std::vector<game::DecalProjector*> decals;
};

void Project(benchmark::State& state, int columns, int rows) {
    Room room(columns, rows);
    MeshFilter* targets[] = {room.wall};
    std::size_t vertices = 0;
    for (auto _ : state) {
        vertices = 0;
        for (game::DecalProjector* decal : room.decals) {
            decal->Build(targets);
            vertices += decal->GetComponent<MeshFilter>()->SharedMesh()->vertices.size();
        }
        benchmark::DoNotOptimize(vertices);
    }
    state.SetItemsProcessed(state.iterations() * DecalCount);
    state.counters["decal_vertices"] = static_cast<double>(vertices);
    state.counters["wall_triangles"] = static_cast<double>(2 * columns * rows);
}

void BM_ProjectOntoGridWall(benchmark::State& state) {
    Project(state, 40, 27);
}
void BM_ProjectOntoTwoTriangleWall(benchmark::State& state) {
    Project(state, 1, 1);
}

BENCHMARK(BM_ProjectOntoGridWall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectOntoTwoTriangleWall)->Unit(benchmark::kMillisecond);

}  // namespace
