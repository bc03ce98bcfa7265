/*
 * Checks that two runtimes living side by side in one process keep their services, physics and
 * navigation apart. The fixture builds two worlds whose floors lie 50 units apart, so a query at
 * one floor's position gives a different answer depending on which runtime is current. The static
 * physics and navigation calls act on the current runtime, chosen by a scope or by MakeCurrent,
 * while calls made on a runtime or its objects need no such choice.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {

struct Marker {
    std::string owner;
};

// One of two runtimes alive side by side: a floor at its own place, a service naming it.
struct World {
    explicit World(std::string name, const Vector3& floorAt) : marker{std::move(name)} {
        runtime.Services().Register(marker);
        floor = runtime.CreateObject("Floor");
        // The centre sits half a unit down, so the top of the 1-unit-high box lies at y = 0. The
        // left floor spans x from -5 to 5 and the right one 45 to 55.
        floor->GetTransform().SetPosition(floorAt + Vector3(0, -0.5f, 0));
        floor->AddComponent<BoxCollider>()->SetSize({10, 1, 10});
    }

    // Builds and adds the mesh of the floor in this runtime.
    bool BuildMesh() {
        // Collecting sources and adding the mesh go through static calls, so this world's runtime
        // must be current until the function returns.
        const Runtime::Scope scope(runtime);
        const Bounds region(floor->GetTransform().Position(), Vector3(12, 4, 12));
        std::vector<NavMeshBuildSource> sources;
        NavMeshBuilder::CollectSources(region, Physics::AllLayers, 0, {}, sources);
        // A failed build returns before anything is added, leaving the instance as it was
        // default-constructed.
        if (!NavMeshBuilder::UpdateNavMeshData(data, NavMeshBuildSettings{}, sources, region)) {
            return false;
        }
        instance = NavMesh::AddNavMeshData(data);
        return instance.Valid();
    }

    // Declared first, so it is constructed before the members below and destroyed after them.
    Runtime runtime;
    Marker marker;
    SceneObject* floor = nullptr;
    NavMeshData data;
    NavMeshDataInstance instance;
};

bool RayDown(const Vector3& from, RaycastHit& hit) {
    // From y = 5 the 10-unit ray reaches y = -5, well past a floor top at 0.
    return Physics::Raycast(Ray(from, Vector3::Down()), hit, 10.0f);
}

bool OnMesh(const Vector3& point) {
    NavMeshHit hit;
    return NavMesh::SamplePosition(point, hit, 1.0f);
}

class TwoRuntimes : public ::testing::Test {
protected:
    // Both worlds are members, so they are built before this body runs and destroyed after the
    // destructor's body: the sink is still on during both.
    TwoRuntimes() { Log::SetSinkEnabled(false); }
    ~TwoRuntimes() override { Log::SetSinkEnabled(true); }

    World left{"left", {0, 0, 0}};
    World right{"right", {50, 0, 0}};
};

TEST_F(TwoRuntimes, EachFindsOnlyItsOwnServices) {
    for (World* world : {&left, &right}) {
        const Runtime::Scope scope(world->runtime);
        ASSERT_NE(CurrentService<Marker>(), nullptr);
        EXPECT_EQ(CurrentService<Marker>()->owner, world->marker.owner);
    }
    left.runtime.Services().Unregister(left.marker);
    // The left lookup goes through the current runtime; the right one below asks its runtime
    // directly, so it needs no scope.
    const Runtime::Scope scope(left.runtime);
    EXPECT_EQ(CurrentService<Marker>(), nullptr);
    EXPECT_EQ(right.runtime.Services().Find<Marker>(), &right.marker);
}

TEST_F(TwoRuntimes, RaysHitOnlyTheCurrentRuntimesColliders) {
    RaycastHit hit;
    {
        const Runtime::Scope scope(left.runtime);
        ASSERT_TRUE(RayDown({0, 5, 0}, hit));
        EXPECT_EQ(&hit.collider->Object(), left.floor);
        EXPECT_FALSE(RayDown({50, 5, 0}, hit));
        EXPECT_TRUE(Physics::OverlapBox({50, -0.5f, 0}, Vector3(1)).empty());
    }
    {
        const Runtime::Scope scope(right.runtime);
        ASSERT_TRUE(RayDown({50, 5, 0}, hit));
        EXPECT_EQ(&hit.collider->Object(), right.floor);
        EXPECT_FALSE(RayDown({0, 5, 0}, hit));
    }
}

TEST_F(TwoRuntimes, GravityIsASettingOfOneRuntime) {
    auto dropCrate = [](World& world) {
        SceneObject* crate = world.runtime.CreateObject("Crate");
        // The floor's centre is at y = -0.5, so the crate starts at 4.5.
        crate->GetTransform().SetPosition(world.floor->GetTransform().Position() +
                                          Vector3(0, 5, 0));
        crate->AddComponent<BoxCollider>();
        crate->AddComponent<Rigidbody>();
        return crate;
    };
    SceneObject* floating = dropCrate(left);
    SceneObject* falling = dropCrate(right);
    {
        const Runtime::Scope scope(left.runtime);
        Physics::SetGravity(Vector3::Zero());
    }
    // Thirty steps make half a second: free fall covers about 0.5 * 9.81 * 0.25 = 1.2 units,
    // taking the right crate to roughly 3.3, below the 4.0 limit and still above the floor.
    for (int frame = 0; frame < 30; ++frame) {
        left.runtime.Step(1.0f / 60);
        right.runtime.Step(1.0f / 60);
    }
    EXPECT_NEAR(floating->GetTransform().Position().y, 4.5f, 1e-3f);
    EXPECT_LT(falling->GetTransform().Position().y, 4.0f);
    const Runtime::Scope scope(right.runtime);
    EXPECT_EQ(Physics::Gravity(), Vector3(0, -9.81f, 0));
}

TEST_F(TwoRuntimes, TheTriggerRuleIsASettingOfOneRuntime) {
    // Both floors become triggers, so the query setting alone can make the two rays differ.
    left.floor->GetComponent<BoxCollider>()->SetIsTrigger(true);
    right.floor->GetComponent<BoxCollider>()->SetIsTrigger(true);
    RaycastHit hit;
    {
        const Runtime::Scope scope(left.runtime);
        Physics::SetQueriesHitTriggers(false);
        EXPECT_FALSE(RayDown({0, 5, 0}, hit));
    }
    const Runtime::Scope scope(right.runtime);
    EXPECT_TRUE(Physics::QueriesHitTriggers());
    EXPECT_TRUE(RayDown({50, 5, 0}, hit));
}

TEST_F(TwoRuntimes, MeshesObstaclesAndAgentsStayInTheirRuntime) {
    ASSERT_TRUE(left.BuildMesh());
    {
        const Runtime::Scope scope(left.runtime);
        EXPECT_TRUE(OnMesh({0, 0, 0}));
    }
    {
        const Runtime::Scope scope(right.runtime);
        EXPECT_FALSE(OnMesh({0, 0, 0}));
        NavMeshPath path;
        EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {3, 0, 3}, NavMesh::AllAreas, path));
        // The left runtime's instance means nothing here.
        NavMesh::RemoveNavMeshData(left.instance);
    }
    // Unlike a scope, this lasts beyond a block, so the unscoped OnMesh calls below ask the left
    // runtime. The first also shows that the removal attempted under the right runtime left this
    // mesh in place.
    left.runtime.MakeCurrent();
    EXPECT_TRUE(OnMesh({0, 0, 0}));

    // An agent walks the mesh of its own runtime, whichever runtime is current: over the left
    // mesh, an agent of the right runtime finds no mesh.
    SceneObject* walker = right.runtime.CreateObject("Walker");
    auto* agent = walker->AddComponent<NavMeshAgent>();
    EXPECT_FALSE(agent->SetDestination({3, 0, 3}));
    EXPECT_FALSE(agent->IsOnNavMesh());

    // An obstacle of the right runtime over the left mesh does not block it; one of its own does.
    auto addBlock = [](Runtime& runtime) {
        SceneObject* block = runtime.CreateObject("Block");
        // The block reaches 2 units from the origin along x and z, beyond OnMesh's 1-unit search,
        // so a blocked mesh leaves no point to find.
        block->AddComponent<NavMeshObstacle>()->SetSize({4, 2, 4});
        return block;
    };
    addBlock(right.runtime);
    EXPECT_TRUE(OnMesh({0, 0, 0}));
    SceneObject* ownBlock = addBlock(left.runtime);
    EXPECT_FALSE(OnMesh({0, 0, 0}));
    left.runtime.DestroyImmediate(ownBlock);

    ASSERT_TRUE(right.BuildMesh());
    // Start and goal both lie 2 units inside the right floor's edges, and the agent must find its
    // path there although the left runtime was made current above.
    walker->GetTransform().SetPosition({47, 0, -3});
    EXPECT_TRUE(agent->SetDestination({53, 0, 3}));
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::PathComplete);
}

}  // namespace
