#pragma once

#include <string>
#include <string_view>

#include "engine/Handle.h"
#include "engine/Object.h"
#include "ui/ViewRefs.h"

namespace game {

class HeldItemController;

// The animation controller of a held view: triggers, float parameters and clip lengths. The
// platform has no animation system, so a view's object may carry any component implementing
// this (or none, and every call does nothing).
class IHeldItemAnimator {
public:
    virtual ~IHeldItemAnimator() = default;
    virtual void SetTrigger(std::string_view name) = 0;
    virtual void ResetTrigger(std::string_view name) = 0;
    // Moves the parameter towards value, damped over dampTime seconds, for a frame of dt.
    virtual void SetFloat(std::string_view name, float value, float dampTime, float dt) = 0;
    virtual void SetFloat(std::string_view name, float value) = 0;
    // Seconds of the first clip of that name; 0 when there is none.
    virtual float ClipLength(std::string_view name) const = 0;
};

// The hands holding one kind of item: the scene object a held-item kind shows while active, the
// anchor for the in-hand tool and the receiver of its animation events.
//
// Fields: "itemControllerType": the registry key of the kind this view belongs to;
// "weaponPlacer": path below the view's object of the tool anchor (default: the view's own
// object).
class HeldItemView : public engine::Component {
public:
    static constexpr float kSpeedDampTime = 0.1f;

    std::string ItemControllerType;

    // The kind that hears this view's animation events; none unless a kind sets itself.
    HeldItemController* ItemController() const { return m_itemController.Get(); }
    void SetItemController(HeldItemController* controller);

    engine::SceneObject* WeaponPlacer() const;
    void SetWeaponPlacer(engine::SceneObject* placer) { m_weaponPlacer.Set(placer); }

    // Takes the animator of the view's own object (none when it has none).
    void CacheAnimationController();
    IHeldItemAnimator* AnimationController() const { return m_animator.Get(); }

    void SetTrigger(std::string_view name) const;
    void ResetTrigger(std::string_view name) const;
    // Called when a clip reaches an animation event; passed to ItemController when it is set.
    void OnAnimationEvent(const std::string& name) const;

    // "Speed" towards value, damped over kSpeedDampTime; ResetSpeed sets it to 0 at once.
    void SetSpeed(float value, float frameTime) const;
    void ResetSpeed() const;
    float GetClipLength(std::string_view name) const;

    void ReadFields(const engine::Json& fields) override;

private:
    engine::Handle<HeldItemController> m_itemController;
    engine::Handle<IHeldItemAnimator> m_animator;
    ViewRef<engine::SceneObject> m_weaponPlacer;
};

}  // namespace game
