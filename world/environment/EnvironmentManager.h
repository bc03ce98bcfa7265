#pragma once

#include <memory>
#include "player/handtools/ToolViewSources.h"

#include "core/flow/GameModules.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "house/lawn/GrassManager.h"

namespace game {

class DayNightCycleController;

// The level's street traffic. Routes and cars are not modelled yet: a level never has a car.
class CarsSimulationManager {
public:
    void Init() {}
    void Tick(float dt) { (void)dt; }
    void Clear() {}
};

// The level's environment: finds and drives its street traffic, lawn, outside space and
// day/night cycle. Each is optional; a level without one skips it in every step.
class EnvironmentManager : public engine::Component,
                           public IEnvironmentManager,
                           public ILevelLawn,
                           public ILevelLawnSource {
public:
    // Traffic, then the lawn, then the outside space (which takes the lawn), then the day/night
    // cycle, each found in the loaded scene and initialised.
    void Initialize() override;
    // The outside space's load, then the lawn's, so the yard's garbage stands when the lawn
    // rescans.
    void PostLoad() override;
    void Tick(float dt) override;
    // Drops the traffic, tears down the lawn, then the outside space, and shuts the day/night
    // cycle down. Its own object stays until the next scene load.
    void Shutdown() override;
    // The graphics setting's grass amount (0..4) to the lawn, when there is one.
    void UpdateGrass(int amount) override;

    bool Initialized() const { return m_initialized; }
    game::CarsSimulationManager* CarsSimulationManager() const { return m_cars.get(); }
    game::GrassManager* GrassManager() const;
    game::OutsideSpaceManager* OutsideSpaceManager() const;
    game::DayNightCycleController* DayNightCycleController() const;

    game::GrassManager* LevelGrassManager() const override { return GrassManager(); }
    game::OutsideSpaceManager* LevelOutsideSpace() const override { return OutsideSpaceManager(); }
    // The lawn as the lawn tools use it.
    ILawnGrass* LevelLawnGrass() const override { return GrassManager(); }

private:
    std::unique_ptr<game::CarsSimulationManager> m_cars;
    engine::Handle<game::GrassManager> m_grass;
    engine::Handle<game::OutsideSpaceManager> m_outside;
    engine::Handle<game::DayNightCycleController> m_dayNight;
    bool m_initialized = false;
};

}  // namespace game
