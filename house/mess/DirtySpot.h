#pragma once

#include <string>

#include "engine/Object.h"
#include "house/interaction/InteractionContract.h"
#include "house/records/HouseSaveRecords.h"

namespace game {

// A dirt decal on a wall or floor, washed off with the mop (16). Completing raises
// "DestroyDirtySpot" on HouseEvents and destroys the spot.
class DirtySpot : public engine::Component, public IInteractiveObject {
public:
    static constexpr float kDefaultInteractTime = 2.0f;

    float InteractTime = kDefaultInteractTime;

    // A new spot: a fresh record with the surface id, the resource name and the current pose.
    void InitNew(const std::string& surfaceId, const std::string& resourceName,
                 const std::string& roomId);
    void Restore(const DirtySpotSaveModel& record, const std::string& roomId);
    const DirtySpotSaveModel& Record() const { return m_record; }
    const std::string& RoomId() const { return m_roomId; }

    InteractionToolFlags InteractiveType() const override { return InteractionTool::Mop; }
    std::string GetHint(InteractionToolFlags tool) const override;
    void BeginInteract(float coefficient, InteractionToolFlags tool, const ItemBase* item) override;
    void CompleteInteract() override;
    void CancelInteract() override {}
    float UpdateInteract(float dt) override;

private:
    float m_remaining = 0.0f;
    float m_rate = 1.0f;
    std::string m_roomId;
    DirtySpotSaveModel m_record;
};

}  // namespace game
