/*
 * Holds ParseJson to the behaviour of the JSON library's own parser, which serves as the
 * reference. Each text goes through both; they must agree on accepting or refusing it, and
 * accepted texts must give equal trees. The inputs run from short hand-picked texts through
 * edge-case and random decimals to the shipped documents, whole and damaged. Decimals are also
 * compared with std::from_chars, a second reference apart from the library.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Json.h"

using namespace engine;

namespace {

// Same node types and values all the way down (== alone takes 1 and 1.0 as equal).
::testing::AssertionResult SameTree(const Json& a, const Json& b, const std::string& at = "$") {
    // The type comes first because the library keeps signed, unsigned and floating-point numbers
    // as separate types that can still compare equal.
    if (a.type() != b.type()) {
        return ::testing::AssertionFailure()
               << at << ": " << a.type_name() << " against " << b.type_name();
    }
    if (a.is_object()) {
        if (a.size() != b.size()) {
            return ::testing::AssertionFailure() << at << ": member counts differ";
        }
        auto left = a.begin();
        auto right = b.begin();
        // Checking only the left end is enough, as the sizes are already known to be equal.
        for (; left != a.end(); ++left, ++right) {
            if (left.key() != right.key()) {
                return ::testing::AssertionFailure()
                       << at << ": key " << left.key() << " against " << right.key();
            }
            // The path grows with each level, so a difference is reported at a place such as
            // $.a[1].
            if (auto same = SameTree(*left, *right, at + "." + left.key()); !same) {
                return same;
            }
        }
        return ::testing::AssertionSuccess();
    }
    if (a.is_array()) {
        if (a.size() != b.size()) {
            return ::testing::AssertionFailure() << at << ": element counts differ";
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (auto same = SameTree(a[i], b[i], at + "[" + std::to_string(i) + "]"); !same) {
                return same;
            }
        }
        return ::testing::AssertionSuccess();
    }
    // Floating-point values to the bit (== takes -0.0 and 0.0 as equal).
    if (a.is_number_float() && std::bit_cast<std::uint64_t>(a.get<double>()) !=
                                   std::bit_cast<std::uint64_t>(b.get<double>())) {
        return ::testing::AssertionFailure() << at << ": " << a.dump() << " against " << b.dump();
    }
    // What is left here are strings, booleans, null and integers, plus floats already known to
    // have equal bits.
    if (a != b) {
        return ::testing::AssertionFailure() << at << ": " << a.dump() << " against " << b.dump();
    }
    return ::testing::AssertionSuccess();
}

// ParseJson reads the text exactly as the library's non-throwing parse does.
::testing::AssertionResult ReadsAsTheLibrary(const std::string& text) {
    // With false as the last argument the library returns a discarded value for bad text and
    // doesn't throw.
    const Json expected = Json::parse(text, nullptr, false);
    const Json actual = ParseJson(text);
    if (expected.is_discarded() != actual.is_discarded()) {
        // Says what ParseJson did: if the library discarded the text, ParseJson must have accepted
        // it.
        return ::testing::AssertionFailure()
               << (expected.is_discarded() ? "accepted" : "rejected") << ": " << text;
    }
    if (expected.is_discarded()) {
        return ::testing::AssertionSuccess();
    }
    return SameTree(actual, expected);
}

// Binary mode keeps line endings as stored. A file that can't be opened gives empty text, which
// the caller checks for.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

TEST(JsonParseTest, ValidTextsGiveTheLibrarysNodes) {
    // Several texts sit on a boundary. 18446744073709551615 still fits an unsigned 64-bit integer,
    // while one more turns into a float, and so does -9223372036854775809. The repeated key "k"
    // keeps its last value, 1e-400 shrinks to zero, and a leading UTF-8 byte order mark is
    // skipped.
    const std::vector<std::string> texts = {
        "{}",
        "[]",
        " \t\r\n{ \"a\" : [ 1 , 2 ] } \n",
        R"({"s":"plain","e":"\"\\\/\b\f\n\r\t","u":"\u00e9\u20ac\ud83d\ude00","z":"\u0000"})",
        "{\"raw\":\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"}",
        R"({"k":1,"other":2,"k":3})",
        R"({"":{"":[]}})",
        "[0,-0,7,-7,1.5,-1.5e3,1E-2,2e+2,0.1,123456789.123456789]",
        "[18446744073709551615,18446744073709551616,-9223372036854775808,-9223372036854775809]",
        "[1e-400,4.9e-324,1.7976931348623157e308]",
        "[true,false,null,[true],{\"n\":null}]",
        "\xEF\xBB\xBF{\"after\":\"mark\"}",
        "\"just a string\"",
        "42",
        std::string(1000, '[') + std::string(1000, ']'),
    };
    for (const std::string& text : texts) {
        EXPECT_TRUE(ReadsAsTheLibrary(text));
    }
}

TEST(JsonParseTest, InvalidTextsAreDiscarded) {
    // Beyond broken structure and number syntax, the list has 1e400, which is too large for a
    // double, and surrogate escapes without a proper partner. The raw bytes cover an overlong form
    // (C0 AF), an encoded surrogate (ED A0 80), a code point above U+10FFFF (F4 90 80 80),
    // sequences that are cut short and half a byte order mark.
    const std::vector<std::string> texts = {
        "",
        "   ",
        "{",
        "[1,]",
        R"({"a":1,})",
        R"({"a" 1})",
        R"({a:1})",
        "[1 2]",
        "1 2",
        "01",
        "1.",
        ".5",
        "-",
        "+1",
        "1e",
        "1e400",
        "-1e400",
        "nan",
        "tru",
        "nul",
        "'single'",
        "\"unterminated",
        "\"\x01\"",
        R"("\x")",
        R"("\u12")",
        R"("\uD800")",
        R"("\uD800\u0041")",
        R"("\uDC00")",
        "\"\xC0\xAF\"",
        "\"\xED\xA0\x80\"",
        "\"\xF4\x90\x80\x80\"",
        "\"\xE2\x82\"",
        "\"\x80\"",
        "\xEF\xBB",
        "// note\n{}",
        "{\"a\":1}}",
    };
    for (const std::string& text : texts) {
        // Checked on its own as well as against the library, so a text that both accepted would
        // still fail.
        EXPECT_TRUE(ParseJson(text).is_discarded()) << text;
        EXPECT_TRUE(ReadsAsTheLibrary(text));
    }
}

// Decimal numbers short and long, at the edges of the exact range of a double and past them, and
// many made at random: each reads as the library reads it and as std::from_chars does, to the bit.
TEST(JsonParseTest, DecimalNumbersReadToTheBitAsTheLibraryAndFromChars) {
    // 9007199254740992 is 2^53; the next integer has no double of its own and rounds back to it.
    // 1e22 is the largest power of ten that a double holds exactly, so 1e23 needs correct
    // rounding. 5e-324 is the smallest positive double. Each entry has a point or an exponent, as
    // the test requires a floating-point node.
    std::vector<std::string> numbers = {"0.0",
                                        "-0.0",
                                        "-0e5",
                                        "0e-400",
                                        "1.5",
                                        "-1.4",
                                        "0.05",
                                        "0.1",
                                        "0.3",
                                        "2.675",
                                        "1e22",
                                        "1e23",
                                        "1e-22",
                                        "1e-23",
                                        "9007199254740992.0",
                                        "9007199254740993.0",
                                        "9007199254740991e22",
                                        "9007199254740993e-22",
                                        "1234567890123456789.5",
                                        "12345678901234567890.5",
                                        "0.000000000000000000000000001",
                                        "123.456e-30",
                                        "4.35",
                                        "1.7976931348623157e308",
                                        "2.2250738585072014e-308",
                                        "5e-324",
                                        "1e0100",
                                        "1E+2",
                                        "7e-0",
                                        "0.0000012345",
                                        "100000000000000000000000.0"};
    // The fixed seed repeats the same numbers on each run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 random(20261230);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> length(1, 21);
    std::uniform_int_distribution<int> exponent(-40, 40);
    for (int i = 0; i < 4000; ++i) {
        std::string number = random() % 2 ? "-" : "";
        // The remainder gives 0 to 7 digits before the point; 0 stands for a lone "0".
        const int whole = length(random) % 8;
        // The first digit is 1 to 9 because JSON allows no leading zero: a drawn 9 becomes 9 % 9 +
        // 1 = 1.
        number += whole == 0 ? "0" : std::to_string(digit(random) % 9 + 1);
        for (int d = 1; d < whole; ++d) {
            number += static_cast<char>('0' + digit(random));
        }
        number += '.';
        // At least one digit, since "1." isn't valid JSON. Up to 21 here and 7 before the point
        // make 28, more than a 64-bit integer can hold.
        const int fraction = length(random);
        for (int d = 0; d < fraction; ++d) {
            number += static_cast<char>('0' + digit(random));
        }
        if (random() % 3 == 0) {
            number += "e" + std::to_string(exponent(random));
        }
        numbers.push_back(number);
    }
    std::string all = "[";
    for (const std::string& number : numbers) {
        ASSERT_TRUE(ReadsAsTheLibrary(number)) << number;
        const Json parsed = ParseJson(number);
        ASSERT_TRUE(parsed.is_number_float()) << number;
        double expected = 0.0;
        std::from_chars(number.data(), number.data() + number.size(), expected);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(parsed.get<double>()),
                  std::bit_cast<std::uint64_t>(expected))
            << number;
        // Collects the numbers into one array, so they are also read with a comma or bracket
        // behind them and not only at the end of a text.
        all += number + ",";
    }
    // Overwrites the last comma, which would otherwise make the array invalid.
    all.back() = ']';
    EXPECT_TRUE(ReadsAsTheLibrary(all));
}

// The shipped documents, whole and cut or damaged at many places.
TEST(JsonParseTest, ShippedDocumentsWholeAndDamagedReadAsTheLibrary) {
    // The folder comes from a macro that the build must define.
    const std::filesystem::path data(RENOVATION_DATA_DIR);
    std::vector<std::filesystem::path> files = {data / "scenes" / "Core.json"};
    // Takes each entry of the folder, so a document added there is tested without a change here.
    // The iterator throws if the folder doesn't exist.
    for (const auto& entry : std::filesystem::directory_iterator(data / "game")) {
        files.push_back(entry.path());
    }
    for (const auto& path : files) {
        const std::string text = ReadText(path);
        // Stops at a missing or empty file, which would otherwise only show up as discarded text.
        ASSERT_FALSE(text.empty()) << path;
        EXPECT_FALSE(ParseJson(text).is_discarded()) << path;
        EXPECT_TRUE(ReadsAsTheLibrary(text)) << path;
    }
    const std::string core = ReadText(data / "scenes" / "Core.json");
    // Gives at most 150 places however large the file is; the + 1 keeps the step above zero for a
    // short one. For 3000 characters the step is 21.
    const std::size_t step = core.size() / 150 + 1;
    for (std::size_t at = 0; at < core.size(); at += step) {
        // Keeps the first at characters, so the first cut is the empty text.
        EXPECT_TRUE(ReadsAsTheLibrary(core.substr(0, at))) << "cut at " << at;
        // These can open or close a string, start an escape or break the structure; \x01 is not
        // allowed raw in a string and \xFF never occurs in UTF-8. Some results remain valid, such
        // as a comma inside a string, so only agreement with the library is required.
        for (const char replacement : {'"', '\\', ',', '}', '\x01', '\xFF'}) {
            std::string damaged = core;
            damaged[at] = replacement;
            EXPECT_TRUE(ReadsAsTheLibrary(damaged)) << "damaged at " << at;
        }
    }
}

}  // namespace
