/*
 * Resolves stored item names, keeping the text only when the lookup yields the null template
 * though the name is neither empty nor its own.
 */
#include "house/records/RecordItem.h"

namespace game {

RecordItem RecordItem::FromStoredName(std::string_view name) {
    RecordItem item(ItemTemplatesProvider::Instance().GetItem(name));
    if (item.m_item->IsNull() && !name.empty() && name != ItemBase::NullTemplate().Name()) {
        item.m_unknownName = name;
    }
    return item;
}

const std::string& RecordItem::StoredName() const {
    return IsUnknown() ? m_unknownName : m_item->Name();
}

}  // namespace game
