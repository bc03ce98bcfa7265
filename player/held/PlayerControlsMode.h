#pragma once

#include <cstdint>

namespace game {

// Which controls the HUD shows for what the hands hold. Every held-item kind sends its mode as
// the UI event UiModeChange "PlayerControlsMode" (a UiModeChangeMessage whose ModeDescription
// holds the PlayerControlsMode) when it becomes active.
enum class PlayerControlsMode : std::int32_t {
    Off = 0,
    EmptyHands = 1,
    MeleeItem = 2,
    ConstructionItem = 3,
    InteriorPlacerItem = 4,
};

inline constexpr const char* kPlayerControlsModeMessage = "PlayerControlsMode";

// Raises the mode message on the UI event bus.
void SendPlayerControlsMode(PlayerControlsMode mode);

}  // namespace game
