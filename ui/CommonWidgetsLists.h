#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Signal.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Widget.h"
#include "ui/ViewRefs.h"

namespace game {

class UiIconButtonView;
class UiSelectableList;
class UiSlideScreenView;

// The pages of a slide screen: which object a page is and how it is filled.
class UiSlideScreenAdapter {
public:
    UiSlideScreenAdapter() = default;
    virtual ~UiSlideScreenAdapter() = default;
    virtual std::string GetItemResourceName() = 0;
    virtual int GetItemCount() = 0;
    virtual void InitializeItem(engine::SceneObject& page) = 0;
    virtual void RefreshItem(engine::SceneObject& page, int index) = 0;
};

// One button per page of a slide screen; the current page's icon is lit.
//
// Fields: "pageButtonsGrid" (path of the grid), "pageButton" (resource name of a button).
class UiSlidePageSelector : public engine::Component {
public:
    void Init(UiSlideScreenView& screen);
    void SelectPage(int index);
    bool Initialized() const { return m_initialized; }
    const std::vector<engine::Handle<UiIconButtonView>>& PageButtons() const {
        return m_pageButtons;
    }

    void SetPageButtonsGrid(engine::ui::Grid* grid) { m_pageButtonsGrid.Set(grid); }
    void SetPageButtonResource(std::string name) { m_pageButtonResource = std::move(name); }
    void ReadFields(const engine::Json& fields) override;

private:
    void Highlight(std::size_t index);
    void OnPageClicked(engine::SceneObject& button);

    ViewRef<engine::ui::Grid> m_pageButtonsGrid;
    std::string m_pageButtonResource = "SlidePageButton";
    std::vector<engine::Handle<UiIconButtonView>> m_pageButtons;
    engine::Handle<UiSlideScreenView> m_screen;
    bool m_initialized = false;
};

// One row of a selectable list.
//
// Fields: "label", "selectedState", "unSelectedState" (paths below the row).
class UiSelectableListItem : public engine::Component {
public:
    bool Selected = false;

    engine::ui::Label* Label() const { return m_label.Get(*this); }
    UiSelectableList* ParentList() const { return m_parentList.Get(); }
    void SetParentList(UiSelectableList* list) { m_parentList.Reset(list); }

    void SetText(const std::string& text);
    std::string GetText() const;
    void Deselect();
    void Redraw();
    void OnClick();

    void ReadFields(const engine::Json& fields) override;

protected:
    void Awake() override;

private:
    ViewRef<engine::ui::Label> m_label;
    ViewRef<engine::SceneObject> m_selectedState;
    ViewRef<engine::SceneObject> m_unSelectedState;
    engine::Handle<UiSelectableList> m_parentList;
};

// A scrolling column of text rows, one of which is selected and centred.
//
// Fields: "row" (resource name of the row), "grid" (path of the grid below the list).
class UiSelectableList : public engine::Component {
public:
    static constexpr const char* kDuplicateError = "Item in selectable list already exists: ";

    std::function<void(const std::string&)> OnUpdateView;
    std::function<void(const std::string&)> OnSelectionMade;
    std::string SelectedItem;

    const std::vector<std::string>& Items() const { return m_items; }
    // Replaces the rows with one per text (empty and repeated texts are skipped).
    void SetItems(const std::vector<std::string>& items);
    bool Select(const std::string& text);
    bool SelectAndConfirm(const std::string& text);

    engine::ui::Grid* Grid() const { return m_grid.Get(); }
    UiSelectableListItem* Row(const std::string& text) const;
    std::size_t RowCount() const { return m_rows.size(); }

    void SetRowResource(std::string name) { m_rowResource = std::move(name); }
    void ReadFields(const engine::Json& fields) override;

protected:
    void Awake() override;

private:
    void AddRow(const std::string& text);
    void CentreOnTarget();

    std::string m_rowResource = "SelectableListItem";
    std::string m_gridPath;
    std::vector<std::string> m_items;
    std::map<std::string, engine::Handle<UiSelectableListItem>, std::less<>> m_rows;
    engine::Handle<engine::ui::Grid> m_grid;
    engine::Handle<engine::ui::ScrollView> m_scrollView;
    engine::Handle<engine::ui::CenterOnChild> m_centerOnChild;
    engine::Handle<engine::SceneObject> m_centringTarget;
};

}  // namespace game
