#include "house/mess/MessSpawning.h"

#include "core/data/AssetManager.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "house/mess/DirtySpot.h"
#include "house/mess/GarbageItem.h"
#include "house/mess/WallHole.h"

namespace game {

namespace {

// The instance is placed under parent before its hooks run (see AssetManager::InstantiatePlaced);
// scale, when given, replaces the blueprint's own.
template <class T>
T* Instantiate(const std::string& resourceName, engine::Transform* parent,
               const engine::Vector3& position, const engine::Vector3& eulerAngles,
               const engine::Vector3* scale = nullptr) {
    engine::SceneObject* object =
        AssetManager::InstantiatePlaced(resourceName, parent, [&](engine::Transform& transform) {
            transform.SetPosition(position);
            transform.SetLocalEulerAngles(eulerAngles);
            if (scale != nullptr) {
                transform.SetLocalScale(*scale);
            }
        });
    if (object == nullptr) {
        engine::Log::Error("Mess object " + resourceName + " can't be created; skipped");
        return nullptr;
    }
    T* component = object->GetComponent<T>();
    if (component == nullptr) {
        engine::Log::Error("Mess object " + resourceName + " has no mess component; skipped");
        object->GetRuntime().Destroy(object);
        return nullptr;
    }
    return component;
}

}  // namespace

WallHole* SpawnWallHole(const std::string& resourceName, engine::Transform* parent,
                        const engine::Vector3& position, const engine::Vector3& eulerAngles,
                        const std::string& surfaceId) {
    WallHole* hole = Instantiate<WallHole>(resourceName, parent, position, eulerAngles);
    if (hole != nullptr) {
        hole->InitNew(resourceName, surfaceId);
    }
    return hole;
}

WallHole* RestoreWallHole(const WallHoleSaveModel& record, engine::Transform* parent) {
    WallHole* hole =
        Instantiate<WallHole>(record.PrefabName, parent, record.Position, record.Rotation);
    if (hole != nullptr) {
        hole->Restore(record);
    }
    return hole;
}

DirtySpot* SpawnDirtySpot(const std::string& resourceName, engine::Transform* parent,
                          const engine::Vector3& position, const engine::Vector3& eulerAngles,
                          const engine::Vector3& scale, const std::string& surfaceId,
                          const std::string& roomId) {
    DirtySpot* spot = Instantiate<DirtySpot>(resourceName, parent, position, eulerAngles, &scale);
    if (spot != nullptr) {
        spot->InitNew(surfaceId, resourceName, roomId);
    }
    return spot;
}

DirtySpot* RestoreDirtySpot(const DirtySpotSaveModel& record, engine::Transform* parent,
                            const std::string& roomId) {
    DirtySpot* spot = Instantiate<DirtySpot>(record.PrefabName, parent, record.Position,
                                             record.Rotation, &record.Scale);
    if (spot != nullptr) {
        spot->Restore(record, roomId);
    }
    return spot;
}

GarbageItem* SpawnGarbage(const std::string& resourceName, engine::Transform* parent,
                          const engine::Vector3& position, const engine::Vector3& eulerAngles,
                          const std::string& locationId) {
    GarbageItem* item = Instantiate<GarbageItem>(resourceName, parent, position, eulerAngles);
    if (item != nullptr) {
        item->InitNew(resourceName, locationId);
    }
    return item;
}

GarbageItem* RestoreGarbage(const GarbageSaveModel& record, engine::Transform* parent,
                            const std::string& locationId) {
    GarbageItem* item =
        Instantiate<GarbageItem>(record.PrefabName, parent, record.Position, record.Rotation);
    if (item != nullptr) {
        item->Restore(record, locationId);
    }
    return item;
}

}  // namespace game

#include "engine/Resources.h"
#include "house/mess/InteractiveObjectLink.h"

namespace game {

void RegisterMessComponents() {
    engine::ComponentRegistry::Register<WallHole>("WallHole");
    engine::ComponentRegistry::Register<DirtySpot>("DirtySpot");
    engine::ComponentRegistry::Register<GarbageItem>("GarbageItem");
    engine::ComponentRegistry::Register<VacuumCleanerGarbage>("VacuumCleanerGarbage");
    engine::ComponentRegistry::Register<InteractiveObjectLink>("InteractiveObjectLink");
}

}  // namespace game
