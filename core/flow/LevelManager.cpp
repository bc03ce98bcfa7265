/*
 * Creates the objects of one level, loads them in a second step, ticks them and takes them down
 * again. LevelManager holds the services and the running flag, while GameplayManager handles the
 * player, the item managers, the environment and the pets. Creating and loading are separate calls
 * because GameRoot clears dropped records and restores a work quest in between. A manager whose
 * component can't be created leaves an empty handle, which the later steps skip.
 */
#include "core/flow/LevelManager.h"

#include <string>

#include "core/data/AssetManager.h"
#include "core/flow/GameRoot.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"

namespace game {

namespace {

// A new object at the scene root with the named component added; nullptr (logged) when no
// component of that type is registered or it is not of the expected kind.
template <class T>
T* CreateLevelObject(std::string_view name) {
    // The one name serves both as the object's name and as the key of the component type in the
    // registry.
    engine::SceneObject* object = AssetManager::CreateChildObject(name, nullptr);
    engine::Component* component = engine::ComponentRegistry::Create(std::string(name), *object);
    T* manager = dynamic_cast<T*>(component);
    if (manager == nullptr) {
        engine::Log::Error(std::string(name) + " not exist");
        // Removes the new object too, so a failed creation leaves no empty object in the scene.
        object->GetRuntime().Destroy(object);
    }
    return manager;
}

// Runs the step on the manager when it is alive, then forgets it.
template <class T, class Step>
void TearDown(engine::Handle<T>& handle, Step step) {
    // A target that is already destroyed is skipped, and since the handle is emptied either way, a
    // second teardown does nothing.
    if (T* target = handle.Get()) {
        step(*target);
    }
    handle.Reset();
}

}  // namespace

// --- GameplayManager ---

void GameplayManager::CreatePlayer() {
    engine::SceneObject* object =
        AssetManager::InstantiateWithReset(kPlayerResource, nullptr, false);
    IPlayerView* view = object != nullptr ? object->GetComponent<IPlayerView>() : nullptr;
    // Stored before the checks below, so Teardown disposes of the view even when it was never
    // bound to an entity.
    m_player.Reset(view);
    const GameRoot* root = GameRoot::Instance();
    if (view == nullptr || root == nullptr || root->EntityManager() == nullptr) {
        return;
    }
    view->Init(root->EntityManager()->PlayerController());
}

void GameplayManager::CreateManagers() {
    const auto add = [](engine::Handle<ILevelItemsManager>& handle, std::string_view name) {
        // Each manager is initialised before the next is created, so an Init can't count on the
        // managers further down the list.
        handle.Reset(CreateLevelObject<ILevelItemsManager>(name));
        if (ILevelItemsManager* manager = handle.Get()) {
            manager->Init();
        }
    };
    add(m_furniture, kFurnitureItemsManager);
    add(m_wallFurniture, kWallFurnitureItemsManager);
    add(m_ceiling, kCeilingItemsManager);
    add(m_interiorPlacer, kInteriorPlacerItemsManager);
    add(m_surfacePlacing, kSurfacePlacingItemsManager);
    add(m_house, kHouseManager);
    m_environment.Reset(CreateLevelObject<IEnvironmentManager>(kEnvironmentManager));
    if (IEnvironmentManager* environment = m_environment.Get()) {
        environment->Initialize();
    }
    if (const auto& createPets = GameModules::Current().createPets) {
        m_pets = createPets();
    }
}

void GameplayManager::LoadManagers() {
    // The load order differs from the creation order: furniture is created first but loaded
    // fourth, after interior placer, house and ceiling. The pointers are all taken before the
    // first Load, so no Load may destroy a manager later in the list.
    for (ILevelItemsManager* manager :
         {m_interiorPlacer.Get(), m_house.Get(), m_ceiling.Get(), m_furniture.Get(),
          m_wallFurniture.Get(), m_surfacePlacing.Get()}) {
        if (manager != nullptr) {
            manager->Load();
        }
    }
    if (IEnvironmentManager* environment = m_environment.Get()) {
        environment->PostLoad();
    }
}

void GameplayManager::Tick(float dt) {
    if (IEnvironmentManager* environment = m_environment.Get()) {
        environment->Tick(dt);
    }
    if (m_pets) {
        m_pets->Tick(dt);
    }
}

void GameplayManager::Teardown() {
    TearDown(m_player, [](IPlayerView& view) { view.Dispose(); });
    for (auto* handle : {&m_furniture, &m_wallFurniture, &m_ceiling, &m_interiorPlacer,
                         &m_surfacePlacing, &m_house}) {
        TearDown(*handle, [](ILevelItemsManager& manager) { manager.Teardown(); });
    }
    TearDown(m_environment, [](IEnvironmentManager& environment) { environment.Shutdown(); });
    // Pets are owned here rather than held by handle, so they are despawned before their holder is
    // deleted.
    if (m_pets) {
        m_pets->DespawnAll();
        m_pets.reset();
    }
}

// --- LevelManager ---

LevelManager::~LevelManager() = default;

void LevelManager::MakeInstance() {
    GetRuntime().Services().Register(*this);
}

void LevelManager::StartLevel() {
    // Pool and update service come first, so the player and the managers can already reach them
    // while being created. A running level must be unloaded beforehand, as replacing the old
    // services runs no Teardown.
    m_pool = std::make_unique<game::ObjectPoolController>(GetRuntime());
    m_updates = std::make_unique<game::LocalUpdateService>();
    m_gameplay = std::make_unique<game::GameplayManager>();
    m_gameplay->CreatePlayer();
    m_gameplay->CreateManagers();
    m_running = true;
}

void LevelManager::Tick(float dt) {
    if (!m_running) {
        return;
    }
    m_gameplay->Tick(dt);
    m_updates->Tick(dt);
}

void LevelManager::UnloadLevel() {
    if (!m_running) {
        return;
    }
    m_pool->Clear();
    m_gameplay->Teardown();
    // Cleared after Teardown, so managers can still unregister themselves while they shut down.
    // The emptied services stay allocated until the next StartLevel replaces them.
    m_updates->Clear();
    m_running = false;
}

}  // namespace game
