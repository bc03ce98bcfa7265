#pragma once

#include <string>

#include "engine/ui/Widget.h"

namespace engine::ui {

// A widget that shows a line or block of text in a font at a size, in the widget's colour.
class Label : public Widget {
public:
    const std::string& Text() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    const std::string& Font() const { return m_font; }
    void SetFont(std::string font) { m_font = std::move(font); }
    int FontSize() const { return m_fontSize; }
    void SetFontSize(int size) { m_fontSize = Mathf::Max(1, size); }

    // Fields of Widget, plus "text", "font", "fontSize".
    void ReadFields(const Json& fields) override;
    void AppendDraw(const WidgetVisit& visit, DrawList& list) const override;

private:
    std::string m_text;
    std::string m_font;
    int m_fontSize = 24;
};

}  // namespace engine::ui
