/*
 * Keeps one tablet panel behind a handle: ShowTablet opens it or shows it again, HideTablet leaves
 * it kept, and CloseTablet drops it so that the next show opens a new one.
 */
#include "player/held/PdaHandItem.h"

#include "ui/DisplayManager.h"

namespace game {

void PdaHandItem::ShowTablet() {
    if (UiBasePanelView* panel = m_panel.Get()) {
        panel->Show(nullptr);
        return;
    }
    DisplayManager* display = DisplayManager::Instance();
    UiBasePanelView* opened =
        display != nullptr ? display->OpenPanel(IPlayerPdaPanel::kPanelName) : nullptr;
    m_panel.Reset(dynamic_cast<IPlayerPdaPanel*>(opened) != nullptr ? opened : nullptr);
}

void PdaHandItem::HideTablet() {
    if (UiBasePanelView* panel = m_panel.Get()) {
        panel->Hide();
    }
}

void PdaHandItem::CloseTablet() {
    UiBasePanelView* panel = m_panel.Get();
    // Emptied before Close, so code that runs during the close already finds no kept panel.
    m_panel.Reset();
    if (panel != nullptr) {
        panel->Close();
    }
}

void PdaHandItem::OpenSettingsTab() {
    if (auto* panel = dynamic_cast<IPlayerPdaPanel*>(m_panel.Get())) {
        panel->OpenTabByName(IPlayerPdaPanel::kSettingsTab);
    }
}

}  // namespace game
