#pragma once

#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Runtime.h"

// Stand-ins for the placed items and rooms that lights and switches sit on, with the contract
// the lights rely on and nothing more: a placed item collects the add-on components on its own
// object at set-up, calls Init(itself) on each, then OnPlaced (a new item) or OnLoaded (a
// restored one); a move calls OnMoved, a sale OnRemoved before the object is destroyed; the item
// knows the room it stands in (the backyard item none). They live in their own namespace so that
// the real placed items and rooms replace them by changing the names the lights use.

namespace game::standin {

// A room as lights see it: its unique id.
class RoomController : public engine::Component {
public:
    std::string UniqueId;
};

// The add-on interface of the placed-item kind Controller.
template <class Controller>
class IPlacedItemAddOn {
public:
    virtual ~IPlacedItemAddOn() = default;
    virtual void Init(Controller* controller) = 0;
    virtual void OnPlaced() = 0;
    virtual void OnMoved() = 0;
    virtual void OnLoaded() = 0;
    virtual void OnRemoved() = 0;
};

template <class Self>
class PlacedItem : public engine::Component {
public:
    using AddOn = IPlacedItemAddOn<Self>;

    RoomController* ParentRoomController() const { return m_room.Get(); }
    void SetParentRoomController(RoomController* room) { m_room.Reset(room); }

    void Init(RoomController* room) {
        SetParentRoomController(room);
        SetUp();
        ForEachAddOn([](AddOn& addOn) { addOn.OnPlaced(); });
    }
    void Load(RoomController* room) {
        SetParentRoomController(room);
        SetUp();
        ForEachAddOn([](AddOn& addOn) { addOn.OnLoaded(); });
    }
    void MoveTo(const engine::Vector3& position, const engine::Vector3& eulerAngles,
                RoomController* room) {
        GetTransform().SetPosition(position);
        GetTransform().SetEulerAngles(eulerAngles);
        SetParentRoomController(room);
        ForEachAddOn([](AddOn& addOn) { addOn.OnMoved(); });
    }
    bool Sell() {
        ForEachAddOn([](AddOn& addOn) { addOn.OnRemoved(); });
        GetRuntime().Destroy(&Object());
        return true;
    }

private:
    void SetUp() {
        m_addOns.clear();
        for (AddOn* addOn : Object().GetComponents<AddOn>()) {
            m_addOns.emplace_back(addOn);
        }
        ForEachAddOn([this](AddOn& addOn) { addOn.Init(static_cast<Self*>(this)); });
    }
    template <class Visit>
    void ForEachAddOn(Visit visit) {
        for (const engine::Handle<AddOn>& addOn : m_addOns) {
            if (AddOn* live = addOn.Get()) {
                visit(*live);
            }
        }
    }

    engine::Handle<RoomController> m_room;
    std::vector<engine::Handle<AddOn>> m_addOns;
};

class FurnitureItemPlacedController : public PlacedItem<FurnitureItemPlacedController> {};
class WallFurnitureItemPlacedController : public PlacedItem<WallFurnitureItemPlacedController> {};
class CeilingItemPlacedController : public PlacedItem<CeilingItemPlacedController> {};
class SurfacePlacingItemPlacedController : public PlacedItem<SurfacePlacingItemPlacedController> {};
// Stands in no room: its room stays none.
class BackyardItemPlacedController : public PlacedItem<BackyardItemPlacedController> {};

using IFurnitureItemComponent = IPlacedItemAddOn<FurnitureItemPlacedController>;
using IWallFurnitureItemComponent = IPlacedItemAddOn<WallFurnitureItemPlacedController>;
using ICeilingItemComponent = IPlacedItemAddOn<CeilingItemPlacedController>;
using ISurfacePlacingItemComponent = IPlacedItemAddOn<SurfacePlacingItemPlacedController>;
using IBackyardItemComponent = IPlacedItemAddOn<BackyardItemPlacedController>;

}  // namespace game::standin
