/*
 * Declares a component that stands between the slide screens and the toolkit's list. Screens
 * subscribe to the signals held here, so their subscriptions stay in place when SetList swaps the
 * list underneath.
 */
#pragma once

#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Signal.h"
#include "engine/ui/RecyclingScrollList.h"
#include "ui/SlideScreens.h"

namespace game {

// The slide screens' view of the toolkit's recycling scroll list: the list on this object or
// below it, with its signals passed on.
class RecyclingScrollListView : public engine::Component, public IRecyclingScrollList {
public:
    static constexpr const char* kErrorNoList = "RecyclingScrollListView has no recycling list";

    void SetList(engine::ui::RecyclingScrollList* list);
    engine::ui::RecyclingScrollList* List();

    void Init(const engine::Json& itemTemplate, int count, float normalisedPosition) override;
    void ScrollTo(int index) override;
    engine::Signal<engine::SceneObject&>& ItemInitialize() override { return m_initialize; }
    engine::Signal<engine::SceneObject&, int>& ItemRefresh() override { return m_refresh; }
    engine::Signal<int>& ItemCentered() override { return m_centered; }

protected:
    // Looks for the list early, so its signals are passed on even before Init or ScrollTo is
    // called.
    void Awake() override { List(); }
    void OnDestroy() override { Unsubscribe(); }

private:
    // Drops the three connections and forgets the list.
    void Unsubscribe();

    engine::Handle<engine::ui::RecyclingScrollList> m_list;
    engine::Signal<engine::SceneObject&> m_initialize;
    engine::Signal<engine::SceneObject&, int> m_refresh;
    engine::Signal<int> m_centered;
    // Kept so that the old list's signals can be cut off before another list is connected.
    engine::Connection m_initializeListener;
    engine::Connection m_refreshListener;
    engine::Connection m_centerListener;
};

}  // namespace game
