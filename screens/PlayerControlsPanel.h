#pragma once

#include "core/flow/GameModules.h"
#include "ui/UiViews.h"

namespace game {

// The gameplay controls panel on the resource object "PlayerControlsPanel". Its controls
// (joystick, crosshair, action buttons) come with the player's HUD.
class UiPlayerControlsPanel : public UiBasePanelView, public IPlayerControlsPanel {
public:
    void Close() override { UiBasePanelView::Close(); }
};

// Registers the screens' views under their type names.
void RegisterScreenComponents();

}  // namespace game
