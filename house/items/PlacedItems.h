#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/events/EventMessages.h"
#include "core/events/GameEvents.h"
#include "engine/Runtime.h"
#include "house/items/ItemRoom.h"
#include "house/items/MovablePlacedItem.h"
#include "house/previews/PreviewContracts.h"
#include "house/records/ItemSaveRecords.h"

// The placed items that stand in rooms: furniture on floors, wall furniture, ceiling items and
// surface-placing items (on floors or on top of other items). Each is a component on the root of
// the item's resource object, set up once by Init (placed new) or Load (restored from its
// record). It belongs to a room or to none, and announces moves and sales: the kind's typed
// update message on its update channel (its manager keeps its list from those) and the room
// changes on HouseEvents.
//
// Add-on components on the same object (lights, switches, pet furniture) implement the kind's
// add-on interface and hear the item's Init, placement, move, load and removal. The item holds
// them weakly: one destroyed without hearing its removal is simply skipped.

namespace game {

class FurnitureItemPlacedController;
class WallFurnitureItemPlacedController;
class CeilingItemPlacedController;
class SurfacePlacingItemPlacedController;

class IFurnitureItemComponent : public IPlacedItemComponent<FurnitureItemPlacedController> {};
class IWallFurnitureItemComponent : public IPlacedItemComponent<WallFurnitureItemPlacedController> {
};
class ICeilingItemComponent : public IPlacedItemComponent<CeilingItemPlacedController> {};
class ISurfacePlacingItemComponent
    : public IPlacedItemComponent<SurfacePlacingItemPlacedController> {};

// A room controller is the items' room; defined where the room's header can be read, so that
// this header needs none of the house model.
IItemRoom* ItemRoomOf(RoomController* room);
// The room controller behind an item room; nullptr for none or another kind of room.
RoomController* RoomControllerOf(IItemRoom* room);

// A movable placed item that stands in a room. Traits name the kind: Self, AddOn, SaveModel,
// Message, UpdateType, kChannel, kMoveMessage, kKind. The previews create and move it through
// its IPreviewPlacedItem side.
template <class Traits>
class RoomPlacedItem : public MovablePlacedItem, public IPreviewPlacedItem {
public:
    using AddOn = typename Traits::AddOn;
    using SaveModel = typename Traits::SaveModel;
    using UpdateType = typename Traits::UpdateType;

    // A newly placed item; no event is sent (the placing code announces it).
    virtual void Init(const ItemBase& item, bool isFree, IItemRoom* room) {
        SetMainItem(item);
        m_room.Reset(room);
        SetUp();
        SetFree(isFree);
        NotifyAddOns(PlacedItemStage::Placed);
    }
    // An item restored from its record, which it keeps as its save record.
    virtual void Load(const SaveModel& record, IItemRoom* room) {
        m_record = record;
        SetMainItem(record.Item.Template());
        m_room.Reset(room);
        SetUp();
        SetFree(record.IsFree);
        SetPose(record.Position, record.Rotation);
        NotifyAddOns(PlacedItemStage::Loaded);
    }
    // Fills the save record with the item's state and pose. The item is set only when the
    // record is first made.
    virtual SaveModel& Record() {
        if (!m_record) {
            m_record.emplace();
            m_record->Item = MainItem();
        }
        m_record->IsFree = IsFree();
        m_record->ParentRoomId = RoomIdOf(ParentRoomController());
        m_record->Position = GetTransform().Position();
        m_record->Rotation = GetTransform().EulerAngles();
        return *m_record;
    }

    // The room, or nullptr for none (also once the room is destroyed).
    IItemRoom* ParentRoomController() const { return m_room.Get(); }
    void SetParentRoomController(IItemRoom* room) { m_room.Reset(room); }

    // Ends a move at a new world position and rotation, in room.
    void MoveTo(const engine::Vector3& position, const engine::Vector3& eulerAngles,
                IItemRoom* room) {
        SetPose(position, eulerAngles);
        IItemRoom* old = ParentRoomController();
        if (room != old) {
            const std::string oldId = RoomIdOf(old);
            const std::string newId = RoomIdOf(room);
            m_room.Reset(room);
            SendHouseEvent("ItemMovedToOtherRoom", oldId);
            SendHouseEvent("ItemMovedToCurrentRoom", newId);
        }
        SendUpdate(UpdateType::Moved);
        ExitMoveMode();
        NotifyAddOns(PlacedItemStage::Moved);
    }

    PlacedItemKind PlacedKind() const override { return Traits::kKind; }
    RoomController* SupportRoom() const override {
        return RoomControllerOf(ParentRoomController());
    }
    const ItemBase& PlacedMainItem() const override { return MainItem(); }
    void InitPlaced(const ItemBase& item, bool isFree, RoomController* room) override {
        Init(item, isFree, ItemRoomOf(room));
    }
    void MoveToPose(const engine::Vector3& position, const engine::Vector3& eulerAngles,
                    RoomController* room) override {
        MoveTo(position, eulerAngles, ItemRoomOf(room));
    }
    void AnnouncePlaced() override { SendUpdate(UpdateType::Placed); }
    std::string ParentRoomId() const override { return RoomIdOf(ParentRoomController()); }

    // Announces the removal, tells the add-ons and destroys the item; always true.
    bool Sell() override {
        const std::string roomId = RoomIdOf(ParentRoomController());
        SendUpdate(UpdateType::Removed);
        SendHouseEvent("ItemRemoved", roomId);
        NotifyAddOns(PlacedItemStage::Removed);
        if (IsAlive()) {
            GetRuntime().Destroy(&Object());
        }
        return true;
    }

    // The add-ons still alive.
    std::size_t AddOnCount() const {
        std::size_t count = 0;
        ForEachLiveAddOn(m_addOns, [&count](AddOn&) { ++count; });
        return count;
    }

protected:
    std::string_view MoveMessage() const override { return Traits::kMoveMessage; }

    void CollectAddOns() override {
        m_addOns.clear();
        for (AddOn* addOn : Object().template GetComponents<AddOn>()) {
            m_addOns.emplace_back(addOn);
        }
        auto& self = static_cast<typename Traits::Self&>(*this);
        ForEachLiveAddOn(m_addOns, [&self](AddOn& addOn) { addOn.Init(self); });
    }

    void NotifyAddOns(PlacedItemStage stage) override {
        ForEachLiveAddOn(m_addOns, [stage](AddOn& addOn) { NotifyAddOn(addOn, stage); });
    }

private:
    void SendUpdate(UpdateType type) {
        GameEventsManager::Instance().Dispatch(
            Traits::kChannel,
            typename Traits::Message(&static_cast<typename Traits::Self&>(*this), type));
    }
    static void SendHouseEvent(const char* name, const std::string& roomId) {
        GameEventsManager::Instance().Dispatch(
            GameEventChannel::HouseEvents,
            GameEventMessage(GameEventChannel::HouseEvents, std::string(name), roomId));
    }

    engine::Handle<IItemRoom> m_room;
    std::optional<SaveModel> m_record;
    std::vector<engine::Handle<AddOn>> m_addOns;
};

struct FurnitureItemTraits {
    using Self = FurnitureItemPlacedController;
    using AddOn = IFurnitureItemComponent;
    using SaveModel = FurnitureItemSaveModel;
    using Message = FurnitureUpdateMessage;
    using UpdateType = FurnitureUpdateType;
    static constexpr GameEventChannel kChannel = GameEventChannel::FurnitureUpdateEvents;
    static constexpr std::string_view kMoveMessage = "MoveFurniture";
    static constexpr PlacedItemKind kKind = PlacedItemKind::Furniture;
};

struct WallFurnitureItemTraits {
    using Self = WallFurnitureItemPlacedController;
    using AddOn = IWallFurnitureItemComponent;
    using SaveModel = WallFurnitureItemSaveModel;
    using Message = WallFurnitureUpdateMessage;
    using UpdateType = WallFurnitureUpdateType;
    static constexpr GameEventChannel kChannel = GameEventChannel::WallFurnitureUpdateEvents;
    static constexpr std::string_view kMoveMessage = "MoveWallFurniture";
    static constexpr PlacedItemKind kKind = PlacedItemKind::WallFurniture;
};

struct CeilingItemTraits {
    using Self = CeilingItemPlacedController;
    using AddOn = ICeilingItemComponent;
    using SaveModel = CeilingItemSaveModel;
    using Message = CeilingItemUpdateMessage;
    using UpdateType = CeilingItemUpdateType;
    static constexpr GameEventChannel kChannel = GameEventChannel::CeilingItemUpdateEvents;
    static constexpr std::string_view kMoveMessage = "MoveCeilingItem";
    static constexpr PlacedItemKind kKind = PlacedItemKind::Ceiling;
};

struct SurfacePlacingItemTraits {
    using Self = SurfacePlacingItemPlacedController;
    using AddOn = ISurfacePlacingItemComponent;
    using SaveModel = SurfacePlacingItemSaveModel;
    using Message = SurfacePlacingUpdateMessage;
    using UpdateType = SurfacePlacingUpdateType;
    static constexpr GameEventChannel kChannel = GameEventChannel::SurfacePlacingUpdateEvents;
    static constexpr std::string_view kMoveMessage = "MoveSurfacePlacingItem";
    static constexpr PlacedItemKind kKind = PlacedItemKind::SurfacePlacing;
};

class FurnitureItemPlacedController : public RoomPlacedItem<FurnitureItemTraits> {};
class WallFurnitureItemPlacedController : public RoomPlacedItem<WallFurnitureItemTraits> {};
class CeilingItemPlacedController : public RoomPlacedItem<CeilingItemTraits> {};
// The paint and putty buckets derive from it and replace its interaction.
class SurfacePlacingItemPlacedController : public RoomPlacedItem<SurfacePlacingItemTraits> {};

}  // namespace game
