// New houses on the shipped levels: an own house and a work site built from their templates
// with a fixed seed (finishes, doors, windows, furniture, wall furniture and mess within their
// counts, nothing overlapping), saved and read back unchanged, repeatable per seed; and the
// generator's edge cases: missing bakers, zero amounts, pooled previews, the garbage tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "core/data/ItemTemplates.h"
#include "core/data/LocationTemplates.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/physics/Physics.h"
#include "house/grid/TileGrid.h"
#include "house/house/HouseGenerator.h"
#include "house/house/LevelPieces.h"
#include "house/items/InteriorPlacer.h"
#include "house/items/ItemsManagers.h"
#include "house/mess/DirtySpot.h"
#include "house/mess/GarbageItem.h"
#include "house/mess/WallHole.h"
#include "house/surfaces/InteractiveSurface.h"
#include "house_generation/HouseContents.h"
#include "house_house/HouseLevelFixture.h"
#include "support/LogCapture.h"
#include "support/PoseText.h"

namespace game::test {
namespace {

constexpr const char* kCottage = "house_small_cottage";
constexpr const char* kFlat = "work_flat";
// Fixed, so that a failure shows up again on the next run. Tests that need another house add a
// small number to it.
constexpr std::uint32_t kSeed = 20261230u;

// Strict on all six faces: a point lying exactly on a face counts as outside.
bool Inside(const engine::Bounds& box, const engine::Vector3& point) {
    const engine::Vector3 min = box.Min();
    const engine::Vector3 max = box.Max();
    return point.x > min.x && point.x < max.x && point.y > min.y && point.y < max.y &&
           point.z > min.z && point.z < max.z;
}

// Boxes overlap only when their centres are closer than the summed extents on all three axes. The
// slack lets touching neighbours pass: with extents of 0.5 each, a distance of 0.995 is not below
// 0.99, so that pair does not overlap.
bool Overlap(const engine::Bounds& a, const engine::Bounds& b, float slack = 0.01f) {
    const engine::Vector3 d = a.center - b.center;
    const engine::Vector3 e = a.extents + b.extents;
    return std::fabs(d.x) < e.x - slack && std::fabs(d.y) < e.y - slack &&
           std::fabs(d.z) < e.z - slack;
}

engine::Bounds BoundsOf(const engine::Component& item) {
    const auto* collider = item.GetComponent<engine::Collider>();
    return collider != nullptr ? collider->GetBounds() : engine::Bounds{};
}

// A level with its house and the item managers that keep the generated items, in the level's
// order: all initialised, the managers loaded, then the house.
class Generated {
public:
    Generated(const std::filesystem::path& folder, const std::string& location, std::uint32_t seed)
        : run(folder, location) {
        EXPECT_TRUE(run.loaded);
        // Bounds are copied before the house is loaded, because the blocker volumes are gone once
        // generation is over while the tests still need their areas.
        for (SpawnBlockerVolume* blocker : run.runtime.FindObjectsOfType<SpawnBlockerVolume>()) {
            for (const auto* collider :
                 blocker->Object().GetComponentsInChildren<engine::Collider>(true)) {
                blockers.push_back(collider->GetBounds());
            }
        }
        furniture = Add<FurnitureItemsManager>("FurnitureItemsManager");
        wall = Add<WallFurnitureItemsManager>("WallFurnitureItemsManager");
        slots = Add<InteriorPlacerItemsManager>("InteriorPlacerItemsManager");
        run.CreateHouse();
        furniture->Load();
        wall->Load();
        slots->Load();
        // Seeded right before the house loads, so random draws made during the setup above cannot
        // shift the generated result.
        engine::Random::Seed(seed);
        run.house->Load();
    }
    template <class T>
    T* Add(const char* name) {
        // Gives each manager an object of its own and initialises it at once. Loading is left to
        // the constructor, which does it after the house has been created.
        T* manager = run.runtime.CreateObject(name)->AddComponent<T>();
        manager->Init();
        return manager;
    }
    HouseManager& House() { return *run.house; }

    // Everything the player finds in the house, with poses.
    std::vector<std::string> Snapshot() { return HouseContents(House(), *furniture, *wall, Pose); }

    // Owns the runtime in which the managers live; the raw pointers below are valid only as long
    // as it is.
    LevelRun run;
    std::vector<engine::Bounds> blockers;
    FurnitureItemsManager* furniture = nullptr;
    WallFurnitureItemsManager* wall = nullptr;
    InteriorPlacerItemsManager* slots = nullptr;
};

const std::vector<std::pair<std::string, const RoomTemplate*>> Templates(const std::string& at) {
    return LocationTemplates(at, TypeOf(at)).RoomTemplates(TypeOf(at));
}

// A room's list mixes the spots of all its surfaces, so the id in the record decides which ones
// count.
int CountOn(const std::vector<DirtySpot*>& spots, const std::string& surfaceId) {
    int count = 0;
    for (DirtySpot* spot : spots) {
        count += spot->Record().SurfaceId == surfaceId ? 1 : 0;
    }
    return count;
}

class NewHouse : public ::testing::TestWithParam<const char*> {
protected:
    ::test_support::LogCapture m_log;
    // New for each test, so the first Generated in it finds no stored house and has to generate
    // one.
    game::testing::TempFolder m_folder;
};

TEST_P(NewHouse, GetsItsTemplateItemsAndMessWithinTheirCountsWithNothingOverlapping) {
    const std::string location = GetParam();
    Generated house(m_folder.Path(), location, kSeed);
    const bool work = TypeOf(location) == LocationType::Work;
    // Without blockers, the loops over them further down would pass without checking anything.
    ASSERT_FALSE(house.blockers.empty()) << "the level keeps an area clear";
    std::map<std::string, int> furnitureByName;
    for (auto* item : house.furniture->Items()) {
        // Counted over the whole house but compared below with one room's number. That works only
        // while no two rooms of a location ask for the same item.
        ++furnitureByName[item->MainItem().Name()];
        EXPECT_EQ(item->IsFree(), work) << "job items are free, own-house items are not";
    }
    std::map<std::string, int> wallByName;
    for (auto* item : house.wall->Items()) {
        ++wallByName[item->MainItem().Name()];
        EXPECT_EQ(item->IsFree(), work);
    }
    int doors = 0;
    for (const auto& [roomId, roomTemplate] : Templates(location)) {
        SCOPED_TRACE(roomId);
        RoomController* room = house.House().FindRoom(roomId);
        ASSERT_NE(room, nullptr);
        for (const auto& [name, count] : roomTemplate->Furniture()) {
            const ItemBase& item = ItemTemplatesProvider::Instance().GetItem(name);
            // Items with neither of the two controller types named below are looked for in the
            // room's placer slots, where doors and windows go.
            const std::string type = item.BaseProperties().ItemControllerType.value_or("");
            if (type == "furniture_item_controller") {
                EXPECT_EQ(furnitureByName[name], count) << name;
            } else if (type == "wall_furniture_item_controller") {
                EXPECT_EQ(wallByName[name], count) << name;
            } else {
                int inSlots = 0;
                for (InteriorPlacer* slot : room->InteriorPlacers()) {
                    // Compares addresses, not names: the slot must refer to the very template
                    // object that the provider returned.
                    inSlots += &slot->PlacedItem() == &item ? 1 : 0;
                }
                EXPECT_EQ(inSlots, count) << name;
                doors += inSlots;
            }
        }
        const float dirt = roomTemplate->RoomDirt();
        const float garbage = roomTemplate->RoomGarbage();
        const std::vector<DirtySpot*> spots = room->DirtySpots();
        std::map<std::string, int> holesOn;
        for (WallHole* hole : room->WallHoles()) {
            ++holesOn[hole->Record().SurfaceId];
            for (const engine::Bounds& blocker : house.blockers) {
                EXPECT_FALSE(Inside(blocker, hole->GetTransform().Position()));
            }
        }
        // Has to come before the loop over the walls, where holesOn[...] inserts a zero entry for
        // each wall without holes.
        if (!roomTemplate->CanCreateWallHoles()) {
            EXPECT_TRUE(holesOn.empty());
        }
        for (WallController* wallPiece : room->Walls()) {
            const TileGrid& grid = *wallPiece->Surface()->Baker()->GetGrid();
            // The limit grows with area and dirt but never falls below one spot. An area of 12
            // with dirt 0.5 gives floor(2.4) = 2; an area of 2 with dirt 1 gives floor(0.8) = 0,
            // raised to 1.
            const int most = std::max(1, static_cast<int>(std::floor(grid.Area() * 0.4f * dirt)));
            const int here = CountOn(spots, wallPiece->UniqueId);
            EXPECT_GE(here, 1) << wallPiece->UniqueId;
            EXPECT_LE(here, most) << wallPiece->UniqueId;
            EXPECT_LE(holesOn[wallPiece->UniqueId], 2) << wallPiece->UniqueId;
        }
        const TileGrid& floor = *room->Floors()[0]->Surface()->Baker()->GetGrid();
        EXPECT_GE(CountOn(spots, room->Floors()[0]->UniqueId), 1);
        int heaps = 0;
        int loose = 0;
        for (GarbageItem* item : room->Garbage()) {
            (item->Record().PrefabName == "GarbageHeapPrefab" ? heaps : loose) += 1;
        }
        // Heaps round up, loose pieces round down with a minimum of one. A floor area of 12 with
        // garbage 0.5 allows ceil(0.54) = 1 heap and floor(4.8) = 4 loose pieces.
        EXPECT_LE(heaps, static_cast<int>(std::ceil(floor.Area() * 0.09f * garbage)));
        EXPECT_LE(loose, std::max(1, static_cast<int>(std::floor(floor.Area() * 0.8f * garbage))));
        EXPECT_GT(heaps + loose, 0);

        // Decals of one surface never share cells: their centres lie a square apart.
        for (std::size_t a = 0; a < spots.size(); ++a) {
            for (std::size_t b = a + 1; b < spots.size(); ++b) {
                if (spots[a]->Record().SurfaceId != spots[b]->Record().SurfaceId) {
                    continue;
                }
                const engine::Vector3 d =
                    spots[a]->GetTransform().Position() - spots[b]->GetTransform().Position();
                // Squares with sides of 0.3 stay apart if their centres differ by 0.3 along at
                // least one axis, so the largest difference counts, not the straight distance. An
                // offset of 0.25 on two axes is about 0.35 long, yet such squares overlap.
                const float apart = std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
                EXPECT_GE(apart, 0.3f - 1e-3f) << "dirt spots " << a << " and " << b;
            }
        }
    }
    if (std::string(location) == kCottage) {
        EXPECT_GT(doors, 0) << "a window from the template";
    } else {
        EXPECT_GT(doors, 0) << "a door from the template";
    }

    // Solid things: furniture, wall furniture and garbage never overlap one another; those that
    // blockers keep out stay out of them.
    std::vector<std::pair<std::string, engine::Bounds>> solids;
    for (auto* item : house.furniture->Items()) {
        solids.emplace_back(item->MainItem().Name(), BoundsOf(*item));
    }
    for (auto* item : house.wall->Items()) {
        solids.emplace_back(item->MainItem().Name(), BoundsOf(*item));
    }
    for (RoomController* room : house.House().Rooms()) {
        for (GarbageItem* item : room->Garbage()) {
            // The prefab name goes last in the label, because the blocker check below recognises
            // heaps by how the label ends.
            solids.emplace_back(room->UniqueId() + " " + item->Record().PrefabName,
                                BoundsOf(*item));
        }
    }
    for (std::size_t a = 0; a < solids.size(); ++a) {
        // Starts after a, so each pair is tested once and nothing is compared with itself.
        for (std::size_t b = a + 1; b < solids.size(); ++b) {
            EXPECT_FALSE(Overlap(solids[a].second, solids[b].second))
                << solids[a].first << " and " << solids[b].first;
        }
        const bool heap = solids[a].first.ends_with("GarbageHeapPrefab");
        for (const engine::Bounds& blocker : house.blockers) {
            // Heaps are exempt and may lie in an area kept clear; loose garbage and both kinds of
            // furniture may not.
            if (!heap) {
                EXPECT_FALSE(Overlap(solids[a].second, blocker)) << solids[a].first;
            }
        }
    }
    // Accepts volumes that are already gone or that disappear within one step. The step runs only
    // if the first search still finds some, and the comma makes it happen before the second
    // search.
    EXPECT_TRUE(
        house.run.runtime.FindObjectsOfType<SpawnBlockerVolume>(true).empty() ||
        (house.run.Step(), house.run.runtime.FindObjectsOfType<SpawnBlockerVolume>(true).empty()));
    EXPECT_EQ(m_log.ErrorCount(), 0) << ::testing::PrintToString(m_log.ErrorMessages());
}

TEST_P(NewHouse, IsSavedAndReadBackAsItWasGenerated) {
    std::vector<std::string> generated;
    {
        // The inner scope destroys this house before the next one opens the same folder, so only
        // what was saved can carry over.
        Generated house(m_folder.Path(), GetParam(), kSeed);
        generated = house.Snapshot();
        ASSERT_TRUE(house.run.SaveAll());
    }
    // The different seed is what gives the comparison its force: a house generated anew would not
    // match, one read from storage does.
    Generated again(m_folder.Path(), GetParam(), kSeed + 1);
    EXPECT_EQ(again.Snapshot(), generated) << "a stored house is never generated again";
    EXPECT_EQ(m_log.ErrorCount(), 0) << ::testing::PrintToString(m_log.ErrorMessages());
}

TEST_P(NewHouse, TheSameSeedGivesTheSameHouseAndAnotherSeedADifferentOne) {
    // Each house gets a folder of its own, so none can read what another stored and all three are
    // really generated.
    game::testing::TempFolder second;
    game::testing::TempFolder third;
    std::vector<std::string> first;
    {
        Generated house(m_folder.Path(), GetParam(), kSeed);
        first = house.Snapshot();
    }
    std::vector<std::string> same;
    {
        Generated house(second.Path(), GetParam(), kSeed);
        same = house.Snapshot();
    }
    Generated other(third.Path(), GetParam(), kSeed + 7);
    EXPECT_EQ(same, first);
    EXPECT_NE(other.Snapshot(), first);
}

TEST_P(NewHouse, EachGeneratedRoomAnnouncesItselfTwoSecondsLater) {
    Generated house(m_folder.Path(), GetParam(), kSeed);
    // Only rooms that have a template are expected to announce themselves, so the number comes
    // from the templates and not from the house's room list.
    std::set<std::string> generatedRooms;
    for (const auto& [roomId, roomTemplate] : Templates(GetParam())) {
        generatedRooms.insert(roomId);
    }
    int heard = 0;
    struct Listener : engine::Trackable, IGameEventListener {
        // A local struct cannot capture the test's variables, so it reaches the counter through
        // this pointer, which must be set before subscribing.
        int* count = nullptr;
        void OnGameEvent(const GameEventMessage& message) override {
            *count += message.Is(HouseGenerator::kRoomInitialized) ? 1 : 0;
        }
    } listener;
    listener.count = &heard;
    GameEventsManager::Instance().Subscribe(GameEventChannel::HouseEvents, &listener);
    // Clears the mark left by generation, so that the dirty check at the end tells whether these
    // steps set it again.
    house.House().SetDirty(false);
    // Sixty frames that add up to 1.9 s, just short of the two seconds. The twelve frames after
    // them bring the total to 2.5 s.
    for (int frame = 0; frame < 60; ++frame) {
        house.run.Step(1.9f / 60.0f);
    }
    EXPECT_EQ(heard, 0);
    for (int frame = 0; frame < 12; ++frame) {
        house.run.Step(0.05f);
    }
    // An exact count, so a room announced twice fails as well as one that stays silent.
    EXPECT_EQ(heard, static_cast<int>(generatedRooms.size()));
    EXPECT_TRUE(house.House().IsDirty());
    // The events manager is a shared instance that outlives this test, while the listener is a
    // local, so it has to be removed before the scope ends.
    GameEventsManager::Instance().Unsubscribe(GameEventChannel::HouseEvents, &listener);
}

INSTANTIATE_TEST_SUITE_P(OwnHouseAndWorkSite, NewHouse, ::testing::Values(kCottage, kFlat),
                         [](const auto& param) { return std::string(param.param); });

// The generator on one room of the cottage, the house itself built without a template.
class RoomGeneration : public ::testing::Test {
protected:
    void SetUp() override {
        m_run = std::make_unique<LevelRun>(m_folder.Path(), kCottage);
        ASSERT_TRUE(m_run->loaded);
        m_run->CreateHouse();
        // Must precede Load: without a template source the house gets its rooms and surfaces but
        // no contents, so what a test counts comes from its own generator calls.
        m_run->house->SetTemplateSource(nullptr);
        m_run->house->Load();
        room = m_run->house->FindRoom("bedroom");
        ASSERT_NE(room, nullptr);
    }
    int Mess() const { return room->DirtCount() + room->HoleCount() + room->GarbageCount(); }

    ::test_support::LogCapture m_log;
    game::testing::TempFolder m_folder;
    // Held by pointer because the level is opened in SetUp, where a failed ASSERT stops the test
    // before its body runs.
    std::unique_ptr<LevelRun> m_run;
    // Handed to the generators directly, so these tests do not depend on the global seed.
    engine::RandomSource random{kSeed};
    RoomController* room = nullptr;
};

TEST_F(RoomGeneration, ASurfaceWithoutABakerIsLoggedAndGetsNoMessInEveryStep) {
    HouseGenerator generator(random);
    WallController& wall = *room->Walls()[0];
    InteractiveSurface& surface = *wall.Surface();
    FloorController* floor = room->Floors()[0];
    CeilingController* ceiling = room->Ceilings()[0];
    struct Step {
        const char* name;
        std::function<void()> run;
        const char* error;
    };
    // Each step gets a null baker. The first two name the wall in their error, the last one the
    // floor.
    const Step steps[] = {
        {"dirt", [&] { generator.SpawnDirtDecals(*room, wall.UniqueId, nullptr, nullptr, 1.0f); },
         "Can't find TileSurfaceBaker on wall_1"},
        {"holes", [&] { generator.SpawnWallHoles(*room, surface, wall.UniqueId, nullptr, 1.0f); },
         "Can't find TileSurfaceBaker on wall_1"},
        {"heaps", [&] { generator.SpawnGarbageHeaps(*room, nullptr, 1.0f); },
         "Can't find TileSurfaceBaker on floor"},
    };
    for (const Step& step : steps) {
        // Cleared for each step, since the whole list of messages is compared: one error with the
        // exact text and nothing else.
        m_log.Clear();
        step.run();
        EXPECT_EQ(Mess(), 0) << step.name;
        EXPECT_EQ(m_log.ErrorMessages(), std::vector<std::string>{step.error}) << step.name;
    }

    // Room garbage without the floor's baker, then without the ceiling's.
    for (engine::Component* baker :
         {static_cast<engine::Component*>(floor->Surface()->Baker()),
          static_cast<engine::Component*>(ceiling->Surface()->Baker())}) {
        m_log.Clear();
        // Both bakers were collected before the loop began, and the removals add up. On the second
        // pass floor and ceiling both lack one, yet a single error is expected.
        m_run->runtime.Destroy(baker);
        m_run->Step();
        generator.SpawnRoomGarbage(*room, floor, ceiling, 1.0f, "live_room_garbage");
        EXPECT_EQ(Mess(), 0);
        EXPECT_EQ(m_log.ErrorCount(), 1) << ::testing::PrintToString(m_log.ErrorMessages());
    }
    // The whole room: the walls still get their dirt, the floor none, and nothing crashes.
    m_log.Clear();
    // Only the walls still have bakers here, so wall dirt appears while floor dirt and garbage,
    // which needs the floor, stay at zero.
    generator.GenerateMess(*room, "", 1.0f, 1.0f, true);
    EXPECT_GT(room->DirtCount(), 0);
    EXPECT_EQ(CountOn(room->DirtySpots(), floor->UniqueId), 0);
    EXPECT_EQ(room->GarbageCount(), 0);
}

TEST_F(RoomGeneration, ZeroAmountsSpawnNothing) {
    HouseGenerator generator(random);
    // The first number is the dirt amount, which also drives holes; the second is garbage. The
    // calls below raise one at a time to show that they are independent.
    generator.GenerateMess(*room, "live_room_garbage", 0.0f, 0.0f, true);
    EXPECT_EQ(Mess(), 0);
    generator.GenerateMess(*room, "live_room_garbage", 0.0f, 0.5f, true);
    EXPECT_EQ(room->DirtCount() + room->HoleCount(), 0);
    EXPECT_GT(room->GarbageCount(), 0);
    // Remembered because mess adds up from call to call in the same room; the next call, with no
    // garbage, must leave this number as it was.
    const int garbage = room->GarbageCount();
    generator.GenerateMess(*room, "live_room_garbage", 1.0f, 0.0f, true);
    EXPECT_EQ(room->GarbageCount(), garbage);
    // Dirt 1 or more: every wall gets one or two holes.
    std::set<std::string> walls;
    for (WallHole* hole : room->WallHoles()) {
        walls.insert(hole->Record().SurfaceId);
    }
    // A set of wall ids as large as the wall list means that no wall was left without a hole,
    // however the holes are spread.
    EXPECT_EQ(walls.size(), room->Walls().size());
    EXPECT_LE(room->HoleCount(), 2 * static_cast<int>(room->Walls().size()));
    const JsonDictionary<int> none;
    generator.SpawnTemplateItems(*room, none, false);
    // Empty counts must not even build a preview object.
    EXPECT_EQ(generator.PreviewsCreated(), 0);
}

TEST_F(RoomGeneration, ThreeOfAnItemTakeOnePreviewAndReturnIt) {
    HouseGenerator generator(random);
    const ItemBase& shelf = ItemTemplatesProvider::Instance().GetItem("wall_clock_round");
    generator.PlaceTemplateWallFurniture(*room, {&shelf, &shelf, &shelf}, false);
    // The same item three times needs one preview, handed back after each placement and used
    // again.
    EXPECT_EQ(generator.PreviewsCreated(), 1);
    int clocks = 0;
    // Searches the whole runtime; the house was loaded without a template, so it brought no clocks
    // of its own.
    for (auto* item : m_run->runtime.FindObjectsOfType<WallFurnitureItemPlacedController>()) {
        clocks += &item->MainItem() == &shelf ? 1 : 0;
    }
    EXPECT_EQ(clocks, 3);
    // Unknown names are logged and skipped; the rest of the room goes on.
    JsonDictionary<int> counts;
    counts["no_such_item"] = 1;
    counts["wall_clock_round"] = 1;
    m_log.Clear();
    generator.SpawnTemplateItems(*room, counts, false);
    EXPECT_EQ(m_log.ErrorMessages(),
              std::vector<std::string>{"Invalid item to spawn: no_such_item"});
    // Still one: the clock of this second call takes the preview that the same generator kept from
    // the first.
    EXPECT_EQ(generator.PreviewsCreated(), 1);
}

TEST_F(RoomGeneration, EveryGarbageResourceOfBothTablesExists) {
    HouseGenerator generator(random);
    // The empty type is expected to use the same table as the living room, hence the shared count
    // of 15 below.
    for (const char* type : {"car_service_garbage", "live_room_garbage", ""}) {
        std::set<std::string> names;
        // Collects a table by drawing until each name has surely turned up. With 15 equally likely
        // names, the chance of missing one in 400 draws is below one in a billion, and the fixed
        // seed makes the outcome repeatable.
        for (int draw = 0; draw < 400; ++draw) {
            names.insert(generator.PickGarbageResource(type));
        }
        // Exact sizes, so adding or removing a garbage resource means changing the number here
        // too.
        EXPECT_EQ(names.size(), std::string(type) == "car_service_garbage" ? 11u : 15u) << type;
        for (const std::string& name : names) {
            EXPECT_NE(AssetManager::LoadResourceObject(name), nullptr) << name;
        }
    }
}

}  // namespace
}  // namespace game::test
