#pragma once

#include <string>

#include "core/flow/GameModules.h"
#include "engine/Runtime.h"

namespace game {

// The scene that holds the game's root object; the first scene the executable loads.
inline constexpr const char* kCoreSceneName = "Core";

// Installs the modules, adds the generated data folder to the resources and registers the
// game's component types (the core's own and the modules'). Loading kCoreSceneName then boots
// the game.
void RegisterGame(engine::Runtime& runtime, GameModules modules = {});

// Why the booted game stopped during start-up (see GameManager::StartupProblem); empty when it
// runs or was not booted.
std::string StartupProblem();

// Ends the game as a quit does: a running level ends (autosave off) and every queued record is
// written. The file store and the wallet go with the runtime. False when the final save did not
// reach the disk (logged; the files keep their previous records).
bool QuitGame(engine::Runtime& runtime);

}  // namespace game
