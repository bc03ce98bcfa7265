/*
 * Checks that reading an int field from JSON gives the fallback when the number doesn't fit an
 * int.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Fields.h"
#include "engine/Json.h"
#include "engine/Log.h"

using namespace engine;

namespace {

struct IntFieldCase {
    const char* name;
    const char* json;
    int expected;
};

class IntFieldTest : public ::testing::TestWithParam<IntFieldCase> {
protected:
    IntFieldTest() { Log::SetSinkEnabled(false); }
    ~IntFieldTest() override { Log::SetSinkEnabled(true); }
};

// The fallback 7 is no case's own number, so getting 7 means the field was refused.
TEST_P(IntFieldTest, NumbersOutsideTheIntRangeLeaveTheValueAlone) {
    const Json fields = Json::parse(std::string(R"({"n": )") + GetParam().json + "}");
    EXPECT_EQ(fields::ValueOr<int>(fields, "n", 7), GetParam().expected);
}

// A fraction that fits is cut towards zero, so -3.9 gives -3. 2147483647 is the largest int; one
// more is refused and doesn't wrap.
INSTANTIATE_TEST_SUITE_P(
    Ranges, IntFieldTest,
    ::testing::Values(IntFieldCase{"Whole", "12", 12}, IntFieldCase{"Fraction", "-3.9", -3},
                      IntFieldCase{"Largest", "2147483647", 2147483647},
                      IntFieldCase{"HugeExponent", "1e10", 7},
                      IntFieldCase{"HugeNegativeExponent", "-1e10", 7},
                      IntFieldCase{"OnePastTheLargest", "2147483648", 7},
                      IntFieldCase{"OnePastTheSmallest", "-2147483649", 7},
                      IntFieldCase{"LargestUnsigned64", "18446744073709551615", 7}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
