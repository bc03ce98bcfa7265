#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/util/JsonDictionary.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Random.h"

namespace engine {
class MeshFilter;
}  // namespace engine

namespace game {

class FloorController;
class CeilingController;
class InteractiveSurface;
class ItemBase;
class ObjectPoolController;
class PlacementPreview;
class RoomController;
class RoomTemplate;
class TileGrid;
class TileRechecks;
class TileSurfaceBaker;
class ToolController;

// Turns the bare rooms of a new house into a house in need of renovation: each room template's
// finishes, its doors, windows, furniture and wall furniture, and its mess (dirt decals on walls
// and floors, holes in walls, garbage heaps on floors and loose garbage falling from near the
// ceiling). Every placement searches the baked grid of its surface; all random draws come from
// one source, so a seeded source gives the same house again.
//
// Beyond the plain steps:
// - a surface without a baker is logged and gets no mess of that step; nothing is dereferenced;
// - no two mess objects of a kind share cells: the cells of every placed decal, hole and heap
//   are kept blocked for the following searches of the same surface, on top of what physics
//   sees (a decal's collider is a thin mesh on the surface that need not cover its whole
//   rectangle, and heaps would otherwise reuse their rectangles);
// - a count of 0 spawns nothing.
// - the steps of one surface share its checks: a check after a spawn asks physics again only
//   about the chunks and cells the spawned colliders reach, and a step's first check starts
//   from the last check of the surface when their masks nest; the flags are those a full check
//   would give.
//
// Placement previews come from the level's object pool when there is one, otherwise from a
// cache of this generator that is destroyed with it; either way each template's preview object
// is made at most once.
class HouseGenerator {
public:
    static constexpr const char* kRoomInitialized = "RoomInitialized";
    static constexpr float kRoomInitializedDelay = 2.0f;
    // Grid-check masks: every layer but 2; but 2 and 11; but 2, 10 and 11.
    static constexpr int kBlockedMask = -5;
    static constexpr int kDirtMask = -2053;
    static constexpr int kHeapMask = -3077;

    explicit HouseGenerator(engine::RandomSource& random = engine::Random::Global(),
                            ObjectPoolController* pool = nullptr);
    ~HouseGenerator();
    HouseGenerator(const HouseGenerator&) = delete;
    HouseGenerator& operator=(const HouseGenerator&) = delete;

    // The room's finishes (without events), template items, then mess.
    void GenerateRoom(RoomController& room, const RoomTemplate& roomTemplate, bool isFree);

    // Each item count times, by kind: doors and windows, then furniture, then wall furniture.
    void SpawnTemplateItems(RoomController& room, const JsonDictionary<int>& counts, bool isFree);
    void PlaceTemplatePlacerItems(RoomController& room, const std::vector<const ItemBase*>& items,
                                  bool isFree);
    void PlaceTemplateFurniture(RoomController& room, const std::vector<const ItemBase*>& items,
                                bool isFree);
    void PlaceTemplateWallFurniture(RoomController& room, const std::vector<const ItemBase*>& items,
                                    bool isFree);

    void GenerateMess(RoomController& room, const std::string& garbageType, float dirt,
                      float garbage, bool canCreateHoles);
    // shared: the checks of the baker's grid that the surface's steps share (GenerateMess passes
    // one per surface); nullptr: the step keeps its own.
    void SpawnDirtDecals(RoomController& room, const std::string& surfaceId,
                         TileSurfaceBaker* baker, engine::MeshFilter* meshFilter, float dirt,
                         TileRechecks* shared = nullptr);
    void SpawnWallHoles(RoomController& room, InteractiveSurface& surface,
                        const std::string& surfaceId, TileSurfaceBaker* baker, float dirt,
                        TileRechecks* shared = nullptr);
    void SpawnGarbageHeaps(RoomController& room, TileSurfaceBaker* floorBaker, float garbage,
                           TileRechecks* shared = nullptr);
    void SpawnRoomGarbage(RoomController& room, FloorController* floor, CeilingController* ceiling,
                          float garbage, const std::string& garbageType);
    // "car_service_garbage" draws from the car-service table, anything else from the live-room.
    std::string PickGarbageResource(const std::string& garbageType);

    // A preview of the item's template resource and of the class T, or nullptr.
    template <class T>
    T* GetPlacementTemplate(const ItemBase& item);
    void ReleasePlacementTemplate(const ItemBase& item, ToolController* preview);

    // How many preview objects this generator has made (pooled ones not counted).
    int PreviewsCreated() const { return m_previewsCreated; }

    // With full set, every grid check of the mess steps asks physics about every cell, as
    // before rechecks near the spawned objects: the reference the tests compare with.
    void SetFullChecks(bool full) { m_fullChecks = full; }

private:
    ToolController* TakePreview(const ItemBase& item, bool (*isKind)(ToolController&));
    // Cells of the placed objects of the current surface, kept blocked over every check.
    void BlockUsed(TileGrid& grid) const;
    void Use(const engine::Vector4& rect) { m_used.push_back(rect); }

    engine::RandomSource& m_random;
    ObjectPoolController* m_pool;
    std::map<std::string, std::vector<engine::Handle<ToolController>>> m_cache;
    std::vector<engine::Handle<ToolController>> m_made;
    std::vector<engine::Vector4> m_used;
    int m_previewsCreated = 0;
    bool m_fullChecks = false;
};

template <class T>
T* HouseGenerator::GetPlacementTemplate(const ItemBase& item) {
    return static_cast<T*>(
        TakePreview(item, [](ToolController& tool) { return dynamic_cast<T*>(&tool) != nullptr; }));
}

}  // namespace game
