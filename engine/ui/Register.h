#pragma once

namespace engine::ui {

// Registers the UI components with the component registry under their type names ("UiRoot",
// "UiPanel", "UiWidget", "UiSprite", "UiLabel", "UiAtlas", "UiCamera", "UiEventListener",
// "UiGrid", "UiTable", "UiScrollView", "UiDragScrollView", "UiScrollBar", "UiCenterOnChild").
// Call once at start-up; calling again is harmless.
void RegisterUiComponents();

}  // namespace engine::ui
