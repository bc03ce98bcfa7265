#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/events/GameEvents.h"
#include "core/flow/GameModules.h"
#include "core/save/SaveLoadManager.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "house/house/HouseTemplateSource.h"
#include "house/house/RoomController.h"
#include "house/items/ItemRoom.h"
#include "house/records/HouseSaveRecords.h"

namespace game {

// The house of a level: finds the rooms of the scene, stores and restores the whole house as the
// location's record "house_manager", builds a new house when nothing is stored and answers which
// rooms there are.
//
// The record follows the no-loss rule: a record that exists but can't be read or parsed is
// reported, kept as it is on disk, and the house neither builds a new one nor ever writes it in
// this level (its rooms start with their scene finishes and no mess). A record read with damaged
// parts loads what it can; the store keeps a copy before it is written again.
//
// A new house is built by HouseGenerator from the current location's room templates: finishes,
// doors, windows, furniture and mess, drawn from the game's random source.
class HouseManager : public engine::Component,
                     public ILevelItemsManager,
                     public ISaveableSceneComponent,
                     public IGameEventListener,
                     public IItemRoomFinder {
public:
    static constexpr std::string_view kSaveKey = "house_manager";
    static constexpr std::string_view kRoomInitialized = "RoomInitialized";
    // HouseEvents messages that make the house dirty.
    static constexpr std::string_view kDirtyingMessages[] = {"DestroyGarbage", "DestroyDirtySpot",
                                                             "HoleClosed",     "SurfaceChanged",
                                                             "HoleDestroy",    "RoomInitialized"};

    HouseManager();
    ~HouseManager() override;

    // Listens on HouseEvents, finds the scene's active rooms, registers with the scene saver and
    // becomes its runtime's room finder (the item managers find their items' rooms there).
    void Init() override;
    void Load() override;
    // Leaves its channel and saver, tears the rooms down and destroys its own object.
    void Teardown() override;

    std::string SaveKey() const override { return std::string(kSaveKey); }
    std::string Serialize() override;
    bool IsDirty() const override { return m_dirty && m_usable; }
    void SetDirty(bool dirty) override { m_dirty = dirty && m_usable; }

    void OnGameEvent(const GameEventMessage& message) override;

    // The first room with that id, or nullptr.
    RoomController* FindRoom(std::string_view id) const override;
    std::vector<RoomController*> Rooms() const;
    const HouseSaveModel& BuildSaveModel();
    void GenerateNewHouse();
    void DestroySpawnBlockers();

    // False once the stored record proved unreadable: the house is then never written.
    bool RecordUsable() const { return m_usable; }
    // Where new houses take their room templates from; the current location's by default.
    void SetTemplateSource(std::unique_ptr<IHouseTemplateSource> source);

private:
    void Subscribe();
    void Unsubscribe();
    void InitRoomsFresh();

    std::vector<engine::Handle<RoomController>> m_rooms;
    std::optional<HouseSaveModel> m_saveModel;
    std::unique_ptr<IHouseTemplateSource> m_templates;
    bool m_dirty = false;
    bool m_usable = true;
    bool m_registered = false;
    bool m_subscribed = false;
    bool m_finder = false;

protected:
    void OnDestroy() override;
};

// Registers "HouseManager", "RoomController" and the level pieces
// for scene and blueprint files.
void RegisterHouseAndRoomComponents();

}  // namespace game
