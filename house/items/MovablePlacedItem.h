#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/data/ItemTemplates.h"
#include "core/util/MaterialLink.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "house/interaction/InteractionContract.h"

// The part shared by the five movable placed items (furniture, wall furniture, ceiling items,
// surface-placing items, backyard items): the catalogue item it stands for, hold-to-move with the
// bare hands, move mode and the sale price.
//
// Holding the item with the hands for one second (BeginInteract, UpdateInteract, then
// CompleteInteract) enters move mode: the item and every object below it go to layer 2, which
// interaction and placement queries leave out, its MaterialsToColor are tinted green, and the
// kind's move message goes out on CustomItemControllerEvents with the item as payload. The item
// stays where it is until its kind's MoveTo puts it at a new spot or ExitMoveMode ends the move;
// both give every object the layer it had when the move began (a child on its own layer, such as
// a lawn blocker on 12 or a trigger on 2, keeps it) and put the cached materials back.

namespace game {

// The stage of its placed item that an add-on component hears of.
enum class PlacedItemStage { Placed, Moved, Loaded, Removed };

class MovablePlacedItem : public engine::Component, public IInteractiveObject, public ISaleObject {
public:
    static constexpr float kHoldTime = 1.0f;  // Seconds the hands hold before move mode.
    static constexpr int kMoveLayer = 2;      // Left out of interaction and placement queries.
    static constexpr float kSalePriceFactor = 0.8f;

    // Material slots tinted in move mode; may be empty. Read from "MaterialsToColor": a list of
    // {"Renderer": path from the item's root (empty: the root), "Index": slot}.
    std::vector<MaterialLink> MaterialsToColor;
    engine::Color MoveTint{0.0f, 1.0f, 0.0f, 1.0f};

    const ItemBase& MainItem() const { return *m_mainItem; }
    void SetMainItem(const ItemBase& item) { m_mainItem = &item; }
    bool IsFree() const { return m_isFree; }
    bool InMoveMode() const { return m_moveMode; }
    // The item's own transform, taken at set-up.
    engine::Transform& CachedTransform() const { return GetTransform(); }

    // Leaves move mode without moving; nothing outside move mode.
    void ExitMoveMode();

    InteractionToolFlags InteractiveType() const override;
    std::string GetHint(InteractionToolFlags tool) const override;
    void BeginInteract(float coefficient, InteractionToolFlags tool, const ItemBase* item) override;
    // Enters move mode, whatever the hold timer shows.
    void CompleteInteract() override;
    void CancelInteract() override {}
    // 1 minus the hold time left; not clamped, so it passes 1 once the second has been held.
    float UpdateInteract(float dt) override;

    // 0 when free or for the null template; else the shop price times 0.8, halves to even.
    int Price() const override;

    void Awake() override;
    void ReadFields(const engine::Json& fields) override;

protected:
    // The kind's message on CustomItemControllerEvents ("MoveFurniture", ...).
    virtual std::string_view MoveMessage() const = 0;
    // Collects the kind's add-on components of the item's own object and calls their Init.
    virtual void CollectAddOns() = 0;
    virtual void NotifyAddOns(PlacedItemStage stage) = 0;

    // Set-up shared by Init and Load: caches the materials, collects the add-ons.
    void SetUp();
    void SetFree(bool isFree) { m_isFree = isFree; }
    // Puts the item at a world position and Euler angles (degrees).
    void SetPose(const engine::Vector3& position, const engine::Vector3& eulerAngles);

private:
    const ItemBase* m_mainItem = &ItemBase::NullTemplate();
    float m_holdTimer = 0.0f;
    bool m_moveMode = false;
    bool m_isFree = false;
    // Each object's layer when the move began, restored when it ends.
    std::vector<std::pair<engine::Handle<engine::SceneObject>, int>> m_movedLayers;
    std::vector<std::pair<std::string, int>> m_materialPaths;
};

// The add-on interface of a placed-item kind, its five calls in order of the item's life.
template <class Controller>
class IPlacedItemComponent {
public:
    virtual ~IPlacedItemComponent() = default;
    virtual void Init(Controller& controller) = 0;
    virtual void OnPlaced() = 0;
    virtual void OnMoved() = 0;
    virtual void OnLoaded() = 0;
    // The item was sold and is about to be destroyed.
    virtual void OnRemoved() = 0;
};

// Calls the add-on's call for a stage.
template <class AddOn>
void NotifyAddOn(AddOn& addOn, PlacedItemStage stage) {
    switch (stage) {
        case PlacedItemStage::Placed:
            addOn.OnPlaced();
            break;
        case PlacedItemStage::Moved:
            addOn.OnMoved();
            break;
        case PlacedItemStage::Loaded:
            addOn.OnLoaded();
            break;
        case PlacedItemStage::Removed:
            addOn.OnRemoved();
            break;
    }
}

// Calls fn on every add-on still alive, in order. The walk is over a copy of the list, so an
// add-on that is destroyed or that changes the list during the walk can't make it leave its
// bounds; destroyed add-ons are skipped.
template <class AddOn, class Fn>
void ForEachLiveAddOn(const std::vector<engine::Handle<AddOn>>& addOns, Fn fn) {
    const std::vector<engine::Handle<AddOn>> walk = addOns;
    for (const engine::Handle<AddOn>& addOn : walk) {
        if (AddOn* live = addOn.Get()) {
            fn(*live);
        }
    }
}

}  // namespace game
