/*
 * Builds the small worlds that lawn and yard tests run in, from a two-item catalogue and prefab
 * texts held in memory. LawnWorld's constructor makes its runtime current, loads the catalogue and
 * path documents, registers the component types, adds the prefab texts and starts the save system
 * for one fixed location. A test then adds its lawn, yard grid, player or blockers and steps the
 * runtime itself. Stored records are reached under the same location-prefixed keys the save system
 * uses, so a test can plant a record before loading or inspect one after a save.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/AssetManager.h"
#include "core/save/GameSecrets.h"
#include "core/save/SaveLoadManager.h"
#include "core/save/SecureFileStorage.h"
#include "core_data/DataFixtures.h"
#include "core_save/SaveTestSupport.h"
#include "engine/Rendering.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Workers.h"
#include "engine/physics/Physics.h"
#include "house/grid/TileGridNode.h"
#include "house/grid/TileSurfaceBaker.h"
#include "house/items/BackyardItem.h"
#include "house/items/ItemsManagers.h"
#include "house/lawn/GrassManager.h"
#include "house/lawn/OutsideSpaceManager.h"
#include "house/mess/MessSpawning.h"
#include "house/records/ItemSaveRecords.h"

namespace game::test {

// The keys are the item names tests ask the catalogue for, and each prefab has to be a key in
// LawnPaths. The prices differ, so a sum tells which items were counted: 120, 35 or 155.
inline const char* const kLawnItems = R"({
  "items": {
    "garden_bench": {"names": ["garden_bench"], "shop_price": 120,
                     "prefabs_properties": {"prefab": "GardenBenchPrefab"}},
    "garden_gnome": {"names": ["garden_gnome"], "shop_price": 35,
                     "prefabs_properties": {"prefab": "GardenGnomePrefab"}}
  }
})";

// Every yard garbage resource, with the kinds' variants.
inline const std::vector<std::string>& YardGarbageResources() {
    // Built on the first call and shared after that. The nineteen names are the fourteen kinds of
    // garbage with their variants spelt out: two bricks, four planks and two cardboard boxes count
    // separately.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const char* name :
             {"Bicycle", "Block", "BrickRed", "BrickWhite", "Bucket", "Cement", "Fence", "Mattress",
              "Pallet", "Plank1", "Plank2", "Plank3", "Plank4", "RoofMetal", "Tv", "WoodBox",
              "Bage", "CardboardBox1", "CardboardBox2"}) {
            all.push_back(std::string("OutsideGarbage") + name + "Prefab");
        }
        return all;
    }();
    return names;
}

// Every yard garbage resource, each a blueprint of its own (all alike unless a test replaces
// one), and the two grass instances.
inline std::string LawnPaths() {
    std::string prefabs = R"("GrassPrefab": "prefabs/GrassPrefab",
                             "GrassLowPrefab": "prefabs/GrassLowPrefab",
                             "GardenBenchPrefab": "prefabs/GardenBenchPrefab",
                             "GardenGnomePrefab": "prefabs/GardenGnomePrefab")";
    for (const std::string& name : YardGarbageResources()) {
        // Each entry brings its own leading comma, which works because the fixed entries come
        // first. With "resources/" in front and ".json" behind, the path is where LawnWorld puts
        // the blueprint's text.
        prefabs += ", \"" + name + "\": \"prefabs/garbage/" + name + "\"";
    }
    return R"({"prefabs": {)" + prefabs + "}}";
}

// Answers with the same location at any time, so stored keys get the prefix that LawnWorld::Key
// writes out by hand.
class OneLocation : public engine::Trackable, public ISaveLocations {
public:
    std::optional<std::string> CurrentLocationName() const override { return "starter_house"; }
    std::vector<std::string> LocationKeys() const override { return {"starter_house"}; }
};

// A runtime in a private folder of its own with the save system, the lawn's resources and the
// catalogue of two backyard items.
class LawnWorld {
public:
    LawnWorld() : m_data(Documents{{"Items.json", kLawnItems}, {"Paths.json", LawnPaths()}}) {
        runtime.MakeCurrent();
        AssetManager::Init(m_data.References());
        engine::RegisterRenderingComponents();
        engine::RegisterPhysicsComponents();
        RegisterGridComponents();
        RegisterMessComponents();
        RegisterLawnComponents();
        engine::Resources& resources = runtime.GetResources();
        resources.AddText("resources/prefabs/GrassPrefab.json",
                          R"({"name": "Grass", "components": [{"type": "MeshRenderer"}]})");
        resources.AddText("resources/prefabs/GrassLowPrefab.json",
                          R"({"name": "GrassLow", "components": [{"type": "MeshRenderer"}]})");
        // Extents are half sizes: each piece is a 0.2 m cube whose diagonal is about 0.346. It has
        // bounds but no collider.
        for (const std::string& name : YardGarbageResources()) {
            resources.AddText("resources/prefabs/garbage/" + name + ".json",
                              R"({"name": "YardGarbage", "components": [{"type": "GarbageItem",
                                  "fields": {"Bounds": {"center": [0, 0, 0],
                                                        "extents": [0.1, 0.1, 0.1]}}}]})");
        }
        RegisterItemComponents();
        // The bench keeps grass off the ground under it.
        resources.AddText(
            "resources/prefabs/GardenBenchPrefab.json",
            R"({"name": "GardenBench", "components": [{"type": "BackyardItemPlacedController"}],
                              "children": [{"name": "GrassBlocker", "components": [
                                {"type": "BoxCollider", "fields": {"size": [0.3, 0.3, 0.3]}},
                                {"type": "GrassModifier"}]}]})");
        // Without a collider or a GrassModifier, the gnome, unlike the bench, brings nothing that
        // blocks grass.
        resources.AddText(
            "resources/prefabs/GardenGnomePrefab.json",
            R"({"name": "GardenGnome", "components": [{"type": "BackyardItemPlacedController"}]})");
        saves = runtime.CreateObject("SaveLoadManager")->AddComponent<SaveLoadManager>();
        saves->Init();
        saves->GetSceneComponentSaver().SetLocations(&m_locations);
    }
    // Background writes go into this world's folder, so they must end before the members are torn
    // down.
    ~LawnWorld() { runtime.Workers().WaitIdle(); }
    LawnWorld(const LawnWorld&) = delete;
    LawnWorld& operator=(const LawnWorld&) = delete;

    static SecureFileStorage& Store() { return SecureFileStorage::Instance(); }
    static const std::string& Password() { return GameSecrets::Current().componentPassword; }
    static std::string Key(const std::string& saveKey) { return "starter_house_" + saveKey; }
    static void StoreRecord(const std::string& saveKey, const std::string& text) {
        Store().SaveSync(Key(saveKey), text, Password());
    }
    static std::optional<std::string> StoredRecord(const std::string& saveKey) {
        return Store().LoadSync(Key(saveKey), Password());
    }
    // Frames without game time until every background write has landed.
    void Settle() {
        // A step may queue new work, so the pending count is asked after it and the loop goes
        // round again. A step of 0 keeps timers such as the yard's delayed rescan where they are.
        do {
            runtime.Workers().WaitIdle();
            runtime.Step(0);
        } while (runtime.Workers().PendingCount() > 0);
    }

    // A lawn of rows x stride flat tiles from origin; the tiles listed in invalid are off it.
    GrassManager* AddLawn(int rows, int stride, const std::vector<int>& invalid = {},
                          const engine::Vector3& origin = {}) {
        engine::SceneObject* object = runtime.CreateObject("Lawn");
        object->GetTransform().SetPosition(origin);
        auto* lawn = object->AddComponent<GrassManager>();
        // Row by row along x, with z running fastest: at a stride of 12, tile (2, 3) has index 2 x
        // 12 + 3 = 27. The numbers in invalid are these indexes, and such a tile keeps its slot so
        // the others don't shift.
        std::vector<GrassTileInfo> tiles(static_cast<std::size_t>(rows * stride));
        for (int ix = 0; ix < rows; ++ix) {
            for (int iz = 0; iz < stride; ++iz) {
                GrassTileInfo& tile = tiles[static_cast<std::size_t>(ix * stride + iz)];
                tile.Center = tile.GrassPosition =
                    origin + engine::Vector3((ix + 0.5f) * GrassManager::Step, 0,
                                             (iz + 0.5f) * GrassManager::Step);
                tile.Valid = true;
            }
        }
        for (int index : invalid) {
            tiles[static_cast<std::size_t>(index)].Valid = false;
        }
        lawn->SetTiles(engine::Vector2(static_cast<float>(rows), static_cast<float>(stride)),
                       std::move(tiles));
        return lawn;
    }

    // The player: an object the lawn follows.
    engine::SceneObject* AddPlayer(const engine::Vector3& position) {
        engine::SceneObject* player = runtime.CreateObject("Player");
        player->GetTransform().SetPosition(position);
        return player;
    }

    // A blocker over the box: its collider on layer 12, switched off until a rescan.
    engine::SceneObject* AddBlocker(const engine::Vector3& centre, const engine::Vector3& size) {
        engine::SceneObject* blocker = runtime.CreateObject("Blocker");
        blocker->GetTransform().SetPosition(centre);
        blocker->AddComponent<engine::BoxCollider>()->SetSize(size);
        blocker->AddComponent<GrassModifier>();
        return blocker;
    }

    // A yard ground grid of width (x) by depth (z) metres centred on the object, at ground
    // height 0, all cells valid; the grid looks down into the ground.
    static TileSurfaceBaker* AddYardGrid(engine::SceneObject& object, float width, float depth,
                                         float step) {
        TileGridSerializableNode node;
        node.Bounds = engine::Bounds({0, 0, 0}, {width, 0.1f, depth});
        node.XAxis = {1, 0, 0};
        node.YAxis = {0, -1, 0};
        node.ZAxis = {0, 0, 1};
        node.Step = step;
        // Rows run along x and columns along z, the order in which the cells are pushed below. A
        // yard of 10 x 5 at step 0.5 has 20 x 10 = 200 cells of 0.25 square metres.
        const engine::IntVector2 counts =
            TileGrid::CountsFor(node.Bounds, node.XAxis, node.ZAxis, step);
        std::vector<TileSerializableNode> cells;
        for (int row = 0; row < counts.x; ++row) {
            for (int col = 0; col < counts.y; ++col) {
                // Centres lie half a step in from the edge: for width 10 and step 0.5 the rows go
                // from -4.75 to 4.75.
                cells.push_back(
                    {{-width / 2 + (row + 0.5f) * step, 0, -depth / 2 + (col + 0.5f) * step},
                     true});
            }
        }
        node.TileNodes = std::move(cells);
        auto* baker = object.AddComponent<TileSurfaceBaker>();
        engine::Json fields = engine::Json::object();
        fields["_step"] = step;
        fields["_serializableNode"] = TileGridNodeToJson(node);
        baker->ReadFields(fields);
        return baker;
    }

    LogCapture quiet;
    // Declared ahead of runtime, whose initializer takes the folder's path. Members are destroyed
    // in reverse order, so the folder goes only after the runtime is gone.
    game::testing::TempFolder folder;

private:
    // Private, but kept between the public members for its place in the order: it is built before
    // runtime and destroyed after it, and AssetManager is handed its References().
    FixtureCatalogue m_data;

public:
    engine::Runtime runtime{engine::RuntimeOptions{"", folder.Path().string(), 2}};
    SaveLoadManager* saves = nullptr;

private:
    OneLocation m_locations;
};

inline GrassManager::TargetProvider Follow(engine::SceneObject* player) {
    // The provider holds a handle, not the pointer, so it returns null once the player is
    // destroyed instead of a dangling transform. Follow(nullptr) gives a lawn with nothing to
    // follow.
    engine::Handle<engine::SceneObject> handle(player);
    return [handle]() -> engine::Transform* {
        engine::SceneObject* object = handle.Get();
        return object != nullptr ? &object->GetTransform() : nullptr;
    };
}

}  // namespace game::test
