/*
 * Furnishes a room from its template and then makes it dirty, drawing its choices from one random
 * source, so the order of the draws shapes the result. Nearly all placement follows one path: a
 * surface's baker checks its tile grid for a given depth, a free rectangle of cells is drawn, and
 * its cells are turned into a world pose. Template items go in before the mess, so the later grid
 * checks run with the items already standing. Previews used for measuring furniture are taken and
 * released in pairs, through the pool or the generator's own cache. m_used holds the cells taken
 * during one dirt or hole step and is cleared around it.
 */
#include "house/house/HouseGenerator.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/data/AssetManager.h"
#include "core/data/ItemTemplates.h"
#include "core/data/LocationTemplates.h"
#include "core/events/GameEvents.h"
#include "core/flow/ObjectPoolController.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/Routine.h"
#include "engine/Runtime.h"
#include "house/decals/DecalProjector.h"
#include "house/grid/TileGrid.h"
#include "house/grid/TileRechecks.h"
#include "house/grid/TileSurfaceBaker.h"
#include "house/house/RoomController.h"
#include "house/items/InteriorPlacer.h"
#include "house/items/PlacedItems.h"
#include "house/mess/DirtySpot.h"
#include "house/mess/GarbageItem.h"
#include "house/mess/MessSpawning.h"
#include "house/mess/WallHole.h"
#include "house/previews/PlacementTemplates.h"
#include "house/surfaces/InteractiveSurface.h"

namespace game {

using engine::Quaternion;
using engine::Vector3;
using engine::Vector4;

namespace {

// The controller types SpawnTemplateItems sorts by. An item with another type, or with none, is
// passed over without a log.
constexpr const char* kFurnitureController = "furniture_item_controller";
constexpr const char* kWallFurnitureController = "wall_furniture_item_controller";
constexpr const char* kPlacerController = "interior_placer_item_controller";
constexpr const char* kNoBaker = "Can't find TileSurfaceBaker on ";
constexpr const char* kNoFloorBaker = "Can't find TileSurfaceBaker on floor";

// Rounds up, so a footprint that covers part of a cell claims the whole cell: 0.73 at a step of
// 0.1 needs 8 cells.
int Ceil(float value) {
    return static_cast<int>(std::ceil(value));
}

// Multiplies component by component, then takes the magnitude, so the sign of the axis does not
// matter: (2, 1, 0.5) with (0, 0, -1) gives 0.5. This is the size along the axis only when the
// axis lies along a world axis.
float Length(const Vector3& a, const Vector3& b) {
    return Vector3::Scale(a, b).Magnitude();
}

// Rotating a size can turn components negative; this folds them back, so (-0.5, 1, 0.3) becomes
// (0.5, 1, 0.3).
Vector3 AbsOf(const Vector3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// Zero counts as positive, so the result is never 0 and a direction built from it keeps a part
// along each axis.
float SignOf(float value) {
    return value < 0.0f ? -1.0f : 1.0f;
}

// The middle cell of a free rectangle (first row, first column, rows, columns).
const TileCell& MiddleCell(const TileGrid& grid, const Vector4& rect) {
    // Halves are cut down: for (2, 3, 5, 4) the cell is row 2 + 2 = 4, the true middle of rows 2
    // to 6, and column 3 + 2 = 5, the later of the two middle ones.
    return grid.GetCell(static_cast<int>(rect.x) + static_cast<int>(rect.z * 0.5f),
                        static_cast<int>(rect.y) + static_cast<int>(rect.w * 0.5f));
}

// A world rotation as local Euler angles under parent.
Vector3 LocalEuler(const engine::Transform* parent, const Quaternion& world) {
    // Without a parent, local and world rotation are the same.
    if (parent == nullptr) {
        return world.EulerAngles();
    }
    // Undoes the parent's rotation first, so that the parent's rotation times the result gives the
    // world rotation again.
    return (Quaternion::Inverse(parent->Rotation()) * world).EulerAngles();
}

// The rotation whose forward is direction, reached from identity the shortest way.
Quaternion FacingForward(const Vector3& direction) {
    return Quaternion::FromToRotation(Vector3::Forward(), direction);
}

// Projects the decal onto this one mesh. Without a projector or a mesh the object stays in the
// scene with its decal unbuilt.
void BuildDecal(engine::Component& decal, engine::MeshFilter* meshFilter,
                engine::RandomSource& random) {
    auto* projector = decal.GetComponent<DecalProjector>();
    // Drawn ahead of the null test, so a decal that can't be built uses up as many random numbers
    // as one that can, and the later draws stay the same.
    const float push = random.Range(0.001f, 0.002f);
    if (projector == nullptr || meshFilter == nullptr) {
        return;
    }
    projector->PushDistance = push;
    engine::MeshFilter* const targets[] = {meshFilter};
    projector->Build(targets);
}

// The list must not be empty, since the drawn index is used unchecked. The upper end of an integer
// Range is exclusive, which keeps the index below size(). The result refers into the list and
// lasts only as long as that element stays in place.
template <class T>
const T& PickOne(const std::vector<T>& list, engine::RandomSource& random) {
    return list[static_cast<std::size_t>(random.Range(0, static_cast<int>(list.size())))];
}

// PickOne over FreeRects(k, k), without listing every free block.
std::optional<Vector4> PickFreeRect(TileGrid& grid, int k, engine::RandomSource& random) {
    return grid.PickFreeRect(k, k, [&random](int count) { return random.Range(0, count); });
}

// Each rectangle is half-open, from its first row or column up to first plus count. Neighbours
// that only touch do not overlap: (0, 0, 5, 5) and (5, 0, 5, 5) fail the test 5 < 0 + 5.
bool RectsOverlap(const Vector4& a, const Vector4& b) {
    return a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w;
}

// Creates the item at the preview's pose and announces it. The house's own placed items are set
// up here; a resource whose item follows only the previews' contract is placed by the preview.
template <class Controller, class Traits>
void PlaceAtPreview(PlacementPreview& preview, const ItemBase& item, bool isFree,
                    RoomController& room) {
    engine::SceneObject* object =
        AssetManager::InstantiateResource(item.PrefabsProperties().Prefab, nullptr);
    auto* placed = object != nullptr ? object->GetComponent<Controller>() : nullptr;
    // A prefab without the expected controller is destroyed again and the preview places the item
    // instead; on that path neither of the two events below is sent from here.
    if (placed == nullptr) {
        if (object != nullptr) {
            object->GetRuntime().Destroy(object);
        }
        preview.PlaceAt(isFree, &room);
        return;
    }
    // The item is set up and then posed before the events go out, so a handler that reads its
    // position gets the final one.
    placed->Init(item, isFree, &room);
    const engine::Transform& pose = preview.CachedTransform();
    object->GetTransform().SetPositionAndRotation(pose.Position(), pose.Rotation());
    GameEventsManager::Instance().Dispatch(
        Traits::kChannel, typename Traits::Message(placed, Traits::UpdateType::Placed));
    GameEventsManager::Instance().Dispatch(
        GameEventChannel::HouseEvents,
        GameEventMessage(GameEventChannel::HouseEvents, "ItemPlacedInRoom", room.UniqueId()));
}

// Takes no arguments and reads only static constants of the generator, so it can still be waiting
// on the room after the generator is gone.
engine::Routine SendSaveEventAfterDelay() {
    co_await engine::WaitSeconds{HouseGenerator::kRoomInitializedDelay};
    GameEventsManager::Instance().Dispatch(
        GameEventChannel::HouseEvents,
        GameEventMessage(GameEventChannel::HouseEvents, HouseGenerator::kRoomInitialized));
}

}  // namespace

// Without a pool, released previews are kept in m_cache and belong to the generator.
HouseGenerator::HouseGenerator(engine::RandomSource& random, ObjectPoolController* pool)
    : m_random(random), m_pool(pool) {}

// With a pool, released previews went back to it and may serve others, so they are left alone.
// Without one, the previews made here are destroyed, whether cached or dropped from the cache; a
// handle whose object is already gone tests false and is skipped.
HouseGenerator::~HouseGenerator() {
    for (const engine::Handle<ToolController>& preview : m_made) {
        if (preview && m_pool == nullptr) {
            preview->GetRuntime().Destroy(&preview->Object());
        }
    }
}

// Surfaces come first, then items, then mess. isFree concerns only the placed items; the mess
// takes no part in it.
void HouseGenerator::GenerateRoom(RoomController& room, const RoomTemplate& roomTemplate,
                                  bool isFree) {
    for (const auto& [surfaceId, surface] : roomTemplate.SurfaceTemplates()) {
        room.ApplySurfaceItem(surfaceId, surface.SurfaceItem());
    }
    SpawnTemplateItems(room, roomTemplate.Furniture(), isFree);
    GenerateMess(room, roomTemplate.GarbageType(), roomTemplate.RoomDirt(),
                 roomTemplate.RoomGarbage(), roomTemplate.CanCreateWallHoles());
}

// ---- template items ----

void HouseGenerator::SpawnTemplateItems(RoomController& room, const JsonDictionary<int>& counts,
                                        bool isFree) {
    std::vector<const ItemBase*> furniture;
    std::vector<const ItemBase*> wall;
    std::vector<const ItemBase*> placers;
    for (const auto& [name, count] : counts) {
        const ItemBase& item = ItemTemplatesProvider::Instance().GetItem(name);
        if (item.IsNull()) {
            engine::Log::Error("Invalid item to spawn: " + name);
            continue;
        }
        // A missing controller type reads as an empty string, which matches none of the three
        // lists.
        const std::string type = item.BaseProperties().ItemControllerType.value_or("");
        std::vector<const ItemBase*>* list = type == kFurnitureController       ? &furniture
                                             : type == kWallFurnitureController ? &wall
                                             : type == kPlacerController        ? &placers
                                                                                : nullptr;
        // An item with a count of 3 goes into its list three times, as three pointers to the same
        // template; a count of zero or less adds nothing.
        for (int i = 0; list != nullptr && i < count; ++i) {
            list->push_back(&item);
        }
    }
    if (!placers.empty()) {
        PlaceTemplatePlacerItems(room, placers, isFree);
    }
    if (!furniture.empty()) {
        PlaceTemplateFurniture(room, furniture, isFree);
    }
    if (!wall.empty()) {
        PlaceTemplateWallFurniture(room, wall, isFree);
    }
}

// Gives each item to the first placer, in the room's order, that accepts it and is still empty. An
// item that finds none is dropped without a log.
void HouseGenerator::PlaceTemplatePlacerItems(RoomController& room,
                                              const std::vector<const ItemBase*>& items,
                                              bool isFree) {
    bool placedAny = false;
    for (const ItemBase* item : items) {
        for (InteriorPlacer* placer : room.InteriorPlacers()) {
            if (placer->Accepts(*item) && placer->IsEmpty()) {
                // PlaceItem stands left of the || so that it runs even after an earlier item has
                // set placedAny; with the operands swapped, only items up to the first success
                // would be placed. The break follows either way, so an item its placer turns down
                // is not offered to another.
                placedAny = placer->PlaceItem(*item, isFree, false) || placedAny;
                break;
            }
        }
    }
    // One message covers the whole batch, sent once all the placers are filled.
    if (placedAny) {
        GameEventsManager::Instance().Dispatch(
            GameEventChannel::InteriorPlacerUpdateEvents,
            GameEventMessage(GameEventChannel::InteriorPlacerUpdateEvents, "room_initialized"));
    }
}

// Only the first floor's grid is searched, even in a room with several floors. An item for which
// no edge placement is free is left out, and the next one is tried.
void HouseGenerator::PlaceTemplateFurniture(RoomController& room,
                                            const std::vector<const ItemBase*>& items,
                                            bool isFree) {
    const std::vector<FloorController*> floors = room.Floors();
    if (floors.empty()) {
        return;
    }
    TileSurfaceBaker* baker =
        floors.front()->Surface() != nullptr ? floors.front()->Surface()->Baker() : nullptr;
    if (baker == nullptr) {
        engine::Log::Error(kNoBaker + floors.front()->UniqueId);
        return;
    }
    for (const ItemBase* item : items) {
        auto* preview = GetPlacementTemplate<FurnitureItemPlacementTemplate>(*item);
        // No preview was taken, so there is nothing to release on this path.
        if (preview == nullptr) {
            continue;
        }
        preview->SetItem(item);
        const Vector3 c = preview->Bounds.center;
        const Vector3 e = preview->Bounds.extents;
        const Vector3 w = preview->Bounds.Size();
        // Fetched without a check at first: the grid's axes are needed to work out the item's
        // height, and the check below needs that height as its depth.
        TileGrid* grid = baker->GetGrid();
        if (grid != nullptr) {
            const float s = grid->Step();
            const Vector3 x = grid->XAxis();
            const Vector3 z = grid->ZAxis();
            const Vector3 y = grid->YAxis();
            // Cells needed along the two grid axes, from the unrotated size. An item 1.2 by 0.6 on
            // a step of 0.25 takes 5 by 3 cells, since 4.8 and 2.4 are rounded up.
            const int a = Ceil(Length(w, x) / s);
            const int b = Ceil(Length(w, z) / s);
            const float h = Length(w, y);
            // Checked anew for each item, because the items placed before it now stand in the way
            // and its height differs. The check can return null, hence the second test.
            grid = baker->Check(h, kBlockedMask);
            const std::vector<TileEdgePlacement> placements =
                grid != nullptr ? grid->EdgePlacements(a, b) : std::vector<TileEdgePlacement>{};
            if (!placements.empty()) {
                const TileEdgePlacement& pick = PickOne(placements, m_random);
                // The preview gets only the yaw of this rotation while the position below uses all
                // of it, so the two agree as long as Facing is level.
                const Quaternion q = Quaternion::LookRotation(pick.Facing, Vector3::Up());
                preview->SetYaw(q.EulerAngles().y);
                // The signs of the rectangle's row and column counts tell which way it runs from
                // its first cell, so v points diagonally from that corner into the rectangle.
                // Counts of -5 and 3 give -x + z.
                const Vector3 v = SignOf(pick.Rect.z) * x + SignOf(pick.Rect.w) * z;
                const Vector3 corner =
                    grid->GetCell(static_cast<int>(pick.Rect.x), static_cast<int>(pick.Rect.y))
                        .Center;
                // Steps back half a cell to the rectangle's outer corner, then half the item's
                // size inwards and off the floor (-y points out of the surface); q * (-c) makes up
                // for bounds not centred on the pivot. With a first cell centred at (0.05, 0,
                // 0.05), s 0.1, v (1, 0, 1), extents (0.6, 0.4, 0.3), no rotation and c zero, the
                // position is (0.6, 0.4, 0.3), so the bounds begin exactly at the corner (0, 0,
                // 0).
                const Vector3 position =
                    corner + q * (-c) + Vector3::Scale(v - y, AbsOf(q * e)) - v * (s * 0.5f);
                preview->CachedTransform().SetPosition(position);
                PlaceAtPreview<FurnitureItemPlacedController, FurnitureItemTraits>(*preview, *item,
                                                                                   isFree, room);
            }
        }
        // Released whether or not the item found a place, so the next item with the same template
        // can reuse the preview.
        ReleasePlacementTemplate(*item, preview);
    }
}

// Each item draws one wall and gets one attempt there. When that wall has no baker or no free
// rectangle, the item is left out rather than tried on another wall.
void HouseGenerator::PlaceTemplateWallFurniture(RoomController& room,
                                                const std::vector<const ItemBase*>& items,
                                                bool isFree) {
    const std::vector<WallController*> walls = room.Walls();
    for (const ItemBase* item : items) {
        // A room without walls has nowhere to hang it.
        if (walls.empty()) {
            return;
        }
        WallController* wall =
            walls[static_cast<std::size_t>(m_random.Range(0, static_cast<int>(walls.size())))];
        TileSurfaceBaker* baker = wall->Surface() != nullptr ? wall->Surface()->Baker() : nullptr;
        if (baker == nullptr) {
            engine::Log::Error(kNoBaker + wall->UniqueId);
            continue;
        }
        auto* preview = GetPlacementTemplate<WallFurnitureItemPlacementTemplate>(*item);
        if (preview == nullptr) {
            continue;
        }
        preview->SetItem(item);
        const float s = baker->Step();
        const Vector3 p = baker->Direction();
        const Vector3 c = preview->Bounds.center;
        const Vector3 e = preview->Bounds.extents;
        const Vector3 w = preview->Bounds.Size();
        // The bake rays run into the wall, so facing against them turns the item's front to the
        // room.
        const Quaternion q = Quaternion::LookRotation(-p, Vector3::Up());
        const Vector3 v = AbsOf(q * w);
        const int a = Ceil(Length(v, baker->FirstAxis()) / s);
        const int b = Ceil(Length(v, baker->SecondAxis()) / s);
        const float depth = Length(v, p);
        // The checked space is kept at least one step deep, so an item thinner than a cell, such
        // as a flat picture, is still tested against what stands before the wall.
        if (TileGrid* grid = s > 0.0f ? baker->Check(std::max(depth, s), kBlockedMask) : nullptr) {
            // All rows are open, but the columns keep clear of the first 0.8 and the last 0.4
            // along the second axis. At a step of 0.2 the band runs from column 4 to Cols() - 2.
            const std::vector<Vector4> rects =
                grid->FreeRectsIn(a, b, {0.0f, static_cast<float>(Ceil(0.8f / s))},
                                  {static_cast<float>(grid->Rows()),
                                   static_cast<float>(grid->Cols() - Ceil(0.4f / s))});
            if (!rects.empty()) {
                const Vector4& pick = PickOne(rects, m_random);
                // A cell's centre less half a step along both axes is the outer corner of the
                // rectangle.
                const Vector3 corner =
                    grid->GetCell(static_cast<int>(pick.x), static_cast<int>(pick.y)).Center -
                    (grid->XAxis() + grid->ZAxis()) * (s * 0.5f);
                // Since w is twice e, the x part comes to -e.x - c.x. This puts the corner of the
                // bounds with the greatest x and the least y and z on the grid corner, with the
                // back of the item against the wall. For c zero and e (0.5, 0.3, 0.1) the offset
                // is q * (-0.5, 0.3, 0.1).
                const Vector3 offset = q * (e - c + Vector3(-w.x, 0.0f, 0.0f));
                preview->CachedTransform().SetLocalRotation(q);
                preview->CachedTransform().SetPosition(corner + offset);
                PlaceAtPreview<WallFurnitureItemPlacedController, WallFurnitureItemTraits>(
                    *preview, *item, isFree, room);
            }
        }
        ReleasePlacementTemplate(*item, preview);
    }
}

// ---- previews ----

ToolController* HouseGenerator::TakePreview(const ItemBase& item, bool (*isKind)(ToolController&)) {
    // Tries the pool, or the cache when there is no pool, and creates a preview from the template
    // prefab only when neither gives one of the wanted kind.
    const std::string& name = item.PrefabsProperties().TemplatePrefab;
    if (m_pool != nullptr) {
        if (IPoolable* pooled = m_pool->Take(name)) {
            auto* tool = dynamic_cast<ToolController*>(pooled);
            if (tool != nullptr && isKind(*tool)) {
                tool->OnTakenFromPool();
                return tool;
            }
            // An object of another kind goes straight back under the same name, and a new preview
            // is created below.
            m_pool->Return(name, pooled, false);
        }
    } else if (auto cached = m_cache.find(name); cached != m_cache.end()) {
        // Entries are popped until one fits. Those whose object is gone or whose kind differs
        // leave the cache for good; a living one stays listed in m_made for the destructor.
        while (!cached->second.empty()) {
            engine::Handle<ToolController> tool = cached->second.back();
            cached->second.pop_back();
            if (tool && isKind(*tool)) {
                tool->Object().SetActive(true);
                tool->OnTakenFromPool();
                return tool.Get();
            }
        }
    }
    engine::SceneObject* object = AssetManager::InstantiateResource(name, nullptr);
    if (object == nullptr) {
        engine::Log::Error("Placement template " + name + " of " + item.Name() +
                           " can't be created");
        return nullptr;
    }
    ToolController* tool = nullptr;
    // A prefab can carry several tool controllers; the first one of the wanted kind is used.
    for (ToolController* candidate : object->GetComponents<ToolController>()) {
        if (isKind(*candidate)) {
            tool = candidate;
            break;
        }
    }
    if (tool == nullptr) {
        engine::Log::Error("Placement template " + name + " has no preview of its kind");
        object->GetRuntime().Destroy(object);
        return nullptr;
    }
    // Only real creations are counted and recorded. Init runs once here, while OnTakenFromPool
    // runs each time a preview is handed out, so a reused preview is not initialised again.
    ++m_previewsCreated;
    m_made.emplace_back(tool);
    tool->Init();
    tool->OnTakenFromPool();
    return tool;
}

// The item must be the one the preview was taken for, because its template name is the key under
// which TakePreview looks again. A null preview is accepted and ignored.
void HouseGenerator::ReleasePlacementTemplate(const ItemBase& item, ToolController* preview) {
    if (preview == nullptr) {
        return;
    }
    const std::string& name = item.PrefabsProperties().TemplatePrefab;
    if (m_pool != nullptr) {
        m_pool->Return(name, preview, false);
        return;
    }
    preview->Object().SetActive(false);
    m_cache[name].emplace_back(preview);
}

// ---- mess ----

void HouseGenerator::BlockUsed(TileGrid& grid) const {
    // A check rewrites the Blocked flags from physics alone, so these marks have to be set again
    // after each one. Rectangles are half-open in both directions, cells outside the grid are
    // skipped, and the flat index runs row by row.
    for (const Vector4& rect : m_used) {
        for (int row = static_cast<int>(rect.x); row < static_cast<int>(rect.x + rect.z); ++row) {
            for (int col = static_cast<int>(rect.y); col < static_cast<int>(rect.y + rect.w);
                 ++col) {
                if (row >= 0 && row < grid.Rows() && col >= 0 && col < grid.Cols()) {
                    grid.SetBlocked(row * grid.Cols() + col, true);
                }
            }
        }
    }
}

void HouseGenerator::GenerateMess(RoomController& room, const std::string& garbageType, float dirt,
                                  float garbage, bool canCreateHoles) {
    // The lists were emptied when the room was set up fresh; a room generated twice keeps the
    // objects of both runs in its lists, so none lies in the scene uncounted.
    for (WallController* wall : room.Walls()) {
        InteractiveSurface* surface = wall->Surface();
        TileSurfaceBaker* baker = surface != nullptr ? surface->Baker() : nullptr;
        engine::MeshFilter* mesh = surface != nullptr ? surface->MeshFilter() : nullptr;
        // The surface's steps share its checks: a step's first check starts from the last one.
        std::optional<TileRechecks> checks;
        // A surface without a baker still goes through the steps, which log it when there is mess
        // to place.
        if (baker != nullptr) {
            checks.emplace(*baker, m_fullChecks);
        }
        SpawnDirtDecals(room, wall->UniqueId, baker, mesh, dirt, checks ? &*checks : nullptr);
        // Holes need the surface itself as parent and as keeper of its list of holes, so a wall
        // without one is skipped here.
        if (canCreateHoles && surface != nullptr) {
            SpawnWallHoles(room, *surface, wall->UniqueId, baker, dirt,
                           checks ? &*checks : nullptr);
        }
    }
    for (FloorController* floor : room.Floors()) {
        InteractiveSurface* surface = floor->Surface();
        TileSurfaceBaker* baker = surface != nullptr ? surface->Baker() : nullptr;
        std::optional<TileRechecks> checks;
        if (baker != nullptr) {
            checks.emplace(*baker, m_fullChecks);
        }
        SpawnDirtDecals(room, floor->UniqueId, baker,
                        surface != nullptr ? surface->MeshFilter() : nullptr, dirt,
                        checks ? &*checks : nullptr);
        SpawnGarbageHeaps(room, baker, garbage, checks ? &*checks : nullptr);
    }
    const std::vector<FloorController*> floors = room.Floors();
    const std::vector<CeilingController*> ceilings = room.Ceilings();
    // Loose garbage is spread once per room, in the space between the first floor and the first
    // ceiling.
    if (!floors.empty() && !ceilings.empty()) {
        SpawnRoomGarbage(room, floors.front(), ceilings.front(), garbage, garbageType);
    }
    // Started even when no mess was made, so whoever waits for the message gets it for a tidy room
    // too.
    room.StartRoutine(SendSaveEventAfterDelay());
}

void HouseGenerator::SpawnDirtDecals(RoomController& room, const std::string& surfaceId,
                                     TileSurfaceBaker* baker, engine::MeshFilter* meshFilter,
                                     float dirt, TileRechecks* shared) {
    if (dirt <= 0.0f) {
        return;
    }
    if (baker == nullptr) {
        engine::Log::Error(kNoBaker + surfaceId);
        return;
    }
    // A decal's collider is a thin mesh over its surface: the check after each asks physics
    // again only near it.
    std::optional<TileRechecks> own;
    // own is declared outside this line because the reference may point into it, and it must live
    // as long as the loop below uses checks.
    TileRechecks& checks = shared != nullptr ? *shared : own.emplace(*baker, m_fullChecks);
    TileGrid* grid = checks.Check(0.0f, 0.25f, kDirtMask);
    if (grid == nullptr) {
        return;
    }
    // The rectangles in m_used are cell indices of one grid, so none may carry over from another
    // surface or step.
    m_used.clear();
    const float s = grid->Step();
    // Grows with area and dirt, but is at least 1 once there is any dirt: an area of 20 at dirt
    // 0.5 gives 4 spots, an area of 2 gives 0.4, raised to 1.
    const int count = std::max(1, static_cast<int>(std::floor(grid->Area() * 0.4f * dirt)));
    const int k = Ceil(0.3f / s);
    engine::Transform* parent = &baker->GetTransform();
    for (int i = 0; i < count && grid != nullptr; ++i) {
        BlockUsed(*grid);
        const std::optional<Vector4> free = PickFreeRect(*grid, k, m_random);
        // All spots need the same block size, so once no block is free another pass could not do
        // better and the loop ends.
        if (!free) {
            break;
        }
        const Vector4 pick = *free;
        // The upper end is exclusive, so the names run from Dirt1 to Dirt5.
        const std::string name = "Dirt" + std::to_string(m_random.Range(1, 6)) + "DecalPrefab";
        const Vector3 forward = -grid->YAxis();
        const float degrees = static_cast<float>(m_random.Range(0, 360));
        // The right-hand factor applies first: the decal is turned to face out of the surface,
        // then spun about that same axis by a whole number of degrees.
        const Quaternion rotation =
            Quaternion::AngleAxis(degrees, forward) * FacingForward(forward);
        const float scale = m_random.Range(0.8f, 1.25f);
        DirtySpot* spot = SpawnDirtySpot(name, parent, MiddleCell(*grid, pick).Center,
                                         LocalEuler(parent, rotation), Vector3(scale), surfaceId,
                                         room.UniqueId());
        if (spot != nullptr) {
            BuildDecal(*spot, meshFilter, m_random);
            // The record keeps the pose the spot got before its decal was built.
            room.AddDirtySpot(spot);
            checks.Added(spot->Object());
        }
        // Runs even when no spot came of it, so a prefab that fails does not draw the same cells
        // again.
        Use(pick);
        grid = checks.Check(0.0f, baker->Offset(), kDirtMask);
    }
    m_used.clear();
}

void HouseGenerator::SpawnWallHoles(RoomController& room, InteractiveSurface& surface,
                                    const std::string& surfaceId, TileSurfaceBaker* baker,
                                    float dirt, TileRechecks* shared) {
    if (dirt <= 0.0f) {
        return;
    }
    // The chance is the cube of the dirt, so holes are rare in cleaner rooms: dirt 0.5 gives
    // 0.125, one wall in eight on average.
    if (m_random.Value() >= dirt * dirt * dirt) {
        return;
    }
    if (baker == nullptr) {
        engine::Log::Error(kNoBaker + surfaceId);
        return;
    }
    // One or two holes, as the upper end is exclusive.
    const int count = m_random.Range(1, 3);
    std::optional<TileRechecks> own;
    TileRechecks& checks = shared != nullptr ? *shared : own.emplace(*baker, m_fullChecks);
    TileGrid* grid = checks.Check(0.0f, 0.25f, kBlockedMask);
    m_used.clear();
    std::vector<WallHole*> holes;
    for (int i = 0; i < count && grid != nullptr; ++i) {
        BlockUsed(*grid);
        // A hole needs a square block at least 0.5 wide: 3 cells at a step of 0.2.
        const int k = Ceil(0.5f / grid->Step());
        const std::optional<Vector4> free = PickFreeRect(*grid, k, m_random);
        if (!free) {
            break;
        }
        const Vector4 pick = *free;
        const std::string name = "WallHole" + std::to_string(m_random.Range(1, 4));
        const Quaternion rotation = FacingForward(-grid->YAxis());
        WallHole* hole =
            SpawnWallHole(name, &surface.GetTransform(), MiddleCell(*grid, pick).Center,
                          LocalEuler(&surface.GetTransform(), rotation), surfaceId);
        if (hole != nullptr) {
            BuildDecal(*hole, surface.MeshFilter(), m_random);
            holes.push_back(hole);
            checks.Changed(hole->Object());
        }
        Use(pick);
        grid = checks.Check(0.0f, baker->Offset(), kBlockedMask);
    }
    m_used.clear();
    if (!holes.empty()) {
        // The old holes are copied before the room gets the new ones, so SetHoles receives the old
        // followed by the new whatever AddWallHoles does to the surface. With no new hole the
        // surface's list is left alone.
        std::vector<WallHole*> all = surface.Holes();
        all.insert(all.end(), holes.begin(), holes.end());
        room.AddWallHoles(surface, holes);
        surface.SetHoles(all);
    }
}

// Checks the grid once and lists all free blocks, instead of checking again after each object as
// the dirt and hole steps do; heaps are kept apart by striking blocks from the list.
void HouseGenerator::SpawnGarbageHeaps(RoomController& room, TileSurfaceBaker* floorBaker,
                                       float garbage, TileRechecks* shared) {
    if (garbage <= 0.0f) {
        return;
    }
    if (floorBaker == nullptr) {
        engine::Log::Error(kNoFloorBaker);
        return;
    }
    std::optional<TileRechecks> own;
    TileRechecks& checks = shared != nullptr ? *shared : own.emplace(*floorBaker, m_fullChecks);
    TileGrid* grid = checks.Check(0.0f, 0.25f, kHeapMask);
    if (grid == nullptr) {
        return;
    }
    // Rounded up, so a small positive amount still asks for one heap: an area of 20 at garbage 0.5
    // gives 0.9, hence 1.
    const int count = Ceil(grid->Area() * 0.09f * garbage);
    const int k = Ceil(1.5f / grid->Step());
    std::vector<Vector4> rects = grid->FreeRects(k, k);
    for (int i = 0; i < count && !rects.empty(); ++i) {
        // Copied, not referenced, since the erase below moves the elements of rects. The pick
        // overlaps itself and so is removed too, which makes the list shrink on each pass.
        const Vector4 pick = PickOne(rects, m_random);
        // Heaps keep apart: no later heap takes a rectangle that shares cells with this one.
        std::erase_if(rects, [&pick](const Vector4& rect) { return RectsOverlap(rect, pick); });
        const Vector3 up = -grid->YAxis();
        const float degrees = static_cast<float>(m_random.Range(0, 360));
        // Tilts the heap so that its up points out of the floor, then spins it about that
        // direction.
        const Quaternion rotation =
            Quaternion::AngleAxis(degrees, up) * Quaternion::FromToRotation(Vector3::Up(), up);
        engine::Transform* parent = &floorBaker->GetTransform();
        if (GarbageItem* heap =
                SpawnGarbage("GarbageHeapPrefab", parent, MiddleCell(*grid, pick).Center,
                             LocalEuler(parent, rotation), room.UniqueId())) {
            room.AddGarbage(heap);
            checks.Added(heap->Object());
        }
    }
}

// Places each piece in free space just under the ceiling. A piece is created first, because its
// size decides both the space to check and the number of cells it needs.
void HouseGenerator::SpawnRoomGarbage(RoomController& room, FloorController* floor,
                                      CeilingController* ceiling, float garbage,
                                      const std::string& garbageType) {
    if (garbage <= 0.0f || floor == nullptr || ceiling == nullptr) {
        return;
    }
    TileSurfaceBaker* floorBaker =
        floor->Surface() != nullptr ? floor->Surface()->Baker() : nullptr;
    TileSurfaceBaker* ceilingBaker =
        ceiling->Surface() != nullptr ? ceiling->Surface()->Baker() : nullptr;
    if (floorBaker == nullptr) {
        engine::Log::Error(kNoFloorBaker);
        return;
    }
    if (ceilingBaker == nullptr) {
        engine::Log::Error(kNoBaker + ceiling->UniqueId);
        return;
    }
    const Vector3 p = floorBaker->Direction();
    // The distance between the two surfaces along the floor's ray direction only; a sideways shift
    // between their centres does not count.
    const float height = Length(p, ceilingBaker->Bounds().center - floorBaker->Bounds().center);
    TileGrid* grid = floorBaker->GetGrid();
    if (grid == nullptr) {
        return;
    }
    const float s = grid->Step();
    const int count = std::max(1, static_cast<int>(std::floor(grid->Area() * 0.8f * garbage)));
    // Each size of garbage has its own checked space; a check of a size seen before asks physics
    // again only near the garbage placed since.
    TileRechecks checks(*floorBaker, m_fullChecks);
    for (int i = 0; i < count; ++i) {
        const std::string name = PickGarbageResource(garbageType);
        engine::SceneObject* object = AssetManager::InstantiateKeepPose(name, &room.GetTransform());
        GarbageItem* item = object != nullptr ? object->GetComponent<GarbageItem>() : nullptr;
        if (item == nullptr) {
            engine::Log::Error("Garbage " + name + " can't be created; skipped");
            if (object != nullptr) {
                // Reported before Destroy, while the object can still be examined.
                checks.Changed(*object);
                object->GetRuntime().Destroy(object);
            }
            continue;
        }
        // The diagonal of the bounds is the longest the piece can be in any direction, so a space
        // this wide takes it at whatever rotation is drawn later. Bounds of 0.3 by 0.4 by 0 give
        // 0.5, which is 3 cells at a step of 0.2.
        const float z = item->Bounds.Size().Magnitude();
        const int k = Ceil(z / s);
        // The object sits on layer 2 while its own space is checked.
        const int layer = object->Layer();
        object->SetLayerRecursively(2);
        // The checked space begins this far off the floor and is as deep as the piece: with a
        // height of 2.7 and z of 0.5 it begins at 2.1.
        grid = checks.Check(height - z - 0.1f, z, kBlockedMask);
        // Put back before the result is looked at, so both outcomes below find the piece on its
        // own layer.
        object->SetLayerRecursively(layer);
        const std::optional<Vector4> free =
            grid != nullptr ? PickFreeRect(*grid, k, m_random) : std::nullopt;
        if (!free) {
            checks.Changed(*object);
            object->GetRuntime().Destroy(object);
            // Goes on rather than stopping, since the next piece may be smaller and still fit.
            continue;
        }
        const Vector4& pick = *free;
        const Quaternion rotation = m_random.RotationUniform();
        // Lifts the middle cell's centre by height - z / 2, which is 2.45 for a height of 2.7 and
        // z of 0.5, then takes off the rotated bounds centre so that the middle of the piece, not
        // its pivot, lands there.
        const Vector3 position = MiddleCell(*grid, pick).Center -
                                 grid->YAxis() * (height - z * 0.5f) -
                                 rotation * item->Bounds.center;
        object->GetTransform().SetPositionAndRotation(position, rotation);
        item->InitNew(name, room.UniqueId());
        room.AddGarbage(item);
        // Reported last, with the piece at its final pose, so the next check sees the space it now
        // fills.
        checks.Changed(*object);
    }
}

// The draw runs from 0 to 8, so default stands for 8 alone and the nine outcomes of either list
// are equally likely. A type other than the one tested, an empty one included, gets the general
// list.
std::string HouseGenerator::PickGarbageResource(const std::string& garbageType) {
    const int draw = m_random.Range(0, 9);
    // Costs a second draw. last itself is not reached, as the upper end is exclusive: a last of 3
    // gives 1 or 2.
    const auto numbered = [this](const char* head, int last) {
        return std::string(head) + std::to_string(m_random.Range(1, last)) + "Prefab";
    };
    if (garbageType == "car_service_garbage") {
        switch (draw) {
            case 0:
                return "GarbageGearBoxPrefab";
            case 1:
                return "GarbageCarShockAbsorberPrefab";
            case 2:
                return numbered("GarbageCardboardBox", 3);
            case 3:
                return "GarbageCardanShaftPrefab";
            case 4:
                return "GarbageBusPrefab";
            case 5:
                return numbered("GarbageBarrel", 3);
            case 6:
                return "GarbageWokPrefab";
            case 7:
                return "GarbageGlassfulPrefab";
            default:
                return "GarbageBagePrefab";
        }
    }
    switch (draw) {
        case 0:
            return "GarbageBoxPizzaPrefab";
        case 1:
            return numbered("GarbageGlassBottle", 7);
        case 2:
            return numbered("GarbageCardboardBox", 3);
        case 3:
            return "GarbageBottlePrefab";
        case 4:
            return "GarbageGlassfulPrefab";
        case 5:
            return "GarbageJuisePrefab";
        case 6:
            return "GarbageMilkPrefab";
        case 7:
            return "GarbageWokPrefab";
        default:
            return "GarbageBagePrefab";
    }
}

}  // namespace game
