/*
 * Checks a single inventory item by itself: how it is made, how its amount and condition may
 * change, and how it survives a trip through its save record. Tests take items from the factory or
 * from the fixture's Make, change them, and compare the result; the save tests send an item
 * through ToSaveModel, ToJson and ToItem. Item::Null() is one shared object, so tests for a failed
 * creation compare pointers with it. Warnings are read from the fixture's m_log.
 */
#include <gtest/gtest.h>

#include <limits>

#include "player/inventory/InventoryItem.h"
#include "player_inventory/InventoryFixture.h"

namespace game::inventory_test {
namespace {

// By name, a request for 5 chairs is cut to the stack limit of 1; from a template the same request
// keeps all 5, so such callers must respect the limit themselves. An unknown name and the null
// template both give the shared Null item.
TEST_F(InventoryTest, TheFactoryLimitsOnlyItemsMadeByName) {
    EXPECT_EQ(InventoryItemFactory::Instance().CreateItemByName("chair", 5, 1.0f)->Amount(), 1);
    EXPECT_EQ(InventoryItemFactory::Instance().CreateItem(Template("chair"), 5, 1.0f)->Amount(), 5);
    EXPECT_EQ(InventoryItemFactory::Instance().CreateItemByName("nothing", 1, 1.0f),
              InventoryItem::Null());
    EXPECT_TRUE(m_log.Contains("Item not found : nothing"));
    EXPECT_EQ(InventoryItemFactory::Instance().CreateItem(ItemBase::NullTemplate(), 3, 1.0f),
              InventoryItem::Null());
}

TEST_F(InventoryTest, FreeSpaceIsNeverNegativeAndComparesByTemplateNames) {
    const InventoryItemPtr crates = Make("crate", 7);
    EXPECT_EQ(crates->GetFreeSpaceFor(Template("crate")), 0);
    const InventoryItemPtr paint = Make("paint", 3);
    EXPECT_EQ(paint->GetFreeSpaceFor(Template("paint_white")), 7);  // The same template by alias.
    EXPECT_EQ(paint->GetFreeSpaceFor(Template("tile_blue")), 0);
    // The Null item reports a whole stack of the asked template, 4 for tile_blue, which lets an
    // empty place be treated like a partly filled one.
    EXPECT_EQ(InventoryItem::Null()->GetFreeSpaceFor(Template("tile_blue")), 4);
}

// The flag add picks TryAdd or TryRemove with n; after is the amount then expected, equal to the
// starting amount when the call is refused.
struct ChangeCase {
    const char* name;
    int amount;
    bool add;
    int n;
    bool accepted;
    int after;
};

class ItemChangeTest : public InventoryTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ItemChangeTest, AddsAndRemovesOnlyWhatFitsOrIsThere) {
    const ChangeCase& c = GetParam();
    const InventoryItemPtr paint = Make("paint", c.amount);
    EXPECT_EQ(c.add ? paint->TryAdd(c.n) : paint->TryRemove(c.n), c.accepted);
    EXPECT_EQ(paint->Amount(), c.after);
}

// Paint stacks to 10, so 4 takes 6 more but not 7, and a refused change is not applied in part. 5
// plus the largest int does not fit in an int, so the limit check must not rely on that sum.
INSTANTIATE_TEST_SUITE_P(
    Amounts, ItemChangeTest,
    ::testing::Values(ChangeCase{"AddToTheLimit", 4, true, 6, true, 10},
                      ChangeCase{"AddPastTheLimit", 4, true, 7, false, 4},
                      ChangeCase{"AddToAnOverfullStack", 12, true, 1, false, 12},
                      ChangeCase{"AddTheIntegerLimit", 5, true, std::numeric_limits<int>::max(),
                                 false, 5},
                      ChangeCase{"AddANegativeAmount", 4, true, -3, false, 4},
                      ChangeCase{"RemoveAll", 4, false, 4, true, 0},
                      ChangeCase{"RemoveMoreThanThere", 4, false, 5, false, 4},
                      ChangeCase{"RemoveANegativeAmount", 4, false, -1, false, 4}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(InventoryTest, TheEmptyItemTakesAndGivesNothing) {
    EXPECT_FALSE(InventoryItem::Null()->TryAdd(1));
    EXPECT_FALSE(InventoryItem::Null()->TryRemove(0));
    EXPECT_TRUE(InventoryItem::Null()->IsNull());
}

TEST_F(InventoryTest, ConditionIsHeldBetweenZeroAndOne) {
    EXPECT_FLOAT_EQ(Make("mop", 1, 1.7f)->Condition(), 1.0f);
    EXPECT_FLOAT_EQ(Make("mop", 1, -0.2f)->Condition(), 0.0f);
    const InventoryItemPtr mop = Make("mop", 1);
    // NaN compares false with both bounds, so a plain pair of range checks would let it through;
    // it must end as 0.
    mop->SetCondition(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(mop->Condition(), 0.0f);
}

TEST_F(InventoryTest, AnItemRecordRoundTripsInItsKeyOrder) {
    const InventoryItemPtr paint = Make("paint", 6, 0.5f);
    const engine::Json json = paint->ToSaveModel().ToJson();
    std::vector<std::string> keys;
    // The record's key order is part of its format: alphabetical order would put AmmoAmount first.
    for (const auto& [key, value] : json.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"ItemName", "Amount", "AmmoAmount", "Condition",
                                              "LastShowingTime"}));
    EXPECT_EQ(json["ItemName"], "paint_white");

    const InventoryItemPtr back = InventoryItemSaveModel(json).ToItem();
    // Addresses are compared, since both items must share one template object.
    EXPECT_EQ(&back->Item(), &paint->Item());
    EXPECT_EQ(back->Amount(), 6);
    EXPECT_FLOAT_EQ(back->Condition(), 0.5f);
    // The text form holds whole seconds, so times are compared as text and a lost fraction does
    // not matter.
    EXPECT_EQ(InventoryItem::FormatTime(back->LastShowingTime()),
              InventoryItem::FormatTime(paint->LastShowingTime()));
}

TEST_F(InventoryTest, TheEmptyItemsRecordReadsBackWithoutAWarning) {
    const engine::Json json = InventoryItem::Null()->ToSaveModel().ToJson();
    EXPECT_EQ(json["ItemName"], "ItemBaseNull");
    EXPECT_EQ(InventoryItemSaveModel(json).ToItem(), InventoryItem::Null());
    EXPECT_FALSE(m_log.Contains("Item not found"));
    // A default record writes its placeholder name and no other field.
    const engine::Json holder = InventoryItemSaveModel().ToJson();
    EXPECT_EQ(holder.dump(), R"({"ItemName":"ItemHolderNull"})");
}

struct RecordCase {
    const char* name;
    const char* json;
    int amount;
    float condition;
};

class ItemRecordTest : public InventoryTest, public ::testing::WithParamInterface<RecordCase> {};

// A record with unusable numbers still gives a real item, not Null.
TEST_P(ItemRecordTest, OddFieldsReadAsSafeValues) {
    const RecordCase& c = GetParam();
    const InventoryItemPtr item = InventoryItemSaveModel(engine::Json::parse(c.json)).ToItem();
    ASSERT_FALSE(item->IsNull());
    EXPECT_EQ(item->Amount(), c.amount);
    EXPECT_FLOAT_EQ(item->Condition(), c.condition);
}

// 3.9 is cut to 3, -5 becomes 0 and 1e30 stops at the largest int, beyond paint's stack limit of
// 10. A missing or textual amount reads as 0, as does a missing condition.
INSTANTIATE_TEST_SUITE_P(
    Fields, ItemRecordTest,
    ::testing::Values(
        RecordCase{"TruncatedAmount", R"({"ItemName": "paint", "Amount": 3.9, "Condition": 1})", 3,
                   1.0f},
        RecordCase{"NegativeAmount", R"({"ItemName": "paint", "Amount": -5})", 0, 0.0f},
        RecordCase{"HugeAmountSaturates", R"({"ItemName": "paint", "Amount": 1e30})",
                   std::numeric_limits<int>::max(), 0.0f},
        RecordCase{"MissingAmount", R"({"ItemName": "paint", "Condition": 0.5})", 0, 0.5f},
        RecordCase{"TextAmount", R"({"ItemName": "paint", "Amount": "many"})", 0, 0.0f},
        RecordCase{"ConditionAboveOne", R"({"ItemName": "paint", "Amount": 1, "Condition": 3})", 1,
                   1.0f}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(InventoryTest, TimesAreWrittenInIsoFormAndABadTimeIsTolerated) {
    const auto time = InventoryItem::ParseTime("2026-12-30T09:58:07Z");
    ASSERT_TRUE(time.has_value());
    EXPECT_EQ(InventoryItem::FormatTime(*time), "2026-12-30T09:58:07Z");
    for (const char* bad :
         {"", "30/12/2026 09:58", "2026-13-01T00:00:00Z", "2026-12-30T09:58:07Z trailing"}) {
        EXPECT_FALSE(InventoryItem::ParseTime(bad).has_value()) << bad;
    }
    // The second of slack allows for a time cut to whole seconds; the unreadable text must give a
    // time near the load, not an ancient one.
    const auto before = Clock::now() - std::chrono::seconds(1);
    const InventoryItemPtr item =
        InventoryItemSaveModel(
            engine::Json::parse(
                R"({"ItemName": "paint", "Amount": 1, "LastShowingTime": "yesterday"})"))
            .ToItem();
    EXPECT_GE(item->LastShowingTime(), before);
}

TEST_F(InventoryTest, NameListsReadAndAppend) {
    ItemNamesListSaveModel list(std::vector<std::string>{"mop", "rake"});
    list.Append({{"paint"}});
    const ItemNamesListSaveModel back(list.ToJson());
    // Stops the test here on a wrong size, because the next line indexes the third name.
    ASSERT_EQ(back.Names.size(), 3u);
    EXPECT_EQ(back.Names[2].ItemName, "paint");
    EXPECT_EQ(list.ToJson().dump(),
              R"([{"ItemName":"mop"},{"ItemName":"rake"},{"ItemName":"paint"}])");
}

}  // namespace
}  // namespace game::inventory_test
