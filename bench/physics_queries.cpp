// Physics queries against a house of 2,000 or 20,000 box colliders (rooms of floor tiles and wall
// pieces, the same density either way), 10,000 queries per iteration, through the physics world
// and through a brute-force loop over every collider's world bounds, cached once (the anchor).
//
// The rays have the game's own lengths: half are the interaction ray (2 m from eye height, at
// least 10 cm from any box), half the floor rays (3 m straight down from a metre above the floor).
// Both sides count their hits and the benchmark fails when the counts differ. Nothing moves between
// queries, so the world's cost per query should not grow with the collider count.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {

constexpr int kQueryCount = 10000;
constexpr float kInteractionRayLength = 2.0f;
constexpr float kFloorRayLength = 3.0f;
constexpr int kLayerMask = -5;

struct Query {
    Ray ray;
    float length = 0;
};

bool Overlap(const Bounds& a, const Bounds& b) {
    const Vector3 amin = a.Min(), amax = a.Max(), bmin = b.Min(), bmax = b.Max();
    constexpr float t = Physics::OverlapTolerance;
    return amin.x + t < bmax.x && bmin.x + t < amax.x && amin.y + t < bmax.y &&
           bmin.y + t < amax.y && amin.z + t < bmax.z && bmin.z + t < amax.z;
}

// The anchor: every collider's world bounds, read once.
int BruteForceRayHits(const std::vector<Bounds>& bounds, const std::vector<Query>& queries) {
    int hits = 0;
    for (const Query& query : queries) {
        for (const Bounds& box : bounds) {
            float distance = 0.0f;
            if (box.IntersectRay(query.ray, distance) && distance <= query.length) {
                ++hits;
                break;
            }
        }
    }
    return hits;
}

int BruteForceOverlaps(const std::vector<Bounds>& bounds, const std::vector<Bounds>& boxes) {
    int overlaps = 0;
    for (const Bounds& query : boxes) {
        for (const Bounds& box : bounds) {
            if (Overlap(query, box)) {
                ++overlaps;
                break;
            }
        }
    }
    return overlaps;
}

int WorldRayHits(const std::vector<Query>& queries) {
    int hits = 0;
    for (const Query& query : queries) {
        RaycastHit hit;
        hits += Physics::Raycast(query.ray, hit, query.length, kLayerMask,
                                 QueryTriggerInteraction::Ignore);
    }
    return hits;
}

int WorldOverlaps(const std::vector<Bounds>& boxes) {
    int overlaps = 0;
    for (const Bounds& box : boxes) {
        overlaps += Physics::CheckBox(box.center, box.extents, Quaternion::Identity(), kLayerMask,
                                      QueryTriggerInteraction::Ignore);
    }
    return overlaps;
}

// Rooms of 6 m on a square grid, 50 pieces each: 25 floor tiles and 25 wall pieces.
struct House {
    explicit House(int colliderCount) {
        Log::SetSinkEnabled(false);
        const int rooms = colliderCount / 50;
        int columns = 1;
        while (columns * columns < rooms) {
            ++columns;
        }
        SceneObject* root = runtime.CreateObject("House");
        for (int room = 0; room < rooms; ++room) {
            SceneObject* roomObject = runtime.CreateObject("Room", &root->GetTransform());
            roomObject->GetTransform().SetLocalPosition(
                {static_cast<float>(room % columns) * 6.0f, 0,
                 static_cast<float>(room / columns) * 6.0f});
            for (int piece = 0; piece < 50; ++piece) {
                SceneObject* object = runtime.CreateObject("Piece", &roomObject->GetTransform());
                const float x = static_cast<float>(piece % 5);
                const float z = static_cast<float>(piece / 5 % 5);
                const bool wall = piece >= 25;
                object->GetTransform().SetLocalPosition(wall ? Vector3(x, 1.2f, z + 0.5f)
                                                             : Vector3(x + 0.5f, -0.05f, z + 0.5f));
                object->SetLayer(wall ? 10 : 9);
                auto* box = object->AddComponent<BoxCollider>();
                box->SetSize(wall ? Vector3(0.9f, 2.4f, 0.1f) : Vector3(1, 0.1f, 1));
                bounds.push_back(box->GetBounds());
            }
        }
        const float width = static_cast<float>(columns) * 6.0f;
        const float depth = static_cast<float>((rooms + columns - 1) / columns) * 6.0f;
        RandomSource random(7);
        // Within 10 cm of a box: the player's own collider keeps the eye further away, and rays
        // from there graze the box, where the two anchors may see a hit differently.
        const auto near = [this](const Vector3& point) {
            for (Bounds box : bounds) {
                box.Expand(0.2f);
                if (box.Contains(point)) {
                    return true;
                }
            }
            return false;
        };
        while (queries.size() < static_cast<std::size_t>(kQueryCount)) {
            const bool floor = queries.size() % 2 == 1;
            const Vector3 origin(random.Range(0.0f, width), floor ? 1.0f : 1.6f,
                                 random.Range(0.0f, depth));
            if (near(origin)) {
                continue;
            }
            const Vector3 direction =
                floor ? Vector3::Down()
                      : Vector3(random.Range(-1.0f, 1.0f), random.Range(-0.6f, 0.1f),
                                random.Range(-1.0f, 1.0f));
            queries.push_back(
                {Ray(origin, direction), floor ? kFloorRayLength : kInteractionRayLength});
        }
        for (int i = 0; i < kQueryCount; ++i) {
            boxes.push_back(Bounds(Vector3(random.Range(0.0f, width), random.Range(0.0f, 2.0f),
                                           random.Range(0.0f, depth)),
                                   Vector3(0.6f, 0.6f, 0.6f)));
        }
        WorldRayHits({queries.front()});  // The first query builds the world's caches.
        rayHits = BruteForceRayHits(bounds, queries);
        overlaps = BruteForceOverlaps(bounds, boxes);
    }

    Runtime runtime;
    std::vector<Bounds> bounds;
    std::vector<Query> queries;
    std::vector<Bounds> boxes;
    int rayHits = 0;
    int overlaps = 0;
};

House& HouseOf(benchmark::State& state) {
    static std::map<int, std::unique_ptr<House>> houses;
    const auto count = static_cast<int>(state.range(0));
    auto& house = houses[count];
    if (!house) {
        house = std::make_unique<House>(count);
    }
    house->runtime.MakeCurrent();
    return *house;
}

void Report(benchmark::State& state, int counted, int expected) {
    state.counters["hits"] = counted;
    if (counted != expected) {
        const std::string message = "the world counted " + std::to_string(counted) +
                                    " hits, the anchor " + std::to_string(expected);
        state.SkipWithError(message.c_str());
    }
    state.SetItemsProcessed(state.iterations() * kQueryCount);
}

void BM_RaycastWorld(benchmark::State& state) {
    House& house = HouseOf(state);
    int hits = 0;
    for (auto _ : state) {
        hits = WorldRayHits(house.queries);
        benchmark::DoNotOptimize(hits);
    }
    Report(state, hits, house.rayHits);
}

void BM_RaycastBruteForceCachedBounds(benchmark::State& state) {
    House& house = HouseOf(state);
    int hits = 0;
    for (auto _ : state) {
        hits = BruteForceRayHits(house.bounds, house.queries);
        benchmark::DoNotOptimize(hits);
    }
    Report(state, hits, house.rayHits);
}

void BM_OverlapWorld(benchmark::State& state) {
    House& house = HouseOf(state);
    int overlaps = 0;
    for (auto _ : state) {
        overlaps = WorldOverlaps(house.boxes);
        benchmark::DoNotOptimize(overlaps);
    }
    Report(state, overlaps, house.overlaps);
}

void BM_OverlapBruteForceCachedBounds(benchmark::State& state) {
    House& house = HouseOf(state);
    int overlaps = 0;
    for (auto _ : state) {
        overlaps = BruteForceOverlaps(house.bounds, house.boxes);
        benchmark::DoNotOptimize(overlaps);
    }
    Report(state, overlaps, house.overlaps);
}

}  // namespace

BENCHMARK(BM_RaycastWorld)
    ->ArgName("colliders")
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaycastBruteForceCachedBounds)
    ->ArgName("colliders")
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlapWorld)
    ->ArgName("colliders")
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlapBruteForceCachedBounds)
    ->ArgName("colliders")
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
