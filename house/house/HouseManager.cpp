/*
 * Takes a level's house through its stages: Init collects the active rooms, Load restores them
 * from the stored record or has a new house generated, and Teardown takes them down. Load works on
 * the rooms Init found, so Init has to run first. The rooms are held as handles, and lookups pass
 * over those that no longer resolve. Saving depends on two flags: m_dirty asks for a write, while
 * m_usable, cleared when the record can't be used, vetoes it.
 */
#include "house/house/HouseManager.h"

#include <map>

#include "core/data/LocationTemplates.h"
#include "core/flow/LevelManager.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "house/house/HouseGenerator.h"
#include "house/house/LevelPieces.h"
#include "house/house/RoomController.h"
#include "house/records/RecordFields.h"

namespace game {

namespace {

// Null without a save manager, so callers check the result before using it.
SceneComponentSaver* Saver() {
    SaveLoadManager* saves = SaveLoadManager::Instance();
    return saves != nullptr ? &saves->GetSceneComponentSaver() : nullptr;
}

}  // namespace

HouseManager::HouseManager() : m_templates(std::make_unique<CurrentLocationTemplates>()) {}

HouseManager::~HouseManager() = default;

// A null source is accepted: GenerateNewHouse then stops after giving the rooms their fresh state.
// The source is read only while a new house is generated, so set it before Load.
void HouseManager::SetTemplateSource(std::unique_ptr<IHouseTemplateSource> source) {
    m_templates = std::move(source);
}

void HouseManager::Subscribe() {
    if (!m_subscribed) {
        GameEventsManager::Instance().Subscribe(GameEventChannel::HouseEvents, this);
        m_subscribed = true;
    }
}

void HouseManager::Unsubscribe() {
    if (m_subscribed) {
        GameEventsManager::Instance().Unsubscribe(GameEventChannel::HouseEvents, this);
        m_subscribed = false;
    }
}

void HouseManager::Init() {
    Subscribe();
    m_rooms.clear();
    for (RoomController* room : GetRuntime().FindObjectsOfType<RoomController>()) {
        if (room->IsActiveAndEnabled()) {
            m_rooms.emplace_back(room);
        }
    }
    // The flag keeps a repeated Init from registering twice. Without a saver it stays false, so a
    // later Init can still register.
    if (SceneComponentSaver* saver = Saver(); saver != nullptr && !m_registered) {
        saver->Register(this);
        m_registered = true;
    }
    // m_finder keeps the result of Register, so this house unregisters itself only if its own
    // registration succeeded.
    if (!m_finder) {
        m_finder = GetRuntime().Services().Register<IItemRoomFinder>(*this);
    }
}

void HouseManager::OnDestroy() {
    Unsubscribe();
    if (m_finder) {
        GetRuntime().Services().Unregister<IItemRoomFinder>(*this);
        m_finder = false;
    }
}

void HouseManager::Load() {
    m_usable = true;
    SceneComponentSaver* saver = Saver();
    // No saver counts as no record, which leads to a new house.
    const RecordLoad load =
        saver != nullptr ? saver->LoadRecord(*this) : RecordLoad{RecordStatus::Absent, {}};
    // A record that was read but holds empty text is treated like an absent one. Any other status
    // goes on below, so a failed read can't end in a generated house.
    if (load.status == RecordStatus::Absent ||
        (load.status == RecordStatus::Read && load.text.empty())) {
        GenerateNewHouse();
        return;
    }
    std::optional<engine::Json> json;
    if (load.status == RecordStatus::Read) {
        json = ParseRecordText(load.text);
        if (!json) {
            // Status Read can only have come from the saver, so the pointer is not null here or at
            // the later KeepUnparsable call.
            saver->KeepUnparsable(*this);
        }
    }
    if (!json) {
        // Unreadable (the store kept its copy) or not parsable (kept just now): the house keeps
        // its scene state and never writes over the record.
        m_usable = false;
        m_dirty = false;
        engine::Log::Error("House record of this location can't be used; it is kept as it is");
        if (SaveLoadManager* saves = SaveLoadManager::Instance()) {
            saves->ReportDamagedSave();
        }
        InitRoomsFresh();
        DestroySpawnBlockers();
        return;
    }
    RecordProblems problems;
    m_saveModel.emplace(*json, &problems);
    if (problems.Any()) {
        saver->KeepUnparsable(*this);
        engine::Log::Error("House record is damaged (" + std::to_string(problems.entries.size()) +
                           " problems); a copy is kept and the damaged parts take defaults");
    }
    DestroySpawnBlockers();
    // The map points into m_saveModel->Rooms, so that vector must not change until the loop below
    // is done; BuildSaveModel would clear it. If two records share an id, the later one wins.
    std::map<std::string, const RoomSaveModel*> byId;
    for (const RoomSaveModel& room : m_saveModel->Rooms) {
        byId[room.RoomUniqueId] = &room;
    }
    for (RoomController* room : Rooms()) {
        if (const auto found = byId.find(room->UniqueId()); found != byId.end()) {
            room->Load(*found->second);
        } else {
            // A scene room the record doesn't know starts fresh instead of failing the load.
            room->InitFresh();
        }
    }
    m_dirty = true;
}

void HouseManager::InitRoomsFresh() {
    for (RoomController* room : Rooms()) {
        room->InitFresh();
    }
}

void HouseManager::GenerateNewHouse() {
    InitRoomsFresh();
    // With no current location the optional is empty and equals neither kind below, so the rooms
    // just stay fresh. Inside the branch it holds a value, which makes *type valid.
    const std::optional<LocationType> type =
        m_templates != nullptr ? m_templates->CurrentLocationType() : std::nullopt;
    if (type == LocationType::RealtyHouse || type == LocationType::Work) {
        const LevelManager* level = LevelManager::Instance();
        // One generator serves all the rooms, so a preview made for one room can be reused in the
        // next.
        HouseGenerator generator(engine::Random::Global(),
                                 level != nullptr ? level->ObjectPoolController() : nullptr);
        for (const auto& [roomId, roomTemplate] : m_templates->RoomTemplates(*type)) {
            RoomController* room = FindRoom(roomId);
            if (room != nullptr && roomTemplate != nullptr) {
                // Items are placed as free for Work and as not free for RealtyHouse.
                generator.GenerateRoom(*room, *roomTemplate, type == LocationType::Work);
            }
        }
    }
    // Comes after the last room, so the blocker volumes are still in the scene while placements
    // are searched.
    DestroySpawnBlockers();
    m_dirty = true;
}

void HouseManager::DestroySpawnBlockers() {
    engine::Runtime& runtime = GetRuntime();
    for (SpawnBlockerVolume* blocker : runtime.FindObjectsOfType<SpawnBlockerVolume>(true)) {
        runtime.Destroy(&blocker->Object());
    }
}

void HouseManager::Teardown() {
    Unsubscribe();
    if (SceneComponentSaver* saver = Saver(); saver != nullptr && m_registered) {
        saver->Unregister(this);
    }
    m_registered = false;
    // Works on a copy of the list, in reverse order of collection, and m_rooms is cleared only
    // afterwards.
    const std::vector<RoomController*> rooms = Rooms();
    for (auto it = rooms.rbegin(); it != rooms.rend(); ++it) {
        (*it)->Teardown();
    }
    m_rooms.clear();
    if (m_finder) {
        GetRuntime().Services().Unregister<IItemRoomFinder>(*this);
        // Cleared so that OnDestroy, which makes the same check, doesn't unregister a second time.
        m_finder = false;
    }
    GetRuntime().Destroy(&Object());
}

std::string HouseManager::Serialize() {
    return BuildSaveModel().Write().dump();
}

// Replaces only the rooms of the loaded model, or of an empty one for a new house. The returned
// reference is to the member, so the next call overwrites what it shows.
const HouseSaveModel& HouseManager::BuildSaveModel() {
    if (!m_saveModel) {
        m_saveModel.emplace();
    }
    m_saveModel->Rooms.clear();
    for (RoomController* room : Rooms()) {
        m_saveModel->Rooms.push_back(room->BuildSaveModel());
    }
    return *m_saveModel;
}

void HouseManager::OnGameEvent(const GameEventMessage& message) {
    if (message.MessageType != GameEventChannel::HouseEvents || !message.MessageName) {
        return;
    }
    for (std::string_view name : kDirtyingMessages) {
        if (*message.MessageName == name) {
            // Goes through SetDirty, so a "HoleClosed" message marks a usable house but leaves one
            // with an unusable record clean.
            SetDirty(true);
            return;
        }
    }
}

RoomController* HouseManager::FindRoom(std::string_view id) const {
    for (const engine::Handle<RoomController>& room : m_rooms) {
        if (room && room->UniqueId() == id) {
            return room.Get();
        }
    }
    return nullptr;
}

std::vector<RoomController*> HouseManager::Rooms() const {
    std::vector<RoomController*> rooms;
    for (const engine::Handle<RoomController>& room : m_rooms) {
        if (room) {
            rooms.push_back(room.Get());
        }
    }
    return rooms;
}

void RegisterHouseAndRoomComponents() {
    engine::ComponentRegistry::Register<HouseManager>("HouseManager");
    engine::ComponentRegistry::Register<RoomController>("RoomController");
    RegisterLevelPieceComponents();
}

}  // namespace game
