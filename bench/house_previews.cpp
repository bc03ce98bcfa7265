// The furniture placement preview aiming over a furnished floor.
//
// BM_PreviewAimStep runs one aim step (the ray, the floor test, the box test and, when the
// validity flips, the tint and the hint) while the aim sweeps a 20 x 20 m floor holding the given
// number of 0.6 m crates set out evenly ("valid_share": the share of steps where the chair would
// fit; at 400 crates it fits nowhere). BM_PreviewIdleFrame is a frame between two rays, which only
// counts the timer down. A held preview runs ten aim steps a second, whatever the frame rate.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/data/ItemTemplates.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/physics/Physics.h"
#include "house/previews/PlacementTemplates.h"
#include "house/surfaces/PieceControllers.h"

namespace {

using engine::Vector3;

class SweepRay : public engine::Trackable, public game::IScreenCentreRay {
public:
    bool RaycastFromScreenCentre(engine::RaycastHit& hit, float distance, int layerMask,
                                 engine::QueryTriggerInteraction triggers) const override {
        return engine::Physics::Raycast(ray, hit, distance, layerMask, triggers);
    }
    engine::Ray ray{{0, 3, 0}, {0, -1, 0}};
};

struct Level {
    explicit Level(int crates) {
        engine::Log::SetSinkEnabled(false);
        runtime.MakeCurrent();
        engine::SceneObject* floor = runtime.CreateObject("Floor");
        floor->GetTransform().SetPosition({0, -0.1f, 0});
        floor->AddComponent<engine::BoxCollider>()->SetSize({20, 0.2f, 20});
        floor->AddComponent<game::FloorController>()->FloorType = "Wood";
        floor->SetLayer(9);
        const int side = crates > 0 ? static_cast<int>(std::ceil(std::sqrt(crates))) : 1;
        for (int i = 0; i < crates; ++i) {
            engine::SceneObject* crate = runtime.CreateObject("Crate");
            const float x = -9.5f + 19.0f * static_cast<float>(i % side) / static_cast<float>(side);
            const float z = -9.5f + 19.0f * static_cast<float>(i / side) / static_cast<float>(side);
            crate->GetTransform().SetPosition({x, 0.3f, z});
            crate->AddComponent<engine::BoxCollider>()->SetSize({0.6f, 0.6f, 0.6f});
        }
        runtime.Services().Register<game::IScreenCentreRay>(ray);
        item = std::make_unique<game::ItemBase>(
            engine::Json::parse(R"({"names": ["chair"], "shop_price": 100})"));
        preview =
            runtime.CreateObject("Template")->AddComponent<game::FurnitureItemPlacementTemplate>();
        preview->Bounds = {{0, 0.5f, 0}, {0.8f, 1, 0.8f}};
        preview->CenterShift = {0, 0.05f, 0};
        preview->Init();
        preview->OnTakenFromPool();
        preview->SetItem(item.get());
    }

    engine::Runtime runtime;
    SweepRay ray;
    std::unique_ptr<game::ItemBase> item;
    game::FurnitureItemPlacementTemplate* preview = nullptr;
};

void BM_PreviewAimStep(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)));
    int step = 0;
    int valid = 0;
    for (auto _ : state) {
        const float x = -9.0f + static_cast<float>(step * 37 % 181) * 0.1f;
        const float z = -9.0f + static_cast<float>(step * 53 % 181) * 0.1f;
        level.ray.ray = engine::Ray({x, 3, z}, {0, -1, 0});
        level.preview->Tick(game::PlacementPreview::kRayInterval);
        valid += level.preview->CanPlace() ? 1 : 0;
        ++step;
    }
    state.counters["valid_share"] = static_cast<double>(valid) / std::max(step, 1);
}
BENCHMARK(BM_PreviewAimStep)->Arg(0)->Arg(100)->Arg(400);

void BM_PreviewIdleFrame(benchmark::State& state) {
    Level level(100);
    for (auto _ : state) {
        level.preview->Tick(0.0f);
    }
}
BENCHMARK(BM_PreviewIdleFrame);

}  // namespace
