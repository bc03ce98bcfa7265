#pragma once

#include <string>
#include <string_view>

#include "core/flow/ObjectPoolController.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "house/interaction/InteractionContract.h"

namespace game {

class ItemBase;
class PlayerView;
class WorldInteractionController;

// Base of every in-hand object that acts in the world: the hand-tool views, the tablet in the
// hand and the placement previews. Held-item kinds take one from the object pool (or make one
// from its resource, then Init once and OnTakenFromPool), give it the item with SetItem and tick
// it once per frame while they are active; on deactivation it goes back to the pool, keeping its
// transform, its world interaction and its last item until SetItem replaces them.
//
// The interaction hints go to the HUD on the UI event bus, type InteractWithObject:
//   "ShowInteractionHint"     the localised hint text (std::string)
//   "HideInteractionHint"     no data
//   "UpdateInteractProgress"  the progress of the running interaction (float, 0 to 1); it does
//                             not show a hidden hint, so views show the hint first.
class ToolController : public engine::Component, public IPoolable {
public:
    static constexpr const char* kShowInteractionHint = "ShowInteractionHint";
    static constexpr const char* kHideInteractionHint = "HideInteractionHint";
    static constexpr const char* kUpdateInteractProgress = "UpdateInteractProgress";

    // Keeps the own transform and the player's world interaction (of player, or of the running
    // level's player view when nullptr), then OnInit. Called once per new object.
    void Init(const PlayerView* player = nullptr);
    // The item this object stands for, then OnItemSet.
    void SetItem(const ItemBase& item);
    void Tick(float dt) { OnUpdate(dt); }

    // show: "ShowInteractionHint" with the localised text of key; otherwise
    // "HideInteractionHint" with no data (key unused).
    static void SetInteractionHint(bool show, std::string_view key);
    static void SendInteractProgress(float progress);
    // The hint asking for the right tool, for an aimed object's interaction flags: a finish when
    // it takes paint, wallpaper and tile; else putty when it takes putty; else the mop when it
    // takes the mop; else none (empty).
    static std::string GetWrongToolHint(InteractionToolFlags flags);

    const ItemBase* Item() const { return m_item; }
    engine::Transform* CachedTransform() const { return m_cachedTransform; }
    game::WorldInteractionController* WorldInteraction() const { return m_interaction.Get(); }

    // IPoolable: the pool calls these when it parks and hands out the object (empty here).
    void OnReturnedToPool() override {}
    void OnTakenFromPool() override {}
    using engine::Component::GetTransform;
    engine::Transform& GetTransform() final;

protected:
    virtual void OnItemSet() {}
    virtual void OnInit() {}
    virtual void OnUpdate(float dt) { (void)dt; }

private:
    engine::Transform* m_cachedTransform = nullptr;
    const ItemBase* m_item = nullptr;  // Templates live for the whole run.
    engine::Handle<game::WorldInteractionController> m_interaction;
};

}  // namespace game
