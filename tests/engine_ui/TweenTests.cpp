/*
 * Drives tweens and sequences through a Runtime in fixed steps and compares the animated values,
 * callback counts and the manager's active count with hand-computed ones. The first fixture
 * animates a scene object's transform and widget; the second animates a plain float, which suits
 * odd times and callbacks that change their own sequence. Nothing moves between steps, so each
 * expectation refers to the sum of the steps run so far. Callbacks capture locals by reference, so
 * a tween must end or be killed before those locals go out of scope.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"
#include "engine/ui/UiTweens.h"
#include "engine/ui/Widget.h"

using namespace engine;

namespace {

constexpr float kFrame = 0.05f;

class TweenTest : public ::testing::Test {
protected:
    // The sink switch is static and outlives the fixture, so the destructor has to turn it back on
    // for the tests that follow.
    TweenTest() { Log::SetSinkEnabled(false); }
    ~TweenTest() override { Log::SetSinkEnabled(true); }

    // Steps whole frames of kFrame seconds.
    void Run(float seconds) {
        // Rounds instead of truncating, because a float quotient can land just under a whole
        // number and lose a frame. 0.45 s gives 9 steps.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i) {
            runtime.Step(kFrame);
        }
    }

    Runtime runtime;
    // Declared after runtime on purpose: members are initialised in declaration order, and this
    // initialiser already calls runtime.
    SceneObject* object = runtime.CreateObject("Target");
};

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number, so Linear must stay the first value and InOutBounce the last, with
    // no gaps; a curve added outside that range would not be tested.
    for (int ease = static_cast<int>(Ease::Linear); ease <= static_cast<int>(Ease::InOutBounce);
         ++ease) {
        SCOPED_TRACE(ease);
        EXPECT_NEAR(EaseValue(static_cast<Ease>(ease), 0.0f), 0.0f, 1e-5f);
        EXPECT_NEAR(EaseValue(static_cast<Ease>(ease), 1.0f), 1.0f, 1e-5f);
    }
    EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.0f);  // Overshoots before settling.
    EXPECT_FLOAT_EQ(EaseValue(Ease::InQuad, 0.5f), 0.25f);
}

TEST_F(TweenTest, SequenceWithJoinAndIntervalReachesEndValuesOnTime) {
    Transform& transform = object->GetTransform();
    auto* widget = object->AddComponent<ui::Widget>();
    std::vector<float> callbackTimes;
    Sequence& sequence = Tweens::NewSequence(runtime);
    // Timeline: the move runs from 0 to 0.5 s with the fade joined at its start, the interval
    // lasts until 1.0 s, the callback fires there, and the scale runs until 1.5 s. The joined fade
    // adds nothing to the duration.
    sequence.Append(Tweens::LocalMoveY(transform, 100.0f, 0.5f).SetEase(Ease::Linear))
        .Join(ui::UiTweens::Alpha(*widget, 0.0f, 0.25f).SetEase(Ease::Linear))
        .AppendInterval(0.5f)
        .AppendCallback([&] {
            callbackTimes.push_back(static_cast<float>(runtime.GetTime().TimeSinceStart()));
        })
        .Append(Tweens::Scale(transform, Vector3(glm::vec3(2.0f)), 0.5f));
    int completions = 0;
    sequence.OnComplete([&] { ++completions; });
    EXPECT_FLOAT_EQ(sequence.Duration(), 1.5f);

    // Halfway through the linear move y is 50 of 100, while the 0.25 s fade has just finished.
    Run(0.25f);
    EXPECT_NEAR(transform.LocalPosition().y, 50.0f, 1e-3f);
    EXPECT_NEAR(widget->Alpha(), 0.0f, 1e-5f);
    Run(0.25f);
    EXPECT_NEAR(transform.LocalPosition().y, 100.0f, 1e-3f);
    // Now at 0.95 s, one frame short of the callback and of the scale that follows it.
    Run(0.45f);
    EXPECT_TRUE(callbackTimes.empty());
    EXPECT_NEAR(transform.LocalScale().x, 1.0f, 1e-5f);
    Run(0.15f);
    ASSERT_EQ(callbackTimes.size(), 1u);
    EXPECT_GE(callbackTimes[0], 0.999f);  // On the first frame at or past one second.
    EXPECT_LE(callbackTimes[0], 1.051f);
    Run(0.45f);  // 1.5 s and one frame: past the end whatever the rounding of the frame times.
    EXPECT_NEAR(transform.LocalScale().x, 2.0f, 1e-5f);
    EXPECT_EQ(completions, 1);
    // Steps on after the end, so a second completion call or a sequence left in the manager would
    // show.
    Run(0.5f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(TweenManager::Of(runtime).ActiveCount(), 0u);
}

TEST_F(TweenTest, KillWithCompletionJumpsToTheEndAndCallsBackOnce) {
    int completions = 0;
    Handle<Tween> tween =
        &Tweens::LocalMoveX(object->GetTransform(), 10.0f, 2.0f).SetDelay(1.0f).OnComplete([&] {
            ++completions;
        });
    // Still inside the 1 s delay, so x has not moved when Kill(true) has to write the end value.
    Run(0.1f);
    tween->Kill(true);
    EXPECT_FLOAT_EQ(object->GetTransform().LocalPosition().x, 10.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween);
    // Longer than the delay and duration that were left, so a tween still alive would complete a
    // second time here.
    Run(3.0f);
    EXPECT_EQ(completions, 1);

    // Killed without completing: the value stays where it was and nothing is called.
    Handle<Tween> other = &Tweens::LocalMoveX(object->GetTransform(), 20.0f, 1.0f)
                               .SetEase(Ease::Linear)
                               .OnComplete([&] { ++completions; });
    // This tween starts from the 10 left by the first one, so half of its second brings x to 15.
    Run(0.5f);
    other->Kill();
    Run(1.0f);
    EXPECT_NEAR(object->GetTransform().LocalPosition().x, 15.0f, 1e-3f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, TweenOfDestroyedTargetStopsWithoutCallingBack) {
    bool called = false;
    auto* widget = object->AddComponent<ui::Widget>();
    Handle<Tween> alpha =
        &ui::UiTweens::Alpha(*widget, 0.0f, 1.0f).OnComplete([&] { called = true; });
    Sequence& sequence = Tweens::NewSequence(runtime);
    // The sequence is tied to the object by SetLink, the alpha tween above only through its target
    // widget, so both ways of ending are covered. Destruction at 0.2 s comes before either
    // callback is due.
    sequence.Append(Tweens::LocalMoveX(object->GetTransform(), 5.0f, 0.5f))
        .AppendCallback([&] { called = true; })
        .SetLink(*object);
    Run(0.2f);
    runtime.Destroy(object);
    Run(2.0f);  // The sanitizers report any touch of the freed object.
    EXPECT_FALSE(called);
    EXPECT_FALSE(alpha);
    EXPECT_EQ(TweenManager::Of(runtime).ActiveCount(), 0u);
}

TEST_F(TweenTest, LoopsDelaysPauseAndShortestRotation) {
    struct Case {
        LoopType type;
        float expectedAfterThreeHalves;  // Value after 1.5 loops of 0 -> 10.
    };
    // Halfway through the second loop, Restart is at 5 on its way up, Yoyo is at 5 on its way
    // back, and Incremental counts on from 10 to 15.
    for (const Case& c : {Case{LoopType::Restart, 5.0f}, Case{LoopType::Yoyo, 5.0f},
                          Case{LoopType::Incremental, 15.0f}}) {
        float value = 0.0f;
        Tweens::Float(
            runtime, [&] { return value; }, [&](const float& v) { value = v; }, 10.0f, 1.0f)
            .SetEase(Ease::Linear)
            .SetLoops(3, c.type)
            .SetLink(*object);
        Run(1.5f);
        EXPECT_NEAR(value, c.expectedAfterThreeHalves, 1e-3f) << static_cast<int>(c.type);
        Run(0.25f);
        // At 1.75 loops Restart reaches 7.5 and Incremental 17.5, while Yoyo, running backwards,
        // is down to 2.5.
        const float expected = c.type == LoopType::Yoyo ? 2.5f : c.expectedAfterThreeHalves + 2.5f;
        EXPECT_NEAR(value, expected, 1e-3f) << static_cast<int>(c.type);
        // Only 1.75 of the 3 loops have run and the lambdas refer to this iteration's value, so
        // the tween must be gone before the scope closes.
        TweenManager::Of(runtime).KillAll();
    }

    float delayed = 0.0f;
    Tweens::Float(
        runtime, [&] { return delayed; }, [&](const float& v) { delayed = v; }, 1.0f, 0.5f)
        .SetDelay(0.5f);
    Run(0.45f);
    EXPECT_EQ(delayed, 0.0f);
    TweenManager::Of(runtime).PauseAll();
    Run(2.0f);
    EXPECT_EQ(delayed, 0.0f);
    TweenManager::Of(runtime).PlayAll();
    // Paused time does not count: 0.05 s of delay and 0.5 s of movement remain, which fit into
    // this second.
    Run(1.0f);
    EXPECT_FLOAT_EQ(delayed, 1.0f);

    // From 350 to 10 degrees the shortest way passes through 0, not 180.
    object->GetTransform().SetLocalEulerAngles(Vector3(glm::vec3(0.0f, 350.0f, 0.0f)));
    Tweens::LocalRotate(object->GetTransform(), Vector3(glm::vec3(0.0f, 10.0f, 0.0f)), 1.0f)
        .SetEase(Ease::Linear);
    Run(0.5f);
    const float y = object->GetTransform().LocalEulerAngles().y;
    // Halfway along the 20 degree arc lies 0, which rounding may report as slightly above 0 or
    // just below 360.
    EXPECT_TRUE(y < 1.0f || y > 359.0f) << y;
}

}  // namespace

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class TweenNumbersTest : public ::testing::Test {
protected:
    TweenNumbersTest() { Log::SetSinkEnabled(false); }
    ~TweenNumbersTest() override { Log::SetSinkEnabled(true); }

    Tweener<float>& Value(float end, float duration) {
        return Tweens::Float(
            runtime, [this] { return value; }, [this](const float& v) { value = v; }, end,
            duration);
    }

    Runtime runtime;
    float value = 0.0f;
};

struct BadTimeCase {
    // Becomes the suffix of the test's name, so it must be unique and made of characters that
    // googletest accepts.
    const char* name;
    float duration;
    float delay;
};

class TweenBadTimeTest : public TweenNumbersTest,
                         public ::testing::WithParamInterface<BadTimeCase> {};

// A duration or delay that came out of a 0 / 0 counts as none: the tween ends on its end value.
TEST_P(TweenBadTimeTest, ANaNTimeEndsOnTheEndValue) {
    const BadTimeCase& c = GetParam();
    int completions = 0;
    Value(5.0f, c.duration).SetDelay(c.delay).OnComplete([&] { ++completions; });
    // One second in all, twice the only finite duration among the cases.
    for (int frame = 0; frame < 4; ++frame) {
        runtime.Step(0.25f);
    }
    EXPECT_FLOAT_EQ(value, 5.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(TweenManager::Of(runtime).ActiveCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, TweenBadTimeTest,
                         ::testing::Values(BadTimeCase{"NaNDuration", kNaN, 0.0f},
                                           BadTimeCase{"NaNDelay", 0.5f, kNaN},
                                           BadTimeCase{"BothNaN", kNaN, kNaN}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A completion inside a running sequence may append more to that sequence.
TEST_F(TweenNumbersTest, ATweenInASequenceMayAppendToItsSequenceFromItsCompletion) {
    Sequence& sequence = Tweens::NewSequence(runtime);
    float second = 0.0f;
    std::vector<Tween*> appended;
    Tweener<float>& first = Value(1.0f, 0.5f);
    // Runs while the sequence is being stepped. A second call would append 16 more, which the size
    // check at the end would catch.
    first.OnComplete([&] {
        // Enough entries to make the sequence's list grow while it is being walked.
        for (int i = 0; i < 16; ++i) {
            Tweener<float>& more = Tweens::Float(
                runtime, [&] { return second; }, [&](const float& v) { second = v; }, 2.0f, 0.5f);
            appended.push_back(&more);
            sequence.Append(more);
        }
    });
    sequence.Append(first);
    // Joined to end at the same moment as first, so there is another entry to visit after the
    // callback has grown the list.
    sequence.Join(Value(1.0f, 0.5f));
    for (int frame = 0; frame < 8; ++frame) {
        runtime.Step(0.25f);
    }
    EXPECT_EQ(appended.size(), 16u);
    EXPECT_FLOAT_EQ(value, 1.0f);
}

}  // namespace
