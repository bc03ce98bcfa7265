// Destroying many objects in one frame: requesting destruction of each, then the frame that runs
// their destroy hooks and frees them. Linear work keeps the 20,000 case within 4.5x the 5,000 one.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace {

class Marker : public engine::Component {};

class Spinner : public engine::Component {
protected:
    void Update(float dt) override { angle += dt; }

public:
    float angle = 0;
};

// range(0) objects, each with a plain component and one in ten with an updating one, as roots of
// the scene (range(1) == 0) or as children of one parent (range(1) == 1).
void BM_DestroyObjectsInOneFrame(benchmark::State& state) {
    engine::Log::SetSinkEnabled(false);
    engine::Runtime runtime;
    const auto count = static_cast<int>(state.range(0));
    const bool underOneParent = state.range(1) == 1;
    std::vector<engine::SceneObject*> objects;
    objects.reserve(static_cast<std::size_t>(count));
    for (auto _ : state) {
        state.PauseTiming();
        engine::SceneObject* parent = underOneParent ? runtime.CreateObject("Parent") : nullptr;
        engine::Transform* under = parent != nullptr ? &parent->GetTransform() : nullptr;
        objects.clear();
        for (int i = 0; i < count; ++i) {
            engine::SceneObject* object = runtime.CreateObject("Object", under);
            object->AddComponent<Marker>();
            if (i % 10 == 0) {
                object->AddComponent<Spinner>();
            }
            objects.push_back(object);
        }
        runtime.Step(1.0f / 60.0f);  // Runs every Start once.
        state.ResumeTiming();

        for (engine::SceneObject* object : objects) {
            runtime.Destroy(object);
        }
        runtime.Step(1.0f / 60.0f);

        state.PauseTiming();
        runtime.Destroy(parent);
        runtime.Step(1.0f / 60.0f);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DestroyObjectsInOneFrame)
    ->ArgNames({"objects", "underOneParent"})
    ->Args({5000, 0})
    ->Args({10000, 0})
    ->Args({20000, 0})
    ->Args({5000, 1})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
