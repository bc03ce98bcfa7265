#pragma once

#include <any>
#include <memory>
#include <string>

#include "engine/Handle.h"
#include "house/previews/PlacementTemplates.h"
#include "player/held/HeldItemController.h"
#include "player/held/PlayerControlsMode.h"

// The held items that place catalogue items into the house through their placement preview:
// furniture, wall furniture, ceiling items, surface-placing items, backyard items, and doors and
// windows (into their slots). While a kind is active its preview follows the aim; "StartUse"
// asks the preview to place (it pays from the wallet, or places free for the job), and the
// rotation messages turn it. The held item stays in the hands after a placement, so every
// further use buys one more copy; furniture marked "single_place" empties the hands after its
// first successful placement.
//
// The preview is taken from the level's object pool under the held item's template resource
// name, or made from that resource at the scene's top level the first time; it goes back to the
// pool, deactivated where it stands, when the kind is deactivated. It is held weakly: a preview
// destroyed while in use is simply none, and the kind does nothing with it. A resource that is
// missing or carries no preview of the kind's class is logged and leaves the kind without one.

namespace game {

// The preview of one kind, taken and given back as the pool keeps it.
template <class Preview>
class HeldPreview {
public:
    // Takes the preview parked under resourceName (when it is a Preview), else makes one from
    // the resource: Init, then OnTakenFromPool. Gives back any preview still held first.
    Preview* Attach(ObjectPoolController* pool, const std::string& resourceName);
    // Parks the preview under its resource name, or destroys it without a pool; none held (or
    // one destroyed already) does nothing.
    void Release(ObjectPoolController* pool);
    Preview* Get() const { return m_preview.Get(); }

private:
    engine::Handle<Preview> m_preview;
    std::string m_poolName;
};

template <class Traits>
class PlacementHeldItemController;

// The placing state of every placement kind: ticks the preview and hands it the use and
// rotation messages. Kinds without rotation (doors and windows) ignore the rotation messages;
// "StopUse" and every other message are ignored.
template <class Traits>
class PlacingHeldItemState : public HeldItemState {
public:
    explicit PlacingHeldItemState(PlacementHeldItemController<Traits>& kind)
        : HeldItemState(kind.StateMachine()), m_kind(kind) {}
    void Update(float dt) override;
    void OnMessage(const std::string& name, const std::any& data) override;

private:
    PlacementHeldItemController<Traits>& m_kind;
};

// The shared part of the six placement kinds. Traits: Preview (the preview class), State (the
// kind's placing state), kMode (the controls mode sent on activation), kRotates (whether the
// rotation messages turn the preview), kPlacerMode (whether the door and window slots are told
// of the held item's placer type).
template <class Traits>
class PlacementHeldItemController : public HeldItemController {
public:
    using Preview = typename Traits::Preview;

    // The preview in use; nullptr while inactive (or once destroyed).
    Preview* Template() const { return m_preview.Get(); }
    HeldItemState& PlacingState() const { return *m_placing; }

    void OnDispose() override { UnsubscribePlayerEvents(); }
    void OnGameEvent(const GameEventMessage& message) override;

    // Asks the preview to place the held item ("StartUse").
    void ConfirmPlacement();

protected:
    void OnInit() override;
    void OnActivate() override;
    void OnDeactivate() override;
    // After the preview reported a placement.
    virtual void OnPlaced() {}

private:
    std::unique_ptr<HeldItemState> m_placing;
    HeldPreview<Preview> m_preview;
};

#define GAME_PLACEMENT_TRAITS(Name, PreviewClass, Mode, Rotates, PlacerMode)  \
    struct Name##PlacementTraits {                                            \
        using Preview = PreviewClass;                                         \
        using State = class Name##PlacingState;                               \
        static constexpr PlayerControlsMode kMode = PlayerControlsMode::Mode; \
        static constexpr bool kRotates = Rotates;                             \
        static constexpr bool kPlacerMode = PlacerMode;                       \
    }

GAME_PLACEMENT_TRAITS(Furniture, FurnitureItemPlacementTemplate, ConstructionItem, true, false);
GAME_PLACEMENT_TRAITS(WallFurniture, WallFurnitureItemPlacementTemplate, ConstructionItem, true,
                      false);
GAME_PLACEMENT_TRAITS(InteriorPlacer, InteriorPlacerItemPlacementTemplate, InteriorPlacerItem,
                      false, true);
GAME_PLACEMENT_TRAITS(Ceiling, CeilingItemPlacementTemplate, ConstructionItem, true, false);
GAME_PLACEMENT_TRAITS(SurfacePlacing, SurfacePlacingItemPlacementTemplate, ConstructionItem, true,
                      false);
GAME_PLACEMENT_TRAITS(Backyard, BackyardItemPlacementTemplate, ConstructionItem, true, false);
#undef GAME_PLACEMENT_TRAITS

// "furniture_item_controller": after a successful placement of an item whose furniture block
// says "single_place", "SelectEmptyHands" on InventoryEvents empties the hands.
class FurnitureHeldItemController final
    : public PlacementHeldItemController<FurniturePlacementTraits> {
protected:
    void OnPlaced() override;
};
// "wall_furniture_item_controller".
class WallFurnitureHeldItemController final
    : public PlacementHeldItemController<WallFurniturePlacementTraits> {};
// "interior_placer_item_controller": doors and windows. On activation "selected_placer_mode"
// with the item's placer type tells the empty slots of that type to take the aim;
// "deselected_placer_mode" ends that on deactivation.
class InteriorPlacerHeldItemController final
    : public PlacementHeldItemController<InteriorPlacerPlacementTraits> {};
// "ceiling_item_controller".
class CeilingHeldItemController final : public PlacementHeldItemController<CeilingPlacementTraits> {
};
// "surface_placing_item_controller".
class SurfacePlacingHeldItemController final
    : public PlacementHeldItemController<SurfacePlacingPlacementTraits> {};
// "backyard_item_controller".
class BackyardHeldItemController final
    : public PlacementHeldItemController<BackyardPlacementTraits> {};

// Each kind's state base and its one state.
#define GAME_PLACING_STATES(Name)                                                    \
    class Name##HeldItemState : public PlacingHeldItemState<Name##PlacementTraits> { \
    public:                                                                          \
        using PlacingHeldItemState::PlacingHeldItemState;                            \
    };                                                                               \
    class Name##PlacingState final : public Name##HeldItemState {                    \
    public:                                                                          \
        using Name##HeldItemState::Name##HeldItemState;                              \
    }

GAME_PLACING_STATES(Furniture);
GAME_PLACING_STATES(WallFurniture);
GAME_PLACING_STATES(InteriorPlacer);
GAME_PLACING_STATES(Ceiling);
GAME_PLACING_STATES(SurfacePlacing);
GAME_PLACING_STATES(Backyard);
#undef GAME_PLACING_STATES

}  // namespace game
