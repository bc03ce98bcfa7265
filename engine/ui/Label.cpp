/*
 * Loads a label's text, font and size from fields and turns them into one text draw item.
 */
#include "engine/ui/Label.h"

#include "engine/Fields.h"
#include "engine/ui/UiRoot.h"

namespace engine::ui {

void Label::ReadFields(const Json& fields) {
    Widget::ReadFields(fields);
    fields::Read(fields, "text", m_text);
    fields::Read(fields, "font", m_font);
    int size = m_fontSize;
    fields::Read(fields, "fontSize", size);
    // SetFontSize raises anything below 1 to 1, so a loaded 0 becomes 1.
    SetFontSize(size);
}

void Label::AppendDraw(const WidgetVisit& visit, DrawList& list) const {
    if (m_text.empty()) {
        return;
    }
    DrawItem* item = BeginDrawItem(visit, list, DrawKind::Text);
    if (item == nullptr) {
        return;
    }
    item->text = m_text;
    item->font = m_font;
    item->fontSize = m_fontSize;
}

}  // namespace engine::ui
