#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Signal.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Widget.h"
#include "ui/CommonWidgetsLists.h"
#include "ui/UiViews.h"
#include "ui/ViewRefs.h"

namespace game {

// A thumb dragged along one axis inside a bounds widget that springs back to the centre when
// released. Its value is the displacement along the free axis, -1..1.
//
// Fields: "boundsWidget" (path), "springToOriginalPosForce", "lockHorizontalMovement",
// "lockVerticalMovement".
class AxisSliderSpriteControl : public UiBaseWidgetView {
public:
    float SpringToOriginalPosForce = 0.0f;
    bool LockHorizontalMovement = false;
    bool LockVerticalMovement = false;

    void SetBoundsWidget(engine::ui::Widget* widget) { m_boundsWidget.Set(widget); }
    // A drag by delta screen pixels.
    void OnDrag(const engine::Vector2& delta);
    void BeginDrag();
    void EndDrag();
    float GetValue() const { return m_currentValue; }
    engine::Vector2 GetAxis() const;
    float BackSpeed() const { return m_backSpeed; }
    bool Returning() const { return m_inReturnOriginalState; }

    void ReadFields(const engine::Json& fields) override;

protected:
    void OnInit() override;
    void OnProgress(float progress) override;

private:
    // Subscribes the drag handlers to the pointer events of the thumb's object, once.
    void HookPointerEvents();
    void UpdateValue();
    void ReturnStep();

    ViewRef<engine::ui::Widget> m_boundsWidget;
    bool m_eventsHooked = false;
    float m_currentValue = 0.0f;
    float m_boundsX = 0.0f;
    float m_boundsY = 0.0f;
    float m_pixelSizeAdjust = 1.0f;
    bool m_inDragState = false;
    bool m_inReturnOriginalState = false;
    engine::Vector3 m_lastPositionOnDrag;
    float m_backSpeed = 0.0f;
    float m_backDistance = 0.0f;
    float m_currentReturnAmount = 0.0f;
};

// A slider thumb with a background that shows how far the thumb is out.
//
// Fields: "dragObject", "backgroundSprite" (paths).
class AxisSlideController : public UiBaseWidgetView {
public:
    engine::Vector2 GetAxis() const;
    AxisSliderSpriteControl* DragObject() const { return m_dragObject.Get(*this); }
    void SetParts(AxisSliderSpriteControl* drag, engine::ui::Sprite* background);

    void ReadFields(const engine::Json& fields) override;

protected:
    void OnInit() override;
    void OnProgress(float progress) override;

private:
    ViewRef<AxisSliderSpriteControl> m_dragObject;
    ViewRef<engine::ui::Sprite> m_backgroundSprite;
};

// Fills a grid with copies of one resource.
//
// Fields: "gridRoot" (path).
class UiListItemScreenView : public engine::Component {
public:
    void CreateItems(std::string_view resourceName, int count);
    engine::SceneObject* GetItem(int index) const;
    std::vector<engine::SceneObject*> GetItems() const;
    template <class T>
    T* GetItemComponent(int index) const {
        engine::SceneObject* item = GetItem(index);
        return item != nullptr ? item->GetComponent<T>() : nullptr;
    }

    void SetGridRoot(engine::SceneObject* root) { m_gridRoot.Set(root); }
    void ReadFields(const engine::Json& fields) override { m_gridRoot.Read(fields, "gridRoot"); }

private:
    ViewRef<engine::SceneObject> m_gridRoot;
    std::vector<engine::Handle<engine::SceneObject>> m_childs;
};

// What a slide screen needs of the toolkit's recycling scroll list: item objects made from a
// template and refreshed by index, a jump to an item, and the index of the item it centred.
class IRecyclingScrollList {
public:
    virtual ~IRecyclingScrollList() = default;
    // Starts over with count items made from the template, at normalised position 0..1.
    virtual void Init(const engine::Json& itemTemplate, int count, float normalisedPosition) = 0;
    // Moves to the line holding the item.
    virtual void ScrollTo(int index) = 0;
    virtual engine::Signal<engine::SceneObject&>& ItemInitialize() = 0;
    virtual engine::Signal<engine::SceneObject&, int>& ItemRefresh() = 0;
    virtual engine::Signal<int>& ItemCentered() = 0;
};

// Pages side by side on a recycling scroll list with a row of page buttons.
//
// Fields: "root", "scrollList" (path of the object with the recycling list), "pageSelector".
class UiSlideScreenView : public UiBaseView {
public:
    static UiSlideScreenView* Create(engine::Transform* parent, std::string_view resourceName);

    void Init();
    // The adapter is kept weakly: it must be a component or another trackable object.
    void SetAdapter(UiSlideScreenAdapter* adapter);
    int ItemCount() const;
    void ScrollTo(int index);

    void OnItemInitialize(engine::SceneObject& item);
    void OnItemRefresh(engine::SceneObject& item, int index);

    void SetParts(IRecyclingScrollList* list, UiSlidePageSelector* selector);
    UiSlidePageSelector* PageSelector() const { return m_pageSelector.Get(*this); }
    IRecyclingScrollList* ScrollList() const;

    void ReadFields(const engine::Json& fields) override;

protected:
    void OnDestroy() override;

private:
    void Unsubscribe();

    ViewRef<engine::SceneObject> m_root;
    ViewRef<engine::SceneObject> m_scrollListObject;
    ViewRef<UiSlidePageSelector> m_pageSelector;
    engine::Handle<IRecyclingScrollList> m_scrollList;
    engine::Handle<UiSlideScreenAdapter> m_adapter;
    engine::Connection m_initializeListener;
    engine::Connection m_refreshListener;
    engine::Connection m_centerListener;
};

}  // namespace game
