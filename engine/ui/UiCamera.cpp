/*
 * Turns raw pointer events into press, drag and click calls on the object under the pointer. A
 * press hit-tests once and remembers its object under the pointer's id; later moves and the
 * release go to that object wherever the pointer is by then. A release becomes a click only when
 * no drag began and the same object is still on top. Handlers may destroy objects or call back in
 * here, so targets are held weakly and the press table is brought up to date before each dispatch.
 */
#include "engine/ui/UiCamera.h"

#include <tuple>
#include <vector>

#include "engine/Fields.h"
#include "engine/ui/Events.h"
#include "engine/ui/UiRoot.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

namespace {

// The enabled pointer targets of an object, held weakly: a handler may destroy the object.
std::vector<Handle<PointerTarget>> TargetsOf(SceneObject& object) {
    std::vector<Handle<PointerTarget>> targets;
    for (PointerTarget* target : object.GetComponents<PointerTarget>()) {
        const auto* component = dynamic_cast<const Component*>(target);
        // A target that is not a Component has no enabled state and counts as enabled.
        if (component == nullptr || component->Enabled()) {
            targets.emplace_back(target);
        }
    }
    return targets;
}

// Collects the targets afresh for each call and checks each handle again just before sending,
// because an earlier receiver may have destroyed a later one.
template <class Send>
void Dispatch(const Handle<SceneObject>& object, Send send) {
    SceneObject* target = object.Get();
    if (target == nullptr) {
        return;
    }
    for (const Handle<PointerTarget>& handle : TargetsOf(*target)) {
        if (PointerTarget* receiver = handle.Get()) {
            send(*receiver);
        }
    }
}

}  // namespace

UiRoot* UiCamera::Root() const {
    return FindRoot(Object());
}

Widget* UiCamera::HitTest(const Vector2& screenPoint) const {
    const UiRoot* root = Root();
    if (root == nullptr || !IsActiveAndEnabled()) {
        return nullptr;
    }
    const Vector2 point = root->ScreenToUi(screenPoint);
    const Widget* best = nullptr;
    // The same order as drawing: the widget drawn last on the point is on top.
    using Order = std::tuple<int, int, int, int>;
    Order bestOrder;
    int visitIndex = 0;
    VisitWidgets(root->Object(), Matrix4x4::Identity(), [&](const WidgetVisit& visit) {
        // The index counts each visited widget, hit or not, so no two orders are equal and the
        // later widget wins a tie. This order has to agree with the sort in UiRoot::BuildDrawList,
        // or presses would land on a widget drawn beneath another.
        const Order order{visit.panelDepth, visit.panelOrder, visit.widget.Depth(), visitIndex++};
        if (best != nullptr && order < bestOrder) {
            return;
        }
        if (visit.clipped && !visit.clip.Contains(point)) {
            return;
        }
        // The clip region is in root space but the widget's rect is in its own, so the point is
        // carried back through the inverse matrix. That also covers rotated and scaled widgets.
        const Vector2 local(visit.toRoot.Inverse().MultiplyPoint3x4(Vector3(point)));
        if (!visit.widget.LocalRect().Contains(local)) {
            return;
        }
        // A widget without an enabled target is passed over, so decoration on top of a button lets
        // the press through to it.
        if (TargetsOf(visit.widget.Object()).empty()) {
            return;
        }
        best = &visit.widget;
        bestOrder = order;
    });
    return const_cast<Widget*>(best);
}

void UiCamera::PointerDown(int pointer, const Vector2& screenPoint) {
    PointerUp(pointer, screenPoint);  // A press without a release ends the earlier press.
    Widget* hit = HitTest(screenPoint);
    if (hit == nullptr) {
        return;
    }
    Press& press = m_presses[pointer];
    press.target.Reset(&hit->Object());
    press.start = screenPoint;
    press.last = screenPoint;
    // A copy, because a handler can end this press and leave the reference dangling.
    const Handle<SceneObject> target = press.target;
    // The position goes first, so a receiver already knows the place when the press arrives.
    Dispatch(target, [&](PointerTarget& receiver) { receiver.OnPointerPosition(screenPoint); });
    Dispatch(target, [](PointerTarget& receiver) { receiver.OnPointerPress(true); });
}

void UiCamera::PointerMove(int pointer, const Vector2& screenPoint) {
    const auto it = m_presses.find(pointer);
    if (it == m_presses.end()) {
        return;
    }
    Press& press = it->second;
    const Handle<SceneObject> target = press.target;
    const auto position = [&screenPoint](PointerTarget& receiver) {
        receiver.OnPointerPosition(screenPoint);
    };
    if (!press.dragging) {
        // With a threshold of 5 and a press at (100, 100), a move to (103, 100) sends nothing. A
        // move to (108, 100) starts the drag with a delta of (8, 0), measured from the start so
        // that the held-back pixels are not lost; going on to (110, 100) then sends (2, 0).
        if (Vector2::Distance(screenPoint, press.start) < m_dragThreshold) {
            return;
        }
        press.dragging = true;
        const Vector2 delta = screenPoint - press.start;
        press.last = screenPoint;
        Dispatch(target, [](PointerTarget& receiver) { receiver.OnPointerDragStart(); });
        Dispatch(target, position);
        Dispatch(target, [&delta](PointerTarget& receiver) { receiver.OnPointerDrag(delta); });
        return;
    }
    const Vector2 delta = screenPoint - press.last;
    press.last = screenPoint;
    Dispatch(target, position);
    Dispatch(target, [&delta](PointerTarget& receiver) { receiver.OnPointerDrag(delta); });
}

void UiCamera::PointerUp(int pointer, const Vector2& screenPoint) {
    const auto it = m_presses.find(pointer);
    if (it == m_presses.end()) {
        return;
    }
    // Copied and erased before any handler runs, so a handler that calls back in finds the pointer
    // already released.
    const Press press = it->second;
    m_presses.erase(it);
    Dispatch(press.target, [](PointerTarget& target) { target.OnPointerPress(false); });
    if (press.dragging) {
        Dispatch(press.target, [](PointerTarget& target) { target.OnPointerDragEnd(); });
        return;
    }
    // Tested after the release was sent, so an object which that handler hid or covered gets no
    // click.
    const Widget* hit = HitTest(screenPoint);
    if (hit != nullptr && press.target.SameAs(&hit->Object())) {
        Dispatch(press.target, [](PointerTarget& target) { target.OnPointerClick(); });
    }
}

void UiCamera::OnDisable() {
    // Pointers held while the camera goes away are released without clicks.
    std::map<int, Press> presses;
    presses.swap(m_presses);
    // Walks the local map, so handlers that start or end presses cannot disturb the loop.
    for (const auto& [pointer, press] : presses) {
        Dispatch(press.target, [](PointerTarget& target) { target.OnPointerPress(false); });
        if (press.dragging) {
            Dispatch(press.target, [](PointerTarget& target) { target.OnPointerDragEnd(); });
        }
    }
}

void UiCamera::ReadFields(const Json& fields) {
    float threshold = m_dragThreshold;
    fields::Read(fields, "dragThreshold", threshold);
    SetDragThreshold(threshold);
}

}  // namespace engine::ui
