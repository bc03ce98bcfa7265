#pragma once

#include <string>
#include <vector>

#include "core/data/ItemTemplates.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "house/records/ItemSaveRecords.h"

// Stand-ins for the placed items and rooms that lights and switches sit on, in the shape of the
// placed items' own interfaces, with only what the lights rely on: a placed item collects the
// add-on components of its kind on its own object at set-up, calls Init(itself) on each, then
// OnPlaced (Init: a new item) or OnLoaded (Load: a restored one); MoveTo calls OnMoved; Sell
// calls OnRemoved before the object is destroyed. A room item knows its room (held weakly), the
// backyard item none. They live in their own namespace so that the real placed items replace
// them by dropping the "standin::" prefix where the lights name them.

namespace game::standin {

// A room as the placed items see it.
class IItemRoom {
public:
    virtual ~IItemRoom() = default;
    virtual std::string UniqueId() const = 0;
};

// The add-on interface of the placed-item kind Controller.
template <class Controller>
class IPlacedItemComponent {
public:
    virtual ~IPlacedItemComponent() = default;
    virtual void Init(Controller& controller) = 0;
    virtual void OnPlaced() = 0;
    virtual void OnMoved() = 0;
    virtual void OnLoaded() = 0;
    virtual void OnRemoved() = 0;
};

class FurnitureItemPlacedController;
class WallFurnitureItemPlacedController;
class CeilingItemPlacedController;
class SurfacePlacingItemPlacedController;
class BackyardItemPlacedController;

class IFurnitureItemComponent : public IPlacedItemComponent<FurnitureItemPlacedController> {};
class IWallFurnitureItemComponent : public IPlacedItemComponent<WallFurnitureItemPlacedController> {
};
class ICeilingItemComponent : public IPlacedItemComponent<CeilingItemPlacedController> {};
class ISurfacePlacingItemComponent
    : public IPlacedItemComponent<SurfacePlacingItemPlacedController> {};
class IBackyardItemComponent : public IPlacedItemComponent<BackyardItemPlacedController> {};

template <class Self, class AddOn>
class PlacedItemBase : public engine::Component {
protected:
    void SetUp() {
        m_addOns.clear();
        for (AddOn* addOn : Object().template GetComponents<AddOn>()) {
            m_addOns.emplace_back(addOn);
        }
        ForEachAddOn([this](AddOn& addOn) { addOn.Init(static_cast<Self&>(*this)); });
    }
    template <class Visit>
    void ForEachAddOn(Visit visit) {
        for (const engine::Handle<AddOn>& addOn : m_addOns) {
            if (AddOn* live = addOn.Get()) {
                visit(*live);
            }
        }
    }
    void SetPose(const engine::Vector3& position, const engine::Vector3& eulerAngles) {
        GetTransform().SetPosition(position);
        GetTransform().SetEulerAngles(eulerAngles);
    }
    bool SellAndDestroy() {
        ForEachAddOn([](AddOn& addOn) { addOn.OnRemoved(); });
        GetRuntime().Destroy(&Object());
        return true;
    }

private:
    std::vector<engine::Handle<AddOn>> m_addOns;
};

template <class Self, class AddOn, class SaveModel>
class RoomPlacedItem : public PlacedItemBase<Self, AddOn> {
public:
    void Init(const ItemBase&, bool, IItemRoom* room) {
        m_room.Reset(room);
        this->SetUp();
        this->ForEachAddOn([](AddOn& addOn) { addOn.OnPlaced(); });
    }
    void Load(const SaveModel& record, IItemRoom* room) {
        m_room.Reset(room);
        this->SetUp();
        this->SetPose(record.Position, record.Rotation);
        this->ForEachAddOn([](AddOn& addOn) { addOn.OnLoaded(); });
    }
    // The room, or nullptr for none (also once the room is destroyed).
    IItemRoom* ParentRoomController() const { return m_room.Get(); }
    void MoveTo(const engine::Vector3& position, const engine::Vector3& eulerAngles,
                IItemRoom* room) {
        this->SetPose(position, eulerAngles);
        m_room.Reset(room);
        this->ForEachAddOn([](AddOn& addOn) { addOn.OnMoved(); });
    }
    bool Sell() { return this->SellAndDestroy(); }

private:
    engine::Handle<IItemRoom> m_room;
};

class FurnitureItemPlacedController
    : public RoomPlacedItem<FurnitureItemPlacedController, IFurnitureItemComponent,
                            FurnitureItemSaveModel> {};
class WallFurnitureItemPlacedController
    : public RoomPlacedItem<WallFurnitureItemPlacedController, IWallFurnitureItemComponent,
                            WallFurnitureItemSaveModel> {};
class CeilingItemPlacedController
    : public RoomPlacedItem<CeilingItemPlacedController, ICeilingItemComponent,
                            CeilingItemSaveModel> {};
class SurfacePlacingItemPlacedController
    : public RoomPlacedItem<SurfacePlacingItemPlacedController, ISurfacePlacingItemComponent,
                            SurfacePlacingItemSaveModel> {};

class BackyardItemPlacedController
    : public PlacedItemBase<BackyardItemPlacedController, IBackyardItemComponent> {
public:
    void Init(const ItemBase&, bool) {
        SetUp();
        ForEachAddOn([](IBackyardItemComponent& addOn) { addOn.OnPlaced(); });
    }
    void Load(const BackyardItemSaveModel& record) {
        SetUp();
        SetPose(record.Position, record.Rotation);
        ForEachAddOn([](IBackyardItemComponent& addOn) { addOn.OnLoaded(); });
    }
    void MoveTo(const engine::Vector3& position, const engine::Vector3& eulerAngles) {
        SetPose(position, eulerAngles);
        ForEachAddOn([](IBackyardItemComponent& addOn) { addOn.OnMoved(); });
    }
    bool Sell() { return SellAndDestroy(); }
};

}  // namespace game::standin
