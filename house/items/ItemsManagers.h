#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ai/ResponseCurves.h"
#include "core/flow/GameModules.h"
#include "core/save/SaveLoadManager.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "house/items/InteriorPlacer.h"
#include "house/items/PlacedItems.h"

// The five item managers of a location: four list managers, one per kind of placed item that
// stands in rooms (furniture, wall furniture, ceiling items, surface-placing items), and the
// interior placer manager, which keeps the scene's door and window slots. Each stores one record
// per location through the scene saver and answers the comfort and value its items add to the
// house and how many of an item stand in a room.
//
// Saves are never lost: a stored record that can't be read or parsed is kept byte for byte by
// the saver, reported, and never written by this manager (its items are not restored and the
// level goes on). Records naming an item the catalogue does not know, or whose resource object
// can't be made, stay in the record and are written back unchanged.
//
// The list managers hold their items weakly: an item destroyed without its removal message
// drops out of every count and of the next save.

namespace game {

// What every manager does with its stored record.
class ItemsManagerBase : public engine::Component,
                         public ILevelItemsManager,
                         public ISaveableSceneComponent,
                         public IGameEventListener {
public:
    bool IsDirty() const override { return m_dirty && m_usable; }
    void SetDirty(bool dirty) override { m_dirty = dirty && m_usable; }
    // False once its stored record proved unreadable: it is then never written.
    bool RecordUsable() const { return m_usable; }

protected:
    void Register();
    void Unregister();
    // The saver of the current runtime, or nullptr.
    static SceneComponentSaver* Saver();
    // The stored record could not be used: reported once, never written.
    void MarkUnusable();
    static void ReportDamaged();

private:
    bool m_dirty = false;
    bool m_usable = true;
    bool m_registered = false;
};

// Names a list manager's kind: Item, ListModel, Message, kChannel, kKey and Controller(message).
template <class Traits>
class PlacedItemsManager : public ItemsManagerBase {
public:
    using Item = typename Traits::Item;

    // Builds the duplicate curve, subscribes to its channel and registers with the saver.
    void Init() override;
    // Restores the stored items of the location; no event is sent. A location without a record
    // marks the manager dirty, so that its first save writes one.
    void Load() override;
    void Teardown() override;

    void AddItem(Item* item);
    void RemoveItem(Item* item);
    // Adds every item's shop price to value and, per distinct item, its comfort weighted by the
    // duplicate curve of how often it is repeated.
    void AddComfortAndValue(float& comfort, int& value) const;
    // Items standing in the room with that id whose item is the same as item.
    int CountInRoom(const ItemBase& item, std::string_view roomId) const;
    // The live items, in the order they were added.
    std::vector<Item*> Items() const;

    std::string SaveKey() const override { return std::string(Traits::kKey); }
    std::string Serialize() override;
    void OnGameEvent(const GameEventMessage& message) override;

private:
    std::vector<engine::Handle<Item>> m_items;
    ResponseCurve2VariantC m_duplicateCurve{0.0f, 1.0f, 1.0f, 0.5f, -0.539f};
    std::optional<typename Traits::ListModel> m_record;
};

struct FurnitureManagerTraits {
    using Item = FurnitureItemPlacedController;
    using ListModel = FurnitureItemsSaveModel;
    using Message = FurnitureUpdateMessage;
    static constexpr GameEventChannel kChannel = GameEventChannel::FurnitureUpdateEvents;
    static constexpr std::string_view kKey = "furniture_items_manager";
    static Item* Controller(const Message& message) { return message.FurnitureController; }
};

struct WallFurnitureManagerTraits {
    using Item = WallFurnitureItemPlacedController;
    using ListModel = WallFurnitureItemsSaveModel;
    using Message = WallFurnitureUpdateMessage;
    static constexpr GameEventChannel kChannel = GameEventChannel::WallFurnitureUpdateEvents;
    static constexpr std::string_view kKey = "wall_furniture_items_manager";
    static Item* Controller(const Message& message) { return message.WallFurnitureController; }
};

struct CeilingManagerTraits {
    using Item = CeilingItemPlacedController;
    using ListModel = CeilingItemsSaveModel;
    using Message = CeilingItemUpdateMessage;
    static constexpr GameEventChannel kChannel = GameEventChannel::CeilingItemUpdateEvents;
    static constexpr std::string_view kKey = "ceiling_items_manager";
    static Item* Controller(const Message& message) { return message.CeilingItemPlacedController; }
};

struct SurfacePlacingManagerTraits {
    using Item = SurfacePlacingItemPlacedController;
    using ListModel = SurfacePlacingItemsSaveModel;
    using Message = SurfacePlacingUpdateMessage;
    static constexpr GameEventChannel kChannel = GameEventChannel::SurfacePlacingUpdateEvents;
    static constexpr std::string_view kKey = "surface_placing_items_manager";
    static Item* Controller(const Message& message) {
        return message.SurfacePlacingItemPlacedController;
    }
};

extern template class PlacedItemsManager<FurnitureManagerTraits>;
extern template class PlacedItemsManager<WallFurnitureManagerTraits>;
extern template class PlacedItemsManager<CeilingManagerTraits>;
extern template class PlacedItemsManager<SurfacePlacingManagerTraits>;

// The name of the game root's current location; empty without one.
std::string CurrentLocationName();

class FurnitureItemsManager : public PlacedItemsManager<FurnitureManagerTraits> {
public:
    static std::string GetCurrentLocationName() { return CurrentLocationName(); }
};
class WallFurnitureItemsManager : public PlacedItemsManager<WallFurnitureManagerTraits> {};
class CeilingItemsManager : public PlacedItemsManager<CeilingManagerTraits> {};
class SurfacePlacingItemsManager : public PlacedItemsManager<SurfacePlacingManagerTraits> {
public:
    static std::string GetCurrentLocationName() { return CurrentLocationName(); }
};

// Keeps every active door and window slot of the scene, found once in Init.
class InteriorPlacerItemsManager : public ItemsManagerBase {
public:
    void Init() override;
    // Loads each slot's record, or resets the slot when it has none (dirty without a record).
    void Load() override;
    void Teardown() override;

    // Per filled slot: its item's shop price and comfort (no duplicate curve).
    void AddComfortAndValue(float& comfort, int& value) const;
    int CountInRoom(const ItemBase& item, std::string_view roomId) const;
    std::vector<InteriorPlacer*> Placers() const;

    std::string SaveKey() const override { return "interior_placer_items_manager"; }
    std::string Serialize() override;
    // "placed_object", "removed_object" and "room_initialized" set dirty.
    void OnGameEvent(const GameEventMessage& message) override;

private:
    std::vector<engine::Handle<InteriorPlacer>> m_placers;
    std::optional<InteriorPlacerItemsSaveModel> m_record;
};

// Registers the placed items, the slots and the five managers under their type names.
void RegisterItemComponents();

}  // namespace game
