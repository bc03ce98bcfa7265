#include <cmath>

#include "engine/Storage.h"
#include "player_view/PlayerViewFixture.h"

namespace game::testing {
namespace {

using engine::Vector2;
using engine::Vector3;

// A room of 10 x 10 m with its floor top at y 0: a trigger volume across the way at z -2, a
// 0.25 m step from z -1 to 3, a wall whose face is at z 4, and no wall on the +x side, where the
// floor ends at x 5 over a drop.
class TestRoomWalk : public PlayerViewFixture {
protected:
    TestRoomWalk() {
        AddBox(runtime, "Floor", Vector3(0, -0.1f, 0), Vector3(10, 0.2f, 10));
        AddBox(runtime, "Step", Vector3(0, 0.125f, 1), Vector3(10, 0.25f, 4));
        AddBox(runtime, "Wall", Vector3(0, 1.5f, 4.5f), Vector3(10, 3, 1));
        AddBox(runtime, "DoorTrigger", Vector3(0, 1.5f, -2), Vector3(10, 3, 0.5f))
            ->GetComponent<engine::BoxCollider>()
            ->SetIsTrigger(true);
        StartPlayer(location);
    }

    GameLocationData location = MakeLocation(Vector3(0, 0, -3), {0.0f});
};

TEST_F(TestRoomWalk, ThePlayerWalksClimbsTheStepStopsAtTheWallFallsAndRespawns) {
    EXPECT_TRUE(view->Initialized());
    EXPECT_NEAR(Position().z, -3.0f, 1e-4f) << "the level is entered at the respawn position";
    Frames(10);
    ASSERT_TRUE(Movement().CharacterController()->IsGrounded());
    EXPECT_NEAR(Position().y, 0.0f, 0.02f);

    // Walk forward: 3 m/s onto the 0.25 m step.
    Movement().SetMoveInput(0, 1);
    Frames(60);
    EXPECT_NEAR(Position().z, 0.0f, 0.1f) << "one second at walking speed, through the trigger";
    EXPECT_NEAR(Position().y, 0.25f, 0.02f) << "climbed the step";
    EXPECT_TRUE(Movement().CharacterController()->IsGrounded());

    // On into the wall: the capsule stops at its face.
    Frames(120);
    EXPECT_LT(Position().z, 4.0f - 0.3f + 0.02f);
    EXPECT_GT(Position().z, 3.5f);
    EXPECT_NEAR(Position().y, 0.0f, 0.02f) << "stepped down off the step's far side";

    // The write-back: the entity holds the view's pose after every frame.
    EXPECT_EQ(entity->LocalPosition(), Position());

    // Turn to the right and walk along the wall off the open side of the floor.
    Movement().SetLookDelta(0.137f, 0);
    float lowest = 0.0f;
    bool respawned = false;
    for (int frame = 0; frame < 600 && !respawned; ++frame) {
        Frame();
        lowest = std::min(lowest, Position().y);
        respawned = lowest < -5.0f && (Position() - location.RespawnPosition()).Magnitude() < 1e-3f;
    }
    EXPECT_TRUE(respawned) << "fell off the floor and came back to the respawn position";
    EXPECT_GT(lowest, -10.0f - PlayerMovementController::kTerminalFallSpeed * kFrame)
        << "put back as soon as it fell 10 m below the lowest floor";
    EXPECT_EQ(Movement().VerticalSpeed(), 0.0f) << "the fall ends with the respawn";
}

TEST_F(TestRoomWalk, AJumpRisesFromTheGroundOnceAndIsRefusedInTheAir) {
    Frames(10);
    Movement().TryJump(13);
    Movement().TryJump(13);  // a second request before the tick starts nothing more
    EXPECT_TRUE(Movement().Jump());
    float peak = 0.0f;
    Frame();
    EXPECT_FALSE(Movement().CharacterController()->IsGrounded());
    Movement().TryJump(13);
    EXPECT_FALSE(Movement().Jump()) << "refused in the air";
    for (int frame = 0; frame < 120; ++frame) {
        Frame();
        peak = std::max(peak, Position().y);
    }
    // 13 m/s against the constant 9.81 of gravity: 3.19 m/s up, slowing at 9.81 m/s2, so about
    // half a metre (v * v / 2g, plus the frames stepped at the starting speed).
    EXPECT_GT(peak, 3.19f * 3.19f / (2 * 9.81f));
    EXPECT_LT(peak, 0.62f);
    EXPECT_TRUE(Movement().CharacterController()->IsGrounded());
    EXPECT_EQ(Movement().VerticalSpeed(), 0.0f);
}

TEST_F(TestRoomWalk, TheFallIsCappedAtTheTerminalSpeed) {
    // A location whose floor lies far below: the player falls a long way before the respawn.
    GameLocationData deep = MakeLocation(Vector3(20, 0, 20), {-1000.0f});
    entity->SetLocationAndLocalPose(&deep, deep.RespawnPosition(), Vector3());
    view->PlaceAtRespawnPosition();
    float fastest = 0.0f;
    for (int frame = 0; frame < 600; ++frame) {
        const float before = Position().y;
        Frame();
        fastest = std::max(fastest, (before - Position().y) / kFrame);
    }
    EXPECT_NEAR(fastest, PlayerMovementController::kTerminalFallSpeed, 0.01f);
    EXPECT_LT(Position().y, -100.0f);
}

TEST_F(TestRoomWalk, TheRespawnRequestIsLimitedToOnceEveryTwoMinutes) {
    runtime.Step(0);
    ASSERT_NE(view->PlayerRespawnController(), nullptr) << "created by the view";
    struct ShownText : engine::Trackable, IUiEventListener {
        void OnUiEvent(const UiEventMessage& message) override {
            if (const auto* log = dynamic_cast<const ShowLogTextMessage*>(&message)) {
                texts.push_back(log->MessageText);
            }
        }
        std::vector<std::string> texts;
    } shown;
    engine::Localization::Shared().AddTable("English",
                                            engine::Json{{"respawn_time_info", "Wait {0} s"}});
    engine::Localization::Shared().SetLanguage("English");
    UiEventsManager::Instance().Subscribe(UiEventType::ShowLogText, &shown);
    const auto respawn = [] {
        GameEventsManager::Instance().Dispatch(
            GameEventChannel::PlayerEvents,
            GameEventMessage(GameEventChannel::PlayerEvents, "Respawn"));
    };

    const Vector3 away(2, 0, -2);
    Movement().Teleport(away);
    respawn();
    EXPECT_EQ(Position(), location.RespawnPosition()) << "the first request of a run respawns";

    Movement().Teleport(away);
    Frames(60 * 30);  // 30 s of frames on the frame clock
    respawn();
    EXPECT_LT((Position() - away).Magnitude(), 1e-3f);
    ASSERT_EQ(shown.texts.size(), 1u);
    EXPECT_EQ(shown.texts[0], "Wait 90 s");

    Frames(60 * 91);
    respawn();
    EXPECT_EQ(Position(), location.RespawnPosition()) << "more than 120 s later";
    UiEventsManager::Instance().Unsubscribe(UiEventType::ShowLogText, &shown);
}

// A 6 m ramp rising from the floor ahead of the player.
struct RampCase {
    const char* name;
    float degrees;
    bool climbs;
};

class RampWalk : public PlayerViewFixture, public ::testing::WithParamInterface<RampCase> {};

TEST_P(RampWalk, SlopesUpTo45DegreesAreWalkedAndSteeperOnesStop) {
    const RampCase& c = GetParam();
    AddBox(runtime, "Floor", Vector3(0, -0.1f, 0), Vector3(10, 0.2f, 10));
    const float angle = c.degrees * engine::Mathf::Deg2Rad;
    engine::SceneObject* ramp = AddBox(
        runtime, "Ramp",
        Vector3(0, 3 * std::sin(angle) - 0.1f / std::cos(angle), -1.5f + 3 * std::cos(angle)),
        Vector3(4, 0.2f, 6));
    ramp->GetTransform().SetEulerAngles(Vector3(-c.degrees, 0, 0));
    StartPlayer(MakeLocation(Vector3(0, 0, -3), {0.0f}));
    Frames(5);
    Movement().SetMoveInput(0, 1);
    Frames(75);  // 3.75 m ahead: on the ramp whatever its slope
    if (c.climbs) {
        EXPECT_GT(Position().y, 0.6f);
        EXPECT_TRUE(Movement().CharacterController()->IsGrounded());
    } else {
        EXPECT_LT(Position().y, 0.35f);
        EXPECT_LT(Position().z, -1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RampWalk,
                         ::testing::Values(RampCase{"Slope30", 30, true},
                                           RampCase{"Slope44", 44, true},
                                           RampCase{"Slope60", 60, false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(PlayerRespawnSecondsLeft, AreWholeSecondsRoundedUpAndSaturated) {
    EXPECT_EQ(PlayerRespawnController::SecondsLeft(30.0), 90);
    EXPECT_EQ(PlayerRespawnController::SecondsLeft(119.2), 1);
    EXPECT_EQ(PlayerRespawnController::SecondsLeft(0.0), 120);
    EXPECT_EQ(PlayerRespawnController::SecondsLeft(-1e300), 120);
    EXPECT_EQ(PlayerRespawnController::SecondsLeft(1e300), 0);
    EXPECT_EQ(PlayerRespawnController::SecondsLeft(std::nan("")), 0);
}

// Horizontal speed after one frame of a move input, from the Part's table of the velocity.
struct VelocityCase {
    const char* name;
    Vector2 input;
    bool run;
    float sensitivity;
    Vector3 localVelocity;  // Metres per second, sideways and forward.
};

class MovementVelocity : public TestRoomWalk, public ::testing::WithParamInterface<VelocityCase> {};

TEST_P(MovementVelocity, FollowsTheInput) {
    const VelocityCase& c = GetParam();
    Frames(5);
    Movement().SetSensivityMult(c.sensitivity);
    Movement().SetRunMode(c.run);
    Movement().SetMoveInput(c.input.x, c.input.y);
    Frame();
    const Vector3 velocity = Movement().HorizontalVelocity();
    EXPECT_NEAR(velocity.x, c.localVelocity.x, 1e-3f);
    EXPECT_NEAR(velocity.z, c.localVelocity.z, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MovementVelocity,
    ::testing::Values(VelocityCase{"SidewaysInTheDeadZone", {0.3f, 0}, false, 0, {0, 0, 0}},
                      VelocityCase{"SidewaysPastTheDeadZone", {0.35f, 0}, false, 0, {1, 0, 0}},
                      VelocityCase{"FullForward", {0, 1}, false, 5, {0, 0, 3}},
                      VelocityCase{"FullBack", {0, -1}, false, 5, {0, 0, -3}},
                      VelocityCase{"SlowBack", {0, -0.3f}, false, 5, {0, 0, -0.666f}},
                      VelocityCase{"RunningWithTheStickBack", {0.5f, -1}, true, 5, {1, 0, 6}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(TestRoomWalk, TouchLookTurnsTheTargetAndTheBodyEasesTowardsIt) {
    Movement().SetSensivityMult(5);
    const float start = Movement().RotationHorizontal();
    Movement().SetLookDelta(0.01f, 0);
    Frame();
    EXPECT_NEAR(Movement().RotationHorizontal() - start, 3.816f, 1e-3f);
    Frames(10);
    EXPECT_NEAR(Movement().RotationHorizontal() - start, 3.816f, 1e-3f) << "the target stays";
    EXPECT_NEAR(view->CachedTransform()->EulerAngles().y, start + 3.816f, 1e-2f);

    Movement().SetStickLook(1, 0);
    Movement().SetLookDelta(0.5f, 0);  // masked while the stick is held
    Frame();
    EXPECT_NEAR(Movement().RotationHorizontal() - start, 3.816f + 0.6f, 1e-3f);

    Movement().SetStickLook(0, 1);
    Frames(200);
    EXPECT_EQ(Movement().RotationVertical(), 70.0f) << "pitch stops at 70 up";
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// The respawn limit's text exists in every display language, with the seconds' placeholder.
TEST(RespawnTimeInfo, IsLocalisedInEveryLanguageWithThePlaceholder) {
    for (const char* language :
         {"English", "Russian", "Italian", "German", "French", "Spanish", "Portuguese", "Turkish",
          "Polish", "Indonesian", "Thai", "Korean", "Japanese"}) {
        const auto text = engine::Files::ReadText(std::string(RENOVATION_DATA_DIR) +
                                                  "/localization/" + language + ".json");
        ASSERT_TRUE(text.has_value()) << language;
        const engine::Json table = engine::Json::parse(*text, nullptr, false);
        const std::string info = table.value("respawn_time_info", "");
        EXPECT_NE(info.find("{0}"), std::string::npos) << language << ": " << info;
    }
}

}  // namespace
}  // namespace game::testing
