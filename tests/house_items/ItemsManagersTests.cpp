/*
 * Loads, changes and saves the item managers of a house, and checks what they keep when a record
 * is good, damaged or partly unknown. Four managers are made by the fixture; the one for interior
 * placers is added inside the tests, after their slots. Records go in through ItemsWorld::Store,
 * Load restores the items, update messages change the list and the dirty flag, and the saver
 * writes dirty managers back. Where damage is tested, files are compared as raw bytes, because an
 * unreadable record must survive untouched.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ItemsFixtures.h"
#include "engine/physics/Physics.h"
#include "house/items/UniqueIdComponent.h"
#include "house/records/RecordFields.h"

namespace game::test {
namespace {

// Binary mode keeps the bytes as they are on disk, without newline translation. A file that can't
// be opened gives an empty string, so tests check separately that a copy exists.
std::string Bytes(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

engine::Json Parsed(const std::string& text) {
    return engine::Json::parse(text);
}

class ItemsManagersTest : public ::testing::Test {
protected:
    // The managers are initialised here but not loaded: a test first stores the records it wants
    // and then calls Load, or works on an empty list.
    ItemsManagersTest() {
        furniture = world.AddManager<FurnitureItemsManager>("FurnitureItemsManager");
        wall = world.AddManager<WallFurnitureItemsManager>("WallFurnitureItemsManager");
        ceiling = world.AddManager<CeilingItemsManager>("CeilingItemsManager");
        surface = world.AddManager<SurfacePlacingItemsManager>("SurfacePlacingItemsManager");
    }

    // A door slot of the scene, made before the interior placer manager looks for them.
    InteriorPlacer* AddSlot(const std::string& id, const std::string& type, TestRoom* room) {
        // Reset is not called here. Filling or resetting the slot is left to the manager's Load,
        // which the tests check.
        engine::SceneObject* object = world.runtime.CreateObject(id);
        object->AddComponent<engine::BoxCollider>();
        object->AddComponent<UniqueIdComponent>()->UniqueId = id;
        auto* slot = object->AddComponent<InteriorPlacer>();
        slot->PlacerType = type;
        slot->SetRoom(room);
        return slot;
    }

    template <class Item>
    Item* Place(const char* item, TestRoom* room) {
        auto* placed = world.runtime.CreateObject(item)->AddComponent<Item>();
        placed->Init(world.Item(item), false, room);
        return placed;
    }
    // Announces a new item as the placing code does.
    FurnitureItemPlacedController* PlaceFurniture(const char* item, TestRoom* room) {
        auto* placed = Place<FurnitureItemPlacedController>(item, room);
        // The furniture manager is not called directly; this message is how it learns of the item,
        // adds it and turns dirty.
        GameEventsManager::Instance().Dispatch(GameEventChannel::FurnitureUpdateEvents,
                                               FurnitureUpdateMessage(placed));
        return placed;
    }

    ItemsWorld world;
    FurnitureItemsManager* furniture = nullptr;
    WallFurnitureItemsManager* wall = nullptr;
    CeilingItemsManager* ceiling = nullptr;
    SurfacePlacingItemsManager* surface = nullptr;
};

TEST_F(ItemsManagersTest, TheFiveManagersLoadSaveAndCountPerRoom) {
    // The four records cover a full pose, a second name of the same item, an item with no pose,
    // and a room that does not exist. The last sofa must still be restored, but without a parent
    // room.
    ItemsWorld::Store("furniture_items_manager", R"({"furniture_item_save_models": [
        {"item_name": "sofa", "is_free": false, "parent_room_id": "kitchen",
         "position": [1, 0, 2], "rotation": [0, 90, 0]},
        {"item_name": "old_sofa", "parent_room_id": "hall"},
        {"item_name": "chair", "parent_room_id": "kitchen"},
        {"item_name": "sofa", "parent_room_id": "gone_room"}]})");
    ItemsWorld::Store("wall_furniture_items_manager",
                      R"({"wall_furniture_item_save_models": [{"item_name": "painting",
                          "parent_room_id": "hall"}]})");
    ItemsWorld::Store("ceiling_items_manager",
                      R"({"ceiling_item_save_models": [{"item_name": "lamp",
                          "parent_room_id": "kitchen", "is_free": true}]})");
    ItemsWorld::Store("surface_placing_items_manager",
                      R"({"surface_placing_item_save_models": [{"item_name": "vase",
                          "parent_room_id": "kitchen", "paint_bucket_retries_left": 2}]})");
    // Two records for three slots: w2 has none and must end up empty.
    ItemsWorld::Store("interior_placer_items_manager",
                      R"({"interior_placer_item_save_models": [
                          {"placer_unique_id": "d1", "placed_item_name": "single_door",
                           "placed_item_for_work": true},
                          {"placer_unique_id": "w1", "placed_item_name": "window"}]})");
    AddSlot("d1", "single_door", world.Room("kitchen"));
    AddSlot("w1", "window", world.Room("hall"));
    AddSlot("w2", "window", world.Room("hall"));
    auto* placers = world.AddManager<InteriorPlacerItemsManager>("InteriorPlacerItemsManager");
    // Listening starts before Load, since restoring items must not look like a player placing
    // them. No message may be heard.
    Listener events{{GameEventChannel::HouseEvents, GameEventChannel::InteriorPlacerUpdateEvents,
                     GameEventChannel::FurnitureUpdateEvents}};
    placers->Load();
    for (ILevelItemsManager* manager :
         std::vector<ILevelItemsManager*>{furniture, wall, ceiling, surface}) {
        manager->Load();
    }
    EXPECT_TRUE(events.heard.empty());
    for (ISaveableSceneComponent* manager :
         std::vector<ISaveableSceneComponent*>{furniture, wall, ceiling, surface, placers}) {
        EXPECT_FALSE(manager->IsDirty()) << manager->SaveKey();
    }

    ASSERT_EQ(furniture->Items().size(), 4u);
    EXPECT_EQ(furniture->Items()[0]->GetTransform().Position(), engine::Vector3(1, 0, 2));
    EXPECT_EQ(furniture->Items()[3]->ParentRoomController(), nullptr);  // Its room is gone.
    struct CountCase {
        const char* item;
        const char* room;
        int count;
    };
    // Counting goes by catalogue entry and not by the stored spelling: the old_sofa record in the
    // hall answers to both names. The sofa from gone_room is not counted under its old room id.
    const CountCase furnitureCounts[] = {{"sofa", "kitchen", 1},   {"sofa", "hall", 1},
                                         {"old_sofa", "hall", 1},  // Another name of sofa.
                                         {"chair", "hall", 0},     {"sofa", "", 0},
                                         {"sofa", "gone_room", 0}, {"ItemBaseNull", "kitchen", 0}};
    for (const CountCase& c : furnitureCounts) {
        EXPECT_EQ(furniture->CountInRoom(world.Item(c.item), c.room), c.count)
            << c.item << " in " << c.room;
    }
    EXPECT_EQ(wall->CountInRoom(world.Item("painting"), "hall"), 1);
    EXPECT_EQ(ceiling->CountInRoom(world.Item("lamp"), "kitchen"), 1);
    EXPECT_EQ(surface->CountInRoom(world.Item("vase"), "kitchen"), 1);
    EXPECT_EQ(placers->CountInRoom(world.Item("single_door"), "kitchen"), 1);
    EXPECT_EQ(placers->CountInRoom(world.Item("window"), "hall"), 1);
    // The hall has the empty slot w2, yet asking for the null item gives 0: an empty slot is not
    // counted as an item.
    EXPECT_EQ(placers->CountInRoom(ItemBase::NullTemplate(), "hall"), 0);

    // Saved again: the same records (the vase's paint takes included), and the empty slot.
    const engine::Json saved = Parsed(furniture->Serialize());
    ASSERT_EQ(saved["furniture_item_save_models"].size(), 4u);
    // Stored as old_sofa, written as sofa: saving uses the entry's main name.
    EXPECT_EQ(saved["furniture_item_save_models"][1]["item_name"], "sofa");
    EXPECT_EQ(saved["furniture_item_save_models"][3]["parent_room_id"], "");
    EXPECT_EQ(Parsed(ceiling->Serialize())["ceiling_item_save_models"][0]["is_free"], true);
    EXPECT_EQ(Parsed(surface->Serialize())["surface_placing_item_save_models"][0]
                                          ["paint_bucket_retries_left"],
              2);
    const engine::Json slots = Parsed(placers->Serialize())["interior_placer_item_save_models"];
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots[0]["placed_item_for_work"], true);
    EXPECT_EQ(slots[2]["placer_unique_id"], "w2");
    EXPECT_EQ(slots[2]["placed_item_name"], "ItemBaseNull");

    // Through the saver: dirty records are written and read back by a fresh manager.
    PlaceFurniture("chair", world.Room("hall"));
    EXPECT_TRUE(furniture->IsDirty());
    ASSERT_TRUE(world.saveManager->GetSceneComponentSaver().SaveAll(true));
    EXPECT_FALSE(furniture->IsDirty());
    // The first manager is torn down and a frame is run before its replacement is made, so what
    // the new one holds must come from the stored file: four loaded items and the chair, five in
    // all.
    furniture->Teardown();
    world.runtime.Step(0.0f);
    auto* again = world.AddManager<FurnitureItemsManager>("FurnitureItemsManager");
    again->Load();
    EXPECT_EQ(again->Items().size(), 5u);
    EXPECT_EQ(again->CountInRoom(world.Item("chair"), "hall"), 1);
}

TEST_F(ItemsManagersTest, UpdateMessagesKeepTheListAndMarkTheRecordDirty) {
    FurnitureItemPlacedController* sofa = PlaceFurniture("sofa", world.Room("kitchen"));
    EXPECT_EQ(furniture->Items().size(), 1u);
    EXPECT_TRUE(furniture->IsDirty());
    furniture->SetDirty(false);
    GameEventsManager::Instance().Dispatch(GameEventChannel::FurnitureUpdateEvents,
                                           FurnitureUpdateMessage(sofa));
    EXPECT_EQ(furniture->Items().size(), 1u);  // Not twice.
    // The flag is cleared again so that the dirty state checked below can come only from the
    // interaction or the move.
    furniture->SetDirty(false);
    sofa->CompleteInteract();
    sofa->MoveTo({3, 0, 3}, {}, world.Room("kitchen"));
    EXPECT_TRUE(furniture->IsDirty());
    EXPECT_EQ(furniture->Items().size(), 1u);
    EXPECT_FALSE(wall->IsDirty());  // Other channels are not theirs.
    sofa->Sell();
    EXPECT_TRUE(furniture->Items().empty());
    // Selling the last item leaves an empty list, which is written as an empty object and not as
    // an object with an empty array.
    EXPECT_EQ(furniture->Serialize(), "{}");

    // An item destroyed without a removal drops out of the list.
    FurnitureItemPlacedController* chair = PlaceFurniture("chair", world.Room("kitchen"));
    world.runtime.Destroy(&chair->Object());
    // The step gives the runtime a frame to carry out the destruction. The list must then drop the
    // item by itself, since no sale was announced and a kept pointer would refer to a destroyed
    // object.
    world.runtime.Step(0.0f);
    EXPECT_TRUE(furniture->Items().empty());
    EXPECT_EQ(furniture->CountInRoom(world.Item("chair"), "kitchen"), 0);
}

// A list of furniture and what it should add. Price is a plain sum, while comfort is taken once
// per different item and scaled by its number of copies. Two sofas cost 300 in full but give 2 *
// 0.9803 = 1.9606 comfort and not 4. Ten give 2 * 0.5 = 1, and twelve still give 1, so the factor
// has stopped falling by then.
struct ComfortCase {
    // Becomes part of the test's name, so it must be unique and made of characters GoogleTest
    // allows there, such as letters and digits.
    const char* name;
    std::vector<const char*> items;
    float comfort;
    int value;
};

class ComfortAndValue : public ItemsManagersTest,
                        public ::testing::WithParamInterface<ComfortCase> {};

TEST_P(ComfortAndValue, AddsEveryPriceAndEachItemsComfortOnceByItsRepeats) {
    for (const char* item : GetParam().items) {
        PlaceFurniture(item, world.Room("kitchen"));
    }
    float comfort = 0.5f;  // The managers add to the totals they are given.
    int value = 10;
    furniture->AddComfortAndValue(comfort, value);
    // The starting 0.5 is taken off again, so a manager that overwrote the total would fail. The
    // tolerance is needed because the factors in the table are rounded to four decimals.
    EXPECT_NEAR(comfort - 0.5f, GetParam().comfort, 1e-4f);
    EXPECT_EQ(value - 10, GetParam().value);
}

// sofa and chair have comfort 2; sofa costs 150, chair 99.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComfortAndValue,
    ::testing::Values(
        ComfortCase{"NoItems", {}, 0.0f, 0}, ComfortCase{"OneCopy", {"sofa"}, 2.0f, 150},
        ComfortCase{"TwoCopies", {"sofa", "sofa"}, 2 * 0.9803f, 300},
        ComfortCase{"ThreeCopies", {"sofa", "sofa", "sofa"}, 2 * 0.9517f, 450},
        ComfortCase{"FiveCopies", {"sofa", "sofa", "sofa", "sofa", "sofa"}, 2 * 0.8236f, 750},
        ComfortCase{
            "TenCopies",
            {"sofa", "sofa", "sofa", "sofa", "sofa", "sofa", "sofa", "sofa", "sofa", "sofa"},
            1.0f,
            1500},
        ComfortCase{"TwelveCopies",
                    {"sofa", "sofa", "sofa", "sofa", "sofa", "sofa", "sofa", "sofa", "sofa", "sofa",
                     "sofa", "sofa"},
                    1.0f,
                    1800},
        ComfortCase{"TwoDifferentItems", {"sofa", "chair"}, 4.0f, 249},
        ComfortCase{"NamedTwoWays", {"sofa", "old_sofa"}, 2 * 0.9803f, 300}),
    [](const ::testing::TestParamInfo<ComfortCase>& param) { return param.param.name; });

TEST_F(ItemsManagersTest, DoorsAndWindowsAddTheirComfortWithoutTheCurve) {
    InteriorPlacer* d1 = AddSlot("d1", "single_door", nullptr);
    InteriorPlacer* d2 = AddSlot("d2", "single_door", nullptr);
    AddSlot("w1", "window", nullptr);
    auto* placers = world.AddManager<InteriorPlacerItemsManager>("InteriorPlacerItemsManager");
    placers->Load();
    float comfort = 0.0f;
    int value = 0;
    placers->AddComfortAndValue(comfort, value);
    EXPECT_EQ(comfort, 0.0f);  // Empty slots add nothing.
    EXPECT_EQ(value, 0);
    d1->PlaceItem(world.Item("single_door"), false, true);
    d2->PlaceItem(world.Item("single_door"), false, true);
    placers->AddComfortAndValue(comfort, value);
    // Two doors of comfort 0.5 add up to 1.0 in full. With the furniture curve they would give 0.5
    // * 0.9803, about 0.49.
    EXPECT_FLOAT_EQ(comfort, 1.0f);
    EXPECT_EQ(value, 300);
    EXPECT_TRUE(placers->IsDirty());
}

TEST_F(ItemsManagersTest, SlotsWithoutARecordAreResetAndALaterRecordOfASlotWins) {
    // d1 appears twice: the first record puts a door in, the second empties the slot and sets the
    // for-work flag. The slot must end as the second says. old_slot names a slot that this scene
    // does not have.
    ItemsWorld::Store("interior_placer_items_manager",
                      R"({"interior_placer_item_save_models": [
                          {"placer_unique_id": "d1", "placed_item_name": "single_door"},
                          {"placer_unique_id": "d1", "placed_item_name": "ItemBaseNull",
                           "placed_item_for_work": true},
                          {"placer_unique_id": "old_slot", "placed_item_name": "window"}]})");
    InteriorPlacer* d1 = AddSlot("d1", "single_door", nullptr);
    InteriorPlacer* d2 = AddSlot("d2", "single_door", nullptr);
    auto* placers = world.AddManager<InteriorPlacerItemsManager>("InteriorPlacerItemsManager");
    placers->Load();
    EXPECT_TRUE(d1->IsEmpty());
    EXPECT_TRUE(d1->Record().PlacedItemForWork);
    EXPECT_TRUE(d2->IsEmpty());
    EXPECT_FALSE(d2->Record().PlacedItemForWork);
    // The record of a slot this scene lacks stays in the save.
    const engine::Json slots = Parsed(placers->Serialize())["interior_placer_item_save_models"];
    // One record each for d1 and d2, then the unmatched old_slot. The two stored records of d1
    // have become one.
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots[2]["placer_unique_id"], "old_slot");
    EXPECT_EQ(slots[2]["placed_item_name"], "window");
}

TEST_F(ItemsManagersTest, RecordsOfItemsThatCantBeMadeAreKeptUnchanged) {
    // Three outcomes: sofa can be made, golden_throne is not in the catalogue, and ghost_sofa is
    // in the catalogue but has no resource object.
    const char* const stored = R"({"furniture_item_save_models": [
        {"item_name": "sofa", "parent_room_id": "kitchen"},
        {"item_name": "golden_throne", "parent_room_id": "hall", "crown": "ruby"},
        {"item_name": "ghost_sofa", "parent_room_id": "hall"}]})";
    ItemsWorld::Store("furniture_items_manager", stored);
    ::test_support::LogCapture log{engine::LogSeverity::Warning};
    furniture->Load();
    EXPECT_EQ(furniture->Items().size(), 1u);
    EXPECT_TRUE(log.Contains("Item not found : golden_throne"));
    EXPECT_TRUE(log.ContainsError("Can't restore ghost_sofa"));
    const engine::Json saved = Parsed(furniture->Serialize())["furniture_item_save_models"];
    ASSERT_EQ(saved.size(), 3u);
    // The live item is written first, then the one whose object could not be made, then the
    // unknown name, so the stored order is not kept.
    EXPECT_EQ(saved[0]["item_name"], "sofa");
    EXPECT_EQ(saved[1]["item_name"], "ghost_sofa");
    EXPECT_EQ(saved[2]["item_name"], "golden_throne");
    // The kept record is the stored one and not one rebuilt from the catalogue's fields, so even
    // an extra field survives.
    EXPECT_EQ(saved[2]["crown"], "ruby");
}

// The first three damage the text before it is stored, so the file itself reads back properly and
// the fault lies in the JSON or its top-level type. FileByte stores good text and then alters the
// file on disk.
enum class Damage { NotJson, Truncated, NotAnObject, FileByte };

class DamagedManagerRecord : public ItemsManagersTest,
                             public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedManagerRecord, IsKeptByteForByteNeverWrittenAndTheLevelStillLoads) {
    const std::string good =
        R"({"furniture_item_save_models": [{"item_name": "sofa", "parent_room_id": "hall"}]})";
    ItemsWorld::Store("ceiling_items_manager",
                      R"({"ceiling_item_save_models": [{"item_name": "lamp"}]})");
    const std::string ceilingBytes = Bytes(ItemsWorld::File("ceiling_items_manager"));
    switch (GetParam()) {
        case Damage::NotJson:
            ItemsWorld::Store("furniture_items_manager", "{furniture_item_save_models: [}");
            break;
        case Damage::Truncated:
            // Forty characters end inside the first item's first key, at {"item_n, so the brackets
            // stay open.
            ItemsWorld::Store("furniture_items_manager", good.substr(0, 40));
            break;
        case Damage::NotAnObject:
            ItemsWorld::Store("furniture_items_manager", "[1, 2, 3]");
            break;
        case Damage::FileByte: {
            ItemsWorld::Store("furniture_items_manager", good);
            std::string bytes = Bytes(ItemsWorld::File("furniture_items_manager"));
            // XOR with a nonzero value always changes the byte, whatever it was. The result is an
            // int and is cast back to char.
            bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5a);
            // The temporary stream is destroyed at the end of this statement, which flushes and
            // closes the file before it is read again below.
            std::ofstream(ItemsWorld::File("furniture_items_manager"),
                          std::ios::binary | std::ios::trunc)
                << bytes;
            break;
        }
    }
    const std::string damaged = Bytes(ItemsWorld::File("furniture_items_manager"));

    ::test_support::LogCapture log{engine::LogSeverity::Error};
    furniture->Load();
    ceiling->Load();
    EXPECT_TRUE(log.ContainsError("furniture_items_manager"));
    // An unusable record is more than an empty list: it also keeps the manager from turning dirty,
    // and so from writing over the file.
    EXPECT_FALSE(furniture->RecordUsable());
    EXPECT_TRUE(furniture->Items().empty());
    EXPECT_EQ(ceiling->Items().size(), 1u);  // The other records load.

    // Play goes on; the damaged record is never written over, the others are saved.
    PlaceFurniture("chair", world.Room("kitchen"));
    ceiling->SetDirty(true);
    // The same placement makes a manager with a good record dirty. Here it must not, or SaveAll
    // below would replace the player's data with one chair.
    EXPECT_FALSE(furniture->IsDirty());
    ASSERT_TRUE(world.saveManager->GetSceneComponentSaver().SaveAll(true));
    EXPECT_EQ(Bytes(ItemsWorld::File("furniture_items_manager")), damaged);
    // Changed bytes prove that SaveAll did write; without this check, the unchanged furniture file
    // could mean that nothing was saved at all.
    EXPECT_NE(Bytes(ItemsWorld::File("ceiling_items_manager")), ceilingBytes);
    // A byte-identical copy is kept beside it.
    const std::filesystem::path copy =
        ItemsWorld::File("furniture_items_manager").string() + ".unreadable";
    ASSERT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(Bytes(copy), damaged);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedManagerRecord,
                         ::testing::Values(Damage::NotJson, Damage::Truncated, Damage::NotAnObject,
                                           Damage::FileByte),
                         [](const ::testing::TestParamInfo<Damage>& param) {
                             switch (param.param) {
                                 case Damage::NotJson:
                                     return "NotJson";
                                 case Damage::Truncated:
                                     return "Truncated";
                                 case Damage::NotAnObject:
                                     return "NotAnObject";
                                 case Damage::FileByte:
                                     return "FileByte";
                             }
                             return "";
                         });

TEST_F(ItemsManagersTest, ARecordWithAFieldOfTheWrongKindIsCopiedAndTheRestLoads) {
    // The number 5 stands where a room id should be text. That one field is dropped: the sofa
    // still loads, at its stored position and without a room, and the chair is unaffected.
    ItemsWorld::Store("furniture_items_manager", R"({"furniture_item_save_models": [
        {"item_name": "sofa", "parent_room_id": 5, "position": [1, 0, 2]},
        {"item_name": "chair", "parent_room_id": "hall"}]})");
    const std::string original = Bytes(ItemsWorld::File("furniture_items_manager"));
    ::test_support::LogCapture log{engine::LogSeverity::Error};
    furniture->Load();
    ASSERT_EQ(furniture->Items().size(), 2u);
    EXPECT_EQ(furniture->Items()[0]->ParentRoomController(), nullptr);
    EXPECT_EQ(furniture->Items()[0]->GetTransform().Position(), engine::Vector3(1, 0, 2));
    EXPECT_EQ(furniture->CountInRoom(world.Item("chair"), "hall"), 1);
    // Unlike the unreadable records above, this one stays usable and may be written again, so the
    // original has to be copied first.
    EXPECT_TRUE(furniture->RecordUsable());
    // The damaged original is kept before the key is written again.
    furniture->SetDirty(true);
    ASSERT_TRUE(world.saveManager->GetSceneComponentSaver().SaveAll(true));
    const std::filesystem::path copy =
        ItemsWorld::File("furniture_items_manager").string() + ".unreadable";
    ASSERT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(Bytes(copy), original);
    EXPECT_EQ(Parsed(ItemsWorld::Stored(
                  "furniture_items_manager"))["furniture_item_save_models"][0]["parent_room_id"],
              "");
}

TEST_F(ItemsManagersTest, ADamagedSlotRecordLeavesEverySlotEmptyAndIsNeverWritten) {
    ItemsWorld::Store("interior_placer_items_manager", "{\"interior_placer_item_save_models\": ");
    InteriorPlacer* d1 = AddSlot("d1", "single_door", nullptr);
    auto* placers = world.AddManager<InteriorPlacerItemsManager>("InteriorPlacerItemsManager");
    ::test_support::LogCapture log{engine::LogSeverity::Error};
    placers->Load();
    EXPECT_TRUE(d1->IsEmpty());
    GameEventsManager::Instance().Dispatch(
        GameEventChannel::InteriorPlacerUpdateEvents,
        GameEventMessage(GameEventChannel::InteriorPlacerUpdateEvents,
                         std::string("selected_placer_mode"), std::string("single_door")));
    EXPECT_TRUE(d1->GetComponent<engine::Collider>()->Enabled());  // The slot still works.
    d1->PlaceItem(world.Item("single_door"), false, true);
    // The door was placed with announcing on, which marks a usable record as dirty. This one stays
    // clean, so the stored text is not replaced.
    EXPECT_FALSE(placers->IsDirty());
}

TEST_F(ItemsManagersTest, AnEmptyListSavesAsAnEmptyObjectAndLoadsBackEmpty) {
    EXPECT_EQ(surface->Serialize(), "{}");
    EXPECT_EQ(SurfacePlacingItemsManager::GetCurrentLocationName(), "");  // No game root here.
    ItemsWorld::Store("surface_placing_items_manager", "{}");
    ItemsWorld::Store("wall_furniture_items_manager", R"({"wall_furniture_item_save_models": []})");
    surface->Load();
    wall->Load();
    ceiling->Load();  // No record: written at the next save.
    // Having no record differs from having an empty one: ceiling has nothing stored and turns
    // dirty, while surface found its "{}" and stays clean.
    EXPECT_TRUE(ceiling->IsDirty());
    EXPECT_FALSE(surface->IsDirty());
    EXPECT_TRUE(surface->Items().empty());
    EXPECT_TRUE(wall->Items().empty());
    EXPECT_TRUE(wall->RecordUsable());
    float comfort = 0.0f;
    int value = 0;
    surface->AddComfortAndValue(comfort, value);
    EXPECT_EQ(comfort, 0.0f);
}

}  // namespace
}  // namespace game::test
