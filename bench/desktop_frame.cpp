/*
 * Times whole desktop frames, from pumping events through the simulation step to rendering, over a
 * generated house seen by one camera. The scene is built once from flat tiled surfaces, a
 * directional light and a panel of 20 labels, and then stays unchanged while the loop runs. Window
 * and scene share one runtime, and the window has to open first, since without a display the
 * benchmark is skipped. The window's own statistics supply the counters beside the frame time.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/Runtime.h"
#include "engine/desktop/Desktop.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"
#include "engine/ui/UiRoot.h"

using namespace engine;

namespace {

// One surface as the tile grid divides it: columns x rows quads over the rectangle from origin
// along u and v.
std::shared_ptr<Mesh> TiledSurface(Vector3 origin, Vector3 u, Vector3 v, int columns, int rows) {
    auto mesh = std::make_shared<Mesh>();
    // Both loops include their upper bound, as n quads need n + 1 lines of vertices: a floor of 20
    // x 24 quads has 21 x 25 = 525 vertices. They are stored row by row, which the index
    // arithmetic below relies on.
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= columns; ++c) {
            mesh->vertices.push_back(Vector3(origin + u * (static_cast<float>(c) / columns) +
                                             v * (static_cast<float>(r) / rows)));
        }
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Here a is the quad's first corner and b the one above it in the next row. With 20
            // columns, c = 2 and r = 1 give a = 23 and b = 44, so the triangles are 23, 44, 45 and
            // 23, 45, 24.
            const int a = r * (columns + 1) + c;
            const int b = a + columns + 1;
            mesh->triangles.insert(mesh->triangles.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
    }
    return mesh;
}

// Every surface gets an object, a mesh and a material of its own; nothing is shared, even between
// surfaces of the same colour.
void AddSurface(Runtime& runtime, Transform& parent, std::shared_ptr<Mesh> mesh, Color color) {
    SceneObject* object = runtime.CreateObject("Surface", &parent);
    object->AddComponent<MeshFilter>()->SetSharedMesh(std::move(mesh));
    auto material = std::make_shared<Material>("Standard");
    material->SetMainColor(color);
    object->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
}

// A stand-in for the largest house: floors of rooms 5 x 6 m, 2.9 m high, every wall, floor and
// ceiling divided into 0.25 m tiles, with ten boxes of furniture in each room, and a HUD.
void BuildHouse(Runtime& runtime, int floors, int roomsPerFloor) {
    SceneObject* house = runtime.CreateObject("House");
    for (int f = 0; f < floors; ++f) {
        for (int r = 0; r < roomsPerFloor; ++r) {
            // Rooms stand side by side along x and floors are 3 m apart, which leaves 0.1 m above
            // each 2.9 m high room. The wall built at a room's x = 0 side also closes the room
            // before it.
            const Vector3 corner{r * 5.0f, f * 3.0f, 0.0f};
            Transform& parent = house->GetTransform();
            const Color paint(0.3f + 0.05f * r, 0.5f, 0.7f - 0.1f * f);
            AddSurface(runtime, parent, TiledSurface(corner, {5, 0, 0}, {0, 0, 6}, 20, 24),
                       Color(0.6f, 0.5f, 0.4f));
            AddSurface(
                runtime, parent,
                TiledSurface(Vector3(corner + Vector3(0, 2.9f, 0)), {5, 0, 0}, {0, 0, 6}, 20, 24),
                Color::White());
            AddSurface(runtime, parent, TiledSurface(corner, {5, 0, 0}, {0, 2.9f, 0}, 20, 12),
                       paint);
            AddSurface(
                runtime, parent,
                TiledSurface(Vector3(corner + Vector3(0, 0, 6)), {5, 0, 0}, {0, 2.9f, 0}, 20, 12),
                paint);
            AddSurface(runtime, parent, TiledSurface(corner, {0, 0, 6}, {0, 2.9f, 0}, 24, 12),
                       paint);
            for (int i = 0; i < 10; ++i) {
                const Vector3 at(corner + Vector3(0.4f + 0.4f * i, 0.0f, 1.0f + 0.3f * i));
                // Each box is two upright quads of 0.3 x 0.8 m that meet at one edge. A room thus
                // has 5 tiled surfaces and 20 small ones, 3,456 + 40 = 3,496 triangles.
                for (const auto& [u, v] : {std::pair{Vector3(0.3f, 0, 0), Vector3(0, 0.8f, 0)},
                                           std::pair{Vector3(0, 0, 0.3f), Vector3(0, 0.8f, 0)}}) {
                    AddSurface(runtime, parent, TiledSurface(at, u, v, 1, 1),
                               Color(0.4f, 0.3f, 0.2f));
                }
            }
        }
    }
    SceneObject* cameraObject = runtime.CreateObject("Camera");
    // Inside the first room of the lowest floor, at 1.6 m height.
    cameraObject->GetTransform().SetPosition({2.5f, 1.6f, 0.5f});
    cameraObject->GetTransform().SetRotation(Quaternion::Euler(10.0f, 30.0f, 0.0f));
    cameraObject->AddComponent<Camera>();
    SceneObject* sun = runtime.CreateObject("Sun");
    sun->GetTransform().SetRotation(Quaternion::Euler(50.0f, 30.0f, 0.0f));
    sun->AddComponent<Light>()->type = LightType::Directional;

    SceneObject* root = runtime.CreateObject("UiRoot");
    root->AddComponent<ui::UiRoot>();
    root->AddComponent<ui::Panel>();
    for (int i = 0; i < 20; ++i) {
        SceneObject* object = runtime.CreateObject("Label", &root->GetTransform());
        // Four columns, filled row by row: label 5 is in column 1 of row 1, at x = -250 and y =
        // 390.
        object->GetTransform().SetLocalPosition(
            {-700.0f + (i % 4) * 450.0f, 450.0f - (i / 4) * 60.0f, 0});
        auto* label = object->AddComponent<ui::Label>();
        label->SetSize(400, 50);
        label->SetText("Money 300  Room " + std::to_string(i));
    }
}

// Frames per second of the house at 1280 x 720 and, from the same frames, the CPU time spent
// gathering the draw lists (counter build_ms). Needs a display: scripts/bench gives it a virtual
// one when there is none.
void BM_DesktopFrameOfLargestHouse(benchmark::State& state) {
    Log::SetSinkEnabled(false);
    Runtime runtime;
    desktop::WindowOptions options;
    // With vsync on, the frame rate would show the display's refresh rate instead of the cost of a
    // frame.
    options.vsync = false;
    auto window = desktop::DesktopWindow::Open(runtime, options);
    if (!window) {
        state.SkipWithError("no display for the window (run under Xvfb)");
        return;
    }
    BuildHouse(runtime, 3, static_cast<int>(state.range(0)));
    runtime.Step(1.0f / 60.0f);
    window->Render();  // Meshes reach the GPU once.
    double buildMilliseconds = 0.0;
    for (auto _ : state) {
        window->PumpEvents();
        runtime.Step(1.0f / 60.0f);
        window->Render();
        // The statistics are read after each Render and summed here, then divided by the frame
        // count for a mean.
        buildMilliseconds += window->Stats().buildMilliseconds;
    }
    const double frames = static_cast<double>(state.iterations());
    // A rate counter is divided by the measured time, which UseRealTime makes wall time, so
    // waiting on the GPU counts as well.
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["build_ms"] = buildMilliseconds / frames;
    state.counters["triangles"] = window->Stats().triangles;
    state.counters["draws"] = window->Stats().meshDraws;
    Log::SetSinkEnabled(true);
}
// The argument is the number of rooms per floor. On three floors, 4 and 8 give 12 and 24 rooms, or
// 41,952 and 83,904 triangles in the scene.
BENCHMARK(BM_DesktopFrameOfLargestHouse)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
