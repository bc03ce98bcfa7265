#pragma once

#include "engine/Handle.h"
#include "house/interaction/InteractionContract.h"
#include "player/handtools/HandToolView.h"

namespace engine {
class SceneObject;
}

namespace game {

// The targeting scheme of the tool views that work on one aimed object at a time.
//
// Each tick counts the scan timer down; at 0 it is reset to 0.25 s while in use (0.5 s
// otherwise) and the scan picks the target: a 5 m ray from the screen centre over every layer
// but 2 (triggers as the physics setting says). The collider object of the current target keeps
// the running interaction; any other object (or nothing) releases it, cancelling its
// interaction, and becomes the target when its interaction flags have the view's flag. While in
// use, the target's interaction is advanced every tick and its progress sent to the HUD (before
// the completion test, so the value that reaches 1 is reported once); at 1 the view completes
// it. Switching the interact state releases the target and scans on the next tick. A target
// destroyed by something else counts as none: it gets no further call.
class TargetingToolController : public HandToolView {
public:
    static constexpr float kScanDistance = 5.0f;
    static constexpr int kScanLayerMask = -5;
    static constexpr float kIdleScanPeriod = 0.5f;
    static constexpr float kUseScanPeriod = 0.25f;

    void SetInteractState(bool interact) override;
    bool InteractState() const { return m_interact; }
    IInteractiveObject* Target() const { return m_target.Get(); }

protected:
    // The interaction flag of the objects this view works on.
    virtual InteractionToolFlags TargetFlag() const = 0;
    // Step 4 of setting a target: what the view does with a new target.
    virtual void OnTargetSet(IInteractiveObject& target) = 0;
    // After the target was released with no new one (the hint is already hidden).
    virtual void OnTargetCleared() {}
    // Before a living target's interaction is cancelled.
    virtual void OnReleasing() {}
    // Progress reached 1: complete the target's work (by default CompleteInteract), then
    // release it.
    virtual void CompleteTarget(IInteractiveObject& target);

    void OnUpdate(float dt) override;
    virtual void ScanTarget();
    // Releases the current target (cancelling it while it lives) and takes object and target;
    // nullptr for none.
    void SetTarget(engine::SceneObject* object, IInteractiveObject* target);

private:
    float m_timer = 0.0f;
    bool m_interact = false;
    engine::Handle<engine::SceneObject> m_targetObject;
    engine::Handle<IInteractiveObject> m_target;
};

}  // namespace game
