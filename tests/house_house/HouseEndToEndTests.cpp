// The player's house on the shipped data and level, through real save files: built, messed up,
// saved; then changed (a finish, a hole puttied, garbage picked up, a door put into its slot) and
// saved again; then read back in a fresh runtime with the same rooms, finishes, mess and items.
// The house's records and the slots' manager's are both written and read.
#include <gtest/gtest.h>

#include <map>

#include "core/data/ItemTemplates.h"
#include "house/items/InteriorPlacer.h"
#include "house/items/ItemsManagers.h"
#include "house/mess/DirtySpot.h"
#include "house/mess/GarbageItem.h"
#include "house/mess/MessSpawning.h"
#include "house/mess/WallHole.h"
#include "house_house/HouseLevelFixture.h"
#include "support/LogCapture.h"
#include "support/PoseText.h"

namespace game::test {
namespace {

constexpr const char* kHome = "default_player_house";

const ItemBase& Item(const std::string& name) {
    return ItemTemplatesProvider::Instance().GetItem(name);
}

// What a player sees of the house: every piece's finish, the mess with its poses, the slots.
struct HouseState {
    std::vector<std::string> rooms;
    std::map<std::string, std::string> finishes;
    std::map<std::string, std::string> slots;
    std::vector<std::string> mess;

    bool operator==(const HouseState&) const = default;
};

HouseState StateOf(HouseManager& house) {
    HouseState state;
    for (RoomController* room : house.Rooms()) {
        const std::string id = room->UniqueId();
        state.rooms.push_back(id);
        for (WallController* wall : room->Walls()) {
            state.finishes[id + "/" + wall->UniqueId] = wall->Surface()->AppliedItem().Name();
        }
        for (FloorController* floor : room->Floors()) {
            state.finishes[id + "/" + floor->UniqueId] = floor->Surface()->AppliedItem().Name();
        }
        for (CeilingController* ceiling : room->Ceilings()) {
            state.finishes[id + "/" + ceiling->UniqueId] = ceiling->Surface()->AppliedItem().Name();
        }
        for (WallHole* hole : room->WallHoles()) {
            state.mess.push_back(id + " hole " + hole->Record().SurfaceId +
                                 (hole->InPuttyState ? " puttied " : " open ") +
                                 Pose(hole->GetTransform()));
        }
        for (DirtySpot* spot : room->DirtySpots()) {
            state.mess.push_back(id + " dirt " + spot->Record().SurfaceId + " " +
                                 Pose(spot->GetTransform()));
        }
        for (GarbageItem* garbage : room->Garbage()) {
            state.mess.push_back(id + " garbage " + Pose(garbage->GetTransform()));
        }
        for (InteriorPlacer* slot : room->InteriorPlacers()) {
            state.slots[slot->UniqueId()] = slot->PlacedItem().Name();
        }
    }
    return state;
}

class HouseEndToEnd : public ::testing::Test {
protected:
    // The level's door and window slots' manager and its house, in the level's order: both
    // initialised, then the slots loaded, then the house.
    void Run() {
        m_run.reset();
        m_run = std::make_unique<LevelRun>(m_folder.Path(), kHome);
        ASSERT_TRUE(m_run->loaded);
        auto* slots = m_run->runtime.CreateObject("InteriorPlacerItemsManager")
                          ->AddComponent<InteriorPlacerItemsManager>();
        slots->Init();
        m_run->CreateHouse();
        slots->Load();
        m_run->house->Load();
    }
    HouseManager& House() { return *m_run->house; }
    RoomController& Room(const std::string& id) { return *House().FindRoom(id); }
    static InteractiveSurface& Piece(RoomController& room, const std::string& id) {
        for (WallController* wall : room.Walls()) {
            if (wall->UniqueId == id) {
                return *wall->Surface();
            }
        }
        return *room.Floors()[0]->Surface();
    }

    ::test_support::LogCapture m_log;
    game::testing::TempFolder m_folder;
    std::unique_ptr<LevelRun> m_run;
};

TEST_F(HouseEndToEnd, AChangedHouseComesBackAsItWasSaved) {
    // A new house, with the mess its generation will bring: holes, dirt and garbage heaps.
    Run();
    // The mess below replaces what the new house was generated with.
    for (RoomController* room : House().Rooms()) {
        room->RemoveAllGarbage();
        room->RemoveAllDirt();
    }
    RoomController& living = Room("living_room");
    InteractiveSurface& north = Piece(living, "wall_north");
    InteractiveSurface& west = Piece(living, "wall_west");
    WallHole* northHole = SpawnWallHole("WallHole1", &north.GetTransform(),
                                        north.Baker()->Bounds().center, {0, 180, 0}, "wall_north");
    WallHole* westHole = SpawnWallHole("WallHole2", &west.GetTransform(),
                                       west.Baker()->Bounds().center, {0, 90, 0}, "wall_west");
    ASSERT_NE(northHole, nullptr);
    ASSERT_NE(westHole, nullptr);
    living.AddWallHoles(north, {northHole});
    living.AddWallHoles(west, {westHole});
    InteractiveSurface& kitchenFloor = *Room("kitchen").Floors()[0]->Surface();
    Room("kitchen").AddDirtySpot(SpawnDirtySpot("Dirt2DecalPrefab", &kitchenFloor.GetTransform(),
                                                kitchenFloor.Baker()->Bounds().center, {90, 0, 0},
                                                {1.1f, 1.1f, 1.1f}, "floor", "kitchen"));
    const engine::Vector3 floor = living.Floors()[0]->GetTransform().Position();
    for (const float x : {-1.0f, 1.0f}) {
        living.AddGarbage(SpawnGarbage("GarbageHeapPrefab", &living.GetTransform(),
                                       floor + engine::Vector3(x, 0, 0.5f), {0, 40.0f * x, 0},
                                       "living_room"));
    }
    ASSERT_TRUE(m_run->SaveAll());
    const HouseState saved = StateOf(House());
    ASSERT_EQ(saved.mess.size(), 5u);

    // The next run finds it as it was, and changes it.
    Run();
    ASSERT_EQ(StateOf(House()), saved);
    Piece(Room("kitchen"), "wall_east").ApplyItem(Item("wallpaper_linen_grey"), true);
    Room("living_room").WallHoles()[0]->Putty(true);
    Room("living_room").Garbage()[1]->CompleteInteract();
    InteriorPlacer* door = nullptr;
    for (InteriorPlacer* slot : Room("living_room").InteriorPlacers()) {
        if (slot->PlacerType == "double_door") {
            door = slot;
        }
    }
    ASSERT_NE(door, nullptr);
    ASSERT_TRUE(door->PlaceItem(Item("double_door_1"), false, true));
    EXPECT_TRUE(House().IsDirty());
    ASSERT_TRUE(m_run->SaveAll());
    const HouseState changed = StateOf(House());
    EXPECT_EQ(changed.finishes.at("kitchen/wall_east"), "wallpaper_linen_grey");
    EXPECT_EQ(changed.mess.size(), 4u);
    EXPECT_EQ(changed.slots.at(door->UniqueId()), "double_door_1");

    // A fresh runtime reads the same house back.
    Run();
    const HouseState again = StateOf(House());
    EXPECT_EQ(again.rooms, changed.rooms);
    EXPECT_EQ(again.finishes, changed.finishes);
    EXPECT_EQ(again.mess, changed.mess);
    EXPECT_EQ(again.slots, changed.slots);
    EXPECT_EQ(Room("living_room").HoleCount(), 2);
    EXPECT_EQ(Room("living_room").GarbageCount(), 1);
    EXPECT_EQ(Room("kitchen").DirtCount(), 1);
    EXPECT_EQ(m_log.ErrorCount(), 0) << ::testing::PrintToString(m_log.ErrorMessages());
}

}  // namespace
}  // namespace game::test
