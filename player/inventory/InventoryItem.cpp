/*
 * Implements inventory items, their save records and the factory that joins the two. A record
 * names a template; the factory looks that name up and yields the shared empty item when the
 * lookup gives the null template, otherwise a new item. Changes to an item's amount or condition
 * go through TellSlot to the slot holding it, which decides whether to drop the item. Times are
 * saved as UTC text by FormatTime and read back by ParseTime.
 */
#include "player/inventory/InventoryItem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "core/util/JsonExtensions.h"
#include "engine/Services.h"
#include "player/inventory/ItemSlot.h"

namespace game {

namespace {

using JE = JsonExtensions;

// NaN needs its own test because std::clamp would pass it through: every comparison with NaN is
// false. So 1.4 becomes 1, -0.2 becomes 0 and NaN becomes 0.
float ClampCondition(float condition) {
    return std::isnan(condition) ? 0.0f : std::clamp(condition, 0.0f, 1.0f);
}

// A non-negative whole amount: truncated, held to 0 and above, saturating at the limit.
int ReadAmount(const engine::Json& json) {
    return std::max(0, JE::GetInt(json, "Amount", 0));
}

}  // namespace

// --- Record ----------------------------------------------------------------------------------

InventoryItemSaveModel::InventoryItemSaveModel(const engine::Json& json) {
    ItemName = JE::GetString(json, "ItemName", kEmptyName);
    // The remaining fields of an empty record are not read and keep their defaults, even if the
    // JSON carries them.
    if (ItemName == kEmptyName) {
        return;
    }
    Amount = ReadAmount(json);
    AmmoAmount = JE::GetInt(json, "AmmoAmount", 0);
    Condition = JE::GetFloat(json, "Condition", 0.0f);
    LastShowingTime = JE::GetString(json, "LastShowingTime", "");
}

engine::Json InventoryItemSaveModel::ToJson() const {
    engine::Json json = engine::Json::object();
    // An unset name is written as "ItemHolderNull", so a default record and an explicitly empty
    // one give the same JSON.
    const std::string name = ItemName.empty() ? kEmptyName : ItemName;
    json["ItemName"] = name;
    if (name == kEmptyName) {
        return json;
    }
    json["Amount"] = Amount;
    json["AmmoAmount"] = AmmoAmount;
    json["Condition"] = Condition;
    json["LastShowingTime"] = LastShowingTime;
    return json;
}

InventoryItemPtr InventoryItemSaveModel::ToItem() const {
    if (ItemName.empty() || ItemName == kEmptyName) {
        return InventoryItem::Null();
    }
    return InventoryItemFactory::Instance().CreateFromSaveModel(*this);
}

// --- Item ------------------------------------------------------------------------------------

const InventoryItemPtr& InventoryItem::Null() {
    // Emptiness is tested elsewhere by comparing pointers with this object, so a second
    // InventoryItemNull would not count as the empty item there.
    static const InventoryItemPtr null = std::make_shared<InventoryItemNull>();
    return null;
}

// The amount is taken as given, neither held above 0 nor limited to MaxInSlot; CreateItemByName
// applies the upper limit before it gets here.
InventoryItem::InventoryItem(const ItemBase& item, int amount, float condition)
    : m_item(&item),
      m_lastShowingTime(Clock::now()),
      m_amount(amount),
      m_condition(ClampCondition(condition)) {}

// A missing or unreadable time becomes the current time, and a negative amount becomes 0.
// MaxInSlot is not applied, so a saved stack above the limit keeps its size.
InventoryItem::InventoryItem(const InventoryItemSaveModel& record)
    : m_item(&ItemTemplatesProvider::Instance().GetItem(record.ItemName)),
      m_lastShowingTime(ParseTime(record.LastShowingTime).value_or(Clock::now())),
      m_amount(std::max(0, record.Amount)),
      m_condition(ClampCondition(record.Condition)) {}

InventoryItem::InventoryItem(NullTag)
    : m_item(&ItemBase::NullTemplate()), m_lastShowingTime(Clock::now()), m_amount(0) {}

void InventoryItem::SetAmount(int amount) {
    m_amount.SetValue(amount);
    TellSlot();
}

void InventoryItem::SetCondition(float condition) {
    m_condition = ClampCondition(condition);
    TellSlot();
}

// With MaxInSlot 20, a stack of 14 has room for 6 and an oversized stack of 25 has room for 0. The
// empty item reports room for a whole stack although its TryAdd refuses units, so callers must
// place a new item there instead of adding.
int InventoryItem::GetFreeSpaceFor(const ItemBase& item) const {
    if (IsNull()) {
        return item.BaseProperties().MaxInSlot;
    }
    if (!m_item->IsSameItem(item)) {
        return 0;
    }
    return std::max(0, m_item->BaseProperties().MaxInSlot - Amount());
}

// All or nothing: with MaxInSlot 20 and 15 held, adding 5 succeeds and adding 6 changes nothing.
// Adding 0 succeeds and still informs the slot.
bool InventoryItem::TryAdd(int n) {
    // In 64 bits: a stack above its limit or a huge n never overflows.
    if (IsNull() || n < 0 ||
        static_cast<long long>(m_item->BaseProperties().MaxInSlot) - Amount() < n) {
        return false;
    }
    SetAmount(Amount() + n);
    return true;
}

// Removing exactly the held amount leaves 0, on which the holding slot empties itself through
// TellSlot.
bool InventoryItem::TryRemove(int n) {
    if (IsNull() || n < 0 || Amount() < n) {
        return false;
    }
    SetAmount(Amount() - n);
    return true;
}

InventoryItemSaveModel InventoryItem::ToSaveModel() const {
    InventoryItemSaveModel record;
    record.ItemName = m_item->Name();
    record.Amount = Amount();
    record.Condition = m_condition;
    record.LastShowingTime = FormatTime(m_lastShowingTime);
    return record;
}

void InventoryItem::SetSlot(ItemSlot* slot) {
    m_slot.Reset(slot);
}

// At amount 0 the slot gives up its shared pointer during this call, which can destroy this item
// if nobody else holds it. TellSlot therefore comes last in the setters, and no member may be
// touched after it.
void InventoryItem::TellSlot() {
    if (ItemSlot* slot = m_slot.Get()) {
        slot->OnItemChanged();
    }
}

// Whole seconds only, in UTC whatever the machine's time zone. The text takes 20 characters for a
// four-digit year, so the buffer has room to spare.
std::string InventoryItem::FormatTime(Clock::time_point time) {
    const std::time_t seconds = Clock::to_time_t(time);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

std::optional<Clock::time_point> InventoryItem::ParseTime(const std::string& text) {
    std::tm parts{};
    int consumed = 0;
    // The return value counts the six numbers but not the final Z. %n stores the length only once
    // the Z has matched, so a missing Z leaves consumed at 0, and trailing text makes it smaller
    // than the size; both are refused.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ%n", &parts.tm_year, &parts.tm_mon,
                    &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &consumed) != 6 ||
        consumed != static_cast<int>(text.size())) {
        return std::nullopt;
    }
    if (parts.tm_mon < 1 || parts.tm_mon > 12 || parts.tm_mday < 1 || parts.tm_mday > 31 ||
        parts.tm_hour > 23 || parts.tm_min > 59 || parts.tm_sec > 60) {
        return std::nullopt;
    }
    // std::tm counts years from 1900 and months from 0, so 2026-12 becomes 126 and 11. timegm
    // reads the parts as UTC, matching gmtime_r in FormatTime.
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    return Clock::from_time_t(timegm(&parts));
}

// This name differs from the "ItemHolderNull" of an empty record. ItemSlot accepts both as empty,
// so neither is kept as an unknown item.
InventoryItemSaveModel InventoryItemNull::ToSaveModel() const {
    InventoryItemSaveModel record;
    record.ItemName = "ItemBaseNull";
    return record;
}

bool InventoryItemNull::TryRemove(int) {
    return false;
}

// --- Factory ---------------------------------------------------------------------------------

InventoryItemFactory& InventoryItemFactory::Instance() {
    return engine::ServiceRegistry::OfCurrentRuntimeOrDetached("InventoryItemFactory")
        .GetOrCreate<InventoryItemFactory>();
}

// Units above MaxInSlot are dropped, not put in a second item: asking for 30 with a limit of 20
// gives one item of 20.
InventoryItemPtr InventoryItemFactory::CreateItemByName(std::string_view name, int amount,
                                                        float condition) const {
    const ItemBase& item = ItemTemplatesProvider::Instance().GetItem(name);
    if (item.IsNull()) {
        return InventoryItem::Null();
    }
    return CreateItem(item, std::min(amount, item.BaseProperties().MaxInSlot), condition);
}

InventoryItemPtr InventoryItemFactory::CreateItem(const ItemBase& item, int amount,
                                                  float condition) const {
    if (item.IsNull()) {
        return InventoryItem::Null();
    }
    return std::make_shared<InventoryItem>(item, amount, condition);
}

// Returning the shared empty item for an unknown name is what lets ItemSlot notice it and keep the
// record.
InventoryItemPtr InventoryItemFactory::CreateFromSaveModel(
    const InventoryItemSaveModel& record) const {
    if (ItemTemplatesProvider::Instance().GetItem(record.ItemName).IsNull()) {
        return InventoryItem::Null();
    }
    return std::make_shared<InventoryItem>(record);
}

// --- Name records ----------------------------------------------------------------------------

engine::Json ItemNameSaveModel::ToJson() const {
    engine::Json json = engine::Json::object();
    json["ItemName"] = ItemName;
    return json;
}

ItemNameSaveModel ItemNameSaveModel::FromJson(const engine::Json& json) {
    return {JE::GetString(json, "ItemName", "")};
}

ItemNamesListSaveModel::ItemNamesListSaveModel(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        Names.push_back({name});
    }
}

// Anything but an array gives an empty list; an entry without a name stays in the list with an
// empty name.
ItemNamesListSaveModel::ItemNamesListSaveModel(const engine::Json& array) {
    if (!array.is_array()) {
        return;
    }
    for (const engine::Json& entry : array) {
        Names.push_back(ItemNameSaveModel::FromJson(entry));
    }
}

void ItemNamesListSaveModel::Append(const std::vector<ItemNameSaveModel>& names) {
    Names.insert(Names.end(), names.begin(), names.end());
}

engine::Json ItemNamesListSaveModel::ToJson() const {
    engine::Json array = engine::Json::array();
    for (const ItemNameSaveModel& name : Names) {
        array.push_back(name.ToJson());
    }
    return array;
}

}  // namespace game
