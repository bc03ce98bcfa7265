#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Signal.h"

namespace engine::ui {

class DrawList;
struct WidgetVisit;

// Where a widget's own origin sits inside its rectangle.
enum class Pivot {
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight,
};
// The pivot as a fraction of the size: (0, 0) bottom-left, (1, 1) top-right.
Vector2 PivotOffset(Pivot pivot);

// A rectangle of the UI, sized in whole UI units, drawn in depth order within its panel. Its
// colour's alpha multiplies the alpha of every widget below it. A plain widget draws nothing; it
// groups, sizes and receives input.
class Widget : public Component {
public:
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    IntVector2 Size() const { return {m_width, m_height}; }
    // Sizes below zero become zero; raises OnDimensionsChanged when the size changes.
    void SetSize(int width, int height);
    void SetWidth(int width) { SetSize(width, m_height); }
    void SetHeight(int height) { SetSize(m_width, height); }

    int Depth() const { return m_depth; }
    void SetDepth(int depth) { m_depth = depth; }

    const Color& GetColor() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }
    float Alpha() const { return m_color.a; }
    void SetAlpha(float alpha) { m_color.a = Mathf::Clamp01(alpha); }

    Pivot GetPivot() const { return m_pivot; }
    // Changes the pivot and keeps the rectangle where it is on screen.
    void SetPivot(Pivot pivot);

    // The rectangle in the widget's own space (its transform's local frame).
    Rect LocalRect() const;
    // The corners in the space of the UI root: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector2, 4> RootCorners() const;

    // Anchoring keeps each edge of the widget at an offset from the same edge of the target (a
    // widget, a panel's clip region, or the screen of a UI root), re-applied every frame.
    struct Anchor {
        Handle<SceneObject> target;
        float left = 0.0f;
        float bottom = 0.0f;
        float right = 0.0f;
        float top = 0.0f;
    };
    // Anchors to target with offsets that keep the widget where it is now.
    void AnchorTo(SceneObject& target);
    void SetAnchorOffsets(float left, float bottom, float right, float top);
    void ClearAnchor() { m_anchor = {}; }
    const Anchor& GetAnchor() const { return m_anchor; }
    bool IsAnchored() const { return static_cast<bool>(m_anchor.target); }
    // Moves and sizes the widget from its anchor target now.
    void UpdateAnchors();

    // Raised after the width or height changed.
    Signal<> OnDimensionsChanged;

    // Fields: "width", "height", "depth", "color" ([r, g, b, a] or "#RRGGBBAA"), "pivot"
    // ("Center", "TopLeft", ...).
    void ReadFields(const Json& fields) override;

    // Adds what this widget shows to the draw list; visit says where and how.
    virtual void AppendDraw(const WidgetVisit& visit, DrawList& list) const;

protected:
    void LateUpdate(float dt) override;

private:
    int m_width = 100;
    int m_height = 100;
    int m_depth = 0;
    Color m_color = Color::White();
    Pivot m_pivot = Pivot::Center;
    Anchor m_anchor;
};

// The rectangle of target in root space, for anchoring: its widget, its panel's clip region or
// its UI root's screen. Nothing when target is none of those.
std::optional<Rect> AnchorRect(SceneObject& target);

}  // namespace engine::ui
