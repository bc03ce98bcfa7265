#include "house/LevelItemsManagers.h"

#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "house/grid/TileSurfaceBaker.h"

namespace game {

namespace {

SceneComponentSaver* Saver() {
    SaveLoadManager* saves = SaveLoadManager::Instance();
    return saves != nullptr ? &saves->GetSceneComponentSaver() : nullptr;
}

}  // namespace

void LevelItemsManager::Init() {
    if (SceneComponentSaver* saver = Saver(); saver != nullptr && !m_registered) {
        saver->Register(this);
        m_registered = true;
    }
}

void LevelItemsManager::Load() {
    const SceneComponentSaver* saver = Saver();
    const std::optional<std::string> text =
        saver != nullptr ? saver->Load(*this) : std::optional<std::string>();
    if (text && !text->empty()) {
        m_record = *text;
    } else if (text) {
        m_record = "{}";
        m_dirty = true;
    }
    m_loaded = true;
}

void LevelItemsManager::Teardown() {
    if (SceneComponentSaver* saver = Saver(); saver != nullptr && m_registered) {
        saver->Unregister(this);
    }
    m_registered = false;
    GetRuntime().Destroy(&Object());
}

void RegisterHouseComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<FurnitureItemsManager>("FurnitureItemsManager");
    ComponentRegistry::Register<WallFurnitureItemsManager>("WallFurnitureItemsManager");
    ComponentRegistry::Register<CeilingItemsManager>("CeilingItemsManager");
    ComponentRegistry::Register<InteriorPlacerItemsManager>("InteriorPlacerItemsManager");
    ComponentRegistry::Register<SurfacePlacingItemsManager>("SurfacePlacingItemsManager");
    ComponentRegistry::Register<HouseManager>("HouseManager");
    RegisterGridComponents();
}

}  // namespace game
