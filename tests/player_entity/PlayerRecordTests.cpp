// The player entity's record "player": the new game, the round trip of a saved game, the
// record's members and defaults, and the damaged and outdated records that must never start a
// new game or lose the money, the inventory or another record.
#include <cfloat>
#include <cmath>

#include "player_entity/PlayerEntityFixture.h"

namespace game::entity_test {
namespace {

using engine::Json;
using engine::Vector3;

// "-" stands for an empty slot. A new game fills the slot with mop_level_1, so the name tells a
// reset inventory from a saved one whose mop was taken out.
std::string MopName(PlayerRun& run) {
    ItemSlot& slot = run.Equipment().MopSlot();
    return slot.IsEmpty() ? "-" : slot.PlacedItem()->Item().Name();
}

TEST_F(PlayerEntityTest, ANewGameStartsInThePlayersHouseWithExactly300) {
    auto run = NewRun();
    // Money from before the load: ending at 300 and not 1300 shows that a new game replaces it. It
    // is set before MoneyEvents subscribes, so only the load's own two announcements are counted.
    MoneyWallet::Instance().SetEarned(1000, 1000);
    MoneyEvents announced;
    run->Record().Load();
    EXPECT_EQ(run->LocationName(), "default_player_house");
    EXPECT_EQ(run->player->LocalPosition(), Vector3(0.5f, 0.1f, -2.0f));
    EXPECT_EQ(run->player->LocalRotation(), Vector3(0, 180, 0)) << "yaw only";
    EXPECT_EQ(run->player->GlobalRotation(), Vector3());
    EXPECT_EQ(MoneyWallet::Instance().GetEarned(), 300);
    EXPECT_EQ(announced.count, 2) << "to 0, then to 300";
    EXPECT_EQ(MopName(*run), "mop_level_1");
    EXPECT_TRUE(Stored(kRecordKey).has_value()) << "the new game is written at once";
    EXPECT_EQ(m_log.ErrorCount(), 0) << ::testing::PrintToString(m_log.ErrorMessages());
}

TEST_F(PlayerEntityTest, ASavedGameComesBackWithItsPoseLocationInventoryAndMoney) {
    {
        auto run = NewRun();
        run->Record().Load();
        run->player->SetLocationAndLocalPose(&run->Location("house_small_cottage"),
                                             Vector3(1, 2, 3), Vector3(10, 270, 0));
        // A requested scene decides the saved location name, so the switch names the same house as
        // the entity's own location.
        run->root->GameLocationManager().SwitchLocation(run->Location("house_small_cottage"));
        run->Equipment().MopSlot().SetItem(InventoryItem::Null());
        MoneyWallet::Instance().SetEarned(450, 150);
        run->SaveAll();
    }
    auto run = NewRun();
    MoneyEvents announced;
    run->Record().Load();
    EXPECT_EQ(run->LocationName(), "house_small_cottage");
    EXPECT_EQ(run->player->LocalPosition(), Vector3(1, 2, 3));
    // The yaw of 270 was wrapped once, 270 - 360 = -90; the 10 around x needs no wrap.
    EXPECT_EQ(run->player->LocalRotation(), Vector3(10, -90, 0));
    EXPECT_EQ(MopName(*run), "-") << "a new game would give the mop back";
    EXPECT_EQ(MoneyWallet::Instance().GetTotal(), 450);
    EXPECT_EQ(announced.count, 0);
    EXPECT_EQ(m_log.ErrorCount(), 0) << ::testing::PrintToString(m_log.ErrorMessages());
}

TEST_F(PlayerEntityTest, TheRecordHoldsItsMembersInOrder) {
    auto run = NewRun();
    run->Record().Load();
    const Json record = Json::parse(run->Record().Serialize());
    // The vector is compared in order, so this needs items() to walk the members as they were
    // written; the expected order is not alphabetical.
    std::vector<std::string> keys;
    for (const auto& [key, value] : record.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "PlayerPosition", "PlayerRotation", "PlayerGameLocation", "LocalPosition",
                        "LocalRotation", "PlayerInventory", "SaveTime", "CurrentDayCycle"}));
    EXPECT_EQ(record["PlayerGameLocation"], "default_player_house")
        << "the entity's own location while no scene was requested";
    EXPECT_EQ(record["SaveTime"], "0001-01-01T00:00:00") << "the zero date, as ISO 8601";
    EXPECT_EQ(record["CurrentDayCycle"], 0);
    EXPECT_EQ(
        record["PlayerInventory"]["ItemsEquipmentSaveModel"]["MopSlot"]["PlacedItem"]["ItemName"],
        "mop_level_1");
}

TEST_F(PlayerEntityTest, TheSavedLocationIsTheOneWhoseSceneWasRequestedLast) {
    auto run = NewRun();
    run->Record().Load();
    // The entity ends up at the cottage, but the last scene requested is the start house, and
    // BuildSaveModel follows the request. Without a request it falls back to the entity's own
    // location.
    run->root->GameLocationManager().SwitchLocation(run->Location("default_player_house"));
    run->player->SetLocationAndLocalPose(&run->Location("house_small_cottage"), Vector3(),
                                         Vector3());
    EXPECT_EQ(run->Record().BuildSaveModel().PlayerGameLocation, "default_player_house");
}

TEST_F(PlayerEntityTest, GlobalRotationPassesThroughAndGlobalPositionIsZeroAfterAMove) {
    // LocalRotation and PlayerInventory are left out, so the rotation reads as zero and the tools
    // are those of a new game.
    Json record = {{"PlayerPosition", {7, 8, 9}},
                   {"PlayerRotation", {1, 2, 3}},
                   {"PlayerGameLocation", "house_small_cottage"},
                   {"LocalPosition", {4, 5, 6}},
                   {"SaveTime", "2026-12-30T11:00:00Z"},
                   {"CurrentDayCycle", 0.9}};
    {
        auto run = NewRun();
        Store(kRecordKey, record.dump());
    }
    auto run = NewRun();
    run->Record().Load();
    EXPECT_EQ(run->LocationName(), "house_small_cottage");
    EXPECT_EQ(run->player->GlobalPosition(), Vector3())
        << "read, then recomputed by the local pose that came with it";
    EXPECT_EQ(MopName(*run), "mop_level_1") << "no inventory in the record: the new-game tools";
    // Puts back a non-zero global position by hand. Setting the local pose the entity already has,
    // (4, 5, 6) with no rotation, recomputes nothing, so (7, 8, 9) stays; moving z from 6 to 7
    // recomputes it, and the result is zero.
    run->player->SetGlobalPosition(Vector3(7, 8, 9));
    run->player->SetLocalPose(Vector3(4, 5, 6), Vector3());
    EXPECT_EQ(run->player->GlobalPosition(), Vector3(7, 8, 9))
        << "an unchanged pose changes nothing";
    run->player->SetLocalPose(Vector3(4, 5, 7), Vector3());
    EXPECT_EQ(run->player->GlobalPosition(), Vector3());
    const PlayerSaveModel saved = run->Record().BuildSaveModel();
    EXPECT_EQ(saved.PlayerPosition, Vector3());
    EXPECT_EQ(saved.PlayerRotation, Vector3(1, 2, 3));
    // A date in 2026 was read, yet the model to be saved carries the zero date, and a day cycle of
    // 0 instead of 0.9.
    EXPECT_EQ(saved.SaveTime, SaveDate()) << "whatever was read";
    EXPECT_EQ(saved.CurrentDayCycle, 0.0f);
}

struct WrapCase {
    Vector3 rotation;
    Vector3 stored;
};

TEST(GlobalEntityPose, LocalRotationsAreWrappedOnceAndNeedALocationForTheGlobalPosition) {
    // One turn at most is added or removed per axis: 540 - 360 = 180 and -190 + 360 = 170. Exactly
    // 180 is left as it is.
    const WrapCase cases[] = {
        {{0, 270, 0}, {0, -90, 0}}, {{0, 540, 0}, {0, 180, 0}}, {{-190, 180, 10}, {170, 180, 10}}};
    for (const WrapCase& c : cases) {
        // With a null location the new local pose is stored but the global position is not
        // recomputed; at the cottage, a changed pose sets it to zero.
        GlobalEntityController entity(nullptr);
        entity.SetGlobalPosition(Vector3(5, 5, 5));
        entity.SetLocalPose(Vector3(1, 0, 0), c.rotation);
        EXPECT_EQ(entity.LocalRotation(), c.stored);
        EXPECT_EQ(entity.GlobalPosition(), Vector3(5, 5, 5)) << "no location to go through";
    }
}

TEST(GlobalEntityTick, BroadcastsTheFrameTimeFromItsOwnBroadcaster) {
    struct Listener : engine::Trackable, IBroadcastListener {
        void OnBroadcast(IEventBroadcaster* from, std::string_view name,
                         const EventPayload& data) override {
            sender = from;
            names.emplace_back(name);
            // The pointer is null when the payload is not a float, so time keeps the value from
            // on_manual_update if on_manual_destroy carries none.
            if (const float* dt = EventPayloadAs<float>(data)) {
                time = *dt;
            }
        }
        IEventBroadcaster* sender = nullptr;
        std::vector<std::string> names;
        float time = 0;
    } listener;
    GlobalEntityController entity(nullptr);
    entity.ModelViewEventBroadcaster().AddListener(&listener);
    entity.ManualUpdate(0.25f);
    entity.ManualDestroy();
    EXPECT_EQ(listener.names, (std::vector<std::string>{"on_manual_update", "on_manual_destroy"}));
    EXPECT_EQ(listener.time, 0.25f);
    EXPECT_EQ(listener.sender, &entity.ModelViewEventBroadcaster());
}

// A record of a location the game no longer has is whole: no copy, no dialog, the player goes
// on at the start location with its inventory and money.
TEST_F(PlayerEntityTest, ARecordOfAGoneLocationStartsAtThePlayersHouseAndKeepsEverything) {
    {
        auto run = NewRun();
        run->Record().Load();
        run->Equipment().MopSlot().SetItem(InventoryItem::Null());
        MoneyWallet::Instance().SetEarned(450, 150);
        run->SaveAll();
        // Starts from the record the run really saved and changes two members, so the unknown
        // location is the only thing that can't be used. The yaw of 33 is valid, yet it must give
        // way to the start yaw of 180, because the saved pose belongs to the location that is
        // gone.
        Json record = Json::parse(*Stored(kRecordKey));
        record["PlayerGameLocation"] = "a_house_that_was_sold_off";
        record["LocalRotation"] = {0, 33, 0};
        // Has to come after SaveAll, which would write the run's own record over this one.
        Store(kRecordKey, record.dump());
    }
    auto run = NewRun();
    run->Record().Load();
    EXPECT_EQ(run->LocationName(), "default_player_house");
    EXPECT_EQ(run->player->LocalPosition(), Vector3(0.5f, 0.1f, -2.0f)) << "the start pose";
    EXPECT_EQ(run->player->LocalRotation(), Vector3(0, 180, 0));
    EXPECT_EQ(MopName(*run), "-") << "the inventory is not reset";
    EXPECT_EQ(MoneyWallet::Instance().GetTotal(), 450);
    EXPECT_EQ(m_log.ErrorCount(), 0) << ::testing::PrintToString(m_log.ErrorMessages());
    EXPECT_TRUE(m_log.Contains("names no known location \"a_house_that_was_sold_off\""));
    EXPECT_FALSE(m_log.Contains(SaveLoadManager::kDamagedSaveText)) << "nothing is damaged";
    EXPECT_FALSE(KeptCopy(kRecordKey).has_value());
}

// How each member is read: the record's defaults, saturated numbers and ISO 8601 dates, the
// older 64-bit date form, and dates that are tolerated when they don't parse.
struct ReadCase {
    const char* name;
    Json record;
    Vector3 localPosition;
    std::int64_t saveTimeTicks;  // -1: the present moment.
    float dayCycle;
    // Set when SaveTime is present but is no usable date. A missing or null one also gives the
    // present moment, without this flag.
    bool saveTimeUnreadable;
};

class RecordReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(RecordReading, FollowsTheTable) {
    const ReadCase& c = GetParam();
    testing::LogCapture quiet;
    // The present moment has no fixed expected value, so it is bracketed: the model's time has to
    // lie between two readings of the clock.
    const SaveDate before = SaveDate::Now();
    const PlayerSaveModel model(c.record);
    const SaveDate after = SaveDate::Now();
    EXPECT_EQ(model.LocalPosition, c.localPosition);
    if (c.saveTimeTicks < 0) {
        EXPECT_GE(model.SaveTime.Ticks(), before.Ticks());
        EXPECT_LE(model.SaveTime.Ticks(), after.Ticks());
    } else {
        EXPECT_EQ(model.SaveTime.Ticks(), c.saveTimeTicks) << model.SaveTime.ToIso8601();
    }
    EXPECT_EQ(model.CurrentDayCycle, c.dayCycle);
    EXPECT_EQ(model.SaveTimeUnreadable, c.saveTimeUnreadable);
    EXPECT_TRUE(model.DamagedMembers.empty()) << "dates and day cycles are only tolerated";
}

// 2026-12-30T12:03:44Z in ticks.
constexpr std::int64_t kNoonTicks = 639'342'290'240'000'000;

// An absent or null member takes its default: zero vector, present moment, 0.4. So does an empty
// array for a vector, though one of two numbers counts as damage. A tick is 100 ns: 14:03:44.5 at
// +02:00 is 12:03:44.5 UTC, which is kNoonTicks plus 5,000,000. In the older form the two top bits
// hold the kind, so 2 << 62 is dropped and the ticks remain. INT64_MAX and UINT64_MAX end at
// kMaxTicks, but 1e300 fits no 64-bit integer and makes the date unreadable. Numbers past the
// float limit become plus or minus FLT_MAX.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordReading,
    ::testing::Values(
        ReadCase{"Empty", Json::object(), {}, -1, 0.4f, false},
        ReadCase{"NullsAreAbsent",
                 {{"LocalPosition", nullptr}, {"SaveTime", nullptr}, {"CurrentDayCycle", nullptr}},
                 {},
                 -1,
                 0.4f,
                 false},
        ReadCase{"EmptyVector", {{"LocalPosition", Json::array()}}, {}, -1, 0.4f, false},
        ReadCase{"IsoDateUtc", {{"SaveTime", "2026-12-30T12:03:44Z"}}, {}, kNoonTicks, 0.4f, false},
        ReadCase{"IsoDateWithOffsetAndFraction",
                 {{"SaveTime", "2026-12-30T14:03:44.5+02:00"}},
                 {},
                 kNoonTicks + 5'000'000,
                 0.4f,
                 false},
        ReadCase{"OlderBinaryDateOfKindLocal",
                 {{"SaveTime", static_cast<std::int64_t>((std::uint64_t{2} << 62) | kNoonTicks)}},
                 {},
                 kNoonTicks,
                 0.4f,
                 false},
        ReadCase{"ZeroBinaryDate", {{"SaveTime", 0}}, {}, 0, 0.4f, false},
        ReadCase{"BinaryDateBeyondTheLastDay",
                 {{"SaveTime", INT64_MAX}},
                 {},
                 SaveDate::kMaxTicks,
                 0.4f,
                 false},
        ReadCase{"UnsignedBinaryDateBeyondTheLastDay",
                 {{"SaveTime", UINT64_MAX}},
                 {},
                 SaveDate::kMaxTicks,
                 0.4f,
                 false},
        ReadCase{"BinaryDateOutOfRange", {{"SaveTime", 1e300}}, {}, -1, 0.4f, true},
        ReadCase{"DateThatIsNoDate", {{"SaveTime", "yesterday"}}, {}, -1, 0.4f, true},
        ReadCase{"DateOfFebruary30", {{"SaveTime", "2026-02-30T00:00:00Z"}}, {}, -1, 0.4f, true},
        ReadCase{"DateOfTheWrongKind", {{"SaveTime", {1, 2}}}, {}, -1, 0.4f, true},
        ReadCase{"NumbersNearTheFloatLimit",
                 {{"LocalPosition", {3.4e38, -3.4e38, 1}}, {"CurrentDayCycle", 3.4e38}},
                 {3.4e38f, -3.4e38f, 1},
                 -1,
                 3.4e38f,
                 false},
        ReadCase{"NumbersBeyondTheFloatLimitSaturate",
                 {{"LocalPosition", {1e39, -1e300, 2}}, {"CurrentDayCycle", 1e300}},
                 {FLT_MAX, -FLT_MAX, 2},
                 -1,
                 FLT_MAX,
                 false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(PlayerSaveModelWriting, NumbersThatAreNotFiniteAreWrittenSaturated) {
    PlayerSaveModel model;
    model.LocalPosition = Vector3(INFINITY, -INFINITY, NAN);
    model.CurrentDayCycle = INFINITY;
    // Goes through text because JSON has no infinity or NaN, so ToJson must replace them first.
    // Infinity becomes FLT_MAX with its sign, NaN becomes 0, and both survive dump and parse.
    const Json json = Json::parse(model.ToJson().dump());
    const PlayerSaveModel read(json);
    EXPECT_EQ(read.LocalPosition, Vector3(FLT_MAX, -FLT_MAX, 0));
    EXPECT_EQ(read.CurrentDayCycle, FLT_MAX);
    EXPECT_FALSE(json.contains("PlayerInventory")) << "no inventory record, none written";
}

TEST(SaveDates, AreWrittenAsIso8601AndReadBack) {
    // 0 and kMaxTicks are the ends of the range, 1 needs the last of the seven decimals, and
    // 1,234,500 ticks are 0.12345 s, so a lost or rounded digit would show.
    for (const std::int64_t ticks : {std::int64_t{0}, std::int64_t{1}, kNoonTicks,
                                     kNoonTicks + 1'234'500, SaveDate::kMaxTicks}) {
        const SaveDate date = SaveDate::FromTicks(ticks);
        const auto back = SaveDate::Parse(date.ToIso8601());
        ASSERT_TRUE(back.has_value()) << date.ToIso8601();
        EXPECT_EQ(back->Ticks(), ticks) << date.ToIso8601();
    }
    EXPECT_EQ(SaveDate::FromTicks(kNoonTicks).ToIso8601(), "2026-12-30T12:03:44Z");
    EXPECT_EQ(SaveDate::FromTicks(SaveDate::kMaxTicks).ToIso8601(), "9999-12-31T23:59:59.9999999Z");
    // Midnight at +01:00 is 23:00 UTC the day before, which lies ahead of the first date and is
    // held at 0. The next check does the same at the other end, almost one hour past the last day.
    EXPECT_EQ(SaveDate::Parse("0001-01-01T00:00:00+01:00")->Ticks(), 0) << "saturated";
    EXPECT_EQ(SaveDate::Parse("9999-12-31T23:59:59-01:00")->Ticks(), SaveDate::kMaxTicks);
    EXPECT_EQ(SaveDate::FromTicks(-5).Ticks(), 0);
    // Refused in turn: empty text, no time, month 13, hour 24, text after the end, a point with no
    // digits, year 0 and an offset hour of one digit.
    for (const char* text :
         {"", "2026-12-30", "2026-13-01T00:00:00", "2026-12-30T24:00:00", "2026-12-30T12:03:44Zx",
          "2026-12-30T12:03:44.", "0000-01-01T00:00:00", "2026-12-30T12:03:44+2:00"}) {
        EXPECT_FALSE(SaveDate::Parse(text).has_value()) << text;
    }
}

// The damaged player record: the store's copy is byte-identical, the damage is logged and
// reported, the game goes on with the saved money and the other records, and what of the
// record can be used is used.
enum class Damage { Bytes, Text };

struct DamageCase {
    const char* name;
    // Bytes spoils the stored file itself; Text stores a bad record with the right password, so
    // the fault lies in its content alone.
    Damage damage;
    std::string text;  // The stored record, for Damage::Text.
    const char* location;
    const char* mop;  // The mop slot after the load.
};

class DamagedPlayerRecord : public PlayerEntityTest,
                            public ::testing::WithParamInterface<DamageCase> {};

// A saved game at the cottage without the mop and with 450, and another common record.
std::string SavedRecord() {
    // ItemBaseNull as the placed item reads as an empty mop slot. A "-" after the load therefore
    // means that this inventory was used, not the new-game tools.
    return Json{{"PlayerPosition", {0, 0, 0}},
                {"PlayerRotation", {0, 0, 0}},
                {"PlayerGameLocation", "house_small_cottage"},
                {"LocalPosition", {1, 0, 1}},
                {"LocalRotation", {0, 90, 0}},
                {"PlayerInventory",
                 {{"ItemsEquipmentSaveModel",
                   {{"MopSlot", {{"PlacedItem", {{"ItemName", "ItemBaseNull"}}}}}}}}},
                {"SaveTime", "0001-01-01T00:00:00"},
                {"CurrentDayCycle", 0}}
        .dump();
}

TEST_P(DamagedPlayerRecord, IsKeptReportedAndResetsNothingElse) {
    const DamageCase& c = GetParam();
    std::string damaged;
    {
        auto run = NewRun();
        run->Record().Load();
        // 450 differs from the 300 of a new game and is no member of the player record, so damage
        // to that record must leave it alone.
        MoneyWallet::Instance().SetEarned(450, 150);
        run->SaveAll();
        Store("common_component_realty_controller", R"({"houses":["house_small_cottage"]})");
        if (c.damage == Damage::Text) {
            Store(kRecordKey, c.text);
        } else {
            Store(kRecordKey, SavedRecord());
            damaged = *Bytes(kRecordKey);
            // Picks whichever of the two letters is not there yet, so the byte is sure to change
            // while the length stays the same.
            damaged[5] = damaged[5] == 'A' ? 'B' : 'A';
            ASSERT_TRUE(engine::Files::WriteAtomic(File(kRecordKey), damaged));
        }
        // Read back from disk in both cases, so the kept copy is compared with the exact bytes the
        // next run finds.
        damaged = *Bytes(kRecordKey);
    }
    const std::optional<std::string> realty = Bytes("common_component_realty_controller");
    {
        auto run = NewRun();
        run->Record().Load();
        EXPECT_EQ(run->LocationName(), c.location);
        EXPECT_EQ(MopName(*run), c.mop);
        EXPECT_TRUE(MoneyWallet::Instance().IsKnown());
        EXPECT_EQ(MoneyWallet::Instance().GetTotal(), 450) << "a new game would give 300";
        // A damaged record must not be taken for a missing one, which would set up a new game and
        // put the money back to 300.
        EXPECT_FALSE(m_log.Contains("New game set up"));
        EXPECT_TRUE(m_log.ContainsError("The player record")) << "the damage is logged";
        EXPECT_TRUE(m_log.Contains(SaveLoadManager::kDamagedSaveText)) << "and reported";
        run->SaveAll();  // The next save writes the key again.
    }
    EXPECT_EQ(KeptCopy(kRecordKey), damaged) << "a byte-identical copy is kept";
    EXPECT_NE(Bytes(kRecordKey), damaged) << "the game went on and saved the player";
    EXPECT_EQ(Bytes("common_component_realty_controller"), realty);
    EXPECT_FALSE(KeptCopy("common_component_realty_controller").has_value());
    auto run = NewRun();
    run->Record().Load();
    EXPECT_EQ(MoneyWallet::Instance().GetTotal(), 450);
}

std::string WithMember(const char* key, Json value) {
    Json record = Json::parse(SavedRecord());
    record[key] = std::move(value);
    return record.dump();
}

// Bytes that can't be read, or text that is no JSON object, leave nothing to use: start house and
// new-game mop. The 40 characters of CutShort end inside the name PlayerRotation. With one bad
// member the others still count: location 7 gives the start house but keeps the empty slot, a
// position that is text or has two numbers keeps cottage and slot, and a bad inventory keeps the
// cottage but brings the mop back.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedPlayerRecord,
    ::testing::Values(
        DamageCase{"OneCipherCharacterChanged", Damage::Bytes, "", "default_player_house",
                   "mop_level_1"},
        DamageCase{"Empty", Damage::Text, "", "default_player_house", "mop_level_1"},
        DamageCase{"CutShort", Damage::Text, SavedRecord().substr(0, 40), "default_player_house",
                   "mop_level_1"},
        DamageCase{"AnArray", Damage::Text, "[1,2,3]", "default_player_house", "mop_level_1"},
        DamageCase{"AString", Damage::Text, "\"player\"", "default_player_house", "mop_level_1"},
        DamageCase{"LocationOfTheWrongKind", Damage::Text, WithMember("PlayerGameLocation", 7),
                   "default_player_house", "-"},
        DamageCase{"PositionOfTheWrongKind", Damage::Text, WithMember("LocalPosition", "1,0,1"),
                   "house_small_cottage", "-"},
        DamageCase{"PositionTooShort", Damage::Text, WithMember("LocalPosition", {1, 0}),
                   "house_small_cottage", "-"},
        DamageCase{"InventoryOfTheWrongKind", Damage::Text, WithMember("PlayerInventory", {1}),
                   "house_small_cottage", "mop_level_1"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace game::entity_test
