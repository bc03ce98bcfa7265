/*
 * Implements a widget's rectangle: its size, its pivot, its corners in root space and its
 * anchoring to another object. The transform's position marks the pivot point, so size and pivot
 * together decide where the rectangle lies around it. AnchorTo records edge offsets in root space,
 * and LateUpdate has UpdateAnchors turn them back into a size and a local position while the
 * target is alive. Size changes go through SetSize, which clamps them and raises the signal.
 */
#include "engine/ui/Widget.h"

#include <cmath>

#include "engine/Fields.h"
#include "engine/ui/Panel.h"
#include "engine/ui/UiRoot.h"

namespace engine::ui {

namespace {

// The names the "pivot" field is matched against; a new Pivot value needs an entry here and a case
// in PivotOffset.
constexpr std::pair<const char*, Pivot> kPivotNames[] = {
    {"TopLeft", Pivot::TopLeft},         {"Top", Pivot::Top},
    {"TopRight", Pivot::TopRight},       {"Left", Pivot::Left},
    {"Center", Pivot::Center},           {"Right", Pivot::Right},
    {"BottomLeft", Pivot::BottomLeft},   {"Bottom", Pivot::Bottom},
    {"BottomRight", Pivot::BottomRight},
};

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundToInt(float value) {
    return static_cast<int>(std::nearbyint(value));
}

// The axis-aligned box around the corners, so a 100 x 100 widget turned by 45 degrees gives a box
// about 141 wide.
Rect Bounds(const std::array<Vector2, 4>& corners) {
    Vector2 low = corners[0];
    Vector2 high = corners[0];
    for (const Vector2& corner : corners) {
        low = Vector2::Min(low, corner);
        high = Vector2::Max(high, corner);
    }
    return Rect::MinMaxRect(low.x, low.y, high.x, high.y);
}

}  // namespace

Vector2 PivotOffset(Pivot pivot) {
    switch (pivot) {
        case Pivot::TopLeft:
            return {0.0f, 1.0f};
        case Pivot::Top:
            return {0.5f, 1.0f};
        case Pivot::TopRight:
            return {1.0f, 1.0f};
        case Pivot::Left:
            return {0.0f, 0.5f};
        case Pivot::Center:
            return {0.5f, 0.5f};
        case Pivot::Right:
            return {1.0f, 0.5f};
        case Pivot::BottomLeft:
            return {0.0f, 0.0f};
        case Pivot::Bottom:
            return {0.5f, 0.0f};
        case Pivot::BottomRight:
            return {1.0f, 0.0f};
    }
    return {0.5f, 0.5f};
}

void Widget::SetSize(int width, int height) {
    width = Mathf::Max(0, width);
    height = Mathf::Max(0, height);
    // Compared after clamping, so a negative width on a widget already at zero counts as no
    // change.
    if (width == m_width && height == m_height) {
        return;
    }
    m_width = width;
    m_height = height;
    // Raised once both fields are stored, so listeners read the new size, and one that sets the
    // same size again returns early above.
    OnDimensionsChanged.Raise();
}

// Moves the transform by as much as the origin moves inside the rectangle, scaled and rotated into
// the parent's space. For a 100 x 40 widget going from Center to TopLeft the shift is (-50, 20),
// while LocalRect's corner goes from (-50, -20) to (0, -40), so the rectangle stays put. The old
// pivot is needed for the shift, so m_pivot is replaced last.
void Widget::SetPivot(Pivot pivot) {
    const Vector2 shift = Vector2::Scale(PivotOffset(pivot) - PivotOffset(m_pivot),
                                         Vector2(glm::vec2(m_width, m_height)));
    Transform& transform = GetTransform();
    const Vector3 scaled(Vector2::Scale(shift, Vector2(transform.LocalScale())));
    transform.SetLocalPosition(transform.LocalPosition() + transform.LocalRotation() * scaled);
    m_pivot = pivot;
}

Rect Widget::LocalRect() const {
    const Vector2 offset = PivotOffset(m_pivot);
    const float width = static_cast<float>(m_width);
    const float height = static_cast<float>(m_height);
    return {-offset.x * width, -offset.y * height, width, height};
}

std::array<Vector2, 4> Widget::RootCorners() const {
    const Matrix4x4 toRoot = RootMatrix(GetTransform());
    const Rect rect = LocalRect();
    return {Vector2(toRoot.MultiplyPoint3x4(Vector3(Vector2(rect.xMin(), rect.yMin())))),
            Vector2(toRoot.MultiplyPoint3x4(Vector3(Vector2(rect.xMin(), rect.yMax())))),
            Vector2(toRoot.MultiplyPoint3x4(Vector3(Vector2(rect.xMax(), rect.yMax())))),
            Vector2(toRoot.MultiplyPoint3x4(Vector3(Vector2(rect.xMax(), rect.yMin()))))};
}

// The first match wins: a widget comes before a panel on the same object, and a panel that does
// not clip falls through to the screen of its root.
std::optional<Rect> AnchorRect(SceneObject& target) {
    if (const Widget* widget = target.GetComponent<Widget>()) {
        return Bounds(widget->RootCorners());
    }
    if (const Panel* panel = target.GetComponent<Panel>(); panel != nullptr && panel->Clips()) {
        return TransformRect(RootMatrix(target.GetTransform()), panel->ClipRect());
    }
    if (const UiRoot* root = FindRoot(target)) {
        return root->ScreenRect();
    }
    return std::nullopt;
}

void Widget::AnchorTo(SceneObject& target) {
    // Cleared before the target is checked, so a failed call leaves the widget unanchored instead
    // of tied to its former target.
    m_anchor = {};
    const std::optional<Rect> targetRect = AnchorRect(target);
    if (!targetRect) {
        Log::Warning("Widget can't anchor to " + target.Name() + ": it is not part of a UI");
        return;
    }
    const Rect own = Bounds(RootCorners());
    m_anchor.target.Reset(&target);
    // Offsets are own edge minus target edge: a widget spanning 10 to 190 in a target spanning 0
    // to 200 gets left 10 and right -10.
    m_anchor.left = own.xMin() - targetRect->xMin();
    m_anchor.bottom = own.yMin() - targetRect->yMin();
    m_anchor.right = own.xMax() - targetRect->xMax();
    m_anchor.top = own.yMax() - targetRect->yMax();
}

// Takes effect at the next UpdateAnchors. AnchorTo overwrites all four offsets, so custom ones
// have to be set after it.
void Widget::SetAnchorOffsets(float left, float bottom, float right, float top) {
    m_anchor.left = left;
    m_anchor.bottom = bottom;
    m_anchor.right = right;
    m_anchor.top = top;
}

void Widget::UpdateAnchors() {
    SceneObject* target = m_anchor.target.Get();
    if (target == nullptr) {
        return;
    }
    const std::optional<Rect> targetRect = AnchorRect(*target);
    if (!targetRect) {
        return;
    }
    const Rect wanted =
        Rect::MinMaxRect(targetRect->xMin() + m_anchor.left, targetRect->yMin() + m_anchor.bottom,
                         targetRect->xMax() + m_anchor.right, targetRect->yMax() + m_anchor.top);
    Transform& transform = GetTransform();
    // Without a parent, the local position is already in root space.
    const Matrix4x4 parentToRoot =
        transform.Parent() != nullptr ? RootMatrix(*transform.Parent()) : Matrix4x4::Identity();
    // LocalPosition is relative to the parent, so the wanted rectangle is carried into the
    // parent's space. Under a rotated parent this is the bounding box of the result.
    const Rect local = TransformRect(parentToRoot.Inverse(), wanted);
    if (!std::isfinite(local.x) || !std::isfinite(local.y) || !std::isfinite(local.width) ||
        !std::isfinite(local.height)) {
        return;  // A parent scaled to nothing (a pop-up opening): nothing to fit this frame.
    }
    const Vector3 scale = transform.LocalScale();
    // A zero scale would divide by zero below, so it counts as 1.
    const float scaleX = scale.x != 0.0f ? scale.x : 1.0f;
    const float scaleY = scale.y != 0.0f ? scale.y : 1.0f;
    // The size is stored before the widget's own scale: 200 parent units at scale 2 become a width
    // of 100.
    SetSize(RoundToInt(local.width / scaleX), RoundToInt(local.height / scaleY));
    const Vector2 offset = PivotOffset(m_pivot);
    Vector3 position = transform.LocalPosition();
    // Puts the pivot point at its fraction of the unrounded rectangle: from x 10 with width 200,
    // Center lands at 110. The z position is kept.
    position.x = local.xMin() + offset.x * local.width;
    position.y = local.yMin() + offset.y * local.height;
    transform.SetLocalPosition(position);
}

void Widget::LateUpdate(float dt) {
    (void)dt;
    if (IsAnchored()) {
        UpdateAnchors();
    }
}

void Widget::ReadFields(const Json& fields) {
    // Both sizes start from the current ones and go through a single SetSize, so they are clamped
    // and raise at most one signal.
    int width = m_width;
    int height = m_height;
    fields::Read(fields, "width", width);
    fields::Read(fields, "height", height);
    SetSize(width, height);
    fields::Read(fields, "depth", m_depth);
    fields::ReadColor(fields, "color", m_color);
    // Written directly, without the move SetPivot makes: the transform's position is taken as the
    // place of the pivot that was read.
    fields::ReadEnum(fields, "pivot", m_pivot, kPivotNames);
}

void Widget::AppendDraw(const WidgetVisit& visit, DrawList& list) const {
    (void)visit;
    (void)list;
}

}  // namespace engine::ui
