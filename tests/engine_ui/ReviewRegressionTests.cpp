/*
 * Feeds tweens, scroll bars and anchored widgets input that can spoil their arithmetic, such as
 * NaN times and values or a zero parent scale, and checks that values stay finite and events fire
 * the right number of times. The tween tests share one float, which the tween reads and writes
 * through two lambdas while the runtime is stepped. One of them also lets a completion handler
 * append to the very sequence that is running it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"
#include "engine_ui/UiFixture.h"

using namespace engine;

namespace {

// Every ordered comparison with NaN is false, so a range check written as "less than" or "greater
// than" lets it through.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// --- Tweens ----------------------------------------------------------------------------------

class TweenNumbersTest : public ::testing::Test {
protected:
    TweenNumbersTest() { Log::SetSinkEnabled(false); }
    ~TweenNumbersTest() override { Log::SetSinkEnabled(true); }

    // The lambdas capture this, so the tween must not be run after the fixture is gone.
    Tweener<float>& Value(float end, float duration) {
        return Tweens::Float(
            runtime, [this] { return value; }, [this](const float& v) { value = v; }, end,
            duration);
    }

    Runtime runtime;
    float value = 0.0f;
};

struct BadTimeCase {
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
    // Four steps make one second, twice the longest real duration used, so a second completion
    // would show up in the count.
    for (int frame = 0; frame < 4; ++frame) {
        runtime.Step(0.25f);
    }
    EXPECT_FLOAT_EQ(value, 5.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(TweenManager::Of(runtime).ActiveCount(), 0u);
}

// The last argument names each case. GoogleTest needs these names to be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, TweenBadTimeTest,
                         ::testing::Values(BadTimeCase{"NaNDuration", kNaN, 0.0f},
                                           BadTimeCase{"NaNDelay", 0.5f, kNaN},
                                           BadTimeCase{"BothNaN", kNaN, kNaN}),
                         [](const auto& info) { return std::string(info.param.name); });

// A completion inside a running sequence may append more to that sequence.
TEST_F(TweenNumbersTest, ATweenInASequenceMayAppendToItsSequenceFromItsCompletion) {
    Sequence& sequence = Tweens::NewSequence(runtime);
    float second = 0.0f;
    std::vector<Tween*> appended;
    Tweener<float>& first = Value(1.0f, 0.5f);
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
    // Joined to run alongside the first tween; both drive the same value to 1.
    sequence.Join(Value(1.0f, 0.5f));
    // Two seconds are enough for the first tween to end at 0.5 and run its handler. The 16
    // appended tweens would need 8 seconds one after another, so only their number is checked; a
    // handler run twice would make it 32.
    for (int frame = 0; frame < 8; ++frame) {
        runtime.Step(0.25f);
    }
    EXPECT_EQ(appended.size(), 16u);
    EXPECT_FLOAT_EQ(value, 1.0f);
}

// --- Scroll bars -----------------------------------------------------------------------------

using ScrollBarNumbersTest = UiFixture;

TEST_F(ScrollBarNumbersTest, ANaNValueIsRefusedAndRaisesNoChange) {
    auto* bar = Make("Bar", nullptr)->AddComponent<ui::ScrollBar>();
    bar->SetValue(0.25f);
    // Counting starts after the valid value is set, so only the NaN call could raise it.
    int changes = 0;
    bar->OnChange.Add([&] { ++changes; });
    bar->SetValue(kNaN);
    EXPECT_FLOAT_EQ(bar->Value(), 0.25f);
    EXPECT_EQ(changes, 0);
}

// --- Anchors ---------------------------------------------------------------------------------

using AnchorNumbersTest = UiFixture;

// Pop-up animations scale a view from zero; its anchored widgets must keep finite poses.
TEST_F(AnchorNumbersTest, AnAnchoredWidgetUnderAZeroScaleParentKeepsAFinitePose) {
    auto* target = MakeWidget("Target", nullptr, {0, 0}, 200);
    SceneObject* popup = Make("Popup", nullptr);
    auto* widget = MakeWidget("Anchored", popup, {10, 10}, 50);
    widget->AnchorTo(target->Object());
    // A zero scale has no inverse, so turning the target's position into the popup's local space
    // could divide by zero.
    popup->GetTransform().SetLocalScale(Vector3::Zero());
    runtime.Step(0.02f);
    const Vector3 position = widget->GetTransform().LocalPosition();
    EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y)) << position.x;
    // A finite pose alone could still be a wrong one; at full scale the widget must be back at
    // (10, 10) with its width kept.
    popup->GetTransform().SetLocalScale(Vector3::One());
    runtime.Step(0.02f);
    EXPECT_NEAR(widget->GetTransform().LocalPosition().x, 10.0f, 1e-3f);
    EXPECT_NEAR(widget->GetTransform().LocalPosition().y, 10.0f, 1e-3f);
    EXPECT_EQ(widget->Width(), 50);
}

}  // namespace
