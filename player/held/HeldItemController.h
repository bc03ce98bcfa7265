#pragma once

#include <memory>
#include <string>

#include "core/events/GameEvents.h"
#include "engine/Handle.h"
#include "house/interaction/InteractionContract.h"
#include "player/held/HeldItemStateMachine.h"
#include "player/held/HeldItemView.h"
#include "player/held/PlayerControlsMode.h"
#include "player/inventory/InventoryItem.h"

namespace engine {
class SceneObject;
}

namespace game {

class ObjectPoolController;
class PlayerView;
class ToolController;

// How a new in-hand object is placed under the view's WeaponPlacer. Every placement keeps the
// blueprint's own scale: Reset puts it at position 0 with no rotation, KeepPosition keeps the
// blueprint's position with no rotation, KeepPose keeps position and rotation.
enum class ToolViewPlacement { Reset, KeepPosition, KeepPose };

// What the hands do with one kind of item. The registry (PlayerEquipmentViewController) creates
// every kind once per level, binds it to its HeldItemView with Init and keeps exactly one kind
// active: Activate with the selected item, Deactivate before another kind takes over.
//
// The base does its part before OnInit and OnActivate and around OnDeactivate:
//   Init:       view, object pool and player view kept, a new state machine, the null item;
//               then OnInit (create the states, find what lives as long as the level).
//   Activate:   the held item, the view's object shown; then OnActivate (send the controls
//               mode, subscribe to PlayerEvents, take the tool view, enter the first state).
//   Deactivate: the machine's default state (the current state's Exit runs); then OnDeactivate
//               (unsubscribe, give the tool view back); then the view hidden and the null item.
//   Tick:       the current state's Update, then OnUpdate while the kind is still active.
// Kinds pass their PlayerEvents messages to the current state's OnMessage themselves.
//
// The view, the player view and tool views are held weakly: a kind whose view is gone cannot
// be activated (the registry gives empty hands instead), and the tool-view operations read a
// destroyed view as none. The held item is shared with its slot, so it stays valid when the slot
// empties or is replaced while the item is in the hands.
class HeldItemController : public engine::Trackable, public IGameEventListener {
public:
    // The interaction flags, one bit each (the tool bits of InteractionTool; 4, 8, 32 and 256
    // are unused).
    static constexpr InteractionToolFlags NotInteractable = InteractionTool::NotInteractable;
    static constexpr InteractionToolFlags Hands = InteractionTool::Hands;
    static constexpr InteractionToolFlags Unused4 = 4;
    static constexpr InteractionToolFlags Unused8 = 8;
    static constexpr InteractionToolFlags Mop = InteractionTool::Mop;
    static constexpr InteractionToolFlags Unused32 = 32;
    static constexpr InteractionToolFlags PaintRoller = InteractionTool::PaintRoller;
    static constexpr InteractionToolFlags PaintBucket = InteractionTool::PaintBucket;
    static constexpr InteractionToolFlags Unused256 = 256;
    static constexpr InteractionToolFlags PuttyKnife = InteractionTool::PuttyKnife;
    static constexpr InteractionToolFlags PuttyBucket = InteractionTool::PuttyBucket;
    static constexpr InteractionToolFlags Wallpaper = InteractionTool::Wallpaper;
    static constexpr InteractionToolFlags Tile = InteractionTool::Tile;
    static constexpr InteractionToolFlags VacuumCleaner = InteractionTool::VacuumCleaner;

    HeldItemController();
    ~HeldItemController() override;
    HeldItemController(const HeldItemController&) = delete;
    HeldItemController& operator=(const HeldItemController&) = delete;

    // Called once by the registry (again for a second view of the same key: the later wins).
    void Init(HeldItemView& view, PlayerView* player, ObjectPoolController* pool);
    void Activate(InventoryItemPtr item);
    void Deactivate();
    void Tick(float dt);
    // Whether item is the held item (the same object).
    bool IsHolding(const InventoryItem* item) const { return item == m_item.get(); }

    bool IsInitialized() const { return m_machine != nullptr; }
    // Initialised and its view still exists: the kind can be shown.
    bool HasView() const { return IsInitialized() && static_cast<bool>(m_view); }
    bool IsActive() const { return m_active; }

    HeldItemView* View() const { return m_view.Get(); }
    PlayerView* Player() const { return m_player.Get(); }
    ObjectPoolController* ObjectPool() const { return m_pool; }
    HeldItemStateMachine& StateMachine() const { return *m_machine; }
    const InventoryItemPtr& HeldItem() const { return m_item; }

    // Called by the view when a clip reaches an animation event.
    virtual void OnAnimationEvent(const std::string& name) { (void)name; }
    // Called by the registry when the level ends.
    virtual void OnDispose() {}

    // The base hears nothing; kinds that subscribe route their messages here.
    void OnGameEvent(const GameEventMessage& message) override { (void)message; }

protected:
    virtual void OnInit() {}
    virtual void OnUpdate(float dt) { (void)dt; }
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}

    // For the kinds.
    void SubscribePlayerEvents();
    void UnsubscribePlayerEvents();
    // The current state's OnMessage with the message's name and the given data.
    void PassToState(const GameEventMessage& message, const std::any& data);

    // The tool view parked in the object pool under poolName, when it is a T; otherwise a new
    // one made from resourceName under the view's WeaponPlacer and initialised (Init, then
    // OnTakenFromPool when startAsPooled). nullptr when neither gives a T: an object of another
    // class taken from the pool goes back to it, and a new object without a T is destroyed.
    template <class T>
    T* TakeToolView(const std::string& poolName, const std::string& resourceName,
                    ToolViewPlacement placement, bool startAsPooled) {
        return dynamic_cast<T*>(TakeToolViewWith(
            poolName, resourceName, placement, startAsPooled,
            [](engine::SceneObject& object) -> ToolController* { return object.GetComponent<T>(); },
            [](ToolController& view) { return dynamic_cast<T*>(&view) != nullptr; }));
    }
    // Parks the tool view in the pool under poolName, where it stays under the WeaponPlacer,
    // deactivated; nullptr (a view already destroyed) does nothing. Without an object pool
    // (no running level) the view is destroyed, as nothing would find it again.
    void ReleaseToolView(const std::string& poolName, ToolController* view) const;

private:
    using FindView = ToolController* (*)(engine::SceneObject&);
    using IsKind = bool (*)(ToolController&);
    ToolController* TakeToolViewWith(const std::string& poolName, const std::string& resourceName,
                                     ToolViewPlacement placement, bool startAsPooled, FindView find,
                                     IsKind isKind);
    void Leave();

    engine::Handle<HeldItemView> m_view;
    ObjectPoolController* m_pool = nullptr;  // The level's; it outlives the level's kinds.
    engine::Handle<PlayerView> m_player;
    std::unique_ptr<HeldItemStateMachine> m_machine;
    InventoryItemPtr m_item;
    bool m_active = false;
    bool m_subscribed = false;
};

}  // namespace game
