/*
 * Keeps items in slots and slots in containers, and converts both to and from JSON records. A slot
 * holds its item by shared pointer while the item points back at the slot, so a change of amount
 * reaches OnItemChanged, which clears the slot at 0 and broadcasts. The container listens to each
 * slot it makes and passes changes to its own listener through Notify. Adding fills matching
 * stacks before it uses empty slots. An empty slot holds the shared empty item, not a null
 * pointer.
 */
#include "player/inventory/ItemSlot.h"

#include <algorithm>
#include <limits>

#include "engine/Log.h"

namespace game {

namespace {

// Both texts stand for an empty slot when the record holds a string in place of an item object.
bool IsEmptyText(const engine::Json& value) {
    return value.is_string() && (value.get<std::string>() == "empty" ||
                                 value.get<std::string>() == InventoryItemSaveModel::kEmptyName);
}

// A sum of amounts that saturates instead of overflowing.
int SaturatingAdd(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

}  // namespace

// --- Slot record -----------------------------------------------------------------------------

ItemSlotSaveModel::ItemSlotSaveModel(const engine::Json& json) {
    const auto found = json.is_object() ? json.find("PlacedItem") : json.end();
    if (!json.is_object() || found == json.end() || IsEmptyText(*found)) {
        return;  // An empty item record: its name unset.
    }
    // Any other value that is not an object also reads as an empty record.
    PlacedItem = found->is_object() ? InventoryItemSaveModel(*found) : InventoryItemSaveModel();
}

engine::Json ItemSlotSaveModel::ToJson() const {
    engine::Json json = engine::Json::object();
    json["PlacedItem"] = PlacedItem.ToJson();
    return json;
}

// --- Slot ------------------------------------------------------------------------------------

ItemSlot::ItemSlot(const ItemSlotSaveModel* record, ItemSlotsContainer* owner) : m_owner(owner) {
    if (record == nullptr) {
        return;
    }
    // The item is assigned directly, not through SetItem, so restoring a slot broadcasts nothing.
    const InventoryItemPtr item =
        InventoryItemFactory::Instance().CreateFromSaveModel(record->PlacedItem);
    if (item == InventoryItem::Null()) {
        const std::string& name = record->PlacedItem.ItemName;
        if (!name.empty() && name != InventoryItemSaveModel::kEmptyName && name != "ItemBaseNull") {
            // The catalogue no longer knows the item: the slot acts empty but keeps the record,
            // so a later save does not lose it.
            engine::Log::Error("Inventory slot keeps the record of the unknown item " + name);
            m_unknownRecord = record->PlacedItem;
        }
        return;
    }
    m_item = item;
    m_item->SetSlot(this);
}

// The item is shared and can outlive the slot, so its back pointer is cleared, but only if it
// still names this slot and not one the item has since moved to.
ItemSlot::~ItemSlot() {
    if (!IsEmpty() && m_item->Slot() == this) {
        m_item->SetSlot(nullptr);
    }
}

// Detaches the old item, takes the new one, frees the new one's former slot, and broadcasts last,
// when slot and item agree. A null pointer is turned into the shared empty item, so m_item can be
// used without a null check.
void ItemSlot::SetItem(InventoryItemPtr item) {
    if (item == nullptr) {
        item = InventoryItem::Null();
    }
    if (!IsEmpty() && m_item->Slot() == this) {
        m_item->SetSlot(nullptr);
    }
    // Any placement, even of the empty item, ends the kept record: ToSaveModel prefers that record
    // and would otherwise save it in place of the new content.
    m_unknownRecord.reset();
    m_item = std::move(item);
    if (!IsEmpty()) {
        // An item lives in one slot at a time: its old slot lets go of it.
        if (ItemSlot* previous = m_item->Slot(); previous != nullptr && previous != this) {
            // The former slot is emptied directly because the item's back pointer is about to be
            // overwritten with this slot; its listeners still need their own broadcast.
            previous->m_item = InventoryItem::Null();
            previous->Broadcast(kItemChange, {});
        }
        m_item->SetSlot(this);
    }
    Broadcast(kItemChange, {});
}

// A template can have several names, and a match on any of them counts. The ItemBase overload
// compares templates with IsSameItem instead.
int ItemSlot::AmountOf(std::string_view name) const {
    if (IsEmpty()) {
        return 0;
    }
    const auto& names = m_item->Item().Names();
    return std::find(names.begin(), names.end(), name) != names.end() ? m_item->Amount() : 0;
}

int ItemSlot::AmountOf(const ItemBase& item) const {
    return !IsEmpty() && m_item->Item().IsSameItem(item) ? m_item->Amount() : 0;
}

void ItemSlot::SetCondition(float condition) {
    if (!IsEmpty()) {
        m_item->SetCondition(condition);
    }
}

ItemSlotSaveModel ItemSlot::ToSaveModel() const {
    ItemSlotSaveModel record;
    record.PlacedItem = m_unknownRecord ? *m_unknownRecord : m_item->ToSaveModel();
    return record;
}

// Called by the item after its amount or condition changes. A stack that reaches 0 is replaced by
// the empty item here, so code that removes units need not clear the slot itself.
void ItemSlot::OnItemChanged() {
    if (!IsEmpty() && m_item->Amount() <= 0) {
        SetItem(InventoryItem::Null());
    }
    Broadcast(kItemChange, {});
}

// --- Container records -----------------------------------------------------------------------

ItemSlotsContainerSaveModel::ItemSlotsContainerSaveModel(const engine::Json& json) {
    const auto found = json.is_object() ? json.find("Slots") : json.end();
    if (!json.is_object() || found == json.end() || !found->is_array()) {
        return;
    }
    for (const engine::Json& slot : *found) {
        Slots.emplace_back(slot);
    }
}

engine::Json ItemSlotsContainerSaveModel::ToJson() const {
    engine::Json json = engine::Json::object();
    // A container without slots is written as null; the reading constructor takes anything but an
    // array as no slots, so the result is the same after loading.
    if (Slots.empty()) {
        json["Slots"] = nullptr;
        return json;
    }
    engine::Json slots = engine::Json::array();
    for (const ItemSlotSaveModel& slot : Slots) {
        slots.push_back(slot.ToJson());
    }
    json["Slots"] = std::move(slots);
    return json;
}

std::unique_ptr<ItemSlotsContainer> ItemSlotsContainerSaveModel::ToContainer() const {
    return std::make_unique<ItemSlotsContainer>(*this);
}

ItemSlotsContainerListSaveModel::ItemSlotsContainerListSaveModel(
    const std::vector<const ItemSlotsContainer*>& containers) {
    // Null pointers are skipped, so positions in the record match the input only when it contains
    // none.
    for (const ItemSlotsContainer* container : containers) {
        if (container != nullptr) {
            Containers.push_back(container->ToSaveModel());
        }
    }
}

ItemSlotsContainerListSaveModel::ItemSlotsContainerListSaveModel(const engine::Json& array) {
    if (!array.is_array()) {
        return;
    }
    for (const engine::Json& container : array) {
        Containers.emplace_back(container);
    }
}

engine::Json ItemSlotsContainerListSaveModel::ToJson() const {
    engine::Json array = engine::Json::array();
    for (const ItemSlotsContainerSaveModel& container : Containers) {
        array.push_back(container.ToJson());
    }
    return array;
}

// --- Container -------------------------------------------------------------------------------

ItemSlotsContainer::ItemSlotsContainer(int slots) {
    GrowTo(std::max(0, slots));
}

ItemSlotsContainer::ItemSlotsContainer(const ItemSlotsContainerSaveModel& record) {
    for (const ItemSlotSaveModel& slot : record.Slots) {
        m_slots.push_back(MakeSlot(&slot));
    }
}

ItemSlotsContainer::~ItemSlotsContainer() = default;

// The listener is added after the slot has been built from its record. Slots must come from here,
// or their changes would not reach Notify.
std::unique_ptr<ItemSlot> ItemSlotsContainer::MakeSlot(const ItemSlotSaveModel* record) {
    auto slot = std::make_unique<ItemSlot>(record, this);
    slot->AddListener(this);
    return slot;
}

void ItemSlotsContainer::OnBroadcast(IEventBroadcaster*, std::string_view name,
                                     const EventPayload&) {
    if (name == ItemSlot::kItemChange) {
        Notify();
    }
}

// One operation can get here several times: for each slot broadcast and again at its end. The
// listener should treat a call as "something may have changed", since the closing call also comes
// when nothing moved.
void ItemSlotsContainer::Notify() {
    if (m_listener != nullptr) {
        m_listener->OnContainerChanged(*this);
    }
}

ItemSlot* ItemSlotsContainer::GetSlot(int index) const {
    if (index < 0 || index >= MaxSlotsAmount()) {
        return nullptr;
    }
    return m_slots[static_cast<std::size_t>(index)].get();
}

// An empty slot gives the shared empty item; nullptr means only that the index is out of range.
InventoryItem* ItemSlotsContainer::GetItem(int index) const {
    const ItemSlot* slot = GetSlot(index);
    return slot != nullptr ? slot->PlacedItem().get() : nullptr;
}

int ItemSlotsContainer::EmptySlotsCount() const {
    return static_cast<int>(std::count_if(m_slots.begin(), m_slots.end(),
                                          [](const auto& slot) { return slot->IsEmpty(); }));
}

ItemSlot* ItemSlotsContainer::FirstEmptySlot() const {
    for (const auto& slot : m_slots) {
        if (slot->IsEmpty()) {
            return slot.get();
        }
    }
    return nullptr;
}

int ItemSlotsContainer::AmountOf(std::string_view name) const {
    int sum = 0;
    for (const auto& slot : m_slots) {
        sum = SaturatingAdd(sum, slot->AmountOf(name));
    }
    return sum;
}

int ItemSlotsContainer::AmountOf(const ItemBase& item) const {
    int sum = 0;
    for (const auto& slot : m_slots) {
        sum = SaturatingAdd(sum, slot->AmountOf(item));
    }
    return sum;
}

// The amount must be in a single slot: with stacks of 5 and 8, a minimum of 10 finds nothing
// although AmountOf gives 13.
InventoryItem* ItemSlotsContainer::FindItem(std::string_view name, int minAmount) const {
    for (const auto& slot : m_slots) {
        if (slot->AmountOf(name) >= minAmount) {
            return slot->PlacedItem().get();
        }
    }
    return nullptr;
}

int ItemSlotsContainer::SlotsNeeded(const ItemBase& item, int amount) {
    // At least 1 per slot, which prevents a division by zero for a template whose MaxInSlot is 0.
    const int perSlot = std::max(1, item.BaseProperties().MaxInSlot);
    if (amount <= 0) {
        return 0;
    }
    // Rounds up: 45 units at 20 per slot give (45 + 19) / 20 = 3 slots. The sum is made in 64 bits
    // so that an amount near the integer limit does not overflow.
    return static_cast<int>((static_cast<long long>(amount) + perSlot - 1) / perSlot);
}

// Stops once the amount fits, so the result answers "is there enough" and is not the total room.
// For 5 units, an empty first slot with MaxInSlot 20 gives 20 and the rest are not looked at.
int ItemSlotsContainer::FreeSpaceFor(const ItemBase& item, int amount) const {
    int sum = 0;
    for (const auto& slot : m_slots) {
        if (sum >= amount) {
            break;
        }
        sum = SaturatingAdd(sum, slot->PlacedItem()->GetFreeSpaceFor(item));
    }
    return sum;
}

bool ItemSlotsContainer::CanAdd(const ItemBase& item, int amount) const {
    if (item.IsNull()) {
        return false;
    }
    // Stackable items may use room in matching stacks as well as empty slots; others need empty
    // slots only. MergeIntoStacks makes the same distinction, so this check and AddAmount must
    // change together.
    if (item.BaseProperties().IsStackable) {
        return FreeSpaceFor(item, amount) >= amount;
    }
    return EmptySlotsCount() >= SlotsNeeded(item, amount);
}

bool ItemSlotsContainer::CanAddByName(std::string_view name, int amount) const {
    return CanAdd(ItemTemplatesProvider::Instance().GetItem(name), amount);
}

// Returns the units that found no room. Items that are not stackable come back with the whole
// amount, for the caller to place in empty slots.
int ItemSlotsContainer::MergeIntoStacks(const ItemBase& item, int amount) {
    if (item.IsNull() || !item.BaseProperties().IsStackable) {
        return amount;
    }
    int left = amount;
    for (const auto& slot : m_slots) {
        if (left <= 0) {
            break;
        }
        // The empty item reports free space but refuses TryAdd, so without this skip units would
        // be subtracted from left without being stored anywhere.
        if (slot->IsEmpty()) {
            continue;
        }
        const int free = slot->PlacedItem()->GetFreeSpaceFor(item);
        if (free <= 0) {
            continue;
        }
        const int moved = std::min(free, left);
        slot->PlacedItem()->TryAdd(moved);
        left -= moved;
    }
    return left;
}

// Returns what did not fit. With MaxInSlot 20, one stack of 15 and two empty slots, 45 units go in
// as 5, 20 and 20 and the result is 0; with one empty slot, 20 are left over.
int ItemSlotsContainer::AddAmount(const ItemBase& item, int amount) {
    int left = MergeIntoStacks(item, amount);
    const int perSlot = std::max(1, item.BaseProperties().MaxInSlot);
    // The null template must not enter the loop: CreateItem would return the empty item, and units
    // would be counted as placed while the slot stayed empty.
    while (left > 0 && !item.IsNull()) {
        ItemSlot* empty = FirstEmptySlot();
        if (empty == nullptr) {
            break;
        }
        const int placed = std::min(left, perSlot);
        empty->SetItem(InventoryItemFactory::Instance().CreateItem(item, placed, 1.0f));
        left -= placed;
    }
    Notify();
    return left;
}

// Checks room for the whole amount first, so a refusal leaves the slots untouched, whereas
// AddAmount alone may place only a part.
bool ItemSlotsContainer::TryAddAmount(const ItemBase& item, int amount) {
    if (!CanAdd(item, amount)) {
        return false;
    }
    AddAmount(item, amount);
    return true;
}

// Returns the units not placed. The passed item is reduced to what stacks did not absorb, then
// that same object, not a copy, goes into an empty slot and keeps its condition. Without an empty
// slot the caller keeps the item with the remainder.
int ItemSlotsContainer::AddItem(const InventoryItemPtr& item) {
    if (item == nullptr || item == InventoryItem::Null()) {
        return 0;
    }
    const int left = MergeIntoStacks(item->Item(), item->Amount());
    item->SetAmount(left);
    int result = left;
    if (left > 0) {
        if (ItemSlot* empty = FirstEmptySlot()) {
            empty->SetItem(item);
            result = 0;
        }
    }
    Notify();
    return result;
}

void ItemSlotsContainer::SetItemAt(InventoryItemPtr item, int index) {
    if (ItemSlot* slot = GetSlot(index)) {
        slot->SetItem(std::move(item));
        Notify();
    }
}

void ItemSlotsContainer::ClearSlot(int index) {
    SetItemAt(InventoryItem::Null(), index);
}

bool ItemSlotsContainer::RemoveItem(const InventoryItem& item) {
    for (int i = 0; i < MaxSlotsAmount(); ++i) {
        // Compares addresses, so an equal item in another slot is not removed by mistake.
        if (m_slots[static_cast<std::size_t>(i)]->PlacedItem().get() == &item) {
            ClearSlot(i);
            return true;
        }
    }
    return false;
}

// Takes units slot by slot and returns the shortfall. Removing 12 from stacks of 5 and 10 empties
// the first, leaves 3 in the second and returns 0; removing 20 empties both and returns 5.
int ItemSlotsContainer::RemoveAmount(std::string_view name, int amount) {
    int left = amount;
    for (const auto& slot : m_slots) {
        if (left <= 0) {
            break;
        }
        const int held = slot->AmountOf(name);
        if (held <= 0) {
            continue;
        }
        if (left < held) {
            slot->TryRemove(left);
            left = 0;
        } else {
            slot->SetItem(InventoryItem::Null());
            left -= held;
        }
    }
    Notify();
    return std::max(0, left);
}

void ItemSlotsContainer::MoveOrSwap(int from, int to) {
    ItemSlot* source = GetSlot(from);
    ItemSlot* target = GetSlot(to);
    if (source == nullptr || target == nullptr || source == target || source->IsEmpty()) {
        return;
    }
    if (target->IsEmpty()) {
        // The local pointer keeps the item alive while the source is cleared. Clearing first also
        // means the target finds no former slot to empty.
        InventoryItemPtr item = source->PlacedItem();
        source->SetItem(InventoryItem::Null());
        target->SetItem(std::move(item));
        return;
    }
    const InventoryItemPtr& moving = source->PlacedItem();
    const int free = target->PlacedItem()->GetFreeSpaceFor(moving->Item());
    // Room in the target means the same item, so the stacks merge. With MaxInSlot 20, 10 moved
    // onto 15 gives 20 and leaves 5; moving 3 instead empties the source through OnItemChanged. A
    // full target of the same item has no room and is swapped.
    if (free > 0) {
        const int moved = std::min(free, moving->Amount());
        target->PlacedItem()->TryAdd(moved);
        source->TryRemove(moved);
        return;
    }
    // Both items are held locally and both slots cleared before either is filled, so neither item
    // is lost or claimed by two slots during the swap.
    InventoryItemPtr sourceItem = source->PlacedItem();
    InventoryItemPtr targetItem = target->PlacedItem();
    source->SetItem(InventoryItem::Null());
    target->SetItem(InventoryItem::Null());
    target->SetItem(std::move(sourceItem));
    source->SetItem(std::move(targetItem));
}

// Moves each item forward, filling earlier stacks of the same item on the way, until it is used up
// or reaches the first empty slot. With MaxInSlot 20, the slots 15, empty, 10 become 20, 5, empty:
// the last stack gives 5 to the first and its remaining 5 move up.
void ItemSlotsContainer::Compact() {
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        ItemSlot& slot = *m_slots[i];
        if (slot.IsEmpty()) {
            continue;
        }
        // A copy, not a reference: removing the last units makes the slot drop its pointer while
        // the loop still reads the item.
        const InventoryItemPtr item = slot.PlacedItem();
        bool stopped = false;
        for (std::size_t j = 0; j < i && !stopped; ++j) {
            ItemSlot& earlier = *m_slots[j];
            if (earlier.IsEmpty()) {
                slot.SetItem(InventoryItem::Null());
                earlier.SetItem(item);
                stopped = true;
                break;
            }
            const int free = earlier.PlacedItem()->GetFreeSpaceFor(item->Item());
            if (free > 0) {
                const int moved = std::min(free, item->Amount());
                earlier.PlacedItem()->TryAdd(moved);
                item->TryRemove(moved);
                stopped = item->Amount() <= 0;
            }
        }
        if (stopped && slot.PlacedItem() == item) {
            slot.SetItem(InventoryItem::Null());
        }
    }
    Notify();
}

void ItemSlotsContainer::GrowTo(int count) {
    while (MaxSlotsAmount() < count) {
        m_slots.push_back(MakeSlot(nullptr));
    }
    Notify();
}

void ItemSlotsContainer::ShrinkTo(int count, bool compactFirst) {
    if (MaxSlotsAmount() <= count) {
        return;
    }
    if (compactFirst) {
        Compact();
    }
    // Slots past the count are destroyed together with their hold on any item in them. Compacting
    // first only moves items forward; it does not ensure that all of them fit in the remaining
    // slots.
    m_slots.resize(static_cast<std::size_t>(std::max(0, count)));
    Notify();
}

// Brings the slot count to a multiple of step and drops whole empty steps, though not below
// minimum. With step 5 and minimum 5, 12 slots grow to 15; if 7 of them are empty, 7 / 5 * 5 = 5
// go and 10 remain.
void ItemSlotsContainer::Resize(int step, int minimum) {
    if (step <= 0) {
        return;
    }
    // Must come first: it gathers the empty slots at the end, so the shrink below cuts off empty
    // ones and needs no second compaction.
    Compact();
    if (MaxSlotsAmount() % step != 0) {
        GrowTo((MaxSlotsAmount() / step + 1) * step);
    }
    const int empty = EmptySlotsCount();
    if (empty >= step) {
        ShrinkTo(std::max(minimum, MaxSlotsAmount() - empty / step * step), false);
    }
}

ItemSlotsContainerSaveModel ItemSlotsContainer::ToSaveModel() const {
    ItemSlotsContainerSaveModel record;
    for (const auto& slot : m_slots) {
        record.Slots.push_back(slot->ToSaveModel());
    }
    return record;
}

}  // namespace game
