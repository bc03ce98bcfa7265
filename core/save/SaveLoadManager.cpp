#include "core/save/SaveLoadManager.h"

#include <utility>

#include "core/save/GameSecrets.h"
#include "core/save/MoneyWallet.h"
#include "core/save/SecureFileStorage.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

namespace game {

template <class Saveable>
const std::string& ComponentSaver<Saveable>::Password() {
    return GameSecrets::Current().componentPassword;
}

template <class Saveable>
void ComponentSaver<Saveable>::Register(Saveable* component) {
    if (component == nullptr) {
        return;
    }
    for (const auto& entry : m_components) {
        // A gone entry may share the address of a new component built where it was.
        if (entry.Get() != nullptr && entry.SameAs(component)) {
            engine::Log::Error(m_texts.alreadyRegistered);
            return;
        }
    }
    engine::Handle<Saveable> handle(component);
    if (!handle) {
        engine::Log::Error("A saveable component must be trackable");
        return;
    }
    m_components.push_back(std::move(handle));
}

template <class Saveable>
void ComponentSaver<Saveable>::Unregister(const Saveable* component) {
    // Compared by address: a component tearing itself down already reads as gone.
    const std::size_t before = m_components.size();
    EraseEntries([component](const auto& entry) { return entry.SameAs(component); });
    if (component == nullptr || m_components.size() == before) {
        engine::Log::Error(m_texts.notRegistered);
    }
}

template <class Saveable>
template <class Matches>
void ComponentSaver<Saveable>::EraseEntries(Matches matches) {
    std::size_t kept = 0;
    std::size_t next = m_passNext.value_or(0);
    for (std::size_t i = 0; i < m_components.size(); ++i) {
        if (matches(m_components[i])) {
            if (m_passNext && i < *m_passNext) {
                --next;  // An entry the pass has passed: its place moves back with the rest.
            }
            continue;
        }
        if (kept != i) {
            m_components[kept] = std::move(m_components[i]);
        }
        ++kept;
    }
    m_components.resize(kept);
    if (m_passNext) {
        m_passNext = next;
    }
}

template <class Saveable>
RecordLoad ComponentSaver<Saveable>::LoadRecord(const Saveable& component) const {
    const std::optional<std::string> key = RecordKey(component);
    if (!key) {
        return {RecordStatus::Unreadable, {}};
    }
    return SecureFileStorage::Instance().LoadRecord(*key, Password());
}

template <class Saveable>
std::optional<std::string> ComponentSaver<Saveable>::Load(const Saveable& component) const {
    RecordLoad record = LoadRecord(component);
    switch (record.status) {
        case RecordStatus::Absent:
            return std::string();
        case RecordStatus::Read:
            return std::move(record.text);
        case RecordStatus::Unreadable:
            break;
    }
    return std::nullopt;
}

template <class Saveable>
void ComponentSaver<Saveable>::KeepUnparsable(const Saveable& component) {
    if (const std::optional<std::string> key = RecordKey(component)) {
        SecureFileStorage::Instance().KeepUnparsable(*key);
    }
}

template <class Saveable>
typename ComponentSaver<Saveable>::EntryOutcome ComponentSaver<Saveable>::SaveEntry(
    SecureFileStorage& store, const engine::Handle<Saveable>& entry, bool sync,
    std::size_t* saved) {
    Saveable* component = entry.Get();
    if (component == nullptr) {
        engine::Log::Error("componentToSave is NULL");
        return EntryOutcome::Gone;
    }
    if (!component->IsDirty()) {
        return EntryOutcome::Clean;
    }
    if (!Save(store, *component, entry, sync)) {
        return EntryOutcome::Failed;
    }
    component->SetDirty(false);
    if (saved != nullptr) {
        ++*saved;
    }
    return EntryOutcome::Saved;
}

template <class Saveable>
bool ComponentSaver<Saveable>::SaveAll(bool sync, std::size_t* saved) {
    // A copy: a component may register or unregister others while it serialises.
    const std::vector<engine::Handle<Saveable>> components = m_components;
    SecureFileStorage& store = SecureFileStorage::Instance();
    if (!sync) {
        store.ReserveQueued(components.size());
    }
    bool droppedGone = false;
    for (const auto& entry : components) {
        const EntryOutcome outcome = SaveEntry(store, entry, sync, saved);
        if (outcome == EntryOutcome::Failed) {
            return false;
        }
        droppedGone = droppedGone || outcome == EntryOutcome::Gone;
    }
    if (droppedGone) {
        EraseEntries([](const auto& entry) { return !entry; });
    }
    return true;
}

template <class Saveable>
void ComponentSaver<Saveable>::BeginPass() {
    m_passNext = 0;
}

template <class Saveable>
bool ComponentSaver<Saveable>::ContinuePass(std::chrono::steady_clock::time_point deadline,
                                            std::size_t* saved) {
    SecureFileStorage& store = SecureFileStorage::Instance();
    bool droppedGone = false;
    bool over = false;
    // The place is read anew each time: a component may register or unregister components
    // (itself too) while it serialises, or end the pass.
    while (m_passNext && *m_passNext < m_components.size()) {
        // A copy, and the place moved on first, so the erase of any entry keeps it right.
        const engine::Handle<Saveable> entry = m_components[*m_passNext];
        ++*m_passNext;
        const EntryOutcome outcome = SaveEntry(store, entry, false, saved);
        if (outcome == EntryOutcome::Failed) {
            over = true;
            break;
        }
        droppedGone = droppedGone || outcome == EntryOutcome::Gone;
        if (outcome != EntryOutcome::Saved) {
            continue;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
    }
    if (droppedGone) {
        EraseEntries([](const auto& entry) { return !entry; });
    }
    if (!m_passNext || over || *m_passNext >= m_components.size()) {
        m_passNext.reset();
        return true;
    }
    return false;
}

template <class Saveable>
bool ComponentSaver<Saveable>::Save(Saveable& component, bool sync) {
    return Save(SecureFileStorage::Instance(), component, engine::Handle<Saveable>(&component),
                sync);
}

template <class Saveable>
bool ComponentSaver<Saveable>::Save(SecureFileStorage& store, Saveable& component,
                                    const engine::Handle<Saveable>& handle, bool sync) {
    std::optional<std::string> key = RecordKey(component);
    if (!key) {
        return false;
    }
    if (sync) {
        store.Cancel(*key);
        return store.SaveSync(*key, component.Serialize(), Password());
    }
    // Dirty again when the text never reached the file, so the next pass retries.
    store.SaveAsync(std::move(*key), component.Serialize(), Password(),
                    SaveDone::DirtyOnLoss(handle.LifeOf(), handle.RawTarget(), [](void* owner) {
                        static_cast<Saveable*>(owner)->SetDirty(true);
                    }));
    return true;
}

template <class Saveable>
void ComponentSaver<Saveable>::CancelAll() {
    const std::vector<engine::Handle<Saveable>> components = m_components;
    for (const auto& entry : components) {
        if (const Saveable* component = entry.Get()) {
            if (const std::optional<std::string> key = RecordKey(*component)) {
                SecureFileStorage::Instance().Cancel(*key);
            }
        }
    }
}

template class ComponentSaver<ISaveableComponent>;
template class ComponentSaver<ISaveableSceneComponent>;

CommonComponentSaver::CommonComponentSaver()
    : ComponentSaver(
          {"Component already exists in list", "Component NOT exists in list. Cant remove it!"}) {}

std::optional<std::string> CommonComponentSaver::RecordKey(
    const ISaveableComponent& component) const {
    const std::string name = component.SaveKey();
    std::string key;
    key.reserve(kPrefix.size() + name.size());  // One allocation: a pass builds every key.
    key += kPrefix;
    key += name;
    return key;
}

void CommonComponentSaver::Delete(const ISaveableComponent& component) {
    SecureFileStorage::Instance().Delete(*RecordKey(component));
}

void CommonComponentSaver::DeleteAll() {
    for (std::string_view key : kKeys) {
        SecureFileStorage::Instance().Delete(std::string(kPrefix) + std::string(key));
    }
}

SceneComponentSaver::SceneComponentSaver()
    : ComponentSaver({"Scene Component already exists in list",
                      "Scene Component NOT exists in list. Cant remove it!"}) {}

std::optional<std::string> SceneComponentSaver::RecordKey(
    const ISaveableSceneComponent& component) const {
    const ISaveLocations* locations = m_locations.Get();
    std::optional<std::string> location =
        locations == nullptr ? std::nullopt : locations->CurrentLocationName();
    if (!location) {
        engine::Log::Error("No current location for the scene record " + component.SaveKey());
        return std::nullopt;
    }
    const std::string name = component.SaveKey();
    location->reserve(location->size() + 1 + name.size());
    *location += '_';
    *location += name;
    return location;
}

std::vector<std::string> SceneComponentSaver::LocationKeys() const {
    const ISaveLocations* locations = m_locations.Get();
    return locations == nullptr ? std::vector<std::string>() : locations->LocationKeys();
}

void SceneComponentSaver::DeleteAll() {
    for (const std::string& location : LocationKeys()) {
        DeleteLocationSaves(location);
    }
}

void SceneComponentSaver::DeleteLocationSaves(std::string_view locationName) {
    for (std::string_view key : kKeys) {
        SecureFileStorage::Instance().Delete(std::string(locationName) + "_" + std::string(key));
    }
}

void SceneComponentSaver::DeleteInAllLocations(const ISaveableSceneComponent& component) {
    for (const std::string& location : LocationKeys()) {
        SecureFileStorage::Instance().Delete(location + "_" + component.SaveKey());
    }
}

void SaveLoadManager::Init() {
    GameEventsManager::Instance().Subscribe(GameEventChannel::SaveGame, this);
    GetRuntime().Services().Register(*this);
}

void SaveLoadManager::OnDestroy() {
    GameEventsManager::Instance().Unsubscribe(GameEventChannel::SaveGame, this);
    GetRuntime().Services().Unregister(*this);
}

void SaveLoadManager::OnGameEvent(const GameEventMessage& message) {
    if (message.MessageType != GameEventChannel::SaveGame) {
        return;
    }
    if (message.Is("SaveGameSync")) {
        SaveAllSync();
    } else if (message.Is("EnableAutoSave")) {
        EnableAutoSave(kAutoSavePeriod);
    } else if (message.Is("DisableAutoSave")) {
        DisableAutoSave();
    }
}

void SaveLoadManager::ReportDamagedSave() {
    if (m_damageReported) {
        return;
    }
    m_damageReported = true;
    if (IDialogOpener* opener = MoneyWallet::GetDialogOpener()) {
        opener->ShowDialog("WarningDialogView", {{"text", std::string(kDamagedSaveText)},
                                                 {"title", std::string("ui-warning")},
                                                 {"depth", 5002}});
    } else {
        engine::Log::Warning(std::string(kDamagedSaveText) + ", and no dialog to say so");
    }
}

bool SaveLoadManager::SaveAllSync() {
    const bool common = m_commonSaver->SaveAll(true);
    const bool scene = m_sceneSaver->SaveAll(true);
    MoneyWallet::Instance().Flush(true);
    m_lastSyncSaveOk = common && scene;
    if (!m_lastSyncSaveOk) {
        engine::Log::Error("The game could not be saved; the records on disk were kept");
    }
    return m_lastSyncSaveOk;
}

void SaveLoadManager::SaveAllAsync() {
    if (m_pass) {
        m_pass->again = true;
        return;
    }
    BeginSavePass();
    const engine::RoutineId routine = StartRoutine(RunSavePass(++m_passRuns));
    if (m_pass && routine != 0) {
        m_passRoutine = routine;
    } else if (m_pass) {
        // No frames to spread it over.
        ContinueSavePass(std::chrono::steady_clock::time_point::max());
    }
}

void SaveLoadManager::BeginSavePass() {
    m_pass = SavePass{};
    m_commonSaver->BeginPass();
    m_sceneSaver->BeginPass();
    // Room for every record of the pass, so the queue does not grow while it runs.
    SecureFileStorage::Instance().ReserveQueued(m_commonSaver->Count() + m_sceneSaver->Count());
}

void SaveLoadManager::EndSavePass() {
    m_pass.reset();
    m_commonSaver->EndPass();
    m_sceneSaver->EndPass();
    if (m_passRoutine) {
        // Cleared before the stop: the routine's end comes back here.
        StopRoutine(*std::exchange(m_passRoutine, std::nullopt));
    }
}

bool SaveLoadManager::ContinueSavePass(std::chrono::steady_clock::time_point deadline) {
    // m_pass is checked after every saver call: a component that serialises may end the pass.
    while (m_pass) {
        if (m_pass->stage == SavePass::Stage::Common) {
            std::size_t saved = 0;
            const bool over = m_commonSaver->ContinuePass(deadline, &saved);
            if (!m_pass) {
                break;
            }
            m_pass->common += saved;
            if (!over) {
                return false;
            }
            m_pass->stage = SavePass::Stage::Scene;
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
        }
        std::size_t saved = 0;
        const bool over = m_sceneSaver->ContinuePass(deadline, &saved);
        if (!m_pass) {
            break;
        }
        m_pass->scene += saved;
        if (!over) {
            return false;
        }
        const std::size_t common = m_pass->common;
        const std::size_t scene = m_pass->scene;
        const bool money = MoneyWallet::Instance().Flush(false);
        engine::Log::Info("Autosave: " + std::to_string(common + scene + (money ? 2 : 0)) +
                          " records queued (" + std::to_string(common) + " common, " +
                          std::to_string(scene) + " scene, " + (money ? "money" : "no money") +
                          ")");
        if (!m_pass || !std::exchange(m_pass, std::nullopt)->again) {
            break;
        }
        BeginSavePass();
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
    }
    return true;
}

engine::Routine SaveLoadManager::RunSavePass(std::uint64_t run) {
    // However the routine ends (its pass done, stopped, or its object deactivated), its pass ends
    // with it, so a later request starts a new one; a newer routine's pass is left alone.
    struct EndsThePass {
        engine::Handle<SaveLoadManager> manager;
        std::uint64_t run;
        ~EndsThePass() {
            SaveLoadManager* saves = manager.Get();
            if (saves != nullptr && saves->m_passRuns == run) {
                saves->m_passRoutine.reset();
                saves->EndSavePass();
            }
        }
    };
    const EndsThePass end{engine::Handle<SaveLoadManager>(this), run};
    while (!ContinueSavePass(std::chrono::steady_clock::now() + kPassFrameBudget)) {
        co_await engine::NextFrame{};
    }
}

void SaveLoadManager::EnableAutoSave(float period) {
    DisableAutoSave();
    m_autoSave = StartRoutine(AutoSave(period));
}

void SaveLoadManager::DisableAutoSave() {
    if (m_autoSave) {
        StopRoutine(*m_autoSave);
        m_autoSave.reset();
    }
    EndSavePass();
    m_commonSaver->CancelAll();
    m_sceneSaver->CancelAll();
}

engine::Routine SaveLoadManager::AutoSave(float period) {
    for (;;) {
        SaveAllAsync();
        co_await engine::WaitSeconds{period};
    }
}

}  // namespace game
