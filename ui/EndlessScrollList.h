#pragma once

#include <vector>

#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Signal.h"

namespace engine::ui {
class Panel;
class ScrollView;
}  // namespace engine::ui

namespace game {

// The data side of an endless scroll list: makes, fills and parks the row objects (holders).
// The list keeps its adapter weakly, so an adapter must be a component (or another trackable
// object) that outlives its use.
class EndlessScrollAdapter {
public:
    virtual ~EndlessScrollAdapter() = default;
    virtual int GetItemCount() = 0;
    // One new holder under parent (the clipping panel's object); nullptr when none can be made.
    virtual engine::Transform* CreateViewHolder(engine::ui::ScrollView& scrollView,
                                                engine::SceneObject& parent) = 0;
    virtual void ActivateViewHolder(engine::Transform& holder) = 0;
    virtual void BindViewHolder(engine::Transform& holder, int itemIndex) = 0;
    virtual void DeactivateViewHolder(engine::Transform& holder) = 0;
};

// A vertically scrolling grid of many items that only makes as many holders as fit the view
// plus two lines, and moves and rebinds them as the content scrolls. It sits on the scroll
// view's object or below it.
class EndlessScrollListWrapper : public engine::Component {
public:
    static constexpr const char* kErrorLayout =
        "EndlessScrollListWrapper needs a cell height and items per line above 0";
    static constexpr const char* kErrorNoScrollView =
        "EndlessScrollListWrapper can't find a scroll view with a panel";

    // Cell layout, normally read from the blueprint; set before Init.
    void SetLayout(int maxPerLine, float cellWidth, float cellHeight);

    // Finds the scroll view and its panel, makes the bounds and follows scrolling. False (logged)
    // when the layout is unusable or there is no scroll view.
    bool Init();
    // Makes the holders for the adapter, then Refresh. Refused before a successful Init.
    void SetAdapter(EndlessScrollAdapter* adapter);
    // Re-reads the item count and lays everything out from the top.
    void Refresh();
    void ForceUpdate() { UpdateVisibleLines(true); }

    int MaxPerLine() const { return m_maxPerLine; }
    float CellWidth() const { return m_cellWidth; }
    float CellHeight() const { return m_cellHeight; }
    int TargetLineCount() const { return m_targetLineCount; }
    int BufferSize() const { return m_bufferSize; }
    int MaxLineIndex() const { return m_maxLineIndex; }
    int CurrentStartLineIndex() const { return m_currentStartLineIndex; }
    int Pointer() const { return m_pointer; }
    std::size_t HolderCount() const { return m_viewHolders.size(); }
    engine::Transform* Holder(std::size_t index) const;
    engine::SceneObject* TopBound() const { return m_topBound.Get(); }
    engine::SceneObject* BottomBound() const { return m_bottomBound.Get(); }

    // Fields: "maxPerLine", "cellWidth", "cellHeight".
    void ReadFields(const engine::Json& fields) override;

protected:
    void OnDestroy() override;

private:
    void CreateViewHolders(int lines);
    void SetContentHeight(float height);
    int GetStartLine() const;
    void UpdateVisibleLines(bool force);
    void LayOutLine(int start, int line, int count);
    void OnClipMove();
    int ItemCount() const;
    void StopFollowingClip();

    int m_maxPerLine = 1;
    float m_cellWidth = 100.0f;
    float m_cellHeight = 100.0f;
    engine::Handle<engine::ui::ScrollView> m_scrollView;
    engine::Handle<engine::ui::Panel> m_panel;
    engine::Handle<EndlessScrollAdapter> m_adapter;
    engine::Handle<engine::SceneObject> m_topBound;
    engine::Handle<engine::SceneObject> m_bottomBound;
    engine::Connection m_clipListener;
    bool m_initialized = false;
    bool m_resettingClip = false;

    int m_currentStartLineIndex = -1;
    int m_bufferSize = 0;
    int m_targetLineCount = 0;
    int m_maxLineIndex = 0;
    float m_topOffset = 0.0f;
    float m_leftOffset = 0.0f;
    float m_topBoundPosition = 0.0f;
    float m_viewLength = 0.0f;
    float m_viewWidth = 0.0f;
    int m_pointer = 0;
    std::vector<engine::Handle<engine::SceneObject>> m_viewHolders;
};

}  // namespace game
