#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/data/ItemTemplates.h"
#include "core/events/GameEvents.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/physics/Physics.h"
#include "house/interaction/InteractionContract.h"
#include "house/items/ItemRoom.h"
#include "house/records/ItemSaveRecords.h"

// Door and window slots. Every opening of a house scene that can take a door, a window or a
// garage door carries an InteriorPlacer of a kind (PlacerType); it holds at most one door or
// window of that kind, an InteriorPlacerItemPlacedController made as its child.
//
// The slot's trigger collider is on only while it is empty and the player holds a door or window
// of its kind ("selected_placer_mode" / "deselected_placer_mode" on InteriorPlacerUpdateEvents),
// so the door preview's ray finds exactly the slots that can take the held item. Its
// _objectsToHide are active exactly while it is empty (from its first placement or removal on).

namespace game {

class InteriorPlacer;
class UniqueIdComponent;

// A door or window standing in a slot. It can be sold, not moved.
class InteriorPlacerItemPlacedController : public engine::Component, public ISaleObject {
public:
    static constexpr float kSalePriceFactor = 0.75f;

    // Called by its slot after creating it.
    void Init(InteriorPlacer* placer, const ItemBase& item, bool forWork);

    const ItemBase& Item() const { return *m_item; }
    InteriorPlacer* Placer() const { return m_placer.Get(); }
    void SetPlacer(InteriorPlacer* placer) { m_placer.Reset(placer); }
    bool ForWork() const { return m_forWork; }

    // 0 when for work or for the null template; else the shop price times 0.75, truncated.
    int Price() const override;
    // "removed_object" (its slot empties), "ItemRemoved" on HouseEvents with the slot's room id,
    // then the door destroys itself; always true.
    bool Sell() override;

private:
    engine::Handle<InteriorPlacer> m_placer;
    const ItemBase* m_item = &ItemBase::NullTemplate();
    bool m_forWork = false;
};

class InteriorPlacer : public engine::Component, public IGameEventListener {
public:
    // The slot kind, set in the scene ("PlacerType").
    std::string PlacerType;

    engine::Transform& CachedTransform() const { return GetTransform(); }
    UniqueIdComponent* GetUniqueIdComponent() const { return m_uniqueId.Get(); }
    // The slot's id in the records; empty without a UniqueIdComponent.
    std::string UniqueId() const;
    IItemRoom* ParentRoom() const { return m_room.Get(); }
    void SetRoom(IItemRoom* room) { m_room.Reset(room); }

    // The empty slot: no door or window, not for work; trigger off, listening.
    void Reset();
    // Restores the slot from its record: places the recorded door or window (not announced).
    void Load(const InteriorPlacerItemSaveModel& record);
    // Puts a door or window of item into the slot. Refused (false, with a warning) while the slot
    // holds one: a slot keeps a single item. The null template changes nothing (false). When
    // announce is set, "placed_object" (payload the item) goes out on InteriorPlacerUpdateEvents
    // and, for a slot in a room, "ItemPlacedInRoom" with the room's id on HouseEvents.
    bool PlaceItem(const ItemBase& item, bool forWork, bool announce);
    // The slot's record, made on first use.
    InteriorPlacerItemSaveModel& Record();

    // The item is not the null template, has a placer block and is of this slot's kind.
    bool Accepts(const ItemBase& item) const;
    // No door or window in the slot (a destroyed one counts as none).
    bool IsEmpty() const { return !m_placed; }
    // The door's or window's item, or the null template when empty.
    const ItemBase& PlacedItem() const;
    InteriorPlacerItemPlacedController* PlacedController() const { return m_placed.Get(); }
    void Unsubscribe();

    void OnGameEvent(const GameEventMessage& message) override;

    void Awake() override;
    // "PlacerType" and "_objectsToHide" (paths from the root of the slot's hierarchy).
    void ReadFields(const engine::Json& fields) override;
    void SetObjectsToHide(std::vector<engine::SceneObject*> objects);
    void OnDestroy() override;

private:
    void PrepareSlot();
    void UpdateHiddenObjects();
    void SetTrigger(bool enabled);

    engine::Handle<UniqueIdComponent> m_uniqueId;
    engine::Handle<IItemRoom> m_room;
    engine::Handle<engine::Collider> m_collider;
    engine::Handle<InteriorPlacerItemPlacedController> m_placed;
    bool m_placedItemForWork = false;
    std::vector<engine::Handle<engine::SceneObject>> m_objectsToHide;
    std::vector<std::string> m_hidePaths;
    std::optional<InteriorPlacerItemSaveModel> m_saveModel;
    // A recorded item name the catalogue does not know, written back until the slot is filled.
    std::string m_unknownName;
};

// Registers the slot and placed-item components under their type names.
void RegisterInteriorPlacerComponents();

}  // namespace game
