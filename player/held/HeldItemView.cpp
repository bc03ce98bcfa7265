/*
 * Links a held view to its animator, its tool anchor and the kind that hears its animation events.
 * The animator and the kind sit behind handles that are read on every call, so triggers, speed and
 * events go nowhere, and a clip length is 0, while the handle is empty. The animator stays unset
 * until CacheAnimationController runs.
 */
#include "player/held/HeldItemView.h"

#include "player/held/HeldItemController.h"

namespace game {

void HeldItemView::SetItemController(HeldItemController* controller) {
    m_itemController.Reset(controller);
}

engine::SceneObject* HeldItemView::WeaponPlacer() const {
    engine::SceneObject* placer = m_weaponPlacer.Get(*this);
    return placer != nullptr ? placer : &Object();
}

void HeldItemView::CacheAnimationController() {
    m_animator.Reset(GetComponent<IHeldItemAnimator>());
}

void HeldItemView::SetTrigger(std::string_view name) const {
    if (IHeldItemAnimator* animator = m_animator.Get()) {
        animator->SetTrigger(name);
    }
}

void HeldItemView::ResetTrigger(std::string_view name) const {
    if (IHeldItemAnimator* animator = m_animator.Get()) {
        animator->ResetTrigger(name);
    }
}

void HeldItemView::OnAnimationEvent(const std::string& name) const {
    if (HeldItemController* controller = m_itemController.Get()) {
        controller->OnAnimationEvent(name);
    }
}

void HeldItemView::SetSpeed(float value, float frameTime) const {
    if (IHeldItemAnimator* animator = m_animator.Get()) {
        animator->SetFloat("Speed", value, kSpeedDampTime, frameTime);
    }
}

void HeldItemView::ResetSpeed() const {
    if (IHeldItemAnimator* animator = m_animator.Get()) {
        animator->SetFloat("Speed", 0.0f);
    }
}

float HeldItemView::GetClipLength(std::string_view name) const {
    const IHeldItemAnimator* animator = m_animator.Get();
    return animator != nullptr ? animator->ClipLength(name) : 0.0f;
}

void HeldItemView::ReadFields(const engine::Json& fields) {
    // A missing or non-string entry is skipped and ItemControllerType keeps its earlier value;
    // without the type check, get would throw on a number or an object.
    if (auto it = fields.find("itemControllerType"); it != fields.end() && it->is_string()) {
        ItemControllerType = it->get<std::string>();
    }
    m_weaponPlacer.Read(fields, "weaponPlacer");
}

}  // namespace game
