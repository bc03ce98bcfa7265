/*
 * Drives a draggable thumb that reports its offset as an axis value, a grid of copies of one
 * resource, and a paged screen on a recycling scroll list. The thumb moves as pointer events
 * arrive, but its value and its way back to the centre advance only in the progress step, which
 * the slider controller passes on before fading its background. The paged screen joins a list,
 * which raises item events, to an adapter, which supplies the template, the count and the
 * contents. Its Init comes before SetAdapter, because Init finds the list and connects those
 * events.
 */
#include "ui/SlideScreens.h"

#include "core/data/AssetManager.h"
#include "core/util/JsonExtensions.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Events.h"
#include "engine/ui/RecyclingScrollList.h"
#include "engine/ui/UiRoot.h"
#include "ui/RecyclingScrollListView.h"

namespace game {

using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
namespace Mathf = engine::Mathf;

// AxisSliderSpriteControl

void AxisSliderSpriteControl::ReadFields(const engine::Json& fields) {
    UiBaseWidgetView::ReadFields(fields);
    m_boundsWidget.Read(fields, "boundsWidget");
    SpringToOriginalPosForce =
        JsonExtensions::GetFloat(fields, "springToOriginalPosForce", SpringToOriginalPosForce);
    LockHorizontalMovement =
        JsonExtensions::GetBool(fields, "lockHorizontalMovement", LockHorizontalMovement);
    LockVerticalMovement =
        JsonExtensions::GetBool(fields, "lockVerticalMovement", LockVerticalMovement);
}

// Takes half the bounds' size as the travel to either side and turns the spring force into a share
// of that travel per second. Bounds 100 wide give m_boundsX 50, and a force of 200 then gives
// m_backSpeed 4. With both axes free, the vertical result replaces the horizontal one.
void AxisSliderSpriteControl::OnInit() {
    m_currentValue = 0.0f;
    HookPointerEvents();
    const engine::ui::UiRoot* root = engine::ui::FindRoot(Object());
    m_pixelSizeAdjust = root != nullptr ? root->PixelSizeAdjustment() : 1.0f;
    const engine::ui::Widget* bounds = m_boundsWidget.Get(*this);
    m_boundsX = bounds != nullptr ? 0.5f * static_cast<float>(bounds->Width()) : 0.0f;
    m_boundsY = bounds != nullptr ? 0.5f * static_cast<float>(bounds->Height()) : 0.0f;
    // Bounds of no size give no travel and no spring speed (rather than a division by zero).
    if (!LockHorizontalMovement) {
        m_backSpeed = m_boundsX > 0.0f ? SpringToOriginalPosForce / m_boundsX : 0.0f;
    }
    if (!LockVerticalMovement) {
        m_backSpeed = m_boundsY > 0.0f ? SpringToOriginalPosForce / m_boundsY : 0.0f;
    }
    // A negative force counts as no spring: EndDrag then leaves the thumb where it was dropped.
    if (SpringToOriginalPosForce < 0.0f) {
        SpringToOriginalPosForce = 0.0f;
    }
}

// Without the flag a second Init would add the handlers again, and one drag event would move the
// thumb by twice its delta.
void AxisSliderSpriteControl::HookPointerEvents() {
    if (m_eventsHooked) {
        return;
    }
    m_eventsHooked = true;
    // The listener sits on the thumb's own object; the handle keeps a destroyed thumb out.
    engine::ui::EventListener& events = engine::ui::EventListener::Get(Object());
    const engine::Handle<AxisSliderSpriteControl> self(this);
    events.OnDragStart.Add([self](SceneObject&) {
        if (AxisSliderSpriteControl* thumb = self.Get()) {
            thumb->BeginDrag();
        }
    });
    events.OnDrag.Add([self](SceneObject&, const Vector2& delta) {
        if (AxisSliderSpriteControl* thumb = self.Get()) {
            thumb->OnDrag(delta);
        }
    });
    events.OnDragEnd.Add([self](SceneObject&) {
        if (AxisSliderSpriteControl* thumb = self.Get()) {
            thumb->EndDrag();
        }
    });
}

// Ignored until Init has finished: the limits are still zero before that, and the clamp would pull
// the thumb to the centre.
void AxisSliderSpriteControl::OnDrag(const Vector2& delta) {
    if (!Initialized) {
        return;
    }
    engine::Transform& transform = GetTransform();
    Vector3 position = transform.LocalPosition();
    // The delta is scaled from screen pixels before it is added. At x 40 with a limit of 50, a
    // delta of 10 and an adjustment of 2 ask for 60, and the thumb stops at 50. No overshoot is
    // stored, so a drag the other way takes effect at once.
    if (!LockHorizontalMovement) {
        position.x = Mathf::Clamp(position.x + delta.x * m_pixelSizeAdjust, -m_boundsX, m_boundsX);
    }
    if (!LockVerticalMovement) {
        position.y = Mathf::Clamp(position.y + delta.y * m_pixelSizeAdjust, -m_boundsY, m_boundsY);
    }
    transform.SetLocalPosition(position);
}

// Cancels a running return, so that a thumb caught on its way back follows the pointer. OnProgress
// tests the return flag first and would otherwise go on moving it to the centre.
void AxisSliderSpriteControl::BeginDrag() {
    m_inDragState = true;
    m_inReturnOriginalState = false;
}

// Records the release point and its distance from the centre as a share of the travel. ReturnStep
// divides by that share, which gives the same speed of return from near and far.
void AxisSliderSpriteControl::EndDrag() {
    m_inDragState = false;
    if (SpringToOriginalPosForce <= 0.0f) {
        return;
    }
    m_lastPositionOnDrag = GetTransform().LocalPosition();
    m_currentReturnAmount = 0.0f;
    const float length = m_lastPositionOnDrag.Magnitude();
    // Released at x 25 with a limit of 50, the share is 0.5. An axis without travel is skipped, as
    // it would divide by zero.
    if (!LockHorizontalMovement && m_boundsX > 0.0f) {
        m_backDistance = Mathf::Abs(length / m_boundsX);
    }
    if (!LockVerticalMovement && m_boundsY > 0.0f) {
        m_backDistance = Mathf::Abs(length / m_boundsY);
    }
    m_inReturnOriginalState = true;
}

// A return goes before a drag. A thumb at rest does nothing here and keeps its last value.
void AxisSliderSpriteControl::OnProgress(float progress) {
    (void)progress;
    if (m_inReturnOriginalState) {
        ReturnStep();
    } else if (m_inDragState) {
        UpdateValue();
    }
}

// Scales the offset to its limit: x -25 with a limit of 50 gives -0.5. With both axes free, y is
// written last and wins.
void AxisSliderSpriteControl::UpdateValue() {
    const Vector3& position = GetTransform().LocalPosition();
    if (!LockHorizontalMovement && m_boundsX > 0.0f) {
        m_currentValue = position.x / m_boundsX;
    }
    if (!LockVerticalMovement && m_boundsY > 0.0f) {
        m_currentValue = position.y / m_boundsY;
    }
}

void AxisSliderSpriteControl::ReturnStep() {
    // Released at the centre (or with no speed) there is no way back to go.
    if (m_currentReturnAmount > 1.0f || m_backDistance <= 0.0f || m_backSpeed <= 0.0f) {
        GetTransform().SetLocalPosition(Vector3::Zero());
        m_currentValue = 0.0f;
        m_inReturnOriginalState = false;
        return;
    }
    GetTransform().SetLocalPosition(
        Vector3::Lerp(m_lastPositionOnDrag, Vector3::Zero(), m_currentReturnAmount));
    m_currentReturnAmount +=
        GetRuntime().GetTime().DeltaTime() * m_backSpeed * (1.0f / m_backDistance);
    UpdateValue();
}

// The single value belongs to whichever axis is free. With both free or both locked it can't be
// assigned to one, and the result is zero.
Vector2 AxisSliderSpriteControl::GetAxis() const {
    if (LockVerticalMovement && !LockHorizontalMovement) {
        return {m_currentValue, 0.0f};
    }
    if (LockHorizontalMovement && !LockVerticalMovement) {
        return {0.0f, m_currentValue};
    }
    return Vector2::Zero();
}

// AxisSlideController

void AxisSlideController::ReadFields(const engine::Json& fields) {
    UiBaseWidgetView::ReadFields(fields);
    m_dragObject.Read(fields, "dragObject");
    m_backgroundSprite.Read(fields, "backgroundSprite");
}

void AxisSlideController::SetParts(AxisSliderSpriteControl* drag, engine::ui::Sprite* background) {
    m_dragObject.Set(drag);
    m_backgroundSprite.Set(background);
}

void AxisSlideController::OnInit() {
    // The thumb ignores drags until it is initialised, so the controller does that along with its
    // own set-up.
    if (AxisSliderSpriteControl* drag = DragObject()) {
        drag->Init();
    }
}

void AxisSlideController::OnProgress(float progress) {
    AxisSliderSpriteControl* drag = DragObject();
    if (drag == nullptr) {
        return;
    }
    drag->SetProgress(progress);
    // The sign is dropped because both directions look alike: values of -0.5 and 0.5 give alpha
    // 0.5, and a centred thumb gives 0.
    if (engine::ui::Sprite* background = m_backgroundSprite.Get(*this)) {
        background->SetAlpha(Mathf::Abs(drag->GetValue()));
    }
}

Vector2 AxisSlideController::GetAxis() const {
    const AxisSliderSpriteControl* drag = DragObject();
    return drag != nullptr ? drag->GetAxis() : Vector2::Zero();
}

// UiListItemScreenView

void UiListItemScreenView::CreateItems(std::string_view resourceName, int count) {
    // Starts with one empty handle per item; a negative count is treated as 0.
    m_childs.assign(static_cast<std::size_t>(std::max(0, count)), {});
    SceneObject* root = m_gridRoot.Get(*this);
    engine::Transform* parent = root != nullptr ? &root->GetTransform() : &GetTransform();
    for (auto& child : m_childs) {
        // A copy that can't be made leaves its slot null, so the items after it keep their index.
        child.Reset(AssetManager::AddUiChild(parent, resourceName));
    }
}

SceneObject* UiListItemScreenView::GetItem(int index) const {
    // The sign is tested before the cast, which would turn -1 into a huge index. The result is
    // also nullptr for an item that has been destroyed since.
    if (index < 0 || static_cast<std::size_t>(index) >= m_childs.size()) {
        return nullptr;
    }
    return m_childs[static_cast<std::size_t>(index)].Get();
}

// Destroyed items stay in the result as nullptr, so positions agree with the indexes of GetItem.
std::vector<SceneObject*> UiListItemScreenView::GetItems() const {
    std::vector<SceneObject*> items;
    items.reserve(m_childs.size());
    for (const auto& child : m_childs) {
        items.push_back(child.Get());
    }
    return items;
}

// UiSlideScreenView

UiSlideScreenView* UiSlideScreenView::Create(engine::Transform* parent,
                                             std::string_view resourceName) {
    SceneObject* object = AssetManager::InstantiateWithReset(resourceName, parent, true);
    UiSlideScreenView* view =
        object != nullptr ? object->GetComponent<UiSlideScreenView>() : nullptr;
    // The view is returned already initialised, ready for SetAdapter.
    if (view != nullptr) {
        view->Init();
    }
    return view;
}

void UiSlideScreenView::ReadFields(const engine::Json& fields) {
    UiBaseView::ReadFields(fields);
    m_root.Read(fields, "root");
    m_scrollListObject.Read(fields, "scrollList");
    m_pageSelector.Read(fields, "pageSelector");
}

// A list given here before Init is used as it is, and Init then skips its search.
void UiSlideScreenView::SetParts(IRecyclingScrollList* list, UiSlidePageSelector* selector) {
    m_scrollList.Reset(list);
    m_pageSelector.Set(selector);
}

IRecyclingScrollList* UiSlideScreenView::ScrollList() const {
    return m_scrollList.Get();
}

// Disconnects first, so that running it again doesn't deliver each event twice. The search starts
// at the configured object, or at the view's own object when there is none.
void UiSlideScreenView::Init() {
    Unsubscribe();
    if (!m_scrollList) {
        SceneObject* object = m_scrollListObject.Get(*this);
        const SceneObject& searched = object != nullptr ? *object : Object();
        IRecyclingScrollList* found = searched.GetComponentInChildren<IRecyclingScrollList>(true);
        // A bare toolkit list gets the view that adapts it.
        auto* toolkitList =
            found == nullptr
                ? searched.GetComponentInChildren<engine::ui::RecyclingScrollList>(true)
                : nullptr;
        if (toolkitList != nullptr) {
            found = toolkitList->Object().AddComponent<RecyclingScrollListView>();
        }
        m_scrollList.Reset(found);
    }
    IRecyclingScrollList* list = m_scrollList.Get();
    if (list == nullptr) {
        return;
    }
    // The handlers capture a handle instead of this, so an event raised after the view is gone
    // does nothing.
    const engine::Handle<UiSlideScreenView> self(this);
    m_centerListener = list->ItemCentered().Connect([self](int index) {
        UiSlidePageSelector* selector = self ? self->PageSelector() : nullptr;
        if (selector != nullptr) {
            selector->SelectPage(index);
        }
    });
    m_refreshListener = list->ItemRefresh().Connect([self](SceneObject& item, int index) {
        if (UiSlideScreenView* view = self.Get()) {
            view->OnItemRefresh(item, index);
        }
    });
    m_initializeListener = list->ItemInitialize().Connect([self](SceneObject& item) {
        if (UiSlideScreenView* view = self.Get()) {
            view->OnItemInitialize(item);
        }
    });
}

void UiSlideScreenView::Unsubscribe() {
    m_centerListener.Disconnect();
    m_refreshListener.Disconnect();
    m_initializeListener.Disconnect();
}

// The list can be an object outside this view and outlive it, so the connections are cut here.
void UiSlideScreenView::OnDestroy() {
    Unsubscribe();
}

// Stores the adapter before filling the list, so that events raised during the fill already reach
// it. A null adapter only detaches: the list keeps its items, ItemCount gives 0 and later events
// are dropped.
void UiSlideScreenView::SetAdapter(UiSlideScreenAdapter* adapter) {
    m_adapter.Reset(adapter);
    IRecyclingScrollList* list = m_scrollList.Get();
    if (adapter == nullptr || list == nullptr) {
        return;
    }
    const std::string name = adapter->GetItemResourceName();
    const engine::Json* itemTemplate = AssetManager::LoadResourceObject(name);
    // An unknown resource stops before the list is touched, so its present items stay.
    if (itemTemplate == nullptr) {
        engine::Log::Error(name + " not exist");
        return;
    }
    list->Init(*itemTemplate, adapter->GetItemCount(), 0.0f);
}

int UiSlideScreenView::ItemCount() const {
    UiSlideScreenAdapter* adapter = m_adapter.Get();
    return adapter != nullptr ? adapter->GetItemCount() : 0;
}

void UiSlideScreenView::ScrollTo(int index) {
    if (IRecyclingScrollList* list = m_scrollList.Get()) {
        list->ScrollTo(index);
    }
}

void UiSlideScreenView::OnItemInitialize(SceneObject& item) {
    // Looked up for each event, because the adapter is held weakly and may go while the list is
    // still recycling items.
    if (UiSlideScreenAdapter* adapter = m_adapter.Get()) {
        adapter->InitializeItem(item);
    }
}

void UiSlideScreenView::OnItemRefresh(SceneObject& item, int index) {
    if (UiSlideScreenAdapter* adapter = m_adapter.Get()) {
        adapter->RefreshItem(item, index);
    }
}

}  // namespace game
