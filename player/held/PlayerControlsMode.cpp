/*
 * Dispatches the mode as a UI event and stores nothing, so sending the same mode twice dispatches
 * twice.
 */
#include "player/held/PlayerControlsMode.h"

#include "core/events/EventMessages.h"

namespace game {

void SendPlayerControlsMode(PlayerControlsMode mode) {
    UiEventsManager::Instance().Dispatch(UiEventType::UiModeChange,
                                         UiModeChangeMessage(kPlayerControlsModeMessage, mode));
}

}  // namespace game
