#pragma once

namespace game {

// Registers the framework widgets (splines, markers, scroll list, common widgets, slide screens
// and choosers) with the component registry. Call once at start-up; calling again is harmless.
void RegisterWidgetComponents();

}  // namespace game
