#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/events/GameEvents.h"
#include "engine/Object.h"
#include "player/inventory/InventoryItem.h"

namespace game {

class HeldItemController;
class ObjectPoolController;
class PlayerView;

// A kind that moves a placed item: the registry hands it the placed item's controller from the
// move message before activating it.
class IHeldItemMover {
public:
    virtual ~IHeldItemMover() = default;
    // False (nothing kept) when the payload is not a placed item this mover moves.
    virtual bool SetMovedItem(const EventPayload& data) = 0;
};

// One entry of the registry table: the key that items name as their ItemControllerType, and
// how the kind is made (none for a kind the game does not have yet: its items are held by the
// empty hands).
struct HeldItemKind {
    std::string key;
    std::function<std::unique_ptr<HeldItemController>()> create;
};

// The registry of held-item kinds, on a child of the player object. It creates every kind once,
// binds each to the active HeldItemView among its children whose ItemControllerType names it,
// and keeps exactly one kind active.
//
// Selecting: "PrimarySlot" on ItemSlotSelected with an ItemSlot* equips the slot's item (any
// other payload: empty hands; one that is neither none nor a slot is also logged). An item goes
// to the kind its ItemControllerType names; the null item, an item without a kind, of a kind
// the registry lacks, or of a kind whose view is missing go to the empty hands. The move
// messages on CustomItemControllerEvents hand the placed item to its mover and activate it with
// the null item. Every switch deactivates the active kind first, also when it is the one
// selected again.
class PlayerEquipmentViewController : public engine::Component, public IGameEventListener {
public:
    static constexpr const char* kEmptyHandsKey = "empty_item_controller";

    // The game's kinds in registry order.
    static std::vector<HeldItemKind> GameKinds();
    // The message names of CustomItemControllerEvents and the keys of their movers.
    static const std::vector<std::pair<std::string_view, std::string_view>>& MoveMessages();

    PlayerEquipmentViewController();
    ~PlayerEquipmentViewController() override;

    // Test seams, set before Init: the kinds to build (default GameKinds) and the object pool
    // (default the running level's).
    void SetKinds(std::vector<HeldItemKind> kinds) { m_kinds = std::move(kinds); }
    void SetObjectPool(ObjectPoolController* pool);

    // Subscribe, BuildRegistry, then the empty hands with the null item.
    void Init(PlayerView& player);
    void Subscribe();
    void Unsubscribe();
    void BuildRegistry();
    void Equip(const InventoryItemPtr& item);
    void SwitchTo(HeldItemController& controller, const InventoryItemPtr& item);
    // Tick of the active kind.
    void Tick(float dt);
    // Unsubscribes, calls OnDispose of every kind in registry order, then deactivates the active
    // kind, so that no state, sound or tool view of it outlives the level.
    void Dispose();

    void OnGameEvent(const GameEventMessage& message) override;

    HeldItemController* ActiveController() const { return m_active; }
    // The kind under key, or nullptr.
    HeldItemController* Find(std::string_view key) const;
    // The keys in registry order.
    std::vector<std::string> Keys() const;

private:
    void Put(const std::string& key, std::unique_ptr<HeldItemController> controller);
    void OnMoveMessage(const GameEventMessage& message);

    std::vector<std::pair<std::string, std::unique_ptr<HeldItemController>>> m_registry;
    std::vector<HeldItemKind> m_kinds;
    HeldItemController* m_active = nullptr;  // One of the registry's own.
    engine::Handle<PlayerView> m_player;
    ObjectPoolController* m_pool = nullptr;
    bool m_poolSet = false;
    unsigned m_switches = 0;
    bool m_subscribed = false;
};

// Registers the held-item components under their type names.
void RegisterHeldItemComponents();

}  // namespace game
