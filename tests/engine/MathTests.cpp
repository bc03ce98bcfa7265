/*
 * Pins down the numeric behaviour of the math types: scalar helpers, float and integer vectors,
 * quaternions, matrices, colours, rectangles, bounds, rays and planes. Many tests loop over a
 * table of inputs with hand-worked results, and a scoped trace names the failing row. Geometry
 * goes through two helpers, one comparing vectors by distance and one comparing rotations by
 * angle, because the types' own equality is looser or less telling. Much of the attention goes to
 * edges: zero-length input, halves, NaN, integer limits, opposite directions and touching borders.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>

#include "engine/Math.h"

namespace engine {
namespace {

// Used to check that conversions give a defined result for NaN, which a plain cast to an integer
// type does not.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Tighter than operator== for checks of exact geometry.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    // Compares the length of the difference, not each component. A NaN anywhere fails too, since
    // NaN is not less than the tolerance.
    EXPECT_LT(Vector3::Distance(actual, expected), tolerance)
        << "actual " << actual << ", expected " << expected;
}

// Compares by angle in degrees and not by component, because q and -q describe the same rotation.
void ExpectSameRotation(const Quaternion& actual, const Quaternion& expected) {
    EXPECT_LT(Quaternion::Angle(actual, expected), 0.01f)
        << "actual " << actual << ", expected " << expected;
}

// ---- Mathf ----

TEST(MathfTest, RoundingHalvesGoToEvenAndSaturate) {
    struct Case {
        float value;
        int round, floor, ceil;
    };
    // Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. The row 0.49999997 catches
    // rounding done as floor(x + 0.5), since that float sum is already 1. From 2^31 upwards the
    // result sticks at INT_MAX, and NaN gives 0.
    const Case cases[] = {
        {0.5f, 0, 0, 1},
        {1.5f, 2, 1, 2},
        {2.5f, 2, 2, 3},
        {3.5f, 4, 3, 4},
        {-0.5f, 0, -1, 0},
        {-1.5f, -2, -2, -1},
        {-2.5f, -2, -3, -2},
        {0.49999997f, 0, 0, 1},
        {3.7f, 4, 3, 4},
        {-3.7f, -4, -4, -3},
        {2147483520.0f, 2147483520, 2147483520, 2147483520},  // largest float below 2^31
        {2147483648.0f, INT_MAX, INT_MAX, INT_MAX},
        {1e20f, INT_MAX, INT_MAX, INT_MAX},
        {-1e20f, INT_MIN, INT_MIN, INT_MIN},
        {kInf, INT_MAX, INT_MAX, INT_MAX},
        {-kInf, INT_MIN, INT_MIN, INT_MIN},
        {kNaN, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Mathf::RoundToInt(c.value), c.round);
        EXPECT_EQ(Mathf::FloorToInt(c.value), c.floor);
        EXPECT_EQ(Mathf::CeilToInt(c.value), c.ceil);
    }
    // The float version follows the same rule for halves: 2.5 goes down to 2 and -3.5 goes to -4.
    EXPECT_EQ(Mathf::Round(2.5f), 2.0f);
    EXPECT_EQ(Mathf::Round(-3.5f), -4.0f);
}

TEST(MathfTest, InterpolationAndWrapping) {
    EXPECT_EQ(Mathf::Lerp(2.0f, 4.0f, 1.5f), 4.0f);
    EXPECT_EQ(Mathf::Lerp(2.0f, 4.0f, -1.0f), 2.0f);
    // Without clamping, t = 1.5 overshoots: 2 + 2 * 1.5 = 5. The clamped version above stops at 4.
    EXPECT_EQ(Mathf::LerpUnclamped(2.0f, 4.0f, 1.5f), 5.0f);
    EXPECT_EQ(Mathf::InverseLerp(2.0f, 4.0f, 3.0f), 0.5f);
    // (9 - 2) / 2 is 3.5, which is clamped to 1.
    EXPECT_EQ(Mathf::InverseLerp(2.0f, 4.0f, 9.0f), 1.0f);
    // An empty range would divide zero by zero, so the result is defined as 0.
    EXPECT_EQ(Mathf::InverseLerp(3.0f, 3.0f, 3.0f), 0.0f);
    // A step longer than the remaining distance lands on the target and does not pass it.
    EXPECT_EQ(Mathf::MoveTowards(1.0f, 2.0f, 5.0f), 2.0f);
    EXPECT_EQ(Mathf::MoveTowards(1.0f, -2.0f, 0.5f), 0.5f);
    // At the midpoint t * t * (3 - 2 * t) is 0.25 * 2 = 0.5, half of the range.
    EXPECT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f);
    EXPECT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 2.0f), 10.0f);
    // Zero counts as positive; there is no zero result for it.
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.1f), -1.0f);
    EXPECT_EQ(Mathf::Clamp(7, 0, 5), 5);
    EXPECT_EQ(Mathf::Clamp01(-2.0f), 0.0f);

    struct Case {
        float t, length, repeat, pingPong;
    };
    // Repeat has period length and PingPong twice that. With length 3, t = 4 repeats to 4 - 3 = 1
    // and bounces to 6 - 4 = 2, while t = -1 repeats to 2 and bounces to 1.
    const Case cases[] = {
        {0.0f, 3.0f, 0.0f, 0.0f},  {2.0f, 3.0f, 2.0f, 2.0f}, {4.0f, 3.0f, 1.0f, 2.0f},
        {-1.0f, 3.0f, 2.0f, 1.0f}, {7.0f, 3.0f, 1.0f, 1.0f}, {6.0f, 3.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_FLOAT_EQ(Mathf::Repeat(c.t, c.length), c.repeat);
        EXPECT_FLOAT_EQ(Mathf::PingPong(c.t, c.length), c.pingPong);
    }
}

TEST(MathfTest, AnglesTakeTheShortestWayRound) {
    struct Case {
        float from, to, delta;
    };
    // 10 to 350 is 340 degrees forwards, so the answer is 20 backwards. An exact half turn comes
    // out as +180, even from 90 to -90, and whole extra turns such as -720 drop out.
    const Case cases[] = {
        {10.0f, 350.0f, -20.0f}, {350.0f, 10.0f, 20.0f},  {0.0f, 180.0f, 180.0f},
        {0.0f, 540.0f, 180.0f},  {-720.0f, 30.0f, 30.0f}, {90.0f, -90.0f, 180.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        EXPECT_NEAR(Mathf::DeltaAngle(c.from, c.to), c.delta, 1e-4f);
    }
    // The result continues from the start angle, 350 + 20 * 0.5 = 360, and is not wrapped back to
    // 0.
    EXPECT_NEAR(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f, 1e-4f);
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f, 1e-4f);
    // The gap is only 20 degrees, so a step of 50 returns the target as it was given, 10 and not
    // 370.
    EXPECT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 50.0f), 10.0f);
}

TEST(MathfTest, ApproximatelyIsRelative) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 5e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    // The tolerance grows with the values: a gap of 0.5 passes at a million, whereas 0.00001 fails
    // at 1.
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(Mathf::Approximately(1e6f, 1e6f + 2.0f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    // Being relative, the tolerance all but vanishes near zero, so even 1e-30 differs from 0.
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
}

// ---- Vectors ----

TEST(VectorTest, AxesFollowTheLeftHandedConvention) {
    // Order matters in a cross product: swapping the operands would give Left.
    ExpectNear(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right());
    ExpectNear(Vector3::Cross(Vector3::Forward(), Vector3::Right()), Vector3::Up());
    // Seen about Up, turning from Forward to Right is positive; the reverse turn below is
    // negative.
    EXPECT_EQ(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Up()), 90.0f);
    EXPECT_EQ(Vector3::SignedAngle(Vector3::Right(), Vector3::Forward(), Vector3::Up()), -90.0f);
    // In two dimensions the positive direction is from Right to Up.
    EXPECT_EQ(Vector2::SignedAngle(Vector2::Right(), Vector2::Up()), 90.0f);
}

TEST(VectorTest, AnglesAreUnsignedDegrees) {
    struct Case {
        Vector3 from, to;
        float degrees;
    };
    // The row with the 1e-4 offset needs a method that is accurate at small angles: in float the
    // normalised dot product rounds to 1, and its arc cosine would give 0 where about 0.0057
    // degrees is expected. A zero vector has no direction and yields 0.
    const Case cases[] = {
        {Vector3::Forward(), Vector3::Right(), 90.0f},
        {Vector3::Forward(), Vector3::Left(), 90.0f},
        {Vector3::Forward(), Vector3::Back(), 180.0f},
        {Vector3::Forward(), Vector3(0, 0, 7), 0.0f},
        {Vector3(1, 0, 0), Vector3(1, 1, 0), 45.0f},
        {Vector3(1, 0, 0), Vector3(1, 1e-4f, 0), 1e-4f * Mathf::Rad2Deg},
        {Vector3::Zero(), Vector3::Up(), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.degrees, 1e-4f);
    }
}

TEST(VectorTest, EqualityUsesSquaredDistanceTolerance) {
    const Vector3 a(1, 2, 3);
    EXPECT_EQ(a, Vector3(1.000005f, 2, 3));  // squared distance 2.5e-11
    // Together with the row above, this places the equality threshold between squared distances of
    // 2.5e-11 and 4e-10.
    EXPECT_NE(a, Vector3(1.00002f, 2, 3));   // squared distance 4e-10
    EXPECT_EQ(Vector2(1, 2), Vector2(1, 2.000005f));
    EXPECT_NE(Vector2(1, 2), Vector2(1, 2.00002f));
    EXPECT_TRUE(glm::vec3(1, 2, 3) == a);  // GLM results compare too
}

TEST(VectorTest, NormalizingKeepsTinyVectorsZero) {
    // The length of (0, 3, 4) is 5, so the components become 3 / 5 and 4 / 5.
    ExpectNear(Vector3(0, 3, 4).Normalized(), Vector3(0, 0.6f, 0.8f), 1e-6f);
    EXPECT_EQ(Vector3::Zero().Normalized().SqrMagnitude(), 0.0f);
    // A vector this short normalises to zero, so rounding noise is not blown up into a unit
    // direction.
    EXPECT_EQ(Vector3(1e-6f, 0, 0).Normalized().SqrMagnitude(), 0.0f);
    EXPECT_EQ(Vector2(0, 1e-6f).Normalized().SqrMagnitude(), 0.0f);
    EXPECT_EQ(Vector3(0, 5, 0).Magnitude(), 5.0f);
}

TEST(VectorTest, ArithmeticKeepsEngineTypes) {
    Vector3 v(1, 2, 3);
    v += Vector3(1, 1, 1);
    v -= Vector3(0, 1, 0);
    v *= 2.0f;
    // Step by step: (1, 2, 3) becomes (2, 3, 4), then (2, 2, 4), then (4, 4, 8).
    ExpectNear(v, Vector3(4, 4, 8));
    // Results of operators are Vector3, so the helpers apply directly.
    EXPECT_FLOAT_EQ((v - Vector3(4, 4, 5)).Magnitude(), 3.0f);
    ExpectNear((2 * Vector3::Up() + Vector3::Right()) / 2.0f, Vector3(0.5f, 1, 0));
    ExpectNear(-Vector3::Up(), Vector3::Down());
    // Converting to Vector2 drops z, and converting back fills it with 0, so the 3 is lost.
    const Vector2 flat = Vector3(1, 2, 3);
    const Vector3 back = flat;
    ExpectNear(back, Vector3(1, 2, 0));
}

TEST(VectorTest, MovementProjectionAndClamping) {
    ExpectNear(Vector3::MoveTowards(Vector3::Zero(), Vector3(10, 0, 0), 3.0f), Vector3(3, 0, 0));
    // The target is nearer than the step of 3, so the move ends on it.
    ExpectNear(Vector3::MoveTowards(Vector3::Zero(), Vector3(1, 0, 0), 3.0f), Vector3(1, 0, 0));
    ExpectNear(Vector3::Lerp(Vector3::Zero(), Vector3(2, 2, 2), 2.0f), Vector3(2, 2, 2));
    ExpectNear(Vector3::LerpUnclamped(Vector3::Zero(), Vector3(2, 2, 2), 2.0f), Vector3(4, 4, 4));
    // The length of the second vector does not matter: 8 / 4 * (0, 2, 0) is (0, 4, 0).
    ExpectNear(Vector3::Project(Vector3(3, 4, 5), Vector3(0, 2, 0)), Vector3(0, 4, 0));
    // Projecting onto a zero vector would divide by zero; the result is zero instead.
    ExpectNear(Vector3::Project(Vector3(3, 4, 5), Vector3::Zero()), Vector3::Zero());
    ExpectNear(Vector3::ProjectOnPlane(Vector3(3, 4, 5), Vector3::Up()), Vector3(3, 0, 5));
    ExpectNear(Vector3::ClampMagnitude(Vector3(0, 0, 10), 2.0f), Vector3(0, 0, 2));
    // Clamping only shortens. A vector below the limit keeps its length.
    ExpectNear(Vector3::ClampMagnitude(Vector3(0, 0, 1), 2.0f), Vector3(0, 0, 1));
    ExpectNear(Vector3::Reflect(Vector3(1, -1, 0), Vector3::Up()), Vector3(1, 1, 0));
    ExpectNear(Vector3::Scale(Vector3(1, 2, 3), Vector3(2, 3, 4)), Vector3(2, 6, 12));
    ExpectNear(Vector3::Min(Vector3(1, 5, 3), Vector3(2, 4, 3)), Vector3(1, 4, 3));
    ExpectNear(Vector3::Max(Vector3(1, 5, 3), Vector3(2, 4, 3)), Vector3(2, 5, 3));
}

TEST(IntVectorTest, ArithmeticAndHashing) {
    EXPECT_EQ(IntVector2(1, 2) + IntVector2(3, 4), IntVector2(4, 6));
    EXPECT_EQ(IntVector2(1, 2) - IntVector2(3, 4), IntVector2(-2, -2));
    EXPECT_EQ(IntVector2(1, -2) * 3, IntVector2(3, -6));
    EXPECT_NE(IntVector2(1, 2), IntVector2(2, 1));
    EXPECT_EQ(IntVector2::Zero(), IntVector2());
    EXPECT_EQ(IntVector3(1, 2, 3) * 2 - IntVector3(1, 1, 1), IntVector3(1, 3, 5));

    std::unordered_set<IntVector2> cells;
    std::unordered_set<IntVector3> voxels;
    for (int x = -10; x < 10; ++x) {
        for (int y = -10; y < 10; ++y) {
            cells.insert({x, y});
            // z follows from x and y, so the 20 * 20 pairs give 400 distinct voxels, negative
            // coordinates included.
            voxels.insert({x, y, x - y});
        }
    }
    EXPECT_EQ(cells.size(), 400u);
    EXPECT_EQ(voxels.size(), 400u);
    EXPECT_EQ(cells.count({-10, 9}), 1u);
    // The loops stop at 9, so no cell has x = 10.
    EXPECT_EQ(cells.count({10, 0}), 0u);
    EXPECT_EQ(IntVector2(3, 4).SqrMagnitude(), 25);
    // Fixes the exact hash: 397 ^ 2 = 399.
    EXPECT_EQ(IntVector2(1, 2).Hash(), (1 * 397) ^ 2);
}

TEST(IntVectorTest, FloatOffsetsTruncateTowardZero) {
    // The offset is truncated before the addition: 1.9 becomes 1 and -1.9 becomes -1, giving (4,
    // 3). Truncating the sum would turn 4 - 1.9 = 2.1 into 2 instead of 3.
    EXPECT_EQ(IntVector2(3, 4) + engine::Vector2(1.9f, -1.9f), IntVector2(4, 3));
    EXPECT_EQ(IntVector2(3, 4) - engine::Vector2(1.9f, -1.9f), IntVector2(2, 5));
}

// Far cells and huge offsets saturate at the limits of int instead of overflowing.
TEST(IntVectorTest, ArithmeticSaturatesNearTheLimits) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    // Each component saturates by itself: in the first row x sticks at the maximum while y is
    // still 5 + 1 = 6. The minimum has no positive counterpart in int, so negating it or
    // multiplying it by -1 gives the maximum.
    const struct {
        const char* what;
        IntVector2 actual;
        IntVector2 expected;
    } cases[] = {
        {"max + 1", IntVector2(kMax - 1, 5) + IntVector2(2, 1), IntVector2(kMax, 6)},
        {"min - 1", IntVector2(kMin + 1, 0) - IntVector2(2, -3), IntVector2(kMin, 3)},
        {"-min", -IntVector2(kMin, 1), IntVector2(kMax, -1)},
        {"times 2 near max", IntVector2(kMax / 2 + 10, -(kMax / 2) - 10) * 2,
         IntVector2(kMax, kMin)},
        {"times -1 of min", IntVector2(kMin, 7) * -1, IntVector2(kMax, -7)},
        {"huge float offset", IntVector2(0, 0) + engine::Vector2(1e20f, -1e20f),
         IntVector2(kMax, kMin)},
        {"float offset near max", IntVector2(kMax - 3, 0) + engine::Vector2(10.5f, 0),
         IntVector2(kMax, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.what;
    }
    // The true value is 5,000,000,000, which is beyond int, so the maximum is returned.
    EXPECT_EQ(IntVector2(50'000, 50'000).SqrMagnitude(), kMax);
}

// ---- Quaternion ----

TEST(QuaternionTest, AngleAxisRotatesByTheRightHandRule) {
    struct Case {
        float degrees;
        Vector3 axis, input, output;
    };
    // The rows fix the sign of a turn: +90 about Up takes Forward to Right, and -90 takes it to
    // Left.
    const Case cases[] = {
        {90.0f, Vector3::Up(), Vector3::Forward(), Vector3::Right()},
        {90.0f, Vector3::Up(), Vector3::Right(), Vector3::Back()},
        {-90.0f, Vector3::Up(), Vector3::Forward(), Vector3::Left()},
        {90.0f, Vector3::Right(), Vector3::Forward(), Vector3::Down()},
        {90.0f, Vector3::Forward(), Vector3::Up(), Vector3::Left()},
        {180.0f, Vector3(0, 5, 0), Vector3::Forward(), Vector3::Back()},   // axis is normalised
        {45.0f, Vector3::Zero(), Vector3::Forward(), Vector3::Forward()},  // zero axis: identity
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " about " << c.axis);
        ExpectNear(Quaternion::AngleAxis(c.degrees, c.axis) * c.input, c.output);
    }
}

TEST(QuaternionTest, EulerAppliesZThenXThenY) {
    // The arguments are degrees about x, y and z in that order, so this turns about y only.
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), Vector3::Down());
    // z first turns Up to Left, then y turns Left to Forward; another order would differ.
    ExpectNear(Quaternion::Euler(0, 90, 90) * Vector3::Up(), Vector3::Forward());
    // x first turns Forward to Down; y then leaves Down alone.
    ExpectNear(Quaternion::Euler(90, 90, 0) * Vector3::Forward(), Vector3::Down());
    ExpectSameRotation(Quaternion::Euler(Vector3(10, 20, 30)), Quaternion::Euler(10, 20, 30));
}

TEST(QuaternionTest, EulerAnglesRoundTrip) {
    // The set includes x at and near 90 and -90, where the y and z turns share one axis and many
    // angle triples describe the same rotation. That is why the loop below compares rotations and
    // not the angles themselves.
    const Vector3 angles[] = {
        {0, 0, 0},
        {30, 45, 60},
        {-30, 200, 10},
        {89.9f, 10, 20},
        {90, 30, 0},
        {-90, 30, 0},
        {90, 0, 45},
        {-90, 70, -20},
        {270, 10, 10},
        {180, 0, 0},
        {0, 180, 0},
        {0, 0, 180},
        {45, -45, 350},
        {10, 720, -30},
        {-89.99f, 1, 2},
        {135, 225, 315},
        {359.9f, 359.9f, 359.9f},
    };
    const Vector3 probes[] = {Vector3::Forward(), Vector3::Up(), Vector3(1, 2, 3)};
    for (const Vector3& a : angles) {
        SCOPED_TRACE(a);
        const Quaternion q = Quaternion::Euler(a);
        const Vector3 e = q.EulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            // 360 itself is excluded. Adding 360 to a tiny negative angle can round to exactly 360
            // in float, so the wrap has to cover that case.
            EXPECT_LT(e[i], 360.0f);
        }
        ExpectSameRotation(Quaternion::Euler(e), q);
        for (const Vector3& p : probes) {
            // Checks the rebuilt rotation a second way, by its effect on vectors, with a wider
            // tolerance for the error built up in the round trip.
            ExpectNear(Quaternion::Euler(e) * p, q * p, 1e-3f);
        }
    }
    // Away from straight up/down the angles themselves come back (wrapped into [0, 360)).
    ExpectNear(Quaternion::Euler(30, 45, 60).EulerAngles(), Vector3(30, 45, 60), 1e-3f);
    // Negative angles return wrapped: -30 as 330 and -10 as 350.
    ExpectNear(Quaternion::Euler(-30, 200, -10).EulerAngles(), Vector3(330, 200, 350), 1e-3f);
    ExpectNear(Quaternion::Identity().EulerAngles(), Vector3::Zero(), 1e-6f);
}

TEST(QuaternionTest, LookRotationPointsForwardAndKeepsUp) {
    struct Case {
        Vector3 forward, up;
    };
    // Forward need not have unit length, and up need not be perpendicular to it.
    const Case cases[] = {
        {Vector3::Forward(), Vector3::Up()},    {Vector3::Right(), Vector3::Up()},
        {Vector3::Back(), Vector3::Up()},       {Vector3(1, 1, 1), Vector3::Up()},
        {Vector3(0, -3, 1), Vector3::Up()},     {Vector3(2, 0, 0), Vector3(0, 1, 1)},
        {Vector3(1, 0, 0), Vector3::Forward()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.forward << " up " << c.up);
        const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        // A quaternion that is not of unit length would scale what it rotates.
        EXPECT_NEAR(glm::length(glm::quat(q)), 1.0f, 1e-5f);
        ExpectNear(q * Vector3::Forward(), c.forward.Normalized());
        // The new right is perpendicular to up, and the new up leans towards it.
        EXPECT_NEAR(Vector3::Dot(q * Vector3::Right(), c.up), 0.0f, 1e-5f);
        // The up vector is only a hint. When forward is slanted the new up cannot match it, so
        // only a positive lean is required.
        EXPECT_GT(Vector3::Dot(q * Vector3::Up(), c.up), 0.0f);
    }
    ExpectSameRotation(Quaternion::LookRotation(Vector3::Forward()), Quaternion::Identity());
    // Without a direction to look in, the result is no rotation.
    ExpectSameRotation(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
}

TEST(QuaternionTest, LookRotationAlongOrNearUpIsStillValid) {
    // This vector has unit length: 0.1296 + 0.2304 + 0.64 = 1. The vector below is perpendicular
    // to it, since 0.288 - 0.288 = 0, so adding a little of it tilts the direction by a tiny known
    // amount.
    const Vector3 slanted = Vector3(0.36f, 0.48f, 0.8f);
    const Vector3 across = Vector3(0.8f, 0, -0.36f);
    struct Case {
        Vector3 forward, up;
    };
    const Case cases[] = {
        {Vector3::Up(), Vector3::Up()},
        {Vector3::Down(), Vector3::Up()},
        {Vector3(0, 5, 0), Vector3::Up()},
        {Vector3(1e-7f, 1, 0), Vector3::Up()},
        {Vector3::Right(), Vector3::Zero()},
        {slanted, slanted},
        // Nearly along up: the basis must stay orthonormal despite rounding.
        {slanted + across * 2e-5f, slanted},
        {slanted + across * 1e-4f, slanted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.forward << " up " << c.up);
        const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        // When up is zero or parallel to forward it cannot settle the roll, so only unit length
        // and the forward direction are checked.
        EXPECT_NEAR(glm::length(glm::quat(q)), 1.0f, 1e-5f);
        ExpectNear(q * Vector3::Forward(), c.forward.Normalized());
    }
}

TEST(QuaternionTest, FromToRotationMapsDirections) {
    struct Case {
        Vector3 from, to;
    };
    // For opposite directions the cross product vanishes and any perpendicular axis will do for
    // the half turn. The check therefore looks at where from ends up and not at which axis was
    // chosen.
    const Case cases[] = {
        {Vector3::Forward(), Vector3::Right()},
        {Vector3::Forward(), Vector3::Forward()},
        {Vector3(1, 0, 0), Vector3(0, 3, 0)},
        {Vector3(1, 2, 3), Vector3(-2, 0.5f, 1)},
        // Opposite directions, including one along the first fallback axis.
        {Vector3::Forward(), Vector3::Back()},
        {Vector3::Right(), Vector3::Left()},
        {Vector3::Up(), Vector3::Down()},
        {Vector3(1, 2, 3), Vector3(-1, -2, -3)},
        {Vector3::Forward(), Vector3(1e-4f, 0, -1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_NEAR(glm::length(glm::quat(q)), 1.0f, 1e-5f);
        // Both sides are normalised because the rotation maps directions and leaves lengths alone.
        ExpectNear(q * c.from.Normalized(), c.to.Normalized());
    }
    ExpectSameRotation(Quaternion::FromToRotation(Vector3::Zero(), Vector3::Up()),
                       Quaternion::Identity());
}

TEST(QuaternionTest, InterpolationTakesTheShortestWay) {
    const Quaternion a = Quaternion::Identity();
    const Quaternion b = Quaternion::AngleAxis(90, Vector3::Up());
    ExpectSameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::AngleAxis(45, Vector3::Up()));
    ExpectSameRotation(Quaternion::Slerp(a, b, 2.0f), b);
    // Twice the way from 0 to 90 degrees is 180; the clamped version above stops at 90.
    ExpectSameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f),
                       Quaternion::AngleAxis(180, Vector3::Up()));
    // Halfway between the two rotations Lerp and Slerp agree by symmetry, so the same expectation
    // serves both.
    ExpectSameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::AngleAxis(45, Vector3::Up()));
    // 10 and 350 degrees meet at 0, not at 180.
    const Quaternion c = Quaternion::AngleAxis(10, Vector3::Up());
    // The quaternions for 10 and 350 degrees have a negative dot product, cos(170). Blending them
    // without flipping one sign would take the long way through 180.
    const Quaternion d = Quaternion::AngleAxis(350, Vector3::Up());
    ExpectSameRotation(Quaternion::Slerp(c, d, 0.5f), a);
    ExpectSameRotation(Quaternion::Lerp(c, d, 0.5f), a);
    // The third argument is the largest step in degrees. A step of 300, tried below, exceeds the
    // 90 available and stops at b.
    ExpectSameRotation(Quaternion::RotateTowards(a, b, 30),
                       Quaternion::AngleAxis(30, Vector3::Up()));
    ExpectSameRotation(Quaternion::RotateTowards(a, b, 300), b);
}

TEST(QuaternionTest, AnglesInverseAndComposition) {
    const Quaternion a = Quaternion::AngleAxis(30, Vector3::Up());
    const Quaternion b = Quaternion::AngleAxis(-60, Vector3::Up());
    EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
    // A turn of 270 degrees is 90 the other way, and the angle reports the shorter one.
    EXPECT_NEAR(
        Quaternion::Angle(Quaternion::Identity(), Quaternion::AngleAxis(270, Vector3::Right())),
        90.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion(-glm::quat(a))), 0.0f, 1e-3f);
    EXPECT_TRUE(a == Quaternion(-glm::quat(a)));  // q and -q are the same rotation
    EXPECT_FALSE(a == b);

    const Quaternion q = Quaternion::Euler(20, 40, 60);
    ExpectSameRotation(q * Quaternion::Inverse(q), Quaternion::Identity());
    const Vector3 v(1, 2, 3);
    // In a product the right-hand rotation is applied first.
    ExpectNear((a * q) * v, a * (q * v));
    ExpectNear(Quaternion::Inverse(q) * (q * v), v);

    // A zero quaternion cannot be scaled to unit length, so normalising it gives the identity.
    ExpectSameRotation(Quaternion::FromXYZW(0, 0, 0, 0).Normalized(), Quaternion::Identity());
    // FromXYZW keeps the components as given, so the length stays 2 until Normalized is called.
    // With w = 0 the result is a half turn, here about y.
    const Quaternion scaled = Quaternion::FromXYZW(0, 2, 0, 0);
    EXPECT_EQ(scaled.y, 2.0f);
    ExpectSameRotation(scaled.Normalized(), Quaternion::AngleAxis(180, Vector3::Up()));
    EXPECT_EQ(Quaternion().w, 1.0f);
}

// ---- Matrix4x4 ----

TEST(MatrixTest, TrsMatchesScaleRotateTranslateAndInverts) {
    struct Case {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    // The scales include uneven ones and a negative y, which mirrors, so both the matrix and its
    // inverse are checked beyond pure rotation.
    const Case cases[] = {
        {Vector3::Zero(), Quaternion::Identity(), Vector3::One()},
        {Vector3(1, 2, 3), Quaternion::AngleAxis(90, Vector3::Up()), Vector3::One()},
        {Vector3(-4, 0, 9), Quaternion::Euler(10, 20, 30), Vector3(2, 0.5f, 3)},
        {Vector3(0, 100, 0), Quaternion::Euler(-80, 190, 5), Vector3(1, -1, 1)},
    };
    const Vector3 points[] = {Vector3::Zero(), Vector3(1, 0, 0), Vector3(-2, 3.5f, 7)};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " " << c.rotation << " " << c.scale);
        const Matrix4x4 m = Matrix4x4::TRS(c.position, c.rotation, c.scale);
        const Matrix4x4 inverse = m.Inverse();
        ExpectNear(m.GetPosition(), c.position);
        for (const Vector3& p : points) {
            // Scale comes first, then rotation, then translation; with an uneven scale any other
            // order gives other points.
            const Vector3 expected = c.position + c.rotation * Vector3::Scale(c.scale, p);
            ExpectNear(m.MultiplyPoint3x4(p), expected);
            ExpectNear(m.MultiplyPoint(p), expected);
            // Directions are scaled and rotated but not moved, so the position is absent here.
            ExpectNear(m.MultiplyVector(p), c.rotation * Vector3::Scale(c.scale, p));
            ExpectNear(inverse.MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p);
        }
        const Matrix4x4 product = m * inverse;
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 4; ++row) {
                // The first index is the column and the second the row. The tolerance allows for
                // the rounding of the computed inverse.
                EXPECT_NEAR(product[column][row], column == row ? 1.0f : 0.0f, 1e-5f);
            }
        }
    }
}

TEST(MatrixTest, MultiplyPointDividesByW) {
    Matrix4x4 m = Matrix4x4::Identity();
    // Makes w come out as 2 for any point, so MultiplyPoint halves (2, 4, 6), while
    // MultiplyPoint3x4 ignores w and returns it unchanged.
    m[3][3] = 2.0f;
    ExpectNear(m.MultiplyPoint(Vector3(2, 4, 6)), Vector3(1, 2, 3));
    ExpectNear(m.MultiplyPoint3x4(Vector3(2, 4, 6)), Vector3(2, 4, 6));
    // The right-hand matrix acts first: (1, 1, 1) is doubled, then moved to (3, 2, 2). The
    // opposite order would give (4, 2, 2).
    ExpectNear((Matrix4x4::Translate(Vector3(1, 0, 0)) * Matrix4x4::Scale(Vector3(2, 2, 2)))
                   .MultiplyPoint(Vector3(1, 1, 1)),
               Vector3(3, 2, 2));
    ExpectNear(Matrix4x4::Rotate(Quaternion::AngleAxis(90, Vector3::Up()))
                   .MultiplyVector(Vector3::Forward()),
               Vector3::Right());
}

// ---- Color ----

TEST(ColorTest, FromHtmlAcceptsHexForms) {
    struct Case {
        const char* text;
        Color32 expected;
    };
    // In the three-digit form each digit is doubled, so f80 means ff, 88, 00, or 255, 136, 0. With
    // eight digits the last pair is alpha; otherwise alpha is 255. The leading # is optional and
    // case does not matter.
    const Case cases[] = {
        {"#FFF", {255, 255, 255, 255}},       {"f80", {255, 136, 0, 255}},
        {"#ff8000", {255, 128, 0, 255}},      {"FF8000", {255, 128, 0, 255}},
        {"#FF800080", {255, 128, 0, 128}},    {"00000000", {0, 0, 0, 0}},
        {"#a1B2c3", {0xA1, 0xB2, 0xC3, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Color out;
        ASSERT_TRUE(Color::FromHtml(c.text, out));
        EXPECT_EQ(Color32(out), c.expected);
    }
}

TEST(ColorTest, FromHtmlRejectsOtherTextAndLeavesOutAlone) {
    // Besides wrong digit counts, the list has signs, spaces and a 0x prefix, which general number
    // parsers may accept but this one must refuse.
    const char* cases[] = {"",        "#",        "#FF",       "#FFFF",    "#FFFFF",
                           "#GGGGGG", "##FFFFFF", "FFFFFFFFF", " FFFFFF",  "#123456 ",
                           "red",     "#-12345",  "0x123456",  "#FFFFFFF", "#12 456"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // Four distinct starting values reveal a channel that was written before the text was
        // rejected.
        Color out(0.1f, 0.2f, 0.3f, 0.4f);
        EXPECT_FALSE(Color::FromHtml(text, out));
        EXPECT_EQ(out.r, 0.1f);
        EXPECT_EQ(out.g, 0.2f);
        EXPECT_EQ(out.b, 0.3f);
        EXPECT_EQ(out.a, 0.4f);
    }
}

TEST(ColorTest, ConversionsRoundHalvesToEvenAndClamp) {
    EXPECT_EQ(Color(1, 0.5f, 0, 1).ToHtmlRGB(), "FF8000");  // 127.5 rounds to 128
    // The channels are 51, 102, 153 and 204, which are 33, 66, 99 and CC in hexadecimal.
    EXPECT_EQ(Color(0.2f, 0.4f, 0.6f, 0.8f).ToHtmlRGBA(), "336699CC");
    // 2 is clamped to 1 and -1 to 0, and NaN is written as 0.
    EXPECT_EQ(Color::ToHtmlRGBA(Color(2, -1, 0.5f, kNaN)), "FF008000");
    // 1.5 and 2.5 both round to the even 2.
    EXPECT_EQ(Color32(Color(1.5f / 255, 2.5f / 255, 0, 1)), Color32(2, 2, 0, 255));

    Color parsed;
    ASSERT_TRUE(Color::FromHtml(Color(0.25f, 0.5f, 0.75f, 1).ToHtmlRGBA(), parsed));
    // 63.75, 127.5 and 191.25 become 64, 128 and 191, so the parsed colour is compared with those
    // bytes and not with the original floats.
    EXPECT_EQ(parsed, Color(Color32(64, 128, 191, 255)));  // Quantised to 8 bits a channel.
    EXPECT_EQ(Color(Color32(51, 102, 153, 204)), Color(0.2f, 0.4f, 0.6f, 0.8f));
}

TEST(ColorTest, ArithmeticAndDefaults) {
    // A default colour is fully transparent, whereas leaving alpha out of the three-value form
    // makes it opaque.
    EXPECT_EQ(Color(), Color::Clear());
    EXPECT_EQ(Color(1, 1, 1).a, 1.0f);
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 3.0f), Color::White());
    // Scaling by a number affects alpha as well.
    EXPECT_EQ(Color::White() * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(Color::Red() * Color::Yellow(), Color::Red());
    EXPECT_NE(Color::Red(), Color::Green());
}

// ---- Rect ----

TEST(RectTest, ContainsIncludesMinimumEdgesOnly) {
    const Rect r{0, 0, 10, 5};
    struct Case {
        Vector2 point;
        bool inside;
    };
    // The minimum edges belong to the rectangle and the maximum edges do not, so a point on the
    // border between two adjoining rectangles lies in just one of them.
    const Case cases[] = {
        {{0, 0}, true},  {{5, 2.5f}, true}, {{9.999f, 4.999f}, true}, {{10, 0}, false},
        {{0, 5}, false}, {{10, 5}, false},  {{-0.001f, 1}, false},    {{1, -0.001f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        EXPECT_EQ(r.Contains(c.point), c.inside);
    }
}

TEST(RectTest, GeometryAndOverlaps) {
    const Rect r = Rect::MinMaxRect(1, 2, 5, 8);
    // MinMaxRect takes two corners, whereas the braces take position and size: 5 - 1 = 4 wide and
    // 8 - 2 = 6 high.
    EXPECT_EQ(r, (Rect{1, 2, 4, 6}));
    EXPECT_EQ(r.xMin(), 1.0f);
    EXPECT_EQ(r.yMax(), 8.0f);
    EXPECT_EQ(r.center(), Vector2(3, 5));
    EXPECT_EQ(r.size(), Vector2(4, 6));
    EXPECT_TRUE(r.Overlaps(Rect{4, 7, 10, 10}));
    EXPECT_TRUE(r.Overlaps(Rect{2, 3, 1, 1}));   // inside
    // The other rectangle starts at x = 5, exactly where r ends; sharing an edge is not an
    // overlap.
    EXPECT_FALSE(r.Overlaps(Rect{5, 2, 3, 3}));  // touching edge
    EXPECT_FALSE(r.Overlaps(Rect{-5, -5, 2, 2}));
}

// ---- Bounds, Ray, Plane ----

TEST(BoundsTest, ContainmentAndGrowth) {
    Bounds b(Vector3(1, 1, 1), Vector3(2, 4, 6));
    // The constructor takes the centre and the full size, so half of (2, 4, 6) is subtracted from
    // (1, 1, 1).
    ExpectNear(b.Min(), Vector3(0, -1, -2));
    ExpectNear(b.Max(), Vector3(2, 3, 4));
    ExpectNear(b.Size(), Vector3(2, 4, 6));
    EXPECT_TRUE(b.Contains(Vector3(2, 3, 4)));  // faces are inside
    EXPECT_TRUE(b.Contains(Vector3(0, -1, -2)));
    EXPECT_FALSE(b.Contains(Vector3(2.001f, 0, 0)));

    // The other box starts at x = 3 - 1 = 2, where b ends. Unlike rectangles, boxes that only
    // touch do intersect.
    EXPECT_TRUE(b.Intersects(Bounds(Vector3(3, 1, 1), Vector3(2, 2, 2))));  // touching
    EXPECT_FALSE(b.Intersects(Bounds(Vector3(3.1f, 1, 1), Vector3(2, 2, 2))));

    b.Encapsulate(Vector3(5, 0, 0));
    ExpectNear(b.Min(), Vector3(0, -1, -2));
    ExpectNear(b.Max(), Vector3(5, 3, 4));
    // This box spans (-1, 9, -1) to (1, 11, 1), so it lowers the minimum x to -1 and raises the
    // maximum y to 11.
    b.Encapsulate(Bounds(Vector3(0, 10, 0), Vector3(2, 2, 2)));
    ExpectNear(b.Min(), Vector3(-1, -1, -2));
    ExpectNear(b.Max(), Vector3(5, 11, 4));
    // The amount is added to the full size, so each face moves out by only 1.
    b.Expand(2.0f);
    ExpectNear(b.Min(), Vector3(-2, -2, -3));
    ExpectNear(b.Max(), Vector3(6, 12, 5));
    b.SetMinMax(Vector3(0, 0, 0), Vector3(4, 2, 2));
    ExpectNear(b.center, Vector3(2, 1, 1));
    ExpectNear(b.extents, Vector3(2, 1, 1));
}

TEST(BoundsTest, ClosestPointAndDistance) {
    const Bounds b(Vector3::Zero(), Vector3(2, 2, 2));
    ExpectNear(b.ClosestPoint(Vector3(0.5f, 0, 0)), Vector3(0.5f, 0, 0));
    // Each axis is clamped separately: 3 and 5 come back to 1, while -0.5 is already inside.
    ExpectNear(b.ClosestPoint(Vector3(3, 5, -0.5f)), Vector3(1, 1, -0.5f));
    // The gaps to that closest point are 2, 4 and 0.
    EXPECT_FLOAT_EQ(b.SqrDistance(Vector3(3, 5, -0.5f)), 4.0f + 16.0f);
    EXPECT_EQ(b.SqrDistance(Vector3(0.5f, 0.5f, 0.5f)), 0.0f);
}

TEST(BoundsTest, IntersectRay) {
    const Bounds b(Vector3::Zero(), Vector3(2, 2, 2));
    struct Case {
        Vector3 origin, direction;
        bool hit;
        float distance;
    };
    // In the last row the ray enters the x slab after 2 units of x, but by then y is 4, already
    // past the box. The diagonal hit travels 2 along both axes, so its distance is the square root
    // of 8.
    const Case cases[] = {
        {{-5, 0, 0}, {1, 0, 0}, true, 4.0f},
        {{0, 0, 10}, {0, 0, -3}, true, 9.0f},   // direction is normalised
        {{0, 0, 0}, {0, 1, 0}, true, 0.0f},     // starts inside
        {{-5, 0, 0}, {-1, 0, 0}, false, 0.0f},  // box behind
        {{-5, 2, 0}, {1, 0, 0}, false, 0.0f},   // parallel, outside the y slab
        {{-5, 1, 0}, {1, 0, 0}, true, 4.0f},    // grazing the top face
        {{-3, -3, 0}, {1, 1, 0}, true, std::sqrt(8.0f)},
        {{-3, -2, 0}, {1, 3, 0}, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.origin << " along " << c.direction);
        // Starting from -1 shows that a miss also writes the distance, as 0.
        float distance = -1.0f;
        EXPECT_EQ(b.IntersectRay(Ray(c.origin, c.direction), distance), c.hit);
        EXPECT_NEAR(distance, c.distance, 1e-4f);
    }
}

TEST(RayTest, DirectionIsNormalised) {
    const Ray ray(Vector3(1, 0, 0), Vector3(0, 0, 5));
    ExpectNear(ray.direction, Vector3::Forward(), 1e-6f);
    // As the direction has unit length, 2.5 is a true distance and not a multiple of the original
    // length 5.
    ExpectNear(ray.GetPoint(2.5f), Vector3(1, 0, 2.5f));
}

TEST(PlaneTest, ConstructionAndDistances) {
    // Points wound forward then right give an upward normal.
    const Plane floor(Vector3(0, 2, 0), Vector3(0, 2, 1), Vector3(1, 2, 0));
    ExpectNear(floor.normal, Vector3::Up());
    // The stored distance is minus the height along the normal, so that normal · point + distance
    // is 0 on the plane.
    EXPECT_FLOAT_EQ(floor.distance, -2.0f);
    // A normal of length 7 is scaled to 1. Any point with y = 2 gives the same plane.
    const Plane same(Vector3(0, 7, 0), Vector3(5, 2, -3));
    ExpectNear(same.normal, Vector3::Up());
    EXPECT_FLOAT_EQ(same.distance, -2.0f);

    EXPECT_FLOAT_EQ(floor.GetDistanceToPoint(Vector3(4, 5, 1)), 3.0f);
    // The distance is signed and becomes negative below the plane; GetSide follows that sign.
    EXPECT_FLOAT_EQ(floor.GetDistanceToPoint(Vector3(4, -1, 1)), -3.0f);
    EXPECT_TRUE(floor.GetSide(Vector3(0, 3, 0)));
    EXPECT_FALSE(floor.GetSide(Vector3(0, 1, 0)));
    ExpectNear(floor.ClosestPointOnPlane(Vector3(4, 5, 1)), Vector3(4, 2, 1));
}

TEST(PlaneTest, Raycast) {
    const Plane floor(Vector3::Up(), Vector3(0, 2, 0));
    struct Case {
        Vector3 origin, direction;
        bool hit;
        float enter;
    };
    // The plane is hit from either side. With the plane behind, the result is false but enter
    // still holds the negative distance, -3; a parallel ray leaves 0. The slanted ray drops 2
    // while moving 2 across, hence the square root of 8.
    const Case cases[] = {
        {{0, 5, 0}, {0, -1, 0}, true, 3.0f},
        {{0, -1, 0}, {0, 1, 0}, true, 3.0f},             // from below
        {{3, 4, 0}, {1, -1, 0}, true, std::sqrt(8.0f)},  // slanted
        {{0, 5, 0}, {0, 1, 0}, false, -3.0f},            // plane behind
        {{0, 5, 0}, {1, 0, 0}, false, 0.0f},             // parallel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.origin << " along " << c.direction);
        // No row expects 99, so a call that left enter unwritten would be noticed.
        float enter = 99.0f;
        EXPECT_EQ(floor.Raycast(Ray(c.origin, c.direction), enter), c.hit);
        EXPECT_NEAR(enter, c.enter, 1e-4f);
    }
}

}  // namespace
}  // namespace engine
