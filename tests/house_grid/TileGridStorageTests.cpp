#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/physics/Physics.h"
#include "house/grid/TileSurfaceBaker.h"
#include "support/LogCapture.h"

using engine::Json;
using engine::Vector3;
using game::TileGrid;
using game::TileRaycastDirection;
using game::TileSurfaceBaker;

namespace {

constexpr int kAllButProbe = -5;

void ExpectSameVector(const Vector3& actual, const Vector3& expected, const std::string& what) {
    EXPECT_EQ(actual.x, expected.x) << what;
    EXPECT_EQ(actual.y, expected.y) << what;
    EXPECT_EQ(actual.z, expected.z) << what;
}

// A floor baked with a chest standing on it, and its baker's scene fields.
class GridStorageTest : public ::testing::Test {
protected:
    GridStorageTest() {
        engine::Log::SetSinkEnabled(false);
        game::RegisterGridComponents();
        engine::RegisterPhysicsComponents();
        engine::SceneObject* floor = source.CreateObject("Floor");
        floor->GetTransform().SetPosition({0.5f, -0.05f, 0});
        floor->SetLayer(9);
        engine::SceneObject* slab = source.CreateObject("Slab", &floor->GetTransform());
        slab->GetTransform().SetLocalPosition({-0.5f, 0, 0});
        slab->AddComponent<engine::BoxCollider>()->SetSize({3.2f, 0.1f, 2.2f});
        baker = floor->AddComponent<TileSurfaceBaker>();
        baker->SetTarget(slab);
        baker->SetBounds(engine::Bounds({0, 0, 0}, {3, 0.2f, 2}));
        baker->SetStep(0.25f);
        baker->SetOffset(1.5f);
        baker->SetRaycastDirection(TileRaycastDirection::Down);
        engine::SceneObject* chest = source.CreateObject("Chest");
        chest->GetTransform().SetPosition({0.5f, 0.5f, 0.5f});
        chest->AddComponent<engine::BoxCollider>()->SetSize({1, 1, 1});
        baker->Bake();
        baker->Check(kAllButProbe);
        fields = baker->WriteFields();
    }
    ~GridStorageTest() override { engine::Log::SetSinkEnabled(true); }

    // A scene of one object carrying a baker with the given fields, loaded into target. No
    // collider exists there, so any grid found was restored, not baked.
    static TileSurfaceBaker* LoadScene(engine::Runtime& target, const Json& bakerFields) {
        const Json scene = {
            {"objects", Json::array({{{"name", "Floor"},
                                      {"children", Json::array({{{"name", "Slab"}}})},
                                      {"components", Json::array({{{"type", "TileSurfaceBaker"},
                                                                   {"fields", bakerFields}}})}}})}};
        target.GetResources().AddText("scenes/GridScene.json", scene.dump());
        EXPECT_TRUE(target.Scenes().LoadScene("GridScene"));
        return target.FindObjectOfType<TileSurfaceBaker>();
    }

    engine::Runtime source;
    TileSurfaceBaker* baker = nullptr;
    Json fields;
};

TEST_F(GridStorageTest, BakedGridIsRestoredFromTheSceneCellForCell) {
    const TileGrid& baked = *baker->GetGrid();
    ASSERT_EQ(baked.Rows(), 12);
    ASSERT_EQ(baked.Cols(), 8);
    ASSERT_TRUE(baked.GetCell(7, 5).Valid);
    ASSERT_TRUE(baked.GetCell(7, 5).Blocked);  // Under the chest.
    ASSERT_FALSE(baked.GetCell(10, 5).Blocked);

    engine::Runtime restoredRuntime;
    test_support::LogCapture errors;
    TileSurfaceBaker* restored = LoadScene(restoredRuntime, fields);
    ASSERT_NE(restored, nullptr);
    ASSERT_TRUE(restored->HasGrid());
    const TileGrid& grid = *restored->GetGrid();
    EXPECT_TRUE(errors.ErrorMessages().empty());

    EXPECT_EQ(grid.Rows(), baked.Rows());
    EXPECT_EQ(grid.Cols(), baked.Cols());
    EXPECT_EQ(grid.Step(), baked.Step());
    ExpectSameVector(grid.XAxis(), baked.XAxis(), "x axis");
    ExpectSameVector(grid.YAxis(), baked.YAxis(), "y axis");
    ExpectSameVector(grid.ZAxis(), baked.ZAxis(), "z axis");
    ExpectSameVector(grid.Bounds().center, baked.Bounds().center, "bounds centre");
    ExpectSameVector(grid.Bounds().extents, baked.Bounds().extents, "bounds extents");
    ASSERT_EQ(grid.Cells().size(), baked.Cells().size());
    for (std::size_t i = 0; i < grid.Cells().size(); ++i) {
        const std::string what = "cell " + std::to_string(i);
        ExpectSameVector(grid.Cells()[i].Center, baked.Cells()[i].Center, what);
        EXPECT_EQ(grid.Cells()[i].Valid, baked.Cells()[i].Valid) << what;
        // Occupancy is not stored: every valid cell is free until the first check.
        EXPECT_EQ(grid.Cells()[i].Blocked, !grid.Cells()[i].Valid) << what;
    }
    EXPECT_EQ(grid.BoundaryEdges().size(), baked.BoundaryEdges().size());
    EXPECT_EQ(grid.Chunks().size(), baked.Chunks().size());

    // The settings come back too, the target by its path below the baker's object.
    EXPECT_EQ(restored->Step(), 0.25f);
    EXPECT_EQ(restored->Offset(), 1.5f);
    EXPECT_EQ(restored->RaycastDirection(), TileRaycastDirection::Down);
    ASSERT_NE(restored->Target(), nullptr);
    EXPECT_EQ(restored->Target()->Name(), "Slab");
    EXPECT_EQ(restored->WriteFields(), fields);
}

TEST_F(GridStorageTest, DamagedStoredGridIsRefusedAndBakedAgainOnUse) {
    struct Case {
        const char* name;
        std::function<void(Json& node)> damage;
    };
    const Case cases[] = {
        {"one cell short",
         [](Json& node) { node["TileNodes"].erase(node["TileNodes"].size() - 1); }},
        {"one cell over", [](Json& node) { node["TileNodes"].push_back(node["TileNodes"][0]); }},
        {"no cell list", [](Json& node) { node.erase("TileNodes"); }},
        {"bounds grown by a row", [](Json& node) { node["Bounds"]["extents"][0] = 1.625f; }},
        {"step changed", [](Json& node) { node["Step"] = 0.2f; }},
        {"no step", [](Json& node) { node.erase("Step"); }},
    };
    for (const Case& c : cases) {
        Json damaged = fields;
        c.damage(damaged["_serializableNode"]);
        engine::Runtime restoredRuntime;
        test_support::LogCapture errors;
        TileSurfaceBaker* restored = LoadScene(restoredRuntime, damaged);
        ASSERT_NE(restored, nullptr) << c.name;
        EXPECT_FALSE(restored->HasGrid()) << c.name;
        ASSERT_EQ(errors.ErrorMessages().size(), 1u) << c.name;
        EXPECT_EQ(errors.ErrorMessages()[0].rfind("Stored grid of Floor refused: ", 0), 0u)
            << c.name;
        errors.Clear();
        // With no colliders in this scene the run-time bake finds no surface.
        TileGrid* grid = restored->Check(kAllButProbe);
        ASSERT_NE(grid, nullptr) << c.name;
        EXPECT_EQ(grid->Rows(), 12) << c.name;
        EXPECT_EQ(grid->Area(), 0.0f) << c.name;
        EXPECT_EQ(errors.ErrorMessages(),
                  std::vector<std::string>{"Not prebaked grid found on Floor"})
            << c.name;
    }
}

TEST_F(GridStorageTest, SceneWithoutAStoredGridHasNone) {
    Json unbaked = fields;
    unbaked.erase("_serializableNode");
    engine::Runtime restoredRuntime;
    test_support::LogCapture errors;
    TileSurfaceBaker* restored = LoadScene(restoredRuntime, unbaked);
    ASSERT_NE(restored, nullptr);
    EXPECT_FALSE(restored->HasGrid());
    EXPECT_FALSE(restored->SerializableNode().has_value());
    EXPECT_TRUE(errors.ErrorMessages().empty());
    EXPECT_FALSE(restored->WriteFields().contains("_serializableNode"));
}

}  // namespace
