/*
 * Keeps one aimed object as the target and drives its timed interaction. OnUpdate scans when the
 * timer runs out, then advances the target and completes it at full progress. Each change of
 * target passes through SetTarget, which keeps the release steps in order.
 */
#include "player/handtools/TargetingToolController.h"

#include "core/util/Helpers.h"
#include "engine/physics/Physics.h"

namespace game {

void TargetingToolController::SetInteractState(bool interact) {
    m_interact = interact;
    // Dropping the target makes the next scan treat the same object as new, so OnTargetSet runs
    // again under the new state.
    SetTarget(nullptr, nullptr);
    m_timer = 0.0f;
}

void TargetingToolController::OnUpdate(float dt) {
    m_timer -= dt;
    if (m_timer <= 0.0f) {
        // With ticks of 0.1 s in use, 0.25 falls to 0.15, 0.05 and -0.05, so the third tick scans.
        m_timer = m_interact ? kUseScanPeriod : kIdleScanPeriod;
        ScanTarget();
    }
    IInteractiveObject* target = m_target.Get();
    if (!m_interact || target == nullptr) {
        return;
    }
    const float progress = target->UpdateInteract(dt);
    SendInteractProgress(progress);
    // The update may have ended the use or destroyed the target.
    if (progress >= 1.0f && m_target.Get() == target) {
        CompleteTarget(*target);
    }
}

void TargetingToolController::CompleteTarget(IInteractiveObject& target) {
    target.CompleteInteract();
    SetTarget(nullptr, nullptr);
}

void TargetingToolController::ScanTarget() {
    engine::RaycastHit hit;
    if (!RaycastFromScreenCentre(hit, kScanDistance, kScanLayerMask,
                                 engine::QueryTriggerInteraction::UseGlobal) ||
        hit.collider == nullptr) {
        SetTarget(nullptr, nullptr);
        return;
    }
    engine::SceneObject& object = hit.collider->Object();
    // Going on would cancel and restart the running interaction at every scan.
    if (m_targetObject.Get() == &object) {
        return;
    }
    auto* target = object.GetComponent<IInteractiveObject>();
    if (target != nullptr && FlagsHelper::HasFlag(target->InteractiveType(), TargetFlag())) {
        SetTarget(&object, target);
    } else {
        SetTarget(nullptr, nullptr);
    }
}

void TargetingToolController::SetTarget(engine::SceneObject* object, IInteractiveObject* target) {
    IInteractiveObject* previous = m_target.Get();
    if (previous != nullptr) {
        // Called before the handles change, so Target() still gives the old target here, but
        // already the new one during CancelInteract.
        OnReleasing();
    }
    m_targetObject.Reset(object);
    m_target.Reset(target);
    if (previous != nullptr) {
        previous->CancelInteract();
    }
    if (target == nullptr) {
        SetInteractionHint(false, "");
        OnTargetCleared();
        return;
    }
    OnTargetSet(*target);
}

}  // namespace game
