/*
 * Checks how a door or window slot takes, refuses, sells and remembers one item. The fixture
 * builds slots by hand inside an ItemsWorld, and the tests act on them through messages on the
 * placer channel, direct PlaceItem calls, or a loaded record. Results are read from the slot's
 * collider, its child objects, its Record and the messages a Listener heard. The last test builds
 * a slot from scene text instead, which covers the field names that the others bypass.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ItemsFixtures.h"
#include "engine/Rendering.h"
#include "engine/physics/Physics.h"
#include "house/items/InteriorPlacer.h"
#include "house/items/PlacedItems.h"
#include "house/items/UniqueIdComponent.h"

namespace game::test {
namespace {

constexpr GameEventChannel kPlacerChannel = GameEventChannel::InteriorPlacerUpdateEvents;

class InteriorPlacerTest : public ::testing::Test {
protected:
    // The frame becomes child 0 of the slot, which tests rely on when they fetch it with
    // GetChild(0); an item placed later is a second child. Reset comes last, once the type, room
    // and hidden objects are set. A null room is allowed and gives a slot that belongs to no room.
    InteriorPlacer* AddSlot(const std::string& id, const std::string& type, TestRoom* room) {
        engine::SceneObject* object = world.runtime.CreateObject(id);
        object->GetTransform().SetPosition({2, 0, 1});
        object->AddComponent<engine::BoxCollider>();
        object->AddComponent<UniqueIdComponent>()->UniqueId = id;
        auto* slot = object->AddComponent<InteriorPlacer>();
        slot->PlacerType = type;
        slot->SetRoom(room);
        engine::SceneObject* frame =
            world.runtime.CreateObject("EmptyFrame", &object->GetTransform());
        slot->SetObjectsToHide({frame});
        slot->Reset();
        return slot;
    }
    static bool TriggerOn(const InteriorPlacer* slot) {
        return slot->GetComponent<engine::Collider>()->Enabled();
    }
    static void Send(const char* name, EventPayload payload = {}) {
        GameEventsManager::Instance().Dispatch(
            kPlacerChannel,
            GameEventMessage(kPlacerChannel, std::string(name), std::move(payload)));
    }

    ItemsWorld world;
    // Declared after world, so it subscribes when the world's runtime is already current and
    // unsubscribes before that world is destroyed.
    Listener events{{GameEventChannel::HouseEvents, kPlacerChannel}};
};

TEST_F(InteriorPlacerTest, HoldingADoorOrWindowSwitchesOnTheEmptySlotsOfItsKindOnly) {
    InteriorPlacer* window = AddSlot("w1", "window", nullptr);
    InteriorPlacer* filled = AddSlot("w2", "window", nullptr);
    InteriorPlacer* small = AddSlot("w3", "small_window", nullptr);
    ASSERT_TRUE(filled->PlaceItem(world.Item("window"), false, false));
    EXPECT_TRUE(window->GetComponent<engine::Collider>()->IsTrigger());

    struct Step {
        const char* message;
        const char* payload;
        bool window;
        bool filled;
        bool small;
    };
    // The rows run in order on the same three slots, so state carries over. Row four sends an
    // unrelated message and expects small to stay on from row three. Row one shows that the kind
    // is compared whole: "window" does not switch on the small_window slot.
    const Step steps[] = {{"selected_placer_mode", "window", true, false, false},
                          {"deselected_placer_mode", "", false, false, false},
                          {"selected_placer_mode", "small_window", false, false, true},
                          {"room_initialized", "", false, false, true},
                          {"deselected_placer_mode", "", false, false, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.message) + " " + step.payload);
        Send(step.message, std::string(step.payload));
        EXPECT_EQ(TriggerOn(window), step.window);
        EXPECT_EQ(TriggerOn(filled), step.filled);
        EXPECT_EQ(TriggerOn(small), step.small);
    }
}

TEST_F(InteriorPlacerTest, ASlotRefusesASecondItem) {
    InteriorPlacer* slot = AddSlot("d1", "single_door", world.Room("hall"));
    ASSERT_TRUE(slot->PlaceItem(world.Item("single_door"), false, true));
    InteriorPlacerItemPlacedController* first = slot->PlacedController();
    ::test_support::LogCapture warnings{engine::LogSeverity::Warning};
    // The refused call asks for the for-work flag (second argument), while the first door was
    // placed without it. The record still reading false below shows that a refusal leaves the flag
    // alone.
    EXPECT_FALSE(slot->PlaceItem(world.Item("single_door"), true, true));
    EXPECT_TRUE(warnings.Contains("already holds single_door"));
    EXPECT_EQ(slot->PlacedController(), first);
    EXPECT_EQ(slot->GetTransform().ChildCount(), 2u);  // The frame and the one door.
    EXPECT_EQ(slot->Record().PlacedItemForWork, false);
    EXPECT_FALSE(slot->PlaceItem(ItemBase::NullTemplate(), false, true));
}

TEST_F(InteriorPlacerTest, APlayersDoorIsAnnouncedInItsRoomAndARestoredOneIsNot) {
    InteriorPlacer* slot = AddSlot("d1", "single_door", world.Room("hall"));
    engine::SceneObject* frame = &slot->GetTransform().GetChild(0)->Object();
    ASSERT_TRUE(slot->PlaceItem(world.Item("single_door"), false, true));
    // The third argument of PlaceItem asks for these announcements. The item message comes first
    // and the room message second, so the payloads below are read by index: the template pointer,
    // then the room id.
    ASSERT_EQ(events.Names(), (std::vector<std::string>{"placed_object", "ItemPlacedInRoom"}));
    EXPECT_EQ(*EventPayloadAs<const ItemBase*>(events.heard[0].data), &world.Item("single_door"));
    EXPECT_EQ(*EventPayloadAs<std::string>(events.heard[1].data), "hall");
    EXPECT_FALSE(frame->ActiveSelf());
    InteriorPlacerItemPlacedController* door = slot->PlacedController();
    EXPECT_EQ(door->GetTransform().Position(), engine::Vector3(2, 0, 1));
    // Accepts compares the item's kind with the slot's and ignores that the slot is now full. The
    // sofa has no placer_properties in the catalogue, so it does not fit.
    EXPECT_TRUE(slot->Accepts(world.Item("single_door")));
    EXPECT_FALSE(slot->Accepts(world.Item("window")));
    EXPECT_FALSE(slot->Accepts(world.Item("sofa")));

    events.heard.clear();
    InteriorPlacer* restored = AddSlot("d2", "single_door", world.Room("hall"));
    InteriorPlacerItemSaveModel record;
    record.PlacerUniqueId = "d2";
    record.PlacedItemName = "single_door";
    record.PlacedItemForWork = true;
    restored->Load(record);
    EXPECT_TRUE(events.heard.empty());
    EXPECT_EQ(&restored->PlacedItem(), &world.Item("single_door"));
    // The catalogue price is 150, but a door restored with the for-work flag is worth 0.
    EXPECT_EQ(restored->PlacedController()->Price(), 0);
}

TEST_F(InteriorPlacerTest, SellingADoorEmptiesItsSlotAndKeepsTheForWorkFlag) {
    InteriorPlacer* slot = AddSlot("d1", "single_door", world.Room("kitchen"));
    InteriorPlacer* other = AddSlot("d2", "single_door", nullptr);
    engine::SceneObject* frame = &slot->GetTransform().GetChild(0)->Object();
    frame->SetActive(false);
    slot->Reset();
    EXPECT_FALSE(frame->ActiveSelf());  // A reset leaves the hidden objects alone.
    ASSERT_TRUE(slot->PlaceItem(world.Item("single_door"), true, false));
    ASSERT_TRUE(other->PlaceItem(world.Item("single_door"), false, false));
    InteriorPlacerItemPlacedController* door = slot->PlacedController();
    EXPECT_TRUE(door->Sell());
    EXPECT_EQ(events.Names(), (std::vector<std::string>{"removed_object", "ItemRemoved"}));
    EXPECT_EQ(*EventPayloadAs<std::string>(events.heard[1].data), "kitchen");
    EXPECT_TRUE(slot->IsEmpty());
    EXPECT_FALSE(other->IsEmpty());
    // The sale shows the frame again, although it was already hidden before the door came: the
    // slot does not bring back the earlier state.
    EXPECT_TRUE(frame->ActiveSelf());
    EXPECT_EQ(slot->Record().PlacedItemName, "ItemBaseNull");
    EXPECT_TRUE(slot->Record().PlacedItemForWork);
    EXPECT_EQ(slot->Record().PlacerUniqueId, "d1");
}

TEST_F(InteriorPlacerTest, ARecordedNameTheCatalogueDoesNotKnowIsWrittenBack) {
    struct NameCase {
        const char* stored;
        const char* written;
    };
    // golden_door is missing from the catalogue, so the slot stays empty but keeps the name for
    // the next save. Without that, loading and saving once would erase the item from the record.
    for (const NameCase& c :
         {NameCase{"ItemBaseNull", "ItemBaseNull"}, NameCase{"golden_door", "golden_door"},
          NameCase{"", "ItemBaseNull"}}) {
        SCOPED_TRACE(c.stored);
        InteriorPlacer* slot = AddSlot("d1", "single_door", nullptr);
        InteriorPlacerItemSaveModel record;
        record.PlacerUniqueId = "d1";
        record.PlacedItemName = c.stored;
        record.PlacedItemForWork = true;
        slot->Load(record);
        EXPECT_TRUE(slot->IsEmpty());
        EXPECT_EQ(slot->Record().PlacedItemName, c.written);
        EXPECT_TRUE(slot->Record().PlacedItemForWork);
        // A door placed later replaces the kept name.
        ASSERT_TRUE(slot->PlaceItem(world.Item("single_door"), false, false));
        EXPECT_EQ(slot->Record().PlacedItemName, "single_door");
    }
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

TEST_F(InteriorPlacerTest, ASlotAndAPlacedItemReadTheirSceneFields) {
    // Instantiate builds components from the type names in the text, so the engine's types must be
    // registered first. ItemsWorld registers the item components; the other tests add engine
    // components directly from C++.
    engine::RegisterRenderingComponents();
    engine::RegisterPhysicsComponents();
    world.runtime.GetResources().AddText("resources/scene/Slot.json", R"({
      "name": "Slot",
      "components": [
        {"type": "BoxCollider"},
        {"type": "UniqueIdComponent", "fields": {"UniqueId": "door_7"}},
        {"type": "InteriorPlacer",
         "fields": {"PlacerType": "single_door", "_objectsToHide": ["Frame"]}}],
      "children": [{"name": "Frame"}]})");
    world.runtime.GetResources().AddText("resources/scene/Tinted.json", R"({
      "name": "Tinted",
      "components": [{"type": "FurnitureItemPlacedController",
                      "fields": {"MaterialsToColor": [{"Renderer": "Body", "Index": 0}]}}],
      "children": [{"name": "Body", "components": [{"type": "MeshRenderer"}]}]})");
    // The resource name drops the leading "resources/" and the ".json" ending of the path given to
    // AddText.
    engine::SceneObject* object =
        world.runtime.GetResources().Instantiate(world.runtime, "scene/Slot", nullptr);
    ASSERT_NE(object, nullptr);
    auto* slot = object->GetComponent<InteriorPlacer>();
    EXPECT_EQ(slot->PlacerType, "single_door");
    EXPECT_EQ(slot->UniqueId(), "door_7");
    slot->Reset();
    EXPECT_TRUE(slot->GetComponent<engine::Collider>()->IsTrigger());
    ASSERT_TRUE(slot->PlaceItem(world.Item("single_door"), false, false));
    // The text lists hidden objects by name; the inactive child shows that "Frame" was resolved to
    // the real object.
    EXPECT_FALSE(object->GetTransform().Find("Frame")->Object().ActiveSelf());

    engine::SceneObject* tinted =
        world.runtime.GetResources().Instantiate(world.runtime, "scene/Tinted", nullptr);
    ASSERT_NE(tinted, nullptr);
    EXPECT_EQ(tinted->GetComponent<FurnitureItemPlacedController>()->MaterialsToColor.size(), 1u);
}

}  // namespace
}  // namespace game::test
