#pragma once

#include <memory>
#include <string>

#include "core/events/GameEvents.h"
#include "engine/Json.h"
#include "player/inventory/ItemSlot.h"

namespace game {

// {"MopSlot", "PdaSlot", "PaintRollerSlot", "PuttyKnifeSlot"}, each a slot record. A missing
// key reads as an empty slot record.
struct ItemsEquipmentSaveModel {
    ItemsEquipmentSaveModel() = default;
    explicit ItemsEquipmentSaveModel(const engine::Json& json);
    engine::Json ToJson() const;

    ItemSlotSaveModel MopSlot;
    ItemSlotSaveModel PdaSlot;
    ItemSlotSaveModel PaintRollerSlot;
    ItemSlotSaveModel PuttyKnifeSlot;
};

// The player record's "PlayerInventory": {"ItemsEquipmentSaveModel": equipment record}.
struct PlayerInventorySaveModel {
    PlayerInventorySaveModel() = default;
    explicit PlayerInventorySaveModel(const engine::Json& json);
    engine::Json ToJson() const;

    ItemsEquipmentSaveModel ItemsEquipment;
};

// The player's fixed slots, one per hand tool plus one for an item to be placed. It answers the
// selections on InventoryEvents by raising "PrimarySlot" on ItemSlotSelected with the chosen
// slot (an ItemSlot*, nullptr for empty hands), dispatched at once.
class ItemsEquipment : public engine::Trackable,
                       public IBroadcastListener,
                       public IGameEventListener {
public:
    static constexpr const char* kPrimarySlot = "PrimarySlot";

    // A new game: every tool slot with its default item.
    ItemsEquipment();
    // The four saved slots from the record; the others get their defaults.
    explicit ItemsEquipment(const ItemsEquipmentSaveModel& record);
    ~ItemsEquipment() override;
    ItemsEquipment(const ItemsEquipment&) = delete;
    ItemsEquipment& operator=(const ItemsEquipment&) = delete;

    void OnBroadcast(IEventBroadcaster*, std::string_view, const EventPayload&) override {}
    void OnGameEvent(const GameEventMessage& message) override;

    ItemsEquipmentSaveModel ToSaveModel() const;

    ItemSlot& MopSlot() { return *m_mop; }
    ItemSlot& ShopItemSlot() { return *m_shopItem; }
    ItemSlot& PdaSlot() { return *m_pda; }
    ItemSlot& PaintRollerSlot() { return *m_paintRoller; }
    ItemSlot& SaleTerminalSlot() { return *m_saleTerminal; }
    ItemSlot& PuttyKnifeSlot() { return *m_puttyKnife; }
    ItemSlot& VacuumCleanerSlot() { return *m_vacuumCleaner; }
    ItemSlot& GrassTrimmerSlot() { return *m_grassTrimmer; }
    ItemSlot& RakeSlot() { return *m_rake; }

private:
    void BuildCommonSlots();
    void RaisePrimarySlot(ItemSlot* slot);

    std::unique_ptr<ItemSlot> m_mop;
    std::unique_ptr<ItemSlot> m_shopItem;
    std::unique_ptr<ItemSlot> m_pda;
    std::unique_ptr<ItemSlot> m_paintRoller;
    std::unique_ptr<ItemSlot> m_saleTerminal;
    std::unique_ptr<ItemSlot> m_puttyKnife;
    std::unique_ptr<ItemSlot> m_vacuumCleaner;
    std::unique_ptr<ItemSlot> m_grassTrimmer;
    std::unique_ptr<ItemSlot> m_rake;
};

// The equipment of the player entity; empty until a new game or a load fills it.
class PlayerInventory {
public:
    void CreateNew() { m_equipment = std::make_unique<ItemsEquipment>(); }
    void Load(const PlayerInventorySaveModel& record) {
        m_equipment = std::make_unique<ItemsEquipment>(record.ItemsEquipment);
    }
    PlayerInventorySaveModel ToSaveModel() const;
    ItemsEquipment* Equipment() const { return m_equipment.get(); }

private:
    std::unique_ptr<ItemsEquipment> m_equipment;
};

class InventoryController {
public:
    void NewGame() { m_inventory.CreateNew(); }
    void Load(const PlayerInventorySaveModel& record) { m_inventory.Load(record); }
    PlayerInventory& Inventory() { return m_inventory; }

private:
    PlayerInventory m_inventory;
};

}  // namespace game
