#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/flow/GameLocationManager.h"
#include "core/flow/GameModules.h"
#include "core/save/SaveLoadManager.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Services.h"

namespace game {

class LevelManager;

// The scene-independent root of the game world: the player entity, the location table and the
// level manager. Starts, ticks and ends levels for the game flow.
//
// It also names the scene records: while a level runs they go under the location that was
// current when the level started, whatever the player entity holds later.
class GameRoot : public engine::Component, public ISaveLocations, public ILocationServices {
public:
    static constexpr const char* kControlsPanel = "PlayerControlsPanel";

    ~GameRoot() override;

    // The game root of the current runtime.
    static GameRoot* Instance() { return engine::CurrentService<GameRoot>(); }

    // Entity manager, location table, level manager.
    void Init();
    void StartLevel();
    void Tick(float dt);
    void EndLevel();

    IEntityManager* EntityManager() const { return m_entityManager.get(); }
    game::GameLocationManager& GameLocationManager() { return *m_locations; }
    game::LevelManager* LevelManager() const { return m_levelManager.Get(); }
    // The player entity's current location, or nullptr.
    const GameLocationData* CurrentLocation() const;
    bool Initialized() const { return m_initialized; }
    IPlayerControlsPanel* ControlsPanel() const { return m_controlsPanel.Get(); }

    // ISaveLocations.
    std::optional<std::string> CurrentLocationName() const override;
    std::vector<std::string> LocationKeys() const override;

    // ILocationServices.
    void LoadScene(const std::string& sceneName) override;
    void DeleteLocationSaves(const std::string& locationName) override;

private:
    std::unique_ptr<game::GameLocationManager> m_locations;
    std::unique_ptr<IEntityManager> m_entityManager;
    engine::Handle<game::LevelManager> m_levelManager;
    engine::Handle<IPlayerControlsPanel> m_controlsPanel;
    std::optional<std::string> m_levelLocation;
    bool m_initialized = false;
};

}  // namespace game
