/*
 * Moves a capsule-shaped CharacterController through scenes of boxes and checks where its feet end
 * up and whether it counts as grounded. Each test starts from the fixture's floor, whose top is at
 * y 0, adds a player and any obstacles, and drives the player with Walk. The Runtime is never
 * stepped: all motion comes from the Move and Teleport calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Runtime.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {

constexpr float Radius = 0.3f;
constexpr float Height = 1.8f;
// A distance added to each Move, not an acceleration, so it does not build up from call to call.
const Vector3 Gravity(0, -0.15f, 0);  // About one frame of falling.

class CharacterControllerTest : public ::testing::Test {
protected:
    CharacterControllerTest() {
        AddBox("Floor", {0, -0.5f, 0}, {40, 1, 40}, Quaternion::Identity());
    }

    BoxCollider* AddBox(const std::string& name, const Vector3& position, const Vector3& size,
                        const Quaternion& rotation, bool trigger = false) {
        SceneObject* object = runtime.CreateObject(name);
        object->GetTransform().SetPositionAndRotation(position, rotation);
        auto* box = object->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return box;
    }

    // A capsule whose lowest point starts at feet.
    CharacterController* AddCharacter(const Vector3& feet) {
        SceneObject* object = runtime.CreateObject("Player");
        // The transform sits at the capsule's centre, half the height above the feet; Feet()
        // undoes the same shift.
        object->GetTransform().SetPosition(feet + Vector3(0, Height * 0.5f, 0));
        auto* controller = object->AddComponent<CharacterController>();
        controller->SetRadius(Radius);
        controller->SetHeight(Height);
        controller->SetStepOffset(0.3f);
        controller->SetSlopeLimit(45.0f);
        return controller;
    }

    static Vector3 Feet(const CharacterController& controller) {
        return controller.GetTransform().Position() - Vector3(0, Height * 0.5f, 0);
    }

    static void Walk(CharacterController& controller, const Vector3& step, int frames) {
        for (int i = 0; i < frames; ++i) {
            controller.Move(step + Gravity);
        }
    }

    Runtime runtime;
};

TEST_F(CharacterControllerTest, LandsOnTheFloorAndIsGrounded) {
    CharacterController* player = AddCharacter({0, 1, 0});
    EXPECT_FALSE(player->IsGrounded());
    Walk(*player, Vector3::Zero(), 20);
    EXPECT_TRUE(player->IsGrounded());
    EXPECT_NEAR(Feet(*player).y, 0.0f, 0.02f);
}

TEST_F(CharacterControllerTest, ClimbsStepsUpToTheStepOffset) {
    struct Case {
        float stepHeight;
        bool climbs;
    };
    for (const Case c : {Case{0.25f, true}, Case{0.5f, false}}) {
        SCOPED_TRACE(c.stepHeight);
        BoxCollider* step =
            AddBox("Step", {3, c.stepHeight * 0.5f, 0}, {4, c.stepHeight, 4}, Quaternion());
        // The step spans x 1 to 5; 60 moves of 0.05 cover 3 units, so a climbing player ends on
        // top of it and a blocked one stops at 1 - 0.3 = 0.7.
        CharacterController* player = AddCharacter({0, 0.05f, 0});
        Walk(*player, Vector3::Zero(), 5);
        Walk(*player, {0.05f, 0, 0}, 60);
        const Vector3 feet = Feet(*player);
        if (c.climbs) {
            EXPECT_GT(feet.x, 2.5f);
            EXPECT_NEAR(feet.y, c.stepHeight, 0.03f);
            EXPECT_TRUE(player->IsGrounded());
        } else {
            EXPECT_NEAR(feet.x, 1.0f - Radius, 0.05f);
            EXPECT_NEAR(feet.y, 0.0f, 0.03f);
        }
        // Both are removed so that the next case starts with the bare floor.
        runtime.DestroyImmediate(&step->Object());
        runtime.DestroyImmediate(&player->Object());
    }
}

TEST_F(CharacterControllerTest, StandsOnGentleSlopesAndSlidesOffSteepOnes) {
    struct Case {
        float degrees;
        bool stands;
    };
    for (const Case c : {Case{30.0f, true}, Case{60.0f, false}}) {
        SCOPED_TRACE(c.degrees);
        BoxCollider* slope =
            AddBox("Slope", {0, 5, 0}, {6, 0.5f, 6}, Quaternion::Euler(0, 0, c.degrees));
        CharacterController* player = AddCharacter({0, 8, 0});
        Walk(*player, Vector3::Zero(), 30);  // Lands on the slope.
        const Vector3 landed = Feet(*player);
        // 30 moves fall at most 4.5 units, from 8 to 3.5, so feet above 4 show that the slope
        // caught the player.
        ASSERT_GT(landed.y, 4.0f);
        Walk(*player, Vector3::Zero(), 10);
        const float moved = Vector3::Distance(Feet(*player), landed);
        if (c.stands) {
            EXPECT_LT(moved, 0.01f);
            EXPECT_TRUE(player->IsGrounded());
        } else {
            EXPECT_GT(moved, 0.3f);
            EXPECT_FALSE(player->IsGrounded());
        }
        runtime.DestroyImmediate(&slope->Object());
        runtime.DestroyImmediate(&player->Object());
    }
}

TEST_F(CharacterControllerTest, SlidesAlongWallsAndPassesThroughTriggers) {
    AddBox("Wall", {2, 1.5f, 0}, {0.2f, 3, 20}, Quaternion());
    AddBox("Zone", {-2, 1.5f, 0}, {0.2f, 3, 20}, Quaternion(), true);
    CharacterController* player = AddCharacter({0, 0.02f, 0});
    Walk(*player, Vector3::Zero(), 3);

    Walk(*player, {0.1f, 0, 0.1f}, 30);  // Diagonally into the wall.
    Vector3 feet = Feet(*player);
    // Half the wall's thickness is 0.1, so the feet stop at 2 - 0.1 - 0.3 = 1.6. The z part of the
    // move must survive the contact: 30 moves of 0.1 ask for 3.
    EXPECT_NEAR(feet.x, 2.0f - 0.1f - Radius, 0.05f);
    EXPECT_GT(feet.z, 2.5f);

    Walk(*player, {-0.1f, 0, 0}, 40);  // Through the trigger.
    // A solid box would have stopped the player at -2 + 0.1 + 0.3 = -1.6.
    EXPECT_LT(Feet(*player).x, -2.0f);
}

TEST_F(CharacterControllerTest, TeleportIgnoresCollisionsAndOtherQueriesSeeTheCapsule) {
    CharacterController* player = AddCharacter({0, 0.02f, 0});
    Walk(*player, Vector3::Zero(), 3);
    player->Teleport({5, 0.92f, 0});
    // Teleport clears the grounded state, even though the feet are now only 0.02 above the floor.
    EXPECT_FALSE(player->IsGrounded());
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({5, 5, 0}, Vector3::Down()), hit, 10.0f));
    EXPECT_EQ(hit.collider, player);
    // The capsule's top is at 0.92 + 0.9 = 1.82, so the ray from y 5 travels 3.18.
    EXPECT_NEAR(hit.distance, 5.0f - 0.92f - Height * 0.5f, 2e-3f);
}

}  // namespace
