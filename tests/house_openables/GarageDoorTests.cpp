/*
 * Taps the garage door and the links that pass taps on, and checks the animator's opened flag, the
 * sounds and the logged errors. An accepted tap flips the door, plays its sound and starts a lock,
 * so the number of sounds tells how many taps got through. A link looks up a tap target on the
 * object it is given and forwards Interact to it, or logs an error if it finds none. The last test
 * stands apart from the fixture and checks component registration by name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "house/LevelItemsManagers.h"
#include "house/lights/LightSwitches.h"
#include "house/openables/DoorOpeners.h"
#include "house/openables/GarageDoor.h"
#include "house_openables/OpenablesFixture.h"
#include "support/LogCapture.h"

using namespace game;
using game::test::LevelWorld;

namespace {

// The log is declared before the world, so it is already capturing when the level starts. Clearing
// it in the constructor lets a test count its own errors from zero.
class GarageDoorTest : public ::testing::Test {
protected:
    GarageDoorTest() {
        RegisterOpenableComponents();
        log.Clear();  // The level's start logs the house managers that this suite leaves out.
    }

    // Besides returning the door, this points the fixture's animator at the new door's controller.
    // The field is null until then, so a test that reads it has to call Garage() first.
    GarageDoorAnimator* Garage() {
        engine::SceneObject* object = world.Make("GarageDoor");
        animator = object->AddComponent<AnimationController>();
        auto* door = object->AddComponent<GarageDoorAnimator>();
        door->SetAnimator(animator);
        return door;
    }
    int SoundsPlayed() const { return world.HeardCount("garage_door_open_close"); }

    test_support::LogCapture log;
    LevelWorld world;
    AnimationController* animator = nullptr;
};

struct TapCase {
    const char* name;
    std::vector<float> tapTimes;  // Seconds from the first tap.
    bool opened;
    int accepted;
};

class GarageDoorTaps : public GarageDoorTest, public ::testing::WithParamInterface<TapCase> {};

// Each accepted tap locks the door for 7.5 seconds; a tap during the lock is lost, unheard.
TEST_P(GarageDoorTaps, AcceptTapsOnlyOutsideTheLock) {
    const TapCase& c = GetParam();
    GarageDoorAnimator* door = Garage();
    float now = 0;
    for (float time : c.tapTimes) {
        // Tap times count from the first tap, so only the difference since the previous one is
        // run. Steps of 0.1 s are fine enough to tell 7.4 from 7.6 around the end of the lock.
        world.Run(time - now, 0.1f);
        now = time;
        door->Interact();
    }
    EXPECT_EQ(door->IsOpened(), c.opened);
    EXPECT_EQ(animator->GetBool("opened"), c.opened);
    EXPECT_EQ(SoundsPlayed(), c.accepted);
    // Holds in every case: the last tap either was accepted and has just started a lock, or was
    // lost because a lock was still running.
    EXPECT_TRUE(door->IsLocked());
}

// A lost tap doesn't extend the lock. In the last case the tap at 0 opens the door and locks it
// until 7.5, so 3 is lost; 8 closes it and locks it until 15.5, so 12 is lost; 16 opens it again.
// That makes three accepted taps and an open door. Had the tap at 3 restarted the lock, it would
// have lasted until 10.5 and swallowed the one at 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, GarageDoorTaps,
    ::testing::Values(TapCase{"Once", {0}, true, 1},
                      TapCase{"AgainAfterTwoSeconds", {0, 2}, true, 1},
                      TapCase{"AgainJustBeforeTheLockEnds", {0, 7.4f}, true, 1},
                      TapCase{"AgainJustAfterTheLockEnds", {0, 7.6f}, false, 2},
                      TapCase{"AgainAfterEightSeconds", {0, 8}, false, 2},
                      TapCase{"ThreeTimesAcrossTwoLocks", {0, 3, 8, 12, 16}, true, 3}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(GarageDoorTest, StartsClosedAndUnlocked) {
    GarageDoorAnimator* door = Garage();
    EXPECT_FALSE(door->IsOpened());
    EXPECT_FALSE(door->IsLocked());
    EXPECT_FALSE(animator->GetBool("opened"));
    EXPECT_EQ(SoundsPlayed(), 0);
}

TEST_F(GarageDoorTest, GarageDoorFindsItsAnimatorFromItsFields) {
    world.runtime.GetResources().AddText("resources/test/Garage.json", R"({
      "name": "Garage",
      "components": [{"type": "GarageDoorAnimator", "fields": {"_animator": "Leaf"}}],
      "children": [{"name": "Leaf", "components": [{"type": "AnimationController"}]}]})");
    engine::SceneObject* garage =
        world.runtime.GetResources().Instantiate(world.runtime, "test/Garage", nullptr);
    ASSERT_NE(garage, nullptr);
    // The root has no controller of its own, so the flag can only be set if the field's text was
    // resolved to the child named Leaf.
    garage->GetComponent<GarageDoorAnimator>()->Interact();
    EXPECT_TRUE(
        garage->GetTransform().Find("Leaf")->Object().GetComponent<AnimationController>()->GetBool(
            "opened"));
}

// A tap on a link acts on its target exactly as a tap on the target: the garage door, a door
// opener and a backyard switch.
TEST_F(GarageDoorTest, LinkForwardsTapsToItsTarget) {
    GarageDoorAnimator* garage = Garage();
    auto* swing = world.Make("Door")->AddComponent<SwingDoorAnimator>();
    auto* light = world.Make("Switch")->AddComponent<BackyardSwitchController>();
    // Takes a component but hands over its object, so the link has to find the tap target there
    // itself.
    const auto link = [&](engine::Component& target) {
        auto* made = world.Make("Handle")->AddComponent<CommonInteractiveObjectLink>();
        made->SetBaseCommonObject(&target.Object());
        return made;
    };
    CommonInteractiveObjectLink* toGarage = link(*garage);
    CommonInteractiveObjectLink* toSwing = link(*swing);
    CommonInteractiveObjectLink* toSwitch = link(*light);
    EXPECT_EQ(toGarage->Linked(), garage);
    // A link on the target's own object, ahead of it, passes itself over.
    engine::SceneObject* gate = world.Make("Gate");
    auto* ownLink = gate->AddComponent<CommonInteractiveObjectLink>();
    auto* gateLeaf = gate->AddComponent<SlidingDoorAnimator>();
    ownLink->SetBaseCommonObject(gate);
    EXPECT_EQ(ownLink->Linked(), gateLeaf);
    toGarage->Interact();
    toSwing->Interact();
    toSwitch->Interact();
    EXPECT_TRUE(garage->IsOpened());
    EXPECT_TRUE(swing->IsOpen());
    EXPECT_TRUE(light->IsOn());
    toGarage->Interact();  // Locked, as a tap on the door itself would be.
    EXPECT_TRUE(garage->IsOpened());
    EXPECT_EQ(SoundsPlayed(), 1);
    EXPECT_EQ(log.ErrorCount(), 0);
}

TEST_F(GarageDoorTest, LinkReadsItsTargetFromItsFields) {
    world.runtime.GetResources().AddText("resources/test/Gate.json", R"({
      "name": "Gate",
      "children": [
        {"name": "Leaf", "components": [{"type": "SlidingDoorAnimator",
                                         "fields": {"HorizontalShift": 2}}]},
        {"name": "Handle", "components": [{"type": "CommonInteractiveObjectLink",
                                           "fields": {"_baseCommonObject": "Leaf"}}]}]})");
    engine::SceneObject* gate =
        world.runtime.GetResources().Instantiate(world.runtime, "test/Gate", nullptr);
    ASSERT_NE(gate, nullptr);
    engine::Transform* handle = gate->GetTransform().Find("Handle");
    // The open state flips with the tap itself, so no time has to run before the check.
    handle->Object().GetComponent<CommonInteractiveObjectLink>()->Interact();
    EXPECT_TRUE(
        gate->GetTransform().Find("Leaf")->Object().GetComponent<SlidingDoorAnimator>()->IsOpen());
}

// A link whose target has no tap target logs once at creation and ignores every tap; so does a
// link pointed at itself, which would otherwise forward for ever.
TEST_F(GarageDoorTest, LinkWithoutATargetLogsOnceAndIgnoresTaps) {
    engine::SceneObject* plain = world.Make("Plain");
    auto* link = world.Make("BrokenHandle")->AddComponent<CommonInteractiveObjectLink>();
    link->SetBaseCommonObject(plain);
    auto* self = world.Make("SelfHandle")->AddComponent<CommonInteractiveObjectLink>();
    // Since a link passes itself over and this object holds no other tap target, the lookup ends
    // empty, as it does for the plain object and for null.
    self->SetBaseCommonObject(&self->Object());
    auto* none = world.Make("NoHandle")->AddComponent<CommonInteractiveObjectLink>();
    none->SetBaseCommonObject(nullptr);
    for (int i = 0; i < 3; ++i) {
        link->Interact();
        self->Interact();
        none->Interact();
    }
    // The message names the link's own object, not the target, so the faulty handle can be found
    // in the scene. Three taps on each must leave the count at one.
    EXPECT_EQ(log.Errors("Can't find ICommonInteractiveObject on BrokenHandle"), 1);
    EXPECT_EQ(log.Errors("Can't find ICommonInteractiveObject on SelfHandle"), 1);
    EXPECT_EQ(log.Errors("Can't find ICommonInteractiveObject on NoHandle"), 1);
    EXPECT_EQ(link->Linked(), nullptr);
}

// A target destroyed after the link was made is not called.
TEST_F(GarageDoorTest, LinkToADestroyedTargetDoesNothing) {
    GarageDoorAnimator* garage = Garage();
    auto* link = world.Make("Handle")->AddComponent<CommonInteractiveObjectLink>();
    link->SetBaseCommonObject(&garage->Object());
    world.runtime.Destroy(&garage->Object());
    // The step lets the destruction take effect. The garage pointer isn't used after it; the
    // world's record of sounds shows whether the tap still reached the door.
    world.runtime.Step(0.1f);
    link->Interact();
    EXPECT_EQ(SoundsPlayed(), 0);
}

}  // namespace

namespace {

// Scene and resource files name every tap target, light and switch through the house's
// registration.
TEST(OpenableRegistration, HouseComponentsNameEveryOpenerLightAndSwitch) {
    // Only the house's own registration is called here, with no world and no fixture. The strings
    // below are the names resource files give as a component's type, so renaming a class without
    // keeping its registered name fails here, and the message shows which one.
    RegisterHouseComponents();
    for (const char* type :
         {"SwingDoorAnimator", "SlidingDoorAnimator", "VerticalSlideAnimator", "GarageDoorAnimator",
          "CommonInteractiveObjectLink", "AnimationController", "FurnitureItemLightSource",
          "WallPlacedItemLightSource", "CeilingItemLightSource", "CeilingFanLightSource",
          "SurfaceItemLightSource", "BackyardItemLightSource", "SwitchWallFurnitureController",
          "BackyardSwitchController"}) {
        EXPECT_TRUE(engine::ComponentRegistry::Has(type)) << type;
    }
}

}  // namespace
