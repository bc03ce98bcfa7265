/*
 * Pins down how the JSON helpers treat missing, null, mistyped and out-of-range data, and that
 * what the setters write can be read back. In the scalar getters a missing key gives the caller's
 * default, while null gives the type's zero value; defaults differ from zero where the two must be
 * told apart. Lists and dictionaries convert element by element, so one bad element becomes zero
 * or empty text without spoiling the rest. Document order is kept through reading, writing and
 * JsonDictionary.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/util/JsonExtensions.h"
#include "engine/Log.h"
#include "support/LogCapture.h"

using namespace game;
using engine::Json;

namespace {

struct IntCase {
    const char* name;
    const char* document;
    int expected;
};

class GetIntTest : public ::testing::TestWithParam<IntCase> {};

// The default of 7 cannot be mistaken for the 0 that null and values of the wrong kind give.
TEST_P(GetIntTest, TruncatesTheSinglePrecisionValueAndSaturates) {
    const Json json = Json::parse(GetParam().document);
    EXPECT_EQ(JsonExtensions::GetInt(json, "k", 7), GetParam().expected) << GetParam().document;
}

// Fractions are cut towards zero, so -2.9 gives -2. 16777217 is 2^24 + 1, which a float cannot
// hold, so it reads as 16777216. Numbers beyond the int range stop at its limits, and a document
// that is not an object counts as a missing key.
INSTANTIATE_TEST_SUITE_P(
    Conversions, GetIntTest,
    ::testing::Values(IntCase{"PositiveFraction", R"({"k": 2.9})", 2},
                      IntCase{"NegativeFraction", R"({"k": -2.9})", -2},
                      IntCase{"PastFloatPrecision", R"({"k": 16777217})", 16777216},
                      IntCase{"Missing", R"({})", 7}, IntCase{"Null", R"({"k": null})", 0},
                      IntCase{"Text", R"({"k": "5"})", 0}, IntCase{"Bool", R"({"k": true})", 0},
                      IntCase{"HugePositive", R"({"k": 1e20})", std::numeric_limits<int>::max()},
                      IntCase{"HugeNegative", R"({"k": -1e20})", std::numeric_limits<int>::min()},
                      IntCase{"Huge", R"({"k": 1e300})", std::numeric_limits<int>::max()},
                      IntCase{"LargestUnsigned64", R"({"k": 18446744073709551615})",
                              std::numeric_limits<int>::max()},
                      IntCase{"NotAnObject", R"([1, 2])", 7}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(JsonExtensionsTest, OtherScalarGettersTellNullFromMissing) {
    const Json json = Json::parse(R"({"n": null, "f": 1e300, "l": 9007199254740993, "d": -1e30})");
    EXPECT_EQ(JsonExtensions::GetLong(json, "n", 5), 0);
    EXPECT_EQ(JsonExtensions::GetLong(json, "x", 5), 5);
    // 2^53 + 1 has no exact double, so this passes only if the integer is read without going
    // through floating point.
    EXPECT_EQ(JsonExtensions::GetLong(json, "l", 0), 9007199254740993LL);
    EXPECT_EQ(JsonExtensions::GetLong(json, "d", 0), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(JsonExtensions::GetFloat(json, "n", 5.0f), 0.0f);
    EXPECT_EQ(JsonExtensions::GetFloat(json, "x", 5.0f), 5.0f);
    // Too large for a float; the result is the largest finite float, not infinity.
    EXPECT_EQ(JsonExtensions::GetFloat(json, "f", 0.0f), std::numeric_limits<float>::max());
    EXPECT_FALSE(JsonExtensions::GetBool(json, "n", true));
    EXPECT_TRUE(JsonExtensions::GetBool(json, "x", true));
    EXPECT_EQ(JsonExtensions::GetString(json, "n", "def"), "");
    EXPECT_EQ(JsonExtensions::GetString(json, "x", "def"), "def");
    EXPECT_FALSE(JsonExtensions::HasValue(json, "n"));
    EXPECT_FALSE(JsonExtensions::HasValue(json, "x"));
    EXPECT_TRUE(JsonExtensions::HasValue(json, "f"));
    // GetObject keeps the difference too: null stays null, while a missing key gives an empty
    // object.
    EXPECT_TRUE(JsonExtensions::GetObject(json, "n").is_null());
    EXPECT_TRUE(JsonExtensions::GetObject(json, "x").is_object());
    EXPECT_TRUE(JsonExtensions::GetObject(json, "x").empty());
}

TEST(JsonExtensionsTest, ListsConvertEachElementAndGiveEmptyValuesForOtherKinds) {
    const Json json = Json::parse(R"({"a": [1.9, "x", null, true], "s": ["p", 3], "n": null})");
    // 1.9 is cut to 1; the text, the null and the boolean each become 0, so the positions in the
    // list are preserved.
    EXPECT_EQ(JsonExtensions::GetIntList(json, "a"), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(JsonExtensions::GetFloatList(json, "a"), (std::vector<float>{1.9f, 0, 0, 0}));
    EXPECT_EQ(JsonExtensions::GetBoolList(json, "a"),
              (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(JsonExtensions::GetStringList(json, "s"), (std::vector<std::string>{"p", ""}));
    EXPECT_TRUE(JsonExtensions::GetIntList(json, "n").empty());
    EXPECT_TRUE(JsonExtensions::GetIntList(json, "x").empty());
    // The address check shows that the array inside the document is returned, not a copy, so the
    // document must outlive the reference.
    EXPECT_EQ(&JsonExtensions::GetArray(json, "a"), &json["a"]);
    EXPECT_TRUE(JsonExtensions::GetArray(json, "n").empty());
}

// Missing and null colours are both white. A vector takes the first three numbers and ignores the
// fourth, and an empty array gives the default vector. In the text colour the last byte is the
// alpha: hex 80 is 128, so 128 / 255.
TEST(JsonExtensionsTest, VectorsAndColours) {
    const Json json = Json::parse(
        R"({"grey": [0.5, 0.5, 0.5, 1], "v": [1, 2, 3, 4], "e": [], "n": null, "t": "#FF000080"})");
    EXPECT_EQ(JsonExtensions::GetColor(json, "missing"), engine::Color::White());
    EXPECT_EQ(JsonExtensions::GetColor(json, "n"), engine::Color::White());
    EXPECT_EQ(JsonExtensions::GetColor(json, "grey"), engine::Color::Gray());
    EXPECT_EQ(JsonExtensions::GetVector3(json, "v"), engine::Vector3(1, 2, 3));
    EXPECT_EQ(JsonExtensions::GetVector3(json, "e"), engine::Vector3());
    const engine::Color parsed = JsonExtensions::GetHtmlColor(json, "t");
    EXPECT_FLOAT_EQ(parsed.r, 1.0f);
    EXPECT_NEAR(parsed.a, 128.0f / 255.0f, 1e-6f);
}

struct ShortArrayCase {
    const char* name;
    const char* document;
    // Chooses the getter: true reads a colour, which needs four numbers, false a vector, which
    // needs three.
    bool colour;
};

class ShortArrayTest : public ::testing::TestWithParam<ShortArrayCase> {};

TEST_P(ShortArrayTest, IsLoggedAndGivesTheDefault) {
    const Json json = Json::parse(GetParam().document);
    // Has to exist before the getter runs, since it counts the errors logged from then on.
    test_support::LogCapture errors;
    if (GetParam().colour) {
        EXPECT_EQ(JsonExtensions::GetColor(json, "k"), engine::Color::White());
    } else {
        EXPECT_EQ(JsonExtensions::GetVector3(json, "k"), engine::Vector3());
    }
    // Exactly one error: the short array is reported once, and not once per missing number.
    EXPECT_EQ(errors.ErrorCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    DataErrors, ShortArrayTest,
    ::testing::Values(ShortArrayCase{"OneNumberVector", R"({"k": [1]})", false},
                      ShortArrayCase{"TwoNumbersVector", R"({"k": [1, 2]})", false},
                      ShortArrayCase{"ThreeNumbersColour", R"({"k": [1, 2, 3]})", true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(JsonExtensionsTest, DictionariesKeepDocumentOrder) {
    const Json json = Json::parse(R"({"d": {"z": 1.5, "a": 2, "m": "x"}, "n": null})");
    const auto ints = JsonExtensions::GetIntDictionary(json, "d");
    ASSERT_EQ(ints.size(), 3u);
    // A sorted map would begin with "a"; "z" comes first because the document lists it first.
    EXPECT_EQ(ints.begin()->first, "z");
    EXPECT_EQ(ints.at("z"), 1);
    EXPECT_EQ(ints.at("m"), 0);
    EXPECT_EQ(JsonExtensions::GetStringDictionary(json, "d").at("m"), "x");
    EXPECT_TRUE(JsonExtensions::GetFloatDictionary(json, "n").empty());
    EXPECT_TRUE(JsonExtensions::GetDictionary(json, "x").empty());
    EXPECT_TRUE(JsonExtensions::ToDictionary(Json()).empty());
    EXPECT_EQ(JsonExtensions::GetDictionary(json, "d").at("m"), "x");
}

TEST(JsonExtensionsTest, IntRanges) {
    const Json json = Json::parse(R"({"r": {"min": 3}, "n": null})");
    // The two bounds fall back separately: min is read as 3, while the absent max takes the
    // caller's 1.
    EXPECT_EQ(JsonExtensions::GetIntRange(json, "r", 0, 1), (IntRange{3, 1}));
    EXPECT_EQ(JsonExtensions::GetIntRange(json, "n", 4, 9), (IntRange{4, 9}));
    EXPECT_EQ(JsonExtensions::GetIntRange(json, "x", 4, 9), (IntRange{4, 9}));
    const auto ranges = JsonExtensions::ToIntRangeDictionary(
        Json::parse(R"({"a": {"min": 2, "max": 5}, "b": null})"));
    EXPECT_EQ(ranges.at("a"), (IntRange{2, 5}));
    // This conversion takes no defaults from the caller; a null entry becomes 0 to 1.
    EXPECT_EQ(ranges.at("b"), (IntRange{0, 1}));
}

TEST(JsonExtensionsTest, WritersRoundTripInOrder) {
    Json json = Json::object();
    json["first"] = 1;
    JsonExtensions::SetVector3(json, engine::Vector3(0.1f, -2.5f, 3e5f), "v");
    JsonExtensions::SetColor(json, engine::Color(0.2f, 0.4f, 0.6f, 0.8f), "c");
    JsonExtensions::SetIntList(json, {3, 1}, "i");
    JsonExtensions::SetStringList(json, {"a"}, "s");
    JsonExtensions::SetFloatList(json, {0.5f}, "f");
    JsonDictionary<int> ordered;
    // Inserted against alphabetical order, so the check on the first key below would catch a
    // sorting container.
    ordered["z"] = 1;
    ordered["a"] = 2;
    JsonExtensions::SetIntDictionary(json, ordered, "d");
    // The dictionary writers accept a std::map as well as a JsonDictionary.
    JsonExtensions::SetBoolDictionary(json, std::map<std::string, bool>{{"b", true}}, "b");
    Json list = Json::array();
    // Appends the whole dictionary to the array as one object, unlike the setters, which store
    // under a key.
    JsonExtensions::AddStringDictionary(list, std::map<std::string, std::string>{{"k", "v"}});

    // Goes through text and back, so number formatting is tested along with the setters.
    const Json read = Json::parse(json.dump());
    EXPECT_EQ(read.begin().key(), "first");
    EXPECT_EQ(JsonExtensions::GetVector3(read, "v"), engine::Vector3(0.1f, -2.5f, 3e5f));
    EXPECT_EQ(JsonExtensions::GetColor(read, "c"), engine::Color(0.2f, 0.4f, 0.6f, 0.8f));
    EXPECT_EQ(JsonExtensions::GetIntList(read, "i"), (std::vector<int>{3, 1}));
    EXPECT_EQ(JsonExtensions::GetIntDictionary(read, "d").begin()->first, "z");
    EXPECT_TRUE(JsonExtensions::GetBoolDictionary(read, "b").at("b"));
    EXPECT_EQ(list.dump(), R"([{"k":"v"}])");
}

}  // namespace

namespace {

TEST(JsonDictionaryTest, KeepsInsertionOrderThroughInsertEraseAndMoveOnlyValues) {
    // unique_ptr cannot be copied, so this compiles only while the container moves its values.
    JsonDictionary<std::unique_ptr<int>> dictionary;
    EXPECT_TRUE(dictionary.emplace("b", std::make_unique<int>(2)).second);
    EXPECT_TRUE(dictionary.emplace("a", std::make_unique<int>(1)).second);
    // An existing key is not overwritten: emplace reports false and "b" keeps 2 instead of 9.
    EXPECT_FALSE(dictionary.emplace("b", std::make_unique<int>(9)).second);
    dictionary["c"] = std::make_unique<int>(3);
    EXPECT_EQ(*dictionary.at("b"), 2);
    // Removes the first entry; the ones behind it must keep their order, and the lookup of "c"
    // below must still find the value 3.
    EXPECT_EQ(dictionary.erase("b"), 1u);
    EXPECT_FALSE(dictionary.contains("b"));
    std::string keys;
    for (const auto& [key, value] : dictionary) {
        keys += key;
    }
    EXPECT_EQ(keys, "ac");
    EXPECT_EQ(*dictionary.find("c")->second, 3);
    EXPECT_THROW((void)dictionary.at("b"), std::out_of_range);
}

}  // namespace
