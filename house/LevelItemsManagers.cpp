/*
 * Ties a level manager's save record to the scene saver and registers the house's component types.
 * Init joins the saver, Load fetches the record's text and decides whether it may be written
 * again, and Teardown leaves the saver. While m_usable is false, IsDirty stays false and
 * SetDirty(true) has no effect.
 */
#include "house/LevelItemsManagers.h"

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "house/buckets/BucketPlacedControllers.h"
#include "house/decals/DecalProjector.h"
#include "house/grid/TileSurfaceBaker.h"
#include "house/house/HouseManager.h"
#include "house/lawn/GrassManager.h"
#include "house/lights/LightSwitches.h"
#include "house/mess/MessSpawning.h"
#include "house/openables/DoorOpeners.h"
#include "house/previews/PlacementTemplates.h"
#include "house/surfaces/PieceControllers.h"

namespace game {

namespace {

// Null while there is no SaveLoadManager; the callers then skip their saving work.
SceneComponentSaver* Saver() {
    SaveLoadManager* saves = SaveLoadManager::Instance();
    return saves != nullptr ? &saves->GetSceneComponentSaver() : nullptr;
}

}  // namespace

// The flag prevents a second registration. Without a saver it stays false, so a later Init can
// still register.
void LevelItemsManager::Init() {
    if (SceneComponentSaver* saver = Saver(); saver != nullptr && !m_registered) {
        saver->Register(this);
        m_registered = true;
    }
}

void LevelItemsManager::Load() {
    // Set before anything is read: Loaded() tells that Load ran, not that a record was found or
    // usable.
    m_loaded = true;
    m_usable = true;
    SceneComponentSaver* saver = Saver();
    if (saver == nullptr) {
        return;
    }
    const RecordLoad record = saver->LoadRecord(*this);
    if (record.status == RecordStatus::Absent) {
        m_record = "{}";
        // Marked dirty although nothing was edited, so that the next save creates the record.
        m_dirty = true;
        return;
    }
    // Parsing runs with exceptions off, so broken text fails the object test instead of throwing;
    // valid JSON such as [] is refused too.
    if (record.status == RecordStatus::Read &&
        engine::Json::parse(record.text, nullptr, false).is_object()) {
        m_record = record.text;
        return;
    }
    // Unreadable (copied by the store) or not a JSON object: kept as it is on disk and never
    // written by this manager, so nothing of it is lost.
    m_usable = false;
    if (record.status == RecordStatus::Read) {
        saver->KeepUnparsable(*this);
    }
    engine::Log::Error("Scene record " + SaveKey() + " can't be used; it is kept as it is");
    if (SaveLoadManager* saves = SaveLoadManager::Instance()) {
        saves->ReportDamagedSave();
    }
}

void LevelItemsManager::Teardown() {
    // Unregistering comes before Destroy, so the saver does not keep a pointer to a destroyed
    // manager.
    if (SceneComponentSaver* saver = Saver(); saver != nullptr && m_registered) {
        saver->Unregister(this);
    }
    m_registered = false;
    GetRuntime().Destroy(&Object());
}

void RegisterHouseComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<DecalProjector>("DecalProjector");
    RegisterGridComponents();
    RegisterSurfaceComponents();
    RegisterMessComponents();
    RegisterItemComponents();
    RegisterOpenableComponents();
    RegisterLightComponents();
    RegisterPreviewComponents();
    RegisterLawnComponents();
    RegisterBucketComponents();
    RegisterHouseAndRoomComponents();
}

}  // namespace game
