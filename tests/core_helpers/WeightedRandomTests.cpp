/*
 * Checks weighted drawing by feeding the collection fixed unit values instead of random ones, so
 * each expected pick can be worked out by hand. A unit value is scaled by the total weight and
 * matched against the entries' running totals. The fixture's tests steer a draw by setting unit
 * beforehand, while the last test uses a seeded engine source and compares two whole runs.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/util/WeightedRandom.h"

using namespace game;

namespace {

using Collection = WeightedRandomCollection<std::string>;

// A collection whose draws return the values queued in unit.
class WeightedRandomTest : public ::testing::Test {
protected:
    // The lambda reads unit at draw time, so a test can change it between picks. As unit is
    // initialised after collection, the constructor must not draw.
    Collection collection{[this] { return unit; }};
    float unit = 0.0f;
};

struct DrawCase {
    const char* name;
    float unit;  // r = unit x Total (Total 4).
    const char* expected;
};

class WeightedDrawTest : public ::testing::TestWithParam<DrawCase> {};

TEST_P(WeightedDrawTest, TakesTheFirstEntryWhoseRunningTotalReachesR) {
    const float unit = GetParam().unit;
    Collection collection([unit] { return unit; });
    // Running totals become 1, 1 and 4. With unit 0.25, r is 1 and A is taken; slightly above
    // that, C is the first to reach r. B shares A's total, so its zero weight cannot win.
    collection.AddWeighted("A", 1.0f);
    collection.AddWeighted("B", 0.0f);
    collection.AddWeighted("C", 3.0f);
    EXPECT_EQ(collection.Pick(false), std::optional<std::string>(GetParam().expected));
    EXPECT_EQ(collection.Count(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Weights1_0_3, WeightedDrawTest,
                         ::testing::Values(DrawCase{"Zero", 0.0f, "A"},
                                           DrawCase{"FirstTotal", 0.25f, "A"},
                                           DrawCase{"JustPastTheFirstTotal", 0.2500001f, "C"},
                                           DrawCase{"Half", 0.5f, "C"}, DrawCase{"One", 1.0f, "C"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(WeightedRandomTest, EmptyCollectionPicksNothing) {
    EXPECT_EQ(collection.Pick(true), std::nullopt);
    // The result keeps the requested length, with three empty optionals instead of a shorter list.
    EXPECT_EQ(collection.PickMany(3), (std::vector<std::optional<std::string>>(3)));
}

TEST_F(WeightedRandomTest, PickWithRemovalRecomputesTheRunningTotals) {
    collection.AddWeighted("A", 1.0f);
    collection.AddWeighted("B", 2.0f);
    unit = 0.0f;
    EXPECT_EQ(collection.Pick(true), "A");
    ASSERT_EQ(collection.Count(), 1u);
    // B's running total was 3 while A stood before it and drops to 2 once A is gone.
    EXPECT_EQ(collection.begin()->RunningTotal, 2.0f);
    EXPECT_EQ(collection.Total(), 2.0f);
    EXPECT_EQ(collection.Pick(true), "B");
    EXPECT_EQ(collection.Pick(true), std::nullopt);
    EXPECT_EQ(collection.Total(), 0.0f);
}

TEST_F(WeightedRandomTest, ClearThenAddStartsAgain) {
    collection.AddWeighted("A", 1.0f);
    collection.Clear();
    collection.AddWeighted("X", 5.0f);
    EXPECT_EQ(collection.begin()->RunningTotal, 5.0f);
    EXPECT_EQ(collection.Total(), 5.0f);
}

TEST_F(WeightedRandomTest, PlainAddKeepsTheTotalAndRemoveNeedsAllFields) {
    collection.AddWeighted("A", 1.0f);
    collection.Add({2.0f, 9.0f, "B"});
    EXPECT_EQ(collection.Total(), 1.0f);
    EXPECT_TRUE(collection.Contains({2.0f, 9.0f, "B"}));
    // Differs from the stored entry in one number, 3 against 9, which is enough for no match.
    EXPECT_FALSE(collection.Remove({2.0f, 3.0f, "B"}));
    EXPECT_TRUE(collection.Remove({1.0f, 1.0f, "A"}));
    EXPECT_EQ(collection.begin()->RunningTotal, 2.0f);
    std::vector<Collection::Entry> copy(2);
    collection.CopyTo(copy, 1);
    EXPECT_EQ(copy[1].Item, "B");
    collection.CopyTo(copy, 2);  // Does not fit: nothing written, nothing read past the end.
}

TEST(WeightedRandomSourceTest, SeededSourceGivesRepeatableDistinctPicks) {
    std::vector<std::optional<int>> runs[2];
    for (auto& run : runs) {
        engine::RandomSource source(42);
        WeightedRandomCollection<int> collection(source);
        for (int i = 0; i < 5; ++i) {
            collection.AddWeighted(i, 1.0f + static_cast<float>(i));
        }
        // Six picks from five entries, so the last finds the collection empty.
        for (int i = 0; i < 6; ++i) {
            run.push_back(collection.Pick(true));
        }
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(runs[0][5], std::nullopt);
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        seen.push_back(*runs[0][static_cast<std::size_t>(i)]);
    }
    // The seed decides the order of the picks, so they are sorted before checking that 0 to 4 came
    // out once each.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
}

}  // namespace
