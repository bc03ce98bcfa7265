/*
 * Builds save records straight from short JSON texts or by hand, without a saver, and checks their
 * fields and what Write gives back. Most of the cases concern what a round trip must not lose:
 * item names the catalogue does not know, the order of lists, and defaults where a field is empty
 * or of the wrong kind. Where warnings are counted, the LogLines is created before the first
 * record is parsed, and its counts add up over the whole test.
 */
#include <gtest/gtest.h>

#include "RecordFixtures.h"
#include "house/records/HouseSaveRecords.h"
#include "house/records/ItemSaveRecords.h"

namespace game::test {
namespace {

using engine::Json;
using engine::LogSeverity;

// Returns a reference to the provider's own template, so tests can compare addresses as well as
// assign it to a record.
const ItemBase& Item(std::string_view name) {
    return ItemTemplatesProvider::Instance().GetItem(name);
}

class RecordItems : public ::testing::Test {
protected:
    RecordCatalogue m_catalogue;
};

TEST_F(RecordItems, AnUnknownItemNameIsLoggedOnceAndWrittenBackAsItWas) {
    LogLines log;
    const FurnitureItemSaveModel record(
        Json::parse(R"({"item_name": "retired_lamp", "parent_room_id": "r1"})"));
    // Null and unknown are separate answers: an unknown name also gives the null template, but the
    // record remembers the name so that Write can return it.
    EXPECT_TRUE(record.Item.Template().IsNull());
    EXPECT_TRUE(record.Item.IsUnknown());
    EXPECT_EQ(log.Count("Item not found : retired_lamp", LogSeverity::Warning), 1);
    EXPECT_EQ(record.Write()["item_name"], "retired_lamp");
    EXPECT_EQ(log.Warnings(), 1);  // Writing logs nothing more.
}

TEST_F(RecordItems, NamesResolveToTheTemplateAndAreWrittenAsItsFirstName) {
    LogLines log;
    const CeilingItemSaveModel alias(Json::parse(R"({"item_name": "old_sofa"})"));
    // Compares addresses, so the alias must lead to the very same template and not to an equal
    // copy.
    EXPECT_EQ(&alias.Item.Template(), &Item("sofa"));
    EXPECT_EQ(alias.Write()["item_name"], "sofa");

    const CeilingItemSaveModel null(Json::parse(R"({"item_name": "ItemBaseNull"})"));
    EXPECT_TRUE(null.Item.Template().IsNull());
    // ItemBaseNull is a name the catalogue knows, so it gives the null template without counting
    // as unknown.
    EXPECT_FALSE(null.Item.IsUnknown());
    EXPECT_EQ(log.Warnings(), 0);

    // An empty name is looked up too, and the look-up reports it.
    const CeilingItemSaveModel empty(Json::parse(R"({"item_name": ""})"));
    EXPECT_TRUE(empty.Item.Template().IsNull());
    // The text searched for is only the prefix and would match a warning about any name. The count
    // of 0 checked above shows that this one comes from the empty name.
    EXPECT_EQ(log.Count("Item not found : ", LogSeverity::Warning), 1);
    EXPECT_EQ(empty.Write()["item_name"], "ItemBaseNull");
}

TEST_F(RecordItems, ASurfaceWithAnUnknownFinishLoadsTheNullTemplateAndKeepsTheName) {
    LogLines log;
    const SurfaceSaveModel gone(Json::parse(R"({"current_item": "discontinued_paint"})"));
    EXPECT_TRUE(gone.CurrentItem.Template().IsNull());
    EXPECT_EQ(gone.Write()["current_item"], "discontinued_paint");
    EXPECT_EQ(log.Count("Item not found : discontinued_paint", LogSeverity::Warning), 1);

    // A surface that never had a finish writes the null template's name and reads it back
    // without a warning.
    const SurfaceSaveModel bare;
    EXPECT_EQ(bare.Write().dump(), R"({"current_item":"ItemBaseNull"})");
    const SurfaceSaveModel reread(bare.Write());
    EXPECT_TRUE(reread.CurrentItem.Template().IsNull());
    // The one warning is still the one for discontinued_paint; neither writing nor rereading the
    // bare surface has added to it.
    EXPECT_EQ(log.Warnings(), 1);

    // A finish set later replaces the unknown name.
    SurfaceSaveModel painted(Json::parse(R"({"current_item": "discontinued_paint"})"));
    // Assigning a template must also drop the remembered name, or Write would go on returning
    // discontinued_paint.
    painted.CurrentItem = Item("paint_white");
    EXPECT_EQ(painted.Write()["current_item"], "paint_white");
}

// A manager refills its list from its placed items on every save; records of items the
// catalogue does not know cannot become placed items and must not vanish by that.
TEST_F(RecordItems, ListRecordsKeepItemsTheCatalogueDoesNotKnowAcrossARefill) {
    LogLines log;
    // Parsing splits the list: the sofa goes to Items and the retired lamp to UnknownItems,
    // together with a field that this record type does not define.
    FurnitureItemsSaveModel list(Json::parse(R"({"furniture_item_save_models": [
        {"item_name": "sofa", "position": [1, 0, 1]},
        {"item_name": "retired_lamp", "is_free": true, "parent_room_id": "r2",
         "position": [2, 0, 2], "rotation": [0, 90, 0], "from_a_newer_game": 7}]})"));
    ASSERT_EQ(list.Items.size(), 1u);
    ASSERT_EQ(list.UnknownItems.size(), 1u);
    EXPECT_EQ(log.Count("Item not found : retired_lamp", LogSeverity::Warning), 1);

    // Clears only the known items, as a refill does. UnknownItems must stay untouched, because
    // nothing else still holds the lamp.
    list.Items.clear();
    FurnitureItemSaveModel placed;
    placed.Item = Item("sofa");
    placed.Position = {3, 0, 3};
    list.Items.push_back(placed);
    const Json written = list.Write();
    // One placed sofa plus one unknown lamp. Write puts the known items first, so the lamp is at
    // index 1.
    ASSERT_EQ(written["furniture_item_save_models"].size(), 2u);
    EXPECT_EQ(written["furniture_item_save_models"][0]["position"], Json::parse("[3.0, 0.0, 3.0]"));
    // Compared as text, which tells 2 from 2.0: the vectors were read as integers and come back as
    // floating-point numbers, while the undefined field keeps its integer 7.
    EXPECT_EQ(written["furniture_item_save_models"][1].dump(),
              Json::parse(R"({"item_name": "retired_lamp", "is_free": true,
                  "parent_room_id": "r2", "position": [2.0, 0.0, 2.0],
                  "rotation": [0.0, 90.0, 0.0], "from_a_newer_game": 7})")
                  .dump());
    EXPECT_EQ(log.Warnings(), 1);
}

TEST_F(RecordItems, EmptyListsWriteAnEmptyObjectAndReadBackEmpty) {
    // A missing list and an empty one must load alike, and both are written back without the key.
    for (const char* stored : {"{}", R"({"ceiling_item_save_models": []})"}) {
        SCOPED_TRACE(stored);
        const CeilingItemsSaveModel list(Json::parse(stored));
        EXPECT_TRUE(list.Items.empty());
        EXPECT_EQ(list.Write().dump(), "{}");
    }
    EXPECT_EQ(SurfacePlacingItemsSaveModel().Write().dump(), "{}");
    EXPECT_EQ(HouseSaveModel().Write().dump(), "{}");
}

TEST_F(RecordItems, ASurfacePlacedItemThatIsNoBucketWritesNoPaintTakes) {
    SurfacePlacingItemSaveModel record;
    record.Item = Item("sofa");
    EXPECT_EQ(record.Write()["paint_bucket_retries_left"], 0);
}

TEST(HouseRecords, RoomsPiecesAndMessKeepTheirOrder) {
    RecordCatalogue catalogue;
    HouseSaveModel house;
    // The ids are deliberately out of alphabetical order here and in the inner loop, so any
    // sorting on the way would show.
    for (const char* id : {"r3", "r1", "r2"}) {
        RoomSaveModel room;
        room.RoomUniqueId = id;
        for (const char* wall : {"b", "a", "c"}) {
            WallSaveModel piece;
            piece.UniqueId = std::string(id) + wall;
            // The surface is optional; giving it an empty value makes Write include one for each
            // wall.
            piece.Surface.emplace();
            room.Walls.push_back(piece);
            GarbageSaveModel garbage;
            garbage.PrefabName = std::string("Garbage_") + wall;
            room.Garbage.push_back(garbage);
        }
        house.Rooms.push_back(room);
    }
    const HouseSaveModel reread(house.Write());
    ASSERT_EQ(reread.Rooms.size(), 3u);
    EXPECT_EQ(reread.Rooms[0].RoomUniqueId, "r3");
    EXPECT_EQ(reread.Rooms[2].RoomUniqueId, "r2");
    // Index 1 is the second room stored, r1, and its first wall is "b", which gives r1b.
    EXPECT_EQ(reread.Rooms[1].Walls[0].UniqueId, "r1b");
    EXPECT_EQ(reread.Rooms[1].Walls[2].UniqueId, "r1c");
    EXPECT_EQ(reread.Rooms[2].Garbage[1].PrefabName, "Garbage_a");
    // Comparing the complete text covers the rooms, walls and garbage that are not checked one by
    // one above.
    EXPECT_EQ(reread.Write().dump(), house.Write().dump());
    // No dirt or holes: those keys are not written and read back as empty lists.
    EXPECT_FALSE(house.Write()["room_save_models"][0].contains("dirty_spot_save_models"));
    EXPECT_TRUE(reread.Rooms[0].DirtySpots.empty());
    EXPECT_TRUE(reread.Rooms[0].Holes.empty());
}

// A dirt spot of scale zero could be neither seen nor cleaned, and its room could never be
// finished: a spot stored without a scale keeps the unit scale.
TEST(HouseRecords, ADirtSpotWithoutAScaleKeepsTheUnitScale) {
    // The key is present but holds an empty array, which must not be read as a zero vector.
    const DirtySpotSaveModel spot(Json::parse(R"({"surface_id": "f1", "scale": []})"));
    EXPECT_EQ(spot.Scale, engine::Vector3::One());
}

// One stored text with fields of the wrong kind, and the number of fields that must be reported
// for it.
struct WrongKind {
    const char* name;
    const char* stored;
    int problems;
};

// A problem is counted per field, not per element: one text inside a vector gives 1 for the whole
// vector. The last row has four bad fields and gives 4; its is_free of 1 shows that a number does
// not pass for a flag.
const WrongKind kWrongKinds[] = {
    {"TextForFlag", R"({"item_name": "sofa", "is_free": "yes"})", 1},
    {"ShortVector", R"({"item_name": "sofa", "position": [1, 2]})", 1},
    {"NullText", R"({"item_name": "sofa", "parent_room_id": null})", 1},
    {"NumberForName", R"({"item_name": 12})", 1},
    {"TextInVector", R"({"item_name": "sofa", "rotation": ["0", 0, 0]})", 1},
    {"TextForCount", R"({"item_name": "sofa", "paint_bucket_retries_left": "3"})", 1},
    {"Several", R"({"item_name": [], "is_free": 1, "position": {}, "rotation": true})", 4},
};

class WrongFieldKind : public ::testing::TestWithParam<WrongKind> {
protected:
    RecordCatalogue m_catalogue;
};

TEST_P(WrongFieldKind, IsLoggedNotedAndDefaulted) {
    LogLines log;
    RecordProblems problems;
    const SurfacePlacingItemSaveModel record(Json::parse(GetParam().stored), &problems);
    EXPECT_EQ(static_cast<int>(problems.entries.size()), GetParam().problems);
    // A failed look-up is worded "Item not found", which does not contain "is not", so only the
    // wrong-kind warnings are counted here.
    EXPECT_EQ(log.Count("is not", LogSeverity::Warning), GetParam().problems);
    // A fresh record supplies the expected values, so this test need not change with the defaults.
    // It works for all rows because none stores a valid value for a field compared below; the item
    // is not compared, since most rows name a sofa.
    const SurfacePlacingItemSaveModel defaults;
    EXPECT_EQ(record.IsFree, defaults.IsFree);
    EXPECT_EQ(record.ParentRoomId, defaults.ParentRoomId);
    EXPECT_EQ(record.Position, defaults.Position);
    EXPECT_EQ(record.Rotation, defaults.Rotation);
    EXPECT_EQ(record.PaintTakesLeft, defaults.PaintTakesLeft);
}

INSTANTIATE_TEST_SUITE_P(Records, WrongFieldKind, ::testing::ValuesIn(kWrongKinds),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace game::test
