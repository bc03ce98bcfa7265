// The day/night cycle: the time of day over real time, the sun's 10-second steps, the light it
// gives, skipping hours, and the time record with its catch-up over the time the game was shut.
#include <gtest/gtest.h>

#include <cmath>

#include "core/save/GameSecrets.h"
#include "core/save/SaveLoadManager.h"
#include "core/save/SecureFileStorage.h"
#include "core_save/SaveTestSupport.h"
#include "engine/Json.h"
#include "engine/Rendering.h"
#include "engine/Runtime.h"
#include "engine/Workers.h"
#include "world/environment/DayNightCycle.h"

namespace game::test {
namespace {

// Drives a DayNightCycleController through a small real runtime and checks the time, the sun's
// rotation, the light and the stored record against values worked out by hand. The DayNight
// fixture builds the scene but leaves Init to the test, because Init is what loads the record: a
// stored record, the clock and the scene fields must be in place before it. After that, game time
// moves through Tick, the sun's tween through the runtime's Step, and the wall clock only when a
// test assigns now. The catch-up arithmetic is also checked directly, without a world.
constexpr std::int64_t kSecond = SaveTime::kTicksPerSecond;
// 2026-12-30 12:00:00 UTC.
constexpr std::int64_t kNoon = SaveTime::kUnixEpochTicks + std::int64_t{1798632000} * kSecond;

const engine::Color kNight(0.1f, 0.1f, 0.3f);
const engine::Color kDay(1.0f, 0.9f, 0.8f);

// A runtime in a folder of its own with the save system, and a sun with a light of intensity 2
// whose day lasts dayLength seconds; its clock is the test's.
class DayNight {
public:
    // Init is not called here, so that a test can still store a record or move the clock first.
    // The light is added before the cycle, and withLight = false leaves the sun without one.
    explicit DayNight(float dayLength = 1200.0f, bool withLight = true) {
        runtime.MakeCurrent();
        saves = runtime.CreateObject("SaveLoadManager")->AddComponent<SaveLoadManager>();
        saves->Init();
        sun = runtime.CreateObject("Sun");
        if (withLight) {
            light = sun->AddComponent<engine::Light>();
            light->intensity = 2.0f;
        }
        cycle = sun->AddComponent<DayNightCycleController>();
        cycle->SetSecondsInFullDay(dayLength);
        cycle->SetAmbientGradient(ColorGradient({{0.0f, kNight}, {0.5f, kDay}, {1.0f, kNight}}));
        // Between keys the curve is linear: at 0.35 it gives (0.35 - 0.25) / 0.25 = 0.4, which is
        // multiplied by the light's initial intensity of 2.
        cycle->SetIntensityCurve(FloatCurve({{0.25f, 0.0f}, {0.5f, 1.0f}, {0.75f, 0.0f}}));
        cycle->SetRenderSettings(&render);
        // The clock reads now through this at each call, so a later assignment to now takes effect
        // without setting the clock again.
        cycle->SetClock([this] { return now; });
    }
    // Waits for the workers to finish before the members are destroyed, since their jobs may still
    // use the runtime and its folder.
    ~DayNight() { runtime.Workers().WaitIdle(); }

    static std::string TimeKey() { return "common_component_time_controller"; }
    // Writes the record's text through the encrypted store under the key and password that the
    // cycle's own record uses, so Init finds it as if the game had saved it.
    static void Store(const std::string& text) {
        SecureFileStorage::Instance().SaveSync(TimeKey(), text,
                                               GameSecrets::Current().componentPassword);
    }
    static std::optional<std::string> Stored() {
        return SecureFileStorage::Instance().LoadSync(TimeKey(),
                                                      GameSecrets::Current().componentPassword);
    }
    // Ticks the cycle as the environment does, and runs the frame for the sun's tween.
    void Run(float seconds, float step = 0.5f) {
        // The small tolerance stops rounding in the summed steps from adding one tick too many. A
        // time that is not a multiple of step is rounded up to a whole tick.
        for (float t = 0; t < seconds - 1e-4f; t += step) {
            cycle->Tick(step);
            runtime.Step(step);
        }
    }
    // The angle between the sun's rotation and the one for these Euler angles.
    float SunOffFrom(const engine::Vector3& euler) const {
        return engine::Quaternion::Angle(sun->GetTransform().LocalRotation(),
                                         engine::Quaternion::Euler(euler));
    }

    // Order matters from here on: the runtime is built with the folder's path, so the folder comes
    // before it and, as members are destroyed in reverse, outlives it.
    game::testing::LogCapture quiet;
    game::testing::TempFolder folder;
    engine::Runtime runtime{engine::RuntimeOptions{"", folder.Path().string(), 2}};
    SaveLoadManager* saves = nullptr;
    engine::SceneObject* sun = nullptr;
    engine::Light* light = nullptr;
    DayNightCycleController* cycle = nullptr;
    engine::RenderSettings render;
    std::int64_t now = kNoon;
};

void ExpectColor(const engine::Color& actual, const engine::Color& expected, const char* what) {
    EXPECT_NEAR(actual.r, expected.r, 1e-4f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-4f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-4f) << what;
}

TEST(DayNightCycle, ANewGameStartsAt0824WithTheSunAt36Degrees) {
    DayNight world;
    world.cycle->Init();
    EXPECT_FLOAT_EQ(world.cycle->CurrentTimeOfDay(), 0.35f);
    // The sun's X angle is the time x 360 - 90, here 0.35 x 360 - 90 = 36 degrees.
    EXPECT_LT(world.SunOffFrom({36, -30, 0}), 0.01f);
    EXPECT_EQ(world.cycle->UpdateTimer(), 10.0f);
    EXPECT_EQ(world.cycle->SunInitialIntensity(), 2.0f);
    // 0.35 lies between the morning and noon keys.
    EXPECT_NEAR(world.light->intensity, 2.0f * 0.4f, 1e-4f);
}

// A 100-second day from 08:24: the time, the ambient colour and the sun's intensity.
TEST(DayNightCycle, TheLightFollowsTheTimeOfDayOverADay) {
    struct Row {
        float seconds;  // Since the start, in total.
        float time;
        engine::Color ambient;
        float intensity;  // The light's, for an initial intensity of 2.
    };
    const engine::Color dusk = engine::Color::Lerp(kDay, kNight, 0.5f);
    const engine::Color dawn = engine::Color::Lerp(kNight, kDay, 0.5f);
    // At 27.5 s, for example, the time is 0.35 + 27.5 / 100 = 0.625. That is a quarter of the way
    // from the noon colour to the night one, and the curve gives (0.75 - 0.625) / 0.25 = 0.5, so
    // the light has 2 x 0.5 = 1.
    const Row rows[] = {
        {0, 0.35f, engine::Color::Lerp(kNight, kDay, 0.7f), 0.8f},
        {15, 0.5f, kDay, 2.0f},
        {27.5f, 0.625f, engine::Color::Lerp(kDay, kNight, 0.25f), 1.0f},
        {40, 0.75f, dusk, 0.0f},
        {65, 0.0f, kNight, 0.0f},  // Midnight: the time wraps to 0.
        {90, 0.25f, dawn, 0.0f},
        {102.5f, 0.375f, engine::Color::Lerp(kNight, kDay, 0.75f), 1.0f},
    };
    DayNight world(100.0f);
    world.cycle->Init();
    float elapsed = 0;
    for (const Row& row : rows) {
        // Run takes the time since the previous row. The gaps are all multiples of 0.25 s, so each
        // row is reached exactly.
        world.Run(row.seconds - elapsed, 0.25f);
        elapsed = row.seconds;
        const std::string what = std::to_string(row.seconds) + " s";
        const float time = world.cycle->CurrentTimeOfDay();
        // Compared around the day's circle: 0.99999 is as near to 0 as 0.00001 is.
        const float off = std::fmod(time - row.time + 1.5f, 1.0f) - 0.5f;
        // For 0.99999 against 0 the sum is 2.49999, the remainder 0.49999 and the offset -0.00001.
        // Adding 1.5 keeps the argument of fmod positive, as the difference is above -1.
        EXPECT_NEAR(off, 0.0f, 1e-4f) << what;
        EXPECT_GE(time, 0.0f);
        EXPECT_LT(time, 1.0f);
        ExpectColor(world.render.ambientLight, row.ambient, what.c_str());
        EXPECT_NEAR(world.light->intensity, row.intensity, 1e-4f) << what;
    }
}

// With a 360-second day the time moves 1 degree of sun a second; the sun moves only every
// 10 seconds, each step taking 1 second.
TEST(DayNightCycle, TheSunTurnsInTenSecondSteps) {
    struct Step {
        float seconds;  // Since loading, in total.
        float sunX;     // Degrees.
    };
    // The sun holds 36 degrees up to 10 s, then turns to the angle for the time at that moment, 36
    // + 10 = 46. The samples at 11, 21 and 31 s fall just as the one-second turn ends.
    const Step steps[] = {{1, 36},     {5, 36},  {9.5f, 36},  {11, 46}, {15, 46},
                          {19.5f, 46}, {21, 56}, {29.5f, 56}, {31, 66}};
    DayNight world(360.0f);
    world.cycle->Init();
    float elapsed = 0;
    for (const Step& step : steps) {
        world.Run(step.seconds - elapsed);
        elapsed = step.seconds;
        EXPECT_LT(world.SunOffFrom({step.sunX, -30, 0}), 0.6f) << step.seconds << " s";
    }
}

TEST(DayNightCycle, TicksWrapTheTimeKeepingTheOvershoot) {
    DayNight world(100.0f);
    world.Store(R"({"CurrentTimeOfDay": 0.99, "LastSaveTime": 0})");
    // The clock equals the stored moment, so loading adds nothing and the tick starts from 0.99:
    // 0.99 + 3 / 100 = 1.02, which wraps to 0.02 rather than to 0.
    world.now = 0;
    world.cycle->Init();
    ASSERT_NEAR(world.cycle->CurrentTimeOfDay(), 0.99f, 1e-5f);
    world.cycle->Tick(3.0f);
    EXPECT_NEAR(world.cycle->CurrentTimeOfDay(), 0.02f, 1e-5f);
}

TEST(DayNightCycle, SkippingFourHoursAt2200LeavesMoreThanADayUntilTheNextTick) {
    DayNight world(1200.0f);
    world.Store(R"({"CurrentTimeOfDay": 0.9166667, "LastSaveTime": 0})");
    world.now = 0;
    world.cycle->Init();
    // Four hours are 4 / 24 = 0.1666667 of a day, and the skip adds them without wrapping.
    world.cycle->SkipHours(4);
    EXPECT_NEAR(world.cycle->CurrentTimeOfDay(), 1.0833333f, 1e-5f);
    // Steps the runtime alone: the sun's tween finishes while the time stays above 1. Its angle,
    // 1.0833333 x 360 - 90 = 300 degrees, is the same direction as -60 for the wrapped time.
    world.runtime.Step(1.0f);
    EXPECT_LT(world.SunOffFrom(DayNightCycleController::SunAngles(1.0833333f)), 0.6f);
    // A tick of zero seconds adds no time but still wraps it.
    world.cycle->Tick(0.0f);
    EXPECT_NEAR(world.cycle->CurrentTimeOfDay(), 0.0833333f, 1e-5f);
}

// One catch-up on a 1,200-second day: the stored time of day, the real seconds since the save
// (negative when the clock went back) and the time expected.
struct CatchUp {
    const char* name;
    float stored;
    double elapsed;
    float expected;
};

TEST(DayNightCycle, CatchUpAdvancesByTheRealTimeAndAlwaysEndsInsideADay) {
    // A quarter day earlier, for example: 0.1 - 300 / 1200 = -0.15, which a true modulo turns into
    // 0.85. In the last case 3.0e9 s are exactly 2,500,000 days, so 0.5 comes back.
    const CatchUp cases[] = {
        {"half a day later", 0.9f, 600, 0.4f},
        {"two whole days later", 0.3f, 2400, 0.3f},
        {"at once", 0.6f, 0, 0.6f},
        // The device clock was set back: a true modulo keeps the time in [0, 1).
        {"a quarter day earlier", 0.1f, -300, 0.85f},
        {"three days and a half earlier", 0.7f, -4200, 0.2f},
        {"saved right after a skip", 1.0833333f, 0, 0.0833333f},
        {"years later", 0.5f, 3.0e9, std::fmod(0.5f + 0.0f, 1.0f)},
    };
    for (const CatchUp& c : cases) {
        const float time = CatchUpTimeOfDay(c.stored, c.elapsed, 1200.0f);
        EXPECT_GE(time, 0.0f) << c.name;
        EXPECT_LT(time, 1.0f) << c.name;
        EXPECT_NEAR(time, c.expected, 1e-4f) << c.name;
    }
    // However far back the clock went.
    for (const double elapsed : {-1e-9, -1e3, -1e12, -1e18}) {
        // The smallest step back is the hard one: -1e-9 / 1200 is so close to 0 that adding 1 to
        // it rounds to exactly 1.0 as a float, which is outside the range.
        const float time = CatchUpTimeOfDay(0.0f, elapsed, 1200.0f);
        EXPECT_GE(time, 0.0f) << elapsed;
        EXPECT_LT(time, 1.0f) << elapsed;
    }
}

TEST(DayNightCycle, LoadingAddsTheTimeSinceTheStoredSave) {
    DayNight world(1200.0f);
    world.Store(engine::Json{{"CurrentTimeOfDay", 0.9},
                             {"LastSaveTime", SaveTime::EncodeUtc(kNoon - 600 * kSecond)}}
                    .dump());
    world.cycle->Init();
    EXPECT_NEAR(world.cycle->CurrentTimeOfDay(), 0.4f, 1e-4f);
    // The caught-up time puts the sun at 0.4 x 360 - 90 = 54 degrees. No step has run since Init,
    // so the sun is placed there at once and not by a tween.
    EXPECT_LT(world.SunOffFrom({0.4f * 360 - 90, -30, 0}), 0.05f);
}

TEST(DayNightCycle, TheRecordHoldsTheTimeAndTheUtcMomentOfSaving) {
    DayNight world(100.0f);
    world.cycle->Init();
    world.Run(5.0f);
    // Ticks do not move the clock, so it is advanced by hand to the moment the record should hold.
    world.now = kNoon + 5 * kSecond;
    // Always dirty while the level is loaded: every save pass writes it.
    EXPECT_TRUE(world.cycle->IsDirty());
    ASSERT_TRUE(world.saves->SaveAllSync());
    EXPECT_TRUE(world.cycle->IsDirty());
    const std::string text = *DayNight::Stored();
    EXPECT_EQ(text.find("\"CurrentTimeOfDay\""), 1u);  // First, then "LastSaveTime".
    const engine::Json json = engine::Json::parse(text);
    EXPECT_NEAR(json["CurrentTimeOfDay"].get<float>(), 0.4f, 1e-4f);
    const std::int64_t saved = json["LastSaveTime"].get<std::int64_t>();
    // The two top bits carry the kind of moment, 01 for UTC, and Decode returns the ticks without
    // them.
    EXPECT_EQ(saved >> 62, 1);  // Marked as UTC.
    EXPECT_EQ(SaveTime::Decode(saved), kNoon + 5 * kSecond);

    // Teardown takes the cycle out of the common saver, where it was the only record.
    world.cycle->Teardown();
    EXPECT_EQ(world.saves->GetCommonComponentSaver().Count(), 0u);
}

TEST(DayNightCycle, ReadersAcceptPlainCountsAndMissingMomentsMeanNoCatchUp) {
    struct Case {
        const char* name;
        engine::Json record;
        float time;
    };
    const Case cases[] = {
        {"plain count", {{"CurrentTimeOfDay", 0.9}, {"LastSaveTime", kNoon - 600 * kSecond}}, 0.4f},
        {"no moment", {{"CurrentTimeOfDay", 0.9}}, 0.9f},
        {"null moment", {{"CurrentTimeOfDay", 0.9}, {"LastSaveTime", nullptr}}, 0.9f},
        {"no time", {{"LastSaveTime", SaveTime::EncodeUtc(kNoon)}}, 0.35f},
    };
    for (const Case& c : cases) {
        // Each case has a world with a new folder, so no record is left from the case before. The
        // clock stays at noon: the plain count is 600 s old and gives 0.9 + 0.5 = 1.4, wrapped to
        // 0.4.
        DayNight world(1200.0f);
        DayNight::Store(c.record.dump());
        world.cycle->Init();
        EXPECT_NEAR(world.cycle->CurrentTimeOfDay(), c.time, 1e-4f) << c.name;
    }
}

TEST(DayNightCycle, ADamagedTimeRecordIsKeptAndNeverWrittenOver) {
    DayNight world(1200.0f);
    // The store itself can read this record; it is the JSON inside that is cut off in the middle
    // of a number.
    DayNight::Store(R"({"CurrentTimeOfDay": 0.)");
    world.cycle->Init();
    EXPECT_FLOAT_EQ(world.cycle->CurrentTimeOfDay(), 0.35f);
    // A usable record is dirty at all times, so staying clean is what keeps the save pass below
    // from replacing the damaged text with the default time.
    EXPECT_FALSE(world.cycle->IsDirty());
    EXPECT_TRUE(world.quiet.ContainsError("time_controller"));
    ASSERT_TRUE(world.saves->SaveAllSync());
    EXPECT_EQ(DayNight::Stored(), R"({"CurrentTimeOfDay": 0.)");
    const auto file = SecureFileStorage::Instance().GetFilePath(DayNight::TimeKey());
    EXPECT_TRUE(std::filesystem::exists(file.string() + ".unreadable"));
}

TEST(DayNightCycle, ADayLengthOfZeroIsRefused) {
    DayNight world(1200.0f);
    // NaN needs its own case because every ordered comparison with it is false: a test for length
    // <= 0 alone would let it through.
    for (const float length : {0.0f, -5.0f, std::nanf("")}) {
        world.cycle->SetSecondsInFullDay(length);
        EXPECT_EQ(world.cycle->SecondsInFullDay(), 1200.0f) << length;
    }
    world.cycle->ReadFields(engine::Json::parse(R"({"_secondsInFullDay": 0})"));
    EXPECT_EQ(world.cycle->SecondsInFullDay(), 1200.0f);
    EXPECT_TRUE(world.quiet.ContainsError("Day length"));
    world.cycle->Init();
    // A tick divides by the day length, so a zero that got through would show here as a time that
    // is not finite.
    world.cycle->Tick(1.0f);
    EXPECT_TRUE(std::isfinite(world.cycle->CurrentTimeOfDay()));
}

TEST(DayNightCycle, WithoutALightTheTimeRunsAndTheSunTurnsButNothingIsLit) {
    DayNight world(360.0f, false);
    world.render.ambientLight = engine::Color(0.2f, 0.2f, 0.2f);
    world.cycle->Init();
    world.Run(11.0f);
    EXPECT_NEAR(world.cycle->CurrentTimeOfDay(), 0.35f + 11.0f / 360.0f, 1e-4f);
    EXPECT_LT(world.SunOffFrom({46, -30, 0}), 0.6f);
    ExpectColor(world.render.ambientLight, engine::Color(0.2f, 0.2f, 0.2f), "untouched");
}

TEST(DayNightCycle, SceneFieldsGiveTheDayTheGradientAndTheCurve) {
    DayNight world(1200.0f);
    // The first colour key has no alpha and the last entry is not a key at all: the short key is
    // accepted and the bad one skipped. At 0.35, 0.7 of the way to the second key, blue is 0.2 +
    // 0.8 x 0.7 = 0.76.
    world.cycle->ReadFields(engine::Json::parse(R"({
        "_secondsInFullDay": 600,
        "_nightDayAmbientColor": [[0, 0, 0, 0.2], [0.5, 1, 1, 1, 1], ["bad"]],
        "_intensityCurve": [[0.5, 1.5], [0, 0.5]]})"));
    EXPECT_EQ(world.cycle->SecondsInFullDay(), 600.0f);
    world.cycle->Init();
    ExpectColor(world.render.ambientLight, engine::Color(0.7f, 0.7f, 0.76f), "0.35");
    // Keys are sorted by time: 0.5 + (1.5 - 0.5) x 0.7.
    EXPECT_NEAR(world.light->intensity, 2.0f * 1.2f, 1e-4f);
}

}  // namespace
}  // namespace game::test
