/*
 * Finds the level's lawn, outside space and day/night controller in the scene, creates the traffic
 * manager itself, and passes each stage of the level's life on to them. Initialize must run first,
 * since it fills the handles that PostLoad, Tick and Shutdown read; an empty handle simply skips
 * its part. The scene objects are held through handles, while the traffic manager is owned here.
 */
#include "world/environment/EnvironmentManager.h"

#include "core/flow/GameRoot.h"
#include "core/flow/LevelManager.h"
#include "engine/Runtime.h"
#include "house/lawn/GrassManager.h"
#include "house/lawn/OutsideSpaceManager.h"
#include "world/environment/DayNightCycle.h"

namespace game {

namespace {

// The player view's transform, once the level has one.
engine::Transform* PlayerTransform() {
    LevelManager* level = LevelManager::Instance();
    game::GameplayManager* gameplay = level != nullptr ? level->GameplayManager() : nullptr;
    IPlayerView* view = gameplay != nullptr ? gameplay->Player() : nullptr;
    // A cast across from the view interface to the engine component; a null view, or one that
    // isn't a component, gives null.
    auto* component = dynamic_cast<engine::Component*>(view);
    return component != nullptr ? &component->GetTransform() : nullptr;
}

// Whether the player is on a paid job.
bool AtWorkLocation() {
    GameRoot* root = GameRoot::Instance();
    IEntityManager* entities = root != nullptr ? root->EntityManager() : nullptr;
    // False while the root or its entity manager doesn't exist.
    return entities != nullptr &&
           entities->PlayerController().LocationState().CurrentLocationType() == LocationType::Work;
}

}  // namespace

game::GrassManager* EnvironmentManager::GrassManager() const {
    return m_grass.Get();
}

game::OutsideSpaceManager* EnvironmentManager::OutsideSpaceManager() const {
    return m_outside.Get();
}

game::DayNightCycleController* EnvironmentManager::DayNightCycleController() const {
    return m_dayNight.Get();
}

void EnvironmentManager::Initialize() {
    engine::Runtime& runtime = GetRuntime();
    m_cars = std::make_unique<game::CarsSimulationManager>();
    m_cars->Init();
    const bool atWork = AtWorkLocation();
    m_grass.Reset(runtime.FindObjectOfType<game::GrassManager>());
    if (game::GrassManager* grass = m_grass.Get()) {
        // Passes the function itself, not its result, so the player's transform can be looked up
        // after this point.
        grass->Init(&PlayerTransform, atWork);
    }
    m_outside.Reset(runtime.FindObjectOfType<game::OutsideSpaceManager>());
    if (game::OutsideSpaceManager* outside = m_outside.Get()) {
        // The player's houses are not modelled yet, so no house gives its own coefficient.
        outside->Init(OutsideSpaceContext{m_grass.Get(), atWork, 1.0f});
    }
    m_dayNight.Reset(runtime.FindObjectOfType<game::DayNightCycleController>());
    if (game::DayNightCycleController* dayNight = m_dayNight.Get()) {
        dayNight->Init();
    }
    m_initialized = true;
}

void EnvironmentManager::PostLoad() {
    if (game::OutsideSpaceManager* outside = m_outside.Get()) {
        outside->Load();
    }
    if (game::GrassManager* grass = m_grass.Get()) {
        grass->Load();
    }
}

// The outside space gets no call here.
void EnvironmentManager::Tick(float dt) {
    if (m_cars) {
        m_cars->Tick(dt);
    }
    if (game::GrassManager* grass = m_grass.Get()) {
        grass->Tick(dt);
    }
    if (game::DayNightCycleController* dayNight = m_dayNight.Get()) {
        dayNight->Tick(dt);
    }
}

void EnvironmentManager::Shutdown() {
    if (m_cars) {
        m_cars->Clear();
        // Tick and a second Shutdown then skip the traffic.
        m_cars.reset();
    }
    if (game::GrassManager* grass = m_grass.Get()) {
        grass->Teardown();
    }
    // Emptied before the outside space is torn down, so GrassManager() already returns null by
    // then.
    m_grass.Reset();
    if (game::OutsideSpaceManager* outside = m_outside.Get()) {
        outside->Teardown();
    }
    m_outside.Reset();
    if (game::DayNightCycleController* dayNight = m_dayNight.Get()) {
        dayNight->Teardown();
    }
    m_initialized = false;
}

void EnvironmentManager::UpdateGrass(int amount) {
    // Does nothing before Initialize has found a lawn or after Shutdown.
    if (game::GrassManager* grass = m_grass.Get()) {
        grass->SetQuality(amount);
    }
}

}  // namespace game
