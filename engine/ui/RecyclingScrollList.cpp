/*
 * Shows a long item list through a small pool of holder objects that are rebound as the view
 * scrolls. Init and SetCount set the count, size the extent widget to the whole content and then
 * bind; scrolling reaches the list through the panel's OnClipMove, which calls Rebind. Rebind runs
 * BindPass, which takes the wanted items from WantedRange, reuses or makes holders for them and
 * parks the rest. Signal handlers may call back into the list or destroy it in the middle of a
 * pass, so m_updating, m_dirty and m_generation decide whether a pass goes on, stops or is
 * repeated.
 */
#include "engine/ui/RecyclingScrollList.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiRoot.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

namespace {

// Lines kept beyond each end of the view, so that a line is bound before it scrolls in.
constexpr float kMarginLines = 1.0f;
// Passes of one rebind when handlers keep changing the list; the rest waits for the next frame.
constexpr int kMaxPasses = 4;
// Largest content extent in UI units (a widget's size is an int).
constexpr float kMaxExtent = 1.0e9f;

// Rounds up so that a fractional size still covers the last line: 3 lines of 33.5 give 100.5,
// hence 101. The clamp comes before the cast, because a float beyond the int range has no defined
// conversion.
int WholeUnits(float value) {
    return static_cast<int>(std::ceil(std::clamp(value, 0.0f, kMaxExtent)));
}

// From the space of from to the space of its ancestor.
Matrix4x4 SpaceUpTo(const Transform& from, const Transform& ancestor) {
    Matrix4x4 matrix;
    for (const Transform* step = &from; step != nullptr && step != &ancestor;
         step = step->Parent()) {
        // Parents multiply from the left, so a point passes through from's own matrix first. If
        // ancestor is not above from, the walk ends at the topmost transform.
        matrix = LocalMatrix(*step) * matrix;
    }
    return matrix;
}

void PlaceXY(SceneObject& object, const Vector2& position) {
    Transform& transform = object.GetTransform();
    Vector3 local = transform.LocalPosition();
    local.x = position.x;
    local.y = position.y;
    transform.SetLocalPosition(local);
}

}  // namespace

bool RecyclingScrollList::ScrollsVertically() const {
    // With a positive MaxPerLine a line fills along the arrangement and lines stack across it;
    // without a limit the items themselves run along it. Horizontal with 3 per line scrolls
    // vertically, Horizontal with 0 horizontally, Vertical with 0 vertically.
    return (GetArrangement() == Arrangement::Horizontal) == (MaxPerLine() > 0);
}

int RecyclingScrollList::ItemsPerLine() const {
    return std::max(1, MaxPerLine());
}

int RecyclingScrollList::LineCount() const {
    // Rounds up without adding to m_count first, which could overflow: 7 items at 3 per line give
    // 6 / 3 + 1 = 3 lines.
    return m_count > 0 ? (m_count - 1) / ItemsPerLine() + 1 : 0;
}

float RecyclingScrollList::LineLength() const {
    return ScrollsVertically() ? CellHeight() : CellWidth();
}

Vector2 RecyclingScrollList::CellCentre(int index) const {
    const float line = static_cast<float>(index / ItemsPerLine()) + 0.5f;
    const float slot = static_cast<float>(index % ItemsPerLine()) + 0.5f;
    return ScrollsVertically() ? Vector2(slot * CellWidth(), -line * CellHeight())
                               : Vector2(line * CellWidth(), -slot * CellHeight());
}

bool RecyclingScrollList::Init(const Json& itemTemplate, int count, float normalisedPosition) {
    // Changed first so that, when a handler calls Init, the pass that is running notices and stops
    // using its slots.
    ++m_generation;
    ClearHolders();
    m_centeredIndex = -1;
    m_count = 0;
    m_template = Json();
    bool usable = true;
    if (!itemTemplate.is_object()) {
        Log::Error(kErrorTemplate);
        usable = false;
    } else if (!(CellWidth() > 0.0f && CellHeight() > 0.0f)) {
        Log::Error(kErrorLayout);
        usable = false;
    }
    usable = usable && Connect();
    if (usable) {
        m_template = itemTemplate;
        m_count = std::max(0, count);
    }
    // Runs on failure too, so that the old content size is dropped along with the items. On
    // success it has to precede the positioning below, which measures the content.
    UpdateExtent();
    if (!usable) {
        return false;
    }
    SetNormalisedPosition(normalisedPosition);
    // Content that fits the view is not moved by SetNormalisedPosition; this puts it against the
    // edge.
    if (ScrollView* view = m_scrollView.Get()) {
        view->RestrictWithinBounds(true);
    }
    Rebind(true);
    return true;
}

void RecyclingScrollList::SetCount(int count) {
    ++m_generation;
    m_count = m_template.is_object() ? std::max(0, count) : 0;
    if (m_centeredIndex >= m_count) {
        m_centeredIndex = -1;
    }
    // Holders past the new end are parked first, so they no longer count as content.
    for (std::size_t i = 0; i < m_holders.size(); ++i) {
        if (m_holders[i].index < m_count) {
            continue;
        }
        m_holders[i].index = -1;
        if (SceneObject* object = m_holders[i].object.Get()) {
            object->SetActive(false);
        }
    }
    UpdateExtent();
    if (ScrollView* view = m_scrollView.Get()) {
        view->RestrictWithinBounds(true);
    }
    Rebind(true);
}

void RecyclingScrollList::Refresh() {
    Rebind(true);
}

void RecyclingScrollList::ScrollTo(int index) {
    ScrollView* view = m_scrollView.Get();
    const Panel* panel = m_panel.Get();
    Span span;
    if (view == nullptr || panel == nullptr || m_count <= 0 || !ViewSpan(span)) {
        return;
    }
    const int line = std::clamp(index, 0, m_count - 1) / ItemsPerLine();
    const float lineLength = LineLength();
    const float content = static_cast<float>(LineCount()) * lineLength;
    const float target = std::clamp(static_cast<float>(line) * lineLength, 0.0f,
                                    std::max(0.0f, content - span.length));
    // The content moves (in the panel's space) so that the target comes where the view starts.
    const bool vertical = ScrollsVertically();
    const auto along = [vertical](float distance) {
        return vertical ? Vector3(0.0f, -distance, 0.0f) : Vector3(distance, 0.0f, 0.0f);
    };
    const Matrix4x4 toPanel = SpaceUpTo(GetTransform(), panel->GetTransform());
    // Only the difference of two mapped points is used, so the list's offset cancels out while its
    // scale is kept. From start 250 to target 1600 at scale 1 the content moves up by 1350.
    Vector3 delta =
        toPanel.MultiplyPoint3x4(along(span.start)) - toPanel.MultiplyPoint3x4(along(target));
    (vertical ? delta.x : delta.y) = 0.0f;
    delta.z = 0.0f;
    view->SpringTo(view->GetTransform().LocalPosition() + delta);
}

float RecyclingScrollList::NormalisedPosition() const {
    const ScrollView* view = m_scrollView.Get();
    if (view == nullptr) {
        return 0.0f;
    }
    const Vector2 amount = view->DragAmount();
    return ScrollsVertically() ? amount.y : amount.x;
}

void RecyclingScrollList::SetNormalisedPosition(float position) {
    ScrollView* view = m_scrollView.Get();
    if (view == nullptr) {
        return;
    }
    Vector2 amount = view->DragAmount();
    (ScrollsVertically() ? amount.y : amount.x) = Mathf::Clamp01(position);
    view->SetDragAmount(amount);
}

std::size_t RecyclingScrollList::HolderCount() const {
    return static_cast<std::size_t>(std::count_if(
        m_holders.begin(), m_holders.end(), [](const Holder& holder) { return holder.object; }));
}

SceneObject* RecyclingScrollList::HolderOf(int index) const {
    if (index < 0) {
        return nullptr;
    }
    for (const Holder& holder : m_holders) {
        if (holder.index == index && holder.object) {
            return holder.object.Get();
        }
    }
    return nullptr;
}

int RecyclingScrollList::IndexOf(const SceneObject& object) const {
    for (const Holder& holder : m_holders) {
        if (holder.object.Get() == &object) {
            return holder.index;
        }
    }
    return -1;
}

std::vector<int> RecyclingScrollList::BoundIndices() const {
    std::vector<int> indices;
    for (const Holder& holder : m_holders) {
        if (holder.index >= 0 && holder.object) {
            indices.push_back(holder.index);
        }
    }
    std::sort(indices.begin(), indices.end());
    return indices;
}

void RecyclingScrollList::LateUpdate(float dt) {
    (void)dt;
    // Left over when handlers kept changing the list during the last rebind.
    if (m_dirty && !m_updating) {
        Rebind(false);
    }
}

void RecyclingScrollList::OnDestroy() {
    Disconnect();
    // Holders go with a destroyed object; a list removed on its own takes them along.
    if (!Object().IsDestroyed()) {
        ClearHolders();
    }
}

bool RecyclingScrollList::Connect() {
    // Below the scroll view's object, so that this list's widget counts as scrolled content.
    const SceneObject* parent = Object().Parent();
    ScrollView* view = parent != nullptr ? parent->GetComponentInParent<ScrollView>(true) : nullptr;
    Panel* panel = view != nullptr ? view->GetPanel() : nullptr;
    if (panel == nullptr) {
        Log::Error(kErrorNoScrollView);
        return false;
    }
    if (m_scrollView.Get() == view && m_panel.Get() == panel) {
        return true;
    }
    Disconnect();
    m_scrollView.Reset(view);
    m_panel.Reset(panel);
    // Listeners on the panel and the view's centring hold a handle, since those objects can
    // outlive this list; the one on OnReposition below hangs on the list's own signal and captures
    // this.
    const Handle<RecyclingScrollList> self(this);
    m_clipListener = panel->OnClipMove.Connect([self] {
        if (RecyclingScrollList* list = self.Get()) {
            list->Rebind(false);
        }
    });
    if (CenterOnChild* centre = view->GetComponent<CenterOnChild>()) {
        if (view->GetComponentInChildren<Grid>(true) != this) {
            Log::Warning("RecyclingScrollList is not the first grid below its scroll view: " +
                         Name() + " is not what its CenterOnChild centres");
        }
        m_centre.Reset(centre);
        m_centreListener = centre->OnCenter.Connect([self](int) {
            if (RecyclingScrollList* list = self.Get()) {
                list->OnCentre();
            }
        });
    }
    // Disconnect leaves this listener alone, so the check keeps a second Connect from adding
    // another.
    if (!m_repositionListener.Connected()) {
        // Someone laid the children out as a plain grid: put the holders back in their cells.
        m_repositionListener = OnReposition.Connect([this] { PlaceHolders(); });
    }
    return true;
}

void RecyclingScrollList::Disconnect() {
    m_clipListener.Disconnect();
    m_centreListener.Disconnect();
    m_scrollView.Reset();
    m_panel.Reset();
    m_centre.Reset();
}

void RecyclingScrollList::ClearHolders() {
    const std::vector<Holder> holders = std::move(m_holders);
    m_holders.clear();
    for (const Holder& holder : holders) {
        if (SceneObject* object = holder.object.Get()) {
            GetRuntime().Destroy(object);
        }
    }
}

void RecyclingScrollList::UpdateExtent() {
    Widget* extent = m_extent.Get();
    if (extent == nullptr) {
        extent = GetComponent<Widget>();
        if (extent == nullptr) {
            extent = Object().AddComponent<Widget>();
        }
        // Sized to nothing first, so that the pivot change does not move the object.
        extent->SetSize(0, 0);
        extent->SetPivot(Pivot::TopLeft);
        m_extent.Reset(extent);
    }
    const float along = static_cast<float>(LineCount()) * LineLength();
    const float across =
        static_cast<float>(ItemsPerLine()) * (ScrollsVertically() ? CellWidth() : CellHeight());
    if (ScrollsVertically()) {
        extent->SetSize(WholeUnits(across), WholeUnits(along));
    } else {
        extent->SetSize(WholeUnits(along), WholeUnits(across));
    }
}

bool RecyclingScrollList::ViewSpan(Span& span) const {
    const Panel* panel = m_panel.Get();
    if (panel == nullptr || !(LineLength() > 0.0f)) {
        return false;
    }
    // The inverse takes the panel's clip rectangle into list space, so a scaled list is still
    // measured in its own cells. The top edge is yMax and lines go towards negative y: a rectangle
    // with yMax -250 and height 400 gives start 250 and length 400.
    const Matrix4x4 toList = SpaceUpTo(GetTransform(), panel->GetTransform()).Inverse();
    const Rect view = TransformRect(toList, panel->ClipRect());
    span = ScrollsVertically() ? Span{-view.yMax(), view.height} : Span{view.xMin(), view.width};
    // A list scaled to zero has no inverse; the non-finite result is reported as no span, and
    // WantedRange is then empty.
    return std::isfinite(span.start) && std::isfinite(span.length);
}

std::pair<int, int> RecyclingScrollList::WantedRange() const {
    const int lines = LineCount();
    Span span;
    if (lines == 0 || !m_template.is_object() || !ViewSpan(span)) {
        return {0, 0};
    }
    const float lineLength = LineLength();
    const float lastLine = static_cast<float>(lines - 1);
    // With lines of 100, start 250 and length 400, first is floor(2.5) - 1 = 1 and last is
    // ceil(6.5) - 1 + 1 = 7. Both are clamped to the existing lines while still floats, so a view
    // far past the end gives just the last line.
    const float first =
        std::clamp(std::floor(span.start / lineLength) - kMarginLines, 0.0f, lastLine);
    const float last = std::clamp(
        std::ceil((span.start + span.length) / lineLength) - 1.0f + kMarginLines, 0.0f, lastLine);
    const long long perLine = ItemsPerLine();
    return {static_cast<int>(static_cast<long long>(first) * perLine),
            static_cast<int>(
                std::min<long long>(m_count, (static_cast<long long>(last) + 1) * perLine))};
}

void RecyclingScrollList::Rebind(bool refreshAll) {
    m_dirty = true;
    // A pending full refresh is kept when a partial request follows it.
    m_refreshAll = m_refreshAll || refreshAll;
    if (m_updating) {
        return;  // Called from a handler: the running rebind makes another pass.
    }
    m_updating = true;
    for (int pass = 0; pass < kMaxPasses && m_dirty; ++pass) {
        m_dirty = false;
        // Both flags are cleared before the pass, so what a handler requests during it is left for
        // the next one.
        const bool all = std::exchange(m_refreshAll, false);
        if (!BindPass(all)) {
            // The list is gone here, so no member may be touched, m_updating included.
            return;
        }
    }
    m_updating = false;
}

bool RecyclingScrollList::BindPass(bool refreshAll) {
    const Handle<RecyclingScrollList> self(this);
    const std::uint64_t generation = m_generation;
    // After a handler ran: true when the pass must stop, because this list died or its holders
    // or count were replaced (then another pass follows).
    const auto interrupted = [&] {
        if (!self) {
            return true;
        }
        if (m_generation != generation) {
            m_dirty = true;
            return true;
        }
        return false;
    };

    std::erase_if(m_holders, [](const Holder& holder) { return !holder.object; });
    const auto [first, end] = WantedRange();
    // slotOf[i] is the holder already showing item first + i, or -1. Holders outside the range are
    // only marked free here and stay active, so one that is reused below need not be switched off
    // and on.
    std::vector<int> slotOf(static_cast<std::size_t>(end - first), -1);
    for (std::size_t i = 0; i < m_holders.size(); ++i) {
        Holder& holder = m_holders[i];
        if (holder.index >= first && holder.index < end) {
            slotOf[static_cast<std::size_t>(holder.index - first)] = static_cast<int>(i);
        } else {
            holder.index = -1;
        }
    }

    // Moves only forwards: a holder it hands out gets an index, and one it passed over is in use
    // or destroyed, so the search need not start again for the next item.
    std::size_t nextParked = 0;
    for (int index = first; index < end; ++index) {
        int slot = slotOf[static_cast<std::size_t>(index - first)];
        if (slot >= 0 && !refreshAll) {
            continue;
        }
        if (slot < 0) {
            while (nextParked < m_holders.size() &&
                   (m_holders[nextParked].index >= 0 || !m_holders[nextParked].object)) {
                ++nextParked;
            }
            if (nextParked < m_holders.size()) {
                slot = static_cast<int>(nextParked);
            } else {
                SceneObject* made = MakeHolder();
                if (interrupted()) {
                    // True when holders or count were replaced, which lets Rebind run another
                    // pass; false once the list is destroyed.
                    return static_cast<bool>(self);
                }
                if (made == nullptr) {
                    break;  // Nothing can be made from the template: show what there is.
                }
                slot = static_cast<int>(m_holders.size()) - 1;
            }
        }
        Holder& holder = m_holders[static_cast<std::size_t>(slot)];
        SceneObject* object = holder.object.Get();
        if (object == nullptr) {
            m_dirty = true;  // Destroyed by a handler: the next pass gives the item another.
            continue;
        }
        // Index and place are set before activation and refresh, so handlers find the object in
        // its cell and IndexOf already answers for it.
        holder.index = index;
        PlaceXY(*object, CellCentre(index));
        if (!object->ActiveSelf()) {
            object->SetActive(true);
            if (interrupted()) {
                return static_cast<bool>(self);
            }
        }
        if (!m_holders[static_cast<std::size_t>(slot)].object) {
            m_dirty = true;
            continue;
        }
        OnItemRefresh.Raise(*object, index);
        if (interrupted()) {
            return static_cast<bool>(self);
        }
        if (!m_holders[static_cast<std::size_t>(slot)].object) {
            m_dirty = true;
        }
    }

    // Park the holders left over.
    for (std::size_t i = 0; i < m_holders.size(); ++i) {
        SceneObject* object = m_holders[i].object.Get();
        if (object != nullptr && m_holders[i].index < 0 && object->ActiveSelf()) {
            object->SetActive(false);
            if (interrupted()) {
                return static_cast<bool>(self);
            }
        }
    }
    return true;
}

SceneObject* RecyclingScrollList::MakeHolder() {
    Runtime& runtime = GetRuntime();
    SceneObject* object = runtime.AttachObject(
        Resources::BuildObject(runtime, m_template, "RecyclingScrollList item"), &GetTransform());
    if (object == nullptr) {
        return nullptr;
    }
    // Listed before the signal, so that a handler that calls Init has this object destroyed with
    // the others. The holder is still parked here, and IndexOf gives -1 for it.
    m_holders.push_back({Handle<SceneObject>(object), -1});
    OnItemInitialize.Raise(*object);
    return object;
}

void RecyclingScrollList::PlaceHolders() {
    for (const Holder& holder : m_holders) {
        if (SceneObject* object = holder.object.Get(); object != nullptr && holder.index >= 0) {
            PlaceXY(*object, CellCentre(holder.index));
        }
    }
}

void RecyclingScrollList::OnCentre() {
    const CenterOnChild* centre = m_centre.Get();
    const SceneObject* centred = centre != nullptr ? centre->Centered() : nullptr;
    // The index sent by OnCenter counts active siblings, not items, so the item is looked up from
    // the object. Parked, destroyed or foreign objects give -1 and leave the last centred item
    // standing.
    const int index = centred != nullptr ? IndexOf(*centred) : -1;
    if (index < 0) {
        return;
    }
    m_centeredIndex = index;
    OnItemCentered.Raise(index);
}

}  // namespace engine::ui
