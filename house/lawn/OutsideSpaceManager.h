#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/events/GameEvents.h"
#include "core/save/SaveLoadManager.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "house/records/HouseSaveRecords.h"
#include "house/records/ItemSaveRecords.h"

// The backyard of a level, saved per location under "outside_space_manager": the garbage lying
// in the yard and the backyard items placed there. A first visit of a house the player owns
// scatters junk over the free part of the yard ground; later visits restore it. Every change
// asks the lawn to rescan. Placed backyard items announce themselves on BackyardItemUpdateEvents
// ("ItemPlaced", "ItemMoved", "ItemRemoved", payload the BackyardItemPlacedController).
//
// Scene set-up (component "OutsideSpaceManager"): "_yardSurfaceBaker": the name (a path below
// this object, or the name of an object anywhere in the scene) of the object whose
// "TileSurfaceBaker" grids the yard ground; empty: the baker on this object.
// "_workBackyardItemsRoot": the same kind of name for decoration shown only at job locations.

namespace game {

class BackyardItemPlacedController;
class GarbageItem;
class GrassManager;
class TileSurfaceBaker;

// What the outside space needs of the world when it starts.
struct OutsideSpaceContext {
    GrassManager* lawn = nullptr;
    bool isWorkLocation = false;
    // The current house's backyard garbage coefficient; 1 when the player has no current house.
    float garbageCoefficient = 1.0f;
};

// The stored backyard.
class OutsideSpaceSaveModel {
public:
    OutsideSpaceSaveModel() = default;
    explicit OutsideSpaceSaveModel(const engine::Json& node, RecordProblems* problems = nullptr);
    engine::Json Write() const;

    std::vector<GarbageSaveModel> Garbage;             // "outside_garbage_save_models"
    std::vector<BackyardItemSaveModel> BackyardItems;  // "backyard_item_save_models"

private:
    engine::Json m_unknown = engine::Json::object();
};

class OutsideSpaceManager : public engine::Component,
                            public ISaveableSceneComponent,
                            public IGameEventListener {
public:
    static constexpr float GarbagePerSquare = 0.2f;
    // Seconds between a new yard's garbage and the lawn rescan that follows it.
    static constexpr float kGrassRescanDelay = 3.0f;
    static constexpr int kGarbageKinds = 14;

    // The garbage resource of a kind 0..13; the kinds with variants draw them at random.
    static std::string GarbageResourceName(int kind);

    // Registers with the scene saver, listens on BackyardItemUpdateEvents and shows the
    // job-only decoration exactly at job locations.
    void Init(const OutsideSpaceContext& context);
    // Leaves the saver and the channel.
    void Teardown();
    // Restores the stored yard, or makes a new one when nothing is stored. A stored record that
    // exists but can't be used is kept byte for byte, reported and never written over; the yard
    // then gets no new garbage either.
    void Load();

    int GarbageCount() const;
    void RemoveAllGarbage();
    int GrassWorkCount() const;
    void FinishAllGrass();
    // Adds the shop price of every placed backyard item to value; comfort is left alone.
    void BackyardItemsValue(float& comfort, int& value) const;
    void RescanGrass();

    std::string SaveKey() const override { return "outside_space_manager"; }
    std::string Serialize() override;
    bool IsDirty() const override { return m_isDirty && m_usable; }
    void SetDirty(bool dirty) override { m_isDirty = dirty; }

    void OnGameEvent(const GameEventMessage& message) override;
    void ReadFields(const engine::Json& fields) override;

    // Scatters floor(usable yard area x 0.2 x coefficient) garbage objects over free squares
    // of the yard grid; nothing when coefficient <= 0.
    void GenerateGarbage(float coefficient);

    void SetYardSurfaceBaker(TileSurfaceBaker* baker);
    void SetWorkBackyardItemsRoot(engine::SceneObject* root);
    GrassManager* Lawn() const;
    std::vector<GarbageItem*> Garbage() const;
    std::vector<BackyardItemPlacedController*> BackyardItems() const;
    bool IsWorkLocation() const { return m_isWorkLocation; }
    bool RecordUsable() const { return m_usable; }

protected:
    void OnDestroy() override;

private:
    void GenerateNew();
    void RestoreGarbage(const GarbageSaveModel& record);
    void RestoreBackyardItem(const BackyardItemSaveModel& record);
    engine::Routine WaitAndUpdateGrass();
    TileSurfaceBaker* YardBaker();
    engine::SceneObject* FindNamed(const std::string& name) const;
    void Unsubscribe();

    std::string m_yardBakerName;
    std::string m_workRootName;
    engine::Handle<TileSurfaceBaker> m_yardSurfaceBaker;
    engine::Handle<engine::SceneObject> m_workBackyardItemsRoot;
    engine::Handle<GrassManager> m_grassManager;
    bool m_isDirty = false;
    bool m_usable = true;
    bool m_registered = false;
    bool m_subscribed = false;
    bool m_isWorkLocation = false;
    float m_garbageCoefficient = 1.0f;
    std::vector<engine::Handle<GarbageItem>> m_allGarbage;
    std::vector<engine::Handle<BackyardItemPlacedController>> m_backyardItemPlaced;
};

}  // namespace game
