/*
 * Holds the player's tool slots, converts them to and from a save record, and answers tool
 * selections from the event bus. Both constructors create part of the slots themselves and then
 * call BuildCommonSlots, which creates the rest and subscribes to the bus. From then on
 * OnGameEvent maps a message name to a slot, and RaisePrimarySlot sends that slot out on another
 * channel. The record covers the mop, PDA, paint roller and putty knife; the other slots start
 * afresh with each new object.
 */
#include "player/inventory/ItemsEquipment.h"

#include <array>
#include <utility>

#include "engine/Log.h"

namespace game {

namespace {

// A value that is not an object has no keys to search, so it gives the same empty record as a
// missing key.
ItemSlotSaveModel ReadSlot(const engine::Json& json, const char* key) {
    if (!json.is_object()) {
        return {};
    }
    const auto found = json.find(key);
    return found != json.end() ? ItemSlotSaveModel(*found) : ItemSlotSaveModel();
}

// A slot holding a new item of that name, amount 1 and condition 1.
std::unique_ptr<ItemSlot> DefaultSlot(std::string_view name) {
    auto slot = std::make_unique<ItemSlot>();
    const ItemBase& item = ItemTemplatesProvider::Instance().GetItem(name);
    slot->SetItem(InventoryItemFactory::Instance().CreateItem(item, 1, 1.0f));
    return slot;
}

// An empty record does not fall back to DefaultSlot: a tool missing from the save loads as an
// empty slot, not as its level 1 item.
std::unique_ptr<ItemSlot> SavedSlot(const ItemSlotSaveModel& record) {
    return std::make_unique<ItemSlot>(&record);
}

}  // namespace

// --- Records ---------------------------------------------------------------------------------

ItemsEquipmentSaveModel::ItemsEquipmentSaveModel(const engine::Json& json)
    : MopSlot(ReadSlot(json, "MopSlot")),
      PdaSlot(ReadSlot(json, "PdaSlot")),
      PaintRollerSlot(ReadSlot(json, "PaintRollerSlot")),
      PuttyKnifeSlot(ReadSlot(json, "PuttyKnifeSlot")) {}

engine::Json ItemsEquipmentSaveModel::ToJson() const {
    engine::Json json = engine::Json::object();
    json["MopSlot"] = MopSlot.ToJson();
    json["PdaSlot"] = PdaSlot.ToJson();
    json["PaintRollerSlot"] = PaintRollerSlot.ToJson();
    json["PuttyKnifeSlot"] = PuttyKnifeSlot.ToJson();
    return json;
}

// The fallback is a static object so that both arms of the conditional are lvalues of one type and
// the found subtree is passed on by reference, not copied. Without the key, each of the four slots
// reads as empty.
PlayerInventorySaveModel::PlayerInventorySaveModel(const engine::Json& json) {
    static const engine::Json empty = engine::Json::object();
    const auto found = json.is_object() ? json.find("ItemsEquipmentSaveModel") : json.end();
    ItemsEquipment =
        ItemsEquipmentSaveModel(json.is_object() && found != json.end() ? *found : empty);
}

engine::Json PlayerInventorySaveModel::ToJson() const {
    engine::Json json = engine::Json::object();
    json["ItemsEquipmentSaveModel"] = ItemsEquipment.ToJson();
    return json;
}

// --- Equipment -------------------------------------------------------------------------------

ItemsEquipment::ItemsEquipment()
    : m_mop(DefaultSlot("mop_level_1")),
      m_pda(DefaultSlot("player_pda")),
      m_paintRoller(DefaultSlot("paint_roller_level_1")),
      m_puttyKnife(DefaultSlot("putty_knife")),
      m_vacuumCleaner(DefaultSlot("vacuum_cleaner_level_1")) {
    BuildCommonSlots();
}

ItemsEquipment::ItemsEquipment(const ItemsEquipmentSaveModel& record)
    : m_mop(SavedSlot(record.MopSlot)),
      m_pda(SavedSlot(record.PdaSlot)),
      m_paintRoller(SavedSlot(record.PaintRollerSlot)),
      m_puttyKnife(SavedSlot(record.PuttyKnifeSlot)),
      m_vacuumCleaner(DefaultSlot("vacuum_cleaner_level_1")) {
    BuildCommonSlots();
}

// The bus holds its listeners weakly: a destroyed equipment drops out of it by itself, also when
// the runtime and its bus are being torn down.
ItemsEquipment::~ItemsEquipment() = default;

void ItemsEquipment::BuildCommonSlots() {
    m_shopItem = std::make_unique<ItemSlot>();
    m_saleTerminal = DefaultSlot("sale_terminal");
    m_grassTrimmer = DefaultSlot("grass_trimmer");
    m_rake = DefaultSlot("rake");
    // Subscribing comes last because OnGameEvent dereferences the slots; a message must not arrive
    // before they exist.
    GameEventsManager::Instance().Subscribe(GameEventChannel::InventoryEvents, this);
}

// Messages without a name are dropped before the name is dereferenced, and a name that matches no
// selection ends without effect.
void ItemsEquipment::OnGameEvent(const GameEventMessage& message) {
    if (message.MessageType != GameEventChannel::InventoryEvents || !message.MessageName) {
        return;
    }
    const std::string& name = *message.MessageName;
    if (name == "SelectEmptyHands") {
        RaisePrimarySlot(nullptr);
        return;
    }
    if (name == "SelectShopItem") {
        // The payload must hold an InventoryItemPtr that is not null. Otherwise the slot keeps its
        // former item and no selection is raised.
        const InventoryItemPtr* item = EventPayloadAs<InventoryItemPtr>(message.CustomData);
        if (item == nullptr || *item == nullptr) {
            engine::Log::Error("SelectShopItem needs an inventory item");
            return;
        }
        // The item goes in before the slot is raised, so receivers already find it there.
        m_shopItem->SetItem(*item);
        RaisePrimarySlot(m_shopItem.get());
        return;
    }
    // The array size must equal the number of entries. With fewer, the rest would be null names,
    // and comparing a string with a null pointer is undefined behaviour.
    const std::array<std::pair<const char*, ItemSlot*>, 8> selections = {{
        {"SelectMop", m_mop.get()},
        {"SelectPda", m_pda.get()},
        {"SelectPaintRoller", m_paintRoller.get()},
        {"SelectSaleTerminal", m_saleTerminal.get()},
        {"SelectPuttyKnife", m_puttyKnife.get()},
        {"SelectVacuumCleaner", m_vacuumCleaner.get()},
        {"SelectGrassTrimmer", m_grassTrimmer.get()},
        {"SelectRake", m_rake.get()},
    }};
    for (const auto& [selection, slot] : selections) {
        if (name == selection) {
            RaisePrimarySlot(slot);
            return;
        }
    }
}

// Empty hands travel as an empty payload, not as a stored null pointer. A slot travels as a
// borrowed pointer that dies with this equipment, for example when PlayerInventory loads another
// record.
void ItemsEquipment::RaisePrimarySlot(ItemSlot* slot) {
    GameEventsManager::Instance().Dispatch(
        GameEventChannel::ItemSlotSelected,
        GameEventMessage(GameEventChannel::ItemSlotSelected, kPrimarySlot,
                         slot != nullptr ? EventPayload(slot) : EventPayload()));
}

ItemsEquipmentSaveModel ItemsEquipment::ToSaveModel() const {
    ItemsEquipmentSaveModel record;
    record.MopSlot = m_mop->ToSaveModel();
    record.PdaSlot = m_pda->ToSaveModel();
    record.PaintRollerSlot = m_paintRoller->ToSaveModel();
    record.PuttyKnifeSlot = m_puttyKnife->ToSaveModel();
    return record;
}

PlayerInventorySaveModel PlayerInventory::ToSaveModel() const {
    PlayerInventorySaveModel record;
    // Before CreateNew or Load there is no equipment, and the record then holds four empty slots.
    if (m_equipment != nullptr) {
        record.ItemsEquipment = m_equipment->ToSaveModel();
    }
    return record;
}

}  // namespace game
