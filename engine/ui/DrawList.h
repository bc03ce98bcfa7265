#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine::ui {

class Widget;

enum class DrawKind {
    Rectangle,  // A flat colour.
    Sprite,     // An atlas sprite, maybe partly filled.
    Text,
};

// How a sprite is partly shown.
enum class FillDirection {
    Horizontal,  // From the left edge (inverted: from the right).
    Vertical,    // From the bottom edge (inverted: from the top).
    Radial360,   // Clockwise from the top (inverted: anticlockwise).
};

// One thing to draw, in UI root space (UI units, origin at the screen centre, y up).
struct DrawItem {
    DrawKind kind = DrawKind::Rectangle;
    Handle<const Widget> widget;
    // Bottom-left, top-left, top-right, bottom-right.
    std::array<Vector2, 4> corners;
    // The widget's colour with the alpha it inherits multiplied in.
    Color color;
    bool clipped = false;
    Rect clip;  // Only meaningful when clipped.
    int panelDepth = 0;
    int panelOrder = 0;  // The panel's place in tree order, for panels of equal depth.
    int depth = 0;
    // Sprites.
    std::string atlas;
    std::string sprite;
    float fillAmount = 1.0f;
    FillDirection fillDirection = FillDirection::Horizontal;
    bool fillInvert = false;
    // Texts.
    std::string text;
    std::string font;
    int fontSize = 0;
};

// What a renderer draws for one UI root, back to front.
class DrawList {
public:
    const std::vector<DrawItem>& Items() const { return m_items; }
    std::size_t Size() const { return m_items.size(); }
    void Clear() { m_items.clear(); }
    DrawItem& Add() { return m_items.emplace_back(); }
    // The first item drawn for the widget, or nullptr.
    const DrawItem* Find(const Widget& widget) const;

private:
    friend class UiRoot;
    std::vector<DrawItem> m_items;
};

}  // namespace engine::ui
