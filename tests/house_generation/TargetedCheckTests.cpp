// The mess steps check their grids again only near what they spawned; a new house built that way
// is the house the full checks of every cell build from the same seed, on every shipped level:
// the same finishes, items, mess and poses to the bit, the same grid flags left on every
// surface and the same draws taken from the random source. And bakes that take the nearest hit
// first make the grids of bakes that look at every hit.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/flow/LevelManager.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "house/grid/TileGrid.h"
#include "house/grid/TileSurfaceBaker.h"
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

namespace game::test {
namespace {

std::string Bits(float value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", std::bit_cast<std::uint32_t>(value));
    return text;
}

std::string Bits(const engine::Vector3& v) {
    return Bits(v.x) + " " + Bits(v.y) + " " + Bits(v.z);
}

// World position, world rotation and local scale, every float to the bit.
std::string Pose(const engine::Transform& transform) {
    const engine::Quaternion q = transform.Rotation();
    return " (" + Bits(transform.Position()) + " / " + Bits(q.x) + " " + Bits(q.y) + " " +
           Bits(q.z) + " " + Bits(q.w) + " / " + Bits(transform.LocalScale()) + ")";
}

// A level whose house is built new from its templates with a seed, either by the house itself
// (as the game does) or, with the full checks of every cell, by a generator driven here through
// the same steps.
class Built {
public:
    Built(const std::filesystem::path& folder, const std::string& location, std::uint32_t seed,
          bool fullChecks)
        : run(folder, location) {
        EXPECT_TRUE(run.loaded);
        furniture = Add<FurnitureItemsManager>("FurnitureItemsManager");
        wall = Add<WallFurnitureItemsManager>("WallFurnitureItemsManager");
        slots = Add<InteriorPlacerItemsManager>("InteriorPlacerItemsManager");
        HouseManager& house = run.CreateHouse();
        furniture->Load();
        wall->Load();
        slots->Load();
        engine::Random::Seed(seed);
        if (!fullChecks) {
            house.Load();
        } else {
            // The steps of the house's own generation of a new house.
            for (RoomController* room : house.Rooms()) {
                room->InitFresh();
            }
            {
                const LevelManager* level = LevelManager::Instance();
                HouseGenerator generator(
                    engine::Random::Global(),
                    level != nullptr ? level->ObjectPoolController() : nullptr);
                generator.SetFullChecks(true);
                const LocationType type = TypeOf(location);
                for (const auto& [roomId, roomTemplate] :
                     LocationTemplates(location, type).RoomTemplates(type)) {
                    RoomController* room = house.FindRoom(roomId);
                    if (room != nullptr && roomTemplate != nullptr) {
                        generator.GenerateRoom(*room, *roomTemplate, type == LocationType::Work);
                    }
                }
            }
            house.DestroySpawnBlockers();
        }
        nextDraw = engine::Random::Range(0, 1 << 30);
    }
    template <class T>
    T* Add(const char* name) {
        T* manager = run.runtime.CreateObject(name)->AddComponent<T>();
        manager->Init();
        return manager;
    }

    std::vector<std::string> Snapshot() {
        std::vector<std::string> lines = HouseContents(*run.house, *furniture, *wall, Pose);
        // The cells every grid has left blocked, with the offsets of its last check.
        for (TileSurfaceBaker* baker : run.runtime.FindObjectsOfType<TileSurfaceBaker>(true)) {
            std::string line = "grid " + baker->Object().Name() + " ";
            if (baker->HasGrid()) {
                line += Bits(baker->BottomOffset()) + " " + Bits(baker->Offset()) + " ";
                for (const TileCell& cell : baker->GetGrid()->Cells()) {
                    line += cell.Blocked ? '#' : '.';
                }
            }
            lines.push_back(line);
        }
        lines.push_back("next draw " + std::to_string(nextDraw));
        return lines;
    }

    LevelRun run;
    FurnitureItemsManager* furniture = nullptr;
    WallFurnitureItemsManager* wall = nullptr;
    InteriorPlacerItemsManager* slots = nullptr;
    int nextDraw = 0;
};

struct Case {
    const char* location;
    std::uint32_t seed;
};

class TargetedChecks : public ::testing::TestWithParam<Case> {
protected:
    ::test_support::LogCapture m_log;
    game::testing::TempFolder m_full;
    game::testing::TempFolder m_targeted;
};

TEST_P(TargetedChecks, BuildTheHouseTheFullChecksBuild) {
    const Case c = GetParam();
    std::vector<std::string> full;
    {
        Built house(m_full.Path(), c.location, c.seed, true);
        full = house.Snapshot();
    }
    Built house(m_targeted.Path(), c.location, c.seed, false);
    const std::vector<std::string> targeted = house.Snapshot();
    ASSERT_EQ(targeted.size(), full.size());
    for (std::size_t i = 0; i < full.size(); ++i) {
        EXPECT_EQ(targeted[i], full[i]) << "line " << i;
    }
    int mess = 0;
    for (RoomController* room : house.run.house->Rooms()) {
        mess += room->DirtCount() + room->GarbageCount();
    }
    EXPECT_GT(mess, 0) << "the level's house got its mess";
}

INSTANTIATE_TEST_SUITE_P(
    ShippedLevels, TargetedChecks,
    ::testing::Values(Case{"default_player_house", 20261230u}, Case{"house_small_cottage", 7u},
                      Case{"house_small_cottage", 20261230u}, Case{"house_lakeside", 1234u},
                      Case{"house_lakeside", 99u}, Case{"work_car_service", 20261230u},
                      Case{"work_flat", 20261230u}, Case{"work_flat", 5u}),
    [](const auto& param) {
        return std::string(param.param.location) + "_" + std::to_string(param.param.seed);
    });

// Every grid of every shipped level, baked with the nearest hit first, is the grid the bake that
// looks at every hit along each ray makes: validity and centre of every cell to the bit. The
// levels' spawn blockers sit on the baking layer in front of their floors.
class NearestHitBake : public ::testing::TestWithParam<std::string> {
protected:
    ::test_support::LogCapture m_log;
    game::testing::TempFolder m_folder;
};

TEST_P(NearestHitBake, BakesTheGridsTheEveryHitBakeMakes) {
    LevelRun run(m_folder.Path(), GetParam());
    ASSERT_TRUE(run.loaded);
    const auto cells = [](TileSurfaceBaker& baker) {
        std::string text;
        if (const TileGrid* grid = baker.HasGrid() ? baker.GetGrid() : nullptr) {
            text = std::to_string(grid->Rows()) + "x" + std::to_string(grid->Cols());
            for (const TileCell& cell : grid->Cells()) {
                text += (cell.Valid ? " +" : " -") + Bits(cell.Center);
            }
        }
        return text;
    };
    const std::vector<TileSurfaceBaker*> bakers =
        run.runtime.FindObjectsOfType<TileSurfaceBaker>(true);
    ASSERT_FALSE(bakers.empty());
    int valid = 0;
    for (TileSurfaceBaker* baker : bakers) {
        baker->SetEveryBakeHit(true);
        baker->Bake();
        const std::string every = cells(*baker);
        baker->SetEveryBakeHit(false);
        baker->Bake();
        EXPECT_EQ(cells(*baker), every) << baker->Object().Name();
        valid += static_cast<int>(std::count(every.begin(), every.end(), '+'));
    }
    EXPECT_GT(valid, 0);
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, NearestHitBake, ::testing::ValuesIn(ShippedLocationKeys()),
                         [](const auto& param) { return param.param; });

}  // namespace
}  // namespace game::test
