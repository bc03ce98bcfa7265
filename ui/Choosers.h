#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Widget.h"
#include "ui/CommonWidgetsLists.h"
#include "ui/ViewRefs.h"

namespace game {

// A drop-down chooser: a label with the current choice and a button that unrolls a selectable
// list; choosing rolls it up again.
//
// Fields: "label", "button", "selectableList" (paths), "visibleItemsCount".
class ChooseWidgetController : public engine::Component {
public:
    static constexpr const char* kNone = "None";
    static constexpr float kRollSeconds = 0.2f;
    static constexpr float kRollUpDelay = 0.1f;

    std::function<void(const std::string&)> OnChoose;
    int VisibleItemsCount = 5;

    void Init();
    // The list shows "None" followed by the given texts; the caller's list is left alone.
    void SetItems(const std::vector<std::string>& items);
    bool Select(const std::string& text);
    bool SelectAndConfirm(const std::string& text);

    void OnClick();
    void OnUpdateView(const std::string& text);
    void OnSelectionMade(const std::string& text);

    float MaxPanelHeight() const { return m_maxPanelHeight; }
    const engine::Vector4& OriginalViewSize() const { return m_originalViewSize; }
    engine::ui::Panel* ListPanel() const { return m_uiPanelSelectableList.Get(); }
    void SetParts(engine::ui::Label* label, engine::ui::Widget* button, UiSelectableList* list);

    void ReadFields(const engine::Json& fields) override;

protected:
    void OnDestroy() override;

private:
    // Tweens the list panel's clip height; a roll still running is dropped.
    engine::Tween* RollTo(float height);
    void SetAlphas(float label, float button, float panel);

    ViewRef<engine::ui::Label> m_label;
    ViewRef<engine::ui::Widget> m_button;
    ViewRef<UiSelectableList> m_selectableList;
    engine::Handle<engine::ui::Panel> m_uiPanelSelectableList;
    engine::Handle<engine::Tween> m_roll;
    engine::Vector4 m_originalViewSize;
    float m_maxPanelHeight = 0.0f;
};

}  // namespace game
