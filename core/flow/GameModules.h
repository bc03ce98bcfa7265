#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "core/flow/GameLocationManager.h"
#include "engine/Object.h"

namespace game {

class GameRoot;
class IColorSchemeRegistry;

// What the game flow needs of the display manager. The UI folders implement it.
class IGameDisplay {
public:
    virtual ~IGameDisplay() = default;
    // Current screen, its shown panels, then its dialogs.
    virtual void UpdateView(float dt) = 0;
    virtual void ShowLoader(bool showButtons) = 0;
    virtual void HideLoader() = 0;
    virtual void SetLoaderProgress(float progress) = 0;
    // Opens a panel without parameters on the current screen; nullptr when none opened.
    virtual engine::Component* OpenPanel(std::string_view name) = 0;
};

// The gameplay controls panel, as the level keeps it while it runs.
class IPlayerControlsPanel {
public:
    virtual ~IPlayerControlsPanel() = default;
    virtual void Close() = 0;
};

// The player's location hub, as the level start needs it.
class ICurrentLocationManager {
public:
    virtual ~ICurrentLocationManager() = default;
    virtual LocationType CurrentLocationType() const = 0;
    // Loads the realty, work and pets records, then switches to the player's location.
    virtual void LoadLocationState() = 0;
    // Deletes the scene records of a location whose state was dropped, if one is pending.
    virtual void ClearPendingSceneSave() = 0;
    // The running work quest, restored before the house loads (work locations only).
    virtual void LoadQuest() = 0;
    virtual void BindLoadedLocation() = 0;
};

// The player entity, as the game root ticks it and the saves name its location.
class IPlayerEntity {
public:
    virtual ~IPlayerEntity() = default;
    // nullptr until the entity is placed at a location.
    virtual const GameLocationData* CurrentLocation() const = 0;
    virtual ICurrentLocationManager& LocationState() = 0;
    virtual void ManualUpdate(float dt) = 0;
};

// Holder of the single player entity.
class IEntityManager {
public:
    virtual ~IEntityManager() = default;
    virtual IPlayerEntity& PlayerController() = 0;
    // Loads the player (or sets up a new game), then the location state.
    virtual void StartGame() = 0;
};

// The player's view in a level: the component on the resource object "Player".
class IPlayerView {
public:
    virtual ~IPlayerView() = default;
    virtual void Init(IPlayerEntity& entity) = 0;
    // Leaves the entity and destroys the player's object.
    virtual void Dispose() = 0;
    virtual void SetLookSensitivity(float sensitivity) = 0;
};

// A level manager of the house: created, loaded and torn down by the gameplay manager.
class ILevelItemsManager {
public:
    virtual ~ILevelItemsManager() = default;
    virtual void Init() = 0;
    virtual void Load() = 0;
    // Leaves its channel and saver and destroys its own object.
    virtual void Teardown() = 0;
};

// The level's environment: lawn, outside space, day and night, street cars.
class IEnvironmentManager {
public:
    virtual ~IEnvironmentManager() = default;
    virtual void Initialize() = 0;
    virtual void PostLoad() = 0;
    virtual void Tick(float dt) = 0;
    virtual void Shutdown() = 0;
    virtual void UpdateGrass(int amount) = 0;
};

// The pets spawned at the current location.
class ILevelPets {
public:
    virtual ~ILevelPets() = default;
    virtual void Tick(float dt) = 0;
    virtual void DespawnAll() = 0;
};

// The parts of the game that later folders build, handed to the start-up once by the
// executable (or a test). Every member may be empty: the game then runs without that part.
struct GameModules {
    // Registers the later folders' component types (house managers, environment, player view,
    // screens) with the component registry.
    std::function<void()> registerComponents;
    // Adds the display manager to the object, initialises it and returns its game-flow side.
    std::function<IGameDisplay*(engine::SceneObject& object)> createDisplay;
    std::function<std::unique_ptr<IEntityManager>(GameRoot& root)> createEntityManager;
    std::function<std::unique_ptr<ILevelPets>()> createPets;
    // Receives the colour schemes when the catalogue is built.
    IColorSchemeRegistry* colorSchemes = nullptr;

    // The modules in force in the current runtime (none without one); set by RegisterGame.
    static const GameModules& Current();
    static void Install(GameModules modules);
};

}  // namespace game
