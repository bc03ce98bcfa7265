#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Handle.h"
#include "engine/Json.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Signal.h"
#include "engine/ui/Grid.h"

namespace engine::ui {

class CenterOnChild;
class Panel;
class ScrollView;
class Widget;

// A long list inside a clipping scroll view that keeps only as many item objects (holders) as
// fill the visible area plus one line on either side. Holders are made from an item template
// (an object node) and are moved and bound to other items as the view scrolls.
//
// It is a grid of cells: the grid's arrangement is the direction in which a line fills and
// maxPerLine the items per line; with maxPerLine 0 or less every item is a line of its own
// along the arrangement. Lines follow each other downwards or to the right, which is the
// direction the list scrolls. Only the cells that can be seen have an object. Being the grid
// below the scroll view is also how the scroll view's CenterOnChild finds the items to centre.
//
// The list's origin is the top-left corner of the first cell, and the widget on its object is
// sized to the whole content, so the scroll view scrolls over every item.
class RecyclingScrollList : public Grid {
public:
    static constexpr const char* kErrorNoScrollView =
        "RecyclingScrollList can't find a scroll view with a panel";
    static constexpr const char* kErrorTemplate =
        "RecyclingScrollList item template is not an object node";
    static constexpr const char* kErrorLayout = "RecyclingScrollList needs cells larger than 0";

    // Starts over: the old holders go, count items are shown with holders made from the
    // template, scrolled to the normalised position (0 the first line, 1 the last). False
    // (logged, and no items) when the template, the cell size or the scroll view is unusable.
    bool Init(const Json& itemTemplate, int count, float normalisedPosition);
    // A new item count; the items in view are refreshed and the view is kept inside the content.
    void SetCount(int count);
    int Count() const { return m_count; }
    // Raises the item refresh again for every holder in use (the items' data changed).
    void Refresh();

    // Springs the view so that the line holding the item starts at the view's start (as far as
    // the content allows).
    void ScrollTo(int index);
    float NormalisedPosition() const;
    void SetNormalisedPosition(float position);
    // The item centred last by the scroll view's CenterOnChild; -1 when none.
    int CenteredIndex() const { return m_centeredIndex; }

    bool ScrollsVertically() const;
    int ItemsPerLine() const;
    // Where the item's cell centre is, in the list's own space.
    Vector2 CellCentre(int index) const;

    // Holders made and not destroyed, in use or parked.
    std::size_t HolderCount() const;
    // The holder showing the item, or nullptr.
    SceneObject* HolderOf(int index) const;
    // The item a holder shows; -1 for a parked holder or another object.
    int IndexOf(const SceneObject& holder) const;
    // The items that have a holder now, ascending.
    std::vector<int> BoundIndices() const;

    // Once for every holder made, before its first refresh.
    Signal<SceneObject&> OnItemInitialize;
    // Whenever a holder is bound to an item (holder, item index).
    Signal<SceneObject&, int> OnItemRefresh;
    // The item the scroll view's CenterOnChild is centring.
    Signal<int> OnItemCentered;

protected:
    // The grid's own placement of children in sibling order does not apply to holders.
    void Start() override {}
    void LateUpdate(float dt) override;
    void OnDestroy() override;

private:
    struct Holder {
        Handle<SceneObject> object;
        int index = -1;  // -1: parked.
    };
    // The view along the scroll axis in list units: distance of its start from the content's
    // start, and its length.
    struct Span {
        float start = 0.0f;
        float length = 0.0f;
    };

    bool Connect();
    void Disconnect();
    void ClearHolders();
    void UpdateExtent();
    int LineCount() const;
    float LineLength() const;
    bool ViewSpan(Span& span) const;
    // The items that should have a holder now: [first, end).
    std::pair<int, int> WantedRange() const;
    // Binds holders to the wanted items; nested requests (from handlers) run as further passes.
    void Rebind(bool refreshAll);
    // One pass; false when this list was destroyed by a handler.
    bool BindPass(bool refreshAll);
    SceneObject* MakeHolder();
    void PlaceHolders();
    void OnCentre();

    Json m_template;
    int m_count = 0;
    int m_centeredIndex = -1;
    std::vector<Holder> m_holders;
    Handle<ScrollView> m_scrollView;
    Handle<Panel> m_panel;
    Handle<CenterOnChild> m_centre;
    Handle<Widget> m_extent;
    Connection m_clipListener;
    Connection m_centreListener;
    Connection m_repositionListener;
    // Changes whenever the holders or the count are replaced, so that a pass interrupted by a
    // handler that did so stops instead of working on stale slots.
    std::uint64_t m_generation = 0;
    bool m_updating = false;
    bool m_dirty = false;
    bool m_refreshAll = false;
};

}  // namespace engine::ui
