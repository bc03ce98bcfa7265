/*
 * Checks the numeric rules of the response curves, the utility values and the measures and
 * selectors that work on them. Curves map an x to a limited y; a Utility pairs a value with a
 * weight; measures reduce a list of utilities to one number, and selectors return an index into
 * such a list or -1. Expected values are worked out by hand, with a tolerance where rounding
 * matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/ai/ResponseCurves.h"

using namespace game;

namespace {

struct CurvePoint {
    const char* name;
    float x;
    float expected;
};

class MessPenaltyCurveTest : public ::testing::TestWithParam<CurvePoint> {};

TEST_P(MessPenaltyCurveTest, MatchesTheSamplePoints) {
    const ResponseCurve2VariantC curve(0.0f, 0.0f, 1.0f, 1.0f, -0.599f);
    EXPECT_NEAR(curve.Evaluate(GetParam().x), GetParam().expected, 1e-5f) << GetParam().x;
}

// The points mirror each other around the middle: 0.10025 + 0.89975 = 1. Inputs outside 0 to 1
// give the value at the nearer end.
INSTANTIATE_TEST_SUITE_P(Sigmoid, MessPenaltyCurveTest,
                         ::testing::Values(CurvePoint{"Start", 0.0f, 0.0f},
                                           CurvePoint{"Quarter", 0.25f, 0.10025f},
                                           CurvePoint{"Middle", 0.5f, 0.5f},
                                           CurvePoint{"ThreeQuarters", 0.75f, 0.89975f},
                                           CurvePoint{"End", 1.0f, 1.0f},
                                           CurvePoint{"BelowTheStart", -3.0f, 0.0f},
                                           CurvePoint{"PastTheEnd", 7.0f, 1.0f}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ResponseCurveTest, SigmoidInvertsAndLimitsItsShape) {
    ResponseCurve2VariantC curve(0.0f, 0.0f, 1.0f, 1.0f, -0.599f);
    curve.SetIsInverted(true);
    // Inverting turns 0.89975 at this x into 1 - 0.89975 = 0.10025.
    EXPECT_NEAR(curve.Evaluate(0.75f), 0.10025f, 1e-5f);
    EXPECT_FLOAT_EQ(ResponseCurveVariantC(0, 0, 1, 1, 2.0f).Shape(), 0.99999f);
    EXPECT_FLOAT_EQ(ResponseCurveVariantC().Shape(), -0.6f);
    // The y limits -1 and 2 are cut to 0 and 1.
    const ResponseCurve2VariantC clamped(0.0f, -1.0f, 1.0f, 2.0f, 0.0f);
    EXPECT_FLOAT_EQ(clamped.MinY(), 0.0f);
    EXPECT_FLOAT_EQ(clamped.MaxY(), 1.0f);
    EXPECT_FLOAT_EQ(clamped.Evaluate(0.25f), 0.25f);  // Shape 0: a straight line.
}

TEST(ResponseCurveTest, OtherVariants) {
    // The default curve squares its input here: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(ResponseCurve2VariantB().Evaluate(0.5f), 0.25f);
    const ResponseCurve2VariantB flat(0, 0, 1, 1, 0.0f);
    // With exponent 0 the curve is 1 throughout, even at x = 0, as std::pow(0, 0) is 1.
    EXPECT_FLOAT_EQ(flat.Evaluate(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(flat.Evaluate(0.6f), 1.0f);
    EXPECT_FLOAT_EQ(ResponseCurveVariantB(0, 0, 1, 1, -1.0f).Exponent(), 0.0f);
    EXPECT_FLOAT_EQ(ResponseCurveVariantA().Evaluate(1.5f), 1.0f);
    EXPECT_FLOAT_EQ(ResponseCurveVariantA().Evaluate(-1.0f), 0.0f);
    // A step that includes its threshold: 0.5 already gives 1, 0.49 still 0.
    EXPECT_FLOAT_EQ(ResponseCurve2VariantD().Evaluate(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(ResponseCurve2VariantD().Evaluate(0.49f), 0.0f);
}

TEST(ResponseCurveTest, DegenerateRangeIsAStepInsteadOfNaN) {
    for (float x : {-1.0f, 0.5f, 2.0f}) {
        const float expected = x < 0.5f ? 0.2f : 0.8f;
        EXPECT_FLOAT_EQ(ResponseCurve2VariantA(0.5f, 0.2f, 0.5f, 0.8f).Evaluate(x), expected);
        EXPECT_FLOAT_EQ(ResponseCurve2VariantB(0.5f, 0.2f, 0.5f, 0.8f, 2).Evaluate(x), expected);
        EXPECT_FLOAT_EQ(ResponseCurve2VariantC(0.5f, 0.2f, 0.5f, 0.8f, 0).Evaluate(x), expected);
    }
}

TEST(UtilityTest, LimitsConvertsAndPrints) {
    const Utility limited(1.5f, -2.0f);
    EXPECT_FLOAT_EQ(limited.Value(), 1.0f);
    EXPECT_FLOAT_EQ(limited.Weight(), 0.0f);
    const Utility converted = 0.7f;
    EXPECT_FLOAT_EQ(converted.Weight(), 1.0f);
    EXPECT_FLOAT_EQ(converted.Combined(), 0.7f);
    EXPECT_EQ(Utility(0.5f).ToString(), "[Utility: Value=0.5, Weight=1, Combined=0.5]");
    EXPECT_EQ(Utility(0.2f).CompareTo(Utility(0.4f)), -1);
    // Comparison uses value times weight: 0.8 * 0.25 = 0.2, which is less than 0.4.
    EXPECT_TRUE(Utility(0.4f) > Utility(0.8f, 0.25f));
}

TEST(UtilityMeasureTest, MeasuresAndSelectors) {
    const std::vector<Utility> oneAndZero{Utility(1, 1), Utility(0, 1)};
    // Equal weights count half each: the square root of (1 + 0) / 2 is about 0.7071. The weighted
    // maximum halves 1 to 0.5 in the same way.
    EXPECT_NEAR(WeightedPNormMeasure(2).Combine(oneAndZero), 0.7071f, 1e-4f);
    EXPECT_FLOAT_EQ(WeightedMaxMeasure().Combine(oneAndZero), 0.5f);
    EXPECT_FLOAT_EQ(WeightedMaxMeasure().Combine({}), 0.0f);
    ConstrainedWeightedPNormMeasure constrained(2, 0.3f);
    EXPECT_FLOAT_EQ(constrained.Combine({Utility(0.2f, 1), Utility(1, 1)}), 0.0f);
    EXPECT_FLOAT_EQ(ConstrainedWeightedMaxMeasure(0.3f).Combine({Utility(0.4f), Utility(1)}), 0.5f);

    MaxUtilitySelector max;
    // A tie goes to the first index. Several zeros select nothing, yet a single entry is chosen
    // even at zero.
    EXPECT_EQ(max.Select({Utility(0.5f, 1), Utility(0.5f, 1)}), 0);
    EXPECT_EQ(max.Select({Utility(0, 1), Utility(0, 1)}), -1);
    EXPECT_EQ(max.Select({Utility(0, 1)}), 0);
    EXPECT_EQ(max.Select({}), -1);
    engine::RandomSource source(7);
    RandomUtilitySelector random(source);
    EXPECT_EQ(random.Select({}), -1);
    for (int i = 0; i < 20; ++i) {
        // With all weights of choice at zero, the random selector must still return a valid index.
        const int index = random.Select({Utility(0), Utility(0), Utility(0)});
        EXPECT_TRUE(index >= 0 && index < 3);
    }
}

}  // namespace
