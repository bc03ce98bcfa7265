/*
 * Works on mess objects through their interaction calls and checks the events, hints, records and
 * scene changes that follow. A piece is initialised or restored, BeginInteract sets its timer,
 * UpdateInteract or a ToolInteraction advances it, and completion announces it on an event
 * channel. The fixture shares a world and a listener whose heard list gathers those events. A
 * piece's Record can be written to JSON and given to a Restore function, which rebuilds the piece
 * without raising an event. Time is passed in as plain seconds, so nothing here waits on a real
 * clock.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "house/decals/DecalProjector.h"
#include "house/interaction/ToolInteraction.h"
#include "house/mess/DirtySpot.h"
#include "house/mess/GarbageItem.h"
#include "house/mess/InteractiveObjectLink.h"
#include "house/mess/MessSpawning.h"
#include "house/mess/WallHole.h"
#include "house/surfaces/SurfaceMaterials.h"
#include "house_surfaces/HouseFixtures.h"

namespace game::test {
namespace {

namespace IT = InteractionTool;

// Members are built in the order log, world, house and destroyed in reverse, so the capture
// outlives the world. The constructor body registers the components after that, before a test body
// creates its first piece.
class MessTest : public ::testing::Test {
protected:
    MessTest() { RegisterMessComponents(); }

    // A hole as its resource object has it: a decal with a renderer and a collider.
    WallHole* AddHole(const engine::Vector3& position = {1, 2, 3}) {
        engine::SceneObject* object = world.runtime.CreateObject("WallHole1");
        object->GetTransform().SetPosition(position);
        object->GetTransform().SetLocalEulerAngles({0, 90, 0});
        object->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(
            LoadSurfaceMaterial("hole_material"));
        object->AddComponent<engine::MeshCollider>();
        object->AddComponent<DecalProjector>()->Material = LoadSurfaceMaterial("hole_material");
        return object->AddComponent<WallHole>();
    }

    // Makes a bare object at a known pose with the component T on it. The caller still has to call
    // InitNew, which supplies the names the record carries.
    template <class T>
    T* AddMess(const std::string& name) {
        engine::SceneObject* object = world.runtime.CreateObject(name);
        object->GetTransform().SetPosition({4, 0, 2});
        object->GetTransform().SetLocalEulerAngles({0, 45, 0});
        return object->AddComponent<T>();
    }

    LogCapture log{engine::LogSeverity::Error};
    HouseWorld world;
    ChannelListener house;
};

TEST_F(MessTest, AHolePuttiedByTheToolAnnouncesOnceAndTakesThePatchLook) {
    WallHole* hole = AddHole();
    // The pose isn't passed in: the record takes it from the object's transform, so the position
    // 1, 2, 3 and the yaw of 90 set by AddHole turn up below.
    hole->InitNew("WallHole1", "wall_1");
    EXPECT_EQ(hole->Record().PrefabName, "WallHole1");
    EXPECT_EQ(hole->Record().SurfaceId, "wall_1");
    EXPECT_EQ(hole->Record().Position, engine::Vector3(1, 2, 3));
    EXPECT_NEAR(hole->Record().Rotation.y, 90.0f, 1e-3f);
    EXPECT_FALSE(hole->Record().IsPuttied);
    EXPECT_EQ(hole->InteractiveType(), 512);
    EXPECT_EQ(hole->GetHint(IT::Mop), "ui-hint_to_putty");

    hole->BeginInteract(2.0f, IT::PuttyKnife, nullptr);  // Twice as fast: 1 s.
    // Progress is 1 minus remaining over total and isn't clamped. With 1 s in total, 0.5 s leaves
    // 0.5, and another 0.6 s leaves -0.1, which gives 1.1. Remaining() does clamp, so it reads 0.
    EXPECT_NEAR(hole->UpdateInteract(0.5f), 0.5f, 1e-5f);
    EXPECT_NEAR(hole->UpdateInteract(0.6f), 1.1f, 1e-5f);  // From the unclamped remainder.
    EXPECT_EQ(hole->Remaining(), 0.0f);
    EXPECT_EQ(house.Count("HoleClosed"), 0);
    // Running out the timer raises no event by itself; only CompleteInteract closes the hole. The
    // second call finds it already puttied and must not announce it again.
    hole->CompleteInteract();
    hole->CompleteInteract();
    ASSERT_EQ(house.Count("HoleClosed"), 1);
    EXPECT_EQ(house.heard[0].channel, GameEventChannel::HouseEvents);
    EXPECT_EQ(house.heard[0].DataAs<WallHole>(), hole);

    EXPECT_TRUE(hole->InPuttyState);
    EXPECT_TRUE(hole->Record().IsPuttied);
    EXPECT_EQ(hole->InteractiveType(), 1);
    EXPECT_EQ(hole->UpdateInteract(1.0f), 0.0f);
    EXPECT_FALSE(hole->GetComponent<engine::MeshCollider>()->Enabled());
    auto* renderer = hole->GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(renderer->SharedMaterial()->name, "putty_patch_material");
    // The patch look is the putty material with the hole's own texture as its cutout, so the
    // expected name derives from hole_material, not from the putty material.
    const auto cutout = renderer->GetMaterial()->GetTexture("_CutoutTexture");
    ASSERT_NE(cutout, nullptr);
    EXPECT_EQ(cutout->name, "hole_material_texture");
}

TEST_F(MessTest, AHoleRestoredPuttiedRaisesNothingAndDestroyAnnouncesIt) {
    WallHoleSaveModel record;
    record.PrefabName = "WallHole1";
    record.SurfaceId = "wall_2";
    record.IsPuttied = true;
    WallHole* hole = AddHole();
    // Restore enters the patched state directly, with no timer and no HoleClosed, so loading a
    // record isn't mistaken for a fresh repair.
    hole->Restore(record);
    EXPECT_TRUE(hole->InPuttyState);
    EXPECT_EQ(hole->InteractiveType(), 1);
    EXPECT_EQ(hole->Record().Write(), record.Write());
    EXPECT_EQ(hole->GetComponent<engine::MeshRenderer>()->SharedMaterial()->name,
              "putty_patch_material");
    EXPECT_TRUE(house.heard.empty());

    hole->Destroy();
    ASSERT_EQ(house.Count("HoleDestroy"), 1);
    EXPECT_EQ(house.heard[0].DataAs<WallHole>(), hole);
    EXPECT_TRUE(hole->Object().IsDestroyed());
}

TEST_F(MessTest, DirtWithCoefficientTwoIsMoppedInOneSecondAndAnnounced) {
    auto* spot = AddMess<DirtySpot>("Dirt1DecalPrefab");
    spot->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    spot->InitNew("floor_1", "Dirt1DecalPrefab", "room_1");
    EXPECT_EQ(spot->RoomId(), "room_1");
    EXPECT_EQ(spot->Record().Scale, engine::Vector3(0.5f, 0.5f, 1));
    EXPECT_EQ(spot->InteractiveType(), 16);
    EXPECT_EQ(spot->GetHint(IT::Mop), "ui-hint_clean_up");

    spot->BeginInteract(2.0f, IT::Mop, nullptr);
    float progress = 0.0f;
    int steps = 0;
    // The steps give 0.3, 0.6, 0.9 and 1.2, so the loop ends on the fourth. As with a hole,
    // progress beyond 1 comes back unclamped.
    while (progress < 1.0f) {
        progress = spot->UpdateInteract(0.3f);
        ++steps;
    }
    EXPECT_EQ(steps, 4);  // 1.2 s of the 1 s: the last step overshoots.
    EXPECT_NEAR(progress, 1.2f, 1e-4f);
    // Reaching 1 hasn't removed the spot, since CompleteInteract wasn't called. The new timer must
    // not carry over the old time: 0.5 s gives 0.5, not 1.7.
    spot->CancelInteract();
    spot->BeginInteract(2.0f, IT::Mop, nullptr);  // Starts afresh.
    EXPECT_NEAR(spot->UpdateInteract(0.5f), 0.5f, 1e-5f);
    EXPECT_TRUE(house.heard.empty());
    spot->CompleteInteract();
    ASSERT_EQ(house.Count("DestroyDirtySpot"), 1);
    EXPECT_EQ(house.heard[0].channel, GameEventChannel::HouseEvents);
    EXPECT_EQ(house.heard[0].DataAs<DirtySpot>(), spot);
    EXPECT_TRUE(spot->Object().IsDestroyed());
}

TEST_F(MessTest, GarbageIsTimedByTheCoefficientAndAnnouncedWhereItLies) {
    struct Case {
        const char* location;
        float coefficient;
        GameEventChannel channel;
    };
    // The backyard and an empty location are both announced on the backyard channel, a room id on
    // the house channel. The coefficient affects the time only.
    const Case cases[] = {{"backyard", 1.0f, GameEventChannel::BackyardItemUpdateEvents},
                          {"", 1.0f, GameEventChannel::BackyardItemUpdateEvents},
                          {"room_3", 1.0f, GameEventChannel::HouseEvents},
                          {"room_3", 2.0f, GameEventChannel::HouseEvents}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.location) + " x" + std::to_string(c.coefficient));
        house.heard.clear();
        auto* garbage = AddMess<GarbageItem>("GarbageHeapPrefab");
        garbage->InitNew("GarbageHeapPrefab", c.location);
        EXPECT_EQ(garbage->InteractiveType(), 2);
        EXPECT_EQ(garbage->GetHint(IT::Hands), "ui-hint_take_garbage");
        ToolInteraction hands;
        ASSERT_TRUE(hands.Begin(*garbage, c.coefficient, IT::Hands, nullptr));
        // The coefficient lengthens this work, yet progress is measured against the plain 1.5 s.
        // Coefficient 2 starts with 3 s left, which gives 1 - 3 / 1.5 = -1; coefficient 1 starts
        // at 0. With 0.1 s left both stand at about 0.93, and the tick that passes the end is
        // clamped to 1 and completes the piece.
        EXPECT_NEAR(*hands.Tick(0.0f), 1.0f - c.coefficient, 1e-5f);
        const float total = 1.5f * c.coefficient;
        EXPECT_LT(*hands.Tick(total - 0.1f), 1.0f);
        EXPECT_TRUE(house.heard.empty());
        EXPECT_FLOAT_EQ(*hands.Tick(0.2f), 1.0f);  // Exactly 1 at the end.
        EXPECT_FALSE(hands.Running());
        ASSERT_EQ(house.Count("DestroyGarbage"), 1);
        EXPECT_EQ(house.heard[0].channel, c.channel);
        EXPECT_EQ(house.heard[0].DataAs<GarbageItem>(), garbage);
        EXPECT_FALSE(garbage->Object().ActiveSelf());
        EXPECT_TRUE(garbage->Object().IsDestroyed());
    }
}

TEST_F(MessTest, GarbageKnockedOverStoresItsNewPose) {
    auto* garbage = AddMess<GarbageItem>("GarbageHeapPrefab");
    garbage->InitNew("GarbageHeapPrefab", "room_1");
    garbage->GetTransform().SetPosition({5, 0.1f, 1});
    garbage->GetTransform().SetLocalEulerAngles({90, 0, 0});
    // Record() has to be asked after the move: it carries the pose the transform has now, not the
    // 4, 0, 2 at which InitNew was called.
    const GarbageSaveModel& record = garbage->Record();
    EXPECT_EQ(record.Position, engine::Vector3(5, 0.1f, 1));
    EXPECT_NEAR(record.Rotation.x, 90.0f, 1e-3f);
    EXPECT_EQ(record.PrefabName, "GarbageHeapPrefab");
}

TEST_F(MessTest, DebrisIsVacuumedAndAnnouncedOnTheHouseChannel) {
    auto* debris = AddMess<VacuumCleanerGarbage>("Debris");
    // The prefab name is the second argument here but the first in GarbageItem's InitNew. Both are
    // strings, so the compiler won't catch a swap.
    debris->InitNew("", "DebrisPrefab");
    EXPECT_EQ(debris->Record().PrefabName, "DebrisPrefab");
    EXPECT_EQ(debris->InteractiveType(), 8192);
    EXPECT_EQ(debris->GetHint(IT::VacuumCleaner), "ui-hint_clean_up");
    debris->BeginInteract(1.0f, IT::VacuumCleaner, nullptr);
    // Debris takes 2 s at coefficient 1, so 1 s gives 0.5. Another 5 s would overshoot to 3, but
    // the result is clamped to 1, unlike that of a hole or dirt.
    EXPECT_NEAR(debris->UpdateInteract(1.0f), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(debris->UpdateInteract(5.0f), 1.0f);
    debris->CompleteInteract();
    ASSERT_EQ(house.Count("DestroyVacuumCleanerGarbage"), 1);
    EXPECT_EQ(house.heard[0].channel, GameEventChannel::HouseEvents);
    EXPECT_TRUE(debris->Object().IsDestroyed());
}

TEST_F(MessTest, ALinkForwardsToTheLinkedObjectOrIsInert) {
    auto* garbage = AddMess<GarbageItem>("GarbageHeapPrefab");
    garbage->InitNew("GarbageHeapPrefab", "room_1");
    auto* link = world.runtime.CreateObject("Handle")->AddComponent<InteractiveObjectLink>();
    // With nothing linked, the link reports full progress at the first update, so an interaction
    // begun on it ends at once instead of running on.
    EXPECT_EQ(link->InteractiveType(), 1);
    EXPECT_EQ(link->GetHint(IT::Hands), "");
    EXPECT_FLOAT_EQ(link->UpdateInteract(0.1f), 1.0f);
    link->CompleteInteract();  // Nothing to forward to.

    link->SetReferenceObject(&garbage->Object());
    EXPECT_EQ(link->InteractiveType(), 2);
    EXPECT_EQ(link->GetHint(IT::Hands), "ui-hint_take_garbage");
    link->BeginInteract(1.0f, IT::Hands, nullptr);
    EXPECT_NEAR(link->UpdateInteract(0.75f), 0.5f, 1e-5f);
    link->CompleteInteract();
    EXPECT_EQ(house.Count("DestroyGarbage"), 1);
    EXPECT_EQ(link->InteractiveType(), 1);  // The linked object is gone.
}

// Mess is made from resources and rebuilt from its records; each state survives a save and a
// reload, and a resource that can't be made is logged and skipped.
TEST_F(MessTest, MessIsRebuiltFromItsRecordsAndUnmakeableResourcesAreSkipped) {
    engine::Transform* room = &world.runtime.CreateObject("Room")->GetTransform();
    WallHole* hole = SpawnWallHole("WallHole1", room, {1, 1, 0}, {0, 180, 0}, "wall_1");
    ASSERT_NE(hole, nullptr);
    // The hole is puttied before it is saved, so the state that has to survive differs from that
    // of a new hole.
    hole->BeginInteract(1.0f, IT::PuttyKnife, nullptr);
    hole->UpdateInteract(2.0f);
    hole->CompleteInteract();
    DirtySpot* spot = SpawnDirtySpot("Dirt1DecalPrefab", room, {0, 0.01f, 2}, {90, 0, 0},
                                     {0.4f, 0.4f, 1}, "floor_1", "room_1");
    ASSERT_NE(spot, nullptr);
    GarbageItem* garbage = SpawnGarbage("GarbageHeapPrefab", room, {2, 0, 2}, {0, 30, 0}, "room_1");
    ASSERT_NE(garbage, nullptr);

    const engine::Json holeJson = hole->Record().Write();
    const engine::Json spotJson = spot->Record().Write();
    const engine::Json garbageJson = garbage->Record().Write();
    EXPECT_EQ(holeJson["is_puttied"], true);

    // Drops the HoleClosed raised by the puttying above; the list must then stay empty through all
    // three restores.
    house.heard.clear();
    WallHole* restoredHole = RestoreWallHole(WallHoleSaveModel(holeJson), room);
    ASSERT_NE(restoredHole, nullptr);
    EXPECT_TRUE(restoredHole->InPuttyState);
    EXPECT_EQ(restoredHole->Record().Write(), holeJson);
    DirtySpot* restoredSpot = RestoreDirtySpot(DirtySpotSaveModel(spotJson), room, "room_1");
    ASSERT_NE(restoredSpot, nullptr);
    EXPECT_EQ(restoredSpot->GetTransform().LocalScale(), engine::Vector3(0.4f, 0.4f, 1));
    EXPECT_EQ(restoredSpot->Record().Write(), spotJson);
    GarbageItem* restoredGarbage = RestoreGarbage(GarbageSaveModel(garbageJson), room, "room_1");
    ASSERT_NE(restoredGarbage, nullptr);
    EXPECT_EQ(restoredGarbage->Record().Write(), garbageJson);
    EXPECT_EQ(restoredGarbage->LocationId(), "room_1");
    EXPECT_TRUE(house.heard.empty());

    // Registered without a file, a resource without the component, an unregistered name.
    EXPECT_EQ(SpawnWallHole("MissingPrefab", room, {}, {}, "wall_1"), nullptr);
    EXPECT_EQ(SpawnGarbage("PlainBox", room, {}, {}, "room_1"), nullptr);
    DirtySpotSaveModel unknown;
    unknown.PrefabName = "NoSuchDirt";
    EXPECT_EQ(RestoreDirtySpot(unknown, room, "room_1"), nullptr);
    int skipped = 0;
    for (const std::string& message : log.ErrorMessages()) {
        // The comparison yields true or false and so adds 1 or 0; the three failed calls must log
        // one such error each.
        skipped += message.find("skipped") != std::string::npos;
    }
    EXPECT_EQ(skipped, 3);
    EXPECT_EQ(world.runtime.FindObject("PlainBox"), nullptr);  // The half-made one is gone.
}

}  // namespace
}  // namespace game::test
