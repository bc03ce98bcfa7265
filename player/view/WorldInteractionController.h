#pragma once

#include "core/events/GameEvents.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/physics/Physics.h"
#include "house/previews/PreviewContracts.h"
#include "player/view/MonotonicClock.h"

namespace engine {
class Camera;
class SceneObject;
class ServiceRegistry;
}  // namespace engine

namespace game {

// The player's rays into the world, cast from the current game camera, and the tap on common
// interactive objects. While it lives (until Dispose) it is its runtime's IScreenCentreRay, the
// ray the tool views and placement previews aim with.
//
// Every ray leaves out the colliders of the player's own object and its children (the capsule
// around the camera), whatever the mask; otherwise it is the physics raycast with the caller's
// distance, layer mask and trigger mode. Without a current game camera nothing is cast: the hit
// is cleared and the answer is false.
//
// The tap: a "StopUse" on PlayerEvents less than kTapLimitMilliseconds after the previous
// "StartUse" or "StopUse" casts a 2 m ray from the screen centre with mask -5 (every layer but
// layer 2) and calls Interact on the ICommonInteractiveObject of the hit collider's own object.
// Time is measured on a monotonic clock.
class WorldInteractionController : public engine::Trackable,
                                   public IGameEventListener,
                                   public IScreenCentreRay {
public:
    static constexpr int kTapLimitMilliseconds = 300;
    static constexpr float kTapDistance = 2.0f;
    static constexpr int kTapLayerMask = -5;

    // Subscribes to PlayerEvents. player: the object whose colliders the rays skip (may be
    // nullptr).
    WorldInteractionController(engine::SceneObject* player, MonotonicClock clock);
    ~WorldInteractionController() override;
    WorldInteractionController(const WorldInteractionController&) = delete;
    WorldInteractionController& operator=(const WorldInteractionController&) = delete;

    bool RaycastFromScreenCentre(engine::RaycastHit& hit, float distance, int layerMask,
                                 engine::QueryTriggerInteraction triggers) const override;
    // point: viewport coordinates, (0, 0) bottom left to (1, 1) top right.
    bool RaycastFromViewportPoint(engine::RaycastHit& hit, float distance, int layerMask,
                                  engine::QueryTriggerInteraction triggers,
                                  const engine::Vector3& point) const;
    bool RaycastAlongRay(const engine::Ray& ray, engine::RaycastHit& hit, float distance,
                         int layerMask, engine::QueryTriggerInteraction triggers) const;

    void OnGameEvent(const GameEventMessage& message) override;
    // Unsubscribes from PlayerEvents and stops being the runtime's screen-centre ray.
    void Dispose();

    // The camera the rays leave from: the current game camera's, or nullptr.
    static engine::Camera* CurrentCamera();

private:
    bool IsOwn(const engine::Collider& collider) const;

    engine::Handle<engine::SceneObject> m_player;
    engine::Handle<engine::ServiceRegistry> m_services;  // Where it is the screen-centre ray.
    MonotonicClock m_clock;
    // Seconds of the last use press or release; none before the first, so a release that comes
    // first never taps.
    double m_lastUseTime = 0.0;
    bool m_hasUseTime = false;
    bool m_subscribed = false;
};

}  // namespace game
