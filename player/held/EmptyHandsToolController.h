#pragma once

#include "engine/Handle.h"
#include "house/interaction/InteractionContract.h"
#include "house/previews/ToolController.h"

namespace game {

// The view of the empty hands: it aims at what accepts the hands (flag 2: garbage, placed items,
// buckets), shows the target's hint and, while the player uses the hands, runs the target's
// timed interaction with coefficient 1 and no item, reporting its progress every frame.
//
// Each tick counts the scan timer down; at 0 it is reset to 0.25 s while in use (0.5 s
// otherwise) and the player's 5 m ray from the screen centre (every layer but 2) picks the target:
// the same collider object keeps the running interaction, another one (or none) cancels it.
// Switching the interact state releases the target and scans on the next tick. A target
// destroyed by something else counts as none: it gets no further call.
class EmptyHandsToolController : public ToolController {
public:
    static constexpr float kScanDistance = 5.0f;
    static constexpr int kScanLayerMask = -5;
    static constexpr float kIdleScanPeriod = 0.5f;
    static constexpr float kUseScanPeriod = 0.25f;

    void SetInteractState(bool interact);
    bool InteractState() const { return m_interact; }
    IInteractiveObject* Target() const { return m_target.Get(); }

protected:
    void OnUpdate(float dt) override;

private:
    void ScanTarget();
    void SetTarget(engine::SceneObject* object, IInteractiveObject* target);

    float m_timer = 0.0f;
    bool m_interact = false;
    engine::Handle<engine::SceneObject> m_targetObject;
    engine::Handle<IInteractiveObject> m_target;
};

}  // namespace game
