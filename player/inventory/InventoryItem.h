#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/data/ItemTemplates.h"
#include "core/util/MaskedInt.h"
#include "engine/Handle.h"
#include "engine/Json.h"

namespace game {

class InventoryItem;
class ItemSlot;

// Items are shared: a slot holds one, and the shop hands one to the equipment in a message.
using InventoryItemPtr = std::shared_ptr<InventoryItem>;
using Clock = std::chrono::system_clock;

// The record of one item. Keys in this order: "ItemName", "Amount", "AmmoAmount", "Condition",
// "LastShowingTime" (ISO 8601 UTC). The empty item's record is {"ItemName": "ItemHolderNull"}.
struct InventoryItemSaveModel {
    static constexpr const char* kEmptyName = "ItemHolderNull";

    InventoryItemSaveModel() = default;
    // Non-numeric fields read as their defaults; "Amount" is truncated and held to 0 and above,
    // saturating at the integer limit.
    explicit InventoryItemSaveModel(const engine::Json& json);

    engine::Json ToJson() const;
    // The empty item for an empty or "ItemHolderNull" name, otherwise the factory's item.
    InventoryItemPtr ToItem() const;

    std::string ItemName;
    int Amount = 0;
    int AmmoAmount = 0;
    float Condition = 0.0f;
    std::string LastShowingTime;
};

// An item template with an amount, a condition in [0, 1] and the time it was first shown.
// Amount changes are reported to the slot that holds the item, which empties itself at 0.
class InventoryItem {
public:
    // The one shared empty item: a slot is empty when it holds this very object.
    static const InventoryItemPtr& Null();

    InventoryItem(const ItemBase& item, int amount, float condition);
    explicit InventoryItem(const InventoryItemSaveModel& record);
    virtual ~InventoryItem() = default;
    InventoryItem(const InventoryItem&) = delete;
    InventoryItem& operator=(const InventoryItem&) = delete;

    const ItemBase& Item() const { return *m_item; }
    bool IsNull() const { return m_item->IsNull(); }
    Clock::time_point LastShowingTime() const { return m_lastShowingTime; }

    int Amount() const { return m_amount.Value(); }
    void SetAmount(int amount);
    float Condition() const { return m_condition; }
    // Clamped to [0, 1].
    void SetCondition(float condition);

    // How many more units of that template this item can take: never below 0.
    int GetFreeSpaceFor(const ItemBase& item) const;
    // Refused (false, nothing changes) for the empty item or when n does not fit / is not there.
    virtual bool TryAdd(int n);
    virtual bool TryRemove(int n);
    virtual InventoryItemSaveModel ToSaveModel() const;

    ItemSlot* Slot() const { return m_slot.Get(); }
    // Kept by ItemSlot only.
    void SetSlot(ItemSlot* slot);

    // "2026-12-30T09:58:00Z", and back; a text that does not parse gives nothing.
    static std::string FormatTime(Clock::time_point time);
    static std::optional<Clock::time_point> ParseTime(const std::string& text);

protected:
    struct NullTag {};
    explicit InventoryItem(NullTag);

private:
    void TellSlot();

    const ItemBase* m_item;
    Clock::time_point m_lastShowingTime;
    engine::Handle<ItemSlot> m_slot;
    MaskedInt m_amount;
    float m_condition = 0.0f;
};

// The empty item: the null template, a record of its own, and nothing to remove.
class InventoryItemNull final : public InventoryItem {
public:
    InventoryItemNull() : InventoryItem(NullTag{}) {}
    InventoryItemSaveModel ToSaveModel() const override;
    bool TryRemove(int n) override;
};

// Makes items; the null template always gives the shared empty item.
class InventoryItemFactory {
public:
    static InventoryItemFactory& Instance();

    // The amount is limited to the template's MaxInSlot.
    InventoryItemPtr CreateItemByName(std::string_view name, int amount, float condition) const;
    // No limit on the amount.
    InventoryItemPtr CreateItem(const ItemBase& item, int amount, float condition) const;
    InventoryItemPtr CreateFromSaveModel(const InventoryItemSaveModel& record) const;
};

// {"ItemName": name}.
struct ItemNameSaveModel {
    std::string ItemName;
    engine::Json ToJson() const;
    static ItemNameSaveModel FromJson(const engine::Json& json);
};

// An array of name records.
struct ItemNamesListSaveModel {
    ItemNamesListSaveModel() = default;
    explicit ItemNamesListSaveModel(const std::vector<std::string>& names);
    explicit ItemNamesListSaveModel(const engine::Json& array);
    void Append(const std::vector<ItemNameSaveModel>& names);
    engine::Json ToJson() const;

    std::vector<ItemNameSaveModel> Names;
};

}  // namespace game
