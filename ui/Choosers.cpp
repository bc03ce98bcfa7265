/*
 * Runs a drop-down by animating the clip height of a list panel and swapping alphas between that
 * panel and the closed label and button. The parts come from ReadFields or SetParts and must be in
 * place before Init, which records the closed clip region and connects the callbacks. A click
 * rolls the panel open; the list's OnUpdateView callback sets the label and rolls it shut, and its
 * OnSelectionMade callback passes the text to OnChoose.
 */
#include "ui/Choosers.h"

#include "core/util/JsonExtensions.h"
#include "engine/Runtime.h"
#include "engine/ui/Events.h"
#include "engine/ui/Grid.h"

namespace game {

void ChooseWidgetController::ReadFields(const engine::Json& fields) {
    m_label.Read(fields, "label");
    m_button.Read(fields, "button");
    m_selectableList.Read(fields, "selectableList");
    VisibleItemsCount = JsonExtensions::GetInt(fields, "visibleItemsCount", VisibleItemsCount);
}

void ChooseWidgetController::SetParts(engine::ui::Label* label, engine::ui::Widget* button,
                                      UiSelectableList* list) {
    m_label.Set(label);
    m_button.Set(button);
    m_selectableList.Set(list);
}

// Meant to run once: each call appends another kNone to the list and adds another click handler.
void ChooseWidgetController::Init() {
    UiSelectableList* list = m_selectableList.Get(*this);
    engine::ui::Widget* button = m_button.Get(*this);
    if (engine::ui::Label* label = m_label.Get(*this)) {
        label->SetText(kNone);
    }
    if (list == nullptr) {
        return;
    }
    std::vector<std::string> items = list->Items();
    items.emplace_back(kNone);
    list->SetItems(items);
    m_uiPanelSelectableList.Reset(list->GetComponent<engine::ui::Panel>());

    if (button != nullptr) {
        if (engine::ui::Grid* grid = list->Grid()) {
            grid->SetCellSize(static_cast<float>(button->Width()),
                              static_cast<float>(button->Height()));
        }
        // The open height is a whole number of button-sized rows: 5 items at a button height of 40
        // give 200. Without a button it stays 0.
        m_maxPanelHeight =
            static_cast<float>(VisibleItemsCount) * static_cast<float>(button->Height());
    }
    // The list and the button may outlive the chooser, so their callbacks go through a handle and
    // do nothing once it is gone.
    const engine::Handle<ChooseWidgetController> self(this);
    list->OnUpdateView = [self](const std::string& text) {
        if (ChooseWidgetController* chooser = self.Get()) {
            chooser->OnUpdateView(text);
        }
    };
    list->OnSelectionMade = [self](const std::string& text) {
        if (ChooseWidgetController* chooser = self.Get()) {
            chooser->OnSelectionMade(text);
        }
    };
    if (button != nullptr) {
        engine::ui::EventListener::Get(button->Object()).OnClick.Add([self](engine::SceneObject&) {
            if (ChooseWidgetController* chooser = self.Get()) {
                chooser->OnClick();
            }
        });
    }
    // Must be read while the panel is still closed, since every roll-up returns to this height.
    if (const engine::ui::Panel* panel = m_uiPanelSelectableList.Get()) {
        m_originalViewSize = panel->BaseClipRegion();
    }
}

// Replaces the whole list, including the kNone that Init appended. Call it after Init, which would
// otherwise append a second one.
void ChooseWidgetController::SetItems(const std::vector<std::string>& items) {
    UiSelectableList* list = m_selectableList.Get(*this);
    if (list == nullptr) {
        return;
    }
    std::vector<std::string> shown;
    shown.reserve(items.size() + 1);
    shown.emplace_back(kNone);
    shown.insert(shown.end(), items.begin(), items.end());
    list->SetItems(shown);
}

bool ChooseWidgetController::Select(const std::string& text) {
    UiSelectableList* list = m_selectableList.Get(*this);
    return list != nullptr && list->Select(text);
}

bool ChooseWidgetController::SelectAndConfirm(const std::string& text) {
    UiSelectableList* list = m_selectableList.Get(*this);
    return list != nullptr && list->SelectAndConfirm(text);
}

engine::Tween* ChooseWidgetController::RollTo(float height) {
    // Two rolls at once would both write the clip height, so the running one is stopped first.
    if (engine::Tween* running = m_roll.Get()) {
        running->Kill(false);
    }
    engine::ui::Panel* panel = m_uiPanelSelectableList.Get();
    if (panel == nullptr) {
        return nullptr;
    }
    const engine::Vector4 original = m_originalViewSize;
    engine::Tween& tween = engine::Tweens::Float(
        GetRuntime(), [panel] { return panel->BaseClipRegion().w; },
        [panel, original](const float& value) {
            // Only the height in w is animated; the other components come from the region saved in
            // Init.
            engine::Vector4 region = original;
            region.w = value;
            panel->SetBaseClipRegion(region);
        },
        height, kRollSeconds);
    tween.SetEase(engine::Ease::InOutCubic).SetLink(*panel);
    m_roll.Reset(&tween);
    return &tween;
}

void ChooseWidgetController::SetAlphas(float label, float button, float panel) {
    if (engine::ui::Label* own = m_label.Get(*this)) {
        own->SetAlpha(label);
    }
    if (engine::ui::Widget* own = m_button.Get(*this)) {
        own->SetAlpha(button);
    }
    if (engine::ui::Panel* own = m_uiPanelSelectableList.Get()) {
        own->SetAlpha(panel);
    }
}

void ChooseWidgetController::OnClick() {
    // Alphas change only if a roll started; otherwise the label and button would vanish with no
    // panel to replace them.
    if (RollTo(m_maxPanelHeight) != nullptr) {
        SetAlphas(0.0f, 0.0f, 1.0f);
    }
}

void ChooseWidgetController::OnUpdateView(const std::string& text) {
    if (engine::ui::Label* label = m_label.Get(*this)) {
        label->SetText(text);
    }
    engine::Tween* roll = RollTo(m_originalViewSize.w);
    if (roll == nullptr) {
        return;
    }
    const engine::Handle<ChooseWidgetController> self(this);
    // The swap back waits for the end of the roll, about 0.1 + 0.2 = 0.3 s, so the panel stays
    // visible while it closes. Opening swaps at once for the same reason.
    roll->SetDelay(kRollUpDelay).OnComplete([self] {
        if (ChooseWidgetController* chooser = self.Get()) {
            chooser->SetAlphas(1.0f, 1.0f, 0.0f);
        }
    });
}

void ChooseWidgetController::OnSelectionMade(const std::string& text) {
    if (OnChoose) {
        OnChoose(text);
    }
}

void ChooseWidgetController::OnDestroy() {
    // Clears the callbacks that Init placed on the list, so a list that lives on no longer refers
    // to this chooser.
    if (UiSelectableList* list = m_selectableList.Get(*this)) {
        list->OnSelectionMade = nullptr;
        list->OnUpdateView = nullptr;
    }
}

}  // namespace game
