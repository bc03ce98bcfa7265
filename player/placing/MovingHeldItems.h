#pragma once

#include <any>
#include <memory>
#include <string>

#include "engine/Handle.h"
#include "house/items/BackyardItem.h"
#include "house/items/PlacedItems.h"
#include "house/previews/PlacementTemplates.h"
#include "player/held/HeldItemController.h"
#include "player/held/PlayerEquipmentViewController.h"
#include "player/placing/PlacingHeldItems.h"

// The held items that move an item already placed: a placed item held with the bare hands for
// a second enters its move mode and asks for a move; the registry hands it to the mover of its
// family (SetMovedItem) and activates the mover with the null item. The same placement preview
// as for placing follows the aim, starting from the item's yaw, and turns with the rotation
// messages; "StartUse" on a valid spot moves the item there, free, and the preview's own
// "SelectEmptyHands" ends the move. Any other way out of the mover (the cancel button, another
// selection) leaves the item where it stood, out of move mode.
//
// The preview is taken and given back as for placing, under the template resource name of the
// moved item's catalogue item. The moved item is held weakly: once it is destroyed the preview
// moves nothing and the mover's deactivation no longer touches it. The preview is asked to move
// only an item it took on (BeginMove), never to place a new one: a mover never buys.
//
// The preview moves the placed item through the item's IPreviewPlacedItem side, implemented by
// the placed item's controller itself or by a component on its object; an item without one is
// logged and can't be moved (the mover only lets it out of move mode).

namespace game {

template <class Traits>
class MoverHeldItemController;

// The placing state of every mover: ticks the preview; "StartUse" confirms the move (the result
// is not used), the rotation messages turn the preview, everything else is ignored (also the
// "StopUse" of the press that started the move).
template <class Traits>
class MovingHeldItemState : public HeldItemState {
public:
    explicit MovingHeldItemState(MoverHeldItemController<Traits>& kind)
        : HeldItemState(kind.StateMachine()), m_kind(kind) {}
    void Update(float dt) override;
    void OnMessage(const std::string& name, const std::any& data) override;

private:
    MoverHeldItemController<Traits>& m_kind;
};

// The shared part of the five movers. Traits: Preview, Placed (the placed item's class), State.
template <class Traits>
class MoverHeldItemController : public HeldItemController, public IHeldItemMover {
public:
    using Preview = typename Traits::Preview;
    using Placed = typename Traits::Placed;

    // The placed item being moved; kept (weakly) until the next move message replaces it.
    Placed* MovedItem() const { return m_moved.Get(); }
    void SetMovedItem(Placed* item) { m_moved.Reset(item); }
    // The move message's payload: the placed item (as the placed items send it, or as its own
    // class). False, keeping the item moved before, for anything else.
    bool SetMovedItem(const EventPayload& data) override;

    Preview* Template() const { return m_preview.Get(); }
    HeldItemState& PlacingState() const { return *m_placing; }

    void OnDispose() override { UnsubscribePlayerEvents(); }
    void OnGameEvent(const GameEventMessage& message) override;

protected:
    void OnInit() override;
    void OnActivate() override;
    void OnDeactivate() override;

private:
    std::unique_ptr<HeldItemState> m_placing;
    HeldPreview<Preview> m_preview;
    engine::Handle<Placed> m_moved;
};

#define GAME_MOVE_TRAITS(Name, PreviewClass, PlacedClass) \
    struct Move##Name##Traits {                           \
        using Preview = PreviewClass;                     \
        using Placed = PlacedClass;                       \
        using State = class Move##Name##PlacingState;     \
    }

GAME_MOVE_TRAITS(Furniture, FurnitureItemPlacementTemplate, FurnitureItemPlacedController);
GAME_MOVE_TRAITS(WallFurniture, WallFurnitureItemPlacementTemplate,
                 WallFurnitureItemPlacedController);
GAME_MOVE_TRAITS(Ceiling, CeilingItemPlacementTemplate, CeilingItemPlacedController);
GAME_MOVE_TRAITS(SurfacePlacing, SurfacePlacingItemPlacementTemplate,
                 SurfacePlacingItemPlacedController);
GAME_MOVE_TRAITS(Backyard, BackyardItemPlacementTemplate, BackyardItemPlacedController);
#undef GAME_MOVE_TRAITS

// "move_furniture_item_controller", "move_wall_furniture_item_controller",
// "move_ceiling_item_controller", "move_surface_placing_item_controller",
// "move_backyard_item_controller"; each with its state base and its one state.
#define GAME_MOVER(Name)                                                               \
    class Move##Name##HeldItemController final                                         \
        : public MoverHeldItemController<Move##Name##Traits> {};                       \
    class Move##Name##HeldItemState : public MovingHeldItemState<Move##Name##Traits> { \
    public:                                                                            \
        using MovingHeldItemState::MovingHeldItemState;                                \
    };                                                                                 \
    class Move##Name##PlacingState final : public Move##Name##HeldItemState {          \
    public:                                                                            \
        using Move##Name##HeldItemState::Move##Name##HeldItemState;                    \
    }

GAME_MOVER(Furniture);
GAME_MOVER(WallFurniture);
GAME_MOVER(Ceiling);
GAME_MOVER(SurfacePlacing);
GAME_MOVER(Backyard);
#undef GAME_MOVER

}  // namespace game
