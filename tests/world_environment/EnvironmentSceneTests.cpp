// A small level written as a scene file, with the component and field names a level carries:
// lawn ground with its marker, the lawn, the yard with its grid, a shed that keeps grass off,
// decoration for jobs, and the sun.
#include <gtest/gtest.h>

#include "engine/Rendering.h"
#include "house_lawn/LawnFixtures.h"
#include "world/LevelEnvironment.h"
#include "world/environment/DayNightCycle.h"

namespace game::test {
namespace {

const char* const kYardLevel = R"({"name": "YardLevel", "children": [
  {"name": "Lawn", "components": [
    {"type": "GrassManager", "fields": {"Size": [26, 26], "_sqrDistanceToEnableGrass": 16}}]},
  {"name": "Yard", "components": [
    {"type": "TileSurfaceBaker", "fields": {
      "_bounds": {"center": [5, 0, 5], "extents": [5, 0.5, 5]}, "_step": 0.5,
      "_raycastDirection": 4, "_target": "LawnGround"}},
    {"type": "OutsideSpaceManager", "fields": {"_workBackyardItemsRoot": "JobDecor"}}],
   "children": [
    {"name": "LawnGround", "position": [5, -0.05, 5], "components": [
      {"type": "BoxCollider", "fields": {"size": [10, 0.1, 10]}}, {"type": "SceneMarker2"}]}]},
  {"name": "Shed", "position": [8.5, 0.5, 8.5], "components": [
    {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}],
   "children": [{"name": "ShedGrassBlocker", "components": [
     {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}, {"type": "GrassModifier"}]}]},
  {"name": "JobDecor"},
  {"name": "Sun", "rotation": [50, -30, 0], "components": [
    {"type": "Light", "fields": {"type": "Directional", "intensity": 1.5}},
    {"type": "DayNightCycleController", "fields": {
      "_secondsInFullDay": 600,
      "_nightDayAmbientColor": [[0, 0.1, 0.1, 0.2, 1], [0.5, 1, 1, 1, 1], [1, 0.1, 0.1, 0.2, 1]],
      "_intensityCurve": [[0.25, 0], [0.5, 1], [0.75, 0]]}}]}
]})";

TEST(EnvironmentScene, ALevelFileCarriesTheLawnTheYardAndTheSun) {
    LawnWorld world;
    RegisterWorldComponents();
    world.runtime.GetResources().AddText("resources/levels/YardLevel.json", kYardLevel);
    engine::SceneObject* level =
        world.runtime.GetResources().Instantiate(world.runtime, "levels/YardLevel", nullptr);
    ASSERT_NE(level, nullptr);
    // A level ships its yard grid baked; here it is baked once the ground stands.
    auto* baker = level->GetTransform().Find("Yard")->Object().GetComponent<TileSurfaceBaker>();
    ASSERT_NE(baker, nullptr);
    baker->Bake();
    ASSERT_TRUE(baker->HasGrid());

    auto* environment =
        world.runtime.CreateObject("EnvironmentManager")->AddComponent<EnvironmentManager>();
    engine::RenderSettings render;
    DayNightCycleController* sun = world.runtime.FindObjectOfType<DayNightCycleController>();
    ASSERT_NE(sun, nullptr);
    sun->SetRenderSettings(&render);
    environment->Initialize();
    environment->PostLoad();

    GrassManager* lawn = environment->GrassManager();
    ASSERT_NE(lawn, nullptr);
    ASSERT_EQ(lawn->TileCount(), 676u);
    // Tiles of the ground's 10 x 10 m square are lawn; the last row and column lie beyond it.
    EXPECT_TRUE(lawn->Tiles()[0].Valid);
    EXPECT_TRUE(lawn->Tiles()[24].Valid);
    EXPECT_FALSE(lawn->Tiles()[25].Valid);
    EXPECT_FALSE(lawn->Tiles()[25 * 26].Valid);
    // The shed's blocker cleared the grass under it and is switched off again.
    const std::optional<int> underShed = lawn->TileAt({8.5f, 0, 8.5f});
    ASSERT_TRUE(underShed);
    EXPECT_EQ(lawn->States()[*underShed], GrassTileState::InvalidTile);
    EXPECT_FALSE(world.runtime.FindObject("ShedGrassBlocker", true)->ActiveSelf());

    OutsideSpaceManager* yard = environment->OutsideSpaceManager();
    ASSERT_NE(yard, nullptr);
    EXPECT_EQ(yard->Lawn(), lawn);
    EXPECT_GT(yard->GarbageCount(), 0);
    EXPECT_LE(yard->GarbageCount(), 20);  // 100 square metres at 0.2 a square metre.
    EXPECT_FALSE(world.runtime.FindObject("JobDecor", true)->ActiveSelf());

    EXPECT_EQ(environment->DayNightCycleController(), sun);
    EXPECT_EQ(sun->SecondsInFullDay(), 600.0f);
    EXPECT_FLOAT_EQ(sun->CurrentTimeOfDay(), 0.35f);
    EXPECT_NEAR(sun->GetComponent<engine::Light>()->intensity, 1.5f * 0.4f, 1e-4f);
    environment->Tick(60.0f);
    EXPECT_NEAR(sun->CurrentTimeOfDay(), 0.45f, 1e-5f);

    // The lawn rescan that follows the new garbage comes 3 s later and marks the yard.
    yard->SetDirty(false);
    for (int frame = 0; frame < 7; ++frame) {
        world.runtime.Step(0.5f);
    }
    EXPECT_TRUE(yard->IsDirty());
    environment->Shutdown();
}

}  // namespace
}  // namespace game::test
