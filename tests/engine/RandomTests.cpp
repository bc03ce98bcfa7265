/*
 * Checks RandomSource and the static Random functions in two ways: exact results from known seeds,
 * and statistics over many draws. Sources that share a seed are compared call by call, so a call
 * that takes a different number of raw values also upsets the comparisons after it. The
 * statistical tests use fixed seeds too, so their counts repeat from run to run. FloatFromBits is
 * tested without a source, on chosen raw bits, because random draws can't be relied on to land on
 * the ends.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "engine/Random.h"

namespace engine {
namespace {

// Expected counts and their tolerances are fractions of this: an even split gives 10000 plus or
// minus 1000, with a standard deviation of only about 71. The 0.03 limits on mean vectors are
// absolute, so a much smaller sample would let noise exceed them.
constexpr int kDraws = 20000;

TEST(RandomSourceTest, SameSeedGivesSameSequence) {
    RandomSource a(777);
    RandomSource b(777);
    RandomSource other(778);
    int differences = 0;
    for (int i = 0; i < 200; ++i) {
        // The sources a and b make the same calls in the same order and so stay in step. The third
        // makes one call per pass and should equal value about once in 1000 passes, far below the
        // 49 matches the final limit allows.
        const int value = a.Range(0, 1000);
        EXPECT_EQ(value, b.Range(0, 1000));
        differences += value != other.Range(0, 1000) ? 1 : 0;
        EXPECT_EQ(a.Range(-2.0f, 2.0f), b.Range(-2.0f, 2.0f));
        EXPECT_EQ(a.OnUnitSphere(), b.OnUnitSphere());
        EXPECT_EQ(a.Bool(), b.Bool());
    }
    EXPECT_GT(differences, 150);

    // Seeding restarts the sequence.
    a.Seed(777);
    // By now a is hundreds of draws in, so matching a fresh source shows that Seed discards the
    // old position.
    RandomSource fresh(777);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(a.NextBits(), fresh.NextBits());
    }
}

TEST(RandomSourceTest, SequenceIsPinned) {
    // The raw engine output is fixed by the standard and the draws are computed from it here,
    // so these values hold on every standard library.
    EXPECT_EQ(RandomSource().NextBits(), 3499211612u);
    RandomSource source(12345);
    EXPECT_EQ(source.NextBits(), 3992670690u);
    EXPECT_EQ(source.NextBits(), 3823185381u);
    // These continue from the two raw draws above. Adding or reordering a draw, or changing how
    // many raw values Range takes, shifts the numbers that follow.
    const int ints[] = {85, 53, 84, 37, 10};
    for (int expected : ints) {
        EXPECT_EQ(source.Range(0, 100), expected);
    }
    EXPECT_FLOAT_EQ(source.Range(-1.0f, 1.0f), 0.652872264f);
    EXPECT_FLOAT_EQ(source.Range(-1.0f, 1.0f), 0.13545005f);
}

TEST(RandomSourceTest, IntegerDrawsCoverTheRangeAndExcludeTheUpperBound) {
    struct Case {
        int min, max;
    };
    const Case cases[] = {{0, 1}, {0, 2}, {-3, 4}, {5, 6}, {-10, -7}, {0, 37}};
    RandomSource source(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.max << ")");
        std::set<int> seen;
        for (int i = 0; i < kDraws; ++i) {
            const int value = source.Range(c.min, c.max);
            ASSERT_GE(value, c.min);
            ASSERT_LT(value, c.max);
            seen.insert(value);
        }
        // Values outside the range were ruled out above, so a set as large as the span holds every
        // value: 7 entries for [-3, 4).
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.max - c.min));
    }
}

TEST(RandomSourceTest, EmptyOrInvertedIntegerRangeGivesMin) {
    RandomSource source(2);
    EXPECT_EQ(source.Range(5, 5), 5);
    EXPECT_EQ(source.Range(5, 3), 5);
    // Subtracting these bounds as ints would overflow, so detecting an inverted range must not
    // depend on their signed difference.
    EXPECT_EQ(source.Range(INT_MAX, INT_MIN), INT_MAX);
}

// The span is 2^32 - 1, which fits an unsigned 32-bit value but not an int.
TEST(RandomSourceTest, WholeIntRangeStaysBelowMax) {
    RandomSource source(3);
    int negatives = 0;
    for (int i = 0; i < kDraws; ++i) {
        const int value = source.Range(INT_MIN, INT_MAX);
        ASSERT_LT(value, INT_MAX);
        negatives += value < 0 ? 1 : 0;
    }
    EXPECT_NEAR(negatives, kDraws / 2, kDraws / 20);
}

TEST(RandomSourceTest, IntegerDrawsAreUnbiased) {
    // With a span of 3 * 2^30, plain modulo would make the lowest third twice as likely as the
    // others (raw values from the span up wrap onto it); rejection keeps each third at 1/3.
    RandomSource source(4);
    constexpr int kMax = 1 << 30;                 // INT_MIN + 3 * 2^30
    constexpr int kLowestThird = INT_MIN + kMax;  // values below it form the lowest third
    int lowest = 0;
    for (int i = 0; i < kDraws; ++i) {
        const int value = source.Range(INT_MIN, kMax);
        ASSERT_LT(value, kMax);
        lowest += value < kLowestThird ? 1 : 0;
    }
    // Plain modulo would put about 10000 draws here. An even spread gives 6666, and the tolerance
    // of 666 keeps the two apart.
    EXPECT_NEAR(lowest, kDraws / 3, kDraws / 30);

    // Small spans are even too.
    int counts[3] = {};
    for (int i = 0; i < kDraws * 3; ++i) {
        // The draw is used directly as an index, which relies on the upper bound being excluded.
        ++counts[source.Range(0, 3)];
    }
    for (int count : counts) {
        EXPECT_NEAR(count, kDraws, kDraws / 20);
    }
}

TEST(RandomSourceTest, FloatDrawsStayWithinBothEnds) {
    struct Case {
        // The first two go to Range as written; low and high are the ordered ends the result must
        // stay between.
        float a, b, low, high;
    };
    const float big = std::numeric_limits<float>::max();
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, 1.0f},   {-5.0f, 5.0f, -5.0f, 5.0f},
        {3.0f, -2.0f, -2.0f, 3.0f},  // given in reverse order
        {2.0f, 2.0f, 2.0f, 2.0f},   {0.1f, 0.3f, 0.1f, 0.3f},
        {-big, big, -big, big},
    };
    RandomSource source(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        float lowest = c.high;
        float highest = c.low;
        for (int i = 0; i < kDraws; ++i) {
            const float value = source.Range(c.a, c.b);
            ASSERT_GE(value, c.low);
            ASSERT_LE(value, c.high);
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
        // The draws spread over the whole range.
        EXPECT_LE(lowest, c.low + (c.high - c.low) * 0.01f);
        EXPECT_GE(highest, c.high - (c.high - c.low) * 0.01f);
    }
    for (int i = 0; i < kDraws; ++i) {
        const float value = source.Value();
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
    }
}

TEST(RandomSourceTest, FloatMappingReachesBothEnds) {
    const std::uint32_t top = std::numeric_limits<std::uint32_t>::max();
    EXPECT_EQ(RandomSource::FloatFromBits(0u), 0.0f);
    EXPECT_EQ(RandomSource::FloatFromBits(top), 1.0f);
    EXPECT_NEAR(RandomSource::FloatFromBits(1u << 31), 0.5f, 1e-6f);
    EXPECT_LT(RandomSource::FloatFromBits(1000u), RandomSource::FloatFromBits(100000u));

    struct Case {
        float min, max;
    };
    const float big = std::numeric_limits<float>::max();
    // Each end must come back exactly, not just closely. From -big to big, max - min overflows a
    // float to infinity; and 1e-30 vanishes next to 1, so reaching min by subtracting from max
    // would give 0.
    const Case cases[] = {{0.1f, 0.3f}, {-7.5f, 2.25f}, {-big, big}, {1e-30f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ", " << c.max);
        EXPECT_EQ(RandomSource::FloatFromBits(0u, c.min, c.max), c.min);
        EXPECT_EQ(RandomSource::FloatFromBits(top, c.min, c.max), c.max);
        const float middle = RandomSource::FloatFromBits(1u << 31, c.min, c.max);
        EXPECT_GT(middle, c.min);
        EXPECT_LT(middle, c.max);
    }
}

TEST(RandomSourceTest, GeometricDrawsAreUniformShapes) {
    RandomSource source(6);
    Vector3 sphereSum;
    Vector3 directionSum;
    Vector3 rotatedSum;
    int innerBall = 0;
    int innerDisc = 0;
    for (int i = 0; i < kDraws; ++i) {
        const Vector2 inCircle = source.InsideUnitCircle();
        ASSERT_LE(inCircle.SqrMagnitude(), 1.0f);
        innerDisc += inCircle.Magnitude() < 0.5f ? 1 : 0;

        const Vector3 inSphere = source.InsideUnitSphere();
        ASSERT_LE(inSphere.SqrMagnitude(), 1.0f);
        innerBall += inSphere.Magnitude() < 0.5f ? 1 : 0;
        sphereSum += inSphere;

        const Vector3 onSphere = source.OnUnitSphere();
        ASSERT_NEAR(onSphere.Magnitude(), 1.0f, 1e-5f);
        directionSum += onSphere;

        // A rotation is judged by where it sends the forward vector: uniform rotations spread
        // those directions so that they average out near zero.
        const Quaternion rotation = source.RotationUniform();
        ASSERT_NEAR(glm::length(glm::quat(rotation)), 1.0f, 1e-5f);
        rotatedSum += rotation * Vector3::Forward();
    }
    // A radius of 1/2 holds a quarter of the disc's area and an eighth of the ball's volume.
    EXPECT_NEAR(innerDisc, kDraws / 4, kDraws / 50);
    EXPECT_NEAR(innerBall, kDraws / 8, kDraws / 50);
    // The mean of 20000 independent unit vectors typically has a length near 0.007, so 0.03 leaves
    // room for noise but exposes a lopsided spread.
    EXPECT_LT((sphereSum / kDraws).Magnitude(), 0.03f);
    EXPECT_LT((directionSum / kDraws).Magnitude(), 0.03f);
    EXPECT_LT((rotatedSum / kDraws).Magnitude(), 0.03f);
}

TEST(RandomSourceTest, BoolGivesBothValuesEvenly) {
    RandomSource source(7);
    int trues = 0;
    for (int i = 0; i < kDraws; ++i) {
        trues += source.Bool() ? 1 : 0;
    }
    EXPECT_NEAR(trues, kDraws / 2, kDraws / 20);
}

TEST(RandomTest, StaticFunctionsDrawFromTheGlobalSource) {
    EXPECT_EQ(&Random::Global(), &Random::Global());
    // Seeding first makes the result independent of earlier draws from the global source. The
    // mixed calls then show that the static functions share one stream.
    Random::Seed(99);
    RandomSource expected(99);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Random::Range(0, 1000), expected.Range(0, 1000));
        EXPECT_EQ(Random::Range(1.0f, 2.0f), expected.Range(1.0f, 2.0f));
        EXPECT_EQ(Random::Value(), expected.Value());
        EXPECT_EQ(Random::InsideUnitCircle(), expected.InsideUnitCircle());
        EXPECT_EQ(Random::InsideUnitSphere(), expected.InsideUnitSphere());
        EXPECT_EQ(Random::RotationUniform(), expected.RotationUniform());
        EXPECT_EQ(Random::Bool(), expected.Bool());
    }
    EXPECT_EQ(Random::Range(5, 5), 5);
}

}  // namespace
}  // namespace engine
