#pragma once

#include <string>
#include <string_view>

#include "core/data/ItemTemplates.h"

namespace game {

// An item template named in a stored record. A stored name that the catalogue does not hold
// gives the null template (the look-up logs it once, when the record is read) and is kept: the
// record writes it back for as long as no other template is set, so a save made while an item
// is unknown (an older catalogue, a mod removed) does not erase it.
class RecordItem {
public:
    RecordItem() = default;  // The null template.
    // Implicit, so that a record's item can be set from a template.
    RecordItem(const ItemBase& item) : m_item(&item) {}

    // Looks the name up (ItemTemplatesProvider::GetItem).
    static RecordItem FromStoredName(std::string_view name);

    const ItemBase& Template() const { return *m_item; }
    const ItemBase* operator->() const { return m_item; }
    // The stored name matched no template.
    bool IsUnknown() const { return !m_unknownName.empty(); }
    // What a record stores: the template's Name, or the unknown name as it was read.
    const std::string& StoredName() const;

private:
    const ItemBase* m_item = &ItemBase::NullTemplate();
    std::string m_unknownName;
};

}  // namespace game
