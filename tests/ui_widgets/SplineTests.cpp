/*
 * Checks movement along splines at two levels: a controller that reads its path from child objects
 * and drives an interpolator, and the interpolator fed with points by hand. The usual course is to
 * add points, start with a wrap mode, then step the runtime; after a start, points and mode are
 * fixed until a reset. Expected positions come from simple shapes, a 10 x 10 square and straight
 * lines, so that they can be worked out from the step times. Small tests of the easing function,
 * the tween helpers and the points stat complete the set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/data/PointsStat.h"
#include "core/util/Splines.h"
#include "core/util/TweenHelpers.h"
#include "engine/Runtime.h"
#include "ui_widgets/WidgetTestSupport.h"

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
using game::SplineController;
using game::SplineInterpolator;
using game::SplineWrapMode;

namespace {

// Catches NaN and infinity, so a division by zero is reported as such and not as a position that
// is slightly off.
bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

// A path root with four named points on a square and a mover carrying the controller.
class SplineFixture : public ::testing::Test {
protected:
    SplineFixture() {
        root = runtime.CreateObject("Path");
        // Created out of order: the controller sorts them by name.
        const char* names[] = {"P3", "p1", "P0", "P2"};
        // Positions pair with the names above by index. Sorted, the path is P0 (0,0,0), p1
        // (10,0,0), P2 (10,0,10), P3 (0,0,10), which walks round the square; in creation order it
        // would start at P3.
        const Vector3 positions[] = {{0, 0, 10}, {10, 0, 0}, {0, 0, 0}, {10, 0, 10}};
        for (int i = 0; i < 4; ++i) {
            runtime.CreateObject(names[i], &root->GetTransform())
                ->GetTransform()
                .SetLocalPosition(positions[i]);
        }
        mover = runtime.CreateObject("Mover");
        // The interpolator sits on the same object as the controller, which uses it to move that
        // object.
        interpolator = mover->AddComponent<SplineInterpolator>();
        controller = mover->AddComponent<SplineController>();
        controller->SetSplineRoot(root);
    }

    Vector3 Position() const { return mover->GetTransform().Position(); }

    test_support::LogCapture log;
    engine::Runtime runtime;
    SceneObject* root = nullptr;
    SceneObject* mover = nullptr;
    SplineInterpolator* interpolator = nullptr;
    SplineController* controller = nullptr;
};

// Case counts only as a tie-break between names that are otherwise equal. So "A" comes before
// "ab", as the shorter of the two, while "a" comes before "A". With several letters the first
// difference decides: "pB" precedes "Pb" because its p is lower case.
TEST(SplinePointOrder, NamesSortWithoutRegardToCaseThenLowerCaseFirst) {
    const struct {
        std::vector<std::string> created;
        std::vector<std::string> sorted;
    } cases[] = {
        {{"P3", "p1", "P0", "P2"}, {"P0", "p1", "P2", "P3"}},
        {{"A", "a"}, {"a", "A"}},
        {{"pB", "Pb", "pb", "PB"}, {"pb", "pB", "Pb", "PB"}},
        {{"b", "A", "a", "B"}, {"a", "A", "b", "B"}},
        {{"ab", "A"}, {"A", "ab"}},
    };
    for (const auto& c : cases) {
        // A new runtime for each case keeps the points of one case out of the next.
        engine::Runtime runtime;
        SceneObject* root = runtime.CreateObject("Path");
        for (const std::string& name : c.created) {
            runtime.CreateObject(name, &root->GetTransform());
        }
        auto* controller = runtime.CreateObject("Mover")->AddComponent<SplineController>();
        controller->SetSplineRoot(root);
        std::vector<std::string> names;
        for (const SceneObject* point : controller->GetTransforms()) {
            names.push_back(point->Name());
        }
        EXPECT_EQ(names, c.sorted) << c.created.front();
    }
}

TEST_F(SplineFixture, DefaultClosedPathReachesEveryPointOnTimeAndReturnsToTheStart) {
    const Vector3 expected[] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 0}};
    // A step of zero length lets the controller read the points and start the path without using
    // up any time.
    runtime.Step(0.0f);
    EXPECT_FALSE(root->ActiveSelf());  // Hidden once the points are read.
    ExpectNear(Position(), expected[0]);
    for (int i = 1; i <= 4; ++i) {
        // The default path lasts 10 s over four sides, the last of which closes the square, so a
        // side takes 10 / 4 = 2.5 s.
        runtime.Step(2.5f);
        SCOPED_TRACE(i);
        ExpectNear(Position(), expected[i]);
        // Reading the curve at an absolute time must agree with the position reached by stepping,
        // and it still works after the path has stopped.
        ExpectNear(interpolator->GetHermiteAtTime(2.5f * static_cast<float>(i)), expected[i]);
    }
    EXPECT_EQ(interpolator->State(), SplineInterpolator::kStateStopped);
}

TEST_F(SplineFixture, FramesLongerThanASegmentStayOnTheCurve) {
    runtime.Step(0.0f);
    runtime.Step(3.0f);  // Past the end of the first 2.5 s segment.
    ASSERT_TRUE(Finite(Position()));
    // At 3.0 s the mover is 0.5 s into the second side. The time left over from the first side
    // must carry over; otherwise the mover would lag behind the curve.
    ExpectNear(Position(), interpolator->GetHermiteAtTime(3.0f));
    // The first side has index 1, because the node list holds an extra node in front of the first
    // point, so the second side has index 2.
    EXPECT_EQ(interpolator->CurrentIndex(), 2);

    // One frame longer than the whole path must stop at its end, which for a closed path is the
    // starting corner.
    runtime.Step(100.0f);
    ExpectNear(Position(), Vector3(0, 0, 0));
    EXPECT_EQ(interpolator->State(), SplineInterpolator::kStateStopped);
}

TEST_F(SplineFixture, TimesOutsideThePathReadItsEnds) {
    runtime.Step(0.0f);
    // Times are held to the ends of the path: -5 reads the start and 50 reads the end. The path is
    // closed, so both give (0,0,0).
    const Vector3 before = interpolator->GetHermiteAtTime(-5.0f);
    ASSERT_TRUE(Finite(before));
    ExpectNear(before, Vector3(0, 0, 0));
    ExpectNear(interpolator->GetHermiteAtTime(50.0f), Vector3(0, 0, 0));
}

TEST_F(SplineFixture, LoopRestartsFromTheFirstSegment) {
    // The wrap mode is set before the first step, since that step starts the path.
    controller->WrapMode = SplineWrapMode::LOOP;
    runtime.Step(0.0f);
    runtime.Step(5.0f);
    runtime.Step(5.0f);  // Reaches the joining point at 10 s.
    // At 5 + 5 = 10 s the path is back at its start: time returns to 0 and the index to 1, the
    // first side. A further 2.5 s must therefore reach p1, as on the first lap.
    EXPECT_EQ(interpolator->State(), SplineInterpolator::kStateLoop);
    EXPECT_EQ(interpolator->CurrentIndex(), 1);
    EXPECT_FLOAT_EQ(interpolator->CurrentTime(), 0.0f);
    runtime.Step(2.5f);
    ExpectNear(Position(), Vector3(10, 0, 0));
}

TEST_F(SplineFixture, WithoutRootTheControllerDoesNothing) {
    // The root is taken away before any step, so the controller has not started; the interpolator
    // stays in its reset state and no error is logged.
    controller->SetSplineRoot(nullptr);
    runtime.Step(0.5f);
    EXPECT_EQ(interpolator->State(), SplineInterpolator::kStateReset);
    EXPECT_EQ(log.ErrorCount(), 0);
}

// Interpolator driven by hand.
class InterpolatorFixture : public ::testing::Test {
protected:
    InterpolatorFixture() {
        mover = runtime.CreateObject("Mover");
        spline = mover->AddComponent<SplineInterpolator>();
    }

    // Three points one unit and one second apart, so x equals the time while the path runs from 0
    // to 2. The pair {0, 1} leaves the easing linear.
    void AddLine() {
        spline->AddPoint({0, 0, 0}, Quaternion(), 0.0f, {0, 1});
        spline->AddPoint({1, 0, 0}, Quaternion(), 1.0f, {0, 1});
        spline->AddPoint({2, 0, 0}, Quaternion(), 2.0f, {0, 1});
    }

    test_support::LogCapture log;
    engine::Runtime runtime;
    SceneObject* mover = nullptr;
    SplineInterpolator* spline = nullptr;
};

TEST_F(InterpolatorFixture, OncePathEndsOnItsLastPointAndCallsBackOnce) {
    AddLine();
    int ended = 0;
    ASSERT_TRUE(spline->StartInterpolation([&] { ++ended; }, false, SplineWrapMode::ONCE));
    // Five steps of 0.75 s make 3.75 s. The end at 2 s is passed in the third step, and the two
    // steps after it must not call back again.
    for (int i = 0; i < 5; ++i) {
        runtime.Step(0.75f);
    }
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(mover->GetTransform().Position(), Vector3(2, 0, 0));
}

TEST_F(InterpolatorFixture, StateChecksRefuseAndChangeNothing) {
    AddLine();
    ASSERT_TRUE(spline->StartInterpolation(nullptr, false, SplineWrapMode::ONCE));
    // The nodes are counted after the start, because starting adds end nodes of its own; a count
    // taken earlier would not match.
    const std::size_t nodes = spline->Nodes().size();

    // Each refused call returns false, logs its own error and leaves the nodes and the state as
    // they were.
    EXPECT_FALSE(spline->AddPoint({5, 5, 5}, Quaternion(), 3.0f, {0, 1}));
    EXPECT_FALSE(spline->SetAutoCloseMode(3.0f));
    EXPECT_FALSE(spline->StartInterpolation(nullptr, false, SplineWrapMode::LOOP));
    EXPECT_EQ(spline->Nodes().size(), nodes);
    EXPECT_EQ(spline->State(), SplineInterpolator::kStateOnce);
    EXPECT_EQ(log.Errors("Cannot add points after start"), 1);
    EXPECT_EQ(log.Errors("Cannot change mode after start"), 1);
    EXPECT_EQ(log.Errors("First reset, add points and then call here"), 1);
}

TEST_F(InterpolatorFixture, TooFewPointsIsAnErrorAndTheObjectStaysPut) {
    // The first error comes from closing a path with no points, the second from starting with just
    // one, which makes the two errors counted below.
    EXPECT_FALSE(spline->SetAutoCloseMode(1.0f));
    spline->AddPoint({3, 0, 0}, Quaternion(), 0.0f, {0, 1});
    EXPECT_FALSE(spline->StartInterpolation(nullptr, false, SplineWrapMode::ONCE));
    EXPECT_EQ(log.Errors("Invalid number of points"), 2);
    runtime.Step(1.0f);
    EXPECT_EQ(mover->GetTransform().Position(), Vector3(0, 0, 0));
    // With a single point any time reads that point, even though the object itself was never moved
    // to it.
    ExpectNear(spline->GetHermiteAtTime(0.5f), Vector3(3, 0, 0));
}

TEST_F(InterpolatorFixture, OppositeRotationIsFlippedToTheShortWay) {
    const Quaternion turn = Quaternion::Euler(0, 90, 0);
    spline->AddPoint({0, 0, 0}, Quaternion(), 0.0f, {0, 1});
    // A quaternion and its negative describe the same rotation. Against the identity the dot
    // product here is about -0.71, which without a flip would send the blend round the long way,
    // 270 degrees; after the flip it is +0.71.
    spline->AddPoint({1, 0, 0}, Quaternion(-glm::quat(turn)), 1.0f, {0, 1});
    ASSERT_TRUE(spline->StartInterpolation(nullptr, true, SplineWrapMode::ONCE));
    // Auto end points: the node list is first, first, second, second.
    EXPECT_GT(Quaternion::Dot(spline->Nodes()[2].Rot, spline->Nodes()[1].Rot), 0.0f);
    runtime.Step(0.5f);
    // Half of the short 90 degree turn is 45; the long way would give 135 at this moment.
    EXPECT_NEAR(Quaternion::Angle(mover->GetTransform().Rotation(), Quaternion()), 45.0f, 1.0f);
}

struct EaseCase {
    float u, k1, k2;
};

// The rows include values before and after the segment and pairs with equal limits; the result
// must stay finite and between 0 and 1 for all of them.
TEST(SplineEase, IsFiniteInsideAndOutsideTheSegment) {
    const EaseCase cases[] = {
        {0.0f, 0, 1},       {0.5f, 0, 1},       {1.0f, 0, 1},       {1.2f, 0, 1}, {-0.3f, 0, 1},
        {0.1f, 0.3f, 0.7f}, {0.5f, 0.3f, 0.7f}, {0.9f, 0.3f, 0.7f}, {1.0f, 1, 1}, {0.0f, 0, 0}};
    for (const EaseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u << " " << c.k1 << " " << c.k2);
        const float eased = SplineInterpolator::Ease(c.u, c.k1, c.k2);
        ASSERT_TRUE(std::isfinite(eased));
        EXPECT_GE(eased, 0.0f);
        EXPECT_LE(eased, 1.0f);
    }
    EXPECT_FLOAT_EQ(SplineInterpolator::Ease(0.25f, 0, 1), 0.25f);
    EXPECT_FLOAT_EQ(SplineInterpolator::Ease(1.2f, 0, 1), 1.0f);
}

TEST(TweenHelpersTest, RemainingDurationFollowsTheDistanceLeft) {
    // Half of the 10 units is left, so half of the 4 s remains: 4 x 5 / 10 = 2.
    EXPECT_FLOAT_EQ(game::TweenHelpers::RemainingDuration(4.0f, {0, 0, 0}, {10, 0, 0}, {5, 0, 0}),
                    2.0f);
    // The whole way is only 0.005 long, which counts as no distance: the result is 0 and not the
    // full 4 s, although nothing has been covered yet.
    EXPECT_FLOAT_EQ(
        game::TweenHelpers::RemainingDuration(4.0f, {0, 0, 0}, {0.005f, 0, 0}, {0, 0, 0}), 0.0f);
}

TEST(TweenHelpersTest, MoveCallsItsListenerAfterTheDelayAndKillDoesNot) {
    engine::Runtime runtime;
    SceneObject* a = runtime.CreateObject("A");
    SceneObject* b = runtime.CreateObject("B");
    int doneA = 0;
    int doneB = 0;
    game::TweenHelpers::DoMove(
        a->GetTransform(), {4, 0, 0}, 1.0f, [&] { ++doneA; }, 0.5f, engine::Ease::Linear);
    game::TweenHelpers::DoScale(b->GetTransform(), {2, 2, 2}, 2.0f, [&] { ++doneB; });
    runtime.Step(1.0f);
    // Of the first second, 0.5 s is delay, so the move is half done: 4 x 0.5 = 2.
    EXPECT_NEAR(a->GetTransform().Position().x, 2.0f, 1e-4f);
    // The scale tween is killed at 1 s, halfway. The next step reaches the 2 s at which it would
    // have finished, so a listener left behind would be noticed there.
    game::TweenHelpers::Kill(b->GetTransform());
    runtime.Step(1.0f);
    EXPECT_EQ(a->GetTransform().Position(), Vector3(4, 0, 0));
    EXPECT_EQ(doneA, 1);
    EXPECT_EQ(doneB, 0);
}

TEST(PointsStat, AddIsCappedByMaxPointsOrAHundred) {
    struct Case {
        int maxPoints;
        float add;
        float expected;
    };
    // A maximum of zero or below falls back to 100: 150 becomes 100, and 50 passes. A maximum of
    // 20 cuts 30 down to 20 and lets 5 through.
    const Case cases[] = {
        {0, 150.0f, 100.0f}, {-3, 50.0f, 50.0f}, {20, 30.0f, 20.0f}, {20, 5.0f, 5.0f}};
    for (const Case& c : cases) {
        // A fresh value for each case, so the sums do not build up from one row to the next.
        game::PointsStatValue value;
        value.Template =
            game::PointsStatTemplate::FromJson({{"name", "n"}, {"max_points", c.maxPoints}});
        value.Add(c.add);
        EXPECT_FLOAT_EQ(value.Value, c.expected) << c.maxPoints;
    }
}

}  // namespace

namespace {

// Holds a path of 10 units in one second, left unstarted so that each test can install its own end
// callback.
class SplineEndCallbackTest : public ::testing::Test {
protected:
    SplineEndCallbackTest() {
        mover = runtime.CreateObject("Mover");
        spline = mover->AddComponent<SplineInterpolator>();
        spline->AddPoint({0, 0, 0}, Quaternion::Identity(), 0.0f, {0.0f, 1.0f});
        spline->AddPoint({10, 0, 0}, Quaternion::Identity(), 1.0f, {0.0f, 1.0f});
    }

    test_support::LogCapture log;
    engine::Runtime runtime;
    SceneObject* mover = nullptr;
    SplineInterpolator* spline = nullptr;
};

TEST_F(SplineEndCallbackTest, AnEndCallbackThatResetsThePathLeavesTheMoverAtTheEnd) {
    ASSERT_TRUE(
        spline->StartInterpolation([this] { spline->Reset(); }, false, SplineWrapMode::ONCE));
    runtime.Step(0.5f);
    // The end at 1.0 s is crossed here at 1.5 s. The final position must be applied even though
    // the callback resets the path during the same step.
    runtime.Step(1.0f);
    EXPECT_EQ(spline->State(), SplineInterpolator::kStateReset);
    const Vector3 position = mover->GetTransform().Position();
    EXPECT_FLOAT_EQ(position.x, 10.0f);
    EXPECT_FLOAT_EQ(position.y, 0.0f);
    EXPECT_FLOAT_EQ(position.z, 0.0f);
}

TEST_F(SplineEndCallbackTest, AnEndCallbackMayStartTheNextPathWithANewCallback) {
    // Shared pointers captured by value make the closure own its counters, so using one after the
    // nested start shows that the running closure is still alive.
    auto ends = std::make_shared<int>(0);
    auto secondEnds = std::make_shared<int>(0);
    ASSERT_TRUE(spline->StartInterpolation(
        [this, ends, secondEnds] {
            // Without the reset, the new points and the nested start would be refused, as the
            // spline still counts as started.
            spline->Reset();
            spline->AddPoint({10, 0, 0}, Quaternion::Identity(), 0.0f, {0.0f, 1.0f});
            spline->AddPoint({10, 0, 10}, Quaternion::Identity(), 1.0f, {0.0f, 1.0f});
            spline->StartInterpolation([secondEnds] { ++*secondEnds; }, false,
                                       SplineWrapMode::ONCE);
            // The callback's own captures must still be there after it replaced itself.
            ++*ends;
        },
        false, SplineWrapMode::ONCE));
    runtime.Step(1.5f);
    EXPECT_EQ(*ends, 1);
    EXPECT_EQ(spline->State(), SplineInterpolator::kStateOnce);
    // The second path also lasts one second, so this step ends it and leaves the mover at (10, 0,
    // 10).
    runtime.Step(1.5f);
    EXPECT_EQ(*secondEnds, 1);
    const Vector3 position = mover->GetTransform().Position();
    EXPECT_FLOAT_EQ(position.x, 10.0f);
    EXPECT_FLOAT_EQ(position.z, 10.0f);
}

}  // namespace
