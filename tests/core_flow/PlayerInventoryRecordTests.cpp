/*
 * Checks that the equipment slots travel inside the stored player record from one run to the next.
 * Each test plays a new game, empties the mop slot and waits for an autosave, then reads or edits
 * the record through a storage of its own and boots a second run. The empty mop slot is the
 * marker: a new game fills it, so finding it empty again shows that the slots came from the
 * record.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/save/GameSecrets.h"
#include "core/save/SecureFileStorage.h"
#include "core_flow/GameFlowFixture.h"
#include "engine/Json.h"
#include "engine/Workers.h"
#include "player/PlayerEntity.h"
#include "screens/GameComposition.h"

namespace game::testing {
namespace {

PlayerController& Player() {
    return dynamic_cast<EntityManager&>(*GameRoot::Instance()->EntityManager()).Player();
}

ItemsEquipment& Equipment() {
    ItemsEquipment* equipment = Player().InventoryController().Inventory().Equipment();
    EXPECT_NE(equipment, nullptr);
    return *equipment;
}

std::string NameIn(ItemSlot& slot) {
    return slot.IsEmpty() ? "-" : slot.PlacedItem()->Item().Name();
}

class PlayerInventoryRecordTest : public GameFlowTest {
protected:
    // The player record as stored, read and written outside any game run.
    engine::Json StoredPlayerRecord() {
        SecureFileStorage store(RecordFolder(), m_workers);
        const auto text =
            store.LoadSync("common_component_player", GameSecrets::Current().componentPassword);
        // A missing record is parsed as null and malformed text gives a discarded value instead of
        // an exception. Neither is an object, so the tests check is_object before they index the
        // result.
        return engine::Json::parse(text.value_or("null"), nullptr, false);
    }
    void StorePlayerRecord(const engine::Json& record) {
        SecureFileStorage store(RecordFolder(), m_workers);
        ASSERT_TRUE(store.SaveSync("common_component_player", record.dump(),
                                   GameSecrets::Current().componentPassword));
    }
    // A new game whose mop slot was emptied, saved.
    void PlayANewGameWithoutTheMop() {
        auto run = Boot(DefaultGameModules());
        ASSERT_TRUE(run->StepUntil<GameplayState>(5 * 60));
        EXPECT_EQ(NameIn(Equipment().MopSlot()), "mop_level_1");
        Equipment().MopSlot().SetItem(InventoryItem::Null());
        run->Seconds(31.0f);  // An autosave.
        // The run is destroyed when this function returns, so the record is then read and edited
        // with no game running.
        run->Settle();
    }

    engine::WorkerPool m_workers{1};
};

TEST_F(PlayerInventoryRecordTest, TheInventoryIsSavedInThePlayerRecordAndComesBack) {
    PlayANewGameWithoutTheMop();
    const engine::Json record = StoredPlayerRecord();
    ASSERT_TRUE(record.is_object());
    const engine::Json& slots = record["PlayerInventory"]["ItemsEquipmentSaveModel"];
    EXPECT_EQ(slots["PdaSlot"]["PlacedItem"]["ItemName"], "player_pda");
    // An empty slot is stored as an item with this name, while NameIn reports the same slot as
    // "-".
    EXPECT_EQ(slots["MopSlot"]["PlacedItem"]["ItemName"], "ItemBaseNull");

    auto run = Boot(DefaultGameModules());
    ASSERT_TRUE(run->StepUntil<GameplayState>(5 * 60));
    EXPECT_EQ(NameIn(Equipment().MopSlot()), "-") << "a new game would give the mop back";
    EXPECT_EQ(NameIn(Equipment().PdaSlot()), "player_pda");
    EXPECT_EQ(NameIn(Equipment().RakeSlot()), "rake");
}

TEST_F(PlayerInventoryRecordTest, ARecordNamingAGoneLocationKeepsTheInventory) {
    PlayANewGameWithoutTheMop();
    engine::Json record = StoredPlayerRecord();
    ASSERT_TRUE(record.is_object());
    // The loaded player falls back to the default house, and that fallback must not touch the
    // slots.
    record["PlayerGameLocation"] = "a_house_that_was_sold_off";
    StorePlayerRecord(record);

    auto run = Boot(DefaultGameModules());
    ASSERT_TRUE(run->StepUntil<GameplayState>(5 * 60));
    ASSERT_NE(Player().CurrentLocation(), nullptr);
    EXPECT_EQ(Player().CurrentLocation()->Name(), "default_player_house");
    EXPECT_EQ(NameIn(Equipment().MopSlot()), "-") << "the inventory is not reset";
}

TEST_F(PlayerInventoryRecordTest, ARecordWithoutAnInventoryGetsTheNewGameTools) {
    PlayANewGameWithoutTheMop();
    engine::Json record = StoredPlayerRecord();
    ASSERT_TRUE(record.is_object());
    // The rest of the record stays, so the second run loads a saved player that lacks only this
    // part.
    record.erase("PlayerInventory");
    StorePlayerRecord(record);

    auto run = Boot(DefaultGameModules());
    ASSERT_TRUE(run->StepUntil<GameplayState>(5 * 60));
    EXPECT_EQ(NameIn(Equipment().MopSlot()), "mop_level_1");
}

}  // namespace
}  // namespace game::testing
