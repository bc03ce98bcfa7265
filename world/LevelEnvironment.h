#pragma once

#include "core/flow/GameModules.h"
#include "world/environment/EnvironmentManager.h"

namespace game {

// The pets spawned at the current location; none spawn yet.
class LocationPlayerPetsManager : public ILevelPets {
public:
    void Tick(float dt) override { (void)dt; }
    void DespawnAll() override {}
};

// Registers the environment and the day/night cycle under their type names.
void RegisterWorldComponents();

}  // namespace game
