/*
 * Casts rays for aiming and turns a quick press and release into an interaction. The screen-centre
 * cast goes through the viewport cast, which needs a camera, to RaycastAlongRay, which filters out
 * the player's own colliders; the tap in OnGameEvent uses the same path. The constructor attaches
 * the object to the event channel and the service registry, and Dispose undoes both.
 */
#include "player/view/WorldInteractionController.h"

#include "engine/Object.h"
#include "engine/Rendering.h"
#include "engine/Services.h"
#include "player/view/PlayerViewParts.h"
#include "ui/DisplayManager.h"

namespace game {

WorldInteractionController::WorldInteractionController(engine::SceneObject* player,
                                                       MonotonicClock clock)
    : m_player(player), m_clock(std::move(clock)) {
    GameEventsManager::Instance().Subscribe(GameEventChannel::PlayerEvents, this);
    m_subscribed = true;
    if (engine::ServiceRegistry* services = engine::ServiceRegistry::OfCurrentRuntime()) {
        // The registry is remembered only if it accepted this object, so Dispose never withdraws a
        // registration that wasn't made here.
        if (services->Register<IScreenCentreRay>(*this)) {
            m_services.Reset(services);
        }
    }
}

WorldInteractionController::~WorldInteractionController() {
    Dispose();
}

// Can run more than once: the flag and the cleared handle turn a second call into a no-op, which
// matters because the destructor calls it again after the view's own Dispose.
void WorldInteractionController::Dispose() {
    if (m_subscribed) {
        GameEventsManager::Instance().Unsubscribe(GameEventChannel::PlayerEvents, this);
        m_subscribed = false;
    }
    if (engine::ServiceRegistry* services = m_services.Get()) {
        services->Unregister<IScreenCentreRay>(*this);
    }
    m_services.Reset();
}

engine::Camera* WorldInteractionController::CurrentCamera() {
    const DisplayManager* display = DisplayManager::Instance();
    const CameraControllerBase* controller =
        display != nullptr ? display->CurrentGameCamera() : nullptr;
    return controller != nullptr ? controller->Camera() : nullptr;
}

bool WorldInteractionController::RaycastFromScreenCentre(
    engine::RaycastHit& hit, float distance, int layerMask,
    engine::QueryTriggerInteraction triggers) const {
    return RaycastFromViewportPoint(hit, distance, layerMask, triggers,
                                    engine::Vector3(0.5f, 0.5f, 0.0f));
}

bool WorldInteractionController::RaycastFromViewportPoint(engine::RaycastHit& hit, float distance,
                                                          int layerMask,
                                                          engine::QueryTriggerInteraction triggers,
                                                          const engine::Vector3& point) const {
    const engine::Camera* camera = CurrentCamera();
    if (camera == nullptr) {
        hit = engine::RaycastHit();
        return false;
    }
    return RaycastAlongRay(camera->ViewportPointToRay(point), hit, distance, layerMask, triggers);
}

bool WorldInteractionController::RaycastAlongRay(const engine::Ray& ray, engine::RaycastHit& hit,
                                                 float distance, int layerMask,
                                                 engine::QueryTriggerInteraction triggers) const {
    // Cleared first, so a miss never leaves an earlier result in the caller's hit, even when only
    // the player's own body was struck.
    hit = engine::RaycastHit();
    engine::RaycastHit nearest;
    // One nearest-hit query settles every case in which the player's body isn't the first thing
    // struck; the full list is requested only when it is.
    if (!engine::Physics::Raycast(ray, nearest, distance, layerMask, triggers)) {
        return false;
    }
    if (nearest.collider == nullptr || !IsOwn(*nearest.collider)) {
        hit = nearest;
        return true;
    }
    // The nearest hit is the player's own body: the first hit beyond it that is not.
    for (const engine::RaycastHit& candidate :
         engine::Physics::RaycastAll(ray, distance, layerMask, triggers)) {
        if (candidate.collider != nullptr && !IsOwn(*candidate.collider)) {
            hit = candidate;
            return true;
        }
    }
    return false;
}

bool WorldInteractionController::IsOwn(const engine::Collider& collider) const {
    const engine::SceneObject* player = m_player.Get();
    // Walks from the collider's object up through its parents, so colliders on children count as
    // own. With a null player no object matches and nothing is filtered out.
    for (const engine::SceneObject* object = &collider.Object(); object != nullptr;
         object = object->Parent()) {
        if (object == player) {
            return true;
        }
    }
    return false;
}

void WorldInteractionController::OnGameEvent(const GameEventMessage& message) {
    const bool start = message.Is("StartUse");
    const bool stop = message.Is("StopUse");
    if (!start && !stop) {
        return;
    }
    const double now = m_clock ? m_clock() : 0.0;
    // A press at 10.00 and a release at 10.25 give 250 ms and tap; a release at 10.40 gives 400 ms
    // and doesn't.
    if (stop && m_hasUseTime && (now - m_lastUseTime) * 1000.0 < kTapLimitMilliseconds) {
        engine::RaycastHit hit;
        if (RaycastFromScreenCentre(hit, kTapDistance, kTapLayerMask,
                                    engine::QueryTriggerInteraction::UseGlobal) &&
            hit.collider != nullptr) {
            if (auto* target = hit.collider->Object().GetComponent<ICommonInteractiveObject>()) {
                target->Interact();
            }
        }
    }
    // Both messages store their time, tap or not, so the next release is measured from whichever
    // came last.
    m_lastUseTime = now;
    m_hasUseTime = true;
}

}  // namespace game
