#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/data/ItemTemplates.h"
#include "core/events/GameEvents.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "house/items/ItemRoom.h"
#include "house/records/HouseSaveRecords.h"
#include "house/surfaces/PieceControllers.h"

namespace engine {
class MeshFilter;
}  // namespace engine

namespace game {

class DirtySpot;
class GarbageItem;
class InteractiveSurface;
class InteriorPlacer;
class WallHole;

// One room of a house: its walls, floors and ceilings, the dirt, holes and garbage lying in it
// and its door and window slots, with the counts that cleaning, valuation and work tasks read.
//
// The pieces are the wall, floor and ceiling controllers below the room's object, in scene
// order. Mess objects and slots are held weakly: one destroyed without its message simply stops
// counting. Garbage is kept under the room's own object (a heap made under a floor is moved
// there with its world pose), so that the local rotation its record keeps is the one it is
// restored with.
class RoomController : public engine::Component, public IGameEventListener, public IItemRoom {
public:
    // Default doors and windows for rooms stored before they had them: placer type, item.
    struct DefaultPlacerItem {
        const char* placerType;
        const char* item;
        bool garage;
    };
    static constexpr DefaultPlacerItem kDefaultPlacerItems[] = {
        {"single_door", "single_door_7", false},
        {"small_window", "single_window_1", false},
        {"window", "window_double_1", false},
        {"double_door", "double_door_1", false},
        {"garage_door_small", "garagedoor_small_white", true},
        {"garage_door_big", "garagedoor_big_white", true},
    };

    // The room's id, set in the scene ("UniqueId"); room templates and item records name it.
    std::string UniqueId() const override { return m_uniqueId; }

    // The live pieces, in scene order.
    std::vector<WallController*> Walls() const { return Live(m_walls); }
    std::vector<FloorController*> Floors() const { return Live(m_floors); }
    std::vector<CeilingController*> Ceilings() const { return Live(m_ceilings); }

    // A room without a record: every piece keeps its scene finish; no mess.
    void InitFresh();
    void Load(const RoomSaveModel& record);
    const RoomSaveModel& BuildSaveModel();
    void Teardown();
    // Listens on HouseEvents and takes every active slot below the room as its own.
    void CollectInteriorPlacers();

    // The first wall, then floor, then ceiling with that id gets the item, without an event.
    void ApplySurfaceItem(const std::string& surfaceId, const ItemBase& item);

    int GarbageCount() const;
    int DirtCount() const;
    // Puttied holes count until a finish on their wall removes them.
    int HoleCount() const;
    // Destroys every garbage object of the room; raises nothing (the caller marks the house).
    void RemoveAllGarbage();
    // Destroys every dirt spot, then every hole of every wall (each announced by its wall).
    void RemoveAllDirt();
    // The mean comfort of the room's finishes over all of its pieces; a piece without a finish
    // adds nothing and is logged as a warning. A room without pieces has comfort 0.
    float Comfort() const;

    // Joins a mess object made for this room (by generation or a tool) to the room's lists.
    void AddDirtySpot(DirtySpot* spot);
    void AddWallHoles(InteractiveSurface& surface, const std::vector<WallHole*>& holes);
    void AddGarbage(GarbageItem* garbage);

    std::vector<DirtySpot*> DirtySpots() const;
    std::vector<WallHole*> WallHoles() const;
    std::vector<GarbageItem*> Garbage() const;
    std::vector<InteriorPlacer*> InteriorPlacers() const;
    const std::optional<RoomSaveModel>& SaveModel() const { return m_saveModel; }

    void OnGameEvent(const GameEventMessage& message) override;
    void ReadFields(const engine::Json& fields) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void CollectPieces();
    void Subscribe();
    void Unsubscribe();
    void RestoreDirtySpot(const DirtySpotSaveModel& record, engine::MeshFilter* meshFilter);
    void RestoreWallHoles(const std::vector<const WallHoleSaveModel*>& records,
                          InteractiveSurface& surface);
    void RestoreGarbage(const GarbageSaveModel& record);
    void PlaceDefaultPlacerItems(bool garage);

    template <class T>
    static std::vector<T*> Live(const std::vector<engine::Handle<T>>& handles) {
        std::vector<T*> live;
        for (const engine::Handle<T>& handle : handles) {
            if (handle) {
                live.push_back(handle.Get());
            }
        }
        return live;
    }

    std::vector<engine::Handle<WallController>> m_walls;
    std::vector<engine::Handle<FloorController>> m_floors;
    std::vector<engine::Handle<CeilingController>> m_ceilings;
    bool m_piecesCollected = false;
    std::vector<engine::Handle<DirtySpot>> m_dirtySpots;
    std::vector<engine::Handle<WallHole>> m_holes;
    std::vector<engine::Handle<GarbageItem>> m_garbage;
    std::vector<engine::Handle<InteriorPlacer>> m_placers;
    std::string m_uniqueId;
    std::optional<RoomSaveModel> m_saveModel;
    bool m_subscribed = false;
};

}  // namespace game
