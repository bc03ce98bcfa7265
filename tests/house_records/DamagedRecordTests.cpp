// Damaged save records: every format is damaged (one character changed, cut short, a field of
// the wrong kind) and loaded through the saver. The record is never taken for absent, a
// byte-identical copy is kept before anything writes its key, the error is logged, and the
// other records load as they were.
#include <gtest/gtest.h>

#include <string>

#include "RecordFixtures.h"
#include "house/records/HouseSaveRecords.h"
#include "house/records/ItemSaveRecords.h"

namespace game::test {
namespace {

using engine::LogSeverity;

// Flattens what a load gave into plain values, so one test body can check records of different
// types.
struct Loaded {
    RecordStatus status = RecordStatus::Absent;
    bool damaged = false;
    std::size_t entries = 0;  // Rooms or items that were read.
};

template <class Record>
std::size_t Entries(const Record& record) {
    // A requires-expression picks the branch at compile time, and the other branch is never
    // instantiated, so a house record needs no Items and an item list needs no Rooms.
    if constexpr (requires { record.Rooms; }) {
        return record.Rooms.size();
    } else {
        // Counts both lists because items the catalogue does not know are held apart from the
        // known ones. A list with one known and one unknown item still counts 2.
        return record.Items.size() + record.UnknownItems.size();
    }
}

// Each instantiation has the same signature whatever Record is, which lets Format hold it as a
// plain function pointer. The record itself is dropped here; only status, damage flag and count
// survive.
template <class Record>
Loaded Load(MemorySaver& saver, const RecordOwner& owner) {
    const StoredRecord<Record> stored = LoadStoredRecord<Record>(saver, owner);
    return {stored.status, stored.Damaged(), Entries(stored.record)};
}

struct Format {
    const char* name;
    const char* key;
    Loaded (*load)(MemorySaver&, const RecordOwner&);
    // Two entries.
    const char* intact;
    // The same with one field of the wrong kind; both entries still read.
    const char* wrongKind;
};

// Damaged edits these texts by searching, so each intact text needs its first colon after the list
// key and its first "[{" at the start of the outer list. The tests also expect exactly two entries
// from both the intact and the wrongKind text.
const Format kFormats[] = {
    {"House", "house_manager", Load<HouseSaveModel>,
     R"({"room_save_models":[{"room_unique_id":"r1","door_and_windows_spawned":true,)"
     R"("room_wall_save_models":[{"wall_unique_id":"w1","surface":{"current_item":"paint_white"}}]},)"
     R"({"room_unique_id":"r2","door_and_windows_spawned":true}]})",
     R"({"room_save_models":[{"room_unique_id":"r1","door_and_windows_spawned":"yes",)"
     R"("room_wall_save_models":[{"wall_unique_id":"w1","surface":{"current_item":"paint_white"}}]},)"
     R"({"room_unique_id":"r2","door_and_windows_spawned":true}]})"},
    {"Furniture", "furniture_items_manager", Load<FurnitureItemsSaveModel>,
     R"({"furniture_item_save_models":[{"item_name":"sofa","is_free":false,)"
     R"("parent_room_id":"r1","position":[1,0,1],"rotation":[0,0,0]},{"item_name":"sofa"}]})",
     R"({"furniture_item_save_models":[{"item_name":"sofa","is_free":false,)"
     R"("parent_room_id":"r1","position":[1,0],"rotation":[0,0,0]},{"item_name":"sofa"}]})"},
    {"WallFurniture", "wall_furniture_items_manager", Load<WallFurnitureItemsSaveModel>,
     R"({"wall_furniture_item_save_models":[{"item_name":"sofa","position":[1,1,1]},)"
     R"({"item_name":"retired_clock","position":[2,1,1]}]})",
     R"({"wall_furniture_item_save_models":[{"item_name":"sofa","position":[1,1,1]},)"
     R"({"item_name":"retired_clock","position":"2,1,1"}]})"},
    {"Ceiling", "ceiling_items_manager", Load<CeilingItemsSaveModel>,
     R"({"ceiling_item_save_models":[{"item_name":"ceiling_lamp","parent_room_id":"r1"},)"
     R"({"item_name":"ceiling_lamp","parent_room_id":"r2"}]})",
     R"({"ceiling_item_save_models":[{"item_name":"ceiling_lamp","parent_room_id":7},)"
     R"({"item_name":"ceiling_lamp","parent_room_id":"r2"}]})"},
    {"SurfacePlacing", "surface_placing_items_manager", Load<SurfacePlacingItemsSaveModel>,
     R"({"surface_placing_item_save_models":[{"item_name":"paint_bucket",)"
     R"("paint_bucket_retries_left":3},{"item_name":"sofa","paint_bucket_retries_left":0}]})",
     R"({"surface_placing_item_save_models":[{"item_name":"paint_bucket",)"
     R"("paint_bucket_retries_left":"3"},{"item_name":"sofa","paint_bucket_retries_left":0}]})"},
    {"InteriorPlacer", "interior_placer_items_manager", Load<InteriorPlacerItemsSaveModel>,
     R"({"interior_placer_item_save_models":[{"placer_unique_id":"s1",)"
     R"("placed_item_name":"front_door","placed_item_for_work":false},)"
     R"({"placer_unique_id":"s2","placed_item_name":"ItemBaseNull"}]})",
     R"({"interior_placer_item_save_models":[{"placer_unique_id":"s1",)"
     R"("placed_item_name":"front_door","placed_item_for_work":null},)"
     R"({"placer_unique_id":"s2","placed_item_name":"ItemBaseNull"}]})"},
};

// The first two kinds break the JSON syntax. The other three stay well-formed JSON and are wrong
// only in what they hold.
enum class Damage { ChangedCharacter, Truncated, WrongKind, ElementNotARecord, NotAnObject };

// Holds a copy of the format. Its pointers refer to string literals and functions, so the copy
// stays valid for the whole run.
struct DamageCase {
    Format format;
    Damage damage;
};

std::string Damaged(const Format& format, Damage damage) {
    std::string text = format.intact;
    switch (damage) {
        case Damage::ChangedCharacter:
            // The first colon follows the list key, so {"room_save_models":[ becomes
            // {"room_save_models";[ and the length stays the same. The result of find is not
            // checked; a text without a colon would index out of range.
            text[text.find(':')] = ';';
            return text;
        case Damage::Truncated:
            // Half of the text always leaves the outermost brace open, so the cut can't happen to
            // produce a smaller valid record.
            return text.substr(0, text.size() / 2);
        case Damage::WrongKind:
            return format.wrongKind;
        // Inserting one past the "[" puts the string before the first record: [{"item_name"...
        // becomes ["stray",{"item_name"... and both real records follow it unchanged.
        case Damage::ElementNotARecord:
            // A third element that is no record.
            return text.insert(text.find("[{") + 1, "\"stray\",");
        case Damage::NotAnObject:
            // The record itself is intact inside the array; only the top level has the wrong type.
            return "[" + text + "]";
    }
    return text;
}

// Parsed, with part of it lost to the damage; the rest is read.
bool StillParses(Damage damage) {
    // NotAnObject is left out although its text is valid JSON: without an object at the top there
    // is no list to read, so the tests expect Unreadable for it.
    return damage == Damage::WrongKind || damage == Damage::ElementNotARecord;
}

// The result becomes part of a test name, so it must be unique and made only of characters
// GoogleTest accepts there: letters, digits and underscores.
const char* DamageName(Damage damage) {
    switch (damage) {
        case Damage::ChangedCharacter:
            return "ChangedCharacter";
        case Damage::Truncated:
            return "Truncated";
        case Damage::WrongKind:
            return "WrongKind";
        case Damage::ElementNotARecord:
            return "ElementNotARecord";
        case Damage::NotAnObject:
            return "NotAnObject";
    }
    return "";
}

// Pairs each format with each damage, 6 x 5 = 30 cases. A new Damage value has to be added to the
// list below as well, or it is never run.
std::vector<DamageCase> AllCases() {
    std::vector<DamageCase> cases;
    for (const Format& format : kFormats) {
        for (Damage damage : {Damage::ChangedCharacter, Damage::Truncated, Damage::WrongKind,
                              Damage::ElementNotARecord, Damage::NotAnObject}) {
            cases.push_back({format, damage});
        }
    }
    return cases;
}

class DamagedRecord : public ::testing::TestWithParam<DamageCase> {
protected:
    // Every format stored intact, then the one under test damaged.
    DamagedRecord() {
        for (const Format& format : kFormats) {
            m_saver.Store(format.key, format.intact);
        }
        // Kept as a member so that the test can compare the copy made by the load with exactly
        // what was stored.
        m_damaged = Damaged(GetParam().format, GetParam().damage);
        // The loop has stored the intact text under this key too, so the damaged text must go in
        // last to take its place.
        m_saver.Store(GetParam().format.key, m_damaged);
    }

    RecordCatalogue m_catalogue;
    MemorySaver m_saver;
    std::string m_damaged;
};

TEST_P(DamagedRecord, IsKeptByteForByteReportedAndNeverTakenForAbsent) {
    const Format& format = GetParam().format;
    const RecordOwner owner(format.key);
    // Created before the load, so that the error logged during it is counted.
    LogLines log;
    const Loaded loaded = format.load(m_saver, owner);

    EXPECT_NE(loaded.status, RecordStatus::Absent);
    // An assertion that stops the test, because at() on the next line would throw if no copy had
    // been kept.
    ASSERT_EQ(m_saver.Kept.count(format.key), 1u);
    EXPECT_EQ(m_saver.Kept.at(format.key), m_damaged);
    EXPECT_EQ(log.Count(std::string("Save record ") + format.key, LogSeverity::Error), 1);
    // With a stray element the list has three elements, and the two real records are still read.
    // Where nothing parses, the owner gets an empty record, hence the count of 0.
    if (StillParses(GetParam().damage)) {
        EXPECT_EQ(loaded.status, RecordStatus::Read);
        EXPECT_TRUE(loaded.damaged);
        EXPECT_EQ(loaded.entries, 2u);  // What was not damaged is read.
    } else {
        EXPECT_EQ(loaded.status, RecordStatus::Unreadable);
        EXPECT_EQ(loaded.entries, 0u);
    }
}

TEST_P(DamagedRecord, LeavesEveryOtherRecordAsItWas) {
    LogLines log;
    // The damaged record is loaded first, so any effect it had on the saver would show in the five
    // loads that follow.
    GetParam().format.load(m_saver, RecordOwner(GetParam().format.key));
    for (const Format& other : kFormats) {
        if (std::string(other.key) == GetParam().format.key) {
            continue;
        }
        SCOPED_TRACE(other.name);
        const Loaded loaded = other.load(m_saver, RecordOwner(other.key));
        EXPECT_EQ(loaded.status, RecordStatus::Read);
        EXPECT_FALSE(loaded.damaged);
        EXPECT_EQ(loaded.entries, 2u);
        // Loading must not rewrite a record, so the stored text is compared as a whole and not
        // just the parsed result.
        EXPECT_EQ(m_saver.Records.at(other.key).text, other.intact);
    }
    // The single copy belongs to the damaged key; loading the intact records has added none.
    EXPECT_EQ(m_saver.Kept.size(), 1u);
}

// Joins the two names into one suffix, such as HouseTruncated or CeilingWrongKind.
INSTANTIATE_TEST_SUITE_P(Records, DamagedRecord, ::testing::ValuesIn(AllCases()),
                         [](const auto& testCase) {
                             return std::string(testCase.param.format.name) +
                                    DamageName(testCase.param.damage);
                         });

// Starts with an empty saver, so each test stores just the record it needs.
class StoredRecords : public ::testing::Test {
protected:
    RecordCatalogue m_catalogue;
    MemorySaver m_saver;
};

TEST_F(StoredRecords, OnlyAMissingRecordIsAbsent) {
    LogLines log;
    const StoredRecord<HouseSaveModel> missing =
        LoadStoredRecord<HouseSaveModel>(m_saver, RecordOwner("house_manager"));
    EXPECT_EQ(missing.status, RecordStatus::Absent);
    EXPECT_FALSE(missing.Exists());
    // With nothing stored there is nothing to copy, and a first start must not fill the log with
    // warnings.
    EXPECT_TRUE(m_saver.Kept.empty());
    EXPECT_EQ(log.Errors() + log.Warnings(), 0);
}

// A file that can't be read or deciphered: the store has kept it already; the owner gets no
// record and is told one exists.
TEST_F(StoredRecords, AnUnreadableRecordExistsButGivesNothing) {
    m_saver.StoreUnreadable("furniture_items_manager");
    const StoredRecord<FurnitureItemsSaveModel> stored =
        LoadStoredRecord<FurnitureItemsSaveModel>(m_saver, RecordOwner("furniture_items_manager"));
    EXPECT_EQ(stored.status, RecordStatus::Unreadable);
    EXPECT_TRUE(stored.Exists());
    EXPECT_TRUE(stored.record.Items.empty());
    EXPECT_TRUE(m_saver.Kept.empty());
}

TEST_F(StoredRecords, AnIntactRecordIsReadWithoutCopiesOrErrors) {
    // Index 0 is the House entry, so this test depends on the order of kFormats.
    m_saver.Store("house_manager", kFormats[0].intact);
    LogLines log;
    const StoredRecord<HouseSaveModel> stored =
        LoadStoredRecord<HouseSaveModel>(m_saver, RecordOwner("house_manager"));
    EXPECT_EQ(stored.status, RecordStatus::Read);
    EXPECT_FALSE(stored.Damaged());
    // The sizes are asserted before indexing, since reading past the end of either list would be
    // undefined behaviour.
    ASSERT_EQ(stored.record.Rooms.size(), 2u);
    ASSERT_EQ(stored.record.Rooms[0].Walls.size(), 1u);
    EXPECT_EQ(stored.record.Rooms[0].Walls[0].Surface->CurrentItem->Name(), "paint_white");
    EXPECT_TRUE(m_saver.Kept.empty());
    EXPECT_EQ(log.Errors(), 0);
}

// Nesting beyond any record's depth is refused before parsing, not followed down.
TEST_F(StoredRecords, AbsurdNestingIsUnreadable) {
    // The brackets balance, 100000 opened and 100000 closed, so the text is well-formed JSON and
    // depth alone is the reason to refuse it.
    m_saver.Store("house_manager", R"({"room_save_models":)" + std::string(100000, '[') +
                                       std::string(100000, ']') + "}");
    LogLines log;
    const auto stored = LoadStoredRecord<HouseSaveModel>(m_saver, RecordOwner("house_manager"));
    EXPECT_EQ(stored.status, RecordStatus::Unreadable);
    // Refusal before parsing still goes through the same keeping of a copy as other unreadable
    // text.
    EXPECT_EQ(m_saver.Kept.count("house_manager"), 1u);
}

}  // namespace
}  // namespace game::test
