/*
 * Scrolls the content of a clipping panel by moving the panel's object one way and its clip offset
 * the other, so that the window stays put while the content slides. Drags, springs, scroll bars
 * and bounds corrections all end in MoveRelative, which also brings the scroll bars up to date.
 * SpringTo only stores a target; Update moves towards it frame by frame. DragScrollView passes
 * pointer events to the view, ScrollBar and view follow each other with m_updatingBars breaking
 * the loop, and CenterOnChild picks a child and uses the view's spring to bring it to the middle.
 */
#include "engine/ui/ScrollView.h"

#include <cmath>

#include "engine/Fields.h"
#include "engine/Runtime.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Panel.h"
#include "engine/ui/UiRoot.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

namespace {

constexpr std::pair<const char*, Movement> kMovementNames[] = {
    {"Horizontal", Movement::Horizontal},
    {"Vertical", Movement::Vertical},
    {"Unrestricted", Movement::Unrestricted},
};

constexpr std::pair<const char*, ScrollBar::Direction> kDirectionNames[] = {
    {"Horizontal", ScrollBar::Direction::Horizontal},
    {"Vertical", ScrollBar::Direction::Vertical},
};

// Closer than this (UI units) a spring counts as arrived.
constexpr float kSpringArrival = 0.5f;

// The movement along one axis that brings content [low, high] inside view [viewLow, viewHigh];
// content larger than the view may not leave a gap, smaller content keeps to the far edge
// (alignToHigh: the top, else the left).
float ConstrainAxis(float low, float high, float viewLow, float viewHigh, bool alignToHigh) {
    // Content [0, 60] in view [0, 100] moves by 40 with alignToHigh and by 0 without. Larger
    // content [10, 310] moves by -10 to close the gap at the low end, and [-250, 50] by 50 to
    // close the one at the high end.
    if (high - low <= viewHigh - viewLow) {
        return alignToHigh ? viewHigh - high : viewLow - low;
    }
    if (low > viewLow) {
        return viewLow - low;
    }
    if (high < viewHigh) {
        return viewHigh - high;
    }
    return 0.0f;
}

}  // namespace

Panel* ScrollView::GetPanel() const {
    return GetComponent<Panel>();
}

// Walks the widgets below the active children on every call and merges their rectangles in the
// view's own space, so they can be compared with Panel::ClipRect. No value means there is no
// widget to measure, which callers treat differently from an empty rectangle.
std::optional<Rect> ScrollView::ContentBounds() const {
    std::optional<Rect> bounds;
    const Transform& transform = GetTransform();
    for (std::size_t i = 0; i < transform.ChildCount(); ++i) {
        const Transform* child = transform.GetChild(i);
        if (child == nullptr || !child->Object().ActiveInHierarchy()) {
            continue;
        }
        VisitWidgets(child->Object(), LocalMatrix(*child), [&bounds](const WidgetVisit& visit) {
            const Rect rect = TransformRect(visit.toRoot, visit.widget.LocalRect());
            bounds = bounds ? Rect::MinMaxRect(Mathf::Min(bounds->xMin(), rect.xMin()),
                                               Mathf::Min(bounds->yMin(), rect.yMin()),
                                               Mathf::Max(bounds->xMax(), rect.xMax()),
                                               Mathf::Max(bounds->yMax(), rect.yMax()))
                            : rect;
        });
    }
    return bounds;
}

// Axis 0 is x and 1 is y. The movement setting rules first; without a panel or content there is
// nothing to compare, so the axis counts as movable. Where the fit test applies, content exactly
// as large as the view does not move.
bool ScrollView::AxisMoves(int axis, const std::optional<Rect>& bounds) const {
    if ((axis == 0 && m_movement == Movement::Vertical) ||
        (axis == 1 && m_movement == Movement::Horizontal)) {
        return false;
    }
    const Panel* panel = GetPanel();
    if (!m_disableDragIfFits || panel == nullptr || !bounds) {
        return true;
    }
    const Rect view = panel->ClipRect();
    return axis == 0 ? bounds->width > view.width : bounds->height > view.height;
}

Vector2 ScrollView::ConstrainOffset() const {
    const Panel* panel = GetPanel();
    const std::optional<Rect> bounds = ContentBounds();
    if (panel == nullptr || !bounds) {
        return Vector2::Zero();
    }
    const Rect view = panel->ClipRect();
    Vector2 offset;
    if (m_movement != Movement::Vertical) {
        offset.x = ConstrainAxis(bounds->xMin(), bounds->xMax(), view.xMin(), view.xMax(), false);
    }
    if (m_movement != Movement::Horizontal) {
        offset.y = ConstrainAxis(bounds->yMin(), bounds->yMax(), view.yMin(), view.yMax(), true);
    }
    return offset;
}

void ScrollView::MoveRelative(const Vector2& delta) {
    Panel* panel = GetPanel();
    if (panel == nullptr) {
        return;
    }
    Transform& transform = GetTransform();
    // The transform moves first because SetClipOffset raises OnClipMove at once, and a listener
    // may measure the view from both. A delta of (0, 30) raises the object by 30 and lowers the
    // clip by 30.
    transform.SetLocalPosition(transform.LocalPosition() + Vector3(delta));
    panel->SetClipOffset(panel->ClipOffset() - delta);
    UpdateScrollBars();
}

bool ScrollView::RestrictWithinBounds(bool instant) {
    const Vector2 offset = ConstrainOffset();
    if (offset.SqrMagnitude() < 1e-6f) {
        return false;
    }
    if (instant) {
        m_springing = false;
        MoveRelative(offset);
    } else {
        SpringTo(GetTransform().LocalPosition() + Vector3(offset));
    }
    // True says that a correction was needed, even if its spring has only just been set.
    return true;
}

void ScrollView::SpringTo(const Vector3& localPosition) {
    m_springTarget = localPosition;
    m_springing = true;
}

void ScrollView::Update(float dt) {
    (void)dt;
    // A spring requested during a press waits here until the press ends.
    if (!m_springing || m_pressed) {
        return;
    }
    // Real time, so that springs still settle while the game is paused.
    const float step = GetRuntime().GetTime().UnscaledDeltaTime();
    const Vector3 position = GetTransform().LocalPosition();
    // The exponential makes the motion independent of the frame rate: at strength 10 a step of 0.1
    // s leaves exp(-1), about 37 %, of the distance, and two steps of 0.05 s leave the same.
    Vector3 next =
        Vector3::Lerp(position, m_springTarget, 1.0f - std::exp(-m_springStrength * step));
    const bool arrived = Vector3::Distance(next, m_springTarget) < kSpringArrival;
    if (arrived) {
        next = m_springTarget;
    }
    MoveRelative(Vector2(next - position));
    if (arrived) {
        // Cleared before the signal, so that a handler can start another spring with SpringTo.
        m_springing = false;
        OnSpringFinished.Raise();
    }
}

// 0 is the left or top edge, 1 the right or bottom one. With content 1000 high whose top is 200
// above the top of a 400 high view, y is 200 / 600, about 0.33. Pulled past an edge the amount
// leaves the range 0 to 1; an axis whose content fits stays 0.
Vector2 ScrollView::DragAmount() const {
    const Panel* panel = GetPanel();
    const std::optional<Rect> bounds = ContentBounds();
    if (panel == nullptr || !bounds) {
        return Vector2::Zero();
    }
    const Rect view = panel->ClipRect();
    Vector2 amount;
    if (bounds->width > view.width) {
        amount.x = (view.xMin() - bounds->xMin()) / (bounds->width - view.width);
    }
    if (bounds->height > view.height) {
        amount.y = (bounds->yMax() - view.yMax()) / (bounds->height - view.height);
    }
    return amount;
}

void ScrollView::SetDragAmount(const Vector2& amount) {
    const Panel* panel = GetPanel();
    const std::optional<Rect> bounds = ContentBounds();
    if (panel == nullptr || !bounds) {
        return;
    }
    const Rect view = panel->ClipRect();
    Vector2 delta;
    if (AxisMoves(0, bounds) && bounds->width > view.width) {
        const float wantedMin =
            bounds->xMin() + Mathf::Clamp01(amount.x) * (bounds->width - view.width);
        delta.x = view.xMin() - wantedMin;
    }
    // Reverses DragAmount: for the same content an amount of 0.5 wants its top 300 above the
    // view's top instead of 200, so it moves up by 100.
    if (AxisMoves(1, bounds) && bounds->height > view.height) {
        const float wantedMax =
            bounds->yMax() - Mathf::Clamp01(amount.y) * (bounds->height - view.height);
        delta.y = view.yMax() - wantedMax;
    }
    m_springing = false;
    MoveRelative(delta);
}

void ScrollView::SetScrollBars(ScrollBar* horizontal, ScrollBar* vertical) {
    m_horizontalBarListener.Disconnect();
    m_verticalBarListener.Disconnect();
    m_horizontalBar.Reset(horizontal);
    m_verticalBar.Reset(vertical);
    const Handle<ScrollView> self(this);
    const auto follow = [self] {
        ScrollView* view = self.Get();
        // Changes made by UpdateScrollBars must not come back here: content pulled past the top
        // may have an amount of -0.1, the bar clamps it to 0, and following that would snap the
        // content back during the drag.
        if (view == nullptr || view->m_updatingBars) {
            return;
        }
        // Starting from the current amount lets an axis without a bar pass its own value on.
        Vector2 amount = view->DragAmount();
        if (const ScrollBar* bar = view->m_horizontalBar.Get()) {
            amount.x = bar->Value();
        }
        if (const ScrollBar* bar = view->m_verticalBar.Get()) {
            amount.y = bar->Value();
        }
        view->SetDragAmount(amount);
    };
    m_horizontalBarListener =
        horizontal != nullptr ? horizontal->OnChange.Connect(follow) : Connection();
    m_verticalBarListener = vertical != nullptr ? vertical->OnChange.Connect(follow) : Connection();
    UpdateScrollBars();
}

void ScrollView::UpdateScrollBars() {
    if (m_updatingBars || (!m_horizontalBar && !m_verticalBar)) {
        return;
    }
    m_updatingBars = true;
    const Vector2 amount = DragAmount();
    if (ScrollBar* bar = m_horizontalBar.Get()) {
        bar->SetValue(amount.x);
    }
    if (ScrollBar* bar = m_verticalBar.Get()) {
        bar->SetValue(amount.y);
    }
    m_updatingBars = false;
}

void ScrollView::Press(bool pressed) {
    m_pressed = pressed;
    if (pressed) {
        m_springing = false;
    }
}

void ScrollView::Drag(const Vector2& screenDelta) {
    const UiRoot* root = FindRoot(Object());
    const float scale = root != nullptr ? root->PixelSizeAdjustment() : 1.0f;
    const std::optional<Rect> bounds = ContentBounds();
    Vector2 delta = screenDelta * scale;
    if (!AxisMoves(0, bounds)) {
        delta.x = 0.0f;
    }
    if (!AxisMoves(1, bounds)) {
        delta.y = 0.0f;
    }
    // Bounds are not applied here, so the content can be pulled past its edge; EndDrag then
    // centres a child or springs it back.
    MoveRelative(delta);
}

void ScrollView::EndDrag() {
    // Released first, because Update holds springs back while m_pressed is set.
    m_pressed = false;
    CenterOnChild* centre = GetComponent<CenterOnChild>();
    if (centre != nullptr && centre->Enabled()) {
        centre->Recenter();
    } else {
        RestrictWithinBounds(false);
    }
    OnDragFinished.Raise();
}

void ScrollView::ReadFields(const Json& fields) {
    fields::ReadEnum(fields, "movement", m_movement, kMovementNames);
    fields::Read(fields, "disableDragIfFits", m_disableDragIfFits);
    float strength = m_springStrength;
    fields::Read(fields, "springStrength", strength);
    SetSpringStrength(strength);
}

// ---- DragScrollView ----

ScrollView* DragScrollView::GetScrollView() const {
    // Looked up on first use, and again as long as none was found or once the view is destroyed.
    if (!m_view) {
        m_view.Reset(GetComponentInParent<ScrollView>());
    }
    return m_view.Get();
}

void DragScrollView::OnPointerPress(bool pressed) {
    if (ScrollView* view = GetScrollView()) {
        view->Press(pressed);
    }
}

void DragScrollView::OnPointerDrag(const Vector2& delta) {
    if (ScrollView* view = GetScrollView()) {
        view->Drag(delta);
    }
}

void DragScrollView::OnPointerDragEnd() {
    if (ScrollView* view = GetScrollView()) {
        view->EndDrag();
    }
}

// ---- ScrollBar ----

void ScrollBar::SetValue(float value) {
    // Tested first, as NaN is unequal to everything, itself included, and would get past the
    // comparison below.
    if (std::isnan(value)) {
        Log::Warning("Scroll bar value is not a number on " + Name());
        return;
    }
    value = Mathf::Clamp01(value);
    if (value == m_value) {
        return;
    }
    m_value = value;
    OnChange.Raise();
}

void ScrollBar::OnPointerPosition(const Vector2& screenPoint) {
    const Widget* widget = GetComponent<Widget>();
    const UiRoot* root = FindRoot(Object());
    if (widget == nullptr || root == nullptr) {
        return;
    }
    const Vector2 point = root->ScreenToUi(screenPoint);
    const Vector2 local(RootMatrix(GetTransform()).Inverse().MultiplyPoint3x4(Vector3(point)));
    const Rect rect = widget->LocalRect();
    if (m_direction == Direction::Horizontal) {
        SetValue(rect.width > 0.0f ? (local.x - rect.xMin()) / rect.width : 0.0f);
    } else {
        // Measured from the top, as in DragAmount: in a rectangle 200 high a point 50 below its
        // top gives 0.25. SetValue clamps points beyond the ends.
        SetValue(rect.height > 0.0f ? (rect.yMax() - local.y) / rect.height : 0.0f);
    }
}

void ScrollBar::ReadFields(const Json& fields) {
    float value = m_value;
    fields::Read(fields, "value", value);
    // Set directly, so loading raises no OnChange.
    m_value = Mathf::Clamp01(value);
    fields::ReadEnum(fields, "direction", m_direction, kDirectionNames);
}

// ---- CenterOnChild ----

Transform* CenterOnChild::Content() const {
    if (Grid* grid = GetComponentInChildren<Grid>()) {
        return &grid->GetTransform();
    }
    return &GetTransform();
}

void CenterOnChild::Recenter() {
    const ScrollView* view = GetComponent<ScrollView>();
    const Panel* panel = view != nullptr ? view->GetPanel() : nullptr;
    Transform* content = Content();
    if (panel == nullptr || content == nullptr) {
        return;
    }
    const Matrix4x4 rootToPanel = RootMatrix(GetTransform()).Inverse();
    const Vector2 centre = panel->ClipRect().center();
    Transform* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (std::size_t i = 0; i < content->ChildCount(); ++i) {
        Transform* child = content->GetChild(i);
        if (child == nullptr || !child->Object().ActiveInHierarchy()) {
            continue;
        }
        // Distances are taken to a child's origin, not to its widget's middle, in the panel's
        // space. On a tie the earlier sibling stays.
        const Vector2 position(
            (rootToPanel * RootMatrix(*child)).MultiplyPoint3x4(Vector3::Zero()));
        const float distance = Vector2::Distance(position, centre);
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = child;
            nearestDistance = distance;
        }
    }
    if (nearest != nullptr) {
        CenterOn(*nearest);
    }
}

void CenterOnChild::CenterOn(Transform& child) {
    ScrollView* view = GetComponent<ScrollView>();
    const Panel* panel = view != nullptr ? view->GetPanel() : nullptr;
    if (panel == nullptr) {
        return;
    }
    // Connected once, on the first centring. m_centering keeps springs that finish without a
    // centring from raising OnFinished, and the handle covers a signal that fires after this
    // component is gone.
    if (!m_listening) {
        m_listening = true;
        const Handle<CenterOnChild> self(this);
        view->OnSpringFinished.Add([self] {
            CenterOnChild* centre = self.Get();
            if (centre != nullptr && centre->m_centering) {
                centre->m_centering = false;
                centre->OnFinished.Raise();
            }
        });
    }
    const Matrix4x4 rootToPanel = RootMatrix(GetTransform()).Inverse();
    const Vector2 position((rootToPanel * RootMatrix(child)).MultiplyPoint3x4(Vector3::Zero()));
    Vector2 delta = panel->ClipRect().center() - position;
    if (!std::isfinite(delta.x) || !std::isfinite(delta.y)) {
        return;  // A view scaled to nothing has no inverse: there is no offset to spring to.
    }
    if (view->GetMovement() == Movement::Horizontal) {
        delta.y = 0.0f;
    } else if (view->GetMovement() == Movement::Vertical) {
        delta.x = 0.0f;
    }
    // Set before OnCenter is raised, since listeners such as RecyclingScrollList read Centered().
    m_centered.Reset(&child.Object());
    // The index counts active siblings only: after one active and one inactive sibling the child
    // gets 1.
    int index = 0;
    if (const Transform* parent = child.Parent()) {
        for (std::size_t i = 0; i < parent->ChildCount(); ++i) {
            const Transform* sibling = parent->GetChild(i);
            if (sibling == &child) {
                break;
            }
            index += sibling != nullptr && sibling->Object().ActiveInHierarchy() ? 1 : 0;
        }
    }
    m_centering = true;
    // The target is not limited to the bounds, so the first or last child can reach the middle
    // with a gap beside it.
    view->SpringTo(GetTransform().LocalPosition() + Vector3(delta));
    OnCenter.Raise(index);
}

}  // namespace engine::ui
