/*
 * Keeps the player's inbox, a slot container stored enciphered in a key-value store, and the
 * player's four clothing slots. Construction loads the container or starts a new one, and only
 * then registers for its changes. Later additions first grow the container if the amount does not
 * fit, then change it, and the container's notification leads back into Save. The clothing code is
 * separate: it converts its slots to and from a record and passes their changes on as one event,
 * without touching the store.
 */
#include "player/inventory/PlayerInbox.h"

#include <algorithm>

#include "core/save/StoredValueCipher.h"
#include "engine/Log.h"
#include "engine/Storage.h"

namespace game {

namespace {

// The type is tested twice because the first test only picks a valid iterator; the second keeps
// the end iterator of a non-object from being dereferenced.
ItemSlotSaveModel ReadSlot(const engine::Json& json, const char* key) {
    const auto found = json.is_object() ? json.find(key) : json.end();
    return json.is_object() && found != json.end() ? ItemSlotSaveModel(*found)
                                                   : ItemSlotSaveModel();
}

}  // namespace

// --- Inbox -----------------------------------------------------------------------------------

PlayerInboxSaveModel::PlayerInboxSaveModel(const engine::Json& json) {
    // A null or otherwise non-object value leaves InboxInventory unset, which matches the null
    // that ToJson writes for an unset one. The inbox constructor then starts with a new container.
    if (const auto found = json.find("InboxInventory"); found != json.end() && found->is_object()) {
        InboxInventory = ItemSlotsContainerSaveModel(*found);
    }
}

engine::Json PlayerInboxSaveModel::ToJson() const {
    engine::Json json = engine::Json::object();
    json["InboxInventory"] = InboxInventory ? InboxInventory->ToJson() : engine::Json(nullptr);
    return json;
}

PlayerInboxInventory::PlayerInboxInventory(engine::KeyValueStore& store, std::string password)
    : m_store(store), m_password(std::move(password)) {
    const PlayerInboxSaveModel record = LoadRecord();
    if (record.InboxInventory) {
        m_container = record.InboxInventory->ToContainer();
        // Resizing happens before the listeners are attached, so loading does not trigger a save
        // of what was just read.
        m_container->Resize(kStep, kMinimumSlots);
    } else {
        m_container = std::make_unique<ItemSlotsContainer>(kMinimumSlots);
    }
    m_container->AddListener(this);
    m_container->SetListener(this);
}

PlayerInboxInventory::~PlayerInboxInventory() {
    // The container is still alive here, as members are destroyed after this body. Clearing the
    // pointer keeps it from calling back into an object that is already being torn down.
    m_container->SetListener(nullptr);
}

PlayerInboxSaveModel PlayerInboxInventory::LoadRecord() {
    if (!m_store.HasKey(kSaveKey)) {
        return {};
    }
    const std::string stored = m_store.GetString(kSaveKey);
    const auto text =
        StoredValueCipher::DecryptString(stored, m_password, CipherConstants::FromSecrets());
    // Parsing runs with exceptions off, so bad text gives a discarded value. A failed decipherment
    // is turned into the same value, and the one is_object test below covers both, as well as
    // valid JSON of another type.
    const engine::Json json = text ? engine::Json::parse(*text, nullptr, false)
                                   : engine::Json(engine::Json::value_t::discarded);
    if (!json.is_object()) {
        // The copy must be made now: the inbox goes on with an empty container, and the next save
        // overwrites the text under kSaveKey.
        KeepUnreadable(stored);
        return {};
    }
    return PlayerInboxSaveModel(json);
}

void PlayerInboxInventory::KeepUnreadable(const std::string& text) {
    m_loadFailed = true;
    std::string key = std::string(kSaveKey) + ".unreadable";
    // Stops at the first key that is free or already holds this very text, so loading the same
    // damaged record again adds no further copy. A different text moves on to ".unreadable.2",
    // then ".unreadable.3".
    for (int copy = 2; m_store.HasKey(key) && m_store.GetString(key) != text; ++copy) {
        key = std::string(kSaveKey) + ".unreadable." + std::to_string(copy);
    }
    m_store.SetString(key, text);
    m_store.Save();
    engine::Log::Error(std::string("The inbox record can't be read; a copy was kept under ") + key);
}

// Division rounded up, with at least one slot: 10 items at 4 per slot give (10 - 1) / 4 + 1 = 3,
// and 8 give 2. The lower bound of 1 on MaxInSlot avoids a division by zero.
int PlayerInboxInventory::SlotsFor(const ItemBase& item, int amount) {
    const int perSlot = std::max(1, item.BaseProperties().MaxInSlot);
    return (std::max(1, amount) - 1) / perSlot + 1;
}

// Grows by whole multiples of kStep, enough to cover the shortfall. If kStep were 5, a shortfall
// of 7 would add (7 - 1) / 5 * 5 + 5 = 10 slots, and one of 5 would add exactly 5.
void PlayerInboxInventory::EnsureEmptySlots(int count) {
    const int empty = m_container->EmptySlotsCount();
    if (count > empty) {
        m_container->GrowTo(m_container->MaxSlotsAmount() + (count - empty - 1) / kStep * kStep +
                            kStep);
    }
}

void PlayerInboxInventory::AddAmount(const ItemBase& item, int amount) {
    if (item.IsNull()) {
        return;
    }
    if (!m_container->CanAdd(item, amount)) {
        // The slots are counted for the full amount, ignoring room in existing stacks, so the
        // container may grow a little more than strictly needed.
        EnsureEmptySlots(SlotsFor(item, amount));
    }
    m_container->AddAmount(item, amount);
}

void PlayerInboxInventory::AddAll(const std::map<const ItemBase*, int>& amounts) {
    for (const auto& [item, amount] : amounts) {
        if (item != nullptr) {
            AddAmount(*item, amount);
        }
    }
}

void PlayerInboxInventory::AddItem(const InventoryItemPtr& item) {
    if (item == nullptr) {
        return;
    }
    if (!m_container->CanAdd(item->Item(), item->Amount())) {
        EnsureEmptySlots(SlotsFor(item->Item(), item->Amount()));
    }
    // When the item is merged into existing stacks, the passed object itself ends up in no slot,
    // so callers should not expect to find it in the inbox.
    m_container->AddItem(item);
}

bool PlayerInboxInventory::Save() {
    PlayerInboxSaveModel record;
    record.InboxInventory = m_container->ToSaveModel();
    const auto cipherText = StoredValueCipher::EncryptString(record.ToJson().dump(), m_password,
                                                             CipherConstants::FromSecrets());
    // Returning before SetString leaves the previously stored record in place.
    if (!cipherText) {
        engine::Log::Error("The inbox record can't be enciphered; it was not saved");
        return false;
    }
    m_store.SetString(kSaveKey, *cipherText);
    return m_store.Save();
}

// Slot changes do not come through here: they reach the store by way of OnContainerChanged.
void PlayerInboxInventory::OnBroadcast(IEventBroadcaster*, std::string_view name,
                                       const EventPayload&) {
    if (name == "OnInventoryChange") {
        Save();
    }
}

void PlayerInboxInventory::OnContainerChanged(ItemSlotsContainer&) {
    // One save per change, not one per slot touched inside a save.
    if (m_saving) {
        return;
    }
    m_saving = true;
    Save();
    m_saving = false;
}

// --- Clothing --------------------------------------------------------------------------------

PlayerClothingEquipmentSaveModel::PlayerClothingEquipmentSaveModel(const engine::Json& json)
    : HatSlot(ReadSlot(json, "HatSlot")),
      VestSlot(ReadSlot(json, "VestSlot")),
      PantsSlot(ReadSlot(json, "PantsSlot")),
      BootsSlot(ReadSlot(json, "BootsSlot")) {}

engine::Json PlayerClothingEquipmentSaveModel::ToJson() const {
    engine::Json json = engine::Json::object();
    json["HatSlot"] = HatSlot.ToJson();
    json["VestSlot"] = VestSlot.ToJson();
    json["PantsSlot"] = PantsSlot.ToJson();
    json["BootsSlot"] = BootsSlot.ToJson();
    return json;
}

std::unique_ptr<PlayerClothingEquipment> PlayerClothingEquipmentSaveModel::ToEquipment() const {
    return std::make_unique<PlayerClothingEquipment>(*this);
}

PlayerClothingEquipment::PlayerClothingEquipment()
    : m_hat(std::make_unique<ItemSlot>()),
      m_vest(std::make_unique<ItemSlot>()),
      m_pants(std::make_unique<ItemSlot>()),
      m_boots(std::make_unique<ItemSlot>()) {
    Listen();
}

PlayerClothingEquipment::PlayerClothingEquipment(const PlayerClothingEquipmentSaveModel& record)
    : m_hat(std::make_unique<ItemSlot>(&record.HatSlot)),
      m_vest(std::make_unique<ItemSlot>(&record.VestSlot)),
      m_pants(std::make_unique<ItemSlot>(&record.PantsSlot)),
      m_boots(std::make_unique<ItemSlot>(&record.BootsSlot)) {
    Listen();
}

PlayerClothingEquipment::~PlayerClothingEquipment() = default;

// Called at the end of both constructors, when all four slots exist and hold their loaded items,
// so filling them from a record raises no equipment change.
void PlayerClothingEquipment::Listen() {
    for (ItemSlot* slot : {m_hat.get(), m_vest.get(), m_pants.get(), m_boots.get()}) {
        slot->AddListener(this);
    }
}

PlayerClothingEquipmentSaveModel PlayerClothingEquipment::ToSaveModel() const {
    PlayerClothingEquipmentSaveModel record;
    record.HatSlot = m_hat->ToSaveModel();
    record.VestSlot = m_vest->ToSaveModel();
    record.PantsSlot = m_pants->ToSaveModel();
    record.BootsSlot = m_boots->ToSaveModel();
    return record;
}

// A change of item, amount or condition in one of the slots becomes one general event. Its payload
// is empty, so a receiver has to read the slots to learn what changed.
void PlayerClothingEquipment::OnBroadcast(IEventBroadcaster*, std::string_view name,
                                          const EventPayload&) {
    if (name == ItemSlot::kItemChange) {
        Broadcast(kEquipmentChange, {});
    }
}

}  // namespace game
