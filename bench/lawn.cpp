// The lawn of a large yard: 100 x 100 tiles (40 m by 40 m, 10,000 tiles).
//
// BM_LawnVisibilityPass: one visibility pass after the player moved half a metre along the
// lawn, at the default drawing distance of 7 m; instances come from the pool.
// BM_LawnRescanAllTiles: every tile's blocker test at once, with 20 blockers on the lawn; the
// spread rescan runs the same work in 4 ms slices, so this is the total it spreads.
// BM_LawnRecordRoundTrip: the lawn's record written and read back (half trimmed, in stripes).
// BM_YardGarbageScatter: a new yard's junk (the shipped pieces) spread over a 24 x 26 m ground
// grid of 0.25 m cells with ten posts standing on it, from a seed; the yard is cleared between
// runs, untimed.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/physics/Physics.h"
#include "house/grid/TileSurfaceBaker.h"
#include "house/lawn/GrassManager.h"
#include "house/lawn/OutsideSpaceManager.h"
#include "shipped_level.h"

using engine::Vector3;
using game::GrassManager;
using game::GrassTileInfo;

namespace {

constexpr int kTilesPerSide = 100;

struct Yard {
    Yard() {
        engine::Log::SetSinkEnabled(false);
        runtime.MakeCurrent();
        player = runtime.CreateObject("Player");
        lawn = runtime.CreateObject("Lawn")->AddComponent<GrassManager>();
        std::vector<GrassTileInfo> tiles(kTilesPerSide * kTilesPerSide);
        for (int ix = 0; ix < kTilesPerSide; ++ix) {
            for (int iz = 0; iz < kTilesPerSide; ++iz) {
                GrassTileInfo& tile = tiles[static_cast<std::size_t>(ix * kTilesPerSide + iz)];
                tile.Center = tile.GrassPosition =
                    Vector3((ix + 0.5f) * GrassManager::Step, 0, (iz + 0.5f) * GrassManager::Step);
                tile.Valid = true;
            }
        }
        lawn->SetTiles({kTilesPerSide, kTilesPerSide}, std::move(tiles));
        for (int i = 0; i < 20; ++i) {
            engine::SceneObject* blocker = runtime.CreateObject("Blocker");
            blocker->GetTransform().SetPosition({2.0f + static_cast<float>(i % 5) * 8.0f, 0.3f,
                                                 4.0f + static_cast<float>(i / 5) * 9.0f});
            blocker->AddComponent<engine::BoxCollider>()->SetSize({1.5f, 0.6f, 1.0f});
            blocker->AddComponent<game::GrassModifier>();
        }
        engine::Handle<engine::SceneObject> target(player);
        lawn->Init(
            [target]() -> engine::Transform* { return target ? &target->GetTransform() : nullptr; },
            false);
        lawn->Load();
    }

    engine::Runtime runtime;
    engine::SceneObject* player = nullptr;
    GrassManager* lawn = nullptr;
};

void BM_LawnVisibilityPass(benchmark::State& state) {
    Yard yard;
    float x = 20.0f;
    for (auto _ : state) {
        x = x >= 30.0f ? 10.0f : x + 0.5f;
        yard.player->GetTransform().SetPosition({x, 0, 20.0f});
        yard.lawn->RefreshVisibleGrass();
    }
    state.counters["shown"] = static_cast<double>(yard.lawn->ActiveGrassCount());
    state.counters["tiles"] = static_cast<double>(yard.lawn->TileCount());
}
BENCHMARK(BM_LawnVisibilityPass)->Unit(benchmark::kMicrosecond);

void BM_LawnRescanAllTiles(benchmark::State& state) {
    Yard yard;
    for (auto _ : state) {
        yard.lawn->RescanAllTiles();
    }
    state.counters["work"] = yard.lawn->GrassWorkCount();
}
BENCHMARK(BM_LawnRescanAllTiles)->Unit(benchmark::kMillisecond);

void BM_LawnRecordRoundTrip(benchmark::State& state) {
    std::vector<std::uint8_t> states(kTilesPerSide * kTilesPerSide,
                                     game::GrassTileState::Overgrown);
    for (std::size_t i = 0; i < states.size(); i += 7) {
        states[i] = game::GrassTileState::NormalGrass;
    }
    for (auto _ : state) {
        const std::string text = game::GrassStatesSaveModel::Encode(states);
        benchmark::DoNotOptimize(game::GrassStatesSaveModel::Decode(text, states.size()));
    }
}
BENCHMARK(BM_LawnRecordRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_YardGarbageScatter(benchmark::State& state) {
    bench_level::ShippedData data;
    engine::Runtime& runtime = data.Runtime();
    engine::SceneObject* ground = runtime.CreateObject("Ground");
    ground->GetTransform().SetPosition({0, -0.1f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({24, 0.2f, 26});
    auto* baker = ground->AddComponent<game::TileSurfaceBaker>();
    baker->SetBounds(engine::Bounds({0, -0.075f, 0}, {24, 0.25f, 26}));
    baker->SetStep(0.25f);
    baker->SetRaycastDirection(game::TileRaycastDirection::Down);
    baker->Bake();
    for (int i = 0; i < 10; ++i) {
        engine::SceneObject* post = runtime.CreateObject("Post");
        post->GetTransform().SetPosition(
            {-10.0f + static_cast<float>(i) * 2.2f, 1.0f, static_cast<float>(i % 3) * 7.0f - 7.0f});
        post->AddComponent<engine::BoxCollider>()->SetSize({0.4f, 2.0f, 0.4f});
    }
    // The outside space stands off the ground, as the shipped yards' stands in the house's
    // cut-out.
    engine::SceneObject* yardObject = runtime.CreateObject("Yard");
    yardObject->GetTransform().SetPosition({0, 0, -40});
    auto* yard = yardObject->AddComponent<game::OutsideSpaceManager>();
    yard->SetYardSurfaceBaker(baker);
    for (auto _ : state) {
        state.PauseTiming();
        yard->RemoveAllGarbage();
        runtime.Step(1.0f / 60.0f);
        engine::Random::Seed(7);
        state.ResumeTiming();
        yard->GenerateGarbage(1.0f);
    }
    state.counters["pieces"] = yard->GarbageCount();
}
BENCHMARK(BM_YardGarbageScatter)->Unit(benchmark::kMillisecond);

}  // namespace
