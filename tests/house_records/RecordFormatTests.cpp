// Every record format written and read back field by field: the keys in their fixed order, each
// missing field at its default, unknown fields kept.
#include <gtest/gtest.h>

#include <string>

#include "RecordFixtures.h"
#include "house/records/HouseSaveRecords.h"
#include "house/records/ItemSaveRecords.h"

namespace game::test {
namespace {

using engine::Json;

// One row of the parameterised suite. The record type is hidden behind a plain function pointer,
// so a single fixture can run unrelated record classes through the same four tests.
struct FormatCase {
    const char* name;
    // Reads the JSON into the record and returns the dump of what it writes. The tests compare
    // these texts, so the order of the keys counts as well as their values.
    std::string (*roundTrip)(const Json&);
    // Every key, in the order written, none at its default.
    const char* full;
    // What the record writes when read from an empty object.
    const char* defaults;
};

// Each instantiation has the signature that FormatCase::roundTrip stores. A record type fits here
// if it can be constructed from Json and its Write() gives something that can be dumped.
template <class Record>
std::string RoundTrip(const Json& json) {
    return Record(json).Write().dump();
}

// Serves both as the full row of the room and as the one room inside kHouse. Each list holds an
// element with all its fields present, since a partial one would come back completed: garbage
// stored without its rotation would be written with [0.0, 0.0, 0.0], and the dump would no longer
// match.
const char* const kRoom = R"({"room_unique_id": "room-1", "door_and_windows_spawned": true,
  "garage_doors_spawned": true,
  "room_wall_save_models": [{"wall_unique_id": "w1", "surface": {"current_item": "paint_white"}}],
  "room_floor_save_models": [{"floor_unique_id": "f1", "surface": {"current_item": "tile_blue"}}],
  "room_ceiling_save_models": [{"ceiling_unique_id": "c1",
                                "surface": {"current_item": "ItemBaseNull"}}],
  "dirty_spot_save_models": [{"surface_id": "f1", "prefab_name": "Dirt3DecalPrefab",
    "position": [1.5, 0.0, -2.25], "rotation": [90.0, 0.0, 0.0], "scale": [0.5, 0.5, 0.5]}],
  "holes_save_models": [{"surface_id": "w1", "prefab_name": "WallHole2", "is_puttied": true,
    "position": [0.5, 1.25, 3.0], "rotation": [0.0, 180.0, 0.0]}],
  "garbage_save_models": [{"prefab_name": "GarbageHeapPrefab", "position": [2.0, 0.0, 2.0],
    "rotation": [0.0, 45.0, 0.0]}]})";

// A std::string because it is joined at start-up. kFormats keeps its c_str(), so it has to stay
// above that table, which is initialised in order after it, and must not change later.
const std::string kHouse = std::string(R"({"room_save_models": [)") + kRoom + "]}";

// A new record format is covered by adding a row. Both texts are parsed and dumped before use, so
// their line breaks are free but their key order is not. A key that is in full and not in defaults
// is one the record leaves out when it is missing, such as a wall's surface or a room's lists.
// Defaults differ by record: a missing item_name becomes ItemBaseNull, while a missing
// placed_item_name becomes an empty string. The fractions are exact in binary, so they print the
// same even after passing through a float.
const FormatCase kFormats[] = {
    {"Surface", RoundTrip<SurfaceSaveModel>, R"({"current_item": "paint_white"})",
     R"({"current_item": "ItemBaseNull"})"},
    {"Wall", RoundTrip<WallSaveModel>,
     R"({"wall_unique_id": "w1", "surface": {"current_item": "paint_white"}})",
     R"({"wall_unique_id": ""})"},
    {"Floor", RoundTrip<FloorSaveModel>,
     R"({"floor_unique_id": "f1", "surface": {"current_item": "tile_blue"}})",
     R"({"floor_unique_id": ""})"},
    {"Ceiling", RoundTrip<CeilingSaveModel>,
     R"({"ceiling_unique_id": "c1", "surface": {"current_item": "brick_wall"}})",
     R"({"ceiling_unique_id": ""})"},
    {"DirtySpot", RoundTrip<DirtySpotSaveModel>,
     R"({"surface_id": "f1", "prefab_name": "Dirt1DecalPrefab", "position": [1.5, 0.0, -2.25],
         "rotation": [90.0, 0.0, 0.0], "scale": [0.5, 0.75, 0.5]})",
     R"({"surface_id": "", "prefab_name": "", "position": [0.0, 0.0, 0.0],
         "rotation": [0.0, 0.0, 0.0], "scale": [1.0, 1.0, 1.0]})"},
    {"WallHole", RoundTrip<WallHoleSaveModel>,
     R"({"surface_id": "w1", "prefab_name": "WallHole3", "is_puttied": true,
         "position": [0.5, 1.25, 3.0], "rotation": [0.0, 180.0, 0.0]})",
     R"({"surface_id": "", "prefab_name": "", "is_puttied": false, "position": [0.0, 0.0, 0.0],
         "rotation": [0.0, 0.0, 0.0]})"},
    {"Garbage", RoundTrip<GarbageSaveModel>,
     R"({"prefab_name": "GarbageHeapPrefab", "position": [2.0, 0.0, 2.0],
         "rotation": [0.0, 45.0, 0.0]})",
     R"({"prefab_name": "", "position": [0.0, 0.0, 0.0], "rotation": [0.0, 0.0, 0.0]})"},
    {"Room", RoundTrip<RoomSaveModel>, kRoom,
     R"({"room_unique_id": "", "door_and_windows_spawned": false,
         "garage_doors_spawned": false})"},
    {"House", RoundTrip<HouseSaveModel>, kHouse.c_str(), "{}"},
    {"FurnitureItem", RoundTrip<FurnitureItemSaveModel>,
     R"({"item_name": "sofa", "is_free": true, "parent_room_id": "room-1",
         "position": [1.0, 0.0, 2.5], "rotation": [0.0, 270.0, 0.0]})",
     R"({"item_name": "ItemBaseNull", "is_free": false, "parent_room_id": "",
         "position": [0.0, 0.0, 0.0], "rotation": [0.0, 0.0, 0.0]})"},
    {"WallFurnitureItem", RoundTrip<WallFurnitureItemSaveModel>,
     R"({"item_name": "sofa", "is_free": true, "parent_room_id": "room-2",
         "position": [1.0, 1.5, 2.5], "rotation": [0.0, 90.0, 0.0]})",
     R"({"item_name": "ItemBaseNull", "is_free": false, "parent_room_id": "",
         "position": [0.0, 0.0, 0.0], "rotation": [0.0, 0.0, 0.0]})"},
    {"CeilingItem", RoundTrip<CeilingItemSaveModel>,
     R"({"item_name": "ceiling_lamp", "is_free": true, "parent_room_id": "room-1",
         "position": [1.0, 2.75, 2.5], "rotation": [0.0, 0.0, 0.0]})",
     R"({"item_name": "ItemBaseNull", "is_free": false, "parent_room_id": "",
         "position": [0.0, 0.0, 0.0], "rotation": [0.0, 0.0, 0.0]})"},
    {"SurfacePlacingItem", RoundTrip<SurfacePlacingItemSaveModel>,
     R"({"item_name": "paint_bucket", "is_free": true, "parent_room_id": "room-1",
         "position": [1.0, 0.75, 2.5], "rotation": [0.0, 30.0, 0.0],
         "paint_bucket_retries_left": 3})",
     R"({"item_name": "ItemBaseNull", "is_free": false, "parent_room_id": "",
         "position": [0.0, 0.0, 0.0], "rotation": [0.0, 0.0, 0.0],
         "paint_bucket_retries_left": 0})"},
    {"BackyardItem", RoundTrip<BackyardItemSaveModel>,
     R"({"item_name": "garden_bench", "is_free": true, "position": [10.0, 0.0, -4.0],
         "rotation": [0.0, 15.0, 0.0]})",
     R"({"item_name": "ItemBaseNull", "is_free": false, "position": [0.0, 0.0, 0.0],
         "rotation": [0.0, 0.0, 0.0]})"},
    {"InteriorPlacerItem", RoundTrip<InteriorPlacerItemSaveModel>,
     R"({"placer_unique_id": "slot-7", "placed_item_name": "ItemBaseNull",
         "placed_item_for_work": true})",
     R"({"placer_unique_id": "", "placed_item_name": "", "placed_item_for_work": false})"},
    {"VacuumCleanerGarbage", RoundTrip<VacuumCleanerGarbageSaveModel>,
     R"({"prefab_name": "Crumbs1", "position": [0.25, 0.0, 0.5], "rotation": [0.0, 60.0, 0.0]})",
     R"({"prefab_name": "", "position": [0.0, 0.0, 0.0], "rotation": [0.0, 0.0, 0.0]})"},
    {"FurnitureItems", RoundTrip<FurnitureItemsSaveModel>,
     R"({"furniture_item_save_models": [{"item_name": "sofa", "is_free": false,
         "parent_room_id": "room-1", "position": [1.0, 0.0, 2.5], "rotation": [0.0, 0.0, 0.0]}]})",
     "{}"},
    {"WallFurnitureItems", RoundTrip<WallFurnitureItemsSaveModel>,
     R"({"wall_furniture_item_save_models": [{"item_name": "sofa", "is_free": false,
         "parent_room_id": "", "position": [1.0, 0.0, 2.5], "rotation": [0.0, 0.0, 0.0]}]})",
     "{}"},
    {"CeilingItems", RoundTrip<CeilingItemsSaveModel>,
     R"({"ceiling_item_save_models": [{"item_name": "ceiling_lamp", "is_free": false,
         "parent_room_id": "room-1", "position": [1.0, 2.5, 2.5], "rotation": [0.0, 0.0, 0.0]}]})",
     "{}"},
    {"SurfacePlacingItems", RoundTrip<SurfacePlacingItemsSaveModel>,
     R"({"surface_placing_item_save_models": [{"item_name": "paint_bucket", "is_free": false,
         "parent_room_id": "room-1", "position": [1.0, 0.5, 2.5], "rotation": [0.0, 0.0, 0.0],
         "paint_bucket_retries_left": 2}]})",
     "{}"},
    {"InteriorPlacerItems", RoundTrip<InteriorPlacerItemsSaveModel>,
     R"({"interior_placer_item_save_models": [{"placer_unique_id": "slot-1",
         "placed_item_name": "front_door", "placed_item_for_work": false}]})",
     "{}"},
};

// Built anew for each test and row, so no row sees state that another one left in the fixture.
class RecordFormat : public ::testing::TestWithParam<FormatCase> {
protected:
    // Gives the records a catalogue that knows names such as sofa and paint_white while they are
    // read. The front_door of the InteriorPlacerItems row is not in it, so that row also shows a
    // placed item name coming back without a catalogue entry.
    RecordCatalogue m_catalogue;
};

TEST_P(RecordFormat, WritesEveryFieldBackInItsOrder) {
    // Parsing first drops the literal's own spacing, so only keys, order and values are left to
    // differ.
    const Json full = Json::parse(GetParam().full);
    EXPECT_EQ(GetParam().roundTrip(full), full.dump());
}

TEST_P(RecordFormat, AnEmptyRecordReadsAsTheDefaults) {
    EXPECT_EQ(GetParam().roundTrip(Json::object()), Json::parse(GetParam().defaults).dump());
    // A default-constructed Json is null, not an object. Reading it has to give the same defaults
    // as an empty object.
    EXPECT_EQ(GetParam().roundTrip(Json()), Json::parse(GetParam().defaults).dump());
}

// One field missing at a time: that field takes its default, the others are kept.
TEST_P(RecordFormat, EachMissingFieldTakesItsDefault) {
    const Json full = Json::parse(GetParam().full);
    const Json defaults = Json::parse(GetParam().defaults);
    // The loop walks full itself, so the erasing below is done on a copy and the iteration stays
    // valid.
    for (const auto& [key, value] : full.items()) {
        SCOPED_TRACE(key);
        Json stored = full;
        stored.erase(key);
        Json expected = full;
        // Two outcomes are possible. For the Wall row, a missing wall_unique_id is written as an
        // empty string, but a missing surface is not written at all.
        if (defaults.contains(key)) {
            // Assigning to a key that is already there keeps its place, so expected still has the
            // record's order.
            expected[key] = defaults[key];
        } else {
            // For the House row this removes the only key, and the expected text becomes {}.
            expected.erase(key);
        }
        EXPECT_EQ(GetParam().roundTrip(stored), expected.dump());
    }
}

// A newer or older game's fields survive a round trip, after the record's own.
TEST_P(RecordFormat, UnknownFieldsAreWrittenBackAfterTheKnownOnes) {
    Json expected = Json::parse(GetParam().full);
    Json stored = Json::object();
    // Goes in first, ahead of the known fields. The record therefore has to move it to the end,
    // and a plain copy of the input would fail.
    stored["from_a_newer_game"] = Json{{"nested", {1, 2, 3}}};
    for (const auto& [key, value] : expected.items()) {
        stored[key] = value;
    }
    // Added last to expected, which is where the record must write it. The nested array has to
    // come back whole.
    expected["from_a_newer_game"] = stored["from_a_newer_game"];
    EXPECT_EQ(GetParam().roundTrip(stored), expected.dump());
}

// Uses the row's name as the test name suffix. GoogleTest needs these to be unique and made of
// letters and digits, so a new row must have such a name.
INSTANTIATE_TEST_SUITE_P(Records, RecordFormat, ::testing::ValuesIn(kFormats),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(RecordFormats, UnknownFieldsInsideListsSurvive) {
    // A plain TEST has no fixture, so it brings up the catalogue itself before any record is read.
    RecordCatalogue catalogue;
    Json house = Json::parse(kHouse);
    // This field sits four records deep, from house to room to wall to surface, so each level has
    // to pass on what its children kept. The next one lies beside the room's lists.
    house["room_save_models"][0]["room_wall_save_models"][0]["surface"]["gloss"] = 0.5;
    house["room_save_models"][0]["pet_bowls"] = Json::array({"bowl"});
    // Both new keys were appended at the end of their objects, which is where the records write
    // unknown fields, so the edited input is already the expected output.
    EXPECT_EQ(HouseSaveModel(house).Write().dump(), house.dump());
}

}  // namespace
}  // namespace game::test
