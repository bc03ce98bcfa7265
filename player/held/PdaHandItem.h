#pragma once

#include <string_view>

#include "engine/Handle.h"
#include "house/previews/ToolController.h"

namespace game {

class UiBasePanelView;

// What the tablet in the hand needs of the tablet panel, which the screens build: a panel
// opened under kPanelName that implements this besides being a UiBasePanelView.
class IPlayerPdaPanel {
public:
    static constexpr const char* kPanelName = "PlayerPdaPanel";
    static constexpr const char* kSettingsTab = "settings";

    virtual ~IPlayerPdaPanel() = default;
    virtual void OpenTabByName(std::string_view name) = 0;
};

// The tablet the player holds while the tablet kind is active. It opens the tablet panel once
// and keeps it: later shows re-show that panel until CloseTablet closes and forgets it. When
// the display manager opens no panel, or one that is not a tablet panel, it keeps none and the
// other operations do nothing.
class PdaHandItem : public ToolController {
public:
    void ShowTablet();
    void HideTablet();
    void CloseTablet();
    void OpenSettingsTab();

    UiBasePanelView* Panel() const { return m_panel.Get(); }

private:
    engine::Handle<UiBasePanelView> m_panel;
};

}  // namespace game
