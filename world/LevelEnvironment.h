#pragma once

#include "core/flow/GameModules.h"
#include "engine/Object.h"

namespace game {

// The level's environment. No lawn, outside space, day-night cycle or street cars exist yet,
// so each step finds nothing to drive.
class EnvironmentManager : public engine::Component, public IEnvironmentManager {
public:
    void Initialize() override { m_initialized = true; }
    void PostLoad() override {}
    void Tick(float dt) override { (void)dt; }
    // Its own object stays until the next scene load.
    void Shutdown() override { m_initialized = false; }
    void UpdateGrass(int amount) override { (void)amount; }

    bool Initialized() const { return m_initialized; }

private:
    bool m_initialized = false;
};

// The pets spawned at the current location; none spawn yet.
class LocationPlayerPetsManager : public ILevelPets {
public:
    void Tick(float dt) override { (void)dt; }
    void DespawnAll() override {}
};

// Registers the environment under its type name.
void RegisterWorldComponents();

}  // namespace game
