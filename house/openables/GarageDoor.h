#pragma once

#include <string>

#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "house/interaction/InteractionContract.h"
#include "house/openables/AnimationController.h"

namespace game {

// A collider on one object standing for the tap target on another: Interact forwards to the
// ICommonInteractiveObject of the base object, found when the link is created. A link without
// one logs that once and ignores every tap.
//
// Fields: "_baseCommonObject" (path of the base object, see FindScenePath).
class CommonInteractiveObjectLink : public engine::Component, public ICommonInteractiveObject {
public:
    // Takes the base object's ICommonInteractiveObject (logged when it has none).
    void SetBaseCommonObject(engine::SceneObject* base);
    ICommonInteractiveObject* Linked() const { return m_linked.Get(); }

    void Interact() override;

    void ReadFields(const engine::Json& fields) override;

protected:
    void Awake() override;

private:
    engine::Handle<ICommonInteractiveObject> m_linked;
    std::string m_basePath;
    bool m_hasBasePath = false;
};

// A garage door played by its animation controller's bool "opened". Each accepted tap switches
// open and closed and locks the door for the length of its animation; taps during the lock are
// lost. Closed and unlocked whenever its scene loads; nothing is saved.
//
// Fields: "_animator" (path of the object with the AnimationController, see FindScenePath).
class GarageDoorAnimator : public engine::Component, public ICommonInteractiveObject {
public:
    static constexpr float kLockSeconds = 7.5f;

    void SetAnimator(AnimationController* animator) { m_animator.Reset(animator); }
    void Interact() override;

    bool IsOpened() const { return m_isOpened; }
    bool IsLocked() const { return m_lockByAnimation; }

    void ReadFields(const engine::Json& fields) override;

protected:
    void Awake() override;

private:
    engine::Routine WaitForAnimation();

    engine::Handle<AnimationController> m_animator;
    std::string m_animatorPath;
    bool m_lockByAnimation = false;
    bool m_isOpened = false;
};

}  // namespace game
