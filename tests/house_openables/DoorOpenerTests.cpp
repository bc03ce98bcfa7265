/*
 * Taps swing, sliding and vertical doors, runs simulated time and checks where their parts end up,
 * what is heard and whether the doorway can be walked through. Interact flips the open state at
 * once and starts a tween, while the transform follows only as world.Run advances, so state is
 * checked right after a tap and position after a run. The swing door also switches a navigation
 * obstacle, which the last fixture tests on a small baked navigation mesh. Log output and the
 * navigation mesh are global, so the fixtures undo their changes to them on destruction.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/Physics.h"
#include "house/openables/DoorOpeners.h"
#include "house_openables/OpenablesFixture.h"

using namespace game;
using game::test::LevelWorld;
using game::test::SameAngle;

namespace {

class DoorOpenerTest : public ::testing::Test {
protected:
    // The log sink is a global switch. It is off while a test runs and the destructor turns it on
    // again, so suites that run later in the same process still print.
    DoorOpenerTest() {
        engine::Log::SetSinkEnabled(false);
        RegisterOpenableComponents();
    }
    ~DoorOpenerTest() override { engine::Log::SetSinkEnabled(true); }

    // A mirrored door starts at a yaw of 180 degrees, which is then its closed angle; a plain one
    // starts at 0. The obstacle goes on before the animator, and its 1.2 depth along z matches the
    // doorway of the navigation tests.
    SwingDoorAnimator* SwingDoor(bool leftToRight, bool withObstacle = true) {
        engine::SceneObject* door = world.Make("Door", {0, 1, 0}, leftToRight ? 180.0f : 0.0f);
        if (withObstacle) {
            door->AddComponent<engine::NavMeshObstacle>()->SetSize({0.4f, 2, 1.2f});
        }
        auto* animator = door->AddComponent<SwingDoorAnimator>();
        animator->LeftToRight = leftToRight;
        return animator;
    }
    static float Yaw(const engine::Component& component) {
        return component.GetTransform().LocalEulerAngles().y;
    }

    LevelWorld world;
};

// The door faces +z. The player stands in front of it (on its forward side) or behind it.
struct SwingCase {
    const char* name;
    bool leftToRight;
    float playerZ;
    // Measured from the closed angle, a player in front gives +90 and a player behind gives -90,
    // mirrored or not. A mirrored door closed at 180 thus opens to 270, written -90, for a player
    // in front, and to 90 for one behind.
    float openYaw;
    float closedYaw;
};

class SwingDoorDirection : public DoorOpenerTest,
                           public ::testing::WithParamInterface<SwingCase> {};

TEST_P(SwingDoorDirection, OpensAwayFromThePlayerAndClosesToItsClosedAngle) {
    const SwingCase& c = GetParam();
    SwingDoorAnimator* door = SwingDoor(c.leftToRight);
    world.Player().SetPosition({0, 0, c.playerZ});
    door->Interact();
    EXPECT_TRUE(door->IsOpen());
    // A swing takes half a second. The first run stops inside it, and the second brings the total
    // to 0.55 s, just past the end. SameAngle does the comparing because one direction has several
    // yaw values, such as -90 and 270.
    world.Run(0.25f);
    EXPECT_FALSE(SameAngle(Yaw(*door), c.openYaw)) << "half way after a quarter second";
    world.Run(0.3f);
    EXPECT_TRUE(SameAngle(Yaw(*door), c.openYaw)) << Yaw(*door);
    door->Interact();
    EXPECT_FALSE(door->IsOpen());
    world.Run(0.55f);
    EXPECT_TRUE(SameAngle(Yaw(*door), c.closedYaw)) << Yaw(*door);
}

// A mirrored door at 180 degrees faces -z: the player at +z then stands behind it.
INSTANTIATE_TEST_SUITE_P(Cases, SwingDoorDirection,
                         ::testing::Values(SwingCase{"FromBehind", false, -2, -90, 0},
                                           SwingCase{"FromTheFront", false, 2, 90, 0},
                                           SwingCase{"MirroredFromBehind", true, 2, 90, 180},
                                           SwingCase{"MirroredFromTheFront", true, -2, -90, 180}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(DoorOpenerTest, SwingDoorPlaysItsOpenSoundThenTheCloseSound) {
    SwingDoorAnimator* door = SwingDoor(false);
    // The key is read before the tap and must be the one heard, so a door keeps the sound it has
    // drawn instead of drawing again on opening.
    const std::string open = door->OpenSound();
    EXPECT_TRUE(open == "door_key_1" || open == "door_key_2") << open;
    door->Interact();
    EXPECT_EQ(world.Heard(), std::vector<std::string>{open});
    door->Interact();
    EXPECT_EQ(world.HeardCount(open), 1);
    EXPECT_EQ(world.HeardCount("install_furniture"), 1);
}

TEST_F(DoorOpenerTest, OpenSoundsAreDrawnFromBothKeys) {
    // A fixed seed makes the draws the same on each run. Every pass makes a new door, since the
    // key belongs to the door; 24 doors leave ample room for both keys to come up.
    engine::Random::Seed(7);
    std::set<std::string> sounds;
    for (int i = 0; i < 24; ++i) {
        sounds.insert(SwingDoor(false)->OpenSound());
    }
    EXPECT_EQ(sounds, (std::set<std::string>{"door_key_1", "door_key_2"}));
}

// Opening frees the obstacle at once; closing blocks again only when the door has turned shut,
// so a close interrupted by a new open never blocks an open door.
TEST_F(DoorOpenerTest, ObstacleBlocksOnlyWhileTheDoorIsShut) {
    SwingDoorAnimator* door = SwingDoor(false);
    engine::NavMeshObstacle* obstacle = door->Obstacle();
    ASSERT_NE(obstacle, nullptr);
    EXPECT_TRUE(obstacle->Enabled());
    door->Interact();
    EXPECT_FALSE(obstacle->Enabled());
    world.Run(0.6f);
    door->Interact();
    world.Run(0.25f);
    EXPECT_FALSE(obstacle->Enabled()) << "still turning";
    door->Interact();  // Open again half way: the close never completes.
    EXPECT_TRUE(door->IsOpen());
    // A full second is longer than the abandoned close would have needed, so a completion left
    // over from it would show up here as an enabled obstacle.
    world.Run(1.0f);
    EXPECT_FALSE(obstacle->Enabled());
    door->Interact();
    world.Run(0.6f);
    EXPECT_TRUE(obstacle->Enabled());
}

// A tap during a swing stops it and turns back from where the door is.
TEST_F(DoorOpenerTest, TapDuringASwingTurnsBackFromWhereTheDoorIs) {
    SwingDoorAnimator* door = SwingDoor(false);
    world.Player().SetPosition({0, 0, 2});
    door->Interact();
    world.Run(0.2f);
    const float reached = Yaw(*door);
    EXPECT_GT(reached, 10.0f);
    door->Interact();
    world.Run(0.05f);
    EXPECT_LT(Yaw(*door), reached);
    world.Run(0.5f);
    EXPECT_TRUE(SameAngle(Yaw(*door), 0));
    // The interrupted swing must leave no tween behind; a leftover one would go on turning the
    // door against the new swing.
    EXPECT_EQ(engine::TweenManager::Of(world.runtime).ActiveCount(), 0u);
}

TEST_F(DoorOpenerTest, SwingDoorWithoutAnObstacleOpensAndCloses) {
    SwingDoorAnimator* door = SwingDoor(false, false);
    world.Player().SetPosition({0, 0, 2});
    door->Interact();
    world.Run(0.6f);
    EXPECT_TRUE(SameAngle(Yaw(*door), 90));
    door->Interact();
    world.Run(0.6f);
    EXPECT_TRUE(SameAngle(Yaw(*door), 0));
    EXPECT_FALSE(door->IsOpen());
}

TEST_F(DoorOpenerTest, SwingDoorKeepsItsOtherAngles) {
    SwingDoorAnimator* door = SwingDoor(false);
    door->GetTransform().SetLocalEulerAngles({0, 0, 4});
    world.Player().SetPosition({0, 0, 2});
    door->Interact();
    world.Run(0.6f);
    const engine::Vector3 euler = door->GetTransform().LocalEulerAngles();
    EXPECT_TRUE(SameAngle(euler.y, 90));
    EXPECT_TRUE(SameAngle(euler.z, 4));
}

struct SlideCase {
    const char* name;
    float shift;
};

class SlidingDoorShift : public DoorOpenerTest, public ::testing::WithParamInterface<SlideCase> {};

// The slide eases in and out: half way in time is half way in distance.
TEST_P(SlidingDoorShift, SlidesAlongLocalXAndBack) {
    const float shift = GetParam().shift;
    // The frame is turned by 90 degrees, so the panel's local x isn't the world's x, and a slide
    // along the world axis would miss the expected local position.
    engine::SceneObject* frame = world.Make("Frame", {5, 0, 0}, 90);
    engine::SceneObject* panel = world.runtime.CreateObject("Panel", &frame->GetTransform());
    panel->GetTransform().SetLocalPosition({1, 2, 3});
    auto* door = panel->AddComponent<SlidingDoorAnimator>();
    door->HorizontalShift = shift;
    door->Interact();
    EXPECT_TRUE(door->IsOpen());
    EXPECT_GT(engine::TweenManager::Of(world.runtime).ActiveCount(), 0u);
    // A slide takes 0.75 s, so 0.375 s is half way. Steps of 0.125 s add up to that exactly in
    // binary floating point. With a shift of 0.8 the panel goes from 1 to 1.4, then to 1.8, and
    // back to 1 after the second tap.
    world.Run(0.375f, 0.125f);
    EXPECT_NEAR(panel->GetTransform().LocalPosition().x, 1 + shift / 2, 1e-4f);
    world.Run(0.5f, 0.125f);
    EXPECT_NEAR(panel->GetTransform().LocalPosition().x, 1 + shift, 1e-4f);
    EXPECT_NEAR(panel->GetTransform().LocalPosition().y, 2, 1e-5f);
    EXPECT_NEAR(panel->GetTransform().LocalPosition().z, 3, 1e-5f);
    door->Interact();
    EXPECT_FALSE(door->IsOpen());
    world.Run(0.8f);
    EXPECT_NEAR(panel->GetTransform().LocalPosition().x, 1, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, SlidingDoorShift,
                         ::testing::Values(SlideCase{"Right", 0.8f}, SlideCase{"Left", -0.5f},
                                           SlideCase{"NoShift", 0.0f}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(DoorOpenerTest, SlidingDoorTappedMidwaySlidesBack) {
    engine::SceneObject* panel = world.Make("Panel");
    auto* door = panel->AddComponent<SlidingDoorAnimator>();
    door->HorizontalShift = 1;
    door->Interact();
    world.Run(0.25f);
    // The tap comes a third of the way through. The panel must return to the closed position held
    // from before the first tap, not to one reckoned from where it was stopped.
    door->Interact();
    world.Run(1.0f);
    EXPECT_NEAR(panel->GetTransform().LocalPosition().x, 0, 1e-4f);
    EXPECT_FALSE(door->IsOpen());
}

// Every part goes to the first part's remembered height, plus the shift while open.
TEST_F(DoorOpenerTest, VerticalOpenerLiftsEveryPartToTheFirstPartsHeight) {
    engine::SceneObject* shutter = world.Make("Shutter");
    std::vector<engine::Transform*> parts;
    // Different heights show that the parts don't move by the shift each: all go to 0.2 + 1.5 =
    // 1.7 and later close to 0.2. Each part's x equals its starting height, so a change to x would
    // show too.
    for (float height : {0.2f, 1.0f, 2.5f}) {
        engine::SceneObject* part = world.runtime.CreateObject("Part", &shutter->GetTransform());
        part->GetTransform().SetLocalPosition({height, height, 0});
        parts.push_back(&part->GetTransform());
    }
    auto* opener = shutter->AddComponent<VerticalSlideAnimator>();
    opener->VerticalShift = 1.5f;
    opener->SetOpeningParts(parts);
    opener->Interact();
    world.Run(0.8f);
    for (engine::Transform* part : parts) {
        EXPECT_NEAR(part->LocalPosition().y, 1.7f, 1e-4f);
    }
    EXPECT_NEAR(parts[2]->LocalPosition().x, 2.5f, 1e-5f);
    // A part destroyed meanwhile is left out; the others close.
    world.runtime.Destroy(&parts[1]->Object());
    // The step lets the destruction take effect before the opener goes through its parts again.
    world.runtime.Step(0.01f);
    opener->Interact();
    world.Run(0.8f);
    EXPECT_NEAR(parts[0]->LocalPosition().y, 0.2f, 1e-4f);
    EXPECT_NEAR(parts[2]->LocalPosition().y, 0.2f, 1e-4f);
    EXPECT_FALSE(opener->IsOpen());
}

TEST_F(DoorOpenerTest, VerticalOpenerWithoutPartsDoesNothing) {
    auto* opener = world.Make("Empty")->AddComponent<VerticalSlideAnimator>();
    // With no parts to move, the tap must not flip the state either, or the opener would call
    // itself open with nothing lifted.
    opener->Interact();
    EXPECT_FALSE(opener->IsOpen());
    EXPECT_EQ(engine::TweenManager::Of(world.runtime).ActiveCount(), 0u);
}

// Resource files name the fields; the parts are found below the opener when it is created.
TEST_F(DoorOpenerTest, OpenersReadTheirFieldsFromResourceFiles) {
    world.runtime.GetResources().AddText("resources/test/Window.json", R"({
      "name": "Window",
      "components": [{"type": "VerticalSlideAnimator", "fields": {"OpeningParts": ["Top", "Low"]}}],
      "children": [
        {"name": "Top", "position": [0, 2, 0]},
        {"name": "Low", "position": [0, 1, 0]},
        {"name": "Wing", "components": [
          {"type": "SwingDoorAnimator", "fields": {"LeftToRight": true}},
          {"type": "SlidingDoorAnimator", "fields": {"HorizontalShift": 0.7}}]}
      ]})");
    engine::SceneObject* window =
        world.runtime.GetResources().Instantiate(world.runtime, "test/Window", nullptr);
    ASSERT_NE(window, nullptr);
    auto* opener = window->GetComponent<VerticalSlideAnimator>();
    EXPECT_FLOAT_EQ(opener->VerticalShift, 1.0f);
    opener->Interact();
    world.Run(0.8f);
    // The file gives no VerticalShift, so the default of 1 applies. Top is listed first and stands
    // at 2, so Low ends at 2 + 1 = 3; reckoned from its own height of 1 it would end at 2.
    EXPECT_NEAR(window->GetTransform().Find("Low")->LocalPosition().y, 3.0f, 1e-4f);
    engine::Transform* wing = window->GetTransform().Find("Wing");
    EXPECT_TRUE(wing->Object().GetComponent<SwingDoorAnimator>()->LeftToRight);
    EXPECT_FLOAT_EQ(wing->Object().GetComponent<SlidingDoorAnimator>()->HorizontalShift, 0.7f);
}

// Two rooms split by a wall along x = 0 with one doorway at z -0.6..0.6; the swing door stands
// in the doorway with its obstacle.
class DoorNavigationTest : public DoorOpenerTest {
protected:
    DoorNavigationTest() {
        // The floor's centre lies at -0.5 with a height of 1, so its top is at y = 0, where the
        // paths run. The walls are 5.4 long and centred at z = -3.3 and 3.3, so they cover -6 to
        // -0.6 and 0.6 to 6 and leave the doorway between them.
        AddBox({0, -0.5f, 0}, {12, 1, 12});
        AddBox({0, 1, -3.3f}, {0.4f, 2, 5.4f});
        AddBox({0, 1, 3.3f}, {0.4f, 2, 5.4f});
        std::vector<engine::NavMeshBuildSource> sources;
        engine::NavMeshBuilder::CollectSources(m_region, -1, 0, {}, sources);
        m_built = engine::NavMeshBuilder::UpdateNavMeshData(m_data, m_settings, sources, m_region);
        m_instance = engine::NavMesh::AddNavMeshData(m_data);
        // The door is made after the sources are collected and the mesh is built, so the baked
        // mesh has an open doorway and only the door's obstacle can close it.
        door = SwingDoor(false);
    }
    // This body runs before the members are destroyed, so the mesh leaves the global navigation
    // while m_data still exists, and the next test starts without it.
    ~DoorNavigationTest() override { engine::NavMesh::RemoveNavMeshData(m_instance); }

    void AddBox(const engine::Vector3& position, const engine::Vector3& size) {
        world.Make("Wall", position)->AddComponent<engine::BoxCollider>()->SetSize(size);
    }
    static engine::NavMeshPathStatus PathStatus() {
        engine::NavMeshPath path;
        engine::NavMesh::CalculatePath({-4, 0, 0}, {4, 0, 0}, engine::NavMesh::AllAreas, path);
        return path.Status();
    }

    SwingDoorAnimator* door = nullptr;
    // Kept for the tests to assert on, because GoogleTest's ASSERT macros can't be used in a
    // constructor.
    bool m_built = false;

private:
    engine::Bounds m_region{engine::Vector3(0, 1, 0), engine::Vector3(12, 4, 12)};
    engine::NavMeshBuildSettings m_settings;
    engine::NavMeshData m_data;
    engine::NavMeshDataInstance m_instance;
};

TEST_F(DoorNavigationTest, PathsGoThroughAnOpenDoorButNotAClosedOne) {
    ASSERT_TRUE(m_built);
    EXPECT_NE(PathStatus(), engine::NavMeshPathStatus::PathComplete);
    door->Interact();
    // No time has run since the tap: the way is free as soon as the door starts to open, well
    // before it has finished turning.
    EXPECT_EQ(PathStatus(), engine::NavMeshPathStatus::PathComplete);
    door->Interact();
    world.Run(0.25f);
    EXPECT_EQ(PathStatus(), engine::NavMeshPathStatus::PathComplete) << "still closing";
    world.Run(0.3f);
    EXPECT_NE(PathStatus(), engine::NavMeshPathStatus::PathComplete);
}

TEST_F(DoorNavigationTest, AnAgentWalksThroughTheOpenedDoorway) {
    ASSERT_TRUE(m_built);
    engine::SceneObject* pet = world.Make("Pet", {-4, 0, 0});
    auto* agent = pet->AddComponent<engine::NavMeshAgent>();
    ASSERT_TRUE(agent->Warp({-4, 0, 0}));
    agent->SetDestination({4, 0, 0});
    EXPECT_NE(agent->PathStatus(), engine::NavMeshPathStatus::PathComplete);
    door->Interact();
    // The destination is set again to have the path planned with the obstacle gone; the first
    // request was made against the shut door.
    agent->SetDestination({4, 0, 0});
    EXPECT_EQ(agent->PathStatus(), engine::NavMeshPathStatus::PathComplete);
    world.Run(5.0f);
    EXPECT_NEAR(pet->GetTransform().Position().x, 4, 0.3f);
}

}  // namespace
