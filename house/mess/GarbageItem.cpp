/*
 * Runs the collecting of two kinds of garbage and keeps their save records. Both take a record
 * from InitNew or Restore, refresh its pose whenever Record is called, and count down a time set
 * in BeginInteract. Completing sends an event that carries the item and then destroys its object.
 * The first kind also plays a sound and picks its event channel by location, while the second
 * always reports to the house channel.
 */
#include "house/mess/GarbageItem.h"

#include <algorithm>

#include "core/events/GameEvents.h"
#include "core/io/SoundManager.h"
#include "core/util/JsonExtensions.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "house/grid/TileGridNode.h"
#include "house/mess/InteractProgress.h"
#include "house/mess/MessEvents.h"

namespace game {

void GarbageItem::InitNew(const std::string& resourceName, const std::string& locationId) {
    m_locationId = locationId;
    m_record = GarbageSaveModel();
    m_record.PrefabName = resourceName;
    m_record.Position = GetTransform().Position();
    m_record.Rotation = GetTransform().LocalEulerAngles();
}

// Stores the data without moving the object. As Record overwrites the pose from the transform, the
// caller has to place the object before the record is read again.
void GarbageItem::Restore(const GarbageSaveModel& record, const std::string& locationId) {
    m_record = record;
    m_locationId = locationId;
}

// Not const because it first copies the current pose into the record, so garbage that has moved
// since it was created is saved where it lies now.
const GarbageSaveModel& GarbageItem::Record() {
    m_record.Position = GetTransform().Position();
    m_record.Rotation = GetTransform().LocalEulerAngles();
    return m_record;
}

std::string GarbageItem::GetHint(InteractionToolFlags) const {
    return "ui-hint_take_garbage";
}

void GarbageItem::BeginInteract(float coefficient, InteractionToolFlags, const ItemBase*) {
    // The coefficient scales the time itself: with an InteractTime of 2 and a coefficient of 0.5
    // the countdown starts at 1. Each begin starts over.
    m_remaining = InteractTime * coefficient;
}

float GarbageItem::UpdateInteract(float dt) {
    return TimedProgress(m_remaining, InteractTime, dt);
}

void GarbageItem::CompleteInteract() {
    // The sound is optional; without a sound manager the item is still collected.
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->PlaySound("garbage_collect_" + std::to_string(engine::Random::Range(1, 3)), 0.0f,
                         1.0f, false);
    }
    // An empty location id counts as the backyard. Any other id except the backyard's own goes to
    // the house channel.
    const GameEventChannel channel =
        m_locationId.empty() || m_locationId == MessEvents::BackyardLocation
            ? GameEventChannel::BackyardItemUpdateEvents
            : GameEventChannel::HouseEvents;
    // Sent before the object is destroyed, so that listeners can still read the item and its
    // record through the pointer.
    GameEventsManager::Instance().Dispatch(
        channel, GameEventMessage(channel, std::string(MessEvents::DestroyGarbage), this));
    if (IsAlive()) {
        // Deactivating first takes the item out of play at once, whenever the destruction itself
        // is carried out.
        Object().SetActive(false);
        GetRuntime().Destroy(&Object());
    }
}

void GarbageItem::ReadFields(const engine::Json& fields) {
    // Bounds keeps its current value when the field is absent, whereas InteractTime is reset to
    // its default.
    if (JsonExtensions::HasValue(fields, "Bounds")) {
        Bounds = BoundsFromJson(JsonExtensions::GetObject(fields, "Bounds"));
    }
    InteractTime = JsonExtensions::GetFloat(fields, "InteractTime", kDefaultInteractTime);
}

// The first argument is ignored: this kind stores no location or surface id.
void VacuumCleanerGarbage::InitNew(const std::string&, const std::string& resourceName) {
    m_record = VacuumCleanerGarbageSaveModel();
    m_record.PrefabName = resourceName;
    m_record.Position = GetTransform().Position();
    m_record.Rotation = GetTransform().LocalEulerAngles();
}

void VacuumCleanerGarbage::Restore(const VacuumCleanerGarbageSaveModel& record) {
    m_record = record;
}

const VacuumCleanerGarbageSaveModel& VacuumCleanerGarbage::Record() {
    // Overwrites the stored pose, including one taken from Restore, with that of the transform.
    m_record.Position = GetTransform().Position();
    m_record.Rotation = GetTransform().LocalEulerAngles();
    return m_record;
}

std::string VacuumCleanerGarbage::GetHint(InteractionToolFlags) const {
    return "ui-hint_clean_up";
}

void VacuumCleanerGarbage::BeginInteract(float coefficient, InteractionToolFlags, const ItemBase*) {
    // As with the other garbage, a coefficient below 1 shortens the countdown and one above 1
    // lengthens it.
    m_remaining = InteractTime * coefficient;
}

float VacuumCleanerGarbage::UpdateInteract(float dt) {
    return TimedProgress(m_remaining, InteractTime, dt);
}

void VacuumCleanerGarbage::CompleteInteract() {
    GameEventsManager::Instance().Dispatch(
        GameEventChannel::HouseEvents,
        GameEventMessage(GameEventChannel::HouseEvents,
                         std::string(MessEvents::DestroyVacuumCleanerGarbage), this));
    // A listener may have destroyed the object while handling the event, so it is destroyed here
    // only if still alive.
    if (IsAlive()) {
        GetRuntime().Destroy(&Object());
    }
}

}  // namespace game
