/*
 * Holds an entity's local pose, global pose and current location, and announces its updates and
 * its destruction to listeners. SetLocalPose links the two poses by converting the local position
 * through the current location, while SetGlobalPose stores what it is given and leaves the local
 * pose alone.
 */
#include "player/entity/GlobalEntityController.h"

#include "core/flow/GameRoot.h"
#include "core/util/MathUtils.h"

namespace game {

GlobalEntityController::GlobalEntityController(game::GameRoot* root) : m_root(root) {}

GlobalEntityController::~GlobalEntityController() = default;

void GlobalEntityController::ManualUpdate(float dt) {
    OnManualUpdate(dt);
    m_broadcaster.Broadcast(kManualUpdate, EventPayload(dt), &m_broadcaster);
}

void GlobalEntityController::ManualDestroy() {
    // The entity's own hook runs first, so listeners hear of the destruction after it has
    // finished.
    OnManualDestroy();
    m_broadcaster.Broadcast(kManualDestroy, EventPayload(), &m_broadcaster);
}

void GlobalEntityController::SetGlobalPose(const engine::Vector3& position,
                                           const engine::Vector3& rotation) {
    m_globalPosition = position;
    m_globalRotation = rotation;
}

void GlobalEntityController::SetLocalPose(const engine::Vector3& position,
                                          const engine::Vector3& rotation) {
    if (m_localPosition == position && m_localRotation == rotation) {
        return;
    }
    m_localPosition = position;
    // The stored angles are the wrapped ones, and the comparison above is made against them, so a
    // rotation that wrapping changes does not take the early return when passed again.
    m_localRotation = MathUtils::WrapEulerAngles(rotation);
    if (const GameLocationData* location = CurrentLocation()) {
        m_globalPosition = location->ToLocationPosition(position);
    }
}

void GlobalEntityController::SetLocationAndLocalPose(const GameLocationData* location,
                                                     const engine::Vector3& position,
                                                     const engine::Vector3& rotation) {
    // The location goes first because SetLocalPose converts the position with it.
    SetCurrentLocation(location);
    SetLocalPose(position, rotation);
}

void GlobalEntityController::SetCurrentLocation(const GameLocationData* location) {
    if (location == nullptr) {
        m_location.reset();
    } else if (location != CurrentLocation()) {
        // The data is copied, so the caller's object need not outlive the entity.
        m_location = *location;
    }
}

game::GameRoot* GlobalEntityController::GameRoot() const {
    // The root given at construction is preferred; the global instance serves when there was none
    // or the handle no longer yields it.
    if (game::GameRoot* root = m_root.Get()) {
        return root;
    }
    return game::GameRoot::Instance();
}

}  // namespace game
