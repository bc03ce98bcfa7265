/*
 * Registers the controls panel under its type name and passes on to the tutorial's registration.
 */
#include "screens/PlayerControlsPanel.h"

#include "engine/Resources.h"
#include "screens/tutorial/TutorialPanel.h"

namespace game {

void RegisterScreenComponents() {
    engine::ComponentRegistry::Register<UiPlayerControlsPanel>("UiPlayerControlsPanel");
    RegisterTutorialComponents();
}

}  // namespace game
