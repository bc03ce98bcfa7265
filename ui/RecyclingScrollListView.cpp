/*
 * Connects to one recycling scroll list at a time and raises its three signals again as the view's
 * own. Every use goes through List, which finds and connects the list on first need.
 */
#include "ui/RecyclingScrollListView.h"

#include "engine/Log.h"

namespace game {

using engine::SceneObject;
using engine::ui::RecyclingScrollList;

// Setting the same list again returns early, so it is not connected twice. Null only disconnects.
void RecyclingScrollListView::SetList(RecyclingScrollList* list) {
    if (m_list.Get() == list && list != nullptr) {
        return;
    }
    // Must come before the Reset below, because Unsubscribe also clears m_list.
    Unsubscribe();
    m_list.Reset(list);
    if (list == nullptr) {
        return;
    }
    const engine::Handle<RecyclingScrollListView> self(this);
    m_initializeListener = list->OnItemInitialize.Connect([self](SceneObject& item) {
        if (RecyclingScrollListView* view = self.Get()) {
            view->m_initialize.Raise(item);
        }
    });
    m_refreshListener = list->OnItemRefresh.Connect([self](SceneObject& item, int index) {
        if (RecyclingScrollListView* view = self.Get()) {
            view->m_refresh.Raise(item, index);
        }
    });
    m_centerListener = list->OnItemCentered.Connect([self](int index) {
        if (RecyclingScrollListView* view = self.Get()) {
            view->m_centered.Raise(index);
        }
    });
}

// While no list is found, each call searches again.
RecyclingScrollList* RecyclingScrollListView::List() {
    if (!m_list) {
        SetList(GetComponentInChildren<RecyclingScrollList>(true));
    }
    return m_list.Get();
}

void RecyclingScrollListView::Init(const engine::Json& itemTemplate, int count,
                                   float normalisedPosition) {
    // List connects the signals before the list's own Init runs, so items set up during it are
    // already reported.
    RecyclingScrollList* list = List();
    if (list == nullptr) {
        engine::Log::Error(kErrorNoList);
        return;
    }
    list->Init(itemTemplate, count, normalisedPosition);
}

void RecyclingScrollListView::ScrollTo(int index) {
    if (RecyclingScrollList* list = List()) {
        list->ScrollTo(index);
    }
}

void RecyclingScrollListView::Unsubscribe() {
    m_initializeListener.Disconnect();
    m_refreshListener.Disconnect();
    m_centerListener.Disconnect();
    m_list.Reset();
}

}  // namespace game
