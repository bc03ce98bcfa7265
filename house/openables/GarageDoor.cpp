#include "house/openables/GarageDoor.h"

#include "core/io/SoundManager.h"
#include "core/util/JsonExtensions.h"
#include "engine/Log.h"
#include "house/openables/ScenePaths.h"

namespace game {

// --- CommonInteractiveObjectLink ---

void CommonInteractiveObjectLink::ReadFields(const engine::Json& fields) {
    // A link read from a file always looks its base up; a missing path names its own object.
    m_hasBasePath = true;
    m_basePath = JsonExtensions::GetString(fields, "_baseCommonObject", "");
}

void CommonInteractiveObjectLink::Awake() {
    if (!m_hasBasePath) {
        return;  // Set in code.
    }
    engine::Transform* base = FindScenePath(*this, m_basePath);
    SetBaseCommonObject(base != nullptr ? &base->Object() : nullptr);
}

void CommonInteractiveObjectLink::SetBaseCommonObject(engine::SceneObject* base) {
    // The link itself is never its own target: it would forward for ever.
    ICommonInteractiveObject* linked = nullptr;
    if (base != nullptr) {
        for (ICommonInteractiveObject* candidate :
             base->GetComponents<ICommonInteractiveObject>()) {
            if (candidate != this) {
                linked = candidate;
                break;
            }
        }
    }
    m_linked.Reset(linked);
    if (linked == nullptr) {
        engine::Log::Error("Can't find ICommonInteractiveObject on " + Object().Name());
    }
}

void CommonInteractiveObjectLink::Interact() {
    if (ICommonInteractiveObject* linked = m_linked.Get()) {
        linked->Interact();
    }
}

// --- GarageDoorAnimator ---

void GarageDoorAnimator::ReadFields(const engine::Json& fields) {
    m_animatorPath = JsonExtensions::GetString(fields, "_animator", "");
}

void GarageDoorAnimator::Awake() {
    if (m_animator) {
        return;
    }
    if (engine::Transform* holder = FindScenePath(*this, m_animatorPath)) {
        m_animator.Reset(holder->Object().GetComponent<AnimationController>());
    }
}

void GarageDoorAnimator::Interact() {
    if (m_lockByAnimation) {
        return;
    }
    m_lockByAnimation = true;
    m_isOpened = !m_isOpened;
    if (AnimationController* animator = m_animator.Get()) {
        animator->SetBool("opened", m_isOpened);
    }
    if (SoundManager* sounds = SoundManager::Instance()) {
        sounds->PlaySound("garage_door_open_close", 0, 1, false);
    }
    StartRoutine(WaitForAnimation());
}

engine::Routine GarageDoorAnimator::WaitForAnimation() {
    co_await engine::WaitSeconds{kLockSeconds};
    m_lockByAnimation = false;
}

}  // namespace game
