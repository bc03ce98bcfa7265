#pragma once

#include <functional>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/DrawList.h"

namespace engine::ui {

class Panel;
class Widget;

// The top of a UI tree. The whole UI is scaled so that its height is the manual height: one
// screen pixel is PixelSizeAdjustment() UI units. Root space has its origin at the screen
// centre, x right and y up; screen coordinates are pixels from the bottom-left corner.
class UiRoot : public Component {
public:
    int ManualHeight() const { return m_manualHeight; }
    void SetManualHeight(int height) { m_manualHeight = Mathf::Max(1, height); }

    // The screen in pixels (a headless default until a display backend sets it).
    IntVector2 ScreenSize() const { return m_screenSize; }
    void SetScreenSize(IntVector2 size);

    // UI units per screen pixel: manual height / max(2, screen height).
    float PixelSizeAdjustment() const { return PixelSizeAdjustmentForHeight(m_screenSize.y); }
    float PixelSizeAdjustmentForHeight(int screenHeight) const;
    Vector2 ScreenToUi(const Vector2& pixels) const;
    Vector2 UiToScreen(const Vector2& point) const;
    // The whole screen in root space.
    Rect ScreenRect() const;

    // What the tree under this root shows now, back to front.
    void BuildDrawList(DrawList& list) const;

    // Every UI root alive in the runtime (by default the current one), in creation order.
    static std::vector<UiRoot*> All();
    static std::vector<UiRoot*> All(const Runtime& runtime);

    // Fields: "manualHeight", "screenSize" ([w, h]).
    void ReadFields(const Json& fields) override;

    UiRoot();
    ~UiRoot() override;

private:
    int m_manualHeight = 1080;
    IntVector2 m_screenSize{1920, 1080};
};

// How a widget is reached in a walk of the tree.
struct WidgetVisit {
    const Widget& widget;
    const Matrix4x4& toRoot;  // The widget's own space to root space.
    int panelDepth;
    int panelOrder;  // Panels in tree order, so equal depths keep the tree's order.
    float alpha;     // Inherited alpha with the widget's own multiplied in.
    bool clipped;
    const Rect& clip;  // Root space; only meaningful when clipped.
};

// Walks the active, enabled widgets under start (start included) in tree order. start's own
// space is taken to be root space transformed by startToRoot.
void VisitWidgets(const SceneObject& start, const Matrix4x4& startToRoot,
                  const std::function<void(const WidgetVisit&)>& visit);

// Starts the draw item of a widget: corners, colour with inherited alpha, clip and depths.
// nullptr when the widget lies wholly outside its clip region (nothing of it would show).
DrawItem* BeginDrawItem(const WidgetVisit& visit, DrawList& list, DrawKind kind);

// The root a UI object belongs to (the nearest UiRoot at or above it), or nullptr.
UiRoot* FindRoot(const SceneObject& object);
// The local pose of transform as a matrix.
Matrix4x4 LocalMatrix(const Transform& transform);
// The object's own space to the space of its UI root (the product of local poses up to it).
Matrix4x4 RootMatrix(const Transform& transform);
// The axis-aligned bounds of a rectangle carried through matrix.
Rect TransformRect(const Matrix4x4& matrix, const Rect& rect);
// The overlap of two rectangles; empty (zero size) when they do not overlap.
Rect Intersect(const Rect& a, const Rect& b);

}  // namespace engine::ui
