/*
 * Builds the small world that surface tests run in: a runtime with a catalogue of finishes, a
 * material file for each finish and a few mess prefabs, all held in memory. HouseWorld has to
 * exist first, because it makes its runtime current and sets up the asset manager that later
 * lookups go through. Scene objects are then created in that runtime, and AddGrid gives them a
 * tile grid of a known area. ChannelListener records what is raised on two event channels, so a
 * test can check names, order and payload afterwards.
 */
#pragma once

#include <any>
#include <string>
#include <vector>

#include "core/data/AssetManager.h"
#include "core/data/ItemTemplates.h"
#include "core/events/GameEvents.h"
#include "core_data/DataFixtures.h"
#include "engine/Handle.h"
#include "engine/Rendering.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "house/grid/TileGrid.h"
#include "house/grid/TileGridNode.h"
#include "house/grid/TileSurfaceBaker.h"

namespace game::test {

// Finishes of every kind, each with its own material, and the putty patch of holes.
inline const char* const kFinishItems = R"({
  "surfaces": {
    "brick_wall": {"names": ["brick_wall"], "surface_properties": {
      "material": "brick_material", "surface_type": "Brick"}},
    "putty": {"names": ["putty"], "surface_properties": {
      "material": "putty_material", "surface_type": "Putty"}},
    "putty_hole": {"names": ["putty_hole"], "surface_properties": {
      "material": "putty_patch_material", "surface_type": "Putty"}},
    "paint_white": {"names": ["paint_white"], "surface_properties": {
      "color": [1, 1, 1, 1], "material": "paint_white_material", "surface_type": "Paint"}},
    "paint_blue": {"names": ["paint_blue"], "surface_properties": {
      "color": [0, 0, 1, 1], "material": "paint_blue_material", "surface_type": "Paint"}},
    "paint_red": {"names": ["paint_red"], "surface_properties": {
      "color": [1, 0, 0, 1], "material": "paint_red_material", "surface_type": "Paint"}},
    "wallpaper": {"names": ["wallpaper"], "surface_properties": {
      "material": "wallpaper_material", "surface_type": "Wallpaper"}},
    "tile": {"names": ["tile"], "surface_properties": {
      "material": "tile_material", "surface_type": "Tile"}},
    "laminate": {"names": ["laminate"], "surface_properties": {
      "material": "laminate_material", "surface_type": "Laminat"}},
    "carpet": {"names": ["carpet"], "surface_properties": {
      "material": "carpet_material", "surface_type": "Carpet"}}
  }
})";

// Maps the names used by items and prefabs to resource paths. MissingPrefab has a path here but
// HouseWorld adds no resource for it, so it resolves to something that cannot be loaded.
// scene_paint_material and hole_material belong to no item in kFinishItems, so a surface showing
// one of them did not get it from a finish.
inline const char* const kFinishPaths = R"({
  "prefabs": {
    "WallHole1": "prefabs/WallHole1",
    "Dirt1DecalPrefab": "prefabs/Dirt1DecalPrefab",
    "GarbageHeapPrefab": "prefabs/GarbageHeapPrefab",
    "PlainBox": "prefabs/PlainBox",
    "MissingPrefab": "prefabs/MissingPrefab"
  },
  "materials": {
    "brick_material": "materials/brick_material",
    "putty_material": "materials/putty_material",
    "putty_patch_material": "materials/putty_patch_material",
    "paint_white_material": "materials/paint_white_material",
    "paint_blue_material": "materials/paint_blue_material",
    "paint_red_material": "materials/paint_red_material",
    "wallpaper_material": "materials/wallpaper_material",
    "tile_material": "materials/tile_material",
    "laminate_material": "materials/laminate_material",
    "carpet_material": "materials/carpet_material",
    "scene_paint_material": "materials/scene_paint_material",
    "hole_material": "materials/hole_material"
  }
})";

// One message heard on the house or the backyard channel.
struct HeardMessage {
    GameEventChannel channel;
    // Empty when the message came without a name.
    std::string name;
    std::any data;

    template <class T>
    T* DataAs() const {
        // The pointer form of any_cast gives null on a mismatch instead of throwing. The match is
        // on the exact type, so a payload stored as a pointer to a base or to const is not found
        // through T*. The result does not own the object it points to.
        const auto* value = std::any_cast<T*>(&data);
        return value != nullptr ? *value : nullptr;
    }
};

// Subscribed for its whole lifetime. It should be declared after the HouseWorld it listens in, so
// that it unsubscribes while that world still exists.
class ChannelListener : public engine::Trackable, public IGameEventListener {
public:
    ChannelListener() {
        GameEventsManager::Instance().Subscribe(GameEventChannel::HouseEvents, this);
        GameEventsManager::Instance().Subscribe(GameEventChannel::BackyardItemUpdateEvents, this);
    }
    ~ChannelListener() override {
        GameEventsManager::Instance().Unsubscribe(GameEventChannel::HouseEvents, this);
        GameEventsManager::Instance().Unsubscribe(GameEventChannel::BackyardItemUpdateEvents, this);
    }
    void OnGameEvent(const GameEventMessage& message) override {
        heard.push_back(
            {message.MessageType, message.MessageName.value_or(""), AsAny(message.CustomData)});
    }
    // Counts exact names over both channels together; a test that cares about the channel looks at
    // the entry itself.
    int Count(const std::string& name) const {
        int count = 0;
        for (const HeardMessage& message : heard) {
            count += message.name == name;
        }
        return count;
    }

    // In order of arrival. Tests clear it to start counting afresh between cases.
    std::vector<HeardMessage> heard;

private:
    // Returning by value copies the payload, so the list does not depend on the message after the
    // call ends.
    static std::any AsAny(const EventPayload& payload) { return payload; }
};

// A runtime with the finishes catalogue, the material files and the mess resources.
class HouseWorld {
public:
    HouseWorld() : m_data(Documents{{"Items.json", kFinishItems}, {"Paths.json", kFinishPaths}}) {
        // The catalogue fixture brings a runtime of its own; the scene lives in this one.
        runtime.MakeCurrent();
        // Comes after MakeCurrent, so the scene's runtime is the current one when the asset
        // manager is set up.
        AssetManager::Init(m_data.References());
        engine::Resources& resources = runtime.GetResources();
        // Each row is a material name and its colour, written as JSON text because it is pasted
        // into the file below.
        const char* const materials[][2] = {{"brick_material", "[0.6, 0.3, 0.2, 1]"},
                                            {"putty_material", "[0.9, 0.9, 0.8, 1]"},
                                            {"putty_patch_material", "[0.9, 0.9, 0.8, 1]"},
                                            {"paint_white_material", "[1, 1, 1, 1]"},
                                            {"paint_blue_material", "[0, 0, 1, 1]"},
                                            {"paint_red_material", "[1, 0, 0, 1]"},
                                            {"wallpaper_material", "[1, 1, 1, 1]"},
                                            {"tile_material", "[1, 1, 1, 1]"},
                                            {"laminate_material", "[1, 1, 1, 1]"},
                                            {"carpet_material", "[1, 1, 1, 1]"},
                                            {"scene_paint_material", "[0, 1, 0, 1]"},
                                            {"hole_material", "[0, 0, 0, 1]"}};
        for (const auto& [name, color] : materials) {
            // The first row becomes {"color": [0.6, 0.3, 0.2, 1], "textures": {"_MainTex":
            // "brick_material_texture"}}. The texture is named after its material, which lets a
            // test tell from a texture alone which finish it came from.
            resources.AddText(std::string("materials/") + name + ".json",
                              std::string(R"({"color": )") + color +
                                  R"(, "textures": {"_MainTex": ")" + name + R"(_texture"}})");
        }
        // Prefab files are added under resources/ while material files are not, although
        // kFinishPaths lists both without that prefix.
        resources.AddText("resources/prefabs/WallHole1.json",
                          R"({"name": "WallHole1", "components": [{"type": "WallHole"}]})");
        resources.AddText("resources/prefabs/Dirt1DecalPrefab.json",
                          R"({"name": "Dirt1DecalPrefab", "components": [{"type": "DirtySpot"}]})");
        resources.AddText(
            "resources/prefabs/GarbageHeapPrefab.json",
            R"({"name": "GarbageHeapPrefab", "components": [{"type": "GarbageItem"}]})");
        // Has no components, so it loads as a prefab but carries no mess component.
        resources.AddText("resources/prefabs/PlainBox.json", R"({"name": "PlainBox"})");
    }

    // Hands out the catalogue's own object, not a copy. Tests compare its address with a surface's
    // applied item.
    static const ItemBase& Item(const std::string& name) {
        return ItemTemplatesProvider::Instance().GetItem(name);
    }

    // A baker holding an all-valid grid of the given size in metres (width along x, height along
    // y) and cell step; its area is the cell count times the step squared.
    static TileSurfaceBaker* AddGrid(engine::SceneObject& object, float width, float height,
                                     float step) {
        TileGridSerializableNode node;
        node.Bounds = engine::Bounds({0, 0, 0}, {width, height, 0.1f});
        // The grid lies in the world's x-y plane: its cells run along XAxis and ZAxis, and ZAxis
        // points up the height. YAxis is the direction across the surface, where the bounds are
        // only 0.1 thick.
        node.XAxis = {1, 0, 0};
        node.YAxis = {0, 0, 1};
        node.ZAxis = {0, 1, 0};
        node.Step = step;
        // Asks the grid code for the counts rather than dividing here, so the node list has the
        // size the grid expects. For 1.2 by 1.0 at step 0.1 that is 12 by 10, or 120 cells and 1.2
        // square metres. A surface smaller than one step has no cells and no area.
        const engine::IntVector2 counts =
            TileGrid::CountsFor(node.Bounds, node.XAxis, node.ZAxis, step);
        // Every cell is marked valid, so the whole grid counts towards the area.
        node.TileNodes.emplace(static_cast<std::size_t>(counts.x * counts.y),
                               TileSerializableNode{{0, 0, 0}, true});
        auto* baker = object.AddComponent<TileSurfaceBaker>();
        // The baker is filled through ReadFields from JSON, with the step given both to the baker
        // and inside the node. The two must be equal.
        engine::Json fields = engine::Json::object();
        fields["_step"] = step;
        fields["_serializableNode"] = TileGridNodeToJson(node);
        baker->ReadFields(fields);
        return baker;
    }

    // Declared before m_data, so it is built first and destroyed last. The fixture's runtime is
    // therefore created after this one, and the constructor body has to make this one current
    // again.
    engine::Runtime runtime;

private:
    FixtureCatalogue m_data;
};

}  // namespace game::test
