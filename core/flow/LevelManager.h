#pragma once

#include <memory>
#include <string_view>

#include "core/flow/GameModules.h"
#include "core/flow/LocalUpdateService.h"
#include "core/flow/ObjectPoolController.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Services.h"

namespace game {

// Creates, loads, ticks and tears down the managers of one level in fixed orders.
class GameplayManager {
public:
    // The scene objects and component types of the level's managers, in creation order.
    static constexpr std::string_view kFurnitureItemsManager = "FurnitureItemsManager";
    static constexpr std::string_view kWallFurnitureItemsManager = "WallFurnitureItemsManager";
    static constexpr std::string_view kCeilingItemsManager = "CeilingItemsManager";
    static constexpr std::string_view kInteriorPlacerItemsManager = "InteriorPlacerItemsManager";
    static constexpr std::string_view kSurfacePlacingItemsManager = "SurfacePlacingItemsManager";
    static constexpr std::string_view kHouseManager = "HouseManager";
    static constexpr std::string_view kEnvironmentManager = "EnvironmentManager";
    static constexpr const char* kPlayerResource = "Player";

    // Instantiates "Player" and binds its view to the player entity.
    void CreatePlayer();
    void CreateManagers();
    void LoadManagers();
    void Tick(float dt);
    void Teardown();

    IPlayerView* Player() const { return m_player.Get(); }
    ILevelItemsManager* FurnitureItemsManager() const { return m_furniture.Get(); }
    ILevelItemsManager* WallFurnitureItemsManager() const { return m_wallFurniture.Get(); }
    ILevelItemsManager* CeilingItemsManager() const { return m_ceiling.Get(); }
    ILevelItemsManager* InteriorPlacerItemsManager() const { return m_interiorPlacer.Get(); }
    ILevelItemsManager* SurfacePlacingItemsManager() const { return m_surfacePlacing.Get(); }
    ILevelItemsManager* HouseManager() const { return m_house.Get(); }
    IEnvironmentManager* EnvironmentManager() const { return m_environment.Get(); }
    ILevelPets* LocationPlayerPetsManager() const { return m_pets.get(); }

private:
    engine::Handle<IPlayerView> m_player;
    engine::Handle<ILevelItemsManager> m_furniture;
    engine::Handle<ILevelItemsManager> m_wallFurniture;
    engine::Handle<ILevelItemsManager> m_ceiling;
    engine::Handle<ILevelItemsManager> m_interiorPlacer;
    engine::Handle<ILevelItemsManager> m_surfacePlacing;
    engine::Handle<ILevelItemsManager> m_house;
    engine::Handle<IEnvironmentManager> m_environment;
    std::unique_ptr<ILevelPets> m_pets;
};

// Owns the services of the running level: object pool, update service, gameplay manager.
class LevelManager : public engine::Component {
public:
    ~LevelManager() override;

    // The level manager of the current runtime, once made the instance of its runtime.
    static LevelManager* Instance() { return engine::CurrentService<LevelManager>(); }
    void MakeInstance();

    void StartLevel();
    void Tick(float dt);
    void UnloadLevel();
    bool IsRunning() const { return m_running; }

    // The services of the last level started; nullptr before the first.
    game::ObjectPoolController* ObjectPoolController() const { return m_pool.get(); }
    game::LocalUpdateService* LocalUpdateService() const { return m_updates.get(); }
    game::GameplayManager* GameplayManager() const { return m_gameplay.get(); }

private:
    std::unique_ptr<game::ObjectPoolController> m_pool;
    std::unique_ptr<game::LocalUpdateService> m_updates;
    std::unique_ptr<game::GameplayManager> m_gameplay;
    bool m_running = false;
};

}  // namespace game
