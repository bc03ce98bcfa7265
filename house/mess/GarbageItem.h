#pragma once

#include <string>

#include "engine/Math.h"
#include "engine/Object.h"
#include "house/interaction/InteractionContract.h"
#include "house/records/HouseSaveRecords.h"
#include "house/records/ItemSaveRecords.h"

namespace game {

// Garbage picked up by hand (2), indoors or in the backyard. The coefficient scales the time:
// picking takes InteractTime x coefficient. Completing plays "garbage_collect_1" or "_2", raises
// "DestroyGarbage" (on BackyardItemUpdateEvents for the backyard or an empty location, on
// HouseEvents for a room), hides and destroys the item.
class GarbageItem : public engine::Component, public IInteractiveObject {
public:
    static constexpr float kDefaultInteractTime = 1.5f;

    // The item's extent, set per resource object.
    engine::Bounds Bounds;
    float InteractTime = kDefaultInteractTime;

    void InitNew(const std::string& resourceName, const std::string& locationId);
    void Restore(const GarbageSaveModel& record, const std::string& locationId);
    // The record with the current pose: physics may have moved the item.
    const GarbageSaveModel& Record();
    const std::string& LocationId() const { return m_locationId; }

    InteractionToolFlags InteractiveType() const override { return InteractionTool::Hands; }
    std::string GetHint(InteractionToolFlags tool) const override;
    void BeginInteract(float coefficient, InteractionToolFlags tool, const ItemBase* item) override;
    void CompleteInteract() override;
    void CancelInteract() override {}
    float UpdateInteract(float dt) override;

    void ReadFields(const engine::Json& fields) override;

private:
    float m_remaining = 0.0f;
    std::string m_locationId;
    GarbageSaveModel m_record;
};

// Debris sucked up with the vacuum cleaner (8192); timed as garbage. Completing raises
// "DestroyVacuumCleanerGarbage" on HouseEvents and destroys it.
class VacuumCleanerGarbage : public engine::Component, public IInteractiveObject {
public:
    static constexpr float kDefaultInteractTime = 2.0f;

    float InteractTime = kDefaultInteractTime;

    void InitNew(const std::string& ignored, const std::string& resourceName);
    void Restore(const VacuumCleanerGarbageSaveModel& record);
    const VacuumCleanerGarbageSaveModel& Record();

    InteractionToolFlags InteractiveType() const override { return InteractionTool::VacuumCleaner; }
    std::string GetHint(InteractionToolFlags tool) const override;
    void BeginInteract(float coefficient, InteractionToolFlags tool, const ItemBase* item) override;
    void CompleteInteract() override;
    void CancelInteract() override {}
    float UpdateInteract(float dt) override;

private:
    float m_remaining = 0.0f;
    VacuumCleanerGarbageSaveModel m_record;
};

}  // namespace game
