/*
 * These tests drive the player's world interaction from two sides: use messages that may tap a
 * door in front of the camera, and direct raycast calls whose hit is inspected. The fixture places
 * the player, lets a test turn the clock by hand and sends messages through the global event
 * manager, so a tap travels from message to controller to the door's counter. Start has to run
 * before the messages are sent or Interaction() is used. Rules with several cases are tables run
 * by parameterised tests.
 */
#include "player_view/PlayerViewFixture.h"

namespace game::testing {
namespace {

using engine::QueryTriggerInteraction;
using engine::RaycastHit;
using engine::Vector3;

// A door, a light switch: counts its taps.
class TapTarget : public engine::Component, public ICommonInteractiveObject {
public:
    // Counting instead of setting a flag lets a test tell one tap from two.
    void Interact() override { ++taps; }
    int taps = 0;
};

// The player stands at (0, 0, -3) looking along +z; its camera is 1.6 m up.
class WorldInteraction : public PlayerViewFixture {
protected:
    static constexpr float kCameraZ = -3.0f;

    // The clock lambda reads the fixture's now on each call, so adding to now is enough to let
    // time pass for the controller.
    void Start() {
        StartPlayer(location, [this] { return now; });
    }
    // Dereferences the view's controller without a check; every test that uses it calls Start
    // first.
    WorldInteractionController& Interaction() { return *view->WorldInteractionController(); }

    // A door whose face is distance metres in front of the camera.
    engine::SceneObject* AddDoorAt(float distance, bool colliderOnChild, int layer = 0) {
        engine::SceneObject* door = runtime.CreateObject("Door");
        // The box is 0.1 m deep and centred on its object, so the extra 0.05 puts its front face
        // at the given distance. For 1.5 m the centre is at z = -1.45 and the face at -1.5, which
        // is 1.5 m from the camera at -3.
        door->GetTransform().SetPosition(Vector3(0, 1.6f, kCameraZ + distance + 0.05f));
        // The tap target stays on the parent even when the collider goes on a child, which is what
        // separates the two cases. Each call overwrites target, so it refers to the latest door.
        target = door->AddComponent<TapTarget>();
        engine::SceneObject* collider = door;
        if (colliderOnChild) {
            collider = runtime.CreateObject("DoorLeaf", &door->GetTransform());
        }
        collider->AddComponent<engine::BoxCollider>()->SetSize(Vector3(1, 2, 0.1f));
        collider->SetLayer(layer);
        return door;
    }

    // Dispatches through the singleton on the player channel, the same route for every message, so
    // no test calls a tap method directly.
    static void Send(const char* name) {
        GameEventsManager::Instance().Dispatch(
            GameEventChannel::PlayerEvents, GameEventMessage(GameEventChannel::PlayerEvents, name));
    }
    // Only now moves between the two messages and no frame is stepped, so the controller sees
    // exactly hold seconds.
    void PressAndRelease(double hold) {
        Send("StartUse");
        now += hold;
        Send("StopUse");
    }

    GameLocationData location = MakeLocation(Vector3(0, 0, kCameraZ), {0.0f});
    double now = 1000.0;
    TapTarget* target = nullptr;
};

// One row of the tap table: how the door is set up, how long the press lasts and how many taps
// must follow.
struct TapCase {
    const char* name;
    double hold;     // Seconds between press and release.
    float distance;  // Metres from the camera to the door.
    bool colliderOnChild;
    int layer;
    int taps;
};

class TapRule : public WorldInteraction, public ::testing::WithParamInterface<TapCase> {};

// Needs a short hold, a door within reach and the target on the very object that owns the hit
// collider; failing any one of them leaves the count at 0.
TEST_P(TapRule, TapsOnlyQuickReleasesOnTheHitObjectItself) {
    const TapCase& c = GetParam();
    Start();
    AddDoorAt(c.distance, c.colliderOnChild, c.layer);
    PressAndRelease(c.hold);
    EXPECT_EQ(target->taps, c.taps);
}

// The first row is the only one that taps, and each later row changes one thing in it. The pair
// 0.29 and 0.31 puts the time limit between those values, and 1.5 m against 2.5 m does the same
// for the reach. The names become test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, TapRule,
                         ::testing::Values(TapCase{"QuickTapAtADoor", 0.29, 1.5f, false, 0, 1},
                                           TapCase{"HoldOf031s", 0.31, 1.5f, false, 0, 0},
                                           TapCase{"HoldOf11s", 1.1, 1.5f, false, 0, 0},
                                           TapCase{"DoorAt25m", 0.29, 2.5f, false, 0, 0},
                                           TapCase{"ColliderOnAChild", 0.29, 1.5f, true, 0, 0},
                                           TapCase{"DoorOnLayer2", 0.29, 1.5f, false, 2, 0}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The presses fall at 1000.0 and 1005.2, the releases at 1000.2 and 1005.4. Measured from the
// first press the second release would be 5.4 s late and the count would stay at 1.
TEST_F(WorldInteraction, EachQuickTapMeasuresFromItsOwnPress) {
    Start();
    AddDoorAt(1.5f, false);
    PressAndRelease(0.2);
    now += 5.0;
    PressAndRelease(0.2);
    EXPECT_EQ(target->taps, 2);
}

TEST_F(WorldInteraction, AReleaseBeforeAnyPressAndOtherMessagesNeverTap) {
    Start();
    AddDoorAt(1.5f, false);
    Send("StopUse");  // the first message of the run: nothing to measure from
    EXPECT_EQ(target->taps, 0);
    Send("StartUse");
    now += 0.2;
    // Had this message restarted the measurement, the release would come 0.2 s after it and count
    // as a tap.
    Send("RotateTemplate");  // ignored: the press time stays
    now += 0.2;
    Send("StopUse");
    EXPECT_EQ(target->taps, 0) << "0.4 s after the press";
}

TEST_F(WorldInteraction, TheTapClockIsMonotonicNotTheWallClock) {
    // The default clock is the runtime's frame clock: a press and a release 0.29 s of frames
    // apart tap, and 0.31 s apart do not, whatever the device's date says meanwhile.
    StartPlayer(location);
    AddDoorAt(1.5f, false);
    Send("StartUse");
    runtime.Step(0.29f);
    Send("StopUse");
    EXPECT_EQ(target->taps, 1);
    Send("StartUse");
    runtime.Step(0.31f);
    Send("StopUse");
    EXPECT_EQ(target->taps, 1);
}

// The hit is filled with junk first, so the checks prove that a failed cast resets it and does not
// merely leave it alone.
TEST_F(WorldInteraction, WithoutAGameCameraNothingIsCastAndTheHitIsCleared) {
    AddBox(runtime, "Wall", Vector3(0, 1.6f, 0), Vector3(4, 4, 0.2f));
    WorldInteractionController interaction(nullptr, [] { return 0.0; });
    RaycastHit hit;
    hit.distance = 7.0f;
    hit.point = Vector3(1, 2, 3);
    EXPECT_FALSE(
        interaction.RaycastFromScreenCentre(hit, 100.0f, -1, QueryTriggerInteraction::UseGlobal));
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(hit.point, Vector3::Zero());
}

// The wall's centre is at z = 0.1 and it is 0.2 m deep, so its face is at z = 0, 3 m from the
// camera: a reach of 10 finds it and a reach of 2 does not.
TEST_F(WorldInteraction, TheScreenCentreRayHitsWhatTheCameraFaces) {
    Start();
    engine::SceneObject* wall =
        AddBox(runtime, "Wall", Vector3(0, 1.6f, 0.1f), Vector3(4, 3, 0.2f));
    RaycastHit hit;
    ASSERT_TRUE(
        Interaction().RaycastFromScreenCentre(hit, 10.0f, -5, QueryTriggerInteraction::UseGlobal));
    EXPECT_EQ(&hit.collider->Object(), wall);
    EXPECT_NEAR(hit.point.z, 0.0f, 1e-3f);
    EXPECT_FALSE(
        Interaction().RaycastFromScreenCentre(hit, 2.0f, -5, QueryTriggerInteraction::UseGlobal))
        << "the wall is 3 m away";
    // The wall's top is 1.5 m above the camera at 3 m distance, so a ray rising more steeply than
    // one in two clears it.
    RaycastHit up;
    EXPECT_FALSE(Interaction().RaycastFromViewportPoint(
        up, 10.0f, -1, QueryTriggerInteraction::UseGlobal, Vector3(0.5f, 1.0f, 0)))
        << "the top of the view passes above the wall 3.1 m high";
}

// Both rays run at a height of 1 m along the player's axis. If the capsule counted, the first
// would stop at the player near z = -3 before reaching the wall at z = 0.
TEST_F(WorldInteraction, RaysSkipThePlayersOwnCapsule) {
    Start();
    engine::SceneObject* wall = AddBox(runtime, "Wall", Vector3(0, 1, 0.1f), Vector3(4, 4, 0.2f));
    RaycastHit hit;
    // From behind the player, through its capsule, to the wall.
    ASSERT_TRUE(Interaction().RaycastAlongRay(engine::Ray(Vector3(0, 1, -6), Vector3(0, 0, 1)), hit,
                                              20.0f, -1, QueryTriggerInteraction::UseGlobal));
    EXPECT_EQ(&hit.collider->Object(), wall);
    // From inside the capsule.
    ASSERT_TRUE(Interaction().RaycastAlongRay(engine::Ray(Vector3(0, 1, -3), Vector3(0, 0, 1)), hit,
                                              20.0f, -1, QueryTriggerInteraction::UseGlobal));
    EXPECT_EQ(&hit.collider->Object(), wall);
}

struct TriggerCase {
    const char* name;
    bool globalHitsTriggers;
    QueryTriggerInteraction mode;
    bool hitsTrigger;
};

class TriggerModes : public WorldInteraction, public ::testing::WithParamInterface<TriggerCase> {};

// The trigger stands between the camera and the wall, so some collider is hit in every row and the
// question is only which. UseGlobal follows the global switch, while Ignore and Collide override
// it, which is why their rows set the switch the opposite way.
TEST_P(TriggerModes, DecideWhetherATriggerInFrontIsHit) {
    const TriggerCase& c = GetParam();
    Start();
    engine::SceneObject* trigger =
        AddBox(runtime, "Trigger", Vector3(0, 1.6f, -1.5f), Vector3(2, 2, 0.2f));
    trigger->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    engine::SceneObject* wall =
        AddBox(runtime, "Wall", Vector3(0, 1.6f, 0.1f), Vector3(4, 4, 0.2f));
    engine::Physics::SetQueriesHitTriggers(c.globalHitsTriggers);
    RaycastHit hit;
    ASSERT_TRUE(Interaction().RaycastFromScreenCentre(hit, 10.0f, -5, c.mode));
    EXPECT_EQ(&hit.collider->Object(), c.hitsTrigger ? trigger : wall);
    // The switch is static and outlives the fixture, so the body ends by turning it on again.
    engine::Physics::SetQueriesHitTriggers(true);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TriggerModes,
    ::testing::Values(TriggerCase{"GlobalOn", true, QueryTriggerInteraction::UseGlobal, true},
                      TriggerCase{"GlobalOff", false, QueryTriggerInteraction::UseGlobal, false},
                      TriggerCase{"Ignore", true, QueryTriggerInteraction::Ignore, false},
                      TriggerCase{"Collide", false, QueryTriggerInteraction::Collide, true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace game::testing
