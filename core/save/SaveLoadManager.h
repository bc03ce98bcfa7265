#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/events/GameEvents.h"
#include "core/save/RecordLoad.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Services.h"

namespace game {

class SecureFileStorage;

// A location-independent component with a save record ("common_component_" + SaveKey).
// Implementers derive from engine::Trackable (components do): savers hold them weakly.
class ISaveableComponent {
public:
    virtual ~ISaveableComponent() = default;
    virtual std::string SaveKey() const = 0;
    virtual std::string Serialize() = 0;
    virtual bool IsDirty() const = 0;
    virtual void SetDirty(bool dirty) = 0;
};

// A component with one save record per game location (location name + "_" + SaveKey).
class ISaveableSceneComponent {
public:
    virtual ~ISaveableSceneComponent() = default;
    virtual std::string SaveKey() const = 0;
    virtual std::string Serialize() = 0;
    virtual bool IsDirty() const = 0;
    virtual void SetDirty(bool dirty) = 0;
};

// What the scene saver needs of the world: the current location's name and the keys of the
// location table. Implementers derive from engine::Trackable.
class ISaveLocations {
public:
    virtual ~ISaveLocations() = default;
    // Nothing when no location is current.
    virtual std::optional<std::string> CurrentLocationName() const = 0;
    virtual std::vector<std::string> LocationKeys() const = 0;
};

// The registry of one kind of saveable component and the writing of their records.
// Components are held weakly, in registration order.
template <class Saveable>
class ComponentSaver {
public:
    virtual ~ComponentSaver() = default;

    void Register(Saveable* component);
    void Unregister(const Saveable* component);
    // The component's record: Absent, Read (with its text) or Unreadable. Unreadable is never
    // "no record": the owner keeps what it has and must not start afresh from it.
    RecordLoad LoadRecord(const Saveable& component) const;
    // LoadRecord as text: empty when Absent, nothing when Unreadable (or there is no key now).
    std::optional<std::string> Load(const Saveable& component) const;
    // The owner could not parse the text LoadRecord gave it: the store keeps a byte-identical
    // copy of the record before anything writes that key, and logs an error.
    void KeepUnparsable(const Saveable& component);
    // Saves every dirty component and clears its flag. A synchronous pass stops at the first
    // failed write, leaving that component and the ones after it dirty; false then. saved
    // (optional) hears how many records were written or queued.
    bool SaveAll(bool sync, std::size_t* saved = nullptr);
    // Synchronous: cancels the key's queued writes and writes now. Queued: a write that fails or
    // is cancelled before it starts marks the component dirty again.
    bool Save(Saveable& component, bool sync);
    // Drops the queued writes of every registered component.
    void CancelAll();

    // A queued pass spread over calls (an autosave pass over several frames). It walks the
    // registry in registration order from where it stands, so a component registered while it
    // runs is reached and one unregistered (or destroyed) before it is reached is not; each
    // component is captured at most once per pass. Captured means as SaveAll(false): its text is
    // queued and its flag cleared, and a change after that makes it dirty for the next pass.
    void BeginPass();
    // Captures dirty components until the deadline has passed after a capture (so at least one
    // per call). True when the pass is over: it reached the end, or a component had no record key
    // now (it and the ones after it stay dirty, as a failed SaveAll leaves them). saved
    // (optional) hears how many records this call queued.
    bool ContinuePass(std::chrono::steady_clock::time_point deadline, std::size_t* saved = nullptr);
    // Abandons the pass: the components it has not reached keep their dirty flags.
    void EndPass() { m_passNext.reset(); }
    bool IsPassRunning() const { return m_passNext.has_value(); }

    std::size_t Count() const { return m_components.size(); }

protected:
    struct Texts {
        const char* alreadyRegistered;
        const char* notRegistered;
    };
    explicit ComponentSaver(Texts texts) : m_texts(texts) {}

    // The record key of a component; nothing when there is none now.
    virtual std::optional<std::string> RecordKey(const Saveable& component) const = 0;
    static const std::string& Password();

private:
    // What saving one registered entry came to: its component gone, clean (nothing to do),
    // saved (its text handed over, then clean), or failed (it stays dirty).
    enum class EntryOutcome { Gone, Clean, Saved, Failed };
    EntryOutcome SaveEntry(SecureFileStorage& store, const engine::Handle<Saveable>& entry,
                           bool sync, std::size_t* saved);
    // handle: the registry's handle of the component (making one from a pointer casts).
    bool Save(SecureFileStorage& store, Saveable& component, const engine::Handle<Saveable>& handle,
              bool sync);
    // Erases the matching entries; a running pass's place stays on the entry it would visit next.
    template <class Matches>
    void EraseEntries(Matches matches);

    Texts m_texts;
    std::vector<engine::Handle<Saveable>> m_components;
    // The index of the next entry a running pass visits; nothing while no pass runs.
    std::optional<std::size_t> m_passNext;
};

class CommonComponentSaver : public ComponentSaver<ISaveableComponent> {
public:
    static constexpr std::string_view kPrefix = "common_component_";
    static constexpr std::array<std::string_view, 6> kKeys{"player",          "realty_controller",
                                                           "work_controller", "quest_manager",
                                                           "pets_controller", "time_controller"};

    CommonComponentSaver();

    void Delete(const ISaveableComponent& component);
    // Deletes the records of the six common keys.
    void DeleteAll();

protected:
    std::optional<std::string> RecordKey(const ISaveableComponent& component) const override;
};

class SceneComponentSaver : public ComponentSaver<ISaveableSceneComponent> {
public:
    static constexpr std::array<std::string_view, 8> kKeys{
        "house_manager",         "furniture_items_manager",       "wall_furniture_items_manager",
        "ceiling_items_manager", "interior_placer_items_manager", "surface_placing_items_manager",
        "grass_manager",         "outside_space_manager"};

    SceneComponentSaver();

    void SetLocations(ISaveLocations* locations) { m_locations.Reset(locations); }

    // Deletes the eight scene records of every location of the location table.
    void DeleteAll();
    void DeleteLocationSaves(std::string_view locationName);
    void DeleteInAllLocations(const ISaveableSceneComponent& component);

protected:
    std::optional<std::string> RecordKey(const ISaveableSceneComponent& component) const override;

private:
    std::vector<std::string> LocationKeys() const;

    engine::Handle<ISaveLocations> m_locations;
};

// Owns the two savers, answers the save channel and runs the autosave.
class SaveLoadManager : public engine::Component, public IGameEventListener {
public:
    static constexpr float kAutoSavePeriod = 30.0f;  // Seconds of scaled game time.
    // Main-thread time a queued pass spends capturing records per frame.
    static constexpr std::chrono::microseconds kPassFrameBudget{1000};

    static constexpr const char* kDamagedSaveText = "your save could not be read; a copy was kept";

    // The save system of the current runtime.
    static SaveLoadManager* Instance() { return engine::CurrentService<SaveLoadManager>(); }

    // Creates the savers, subscribes to the SaveGame channel and becomes the instance.
    void Init();

    // "SaveGameSync", "EnableAutoSave" and "DisableAutoSave" of the SaveGame channel.
    void OnGameEvent(const GameEventMessage& message) override;

    // Common records, scene records, then the money wallet. The synchronous pass answers whether
    // every component record was written (the wallet's parts are queued; see MoneyWallet).
    bool SaveAllSync();
    // The same, queued, as a pass that captures records for about kPassFrameBudget a frame
    // (at least one record a frame) over as many frames as it needs, then flushes the wallet and
    // logs one information line with what was saved. Asked for while a pass runs, it lets that
    // pass go on (no record is captured twice in one pass, none is skipped) and one more pass
    // follows it, for the records that changed after their capture. A record not reached yet
    // keeps its dirty flag, so a synchronous save in the meantime writes it. Without a frame loop
    // to run on (an inactive object) the pass runs to its end at once.
    void SaveAllAsync();
    // Whether a queued pass has records left to capture.
    bool IsSavePassRunning() const { return m_pass.has_value(); }
    // Whether the last synchronous pass wrote every record it had to (true before any).
    bool LastSyncSaveSucceeded() const { return m_lastSyncSaveOk; }
    // Saves at once and then every period seconds until disabled.
    void EnableAutoSave(float period);
    // Stops the autosave and a running queued pass (the records it has not reached stay dirty),
    // and drops the queued writes of every registered component.
    void DisableAutoSave();
    bool IsAutoSaveRunning() const { return m_autoSave.has_value(); }

    // A record owner could not use its record (the store kept a copy): the warning dialog
    // "WarningDialogView" with kDamagedSaveText, once per run however many records are damaged.
    void ReportDamagedSave();

    CommonComponentSaver& GetCommonComponentSaver() { return *m_commonSaver; }
    SceneComponentSaver& GetSceneComponentSaver() { return *m_sceneSaver; }

protected:
    void OnDestroy() override;

private:
    // A queued pass: common records, then scene records, then the wallet.
    struct SavePass {
        enum class Stage { Common, Scene };
        Stage stage = Stage::Common;
        std::size_t common = 0;
        std::size_t scene = 0;
        bool again = false;  // Asked for again while running: one more pass follows.
    };

    engine::Routine AutoSave(float period);
    // run: the number of the routine, from m_passRuns.
    engine::Routine RunSavePass(std::uint64_t run);
    void BeginSavePass();
    // Captures until the deadline; true when no pass is left to run.
    bool ContinueSavePass(std::chrono::steady_clock::time_point deadline);
    void EndSavePass();

    std::unique_ptr<CommonComponentSaver> m_commonSaver = std::make_unique<CommonComponentSaver>();
    std::unique_ptr<SceneComponentSaver> m_sceneSaver = std::make_unique<SceneComponentSaver>();
    std::optional<engine::RoutineId> m_autoSave;
    std::optional<SavePass> m_pass;
    std::optional<engine::RoutineId> m_passRoutine;
    std::uint64_t m_passRuns = 0;  // Pass routines started so far.
    bool m_damageReported = false;
    bool m_lastSyncSaveOk = true;
};

}  // namespace game
