// Physics queries against a house of 2,000 box colliders: 10,000 raycasts and 10,000 box overlaps
// per iteration through the physics world, next to brute-force loops over every collider (with
// the bounds read from the live transforms, and with bounds cached once).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {

constexpr int QueryCount = 10000;

// Rooms of floor tiles and wall pieces under one root: 2,000 colliders in all.
struct House {
    House() {
        Log::SetSinkEnabled(false);
        SceneObject* root = runtime.CreateObject("House");
        int made = 0;
        for (int room = 0; made < 2000; ++room) {
            SceneObject* roomObject = runtime.CreateObject("Room", &root->GetTransform());
            roomObject->GetTransform().SetLocalPosition(
                {static_cast<float>(room % 5) * 6.0f, 0, static_cast<float>(room / 5) * 6.0f});
            for (int piece = 0; piece < 50 && made < 2000; ++piece, ++made) {
                SceneObject* object = runtime.CreateObject("Piece", &roomObject->GetTransform());
                const float x = static_cast<float>(piece % 5);
                const float z = static_cast<float>(piece / 5 % 5);
                const bool wall = piece >= 25;
                object->GetTransform().SetLocalPosition(wall ? Vector3(x, 1.2f, z + 0.5f)
                                                             : Vector3(x + 0.5f, -0.05f, z + 0.5f));
                object->SetLayer(wall ? 10 : 9);
                auto* box = object->AddComponent<BoxCollider>();
                box->SetSize(wall ? Vector3(0.9f, 2.4f, 0.1f) : Vector3(1, 0.1f, 1));
                colliders.push_back(box);
            }
        }
        RandomSource random(7);
        for (int i = 0; i < QueryCount; ++i) {
            const Vector3 origin(random.Range(0.0f, 30.0f), 1.5f, random.Range(0.0f, 48.0f));
            const Vector3 direction(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 0.2f),
                                    random.Range(-1.0f, 1.0f));
            rays.emplace_back(origin, direction);
            boxes.push_back(Bounds(Vector3(random.Range(0.0f, 30.0f), random.Range(0.0f, 2.0f),
                                           random.Range(0.0f, 48.0f)),
                                   Vector3(0.6f, 0.6f, 0.6f)));
        }
        RaycastHit hit;
        Physics::Raycast(rays.front(), hit);  // The first query builds the world's caches.
    }

    Runtime runtime;
    std::vector<Collider*> colliders;
    std::vector<Ray> rays;
    std::vector<Bounds> boxes;
};

House& TheHouse() {
    static House house;
    return house;
}

bool Overlap(const Bounds& a, const Bounds& b) {
    const Vector3 amin = a.Min(), amax = a.Max(), bmin = b.Min(), bmax = b.Max();
    constexpr float t = Physics::OverlapTolerance;
    return amin.x + t < bmax.x && bmin.x + t < amax.x && amin.y + t < bmax.y &&
           bmin.y + t < amax.y && amin.z + t < bmax.z && bmin.z + t < amax.z;
}

void RaycastWorld(benchmark::State& state) {
    House& house = TheHouse();
    for (auto _ : state) {
        int hits = 0;
        for (const Ray& ray : house.rays) {
            RaycastHit hit;
            hits += Physics::Raycast(ray, hit, 20.0f, -5, QueryTriggerInteraction::Ignore);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * QueryCount);
}

template <bool CachedBounds>
void RaycastBruteForce(benchmark::State& state) {
    House& house = TheHouse();
    std::vector<Bounds> cached;
    for (Collider* collider : house.colliders) {
        cached.push_back(collider->GetBounds());
    }
    for (auto _ : state) {
        int hits = 0;
        for (const Ray& ray : house.rays) {
            float nearest = 20.0f;
            bool found = false;
            for (std::size_t i = 0; i < house.colliders.size(); ++i) {
                const Collider& collider = *house.colliders[i];
                if (!collider.IsActiveAndEnabled() ||
                    !Physics::LayerInMask(collider.Object().Layer(), -5)) {
                    continue;
                }
                float distance = 0.0f;
                const Bounds bounds = CachedBounds ? cached[i] : collider.GetBounds();
                if (bounds.IntersectRay(ray, distance) && distance <= nearest) {
                    nearest = distance;
                    found = true;
                }
            }
            hits += found;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * QueryCount);
}

void OverlapWorld(benchmark::State& state) {
    House& house = TheHouse();
    for (auto _ : state) {
        int overlaps = 0;
        for (const Bounds& box : house.boxes) {
            overlaps += Physics::CheckBox(box.center, box.extents, Quaternion::Identity(), -5,
                                          QueryTriggerInteraction::Ignore);
        }
        benchmark::DoNotOptimize(overlaps);
    }
    state.SetItemsProcessed(state.iterations() * QueryCount);
}

template <bool CachedBounds>
void OverlapBruteForce(benchmark::State& state) {
    House& house = TheHouse();
    std::vector<Bounds> cached;
    for (Collider* collider : house.colliders) {
        cached.push_back(collider->GetBounds());
    }
    for (auto _ : state) {
        int overlaps = 0;
        for (const Bounds& box : house.boxes) {
            for (std::size_t i = 0; i < house.colliders.size(); ++i) {
                const Collider& collider = *house.colliders[i];
                if (collider.IsActiveAndEnabled() &&
                    Physics::LayerInMask(collider.Object().Layer(), -5) &&
                    Overlap(box, CachedBounds ? cached[i] : collider.GetBounds())) {
                    ++overlaps;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(overlaps);
    }
    state.SetItemsProcessed(state.iterations() * QueryCount);
}

}  // namespace

BENCHMARK(RaycastWorld)->Unit(benchmark::kMillisecond);
BENCHMARK(RaycastBruteForce<false>)->Name("RaycastBruteForce")->Unit(benchmark::kMillisecond);
BENCHMARK(RaycastBruteForce<true>)
    ->Name("RaycastBruteForceCachedBounds")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(OverlapWorld)->Unit(benchmark::kMillisecond);
BENCHMARK(OverlapBruteForce<false>)->Name("OverlapBruteForce")->Unit(benchmark::kMillisecond);
BENCHMARK(OverlapBruteForce<true>)
    ->Name("OverlapBruteForceCachedBounds")
    ->Unit(benchmark::kMillisecond);
