// The lawn of a large yard: 100 x 100 tiles (40 m by 40 m, 10,000 tiles).
//
// BM_LawnVisibilityPass: one visibility pass after the player moved half a metre along the
// lawn, at the default drawing distance of 7 m; instances come from the pool.
// BM_LawnRescanAllTiles: every tile's blocker test at once, with 20 blockers on the lawn; the
// spread rescan runs the same work in 4 ms slices, so this is the total it spreads.
// BM_LawnRecordRoundTrip: the lawn's record written and read back (half trimmed, in stripes).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/physics/Physics.h"
#include "house/lawn/GrassManager.h"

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

}  // namespace
