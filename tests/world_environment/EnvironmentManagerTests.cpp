// The level's environment: what it finds in the scene, the order in which it starts, loads,
// ticks and stops the lawn, the outside space and the day/night cycle, and levels without them.
#include <gtest/gtest.h>

#include "engine/Rendering.h"
#include "house_lawn/LawnFixtures.h"
#include "world/LevelEnvironment.h"
#include "world/environment/DayNightCycle.h"

namespace game::test {
namespace {

class EnvironmentTest : public ::testing::Test {
protected:
    // A yard of 4 m by 4 m under a lawn of 10 x 10 tiles, and a sun.
    void BuildLevel(bool withLawn, bool withYard, bool withSun) {
        if (withYard) {
            engine::SceneObject* yardObject = world.runtime.CreateObject("Yard");
            yardObject->GetTransform().SetPosition({2, 0, 2});
            LawnWorld::AddYardGrid(*yardObject, 4, 4, 0.5f);
            yard = yardObject->AddComponent<OutsideSpaceManager>();
        }
        if (withLawn) {
            lawn = world.AddLawn(10, 10);
        }
        if (withSun) {
            engine::SceneObject* sun = world.runtime.CreateObject("Sun");
            sun->AddComponent<engine::Light>();
            cycle = sun->AddComponent<DayNightCycleController>();
            cycle->SetRenderSettings(&render);
            cycle->SetSecondsInFullDay(100.0f);
        }
        environment =
            world.runtime.CreateObject("EnvironmentManager")->AddComponent<EnvironmentManager>();
    }
    std::size_t SceneRecords() { return world.saves->GetSceneComponentSaver().Count(); }
    std::size_t CommonRecords() { return world.saves->GetCommonComponentSaver().Count(); }

    LawnWorld world;
    GrassManager* lawn = nullptr;
    OutsideSpaceManager* yard = nullptr;
    DayNightCycleController* cycle = nullptr;
    EnvironmentManager* environment = nullptr;
    engine::RenderSettings render;
};

TEST_F(EnvironmentTest, ItFindsAndStartsWhatTheLevelHasAndTheYardReadsTheLawnThroughIt) {
    BuildLevel(true, true, true);
    environment->Initialize();
    EXPECT_TRUE(environment->Initialized());
    EXPECT_NE(environment->CarsSimulationManager(), nullptr);
    EXPECT_EQ(environment->GrassManager(), lawn);
    EXPECT_EQ(environment->OutsideSpaceManager(), yard);
    EXPECT_EQ(environment->DayNightCycleController(), cycle);
    EXPECT_EQ(yard->Lawn(), lawn);
    // Code below the world finds the lawn through the level's environment interface.
    const IEnvironmentManager* level = environment;
    EXPECT_EQ(LevelGrassManager(level), lawn);
    EXPECT_EQ(dynamic_cast<const ILevelLawn*>(level)->LevelOutsideSpace(), yard);
    EXPECT_EQ(LevelGrassManager(nullptr), nullptr);
    // The lawn tools find the same lawn through theirs.
    EXPECT_EQ(dynamic_cast<const ILevelLawnSource*>(level)->LevelLawnGrass(), lawn);
    EXPECT_EQ(SceneRecords(), 2u);
    EXPECT_EQ(CommonRecords(), 1u);
    EXPECT_FLOAT_EQ(cycle->CurrentTimeOfDay(), 0.35f);
}

// The yard loads first: a restored bench stands on the lawn when the lawn loads and rescans,
// so the tiles under it are clear at once.
TEST_F(EnvironmentTest, TheYardLoadsBeforeTheLawnSoRestoredItemsClearTheGrassAtOnce) {
    LawnWorld::StoreRecord("outside_space_manager", R"({"backyard_item_save_models": [
        {"item_name": "garden_bench", "is_free": false, "position": [2.2, 0.2, 2.2],
         "rotation": [0, 0, 0]}]})");
    BuildLevel(true, true, false);
    environment->Initialize();
    environment->PostLoad();
    ASSERT_EQ(yard->BackyardItems().size(), 1u);
    EXPECT_EQ(yard->GarbageCount(), 0);  // A stored yard is restored, not generated.
    const std::optional<int> under = lawn->TileAt({2.2f, 0, 2.2f});
    ASSERT_TRUE(under);
    EXPECT_EQ(lawn->States()[*under], GrassTileState::InvalidTile);
    EXPECT_EQ(lawn->States()[0], GrassTileState::Overgrown);
}

TEST_F(EnvironmentTest, TicksDriveTheLawnAndTheDayAndSettingsReachTheLawn) {
    BuildLevel(true, true, true);
    engine::SceneObject* player = world.AddPlayer({0, 0, 0});
    environment->Initialize();
    lawn->Init(Follow(player), false);  // The player view of a real level, here a plain object.
    environment->PostLoad();
    environment->Tick(1.0f);
    EXPECT_NEAR(cycle->CurrentTimeOfDay(), 0.36f, 1e-5f);
    EXPECT_GT(lawn->ActiveGrassCount(), 0u);

    environment->UpdateGrass(3);
    EXPECT_EQ(lawn->SqrDistanceToEnableGrass(), 196.0f);
    environment->UpdateGrass(9);
    EXPECT_EQ(lawn->SqrDistanceToEnableGrass(), 196.0f);
}

TEST_F(EnvironmentTest, ShutdownLeavesEverySaverAndForgetsTheLawnAndTheYard) {
    BuildLevel(true, true, true);
    environment->Initialize();
    environment->PostLoad();
    environment->Shutdown();
    EXPECT_FALSE(environment->Initialized());
    EXPECT_EQ(SceneRecords(), 0u);
    EXPECT_EQ(CommonRecords(), 0u);
    EXPECT_EQ(environment->CarsSimulationManager(), nullptr);
    EXPECT_EQ(environment->GrassManager(), nullptr);
    EXPECT_EQ(environment->OutsideSpaceManager(), nullptr);
    // The day/night component is kept; its own object and the environment's stay.
    EXPECT_EQ(environment->DayNightCycleController(), cycle);
    EXPECT_FALSE(environment->Object().IsDestroyed());
    environment->UpdateGrass(0);
    environment->Tick(1.0f);
}

TEST_F(EnvironmentTest, ALevelWithoutAnyOfThemSkipsThemInEveryStep) {
    BuildLevel(false, false, false);
    environment->Initialize();
    environment->PostLoad();
    environment->Tick(0.5f);
    environment->UpdateGrass(2);
    EXPECT_EQ(environment->GrassManager(), nullptr);
    EXPECT_EQ(environment->OutsideSpaceManager(), nullptr);
    EXPECT_EQ(environment->DayNightCycleController(), nullptr);
    environment->Shutdown();
    EXPECT_EQ(SceneRecords(), 0u);
}

TEST_F(EnvironmentTest, ALawnWithoutAYardStillLoadsAndAYardWithoutALawnCountsNoGrassWork) {
    {
        BuildLevel(true, false, false);
        environment->Initialize();
        environment->PostLoad();
        EXPECT_EQ(lawn->GrassWorkCount(), 100);
        environment->Shutdown();
    }
    engine::SceneObject* lawnObject = &lawn->Object();
    world.runtime.Destroy(lawnObject);
    world.runtime.Step(0);
    lawn = nullptr;
    BuildLevel(false, true, false);
    environment->Initialize();
    environment->PostLoad();
    EXPECT_EQ(yard->Lawn(), nullptr);
    EXPECT_EQ(yard->GrassWorkCount(), 0);
    yard->FinishAllGrass();
    EXPECT_GT(yard->GarbageCount(), 0);
}

TEST(WorldComponents, TheEnvironmentAndTheSunAreMadeByName) {
    LawnWorld world;
    RegisterWorldComponents();
    engine::SceneObject* object = world.runtime.CreateObject("Level");
    EXPECT_NE(dynamic_cast<EnvironmentManager*>(
                  engine::ComponentRegistry::Create("EnvironmentManager", *object)),
              nullptr);
    EXPECT_NE(dynamic_cast<DayNightCycleController*>(
                  engine::ComponentRegistry::Create("DayNightCycleController", *object)),
              nullptr);
    for (const char* lawnPart :
         {"GrassManager", "GrassModifier", "SceneMarker2", "OutsideSpaceManager"}) {
        EXPECT_TRUE(engine::ComponentRegistry::Has(lawnPart)) << lawnPart;
    }
}

}  // namespace
}  // namespace game::test
