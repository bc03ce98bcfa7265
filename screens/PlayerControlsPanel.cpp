#include "screens/PlayerControlsPanel.h"

#include "engine/Resources.h"

namespace game {

void RegisterScreenComponents() {
    engine::ComponentRegistry::Register<UiPlayerControlsPanel>("UiPlayerControlsPanel");
}

}  // namespace game
