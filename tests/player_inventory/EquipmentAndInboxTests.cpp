/*
 * Covers what the player has equipped, the inbox that survives between sessions, clothing, and the
 * category icon. Equipment tests send messages by name and watch, through a spy on another
 * channel, which slot is raised in answer. Inbox tests write through one store object and read
 * through a second one over the same file, so they see what really reached the disk. Damaged
 * records are made from a stored one or encrypted afresh, and must be set aside unchanged instead
 * of being overwritten.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/events/GameEvents.h"
#include "core/save/GameSecrets.h"
#include "core/save/StoredValueCipher.h"
#include "engine/Runtime.h"
#include "engine/Storage.h"
#include "player/inventory/ItemCategoryIconWidgetView.h"
#include "player/inventory/ItemsEquipment.h"
#include "player/inventory/PlayerInbox.h"
#include "player_inventory/InventoryFixture.h"

namespace game::inventory_test {
namespace {

// Records every "PrimarySlot" raised on ItemSlotSelected.
class SlotSpy : public engine::Trackable, public IGameEventListener {
public:
    // The manager is a process-wide instance that outlives the spy, so this subscription is
    // matched by the one removed in the destructor.
    SlotSpy() { GameEventsManager::Instance().Subscribe(GameEventChannel::ItemSlotSelected, this); }
    ~SlotSpy() override {
        GameEventsManager::Instance().Unsubscribe(GameEventChannel::ItemSlotSelected, this);
    }
    void OnGameEvent(const GameEventMessage& message) override {
        if (message.Is(ItemsEquipment::kPrimarySlot)) {
            const auto* slot = EventPayloadAs<ItemSlot*>(message.CustomData);
            // A null entry means either that the payload was a null slot or that it was not a slot
            // pointer at all.
            raised.push_back(slot != nullptr ? *slot : nullptr);
        }
    }
    std::vector<ItemSlot*> raised;
};

void Send(std::string name, EventPayload data = {},
          GameEventChannel channel = GameEventChannel::InventoryEvents) {
    GameEventsManager::Instance().Dispatch(channel,
                                           GameEventMessage(channel, std::move(name), data));
}

class EquipmentTest : public InventoryTest {
protected:
    engine::Runtime runtime;
};

std::string NameIn(ItemSlot& slot) {
    return slot.IsEmpty() ? "-" : slot.PlacedItem()->Item().Name();
}

struct SelectionCase {
    const char* message;
    // The accessor is stored as a member pointer and called on the test's own equipment, so the
    // slot can be compared by address.
    ItemSlot& (ItemsEquipment::*slot)();
};

TEST_F(EquipmentTest, EachSelectionRaisesItsSlot) {
    ItemsEquipment equipment;
    SlotSpy spy;
    const std::vector<SelectionCase> cases = {
        {"SelectMop", &ItemsEquipment::MopSlot},
        {"SelectPda", &ItemsEquipment::PdaSlot},
        {"SelectPaintRoller", &ItemsEquipment::PaintRollerSlot},
        {"SelectSaleTerminal", &ItemsEquipment::SaleTerminalSlot},
        {"SelectPuttyKnife", &ItemsEquipment::PuttyKnifeSlot},
        {"SelectVacuumCleaner", &ItemsEquipment::VacuumCleanerSlot},
        {"SelectGrassTrimmer", &ItemsEquipment::GrassTrimmerSlot},
        {"SelectRake", &ItemsEquipment::RakeSlot},
    };
    for (const SelectionCase& c : cases) {
        spy.raised.clear();
        Send(c.message);
        ASSERT_EQ(spy.raised.size(), 1u) << c.message;
        EXPECT_EQ(spy.raised[0], &(equipment.*c.slot)()) << c.message;
    }
    spy.raised.clear();
    Send("SelectEmptyHands");
    // Exactly one entry that holds null: empty hands are announced as a selection without a slot,
    // which differs from announcing nothing.
    EXPECT_EQ(spy.raised, std::vector<ItemSlot*>{nullptr});
    spy.raised.clear();
    Send("UsePrimarySlotItem");
    Send("SelectMop", {}, GameEventChannel::PlayerEvents);  // Another channel: nothing.
    EXPECT_TRUE(spy.raised.empty());
}

TEST_F(EquipmentTest, AShopItemReplacesTheLastOneAndAWrongPayloadIsRefused) {
    ItemsEquipment equipment;
    SlotSpy spy;
    const InventoryItemPtr chair = Make("chair", 1);
    const InventoryItemPtr crate = Make("crate", 1);
    Send("SelectShopItem", chair);
    Send("SelectShopItem", crate);
    EXPECT_EQ(spy.raised,
              (std::vector<ItemSlot*>{&equipment.ShopItemSlot(), &equipment.ShopItemSlot()}));
    EXPECT_EQ(equipment.ShopItemSlot().PlacedItem(), crate);
    // The replaced item must also forget its slot; otherwise it would still claim a place that the
    // crate now holds.
    EXPECT_EQ(chair->Slot(), nullptr);

    spy.raised.clear();
    Send("SelectShopItem", std::string("chair"));
    EXPECT_TRUE(spy.raised.empty());
    EXPECT_TRUE(m_log.Contains("SelectShopItem needs an inventory item"));
    EXPECT_EQ(equipment.ShopItemSlot().PlacedItem(), crate);
}

TEST_F(EquipmentTest, ANewGameSavesFourSlotsAndReloadsWithTheDefaults) {
    ItemsEquipment fresh;
    Send("SelectShopItem", Make("chair", 1));
    // The model is written, read back and written again, so a field lost in either direction is
    // missing from the final record.
    const engine::Json record = PlayerInventorySaveModel([&] {
                                    PlayerInventorySaveModel model;
                                    model.ItemsEquipment = fresh.ToSaveModel();
                                    return model;
                                }()
                                                             .ToJson())
                                    .ToJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : record["ItemsEquipmentSaveModel"].items()) {
        keys.push_back(key);
    }
    // The shop item and the four other tools are not saved. The expected order is not
    // alphabetical, PdaSlot standing before PaintRollerSlot, so the record has to keep the order
    // in which its keys are written.
    EXPECT_EQ(keys, (std::vector<std::string>{"MopSlot", "PdaSlot", "PaintRollerSlot",
                                              "PuttyKnifeSlot"}));
    EXPECT_EQ(record["ItemsEquipmentSaveModel"]["MopSlot"]["PlacedItem"]["ItemName"],
              "mop_level_1");

    ItemsEquipment loaded(PlayerInventorySaveModel(record).ItemsEquipment);
    EXPECT_EQ(NameIn(loaded.MopSlot()), "mop_level_1");
    EXPECT_EQ(NameIn(loaded.PdaSlot()), "player_pda");
    EXPECT_EQ(NameIn(loaded.PaintRollerSlot()), "paint_roller_level_1");
    EXPECT_EQ(NameIn(loaded.PuttyKnifeSlot()), "putty_knife");
    // From here on the slots have no record: the four tools come back from the defaults, while the
    // shop slot, filled before saving, comes back empty.
    EXPECT_EQ(NameIn(loaded.VacuumCleanerSlot()), "vacuum_cleaner_level_1");
    EXPECT_EQ(NameIn(loaded.SaleTerminalSlot()), "sale_terminal");
    EXPECT_EQ(NameIn(loaded.GrassTrimmerSlot()), "grass_trimmer");
    EXPECT_EQ(NameIn(loaded.RakeSlot()), "rake");
    EXPECT_EQ(NameIn(loaded.ShopItemSlot()), "-");
}

TEST_F(EquipmentTest, AnEquipmentRecordLackingSlotsLoadsThemEmpty) {
    InventoryController controller;
    EXPECT_EQ(controller.Inventory().Equipment(), nullptr);
    controller.Load(PlayerInventorySaveModel(engine::Json::parse(R"({})")));
    ASSERT_NE(controller.Inventory().Equipment(), nullptr);
    // A slot that belongs in the record but is absent stays empty and gets no default. The rake is
    // never recorded, so it is filled even here; NewGame then fills the mop as well.
    EXPECT_TRUE(controller.Inventory().Equipment()->MopSlot().IsEmpty());
    EXPECT_EQ(NameIn(controller.Inventory().Equipment()->RakeSlot()), "rake");
    controller.NewGame();
    EXPECT_EQ(NameIn(controller.Inventory().Equipment()->MopSlot()), "mop_level_1");
}

// --- Inbox -----------------------------------------------------------------------------------

class InboxTest : public EquipmentTest {
protected:
    // The process id and the test name keep parallel runs apart. A parameterized test has a slash
    // in its name, as in "…/Truncated", so the path gains a level and create_directories is needed
    // to make both.
    InboxTest()
        : m_folder(std::filesystem::temp_directory_path() /
                   ("player_inbox_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::create_directories(m_folder);
    }
    ~InboxTest() override { std::filesystem::remove_all(m_folder); }

    // Each call opens a new store over the same file, so a later one sees just what an earlier one
    // wrote to disk.
    std::unique_ptr<engine::KeyValueStore> Store() const {
        return std::make_unique<engine::KeyValueStore>(m_folder / "prefs.json");
    }
    static std::string Password() { return GameSecrets::Current().inboxPassword; }

private:
    std::filesystem::path m_folder;
};

TEST_F(InboxTest, AFirstStartHasSixteenEmptySlots) {
    auto store = Store();
    PlayerInboxInventory inbox(*store, Password());
    EXPECT_EQ(inbox.Container().MaxSlotsAmount(), 16);
    EXPECT_EQ(inbox.Container().EmptySlotsCount(), 16);
    EXPECT_FALSE(inbox.LoadFailed());
    // Opening an inbox that was never stored must not write a record by itself.
    EXPECT_FALSE(store->HasKey(PlayerInboxInventory::kSaveKey));
}

TEST_F(InboxTest, AStoredInboxReloadsPackedAndResized) {
    {
        // The inner scope destroys the inbox and its store before the file is opened again.
        auto store = Store();
        PlayerInboxInventory inbox(*store, Password());
        inbox.Container().GrowTo(18);
        // Slot 17 lies beyond the 16 slots of a reloaded inbox, so its chair survives only because
        // loading packs the items to the front.
        for (int slot : {3, 9, 17}) {
            inbox.Container().SetItemAt(Make("chair", 1), slot);
        }
        ASSERT_TRUE(inbox.Save());
    }
    auto store = Store();
    PlayerInboxInventory inbox(*store, Password());
    EXPECT_EQ(inbox.Container().MaxSlotsAmount(), 16);
    // Three entries of 7 characters and two spaces make 23, so the comparison covers exactly the
    // first three slots.
    EXPECT_EQ(Describe(inbox.Container()).substr(0, 23), "chair:1 chair:1 chair:1");
}

TEST_F(InboxTest, AddingWhatDoesNotFitGrowsByWholeSteps) {
    auto store = Store();
    PlayerInboxInventory inbox(*store, Password());
    for (int slot = 0; slot < 12; ++slot) {
        inbox.Container().SetItemAt(Make("crate", 1), slot);
    }
    inbox.AddAmount(Template("chair"), 6);  // 4 empty, 6 needed: grows by 4.
    EXPECT_EQ(inbox.Container().MaxSlotsAmount(), 20);
    EXPECT_EQ(inbox.Container().AmountOf("chair"), 6);
    inbox.AddItem(Make("tile_blue", 3));
    EXPECT_EQ(inbox.Container().AmountOf("tile_blue"), 3);
    // 25 paint at 10 per slot needs three slots, 10 + 10 + 5. Of the 20 slots, 12 hold crates, 6
    // chairs and 1 tiles, so a single one is free and the inbox has to grow again. The null
    // template beside it must not stop the paint from arriving.
    inbox.AddAll({{&Template("paint"), 25}, {&ItemBase::NullTemplate(), 3}});
    EXPECT_EQ(inbox.Container().AmountOf("paint"), 25);

    // Every change was saved.
    auto reread = Store();
    PlayerInboxInventory again(*reread, Password());
    EXPECT_EQ(again.Container().AmountOf("paint"), 25);
    EXPECT_EQ(again.Container().AmountOf("chair"), 6);
}

struct DamageCase {
    const char* name;
    // Turns the stored text into a damaged one.
    std::string (*damage)(const std::string& stored);
};

class InboxDamageTest : public InboxTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(InboxDamageTest, ADamagedInboxIsKeptByteForByteAndNotTakenForNone) {
    std::string damaged;
    {
        auto store = Store();
        PlayerInboxInventory inbox(*store, Password());
        inbox.AddAmount(Template("paint"), 7);
        damaged = GetParam().damage(store->GetString(PlayerInboxInventory::kSaveKey));
        store->SetString(PlayerInboxInventory::kSaveKey, damaged);
        store->SetString("OtherRecord", "untouched");
        // The damaged text must be on disk before the scope ends, because the next store reads the
        // file afresh.
        ASSERT_TRUE(store->Save());
    }
    auto store = Store();
    PlayerInboxInventory inbox(*store, Password());
    EXPECT_TRUE(inbox.LoadFailed());
    EXPECT_TRUE(
        m_log.Contains("The inbox record can't be read; a copy was kept under "
                       "PlayerInboxSave.unreadable"));
    EXPECT_EQ(store->GetString("PlayerInboxSave.unreadable"), damaged);
    EXPECT_EQ(store->GetString("OtherRecord"), "untouched");

    // A save of the new inbox does not touch the copy, and a second damaged start keeps both.
    inbox.AddAmount(Template("chair"), 1);
    EXPECT_EQ(store->GetString("PlayerInboxSave.unreadable"), damaged);
    // The added "x" makes the second damaged text differ from the first, so the checks can tell
    // which one lies under which key. The new copy gets the suffix ".2" instead of replacing the
    // older one.
    store->SetString(PlayerInboxInventory::kSaveKey, damaged + "x");
    PlayerInboxInventory second(*store, Password());
    EXPECT_EQ(store->GetString("PlayerInboxSave.unreadable"), damaged);
    EXPECT_EQ(store->GetString("PlayerInboxSave.unreadable.2"), damaged + "x");
}

INSTANTIATE_TEST_SUITE_P(
    Damages, InboxDamageTest,
    ::testing::Values(
        DamageCase{"OneChangedCharacter",
                   [](const std::string& stored) {
                       std::string text = stored;
                       // Replacing 'A' with 'B' and everything else with 'A' guarantees a change,
                       // and the result stays within the Base64 alphabet. The failure therefore
                       // has to be noticed after decoding, not by a bad character.
                       text[text.size() / 2] = text[text.size() / 2] == 'A' ? 'B' : 'A';
                       return text;
                   }},
        DamageCase{"Truncated",
                   [](const std::string& stored) { return stored.substr(0, stored.size() / 2); }},
        DamageCase{"NotBase64", [](const std::string&) { return std::string("{not cipher}"); }},
        DamageCase{"OtherPassword",
                   [](const std::string&) {
                       // The JSON is well formed and the cipher constants are the game's own; the
                       // password is what sets this record apart.
                       return *StoredValueCipher::EncryptString(R"({"InboxInventory":{}})",
                                                                "another-password",
                                                                CipherConstants::FromSecrets());
                   }},
        DamageCase{"ValidCipherOfNotJson",
                   [](const std::string&) {
                       // This text decrypts properly, so it gets past the cipher and must be
                       // refused when it is parsed as JSON.
                       return *StoredValueCipher::EncryptString(
                           "not json", GameSecrets::Current().inboxPassword,
                           CipherConstants::FromSecrets());
                   }}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// --- Clothing and the category icon ----------------------------------------------------------

class EquipmentChangeCounter : public engine::Trackable, public IBroadcastListener {
public:
    void OnBroadcast(IEventBroadcaster*, std::string_view name, const EventPayload&) override {
        if (name == PlayerClothingEquipment::kEquipmentChange) {
            ++changes;
        }
    }
    int changes = 0;
};

TEST_F(EquipmentTest, ClothingBroadcastsEveryChangeAndRoundTrips) {
    PlayerClothingEquipment clothing;
    EquipmentChangeCounter counter;
    clothing.AddListener(&counter);
    clothing.HatSlot().SetItem(Make("crate", 2));
    EXPECT_EQ(counter.changes, 1);
    // The slot keeps its item here; the change happens inside the item and must still travel
    // through the slot to the clothing's listeners.
    clothing.HatSlot().PlacedItem()->SetCondition(0.3f);
    EXPECT_EQ(counter.changes, 2);
    clothing.BootsSlot().SetItem(Make("chair", 1));
    EXPECT_EQ(counter.changes, 3);

    // Going through JSON, and not just through the save model, also checks the stored form of the
    // condition.
    const auto back =
        PlayerClothingEquipmentSaveModel(clothing.ToSaveModel().ToJson()).ToEquipment();
    EXPECT_EQ(NameIn(back->HatSlot()), "crate");
    EXPECT_FLOAT_EQ(back->HatSlot().Condition(), 0.3f);
    EXPECT_EQ(NameIn(back->BootsSlot()), "chair");
    EXPECT_TRUE(back->VestSlot().IsEmpty());
}

TEST_F(EquipmentTest, TheCategoryIconHidesForAnItemWithoutOne) {
    engine::SceneObject* object = runtime.CreateObject("Icon");
    auto* view = object->AddComponent<ItemCategoryIconWidgetView>();
    // The icon's own object is made its root, so hiding the root shows up as this object being
    // inactive. The chair qualifies because its catalogue entry has no category_icon.
    view->SetMainRoot(object);
    view->SetItem(*Make("chair", 1));
    EXPECT_FALSE(object->ActiveSelf());
}

}  // namespace
}  // namespace game::inventory_test
