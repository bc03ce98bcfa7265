/*
 * Checks how slots and containers hold items: adding, removing, moving, compacting, resizing,
 * notifying and saving. Most container tests build a layout from text with Fill, run one operation
 * and compare the text from Describe, where "-" is an empty slot and "name:amount" a stack. An
 * item and its slot refer to each other, so several tests also check Slot() after the item has
 * moved. Changes travel from the item to its slot and on to the container's listener.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/inventory/ItemSlot.h"
#include "player_inventory/InventoryFixture.h"

namespace game::inventory_test {
namespace {

// Counts "OnItemChange" broadcasts and listener notifications.
class Counter : public engine::Trackable,
                public IBroadcastListener,
                public IItemSlotsContainerListener {
public:
    // Other event names are ignored, so the exact counts in the tests cover item changes alone.
    void OnBroadcast(IEventBroadcaster*, std::string_view name, const EventPayload&) override {
        if (name == ItemSlot::kItemChange) {
            ++broadcasts;
        }
    }
    void OnContainerChanged(ItemSlotsContainer&) override { ++notifications; }
    int broadcasts = 0;
    int notifications = 0;
};

// Setting an item sends one change and altering the item sends another, hence the counts 1 and 2.
// When the amount reaches zero the slot lets go of the item and the item forgets its slot, even
// though the test still holds the item.
TEST_F(InventoryTest, ASlotKeepsItsItemsBackReferenceAndEmptiesAtZero) {
    ItemSlot slot;
    Counter counter;
    slot.AddListener(&counter);
    const InventoryItemPtr paint = Make("paint", 2);
    slot.SetItem(paint);
    EXPECT_EQ(paint->Slot(), &slot);
    EXPECT_EQ(counter.broadcasts, 1);

    paint->SetCondition(0.5f);  // Item changes reach the slot's listeners.
    EXPECT_EQ(counter.broadcasts, 2);
    EXPECT_TRUE(slot.TryRemove(2));
    EXPECT_TRUE(slot.IsEmpty());
    EXPECT_EQ(paint->Slot(), nullptr);

    // Moving an item into a second slot takes it out of the first.
    ItemSlot other;
    const InventoryItemPtr tile = Make("tile_blue", 1);
    slot.SetItem(tile);
    other.SetItem(tile);
    EXPECT_TRUE(slot.IsEmpty());
    EXPECT_EQ(tile->Slot(), &other);
}

TEST_F(InventoryTest, AnItemOutlivingItsSlotHasNoSlot) {
    const InventoryItemPtr paint = Make("paint", 2);
    {
        ItemSlot slot;
        slot.SetItem(paint);
    }
    EXPECT_EQ(paint->Slot(), nullptr);
    EXPECT_TRUE(paint->TryRemove(2));  // Nothing to tell: no dangling slot.
}

// Tiles stack to 4, so 10 need 4 + 4 + 2 in three slots, 8 fill exactly two, and 0 need none.
TEST_F(InventoryTest, SlotsNeededRoundsUp) {
    EXPECT_EQ(ItemSlotsContainer::SlotsNeeded(Template("tile_blue"), 10), 3);
    EXPECT_EQ(ItemSlotsContainer::SlotsNeeded(Template("tile_blue"), 8), 2);
    EXPECT_EQ(ItemSlotsContainer::SlotsNeeded(Template("tile_blue"), 0), 0);
}

// canAdd says whether the whole amount fits, left is what AddAmount hands back, and after is the
// layout that results.
struct AddCase {
    const char* name;
    const char* layout;
    const char* item;
    int amount;
    bool canAdd;
    int left;
    const char* after;
};

class ContainerAddTest : public InventoryTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(ContainerAddTest, StacksThenFillsEmptySlots) {
    const AddCase& c = GetParam();
    const std::string layout = c.layout;
    // Slots are separated by single spaces, so "paint_white:7 -" has one space and gives two
    // slots.
    ItemSlotsContainer container(static_cast<int>(std::count(layout.begin(), layout.end(), ' ')) +
                                 1);
    Fill(container, layout);
    // CanAdd is asked first because AddAmount changes the container it judges.
    EXPECT_EQ(container.CanAdd(Template(c.item), c.amount), c.canAdd);
    EXPECT_EQ(container.AddAmount(Template(c.item), c.amount), c.left);
    EXPECT_EQ(Describe(container), c.after);
}

// With 7 paint and an empty slot there is room for 3 + 10 = 13. Asking for 14 makes CanAdd false,
// yet AddAmount still stores 13 and returns 1, so a caller wanting all or nothing must ask CanAdd
// first. Chairs do not stack and each takes an empty slot.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ContainerAddTest,
    ::testing::Values(AddCase{"FillsTheStackThenANewOne", "paint_white:7 -", "paint", 13, true, 0,
                              "paint_white:10 paint_white:10"},
                      AddCase{"OneTooManyDoesNotFit", "paint_white:7 -", "paint", 14, false, 1,
                              "paint_white:10 paint_white:10"},
                      AddCase{"NonStackablesNeedEmptySlots", "- chair:1 -", "chair", 2, true, 0,
                              "chair:1 chair:1 chair:1"},
                      AddCase{"AFullContainerTakesNothing", "chair:1 chair:1", "paint", 3, false, 3,
                              "chair:1 chair:1"},
                      AddCase{"StacksOfFourSpillIntoThree", "- - -", "tile_blue", 10, true, 0,
                              "tile_blue:4 tile_blue:4 tile_blue:2"},
                      AddCase{"TheNullTemplateIsRefused", "-", "nothing", 1, false, 1, "-"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Of the 5 added, 2 top up the first stack to 10 and the remaining 3 stay in the same item object,
// which then takes the empty slot; that is why the pointer is compared. With both slots used, the
// chair comes back whole and without a slot. The Null item leaves nothing over.
TEST_F(InventoryTest, AddingAnItemMergesItThenPlacesItself) {
    ItemSlotsContainer container(2);
    Fill(container, "paint_white:8 -");
    const InventoryItemPtr more = Make("paint", 5);
    EXPECT_EQ(container.AddItem(more), 0);
    EXPECT_EQ(Describe(container), "paint_white:10 paint_white:3");
    EXPECT_EQ(container.GetItem(1), more.get());

    const InventoryItemPtr spare = Make("chair", 1);
    EXPECT_EQ(container.AddItem(spare), 1);
    EXPECT_EQ(spare->Slot(), nullptr);
    EXPECT_EQ(container.AddItem(InventoryItem::Null()), 0);
}

// Taking 6 empties the first slot of 3 and takes 3 of the 5 in the third, leaving 2 there; the
// chair between them is passed over. Asking for 9 when 4 remain removes those 4 and returns the
// missing 5. The alias "paint" finds stacks listed as paint_white.
TEST_F(InventoryTest, RemovingAnAmountWalksTheSlotsInOrder) {
    ItemSlotsContainer container(4);
    Fill(container, "paint_white:3 chair:1 paint_white:5 paint_white:2");
    EXPECT_EQ(container.RemoveAmount("paint", 6), 0);
    EXPECT_EQ(Describe(container), "- chair:1 paint_white:2 paint_white:2");
    EXPECT_EQ(container.RemoveAmount("paint", 9), 5);
    EXPECT_EQ(Describe(container), "- chair:1 - -");
    EXPECT_EQ(container.AmountOf("paint"), 0);
}

struct MoveCase {
    const char* name;
    const char* layout;
    int from;
    int to;
    const char* after;
};

class MoveOrSwapTest : public InventoryTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveOrSwapTest, MovesMergesOrSwaps) {
    const MoveCase& c = GetParam();
    ItemSlotsContainer container(3);
    Fill(container, c.layout);
    container.MoveOrSwap(c.from, c.to);
    EXPECT_EQ(Describe(container), c.after);
    // The layout text shows names and amounts but not back references, so a swap that left an item
    // pointing at its former slot would show up only here.
    for (int i = 0; i < container.MaxSlotsAmount(); ++i) {
        if (!container.GetSlot(i)->IsEmpty()) {
            EXPECT_EQ(container.GetItem(i)->Slot(), container.GetSlot(i)) << "slot " << i;
        }
    }
}

// Stacks of one template merge up to the limit: 6 onto 7 moves 3, leaving 3 and 10, while 2 onto 7
// empties the source. Different templates swap, and so do two full stacks. Moving from an empty
// slot, onto the same slot or to index 7 of three slots changes nothing; without the same-slot
// rule a stack could merge into itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveOrSwapTest,
    ::testing::Values(
        MoveCase{"IntoAnEmptySlot", "paint_white:4 - chair:1", 0, 1, "- paint_white:4 chair:1"},
        MoveCase{"FromAnEmptySlot", "- paint_white:4 chair:1", 0, 1, "- paint_white:4 chair:1"},
        MoveCase{"MergesWhatFits", "paint_white:6 paint_white:7 -", 0, 1,
                 "paint_white:3 paint_white:10 -"},
        MoveCase{"MergesAll", "paint_white:2 paint_white:7 -", 0, 1, "- paint_white:9 -"},
        MoveCase{"FullStacksSwap", "paint_white:10 tile_blue:4 -", 0, 1,
                 "tile_blue:4 paint_white:10 -"},
        MoveCase{"TwoFullStacksOfOneTemplateSwap", "paint_white:10 paint_white:10 -", 0, 1,
                 "paint_white:10 paint_white:10 -"},
        MoveCase{"OntoItselfKeepsTheStack", "paint_white:4 - -", 0, 0, "paint_white:4 - -"},
        MoveCase{"PastTheEndIsIgnored", "paint_white:4 - -", 0, 7, "paint_white:4 - -"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The later stack of 4 joins the earlier 3 to make 7 in the first slot, and the chair follows it,
// keeping the order in which the items first appeared.
TEST_F(InventoryTest, CompactPacksItemsAndFillsStacksInSlotOrder) {
    ItemSlotsContainer container(4);
    Fill(container, "- paint_white:3 chair:1 paint_white:4");
    container.Compact();
    EXPECT_EQ(Describe(container), "paint_white:7 chair:1 - -");
    EXPECT_EQ(container.GetItem(0)->Slot(), container.GetSlot(0));
    EXPECT_EQ(container.GetItem(1)->Slot(), container.GetSlot(1));
}

// The slots and items fields describe the container before Resize, and expected is its slot count
// afterwards; items must not exceed slots.
struct ResizeCase {
    const char* name;
    int slots;
    int items;
    int expected;
};

class ResizeTest : public InventoryTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizeTest, KeepsFewerThanAStepOfEmptySlotsAndNeverGoesBelowTheMinimum) {
    const ResizeCase& c = GetParam();
    ItemSlotsContainer container(c.slots);
    for (int i = 0; i < c.items; ++i) {
        // Chairs fill the last slots first, so a shrink that merely cut off the tail would lose
        // them.
        container.SetItemAt(Make("chair", 1), c.slots - 1 - i);  // Items at the end.
    }
    container.Resize(4, 16);
    EXPECT_EQ(container.MaxSlotsAmount(), c.expected);
    EXPECT_EQ(container.AmountOf("chair"), c.items) << "no item is dropped";
}

// The step is 4 and the minimum 16. With 3 chairs in 18 slots the minimum decides; with 18 chairs,
// 30 slots drop to 20, leaving 2 empty. A container that starts below the minimum is not raised to
// it: 2 full slots become 4.
INSTANTIATE_TEST_SUITE_P(Sizes, ResizeTest,
                         ::testing::Values(ResizeCase{"ShrinksToTheMinimum", 18, 3, 16},
                                           ResizeCase{"GrowsThenShrinks", 30, 18, 20},
                                           ResizeCase{"FullStaysWhole", 16, 16, 16},
                                           ResizeCase{"SmallGrowsToAStep", 2, 2, 4}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(InventoryTest, SlotChangesReachTheContainersListener) {
    ItemSlotsContainer container(2);
    Counter counter;
    container.SetListener(&counter);
    container.SetItemAt(Make("paint", 3), 0);
    // The count is kept and compared with greater-than, so the test does not fix how many
    // notifications one change causes.
    const int afterSet = counter.notifications;
    EXPECT_GT(afterSet, 0);
    container.GetItem(0)->SetAmount(2);
    EXPECT_GT(counter.notifications, afterSet);
    // The counter is declared after the container and is destroyed before it, so it is detached
    // first.
    container.SetListener(nullptr);
}

TEST_F(InventoryTest, AContainerRecordRoundTrips) {
    ItemSlotsContainer container(3);
    Fill(container, "paint_white:7 - chair:1");
    const engine::Json json = container.ToSaveModel().ToJson();
    // An empty slot is written as the complete record of the Null item, with zero amounts and an
    // empty time, rather than being left out, so later slots keep their index.
    EXPECT_EQ(json["Slots"][1].dump(), R"({"PlacedItem":{"ItemName":"ItemBaseNull","Amount":0,)"
                                       R"("AmmoAmount":0,"Condition":0.0,"LastShowingTime":""}})");
    const auto back = ItemSlotsContainerSaveModel(json).ToContainer();
    EXPECT_EQ(Describe(*back), "paint_white:7 - chair:1");
    // The slots of a rebuilt container must point to the new container, not merely hold the right
    // items.
    EXPECT_EQ(back->GetSlot(2)->Container(), back.get());

    // A container without slots writes null instead of an empty array, and null must read back as
    // no slots.
    EXPECT_EQ(ItemSlotsContainer(0).ToSaveModel().ToJson().dump(), R"({"Slots":null})");
    EXPECT_EQ(ItemSlotsContainerSaveModel(engine::Json::parse(R"({"Slots":null})")).Slots.size(),
              0u);
    const ItemSlotsContainerListSaveModel list(
        std::vector<const ItemSlotsContainer*>{&container, back.get()});
    EXPECT_EQ(ItemSlotsContainerListSaveModel(list.ToJson()).Containers.size(), 2u);
}

struct SlotRecordCase {
    const char* name;
    const char* json;
    bool empty;
};

class SlotRecordTest : public InventoryTest,
                       public ::testing::WithParamInterface<SlotRecordCase> {};

TEST_P(SlotRecordTest, ReadsEveryFormOfTheSlotRecord) {
    const ItemSlotSaveModel record(engine::Json::parse(GetParam().json));
    const ItemSlot slot(&record);
    EXPECT_EQ(slot.IsEmpty(), GetParam().empty);
}

// Only an object naming a known item fills the slot here. Text leaves it empty, even the valid
// name "mop", and a missing field or a record that is an array does so without failing.
INSTANTIATE_TEST_SUITE_P(
    Forms, SlotRecordTest,
    ::testing::Values(SlotRecordCase{"AnItem",
                                     R"({"PlacedItem": {"ItemName": "mop", "Amount": 1}})", false},
                      SlotRecordCase{"EmptyText", R"({"PlacedItem": "empty"})", true},
                      SlotRecordCase{"HolderText", R"({"PlacedItem": "ItemHolderNull"})", true},
                      SlotRecordCase{"OtherText", R"({"PlacedItem": "mop"})", true},
                      SlotRecordCase{"Missing", R"({})", true},
                      SlotRecordCase{"NotAnObject", R"([1, 2])", true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(InventoryTest, ASlotNamingAnUnknownItemKeepsItsRecord) {
    // The text is compared exactly with the written record, so its keys stand in the writer's
    // order and the condition is spelled 1.0.
    const char* stored =
        R"({"PlacedItem":{"ItemName":"golden_mop","Amount":1,"AmmoAmount":0,"Condition":1.0,)"
        R"("LastShowingTime":"2026-01-01T00:00:00Z"}})";
    const ItemSlotSaveModel record(engine::Json::parse(stored));
    ItemSlot slot(&record);
    EXPECT_TRUE(slot.IsEmpty());
    EXPECT_TRUE(m_log.Contains("Item not found : golden_mop"));
    EXPECT_TRUE(m_log.Contains("Inventory slot keeps the record of the unknown item golden_mop"));
    // The slot looks empty in play but still writes the stored record unchanged, so loading and
    // saving does not erase an item the catalogue does not know.
    EXPECT_EQ(slot.ToSaveModel().ToJson().dump(), stored);

    slot.SetItem(Make("mop", 1));  // A new item replaces the kept record.
    EXPECT_EQ(slot.ToSaveModel().PlacedItem.ItemName, "mop_level_1");
}

}  // namespace
}  // namespace game::inventory_test
