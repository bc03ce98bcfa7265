/*
 * Drives the engine through cases where work in progress is changed from inside, and through input
 * data that doesn't fit. In the first group, destroying a coroutine frame starts new routines, and
 * a destroy hook frees something that is itself queued for destruction. The second group replaces
 * a blueprint's text between two uses, reads numbers an int can't hold, and plays a script event
 * with wrongly typed fields. Expected results are counts, names and fallback values, checked after
 * the runtime has survived the operation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Fields.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"

using namespace engine;

namespace {

// Turns the log sink off while a test runs. The switch is static, so it outlasts the fixture, and
// the destructor turns it on again even when an ASSERT leaves the test early.
class QuietLog : public ::testing::Test {
protected:
    QuietLog() { Log::SetSinkEnabled(false); }
    ~QuietLog() override { Log::SetSinkEnabled(true); }
};

class Host : public Component {};

// ---------------------------------------------------------------------------------------------
// Routines

Routine Idle() {
    co_await WaitSeconds{100.0f};
}

// Starts many routines when the frame holding it is destroyed, enough to regrow the scheduler's
// list.
struct StartsRoutinesWhenGone {
    // Not owned. The component must still accept routines when the frame is destroyed, or the
    // destructor adds nothing to the list.
    Component* host;
    ~StartsRoutinesWhenGone() {
        for (int i = 0; i < 64; ++i) {
            host->StartRoutine(Idle());
        }
    }
};

Routine HoldsGuard(Component* host) {
    // This local lives in the coroutine frame, so stopping the routine during the wait runs its
    // destructor inside the StopRoutine call.
    StartsRoutinesWhenGone guard{host};
    co_await WaitSeconds{100.0f};
}

TEST(ReviewRoutineTest, StoppingByIdSurvivesAFrameThatStartsRoutinesAsItIsDestroyed) {
    Runtime runtime;
    Host* host = runtime.CreateObject("Host")->AddComponent<Host>();
    const RoutineId id = host->StartRoutine(HoldsGuard(host));
    ASSERT_NE(id, 0u);
    host->StartRoutine(Idle());  // A later entry the stop walk still has to pass.
    // The list may move its storage during this call, so a reference or iterator held across the
    // frame's destruction would dangle.
    host->StopRoutine(id);
    // The 64 routines from the guard plus the Idle started above; the stopped one no longer
    // counts.
    EXPECT_EQ(runtime.Routines().ActiveCount(), 65u);
}

// ---------------------------------------------------------------------------------------------
// Deferred destroys

class DestroysOtherNow : public Component {
public:
    SceneObject* other = nullptr;

protected:
    void OnDestroy() override { GetRuntime().DestroyImmediate(other); }
};

class CountsDestroy : public Component {
public:
    // Points to a counter outside the component, so the count can still be read once the component
    // is gone.
    int* destroyed = nullptr;

protected:
    void OnDestroy() override { ++*destroyed; }
};

TEST_F(QuietLog, AnObjectFreedNowByAnotherObjectsDestroyHookIsNotTouchedAgain) {
    Runtime runtime;
    int destroyed = 0;
    SceneObject* first = runtime.CreateObject("First");
    SceneObject* second = runtime.CreateObject("Second");
    first->AddComponent<DestroysOtherNow>()->other = second;
    second->AddComponent<CountsDestroy>()->destroyed = &destroyed;
    // The order matters: the first object's hook has to run while the second is still waiting in
    // the queue.
    runtime.Destroy(first);
    runtime.Destroy(second);
    runtime.Step(0.1f);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(runtime.FindObject("Second", true), nullptr);
}

TEST_F(QuietLog, AComponentFreedNowByAnotherComponentsDestroyHookIsNotTouchedAgain) {
    Runtime runtime;
    int destroyed = 0;
    SceneObject* first = runtime.CreateObject("First");
    SceneObject* second = runtime.CreateObject("Second");
    auto* killer = first->AddComponent<DestroysOtherNow>();
    killer->other = second;
    auto* victim = second->AddComponent<CountsDestroy>();
    victim->destroyed = &destroyed;
    // Here components are queued, not objects. The killer's hook frees the object that owns the
    // victim, and the victim goes with it, while the first object survives without components.
    runtime.Destroy(killer);
    runtime.Destroy(victim);
    runtime.Step(0.1f);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(runtime.FindObject("Second", true), nullptr);
    EXPECT_EQ(first->ComponentCount(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Blueprints

TEST_F(QuietLog, ReplacingABlueprintsTextIsSeenByTheNextInstantiate) {
    Runtime runtime;
    Resources& resources = runtime.GetResources();
    resources.AddText("resources/props/crate.json", R"({"name": "Old"})");
    SceneObject* first = resources.Instantiate(runtime, "props/crate", nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name(), "Old");
    // Same path, new text: a parsed copy kept from the first Instantiate would produce "Old"
    // again.
    resources.AddText("resources/props/crate.json", R"({"name": "New"})");
    SceneObject* second = resources.Instantiate(runtime, "props/crate", nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Name(), "New");
}

// ---------------------------------------------------------------------------------------------
// Field readers

struct IntFieldCase {
    // Number text pasted unquoted into the object, so the parser sees it exactly as written.
    const char* json;
    int expected;
};

class IntFieldTest : public ::testing::TestWithParam<IntFieldCase> {
protected:
    IntFieldTest() { Log::SetSinkEnabled(false); }
    ~IntFieldTest() override { Log::SetSinkEnabled(true); }
};

TEST_P(IntFieldTest, NumbersOutsideTheIntRangeLeaveTheValueAlone) {
    const Json fields = Json::parse(std::string(R"({"n": )") + GetParam().json + "}");
    EXPECT_EQ(fields::ValueOr<int>(fields, "n", 7), GetParam().expected);
}

// The fallback 7 marks a rejected number. Fractions are cut toward zero, so -3.9 gives -3;
// 2147483647 is the largest int and passes, while one more is refused. The last case is 2^64 - 1,
// which a plain narrowing would typically turn into -1.
INSTANTIATE_TEST_SUITE_P(Ranges, IntFieldTest,
                         ::testing::Values(IntFieldCase{"12", 12}, IntFieldCase{"-3.9", -3},
                                           IntFieldCase{"2147483647", 2147483647},
                                           IntFieldCase{"1e10", 7}, IntFieldCase{"-1e10", 7},
                                           IntFieldCase{"2147483648", 7},
                                           IntFieldCase{"-2147483649", 7},
                                           IntFieldCase{"18446744073709551615", 7}));

// ---------------------------------------------------------------------------------------------
// Scripted input

TEST_F(QuietLog, AScriptEventWithFieldsOfTheWrongKindIsSkippedNotThrown) {
    Runtime runtime;
    Input input(runtime);
    ASSERT_TRUE(input.PlayScript(
        R"([{"frame": 0, "type": "touch", "phase": 7, "finger": "one"},
            {"frame": 0, "type": "key", "key": "Space", "down": true}])"));
    EXPECT_NO_THROW(runtime.Step(0.1f));
    EXPECT_TRUE(input.GetKey("Space"));
}

}  // namespace
