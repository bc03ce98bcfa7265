#pragma once

#include <string>

#include "core/flow/ObjectPoolController.h"
#include "engine/Object.h"
#include "engine/physics/Physics.h"
#include "house/interaction/InteractionContract.h"

namespace game {

class ItemBase;

// The base of every in-hand item view. The held-item controllers take a view from the object
// pool (or create it and call Init), hand it the held item with SetItem and Tick it every frame
// while it is in the hands. The virtual operations do nothing here except GetTransform.
class ToolController : public engine::Component, public IPoolable {
public:
    // The HUD's interaction messages (UI bus, InteractWithObject): the localised hint text, no
    // data, and the running interaction's progress (float, 0 to 1; it does not show a hidden
    // hint, so views show the hint first).
    static constexpr const char* kShowInteractionHint = "ShowInteractionHint";
    static constexpr const char* kHideInteractionHint = "HideInteractionHint";
    static constexpr const char* kUpdateInteractProgress = "UpdateInteractProgress";

    void OnReturnedToPool() override {}
    void OnTakenFromPool() override {}
    using engine::Component::GetTransform;
    engine::Transform& GetTransform() override { return CachedTransform(); }
    virtual void OnItemSet() {}
    virtual void OnInit() {}
    virtual void OnUpdate(float dt) { (void)dt; }

    // Caches the view's transform, then runs OnInit.
    void Init();
    // Stores the item (the null template for nullptr), then runs OnItemSet.
    void SetItem(const ItemBase* item);
    void Tick(float dt) { OnUpdate(dt); }

    // show: "ShowInteractionHint" with the text passed through the localisation lookup (a text
    // that is no key comes back unchanged); otherwise "HideInteractionHint". Both go on the UI
    // bus as InteractWithObject messages.
    static void SetInteractionHint(bool show, const std::string& text = {});
    static void SendInteractProgress(float progress);
    // The hint asking for the right tool, for an aimed object's interaction flags: a finish when
    // it takes paint, wallpaper and tile; else putty when it takes putty; else the mop when it
    // takes the mop; else none (empty).
    static std::string GetWrongToolHint(InteractionToolFlags flags);

    const ItemBase& Item() const;
    // The transform cached by Init (the view's own before that).
    engine::Transform& CachedTransform() const {
        return m_cachedTransform != nullptr ? *m_cachedTransform
                                            : engine::Component::GetTransform();
    }

protected:
    // The player's ray from the screen centre; false (hit cleared) when no player registered
    // one with the runtime.
    // Back to the null template without running OnItemSet (the reset of a pooled view).
    void ClearItem() { m_item = nullptr; }
    bool RaycastFromScreenCentre(engine::RaycastHit& hit, float distance, int layerMask,
                                 engine::QueryTriggerInteraction triggers) const;

private:
    engine::Transform* m_cachedTransform = nullptr;
    const ItemBase* m_item = nullptr;
};

}  // namespace game
