#pragma once

#include <string>

#include "engine/Runtime.h"

namespace game {

// The scene that holds the game's root object; the first scene the executable loads.
inline constexpr const char* kCoreSceneName = "Core";

// Registers the game's component types and scene builders with the runtime.
void RegisterGame(engine::Runtime& runtime);

}  // namespace game
