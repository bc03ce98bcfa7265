#include "world/LevelEnvironment.h"

#include "engine/Resources.h"

namespace game {

void RegisterWorldComponents() {
    engine::ComponentRegistry::Register<EnvironmentManager>("EnvironmentManager");
}

}  // namespace game
