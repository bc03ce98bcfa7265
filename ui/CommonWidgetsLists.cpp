/*
 * Builds rows of clickable widgets from named resources and keeps one of them marked: page buttons
 * that scroll a slide screen, and text rows that form a selectable list. In the list, a click goes
 * from the row to its parent list, which updates SelectedItem, unmarks the previous row and runs
 * the callbacks. Rows are keyed by their text, so the label, the key in m_rows and SelectedItem
 * have to agree. Centring runs apart from selection: Select records a target, the grid's
 * reposition signal starts the movement, and the end of the movement clears the target.
 */
#include "ui/CommonWidgetsLists.h"

#include "core/data/AssetManager.h"
#include "core/util/JsonExtensions.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Events.h"
#include "ui/CommonWidgets.h"
#include "ui/SlideScreens.h"

namespace game {

using engine::SceneObject;

// UiSlidePageSelector

void UiSlidePageSelector::ReadFields(const engine::Json& fields) {
    m_pageButtonsGrid.Read(fields, "pageButtonsGrid");
    m_pageButtonResource = JsonExtensions::GetString(fields, "pageButton", m_pageButtonResource);
}

// The page count is read once here, so pages added to the screen later get no button. Without a
// grid the buttons go directly under this object.
void UiSlidePageSelector::Init(UiSlideScreenView& screen) {
    m_screen.Reset(&screen);
    engine::ui::Grid* grid = m_pageButtonsGrid.Get(*this);
    engine::Transform* parent = grid != nullptr ? &grid->GetTransform() : &GetTransform();
    const engine::Handle<UiSlidePageSelector> self(this);
    const int pages = screen.ItemCount();
    for (int i = 0; i < pages; ++i) {
        SceneObject* button = AssetManager::AddUiChild(parent, m_pageButtonResource);
        if (button == nullptr) {
            continue;
        }
        // The listener captures a handle instead of a raw pointer, so a click that arrives after
        // the selector is gone does nothing.
        engine::ui::EventListener::Get(*button).OnClick.Add([self](SceneObject& clicked) {
            if (UiSlidePageSelector* selector = self.Get()) {
                selector->OnPageClicked(clicked);
            }
        });
        m_pageButtons.emplace_back(button->GetComponent<UiIconButtonView>());
    }
    if (grid != nullptr) {
        grid->Reposition();
    }
    m_initialized = true;
}

void UiSlidePageSelector::OnPageClicked(SceneObject& button) {
    for (std::size_t i = 0; i < m_pageButtons.size(); ++i) {
        const UiIconButtonView* view = m_pageButtons[i].Get();
        if (view != nullptr && &view->Object() == &button) {
            Highlight(i);
            if (UiSlideScreenView* screen = m_screen.Get()) {
                screen->ScrollTo(static_cast<int>(i));
            }
            return;
        }
    }
}

// Lights the icon without scrolling the screen. With three buttons, 0 to 2 are accepted while -1
// and 3 are ignored; the sign is tested before the cast because -1 would turn into a huge unsigned
// value.
void UiSlidePageSelector::SelectPage(int index) {
    if (m_initialized && index >= 0 && static_cast<std::size_t>(index) < m_pageButtons.size()) {
        Highlight(static_cast<std::size_t>(index));
    }
}

// Switches every icon off, then the chosen one on, so no record of the previous page is needed.
// The index is used unchecked: callers must pass one below m_pageButtons.size().
void UiSlidePageSelector::Highlight(std::size_t index) {
    for (const auto& button : m_pageButtons) {
        if (engine::ui::Sprite* icon = button ? button->IconSprite() : nullptr) {
            icon->SetEnabled(false);
        }
    }
    const UiIconButtonView* chosen = m_pageButtons[index].Get();
    if (engine::ui::Sprite* icon = chosen != nullptr ? chosen->IconSprite() : nullptr) {
        icon->SetEnabled(true);
    }
}

// UiSelectableListItem

void UiSelectableListItem::ReadFields(const engine::Json& fields) {
    m_label.Read(fields, "label");
    m_selectedState.Read(fields, "selectedState");
    m_unSelectedState.Read(fields, "unSelectedState");
}

void UiSelectableListItem::Awake() {
    const engine::Handle<UiSelectableListItem> self(this);
    engine::ui::EventListener::Get(Object()).OnClick.Add([self](SceneObject&) {
        if (UiSelectableListItem* item = self.Get()) {
            item->OnClick();
        }
    });
}

void UiSelectableListItem::OnClick() {
    // Set before the list is told, so Select finds the row already marked and records no centring
    // target: a clicked row does not pull the list to itself. Select then skips its redraw too,
    // which is why this method ends with one.
    Selected = true;
    if (UiSelectableList* list = m_parentList.Get()) {
        list->SelectAndConfirm(GetText());
    }
    Redraw();
}

void UiSelectableListItem::SetText(const std::string& text) {
    if (engine::ui::Label* label = Label()) {
        label->SetText(text);
    }
}

// A row without a label yields an empty string, which Select refuses, so clicking it changes
// nothing in the list.
std::string UiSelectableListItem::GetText() const {
    const engine::ui::Label* label = Label();
    return label != nullptr ? label->Text() : std::string();
}

void UiSelectableListItem::Deselect() {
    Selected = false;
    Redraw();
}

// Selected is a plain public field, so whoever writes it must call this to make the change
// visible. Either state object may be absent.
void UiSelectableListItem::Redraw() {
    if (SceneObject* selected = m_selectedState.Get(*this)) {
        selected->SetActive(Selected);
    }
    if (SceneObject* unselected = m_unSelectedState.Get(*this)) {
        unselected->SetActive(!Selected);
    }
}

// UiSelectableList

void UiSelectableList::ReadFields(const engine::Json& fields) {
    m_rowResource = JsonExtensions::GetString(fields, "row", m_rowResource);
    m_gridPath = JsonExtensions::GetString(fields, "grid", m_gridPath);
}

// Until this has run m_grid is empty, and AddRow would place rows under the list itself.
void UiSelectableList::Awake() {
    m_scrollView.Reset(GetComponent<engine::ui::ScrollView>());
    m_centerOnChild.Reset(GetComponent<engine::ui::CenterOnChild>());
    const engine::Handle<UiSelectableList> self(this);
    if (engine::ui::CenterOnChild* centre = m_centerOnChild.Get()) {
        // When the movement ends, the centring component is switched off and the target forgotten,
        // so later repositions leave the scroll position alone.
        centre->OnFinished.Add([self] {
            UiSelectableList* list = self.Get();
            if (list == nullptr) {
                return;
            }
            if (engine::ui::CenterOnChild* own = list->m_centerOnChild.Get()) {
                own->SetEnabled(false);
            }
            list->m_centringTarget.Reset();
        });
        centre->SetEnabled(false);
    }
    engine::Transform* gridObject = m_gridPath.empty() ? nullptr : GetTransform().Find(m_gridPath);
    // With no path, or one that finds nothing, the grid is looked up among the children.
    m_grid.Reset(gridObject != nullptr ? gridObject->Object().GetComponent<engine::ui::Grid>()
                                       : Object().GetComponentInChildren<engine::ui::Grid>(true));
    if (engine::ui::Grid* grid = m_grid.Get()) {
        // Centring waits for the layout, since a row's position is only meaningful once the grid
        // has placed it.
        grid->OnReposition.Add([self] {
            if (UiSelectableList* list = self.Get()) {
                list->CentreOnTarget();
            }
        });
    }
}

void UiSelectableList::CentreOnTarget() {
    SceneObject* target = m_centringTarget.Get();
    engine::ui::CenterOnChild* centre = m_centerOnChild.Get();
    if (target == nullptr || centre == nullptr) {
        return;
    }
    if (!centre->Enabled()) {
        centre->SetEnabled(true);
    }
    centre->CenterOn(target->GetTransform());
}

UiSelectableListItem* UiSelectableList::Row(const std::string& text) const {
    const auto it = m_rows.find(text);
    return it != m_rows.end() ? it->second.Get() : nullptr;
}

// SelectedItem is kept even if its text is no longer listed, and no callback runs from here.
void UiSelectableList::SetItems(const std::vector<std::string>& items) {
    // The rows of the previous texts go with them, so no stale row stays in the grid.
    for (const auto& [text, row] : m_rows) {
        if (row) {
            GetRuntime().Destroy(&row->Object());
        }
    }
    m_rows.clear();
    m_items.clear();
    m_centringTarget.Reset();
    // For "a", "", "b", "a" this leaves the rows a and b and logs one error for the second a.
    for (const std::string& text : items) {
        AddRow(text);
    }
    // The selection survives when its text is still listed.
    if (UiSelectableListItem* selected = Row(SelectedItem)) {
        selected->Selected = true;
        selected->Redraw();
    }
    if (engine::ui::Grid* grid = m_grid.Get()) {
        grid->Reposition();
    }
}

void UiSelectableList::AddRow(const std::string& text) {
    if (text.empty()) {
        return;
    }
    if (m_rows.contains(text)) {
        engine::Log::Error(kDuplicateError + text);
        return;
    }
    engine::ui::Grid* grid = m_grid.Get();
    engine::Transform* parent = grid != nullptr ? &grid->GetTransform() : &GetTransform();
    SceneObject* object = AssetManager::AddUiChild(parent, m_rowResource);
    UiSelectableListItem* row =
        object != nullptr ? object->GetComponent<UiSelectableListItem>() : nullptr;
    if (row == nullptr) {
        return;
    }
    if (auto* widget = object->GetComponent<engine::ui::Widget>(); widget && grid) {
        widget->SetSize(static_cast<int>(grid->CellWidth()), static_cast<int>(grid->CellHeight()));
    }
    if (auto* drag = object->GetComponentInChildren<engine::ui::DragScrollView>(true)) {
        drag->SetScrollView(m_scrollView.Get());
    }
    row->SetParentList(this);
    row->SetText(text);
    row->Redraw();
    // A text is listed only once its row exists, so Select also refuses texts whose row could not
    // be built.
    m_items.push_back(text);
    m_rows.emplace(text, row);
}

// Going from "a" to "b" unmarks row a, stores "b", then marks row b. Choosing "b" again touches no
// row but still runs OnUpdateView; an empty or unlisted text returns false and runs nothing.
bool UiSelectableList::Select(const std::string& text) {
    if (text.empty() || std::find(m_items.begin(), m_items.end(), text) == m_items.end()) {
        return false;
    }
    if (text != SelectedItem) {
        if (UiSelectableListItem* previous = Row(SelectedItem)) {
            previous->Deselect();
        }
        SelectedItem = text;
        UiSelectableListItem* row = Row(text);
        if (row != nullptr && !row->Selected) {
            row->Selected = true;
            row->Redraw();
            // Only recorded here: the list moves when the grid next repositions.
            m_centringTarget.Reset(&row->Object());
        }
    }
    if (OnUpdateView) {
        OnUpdateView(text);
    }
    return true;
}

// OnUpdateView runs before OnSelectionMade, and both run even when the text was already selected.
bool UiSelectableList::SelectAndConfirm(const std::string& text) {
    if (!Select(text)) {
        return false;
    }
    if (OnSelectionMade) {
        OnSelectionMade(text);
    }
    return true;
}

}  // namespace game
