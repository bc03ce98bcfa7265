#pragma once

namespace game {

// Registers the UI view components (views, buttons, loader, dialogs, colour-scheme setters,
// camera controllers) and the UI toolkit's own with the component registry. Call once at
// start-up; calling again is harmless.
void RegisterUiViewComponents();

}  // namespace game
