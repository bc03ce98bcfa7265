/*
 * Places the widgets of a UI tree in root space and converts between that space and screen pixels.
 * One recursive walk gathers each widget's matrix, panel, alpha and clip region; both drawing and
 * the camera's hit test use it, so they see the same widgets in the same order. BuildDrawList lets
 * each visited widget append its items and then sorts them back to front. Live roots are also kept
 * in a static list of handles, which All filters by runtime.
 */
#include "engine/ui/UiRoot.h"

#include <algorithm>
#include <tuple>

#include "engine/Fields.h"
#include "engine/Runtime.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

namespace {

std::vector<Handle<UiRoot>>& Registry() {
    static std::vector<Handle<UiRoot>> roots;
    return roots;
}

// The state a walk carries down the tree.
struct Layer {
    int depth = 0;
    // Stays 0 outside any panel; the walk numbers panels from 1.
    int order = 0;
    bool clipped = false;
    // In root space, and meaningful only while clipped is set.
    Rect clip;
};

class Walker {
public:
    // Keeps only a reference, so the function must outlive the walker.
    explicit Walker(const std::function<void(const WidgetVisit&)>& visit) : m_visit(visit) {}

    // The layer and alpha are passed by value, so what a panel changes reaches its descendants but
    // not its siblings. A disabled panel or widget adds nothing itself, yet its children are still
    // walked; an inactive object cuts off its whole subtree.
    void Walk(const SceneObject& object, const Matrix4x4& toRoot, Layer layer, float alpha) {
        const Panel* panel = object.GetComponent<Panel>();
        if (panel != nullptr && panel->Enabled()) {
            // A nested panel replaces the outer depth instead of adding to it, while alpha
            // multiplies and clip regions intersect.
            layer.depth = panel->Depth();
            // Keeps the widgets of two panels with equal depth from mixing in the sort.
            layer.order = ++m_panels;
            alpha *= panel->Alpha();
            if (panel->Clips()) {
                const Rect clip = TransformRect(toRoot, panel->ClipRect());
                layer.clip = layer.clipped ? Intersect(layer.clip, clip) : clip;
                layer.clipped = true;
            }
        }
        const Widget* widget = object.GetComponent<Widget>();
        if (widget != nullptr && widget->Enabled()) {
            // Also fades the widgets below: a panel at 0.5 holding a widget at 0.5 shows it at
            // 0.25, and a child widget at 0.5 at 0.125.
            alpha *= widget->Alpha();
            m_visit(WidgetVisit{*widget, toRoot, layer.depth, layer.order, alpha, layer.clipped,
                                layer.clip});
        }
        const Transform& transform = object.GetTransform();
        for (std::size_t i = 0; i < transform.ChildCount(); ++i) {
            const Transform* child = transform.GetChild(i);
            if (child != nullptr && child->Object().ActiveSelf() && child->Object().IsAlive()) {
                Walk(child->Object(), toRoot * LocalMatrix(*child), layer, alpha);
            }
        }
    }

private:
    const std::function<void(const WidgetVisit&)>& m_visit;
    int m_panels = 0;
};

}  // namespace

UiRoot::UiRoot() {
    Registry().emplace_back(this);
}

UiRoot::~UiRoot() {
    // A handle left behind would keep the list growing as roots come and go.
    std::erase_if(Registry(), [this](const Handle<UiRoot>& root) { return root.SameAs(this); });
}

std::vector<UiRoot*> UiRoot::All() {
    const Runtime* runtime = Runtime::Current();
    return runtime != nullptr ? All(*runtime) : std::vector<UiRoot*>{};
}

std::vector<UiRoot*> UiRoot::All(const Runtime& runtime) {
    std::vector<UiRoot*> roots;
    for (const Handle<UiRoot>& root : Registry()) {
        if (UiRoot* live = root.Get(); live != nullptr && &live->GetRuntime() == &runtime) {
            roots.push_back(live);
        }
    }
    return roots;
}

void UiRoot::SetScreenSize(IntVector2 size) {
    // At least one pixel each way, so the size is never zero or negative.
    m_screenSize = {Mathf::Max(1, size.x), Mathf::Max(1, size.y)};
}

float UiRoot::PixelSizeAdjustmentForHeight(int screenHeight) const {
    // UI units per pixel: a manual height of 720 on a screen 1440 pixels high gives 0.5. The lower
    // limit of 2 keeps the divisor above zero.
    return static_cast<float>(m_manualHeight) / static_cast<float>(Mathf::Max(2, screenHeight));
}

// UI space has its origin at the screen's centre. On a 1000 by 500 screen with an adjustment of 2,
// pixel (600, 250) is (100, 0) from the centre and becomes (200, 0).
Vector2 UiRoot::ScreenToUi(const Vector2& pixels) const {
    const Vector2 half(glm::vec2(m_screenSize.x, m_screenSize.y) * 0.5f);
    return (pixels - half) * PixelSizeAdjustment();
}

// The exact inverse of ScreenToUi, so the two must change together.
Vector2 UiRoot::UiToScreen(const Vector2& point) const {
    const Vector2 half(glm::vec2(m_screenSize.x, m_screenSize.y) * 0.5f);
    return point / PixelSizeAdjustment() + half;
}

Rect UiRoot::ScreenRect() const {
    const Vector2 low = ScreenToUi(Vector2::Zero());
    const Vector2 high = ScreenToUi(Vector2(glm::vec2(m_screenSize.x, m_screenSize.y)));
    return Rect::MinMaxRect(low.x, low.y, high.x, high.y);
}

void UiRoot::BuildDrawList(DrawList& list) const {
    // Cleared before the active check, so an inactive root leaves an empty list and not the last
    // frame's items.
    list.Clear();
    if (!Object().ActiveInHierarchy()) {
        return;
    }
    VisitWidgets(Object(), Matrix4x4::Identity(),
                 [&list](const WidgetVisit& visit) { visit.widget.AppendDraw(visit, list); });
    // Back to front: panel depth, then panel order, then widget depth; ties keep tree order.
    std::stable_sort(list.m_items.begin(), list.m_items.end(),
                     [](const DrawItem& a, const DrawItem& b) {
                         return std::tie(a.panelDepth, a.panelOrder, a.depth) <
                                std::tie(b.panelDepth, b.panelOrder, b.depth);
                     });
}

void UiRoot::ReadFields(const Json& fields) {
    int height = m_manualHeight;
    fields::Read(fields, "manualHeight", height);
    SetManualHeight(height);
    Vector2 screen(glm::vec2(m_screenSize.x, m_screenSize.y));
    fields::ReadVector(fields, "screenSize", screen, 2);
    // The fields are read as floats and rounded, so 1279.6 becomes 1280.
    SetScreenSize({Mathf::RoundToInt(screen.x), Mathf::RoundToInt(screen.y)});
}

void VisitWidgets(const SceneObject& start, const Matrix4x4& startToRoot,
                  const std::function<void(const WidgetVisit&)>& visit) {
    // The walk checks only each child's own active flag, so the ancestors of the start are covered
    // here. Panels above the start add no alpha, depth or clip.
    if (!start.ActiveInHierarchy()) {
        return;
    }
    Walker(visit).Walk(start, startToRoot, Layer{}, 1.0f);
}

DrawItem* BeginDrawItem(const WidgetVisit& visit, DrawList& list, DrawKind kind) {
    const Rect rect = visit.widget.LocalRect();
    // Clockwise from the lower left, so corners 0 and 2 are opposite each other.
    const std::array<Vector2, 4> local = {
        Vector2(rect.xMin(), rect.yMin()), Vector2(rect.xMin(), rect.yMax()),
        Vector2(rect.xMax(), rect.yMax()), Vector2(rect.xMax(), rect.yMin())};
    std::array<Vector2, 4> corners;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        corners[i] = Vector2(visit.toRoot.MultiplyPoint3x4(Vector3(local[i])));
    }
    if (visit.clipped) {
        const Rect bounds = TransformRect(visit.toRoot, rect);
        // Compares bounding boxes, so a rotated widget may be kept although its shape misses the
        // region; the item carries the clip for that case.
        if (!bounds.Overlaps(visit.clip)) {
            return nullptr;
        }
    }
    DrawItem& item = list.Add();
    item.kind = kind;
    item.widget.Reset(&visit.widget);
    item.corners = corners;
    item.color = visit.widget.GetColor();
    // Replaces the colour's own alpha, because the visit's alpha already includes the widget's.
    item.color.a = visit.alpha;
    item.clipped = visit.clipped;
    item.clip = visit.clip;
    item.panelDepth = visit.panelDepth;
    item.panelOrder = visit.panelOrder;
    item.depth = visit.widget.Depth();
    return &item;
}

// Null when the widget added no item, for instance because it was inactive or clipped away.
const DrawItem* DrawList::Find(const Widget& widget) const {
    for (const DrawItem& item : m_items) {
        if (item.widget.SameAs(&widget)) {
            return &item;
        }
    }
    return nullptr;
}

UiRoot* FindRoot(const SceneObject& object) {
    return object.GetComponentInParent<UiRoot>(true);
}

Matrix4x4 LocalMatrix(const Transform& transform) {
    return Matrix4x4::TRS(transform.LocalPosition(), transform.LocalRotation(),
                          transform.LocalScale());
}

// Multiplies from the object upwards and stops before the UiRoot, whose own transform is left out
// just as the walk starts from identity. A child at x 10 under a parent at x 100 with scale 2
// lands at x 120.
Matrix4x4 RootMatrix(const Transform& transform) {
    Matrix4x4 matrix;
    for (const Transform* step = &transform; step != nullptr; step = step->Parent()) {
        if (step->Object().GetComponent<UiRoot>() != nullptr) {
            break;
        }
        matrix = LocalMatrix(*step) * matrix;
    }
    return matrix;
}

// The axis-aligned box around the moved rect. All four corners are needed, since rotation or
// negative scale can make any of them the extreme: a square of side 2 about the origin, turned by
// 45 degrees, spans about -1.41 to 1.41.
Rect TransformRect(const Matrix4x4& matrix, const Rect& rect) {
    Vector2 low(glm::vec2(std::numeric_limits<float>::max()));
    Vector2 high(glm::vec2(std::numeric_limits<float>::lowest()));
    for (const Vector2& corner :
         {Vector2(rect.xMin(), rect.yMin()), Vector2(rect.xMin(), rect.yMax()),
          Vector2(rect.xMax(), rect.yMax()), Vector2(rect.xMax(), rect.yMin())}) {
        const Vector2 moved(matrix.MultiplyPoint3x4(Vector3(corner)));
        low = Vector2::Min(low, moved);
        high = Vector2::Max(high, moved);
    }
    return Rect::MinMaxRect(low.x, low.y, high.x, high.y);
}

Rect Intersect(const Rect& a, const Rect& b) {
    const float xMin = Mathf::Max(a.xMin(), b.xMin());
    const float yMin = Mathf::Max(a.yMin(), b.yMin());
    // Rects that do not meet give an empty rect, not a negative size: 0 to 10 and 20 to 30 give a
    // minimum of 20 and a maximum raised from 10 to 20.
    const float xMax = Mathf::Max(xMin, Mathf::Min(a.xMax(), b.xMax()));
    const float yMax = Mathf::Max(yMin, Mathf::Min(a.yMax(), b.yMax()));
    return Rect::MinMaxRect(xMin, yMin, xMax, yMax);
}

}  // namespace engine::ui
