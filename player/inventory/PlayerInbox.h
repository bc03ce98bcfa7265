#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/events/GameEvents.h"
#include "engine/Json.h"
#include "player/inventory/ItemSlot.h"

namespace engine {
class KeyValueStore;
}

namespace game {

// {"InboxInventory": container record}; a record made when nothing is stored has none.
struct PlayerInboxSaveModel {
    PlayerInboxSaveModel() = default;
    explicit PlayerInboxSaveModel(const engine::Json& json);
    engine::Json ToJson() const;

    std::optional<ItemSlotsContainerSaveModel> InboxInventory;
};

// A growing bag of slots kept enciphered in the key-value store under "PlayerInboxSave". It
// saves whenever its container changes.
//
// A stored record that can't be deciphered or parsed is never taken for "no inbox": its text is
// copied byte for byte to "PlayerInboxSave.unreadable" (".unreadable.2" and so on when an
// earlier copy holds other text) before anything writes the key, and the error is logged.
class PlayerInboxInventory : public engine::Trackable,
                             public IBroadcastListener,
                             public IItemSlotsContainerListener {
public:
    static constexpr const char* kSaveKey = "PlayerInboxSave";
    static constexpr int kStep = 4;
    static constexpr int kMinimumSlots = 16;

    // The password is a setting (GameSecrets::inboxPassword).
    PlayerInboxInventory(engine::KeyValueStore& store, std::string password);
    ~PlayerInboxInventory() override;
    PlayerInboxInventory(const PlayerInboxInventory&) = delete;
    PlayerInboxInventory& operator=(const PlayerInboxInventory&) = delete;

    ItemSlotsContainer& Container() { return *m_container; }
    // True when a stored record could not be read this run (its copy was kept).
    bool LoadFailed() const { return m_loadFailed; }

    // Grows the container first when the amount does not fit.
    void AddAmount(const ItemBase& item, int amount);
    void AddAll(const std::map<const ItemBase*, int>& amounts);
    void AddItem(const InventoryItemPtr& item);
    // Enciphers the record into the store and flushes the store to disk.
    bool Save();

    void OnBroadcast(IEventBroadcaster* sender, std::string_view name,
                     const EventPayload& data) override;
    void OnContainerChanged(ItemSlotsContainer& container) override;

private:
    PlayerInboxSaveModel LoadRecord();
    void KeepUnreadable(const std::string& text);
    void EnsureEmptySlots(int count);
    static int SlotsFor(const ItemBase& item, int amount);

    engine::KeyValueStore& m_store;
    std::string m_password;
    std::unique_ptr<ItemSlotsContainer> m_container;
    bool m_loadFailed = false;
    bool m_saving = false;
};

class PlayerClothingEquipment;

// {"HatSlot", "VestSlot", "PantsSlot", "BootsSlot"}, each a slot record.
struct PlayerClothingEquipmentSaveModel {
    PlayerClothingEquipmentSaveModel() = default;
    explicit PlayerClothingEquipmentSaveModel(const engine::Json& json);
    engine::Json ToJson() const;
    std::unique_ptr<PlayerClothingEquipment> ToEquipment() const;

    ItemSlotSaveModel HatSlot;
    ItemSlotSaveModel VestSlot;
    ItemSlotSaveModel PantsSlot;
    ItemSlotSaveModel BootsSlot;
};

// Four clothing slots; any change of one broadcasts "OnEquipmentChange".
class PlayerClothingEquipment : public engine::Trackable,
                                public IEventBroadcaster,
                                public IBroadcastListener {
public:
    static constexpr const char* kEquipmentChange = "OnEquipmentChange";

    PlayerClothingEquipment();
    explicit PlayerClothingEquipment(const PlayerClothingEquipmentSaveModel& record);
    ~PlayerClothingEquipment() override;
    PlayerClothingEquipment(const PlayerClothingEquipment&) = delete;
    PlayerClothingEquipment& operator=(const PlayerClothingEquipment&) = delete;

    ItemSlot& HatSlot() { return *m_hat; }
    ItemSlot& VestSlot() { return *m_vest; }
    ItemSlot& PantsSlot() { return *m_pants; }
    ItemSlot& BootsSlot() { return *m_boots; }
    PlayerClothingEquipmentSaveModel ToSaveModel() const;

    void AddListener(IBroadcastListener* listener) override { m_broadcaster.AddListener(listener); }
    void RemoveListener(const IBroadcastListener* listener) override {
        m_broadcaster.RemoveListener(listener);
    }
    void Broadcast(std::string_view name, const EventPayload& data,
                   IEventBroadcaster* sender = nullptr) override {
        m_broadcaster.Broadcast(name, data, sender != nullptr ? sender : this);
    }
    void OnBroadcast(IEventBroadcaster* sender, std::string_view name,
                     const EventPayload& data) override;

private:
    void Listen();

    std::unique_ptr<ItemSlot> m_hat;
    std::unique_ptr<ItemSlot> m_vest;
    std::unique_ptr<ItemSlot> m_pants;
    std::unique_ptr<ItemSlot> m_boots;
    ModelViewEventBroadcaster m_broadcaster;
};

}  // namespace game
