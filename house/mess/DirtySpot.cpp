/*
 * Keeps the save record of a dirt spot and runs its cleaning. A spot gets its record from InitNew
 * or Restore, then BeginInteract starts the countdown that UpdateInteract advances, and
 * CompleteInteract announces the removal and destroys the object.
 */
#include "house/mess/DirtySpot.h"

#include <algorithm>

#include "core/events/GameEvents.h"
#include "engine/Runtime.h"
#include "house/mess/InteractProgress.h"
#include "house/mess/MessEvents.h"

namespace game {

void DirtySpot::InitNew(const std::string& surfaceId, const std::string& resourceName,
                        const std::string& roomId) {
    m_roomId = roomId;
    m_record = DirtySpotSaveModel();
    m_record.SurfaceId = surfaceId;
    m_record.PrefabName = resourceName;
    // The pose is copied once, so the object must be in place before this call; Record doesn't
    // refresh it later.
    m_record.Position = GetTransform().Position();
    m_record.Rotation = GetTransform().LocalEulerAngles();
    m_record.Scale = GetTransform().LocalScale();
}

// Takes over the data only and doesn't move the object to the recorded pose.
void DirtySpot::Restore(const DirtySpotSaveModel& record, const std::string& roomId) {
    m_record = record;
    m_roomId = roomId;
}

std::string DirtySpot::GetHint(InteractionToolFlags) const {
    return "ui-hint_clean_up";
}

void DirtySpot::BeginInteract(float coefficient, InteractionToolFlags, const ItemBase*) {
    // The coefficient is kept as a rate for UpdateInteract and the time starts in full, so
    // beginning again after a cancel loses earlier progress.
    m_rate = coefficient;
    m_remaining = InteractTime;
}

float DirtySpot::UpdateInteract(float dt) {
    return RatedProgress(m_remaining, m_rate, InteractTime, dt);
}

void DirtySpot::CompleteInteract() {
    GameEventsManager::Instance().Dispatch(
        GameEventChannel::HouseEvents,
        GameEventMessage(GameEventChannel::HouseEvents, std::string(MessEvents::DestroyDirtySpot),
                         this));
    // Listeners get this spot in the message and may have destroyed it already.
    if (IsAlive()) {
        GetRuntime().Destroy(&Object());
    }
}

}  // namespace game
