/*
 * Builds navigation meshes from box colliders in a small scene and probes the result point by
 * point. A test arranges colliders, modifiers or volumes, starts a build, then alternates waiting
 * for the workers with stepping the runtime, because the mesh arrives during later frames. Box
 * colliders added between builds are picked up by the next one, while modifier volumes come from a
 * collection that one runtime's builds share until ResetSharedSources drops it.
 */
#include <gtest/gtest.h>

#include "core/flow/RuntimeNavMeshBuilder.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Workers.h"
#include "engine/physics/Physics.h"

using namespace engine;
using game::RuntimeNavMeshBuilder;

namespace {

// A 10 x 10 floor with the builder's region around it, in a runtime of its own.
class RuntimeNavMeshBuilderTest : public ::testing::Test {
protected:
    RuntimeNavMeshBuilderTest() {
        Log::SetSinkEnabled(false);
        // Centre -0.5 and height 1 put the top face at y = 0, the height at which the tests probe
        // the floor.
        AddBox("Floor", {0, -0.5f, 0}, {10, 1, 10});
        builder = runtime.CreateObject("NavBuilder")->AddComponent<RuntimeNavMeshBuilder>();
        builder->Init();
    }
    ~RuntimeNavMeshBuilderTest() override { Log::SetSinkEnabled(true); }

    BoxCollider* AddBox(const char* name, const Vector3& position, const Vector3& size) {
        SceneObject* object = runtime.CreateObject(name);
        object->GetTransform().SetPosition(position);
        auto* box = object->AddComponent<BoxCollider>();
        box->SetSize(size);
        return box;
    }

    // Builds at once and lets the frames run until the build has arrived.
    void BuildAndWait() {
        builder->StartBuild(region, 0.0f);
        // Waiting before stepping lets a frame pick up finished worker results. There is no early
        // exit: the loop runs 50 x 0.02 = 1 second, and the caller's checks show whether the build
        // arrived.
        for (int frame = 0; frame < 50; ++frame) {
            runtime.Workers().WaitIdle();
            runtime.Step(0.02f);
        }
    }

    // The 0.2 radius sets how far apart two surfaces must be for a probe to tell them apart. The
    // query names no builder and answers for the current runtime.
    static bool OnMeshAt(const Vector3& point) {
        NavMeshHit hit;
        return NavMesh::SamplePosition(point, hit, 0.2f);
    }

    Runtime runtime;
    RuntimeNavMeshBuilder* builder = nullptr;
    Bounds region{Vector3(0, 1, 0), Vector3(12, 4, 12)};
};

TEST_F(RuntimeNavMeshBuilderTest, RebuildsTheBoxAfterTheDelay) {
    builder->StartBuild(region, 0.5f);
    runtime.Step(0.2f);
    runtime.Workers().WaitIdle();
    // Two steps of 0.2 make 0.4, still short of the 0.5 delay, so no data may exist yet.
    runtime.Step(0.2f);
    EXPECT_TRUE(builder->Data().IsEmpty());
    for (int frame = 0; frame < 10; ++frame) {
        runtime.Workers().WaitIdle();
        runtime.Step(0.2f);
    }
    ASSERT_FALSE(builder->Data().IsEmpty());
    EXPECT_TRUE(OnMeshAt({2, 0, 2}));

    // A rebuild after the floor grew a platform sees the platform.
    AddBox("Platform", {3, 0.15f, 3}, {2, 0.3f, 2});
    BuildAndWait();
    // The platform's top is 0.15 + 0.3 / 2 = 0.3; the floor lies 0.3 below, outside the 0.2
    // radius, and cannot answer for it.
    EXPECT_TRUE(OnMeshAt({3, 0.3f, 3}));
}

TEST_F(RuntimeNavMeshBuilderTest, TriggersAndAgentObjectsDoNotContribute) {
    AddBox("Zone", {-3, 0.5f, -3}, {2, 1, 2})->SetIsTrigger(true);
    BoxCollider* pet = AddBox("Pet", {3, 0.5f, 3}, {2, 1, 2});
    pet->Object().AddComponent<NavMeshAgent>();
    BuildAndWait();
    // The floor is the one source left. Both extra boxes have their tops at y = 1, too far above
    // the floor for a false hit, and the floor under the pet stays walkable.
    EXPECT_EQ(builder->Sources().size(), 1u);
    EXPECT_FALSE(OnMeshAt({-3, 1, -3}));
    EXPECT_FALSE(OnMeshAt({3, 1, 3}));
    EXPECT_TRUE(OnMeshAt({3, 0, 3}));
}

TEST_F(RuntimeNavMeshBuilderTest, SharedSourcesAreReusedUntilReset) {
    SceneObject* puddle = runtime.CreateObject("Puddle");
    puddle->SetLayer(2);
    puddle->GetTransform().SetPosition({2, 0, 2});
    auto* volume = puddle->AddComponent<NavMeshModifierVolume>();
    volume->size = {2, 1, 2};
    volume->area = 1;  // Not walkable.
    auto* modifier = puddle->AddComponent<NavMeshModifier>();
    modifier->overrideArea = true;
    modifier->area = 4;
    // -5 is ~(1 << 2): all bits set except bit 2.
    builder->LayerMask = -5;  // The modifier's layer 2 is left out; the volume still counts.

    BuildAndWait();
    EXPECT_FALSE(OnMeshAt({2, 0, 2}));
    EXPECT_TRUE(OnMeshAt({-2, 0, -2}));

    volume->SetEnabled(false);
    BuildAndWait();
    EXPECT_FALSE(OnMeshAt({2, 0, 2})) << "the first collection's volume box is kept";

    // Disabling the volume changed nothing above; dropping the shared collection makes the next
    // build gather again, now without it.
    RuntimeNavMeshBuilder::ResetSharedSources();
    BuildAndWait();
    EXPECT_TRUE(OnMeshAt({2, 0, 2}));
}

TEST_F(RuntimeNavMeshBuilderTest, EachRuntimeSharesOnlyItsOwnSources) {
    BuildAndWait();  // Collects this runtime's sources: no volume.

    Runtime other;
    SceneObject* floor = other.CreateObject("Floor");
    floor->GetTransform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({10, 1, 10});
    SceneObject* puddle = other.CreateObject("Puddle");
    puddle->GetTransform().SetPosition({2, 0, 2});
    auto* volume = puddle->AddComponent<NavMeshModifierVolume>();
    volume->size = {2, 1, 2};
    volume->area = 1;  // Not walkable.
    auto* otherBuilder = other.CreateObject("NavBuilder")->AddComponent<RuntimeNavMeshBuilder>();
    otherBuilder->Init();
    otherBuilder->StartBuild(region, 0.0f);
    for (int frame = 0; frame < 50; ++frame) {
        other.Workers().WaitIdle();
        other.Step(0.02f);
    }
    EXPECT_FALSE(OnMeshAt({2, 0, 2}));  // The other runtime is current: its own volume counts.
    EXPECT_TRUE(OnMeshAt({-2, 0, -2}));

    // Both the build and the probes must go to the first runtime again, whose earlier collection
    // held no volume.
    runtime.MakeCurrent();
    BuildAndWait();
    EXPECT_TRUE(OnMeshAt({2, 0, 2})) << "the other runtime's volume box leaked in";
}

TEST_F(RuntimeNavMeshBuilderTest, PoolingTakesTheMeshOutOfTheSystemAndBack) {
    BuildAndWait();
    ASSERT_TRUE(OnMeshAt({0, 0, 0}));
    // The checks follow at once, without a build or a step: the mesh leaves and returns within
    // these calls.
    builder->OnReturnedToPool();
    EXPECT_FALSE(OnMeshAt({0, 0, 0}));
    builder->OnTakenFromPool();
    EXPECT_TRUE(OnMeshAt({0, 0, 0}));
    EXPECT_EQ(&builder->GetTransform(), &builder->Object().GetTransform());
    builder->Destroy();
    EXPECT_FALSE(OnMeshAt({0, 0, 0}));
}

TEST_F(RuntimeNavMeshBuilderTest, APooledBuilderHasItsTransformBeforeInit) {
    auto* fresh = runtime.CreateObject("Fresh")->AddComponent<RuntimeNavMeshBuilder>();
    game::IPoolable& poolable = *fresh;
    EXPECT_EQ(&poolable.GetTransform(), &fresh->Object().GetTransform());
    EXPECT_EQ(&fresh->GetTransform(), &fresh->Object().GetTransform());
}

}  // namespace
