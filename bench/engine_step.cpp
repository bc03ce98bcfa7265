// One frame of the loop over a scene of many objects: each with one updating component, or most
// with a component that does not update at all; beside the reference of a plain loop of virtual
// calls over the same components doing the same work.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace {

// What the reference loop calls.
class Spinning {
public:
    virtual ~Spinning() = default;
    virtual void Spin(float dt) = 0;
};

class Spinner : public engine::Component, public Spinning {
protected:
    void Update(float dt) override { angle += dt * 90.0f; }

public:
    void Spin(float dt) override { angle += dt * 90.0f; }
    float angle = 0;
};

void BM_VirtualCallLoop(benchmark::State& state) {
    engine::Log::SetSinkEnabled(false);
    engine::Runtime runtime;
    const auto count = static_cast<int>(state.range(0));
    std::vector<Spinning*> components;
    for (int i = 0; i < count; ++i) {
        components.push_back(runtime.CreateObject("Object")->AddComponent<Spinner>());
    }
    for (auto _ : state) {
        for (Spinning* component : components) {
            component->Spin(1.0f / 60.0f);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_VirtualCallLoop)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_StepScene(benchmark::State& state) {
    engine::Log::SetSinkEnabled(false);
    engine::Runtime runtime;
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        runtime.CreateObject("Object")->AddComponent<Spinner>();
    }
    runtime.Step(1.0f / 60.0f);  // Runs every Start once.
    for (auto _ : state) {
        runtime.Step(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StepScene)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

class Marker : public engine::Component {};

// range(0) objects with a component that has no Update or LateUpdate; one in ten also spins.
void BM_StepMostlyIdleScene(benchmark::State& state) {
    engine::Log::SetSinkEnabled(false);
    engine::Runtime runtime;
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        engine::SceneObject* object = runtime.CreateObject("Object");
        object->AddComponent<Marker>();
        if (i % 10 == 0) {
            object->AddComponent<Spinner>();
        }
    }
    runtime.Step(1.0f / 60.0f);
    for (auto _ : state) {
        runtime.Step(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StepMostlyIdleScene)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
