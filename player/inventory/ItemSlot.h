#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/events/GameEvents.h"
#include "engine/Handle.h"
#include "engine/Json.h"
#include "player/inventory/InventoryItem.h"

namespace game {

class ItemSlotsContainer;

// {"PlacedItem": item record}. "PlacedItem" missing, "empty" or "ItemHolderNull" reads as an
// empty item record; any other text as an item record without fields.
struct ItemSlotSaveModel {
    ItemSlotSaveModel() = default;
    explicit ItemSlotSaveModel(const engine::Json& json);
    engine::Json ToJson() const;

    InventoryItemSaveModel PlacedItem;
};

// Holds one item or the empty item and broadcasts "OnItemChange" whenever its content, or its
// item's amount or condition, changes. The held item's back-reference always names this slot.
class ItemSlot : public engine::Trackable, public IEventBroadcaster {
public:
    static constexpr const char* kItemChange = "OnItemChange";

    explicit ItemSlot(const ItemSlotSaveModel* record = nullptr,
                      ItemSlotsContainer* owner = nullptr);
    ~ItemSlot() override;
    ItemSlot(const ItemSlot&) = delete;
    ItemSlot& operator=(const ItemSlot&) = delete;

    void AddListener(IBroadcastListener* listener) override { m_broadcaster.AddListener(listener); }
    void RemoveListener(const IBroadcastListener* listener) override {
        m_broadcaster.RemoveListener(listener);
    }
    void Broadcast(std::string_view name, const EventPayload& data,
                   IEventBroadcaster* sender = nullptr) override {
        m_broadcaster.Broadcast(name, data, sender != nullptr ? sender : this);
    }

    const InventoryItemPtr& PlacedItem() const { return m_item; }
    ItemSlotsContainer* Container() const { return m_owner; }
    bool IsEmpty() const { return m_item == InventoryItem::Null(); }

    void SetItem(InventoryItemPtr item);
    int AmountOf(std::string_view name) const;
    int AmountOf(const ItemBase& item) const;
    int GetFreeSpaceFor(const InventoryItem& item) const {
        return m_item->GetFreeSpaceFor(item.Item());
    }
    bool TryRemove(int n) {
        // The item may empty this slot as it shrinks: keep it alive through its own call.
        const InventoryItemPtr item = m_item;
        return item->TryRemove(n);
    }
    float Condition() const { return IsEmpty() ? 0.0f : m_item->Condition(); }
    void SetCondition(float condition);
    ItemSlotSaveModel ToSaveModel() const;

    // Called by the held item after its amount or condition changed.
    void OnItemChanged();

private:
    ItemSlotsContainer* m_owner;  // The container owns its slots.
    InventoryItemPtr m_item = InventoryItem::Null();
    // The record of an item the catalogue no longer knows: written back until replaced.
    std::optional<InventoryItemSaveModel> m_unknownRecord;
    ModelViewEventBroadcaster m_broadcaster;
};

class IItemSlotsContainerListener {
public:
    virtual ~IItemSlotsContainerListener() = default;
    virtual void OnContainerChanged(ItemSlotsContainer& container) = 0;
};

// {"Slots": [slot record, ...]}; no slots are written as null, and a missing or null "Slots"
// reads as none.
struct ItemSlotsContainerSaveModel {
    ItemSlotsContainerSaveModel() = default;
    explicit ItemSlotsContainerSaveModel(const engine::Json& json);
    engine::Json ToJson() const;
    std::unique_ptr<ItemSlotsContainer> ToContainer() const;

    std::vector<ItemSlotSaveModel> Slots;
};

// An array of container records.
struct ItemSlotsContainerListSaveModel {
    ItemSlotsContainerListSaveModel() = default;
    explicit ItemSlotsContainerListSaveModel(
        const std::vector<const ItemSlotsContainer*>& containers);
    explicit ItemSlotsContainerListSaveModel(const engine::Json& array);
    engine::Json ToJson() const;

    std::vector<ItemSlotsContainerSaveModel> Containers;
};

// An ordered bag of slots: counting, fit tests, stacking by MaxInSlot, adding, removing, moving,
// compaction and resizing. Indexes past the end are ignored. Every change notifies the listener.
class ItemSlotsContainer : public engine::Trackable,
                           public IEventBroadcaster,
                           public IBroadcastListener {
public:
    explicit ItemSlotsContainer(int slots);
    explicit ItemSlotsContainer(const ItemSlotsContainerSaveModel& record);
    ~ItemSlotsContainer() override;
    ItemSlotsContainer(const ItemSlotsContainer&) = delete;
    ItemSlotsContainer& operator=(const ItemSlotsContainer&) = delete;

    // "OnItemChange" from a slot notifies the listener.
    void OnBroadcast(IEventBroadcaster* sender, std::string_view name,
                     const EventPayload& data) override;
    void AddListener(IBroadcastListener* listener) override { m_broadcaster.AddListener(listener); }
    void RemoveListener(const IBroadcastListener* listener) override {
        m_broadcaster.RemoveListener(listener);
    }
    void Broadcast(std::string_view name, const EventPayload& data,
                   IEventBroadcaster* sender = nullptr) override {
        m_broadcaster.Broadcast(name, data, sender != nullptr ? sender : this);
    }

    // The listener must outlive the container or be cleared first.
    void SetListener(IItemSlotsContainerListener* listener) { m_listener = listener; }
    bool Flag() const { return m_flag; }
    void SetFlag(bool flag) { m_flag = flag; }

    int MaxSlotsAmount() const { return static_cast<int>(m_slots.size()); }
    ItemSlot* GetSlot(int index) const;
    InventoryItem* GetItem(int index) const;
    int EmptySlotsCount() const;
    ItemSlot* FirstEmptySlot() const;
    int AmountOf(std::string_view name) const;
    int AmountOf(const ItemBase& item) const;
    InventoryItem* FindItem(std::string_view name, int minAmount) const;
    static int SlotsNeeded(const ItemBase& item, int amount);

    int FreeSpaceFor(const ItemBase& item, int amount) const;
    bool CanAdd(const ItemBase& item, int amount) const;
    bool CanAddByName(std::string_view name, int amount) const;
    // What did not fit (0 when all did).
    int AddAmount(const ItemBase& item, int amount);
    bool TryAddAmount(const ItemBase& item, int amount);
    // 0 when the item was placed or fully merged, else what did not fit (the item then belongs
    // to no slot).
    int AddItem(const InventoryItemPtr& item);
    void SetItemAt(InventoryItemPtr item, int index);
    void ClearSlot(int index);
    bool RemoveItem(const InventoryItem& item);
    // What could not be removed.
    int RemoveAmount(std::string_view name, int amount);
    // A move into an empty slot, a merge of as much as fits onto a stack with room for it, or
    // else a swap; a slot onto itself keeps its stack.
    void MoveOrSwap(int from, int to);
    // Packs items to the front, filling stacks of one template in slot order.
    void Compact();
    void GrowTo(int count);
    void ShrinkTo(int count, bool compactFirst);
    // Keeps fewer than step empty slots at the end, never drops an item, never below minimum.
    void Resize(int step, int minimum);

    ItemSlotsContainerSaveModel ToSaveModel() const;

private:
    void Notify();
    // Merges into the existing stacks; returns what is left.
    int MergeIntoStacks(const ItemBase& item, int amount);
    std::unique_ptr<ItemSlot> MakeSlot(const ItemSlotSaveModel* record);

    IItemSlotsContainerListener* m_listener = nullptr;
    ModelViewEventBroadcaster m_broadcaster;
    std::vector<std::unique_ptr<ItemSlot>> m_slots;
    bool m_flag = true;
};

}  // namespace game
