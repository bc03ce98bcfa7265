/*
 * Builds navigation meshes from boxes and triangles and checks the paths, samples, agent walks and
 * log messages that result. One fixture collects its sources from colliders placed in a Runtime;
 * the other is handed sources directly and records what the build logs. In both, data is filled by
 * NavMeshBuilder and registered with NavMesh, whose queries name no mesh and so answer from
 * whatever is registered at that moment. Each fixture therefore removes its instance on teardown,
 * or its mesh could still answer in the next test. Asynchronous builds are driven by waiting for
 * the workers and then stepping the runtime.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {

// A 20 x 20 floor split by a wall along x = 0 with a gap at z 6..10, and a closed room around
// (5, 0, -5).
class NavigationTest : public ::testing::Test {
protected:
    // The floor is 1 thick and centred at y = -0.5, so its top is y = 0; the walls are 2 high and
    // centred at y = 1, so they stand on it. The room's four walls overlap at the corners, for
    // example at x 3 to 3.2 and z -3.2 to -3, which leaves no opening.
    NavigationTest() {
        Log::SetSinkEnabled(false);
        AddBox({0, -0.5f, 0}, {20, 1, 20});
        AddBox({0, 1, -2}, {0.4f, 2, 16});
        AddBox({5, 1, -3}, {4, 2, 0.4f});
        AddBox({5, 1, -7}, {4, 2, 0.4f});
        AddBox({3, 1, -5}, {0.4f, 2, 4});
        AddBox({7, 1, -5}, {0.4f, 2, 4});
    }
    // Also runs for a test that built nothing, with the instance still as default constructed. The
    // body runs before the members are destroyed, so the data is unregistered while it still
    // exists.
    ~NavigationTest() override {
        NavMesh::RemoveNavMeshData(instance);
        Log::SetSinkEnabled(true);
    }

    void AddBox(const Vector3& position, const Vector3& size) {
        SceneObject* object = runtime.CreateObject("Box");
        object->GetTransform().SetPosition(position);
        object->AddComponent<BoxCollider>()->SetSize(size);
    }

    // The ASSERT leaves only this helper, not the calling test: after a failed build the test goes
    // on with nothing registered, and its own checks fail as well.
    void Build() {
        std::vector<NavMeshBuildSource> sources;
        NavMeshBuilder::CollectSources(region, -1, 0, {}, sources);
        ASSERT_TRUE(NavMeshBuilder::UpdateNavMeshData(data, settings, sources, region));
        instance = NavMesh::AddNavMeshData(data);
    }

    // The bool result is dropped on purpose of brevity in the callers: they judge a path by its
    // status.
    static NavMeshPath Path(const Vector3& from, const Vector3& to) {
        NavMeshPath path;
        NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path);
        return path;
    }

    // Starting at 1 makes a path of no corners or one corner 0 long, with no index below zero.
    static float Length(const NavMeshPath& path) {
        float length = 0;
        for (std::size_t i = 1; i < path.Corners().size(); ++i) {
            length += Vector3::Distance(path.Corners()[i - 1], path.Corners()[i]);
        }
        return length;
    }

    Runtime runtime;
    // Centre and size, so y runs from -1 to 3 and takes in the whole floor and the walls up to
    // their tops at y = 2.
    Bounds region{Vector3(0, 1, 0), Vector3(20, 4, 20)};
    NavMeshBuildSettings settings;
    NavMeshData data;
    NavMeshDataInstance instance;
};

TEST_F(NavigationTest, PathAroundAWallIsComplete) {
    Build();
    const NavMeshPath path = Path({-5, 0, 0}, {5, 0, 0});
    ASSERT_EQ(path.Status(), NavMeshPathStatus::PathComplete);
    // From (-5, 0, 0) to the wall's end at (0, 0, 6) is sqrt(25 + 36) = 7.8, and the same again on
    // the far side, about 15.6 in all.
    EXPECT_GT(Length(path), 15.0f);  // Round the end of the wall at z = 6, not 10 straight.
    EXPECT_NEAR(path.Corners().back().x, 5.0f, 0.2f);
}

TEST_F(NavigationTest, PathIntoAClosedRoomIsNotComplete) {
    Build();
    // The start is outside the room and the goal at its centre. The goal itself has floor under
    // it, so only the walls keep the path from being complete.
    const NavMeshPath path = Path({5, 0, 2}, {5, 0, -5});
    EXPECT_NE(path.Status(), NavMeshPathStatus::PathComplete);
}

TEST_F(NavigationTest, ObstacleBlocksThePathWhileEnabled) {
    Build();
    SceneObject* door = runtime.CreateObject("Door");
    door->GetTransform().SetPosition({0, 1, 8});
    auto* obstacle = door->AddComponent<NavMeshObstacle>();
    // 4.2 long around z = 8 covers z 5.9 to 10.1, the whole gap from 6 to 10 with 0.1 to spare at
    // each end, so no way is left past the wall.
    obstacle->SetSize({1, 2, 4.2f});
    EXPECT_NE(Path({-5, 0, 0}, {5, 0, 0}).Status(), NavMeshPathStatus::PathComplete);
    // No rebuild and no step comes between this and the next path: disabling alone has to reopen
    // the gap.
    obstacle->SetEnabled(false);
    EXPECT_EQ(Path({-5, 0, 0}, {5, 0, 0}).Status(), NavMeshPathStatus::PathComplete);
    door->SetActive(true);
    // Enabled again so that the destroy below happens while the obstacle is blocking; otherwise
    // the last check would pass without showing that a destroyed obstacle lets go of the mesh.
    obstacle->SetEnabled(true);
    runtime.Destroy(door);
    runtime.Step(0.016f);
    EXPECT_EQ(Path({-5, 0, 0}, {5, 0, 0}).Status(), NavMeshPathStatus::PathComplete);
}

TEST_F(NavigationTest, SamplingFindsTheNearestPointWithinTheRadius) {
    Build();
    NavMeshHit hit;
    // The floor is 1.5 below the point, inside the radius of 3; from y = 6 in the next query it is
    // 6 below and out of reach.
    ASSERT_TRUE(NavMesh::SamplePosition({-5, 1.5f, 0}, hit, 3.0f));
    EXPECT_NEAR(hit.position.y, 0.0f, 0.2f);
    EXPECT_FALSE(NavMesh::SamplePosition({-5, 6, 0}, hit, 3.0f));
    // The same hit was filled by the successful query above, so a failed query has to reset the
    // flag.
    EXPECT_FALSE(hit.hit);
    // 30 beyond the floor's edge at x = 10.
    EXPECT_FALSE(NavMesh::SamplePosition({40, 0, 0}, hit, 3.0f));
}

// Does not call Build, so it also shows that earlier tests left no mesh registered.
TEST_F(NavigationTest, NothingIsFoundWithoutAddedData) {
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({-5, 0, 0}, hit, 3.0f));
    NavMeshPath path;
    EXPECT_FALSE(NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathInvalid);
}

TEST_F(NavigationTest, AgentWalksToItsDestinationAndStops) {
    Build();
    SceneObject* pet = runtime.CreateObject("Pet");
    auto* agent = pet->AddComponent<NavMeshAgent>();
    // The object is created without a position, so the agent is placed on the mesh before it is
    // given a destination.
    ASSERT_TRUE(agent->Warp({-5, 0, 0}));
    ASSERT_TRUE(agent->IsOnNavMesh());
    agent->speed = 4.0f;
    agent->stoppingDistance = 0.1f;
    ASSERT_TRUE(agent->SetDestination({-5, 0, 4}));
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::PathComplete);
    EXPECT_NEAR(agent->RemainingDistance(), 4.0f, 0.3f);
    // 0.5 s at speed 4 covers 2 of the 4 units.
    runtime.Step(0.5f);
    EXPECT_NEAR(agent->RemainingDistance(), 2.0f, 0.3f);
    // The way leads along +z, the forward direction of an unturned object, so walking it must not
    // turn the pet.
    EXPECT_NEAR(Quaternion::Angle(pet->GetTransform().Rotation(), Quaternion::Identity()), 0.0f,
                1.0f);
    // One more second is enough for 4 units where about 2 are left, so the agent has time to
    // arrive and drop its path. It may halt up to the stopping distance of 0.1 short, which the
    // 0.3 tolerance below allows for.
    for (int frame = 0; frame < 10; ++frame) {
        runtime.Step(0.1f);
    }
    EXPECT_FALSE(agent->HasPath());
    EXPECT_NEAR(Vector3::Distance(pet->GetTransform().Position(), {-5, 0, 4}), 0.0f, 0.3f);

    EXPECT_FALSE(agent->Warp({40, 0, 0}));
    // Either outcome is accepted for a goal off the mesh: the call is refused, or it succeeds with
    // a path that is not complete.
    EXPECT_FALSE(agent->SetDestination({40, 0, 40}) &&
                 agent->PathStatus() == NavMeshPathStatus::PathComplete);
}

TEST_F(NavigationTest, AsynchronousRebuildArrivesOnTheMainThread) {
    std::vector<NavMeshBuildSource> sources;
    NavMeshBuilder::CollectSources(region, -1, 0, {}, sources);
    // Registered while still empty. The data is not added again after the build, so the path at
    // the end shows that the finished mesh reaches an instance that already exists.
    instance = NavMesh::AddNavMeshData(data);
    const NavMeshBuildOperation operation =
        NavMeshBuilder::UpdateNavMeshDataAsync(runtime, data, settings, sources, region);
    // The result must not appear during the call itself, only once the runtime is stepped.
    EXPECT_TRUE(data.IsEmpty());
    // Each round lets the workers finish and then steps, since the result is handed over in a
    // step. The limit of 500 turns a build that does not finish into a failed assertion instead of
    // a hang.
    for (int frame = 0; frame < 500 && !operation.IsDone(); ++frame) {
        runtime.Workers().WaitIdle();
        runtime.Step(0.016f);
    }
    ASSERT_TRUE(operation.IsDone());
    EXPECT_TRUE(operation.Succeeded());
    EXPECT_EQ(Path({-5, 0, 0}, {5, 0, 0}).Status(), NavMeshPathStatus::PathComplete);
}

TEST_F(NavigationTest, DataDestroyedDuringAnAsynchronousBuildIsLeftAlone) {
    auto doomed = std::make_unique<NavMeshData>();
    std::vector<NavMeshBuildSource> sources;
    NavMeshBuilder::CollectSources(region, -1, 0, {}, sources);
    const NavMeshBuildOperation operation =
        NavMeshBuilder::UpdateNavMeshDataAsync(runtime, *doomed, settings, sources, region);
    // Destroyed after the build was requested and before any step could deliver the result. The
    // operation must still end, as done but not succeeded, without writing to the freed data.
    doomed.reset();
    runtime.Workers().WaitIdle();
    runtime.Step(0.016f);
    EXPECT_TRUE(operation.IsDone());
    EXPECT_FALSE(operation.Succeeded());
}

// Builds from sources given directly, with a log of what the build reports.
class NavigationBuildTest : public ::testing::Test {
protected:
    NavigationBuildTest() {
        Log::SetSinkEnabled(false);
        // Every severity other than Error lands in warnings. The listener still receives messages
        // with the sink off, which the tests on messages rely on. It captures this, so it has to
        // be removed before the two vectors are destroyed; the destructor body does that.
        m_listener = Log::AddListener([this](const LogMessage& message) {
            (message.severity == LogSeverity::Error ? errors : warnings).push_back(message.message);
        });
    }
    ~NavigationBuildTest() override {
        NavMesh::RemoveNavMeshData(instance);
        Log::RemoveListener(m_listener);
        Log::SetSinkEnabled(true);
    }

    // Leaves the shape at its default, which the callers use as a solid box; FloorWithPatch
    // overrides it for the patch.
    static NavMeshBuildSource Box(const Vector3& position, const Vector3& size, int area = 0) {
        NavMeshBuildSource source;
        source.transform = Matrix4x4::Translate(position);
        source.size = size;
        source.area = area;
        return source;
    }
    // A 20 x 20 floor with a 4 x 4 patch of the given area at (5, 0, 5).
    static std::vector<NavMeshBuildSource> FloorWithPatch(int area) {
        // The patch reaches from y = -0.5 to 0.5, so the floor's surface at y = 0 runs through the
        // middle of it.
        NavMeshBuildSource patch = Box({5, 0, 5}, {4, 1, 4}, area);
        patch.shape = NavMeshBuildSourceShape::ModifierBox;
        return {Box({0, -0.5f, 0}, {20, 1, 20}), patch};
    }
    // Can be called repeatedly: the previous instance is removed first, so meshes of earlier cases
    // do not pile up. The data is registered even when the build fails, so that a test can query
    // what a failed build leaves.
    bool Build(const std::vector<NavMeshBuildSource>& sources, const Bounds& bounds) {
        NavMesh::RemoveNavMeshData(instance);
        const bool built = NavMeshBuilder::UpdateNavMeshData(data, settings, sources, bounds);
        instance = NavMesh::AddNavMeshData(data);
        return built;
    }
    // The radius of 0.2 keeps a miss from being answered by mesh further off, such as the plain
    // floor around a patch.
    static bool OnMeshAt(const Vector3& point, int areaMask = NavMesh::AllAreas) {
        NavMeshHit hit;
        return NavMesh::SamplePosition(point, hit, 0.2f, areaMask);
    }

    Runtime runtime;
    NavMeshBuildSettings settings;
    NavMeshData data;
    NavMeshDataInstance instance;
    Bounds region{Vector3(0, 1, 0), Vector3(20, 4, 20)};
    std::vector<std::string> errors;
    std::vector<std::string> warnings;

private:
    Log::ListenerId m_listener = 0;
};

TEST_F(NavigationBuildTest, EveryAreaHasAFlagOfItsOwn) {
    const struct {
        int area;
        bool built;
    } cases[] = {{2, true}, {3, true}, {14, true}, {15, false}, {17, false}, {-1, false}};
    for (const auto& c : cases) {
        errors.clear();
        // A refused area does not fail the build; it costs only the source that carries it.
        ASSERT_TRUE(Build(FloorWithPatch(c.area), region)) << c.area;
        const Vector3 patch(5, 0, 5);
        const Vector3 plain(-5, 0, -5);
        if (c.built) {
            EXPECT_TRUE(errors.empty()) << c.area;
            EXPECT_TRUE(OnMeshAt(patch, 1 << c.area)) << c.area;
            EXPECT_FALSE(OnMeshAt(plain, 1 << c.area)) << c.area;
            EXPECT_FALSE(OnMeshAt(patch, 1 << 0)) << c.area;
        } else {
            // Refused: the patch is left out and only the plain floor is there.
            EXPECT_EQ(errors,
                      (std::vector<std::string>{"Navigation area " + std::to_string(c.area) +
                                                " is outside 0 to 14: its build "
                                                "source is left out"}))
                << c.area;
            // The mask ~1 admits all areas except 0, so a hit here would mean the patch got in
            // under some other area.
            EXPECT_FALSE(OnMeshAt(patch, ~1)) << c.area;
        }
        EXPECT_TRUE(OnMeshAt(plain, 1 << 0)) << c.area;
    }
}

TEST_F(NavigationBuildTest, ATileSizeBuildsTilesThatPathsCross) {
    const std::vector<NavMeshBuildSource> floor = {Box({0, -0.5f, 0}, {20, 1, 20}),
                                                   Box({0, 1, 0}, {0.4f, 2, 12})};
    settings.tileSize = 0;
    ASSERT_TRUE(Build(floor, region));
    EXPECT_EQ(data.TileCount(), 1);

    settings.tileSize = 32;  // 3.2 m: seven tiles a side.
    // Seven a side because 20 / 3.2 = 6.25 is rounded up, which gives the 49 tiles below.
    ASSERT_TRUE(Build(floor, region));
    EXPECT_EQ(data.TileCount(), 49);
    NavMeshPath path;
    // The ends are 16 apart and a tile is 3.2 wide, so the path has to cross several tile borders.
    // The wall covers z -6 to 6, leaving a way round at both ends.
    ASSERT_TRUE(NavMesh::CalculatePath({-8, 0, 0}, {8, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathComplete);
    ASSERT_FALSE(path.Corners().empty());
    EXPECT_NEAR(Vector3::Distance(path.Corners().back(), {8, 0, 0}), 0.0f, 0.2f);
    EXPECT_GT(path.Corners().size(), 2u);  // Around the wall's end.
}

// A mesh is walkable where its front faces up: the side its triangles' normal Cross(b - a, c - a)
// points to, as rays see it.
TEST_F(NavigationBuildTest, MeshFloorsAreWalkableOnTheirFrontFace) {
    const struct {
        const char* name;
        std::vector<int> triangles;
        bool walkable;
    } cases[] = {{"front up", {0, 1, 2, 0, 2, 3}, true}, {"front down", {0, 2, 1, 0, 3, 2}, false}};
    for (const auto& c : cases) {
        NavMeshBuildSource floor;
        floor.shape = NavMeshBuildSourceShape::Mesh;
        floor.vertices = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
        floor.triangles = c.triangles;
        EXPECT_EQ(Build({floor}, region), c.walkable) << c.name;
        EXPECT_EQ(OnMeshAt({0, 0, 0}), c.walkable) << c.name;
    }
}

TEST_F(NavigationBuildTest, AFailedBuildSaysWhy) {
    const struct {
        const char* name;
        std::vector<NavMeshBuildSource> sources;
        int tileSize;
        std::string error;
        std::string warning;
    } cases[] = {
        {"too many tiles",
         {Box({0, -0.5f, 0}, {200, 1, 200})},
         4,
         "Navigation mesh build failed: 500 x 500 tiles are more than one mesh holds (16384); "
         "use a larger tile size",
         ""},
        {"nothing walkable",
         {Box({0, 10, 0}, {2, 1, 2})},
         64,
         "",
         "Navigation mesh build produced no walkable surface"},
        {"no sources", {}, 64, "", "Navigation mesh build produced no walkable surface"},
    };
    // At tile size 4 a tile is 0.4 wide, so 200 / 0.4 = 500 a side. Size 64 gives 6.4 and 32 a
    // side, 1024 tiles, well under the limit, so the other two cases fail for lack of surface
    // alone. The box at y = 10 lies above the region's top at y = 3.
    const Bounds large(Vector3(0, 1, 0), Vector3(200, 4, 200));
    for (const auto& c : cases) {
        // The listener appends for the whole test, so both lists are emptied before each case.
        // Both are then compared in full, and an unexpected extra message fails the case too.
        errors.clear();
        warnings.clear();
        settings.tileSize = c.tileSize;
        EXPECT_FALSE(Build(c.sources, large)) << c.name;
        EXPECT_TRUE(data.IsEmpty()) << c.name;
        EXPECT_EQ(errors,
                  c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error})
            << c.name;
        EXPECT_EQ(warnings, c.warning.empty() ? std::vector<std::string>{}
                                              : std::vector<std::string>{c.warning})
            << c.name;
    }
}

}  // namespace
