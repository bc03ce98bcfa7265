/*
 * Registers the two world component types, the environment manager and the day/night controller,
 * by name at the registry.
 */
#include "world/LevelEnvironment.h"

#include "engine/Resources.h"
#include "world/environment/DayNightCycle.h"

namespace game {

void RegisterWorldComponents() {
    engine::ComponentRegistry::Register<EnvironmentManager>("EnvironmentManager");
    engine::ComponentRegistry::Register<DayNightCycleController>("DayNightCycleController");
}

}  // namespace game
