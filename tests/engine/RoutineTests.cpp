/*
 * Tests how coroutines started on a component are resumed, waited on and stopped as the runtime is
 * stepped by hand. StartRoutine runs a body up to its first wait; after that, progress comes from
 * Step, so a test can tell by frame count when a line should appear in the log. Stopping by id,
 * deactivation and destruction are checked through the active count, and in places through
 * destructors of locals in the coroutine frame. The last test stops a routine whose frame starts
 * others while it is being destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Runtime.h"

using namespace engine;

namespace {

class Host : public Component {};

// Member order matters: object needs runtime, and host needs object. The log is declared before
// the runtime and so outlives it, along with routines that still hold a reference to it.
class RoutineTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    Runtime runtime;
    SceneObject* object = runtime.CreateObject("Host");
    Host* host = object->AddComponent<Host>();

    void StepFrames(int frames, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i) {
            runtime.Step(dt);
        }
    }
};

TEST_F(RoutineTest, RunsAtOnceUpToTheFirstWaitThenOncePerFrame) {
    // The log is passed as a parameter, not captured. A coroutine copies its parameters into its
    // frame, here a reference, while captures stay in the lambda object, which may be gone when
    // the body resumes.
    auto routine = [](std::vector<std::string>& out) -> Routine {
        out.push_back("begin");
        co_await NextFrame{};
        out.push_back("frame 1");
        co_await NextFrame{};
        out.push_back("frame 2");
    };
    host->StartRoutine(routine(log));
    EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
    StepFrames(1);
    EXPECT_EQ(log.back(), "frame 1");
    // More frames than the routine has waits: once finished, it must leave the scheduler and log
    // nothing further.
    StepFrames(5);
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(runtime.Routines().ActiveCount(), 0u);
}

TEST_F(RoutineTest, ScaledSecondsFollowTheTimeScaleAndRealSecondsDoNot) {
    auto scaled = [](std::vector<std::string>& out) -> Routine {
        co_await WaitSeconds{1.0f};
        out.push_back("scaled");
    };
    auto real = [](std::vector<std::string>& out) -> Routine {
        co_await WaitRealSeconds{1.0f};
        out.push_back("real");
    };
    runtime.SetTimeScale(0.5f);
    host->StartRoutine(scaled(log));
    host->StartRoutine(real(log));
    StepFrames(9);  // 0.9 s unscaled, 0.45 s scaled.
    EXPECT_TRUE(log.empty());
    // The tenth frame brings unscaled time to 1.0 s but scaled time only to 0.5 s.
    StepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"real"}));
    StepFrames(9);
    EXPECT_EQ(log.size(), 1u);
    // Frame 20 brings scaled time to 1.0 s.
    StepFrames(1);
    EXPECT_EQ(log.back(), "scaled");
}

TEST_F(RoutineTest, ConditionsAreCheckedEachFrame) {
    bool open = false;
    auto routine = [](bool& gate, std::vector<std::string>& out) -> Routine {
        co_await WaitUntil{[&gate] { return gate; }};
        out.push_back("until");
        co_await WaitWhile{[&gate] { return gate; }};
        out.push_back("while");
    };
    host->StartRoutine(routine(open, log));
    StepFrames(3);
    EXPECT_TRUE(log.empty());
    open = true;
    // The first of these frames passes the WaitUntil. The gate is still open, so the WaitWhile
    // holds the routine through the others.
    StepFrames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"until"}));
    open = false;
    StepFrames(1);
    EXPECT_EQ(log.back(), "while");
}

TEST_F(RoutineTest, DeactivationMidWaitStopsTheRoutineForGood) {
    int* counter = new int(0);  // Owned below; checks the frame's locals are destroyed.
    struct Guard {
        int* value;
        ~Guard() { delete value; }
    };
    auto routine = [](int* count) -> Routine {
        Guard guard{count};
        while (true) {
            co_await WaitSeconds{0.25f};
            ++*guard.value;
        }
    };
    host->StartRoutine(routine(counter));
    // Three frames make 0.3 s, enough for one wait of 0.25 s but not two, hence a count of 1.
    StepFrames(3);
    EXPECT_EQ(*counter, 1);
    // This destroys the frame, and the guard deletes the counter with it, so the pointer must not
    // be read from here on.
    object->SetActive(false);
    EXPECT_EQ(runtime.Routines().ActiveCount(), 0u);  // Frame destroyed: ASan checks the guard.
    object->SetActive(true);
    // Reactivating doesn't bring the routine back; ten frames would be enough for several more
    // waits.
    StepFrames(10);
    EXPECT_EQ(runtime.Routines().ActiveCount(), 0u);
}

TEST_F(RoutineTest, ParentDeactivationAndDestroyStopChildRoutines) {
    SceneObject* child = runtime.CreateObject("Child", &object->GetTransform());
    Host* childHost = child->AddComponent<Host>();
    auto forever = []() -> Routine {
        while (true) {
            co_await NextFrame{};
        }
    };
    childHost->StartRoutine(forever());
    host->StartRoutine(forever());
    EXPECT_EQ(runtime.Routines().ActiveCount(), 2u);
    // Only the parent is switched off, yet the child's routine has to stop too.
    object->SetActive(false);
    EXPECT_EQ(runtime.Routines().ActiveCount(), 0u);
    object->SetActive(true);
    host->StartRoutine(forever());
    runtime.Destroy(object);
    // Must come before the next step: Destroy is deferred, so the child component still exists to
    // be called, but it already refuses routines and returns id 0.
    EXPECT_EQ(childHost->StartRoutine(forever()), 0u);  // Destroyed: refused.
    StepFrames(1);
    EXPECT_EQ(runtime.Routines().ActiveCount(), 0u);
}

TEST_F(RoutineTest, RoutineThatDestroysItsOwnObjectFinishesSafely) {
    auto routine = [](Runtime& rt, SceneObject* self, std::vector<std::string>& out) -> Routine {
        co_await NextFrame{};
        // The routine is running at this point, so its frame has to outlive the call. It goes on
        // to its next wait and isn't resumed after that.
        rt.Destroy(self);
        out.push_back("after destroy");
        co_await NextFrame{};
        out.push_back("never");
    };
    host->StartRoutine(routine(runtime, object, log));
    StepFrames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"after destroy"}));
}

TEST_F(RoutineTest, NestedRoutinesRunToTheirEndBeforeTheCaller) {
    auto inner = [](std::vector<std::string>& out) -> Routine {
        out.push_back("inner begin");
        co_await NextFrame{};
        out.push_back("inner end");
    };
    // The captured inner is kept in the outer lambda object, not in the coroutine frame, so that
    // object has to exist whenever the body uses it. Here it lives until the end of the test.
    auto outer = [inner](std::vector<std::string>& out) -> Routine {
        out.push_back("outer begin");
        co_await inner(out);
        out.push_back("outer end");
    };
    host->StartRoutine(outer(log));
    EXPECT_EQ(log, (std::vector<std::string>{"outer begin", "inner begin"}));
    // One frame is enough for both endings: when the inner routine finishes, its caller continues
    // in the same step, not a frame later.
    StepFrames(1);
    EXPECT_EQ(log,
              (std::vector<std::string>{"outer begin", "inner begin", "inner end", "outer end"}));
}

TEST_F(RoutineTest, StopByIdAndInactiveStartIsRefused) {
    auto forever = []() -> Routine {
        while (true) {
            co_await NextFrame{};
        }
    };
    const RoutineId id = host->StartRoutine(forever());
    EXPECT_NE(id, 0u);
    host->StopRoutine(id);
    EXPECT_EQ(runtime.Routines().ActiveCount(), 0u);
    // An inactive object refuses new routines, and the 0 returned below can't be mistaken for a
    // running routine's id.
    object->SetActive(false);
    EXPECT_EQ(host->StartRoutine(forever()), 0u);
}

}  // namespace

namespace {

Routine IdleForAWhile() {
    co_await WaitSeconds{100.0f};
}

// Starts many routines when the frame holding it is destroyed, enough to regrow the scheduler's
// list.
struct StartsRoutinesWhenGone {
    Component* host;
    ~StartsRoutinesWhenGone() {
        // Each start adds an entry while StopRoutine is still at work on the same list.
        for (int i = 0; i < 64; ++i) {
            host->StartRoutine(IdleForAWhile());
        }
    }
};

Routine HoldsGuard(Component* host) {
    StartsRoutinesWhenGone guard{host};
    co_await WaitSeconds{100.0f};
}

TEST(RoutineStopTest, StoppingByIdSurvivesAFrameThatStartsRoutinesAsItIsDestroyed) {
    Runtime runtime;
    // Host is the type declared near the top: unnamed namespaces in one source file are the same
    // namespace.
    Host* host = runtime.CreateObject("Host")->AddComponent<Host>();
    const RoutineId id = host->StartRoutine(HoldsGuard(host));
    ASSERT_NE(id, 0u);
    host->StartRoutine(IdleForAWhile());  // A later entry the stop walk still has to pass.
    host->StopRoutine(id);
    // 64 from the guard's destructor and one started directly. A lower count would mean the stop
    // lost entries added during the call.
    EXPECT_EQ(runtime.Routines().ActiveCount(), 65u);
}

}  // namespace
