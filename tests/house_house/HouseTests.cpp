// The house and its rooms on the shipped levels: building a new house, storing and restoring it,
// the damaged-record rule, the rooms' mess lists and counts, default doors and windows, comfort.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/data/ItemTemplates.h"
#include "core/data/LocationTemplates.h"
#include "core/save/SecureFileStorage.h"
#include "engine/Runtime.h"
#include "house/house/LevelPieces.h"
#include "house/items/InteriorPlacer.h"
#include "house/mess/DirtySpot.h"
#include "house/mess/GarbageItem.h"
#include "house/mess/MessSpawning.h"
#include "house/mess/WallHole.h"
#include "house_house/HouseLevelFixture.h"
#include "support/LogCapture.h"

namespace game::test {
namespace {

// The cottage has three rooms: hallway, bedroom and bathroom. The lakeside house is used for its
// door and window slots, among them those of a garage.
constexpr const char* kCottage = "house_small_cottage";
constexpr const char* kLakeside = "house_lakeside";

// Binary mode keeps every byte as it is on disk, which the byte-for-byte comparisons of damaged
// records need. A file that can't be opened reads as an empty string.
std::string Bytes(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

const std::string& Password() {
    return GameSecrets::Current().componentPassword;
}

// Has to give the key the house itself saves under, because tests plant and edit records through
// it: "house_small_cottage" becomes "house_small_cottage_house_manager".
std::string HouseKey(const std::string& location) {
    return location + "_house_manager";
}

const ItemBase& Item(const std::string& name) {
    return ItemTemplatesProvider::Instance().GetItem(name);
}

// Every message of the house and door-slot channels while it lives.
class Heard : public engine::Trackable, public IGameEventListener {
public:
    // The destructor undoes both subscriptions, so the events manager is not left with a listener
    // that has gone out of scope.
    Heard() {
        GameEventsManager::Instance().Subscribe(GameEventChannel::HouseEvents, this);
        GameEventsManager::Instance().Subscribe(GameEventChannel::InteriorPlacerUpdateEvents, this);
    }
    ~Heard() override {
        GameEventsManager::Instance().Unsubscribe(GameEventChannel::HouseEvents, this);
        GameEventsManager::Instance().Unsubscribe(GameEventChannel::InteriorPlacerUpdateEvents,
                                                  this);
    }
    void OnGameEvent(const GameEventMessage& message) override {
        // A message without a name is kept as an empty string, so names has one entry per message,
        // in order of arrival and with repeats.
        names.push_back(message.MessageName.value_or(""));
    }
    int Count(const std::string& name) const {
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
    std::vector<std::string> names;
};

// A house on a shipped level, each run in a fresh runtime over the same private folder.
class HouseTest : public ::testing::Test {
protected:
    // The old run is reset before the new one is made. With the assignment alone the new run would
    // be built first, and the old one's destructor would then clear the catalogue the new run had
    // just filled. The house doesn't exist yet afterwards: a test can still plant a record before
    // it calls StartHouse.
    void Run(const std::string& location) {
        m_run.reset();
        m_run = std::make_unique<LevelRun>(m_folder.Path(), location);
        ASSERT_TRUE(m_run->loaded);
    }
    LevelRun& Level() { return *m_run; }
    // A room without the mess its new house was generated with.
    RoomController& CleanRoom(const std::string& id) {
        // RemoveAllDirt takes the wall holes too, so the garbage, dirt and hole counts all start
        // from zero.
        RoomController& room = Room(id);
        room.RemoveAllGarbage();
        room.RemoveAllDirt();
        return room;
    }
    HouseManager& House() { return *m_run->house; }
    RoomController& Room(const std::string& id) {
        RoomController* room = House().FindRoom(id);
        EXPECT_NE(room, nullptr) << id;
        return *room;
    }
    static InteractiveSurface& Wall(RoomController& room, std::size_t index = 0) {
        return *room.Walls().at(index)->Surface();
    }
    static SecureFileStorage& Store() { return SecureFileStorage::Instance(); }
    // The room templates of the location, by room id.
    static const RoomTemplate* Template(const std::string& location, const std::string& roomId) {
        // The pointer returned refers to the catalogue's template and not to this local list, so
        // it is good only while the current run lives. A room the location doesn't have gives
        // null.
        const LocationTemplates templates(location, TypeOf(location));
        for (const auto& [id, room] : templates.RoomTemplates(TypeOf(location))) {
            if (id == roomId) {
                return room;
            }
        }
        return nullptr;
    }
    // A new hole in the middle of a wall, joined to its room.
    static WallHole* AddHole(RoomController& room, InteractiveSurface& wall,
                             const std::string& wallId) {
        const engine::Vector3 at = wall.Baker()->Bounds().center;
        WallHole* hole = SpawnWallHole("WallHole1", &wall.GetTransform(), at, {}, wallId);
        EXPECT_NE(hole, nullptr);
        // The wall's list is copied before the room gets the hole and set again afterwards as the
        // old holes plus the new one. What the wall holds at the end is therefore decided here,
        // whatever AddWallHoles does to that list.
        std::vector<WallHole*> holes = wall.Holes();
        holes.push_back(hole);
        room.AddWallHoles(wall, {hole});
        wall.SetHoles(holes);
        return hole;
    }
    GarbageItem* AddGarbage(RoomController& room, const engine::Vector3& offset,
                            engine::Transform* parent = nullptr) {
        // The offset is added to the floor's world position along the world axes, so a turned
        // floor doesn't turn it. Without a parent the heap is spawned under the room itself.
        const engine::Vector3 at = room.Floors()[0]->GetTransform().Position() + offset;
        GarbageItem* garbage =
            SpawnGarbage("GarbageHeapPrefab", parent != nullptr ? parent : &room.GetTransform(), at,
                         {0, 30, 0}, room.UniqueId());
        EXPECT_NE(garbage, nullptr);
        room.AddGarbage(garbage);
        return garbage;
    }

    ::test_support::LogCapture m_log;
    // Shared by all runs of one test, which is how a later run finds what an earlier one saved. It
    // is declared before m_run and so destroyed after it: the runtime is gone before its folder.
    game::testing::TempFolder m_folder;
    std::unique_ptr<LevelRun> m_run;
};

TEST_F(HouseTest, WithoutARecordANewHouseGetsItsTemplateFinishesAndIsDirty) {
    Run(kCottage);
    // The level has to contain blockers at the start, or the check that they are gone at the end
    // would prove nothing.
    ASSERT_FALSE(Level().runtime.FindObjectsOfType<SpawnBlockerVolume>().empty());
    Level().StartHouse();
    EXPECT_TRUE(House().IsDirty());
    EXPECT_EQ(House().Rooms().size(), 3u);
    for (const std::string roomId : {"hallway", "bedroom", "bathroom"}) {
        const RoomTemplate* roomTemplate = Template(kCottage, roomId);
        ASSERT_NE(roomTemplate, nullptr);
        RoomController& room = Room(roomId);
        for (const auto& [surfaceId, surface] : roomTemplate->SurfaceTemplates()) {
            // Catches a template surface whose id matches no piece of the level; without it such
            // an entry would pass unchecked.
            bool found = false;
            for (WallController* wall : room.Walls()) {
                if (wall->UniqueId == surfaceId) {
                    // Addresses are compared, not names: the piece has to refer to the very item
                    // the template refers to.
                    EXPECT_EQ(&wall->Surface()->AppliedItem(), &surface.SurfaceItem()) << surfaceId;
                    found = true;
                }
            }
            if (surfaceId == "floor") {
                EXPECT_EQ(&room.Floors()[0]->Surface()->AppliedItem(), &surface.SurfaceItem());
                found = true;
            }
            if (surfaceId == "ceiling") {
                EXPECT_EQ(&room.Ceilings()[0]->Surface()->AppliedItem(), &surface.SurfaceItem());
                found = true;
            }
            EXPECT_TRUE(found) << roomId << "/" << surfaceId;
        }
        EXPECT_GT(room.DirtCount(), 0) << roomId << ": a new room gets its dirt";
    }
    // The blockers are looked for after a step, which lets their removal take effect.
    Level().Step();
    EXPECT_TRUE(Level().runtime.FindObjectsOfType<SpawnBlockerVolume>(true).empty());
    EXPECT_EQ(House().FindRoom("attic"), nullptr);
    EXPECT_EQ(m_log.ErrorCount(), 0) << ::testing::PrintToString(m_log.ErrorMessages());
}

TEST_F(HouseTest, AnEmptyStoredTextAlsoBuildsANewHouse) {
    Run(kCottage);
    // The record is planted after the level is loaded and before StartHouse, because the house
    // reads it in its Load.
    ASSERT_TRUE(Store().SaveSync(HouseKey(kCottage), "", Password()));
    Level().StartHouse();
    // This finish comes from the hallway's template, so finding it shows that a new house was
    // built. A house that is left alone has a null item here, as the damaged-record test expects.
    EXPECT_EQ(Room("hallway").Floors()[0]->Surface()->AppliedItem().Name(), "old_concrete_floor");
    EXPECT_TRUE(House().IsDirty());
}

TEST_F(HouseTest, AStoredHouseIsRestoredAndARoomWithoutARecordStartsFromItsScene) {
    Run(kCottage);
    Level().StartHouse();
    Wall(Room("bedroom")).ApplyItem(Item("paint_sky_blue"), true);
    ASSERT_TRUE(Level().SaveAll());
    EXPECT_FALSE(House().IsDirty());

    // The stored house loses its bathroom record.
    engine::Json record = engine::Json::parse(*Store().LoadSync(HouseKey(kCottage), Password()));
    // Moves the kept rooms to the front and cuts off the rest, so the record stays well formed and
    // only lacks one room.
    auto& rooms = record["room_save_models"];
    rooms.erase(std::remove_if(
                    rooms.begin(), rooms.end(),
                    [](const engine::Json& room) { return room["room_unique_id"] == "bathroom"; }),
                rooms.end());
    ASSERT_TRUE(Store().SaveSync(HouseKey(kCottage), record.dump(), Password()));

    Run(kCottage);
    Level().StartHouse();
    // The house is dirty right after loading, before the test changes anything: the room without a
    // record still has to be written by the next save.
    EXPECT_TRUE(House().IsDirty());
    EXPECT_EQ(Wall(Room("bedroom")).AppliedItem().Name(), "paint_sky_blue");
    EXPECT_EQ(Room("hallway").Floors()[0]->Surface()->AppliedItem().Name(), "old_concrete_floor");
    // Neither a new house nor its finishes for the room without a record.
    EXPECT_TRUE(Room("bathroom").Floors()[0]->Surface()->AppliedItem().IsNull());
    Level().Step();
    // The blockers go from a restored house as well, not only from a new one.
    EXPECT_TRUE(Level().runtime.FindObjectsOfType<SpawnBlockerVolume>(true).empty());
}

// A stored house that can't be read or parsed is reported and kept: no new house is built over
// it and nothing is ever written to its key in that level.
enum class Damage { NotJson, NotAnObject, FileByteChanged, Truncated };

// Adds the kind of damage as a parameter to the house fixture, so the one test body below runs
// once for each kind.
class DamagedHouseRecord : public HouseTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedHouseRecord, IsReportedKeptAndNeitherRebuiltNorOverwritten) {
    Run(kCottage);
    const std::string key = HouseKey(kCottage);
    const std::filesystem::path file = Store().GetFilePath(key);
    switch (GetParam()) {
        // The first two kinds go through the storage with the right password, so the file itself
        // is sound and only its text is wrong: JSON that breaks off, or valid JSON that is an
        // array. The other two store a well-formed record and then spoil the file's bytes on disk,
        // so the fault lies below the text.
        case Damage::NotJson:
            ASSERT_TRUE(Store().SaveSync(key, R"({"room_save_models": [)", Password()));
            break;
        case Damage::NotAnObject:
            ASSERT_TRUE(Store().SaveSync(key, "[1, 2, 3]", Password()));
            break;
        case Damage::FileByteChanged:
        case Damage::Truncated: {
            ASSERT_TRUE(Store().SaveSync(key, R"({"room_save_models": []})", Password()));
            std::string bytes = Bytes(file);
            if (GetParam() == Damage::Truncated) {
                bytes.resize(bytes.size() / 2);
            } else {
                // XOR with a non-zero value changes the byte whatever it was, so the file is sure
                // to differ. In a file of 101 bytes this is the byte at index 50, and truncation
                // would keep the first 50.
                bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5a);
            }
            // The temporary stream is closed at the end of this statement, so the bytes are in the
            // file before it is read back below.
            std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
            break;
        }
    }
    // The reference for the two checks below: the record after saving and the copy beside it both
    // have to equal these bytes.
    const std::string damaged = Bytes(file);

    Level().StartHouse();
    EXPECT_FALSE(House().RecordUsable());
    EXPECT_GE(m_log.ErrorCount(), 1);
    EXPECT_TRUE(m_log.Contains(SaveLoadManager::kDamagedSaveText));
    // Not rebuilt: the template's finishes are not applied.
    EXPECT_TRUE(Room("hallway").Floors()[0]->Surface()->AppliedItem().IsNull());
    // Not overwritten, also after a change that would make a readable house dirty.
    Wall(Room("bedroom")).ApplyItem(Item("paint_sky_blue"), true);
    EXPECT_FALSE(House().IsDirty());
    // Even an explicit request is refused while the record is unusable. SaveAll writes the dirty
    // records, so a house that can't become dirty can't overwrite its file, and the save still
    // reports success.
    House().SetDirty(true);
    EXPECT_FALSE(House().IsDirty());
    ASSERT_TRUE(Level().SaveAll());
    EXPECT_EQ(Bytes(file), damaged);
    bool copied = false;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        // A prefix test: rfind from position 0 can match only at the start, so whatever follows
        // ".unreadable" in the copy's name doesn't matter.
        if (entry.path().filename().string().rfind(file.filename().string() + ".unreadable", 0) ==
            0) {
            copied = Bytes(entry.path()) == damaged;
        }
    }
    EXPECT_TRUE(copied) << "a byte-identical copy is kept beside the record";
}

INSTANTIATE_TEST_SUITE_P(EveryDamage, DamagedHouseRecord,
                         ::testing::Values(Damage::NotJson, Damage::NotAnObject,
                                           Damage::FileByteChanged, Damage::Truncated),
                         [](const auto& damage) {
                             // The returned text ends the test's name, as in
                             // EveryDamage/DamagedHouseRecord.IsReportedKeptAndNeitherRebuiltNorOverwritten/NotJson.
                             // GoogleTest needs these names to be unique and without spaces or
                             // punctuation.
                             switch (damage.param) {
                                 case Damage::NotJson:
                                     return std::string("NotJson");
                                 case Damage::NotAnObject:
                                     return std::string("NotAnObject");
                                 case Damage::FileByteChanged:
                                     return std::string("FileByte");
                                 case Damage::Truncated:
                                     return std::string("Truncated");
                             }
                             return std::string();
                         });

TEST_F(HouseTest, HouseMessagesThatChangeTheHouseMakeItDirty) {
    Run(kCottage);
    Level().StartHouse();
    struct Case {
        const char* name;
        bool dirties;
    };
    // The last two must leave the house clean: a message that is not in the house's set, and a
    // known name in the wrong case, since names are matched exactly.
    const Case cases[] = {{"DestroyGarbage", true},    {"DestroyDirtySpot", true},
                          {"HoleClosed", true},        {"SurfaceChanged", true},
                          {"HoleDestroy", true},       {"RoomInitialized", true},
                          {"ItemPlacedInRoom", false}, {"surfacechanged", false}};
    for (const Case& entry : cases) {
        // A new house starts dirty and each case may dirty it again, so the flag is cleared every
        // time; otherwise one case would answer for the next.
        House().SetDirty(false);
        GameEventsManager::Instance().Dispatch(
            GameEventChannel::HouseEvents,
            GameEventMessage(GameEventChannel::HouseEvents, std::string(entry.name)));
        EXPECT_EQ(House().IsDirty(), entry.dirties) << entry.name;
    }
    House().SetDirty(false);
    // Sends a name that does dirty the house on its own channel, so only the channel can make the
    // difference.
    GameEventsManager::Instance().Dispatch(
        GameEventChannel::LevelStateEvents,
        GameEventMessage(GameEventChannel::LevelStateEvents, std::string("SurfaceChanged")));
    EXPECT_FALSE(House().IsDirty()) << "other channels are not the house's";
}

TEST_F(HouseTest, APuttiedHoleCountsUntilAFinishCoversItsWall) {
    Run(kCottage);
    Level().StartHouse();
    RoomController& room = CleanRoom("bedroom");
    // Two holes on two walls give a count of 2. Putty alone leaves it at 2, and paint on the first
    // wall brings it to 1, since the second wall is untouched.
    WallHole* first = AddHole(room, Wall(room, 0), room.Walls()[0]->UniqueId);
    AddHole(room, Wall(room, 1), room.Walls()[1]->UniqueId);
    ASSERT_EQ(room.HoleCount(), 2);
    first->Putty(true);
    EXPECT_EQ(room.HoleCount(), 2);
    Wall(room, 0).ApplyItem(Item("paint_white"), true);
    EXPECT_EQ(room.HoleCount(), 1);
    // The remaining hole is neither puttied nor painted over, yet it goes with the dirt and the
    // count falls to 0.
    room.RemoveAllDirt();
    EXPECT_EQ(room.HoleCount(), 0);
}

TEST_F(HouseTest, RemovingAllGarbageOrDirtEmptiesTheRoomWithoutGarbageMessages) {
    Run(kCottage);
    Level().StartHouse();
    // All rooms are cleaned, not only the hallway, because the searches at the end cover the whole
    // level and would find another room's mess.
    for (RoomController* other : House().Rooms()) {
        CleanRoom(other->UniqueId());
    }
    RoomController& room = Room("hallway");
    AddGarbage(room, {0.5f, 0, 0});
    AddGarbage(room, {-0.5f, 0, 0});
    InteractiveSurface& floor = *room.Floors()[0]->Surface();
    room.AddDirtySpot(SpawnDirtySpot("Dirt1DecalPrefab", &floor.GetTransform(),
                                     floor.GetTransform().Position(), {90, 0, 0}, {1, 1, 1},
                                     "floor", room.UniqueId()));
    ASSERT_EQ(room.GarbageCount(), 2);
    ASSERT_EQ(room.DirtCount(), 1);
    // Created only after the setup, so that it hears nothing but the two removals.
    const Heard heard;
    room.RemoveAllGarbage();
    EXPECT_EQ(room.GarbageCount(), 0);
    EXPECT_EQ(heard.Count("DestroyGarbage"), 0);
    room.RemoveAllDirt();
    EXPECT_EQ(room.DirtCount(), 0);
    // The room's counts drop at once, but the objects themselves are looked for only after a step,
    // when their destruction has taken effect.
    Level().Step();
    EXPECT_TRUE(Level().runtime.FindObjectsOfType<GarbageItem>().empty());
    EXPECT_TRUE(Level().runtime.FindObjectsOfType<DirtySpot>().empty());
}

TEST_F(HouseTest, MessPickedUpByToolsLeavesTheRoomsLists) {
    Run(kCottage);
    Level().StartHouse();
    RoomController& room = CleanRoom("hallway");
    GarbageItem* garbage = AddGarbage(room, {0.5f, 0, 0});
    AddGarbage(room, {-0.5f, 0, 0});
    // Finishes the heap's own interaction, as a tool would, instead of calling the room. The room
    // has to drop this one heap from its list and keep the other.
    garbage->CompleteInteract();
    EXPECT_EQ(room.GarbageCount(), 1);
    EXPECT_TRUE(House().IsDirty());
}

// A garbage heap made under a turned floor is restored at the pose it was saved with.
TEST_F(HouseTest, GarbageIsRestoredAtItsSavedPose) {
    Run(kCottage);
    Level().StartHouse();
    RoomController& room = CleanRoom("hallway");
    engine::Transform& floor = room.Floors()[0]->GetTransform();
    // The turn makes the heap's pose relative to the floor differ from its pose in the world, so a
    // mix-up of the two would show.
    floor.SetLocalEulerAngles({0, 90, 0});
    GarbageItem* heap = AddGarbage(room, {0.5f, 0, 0.25f}, &floor);
    const engine::Vector3 position = heap->GetTransform().Position();
    const engine::Quaternion rotation = heap->GetTransform().Rotation();
    // The heap was spawned under the floor, but joining the room moves it under the room's
    // transform.
    EXPECT_EQ(heap->GetTransform().Parent(), &room.GetTransform());
    ASSERT_TRUE(Level().SaveAll());

    Run(kCottage);
    Level().StartHouse();
    const std::vector<GarbageItem*> restored = Room("hallway").Garbage();
    ASSERT_EQ(restored.size(), 1u);
    const engine::Transform& again = restored[0]->GetTransform();
    EXPECT_LT((again.Position() - position).Magnitude(), 1e-4f);
    // A quaternion and its negative are the same rotation, hence the absolute value. A dot product
    // of 0.9999 allows a difference of about 1.6 degrees, while a heap that was off by the floor's
    // 90 degrees would give about 0.71.
    EXPECT_GT(std::abs(engine::Quaternion::Dot(again.Rotation(), rotation)), 0.9999f)
        << "restored yaw " << again.EulerAngles().y;
}

TEST_F(HouseTest, OlderRoomsGetDefaultDoorsAndWindowsInTheirEmptySlots) {
    Run(kLakeside);
    Level().StartHouse();
    ASSERT_TRUE(Level().SaveAll());
    // Every stored room claims its defaults were placed, except the garage's garage doors and
    // the living room's doors and windows.
    engine::Json record = engine::Json::parse(*Store().LoadSync(HouseKey(kLakeside), Password()));
    for (engine::Json& room : record["room_save_models"]) {
        if (room["room_unique_id"] == "garage") {
            room["garage_doors_spawned"] = false;
        }
        if (room["room_unique_id"] == "living_room") {
            // Erased instead of set to false, so this also covers a record that lacks the field: a
            // missing flag has to count as not yet placed.
            room.erase("door_and_windows_spawned");
        }
    }
    ASSERT_TRUE(Store().SaveSync(HouseKey(kLakeside), record.dump(), Password()));

    Run(kLakeside);
    // Has to listen before StartHouse, because the default doors and windows are placed while the
    // house loads.
    const Heard heard;
    Level().StartHouse();
    int placed = 0;
    for (RoomController* room : House().Rooms()) {
        for (InteriorPlacer* slot : room->InteriorPlacers()) {
            EXPECT_EQ(slot->ParentRoom(), room);
            const bool garageSlot = slot->PlacerType.rfind("garage_door", 0) == 0;
            // Each flag governs its own kind of slot. A "double_door" slot is filled in the living
            // room, stays empty in the garage, whose other flag is still set, and stays empty in
            // the remaining rooms.
            const bool expected = room->UniqueId() == "garage"        ? garageSlot
                                  : room->UniqueId() == "living_room" ? !garageSlot
                                                                      : false;
            EXPECT_EQ(!slot->IsEmpty(), expected) << room->UniqueId() << " " << slot->PlacerType;
            if (!slot->IsEmpty()) {
                ++placed;
                EXPECT_TRUE(slot->PlacedController()->ForWork());
                EXPECT_TRUE(slot->Accepts(slot->PlacedItem())) << slot->PlacedItem().Name();
            }
        }
    }
    EXPECT_EQ(placed, 6);  // Garage: big and small garage doors; living room: four openings.
    // Each default item is announced once under each name, so with 6 items placed both counts are
    // 6.
    EXPECT_EQ(heard.Count("placed_object"), placed);
    EXPECT_EQ(heard.Count("ItemPlacedInRoom"), placed);
}

TEST_F(HouseTest, ComfortIsTheMeanOverThePiecesAndZeroWithoutPieces) {
    Run(kCottage);
    Level().StartHouse();
    RoomController& room = Room("bathroom");
    float sum = 0;
    int pieces = 0;
    for (WallController* wall : room.Walls()) {
        sum += wall->Surface()->AppliedItem().BaseProperties().ComfortCoefficient;
        ++pieces;
    }
    // The floor and the ceiling weigh as much as one wall each: with four walls the sum would be
    // divided by 6.
    sum += room.Floors()[0]->Surface()->AppliedItem().BaseProperties().ComfortCoefficient;
    sum += room.Ceilings()[0]->Surface()->AppliedItem().BaseProperties().ComfortCoefficient;
    pieces += 2;
    EXPECT_FLOAT_EQ(room.Comfort(), sum / static_cast<float>(pieces));

    // A room without walls, floors or ceilings would divide zero by zero. The exact comparison
    // also fails on NaN, so it proves that this case is handled apart.
    auto* bare = Level().runtime.CreateObject("BareRoom")->AddComponent<RoomController>();
    EXPECT_EQ(bare->Comfort(), 0.0f);
}

}  // namespace
}  // namespace game::test
