/*
 * Decides which held-item kind the hands use and owns all the kinds. Init subscribes to slot and
 * move events, builds the registry, pairs each kind with its view by key and starts with empty
 * hands. A selected slot goes through Equip, which turns the item's controller type into a kind,
 * while a move message hands its item straight to a mover kind. Both paths end in SwitchTo, which
 * deactivates the old kind before activating the new one. Dispose ends the subscriptions and then
 * the kinds.
 */
#include "player/held/PlayerEquipmentViewController.h"

#include "core/flow/LevelManager.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "player/handtools/HandToolKinds.h"
#include "player/held/EmptyHandsHeldItemController.h"
#include "player/held/EmptyHandsToolController.h"
#include "player/held/HeldItemController.h"
#include "player/held/HeldItemView.h"
#include "player/held/PdaHandItem.h"
#include "player/held/PdaHeldItemController.h"
#include "player/inventory/ItemSlot.h"
#include "player/inventory/ItemsEquipment.h"
#include "player/placing/MovingHeldItems.h"
#include "player/view/PlayerView.h"

namespace game {

namespace {

// T needs a default constructor. The lambda builds a new controller on each call, so BuildRegistry
// can run again without reusing old kinds.
template <class T>
HeldItemKind Kind(const char* key) {
    return {key, [] { return std::make_unique<T>(); }};
}

}  // namespace

std::vector<HeldItemKind> PlayerEquipmentViewController::GameKinds() {
    return {
        Kind<EmptyHandsHeldItemController>(kEmptyHandsKey),
        Kind<MopHeldItemController>(MopHeldItemController::kKey),
        Kind<VacuumCleanerHeldItemController>(VacuumCleanerHeldItemController::kKey),
        Kind<FurnitureHeldItemController>("furniture_item_controller"),
        Kind<MoveFurnitureHeldItemController>("move_furniture_item_controller"),
        Kind<WallFurnitureHeldItemController>("wall_furniture_item_controller"),
        Kind<MoveWallFurnitureHeldItemController>("move_wall_furniture_item_controller"),
        Kind<InteriorPlacerHeldItemController>("interior_placer_item_controller"),
        Kind<PaintRollerHeldItemController>(PaintRollerHeldItemController::kKey),
        Kind<PdaHeldItemController>("pda_item_controller"),
        Kind<SaleTerminalHeldItemController>(SaleTerminalHeldItemController::kKey),
        Kind<PuttyKnifeHeldItemController>(PuttyKnifeHeldItemController::kKey),
        Kind<WallpaperHeldItemController>(WallpaperHeldItemController::kKey),
        Kind<TileHeldItemController>(TileHeldItemController::kKey),
        Kind<CeilingHeldItemController>("ceiling_item_controller"),
        Kind<MoveCeilingHeldItemController>("move_ceiling_item_controller"),
        Kind<SurfacePlacingHeldItemController>("surface_placing_item_controller"),
        Kind<MoveSurfacePlacingHeldItemController>("move_surface_placing_item_controller"),
        Kind<GrassTrimmerHeldItemController>(GrassTrimmerHeldItemController::kKey),
        Kind<RakeHeldItemController>(RakeHeldItemController::kKey),
        Kind<BackyardHeldItemController>("backyard_item_controller"),
        Kind<MoveBackyardHeldItemController>("move_backyard_item_controller"),
    };
}

// Pairs a move message's name with the key of the kind that carries it out. Each key must also be
// registered in GameKinds with a kind that implements IHeldItemMover, or OnMoveMessage logs an
// error and leaves the hands as they are.
const std::vector<std::pair<std::string_view, std::string_view>>&
PlayerEquipmentViewController::MoveMessages() {
    static const std::vector<std::pair<std::string_view, std::string_view>> messages = {
        {"MoveFurniture", "move_furniture_item_controller"},
        {"MoveWallFurniture", "move_wall_furniture_item_controller"},
        {"MoveCeilingItem", "move_ceiling_item_controller"},
        {"MoveSurfacePlacingItem", "move_surface_placing_item_controller"},
        {"MoveBackyardItem", "move_backyard_item_controller"},
    };
    return messages;
}

PlayerEquipmentViewController::PlayerEquipmentViewController() : m_kinds(GameKinds()) {}

PlayerEquipmentViewController::~PlayerEquipmentViewController() = default;

// Call it before Init, which passes the pool on to the kinds. The flag records that a pool was
// chosen, so a null pool given here also counts and Init does not ask the level for one.
void PlayerEquipmentViewController::SetObjectPool(ObjectPoolController* pool) {
    m_pool = pool;
    m_poolSet = true;
}

void PlayerEquipmentViewController::Init(PlayerView& player) {
    m_player.Reset(&player);
    if (!m_poolSet) {
        const LevelManager* level = LevelManager::Instance();
        m_pool = level != nullptr ? level->ObjectPoolController() : nullptr;
    }
    Subscribe();
    BuildRegistry();
    // Needs the finished registry: the null item resolves to the empty-hands kind, which must
    // already be bound to its view.
    Equip(InventoryItem::Null());
}

void PlayerEquipmentViewController::Subscribe() {
    GameEventsManager& events = GameEventsManager::Instance();
    events.Subscribe(GameEventChannel::ItemSlotSelected, this);
    events.Subscribe(GameEventChannel::CustomItemControllerEvents, this);
    m_subscribed = true;
}

void PlayerEquipmentViewController::Unsubscribe() {
    if (!m_subscribed) {
        return;
    }
    GameEventsManager& events = GameEventsManager::Instance();
    events.Unsubscribe(GameEventChannel::ItemSlotSelected, this);
    events.Unsubscribe(GameEventChannel::CustomItemControllerEvents, this);
    m_subscribed = false;
}

// Keeps keys unique. A second controller for a key destroys the first and takes over its position:
// putting a, b and then a again leaves the order a, b with the new controller under a.
void PlayerEquipmentViewController::Put(const std::string& key,
                                        std::unique_ptr<HeldItemController> controller) {
    for (auto& [existing, kept] : m_registry) {
        if (existing == key) {
            kept = std::move(controller);
            return;
        }
    }
    m_registry.emplace_back(key, std::move(controller));
}

void PlayerEquipmentViewController::BuildRegistry() {
    // Only the views active now are found; every one found is hidden below.
    const std::vector<HeldItemView*> views = Object().GetComponentsInChildren<HeldItemView>(false);
    // Cleared before the registry, because clearing the registry destroys the controller this
    // pointer refers to.
    m_active = nullptr;
    m_registry.clear();
    for (const HeldItemKind& kind : m_kinds) {
        if (kind.create) {
            Put(kind.key, kind.create());
        }
    }
    for (HeldItemView* view : views) {
        // A view whose key matches no kind is not bound to one, but it is still cached and hidden
        // like the rest. A kind that no view names stays uninitialised, and SwitchTo replaces it
        // with the empty hands.
        if (HeldItemController* controller = Find(view->ItemControllerType)) {
            controller->Init(*view, m_player.Get(), m_pool);
        }
        // Runs after Init, so a kind's OnInit cannot count on this call having set the animator
        // yet.
        view->CacheAnimationController();
        view->Object().SetActive(false);
    }
}

// The registry keeps ownership of the result. The pointer ends with the next BuildRegistry or with
// a Put under the same key.
HeldItemController* PlayerEquipmentViewController::Find(std::string_view key) const {
    for (const auto& [existing, controller] : m_registry) {
        if (existing == key) {
            return controller.get();
        }
    }
    return nullptr;
}

std::vector<std::string> PlayerEquipmentViewController::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(m_registry.size());
    for (const auto& entry : m_registry) {
        keys.push_back(entry.first);
    }
    return keys;
}

void PlayerEquipmentViewController::Equip(const InventoryItemPtr& item) {
    const InventoryItemPtr& held = item != nullptr ? item : InventoryItem::Null();
    HeldItemController* controller = nullptr;
    if (!held->IsNull()) {
        const std::optional<std::string>& type = held->Item().BaseProperties().ItemControllerType;
        // For example, "pda_item_controller" finds the tablet kind. A type that is absent, empty
        // or unknown leaves controller null, and the empty hands then receive the same item.
        if (type && !type->empty()) {
            controller = Find(*type);
        }
    }
    if (controller == nullptr) {
        controller = Find(kEmptyHandsKey);
    }
    if (controller == nullptr) {
        engine::Log::Error(std::string(kEmptyHandsKey) + " not exist");
        return;
    }
    SwitchTo(*controller, held);
}

void PlayerEquipmentViewController::SwitchTo(HeldItemController& controller,
                                             const InventoryItemPtr& item) {
    HeldItemController* target = &controller;
    if (!target->HasView()) {
        // A kind without its view in the player's hands can't be shown: the empty hands hold
        // the item instead.
        engine::Log::Warning("A held item kind has no view; the empty hands take over");
        target = Find(kEmptyHandsKey);
        if (target != nullptr && !target->HasView()) {
            engine::Log::Error("The empty hands have no view");
            target = nullptr;
        }
    }
    // Numbers this switch so that a nested one can be noticed. If m_switches was 4, serial is 5;
    // should Deactivate lead to another SwitchTo, the counter becomes 6, and this call sees 5 != 6
    // and stops without activating its own target.
    const unsigned serial = ++m_switches;
    if (HeldItemController* previous = m_active) {
        // Cleared before Deactivate, so a nested switch finds no active kind and does not
        // deactivate this one a second time.
        m_active = nullptr;
        previous->Deactivate();
    }
    // A switch made while the previous kind was leaving has already chosen the new one.
    if (serial != m_switches || target == nullptr) {
        return;
    }
    // Set before Activate, so a switch made during activation finds this kind and deactivates it.
    m_active = target;
    target->Activate(item);
}

void PlayerEquipmentViewController::Tick(float dt) {
    if (HeldItemController* active = m_active) {
        active->Tick(dt);
    }
}

void PlayerEquipmentViewController::Dispose() {
    // Comes first, so slot and move events raised while the kinds shut down no longer reach this
    // object and equip something.
    Unsubscribe();
    for (const auto& entry : m_registry) {
        entry.second->OnDispose();
    }
    // The active kind is deactivated only after every OnDispose, so its OnDispose still finds the
    // tool view it holds; the tablet uses this to close its panel.
    if (HeldItemController* active = m_active) {
        m_active = nullptr;
        ++m_switches;
        active->Deactivate();
    }
}

void PlayerEquipmentViewController::OnGameEvent(const GameEventMessage& message) {
    switch (message.MessageType) {
        case GameEventChannel::ItemSlotSelected: {
            // The payload must hold exactly an ItemSlot*. A slot equips its placed item; a null
            // slot pointer or no payload gives empty hands silently; a payload of another type
            // gives them with a warning.
            ItemSlot* const* slot = EventPayloadAs<ItemSlot*>(message.CustomData);
            if (slot != nullptr && *slot != nullptr) {
                Equip((*slot)->PlacedItem());
                return;
            }
            if (slot == nullptr && message.CustomData.has_value()) {
                engine::Log::Warning("The selected slot is not an item slot; empty hands");
            }
            Equip(InventoryItem::Null());
            return;
        }
        case GameEventChannel::CustomItemControllerEvents:
            OnMoveMessage(message);
            return;
        default:
            return;
    }
}

void PlayerEquipmentViewController::OnMoveMessage(const GameEventMessage& message) {
    // A message without a name becomes an empty string, which equals none of the move names, so it
    // is ignored without a log entry, as is an unknown name.
    const std::string name = message.MessageName.value_or(std::string());
    for (const auto& [moveName, key] : MoveMessages()) {
        if (name != moveName) {
            continue;
        }
        HeldItemController* controller = Find(key);
        // The cast of a null controller is null too, so one check covers both an unregistered key
        // and a kind that cannot move items.
        auto* mover = dynamic_cast<IHeldItemMover*>(controller);
        if (mover == nullptr) {
            engine::Log::Error(std::string(key) + " not exist");
            return;
        }
        // Done before the switch, so the kind already has its item when Activate runs. A refused
        // payload returns here and the current kind stays in the hands.
        if (!mover->SetMovedItem(message.CustomData)) {
            engine::Log::Error(name + " does not carry the item to move");
            return;
        }
        // The kind is activated with the null item, since what it moves was handed over through
        // SetMovedItem rather than taken from a slot.
        SwitchTo(*controller, InventoryItem::Null());
        return;
    }
}

// Covers only components attached to scene objects. Held-item kinds are not components;
// BuildRegistry creates them from the kinds list.
void RegisterHeldItemComponents() {
    engine::ComponentRegistry::Register<PlayerEquipmentViewController>(
        "PlayerEquipmentViewController");
    engine::ComponentRegistry::Register<HeldItemView>("HeldItemView");
    engine::ComponentRegistry::Register<EmptyHandsToolController>("EmptyHandsToolController");
    engine::ComponentRegistry::Register<PdaHandItem>("PdaHandItem");
    RegisterHandToolComponents();
}

}  // namespace game
