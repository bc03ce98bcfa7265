#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Json.h"

using namespace engine;

namespace {

// Same node types and values all the way down (== alone takes 1 and 1.0 as equal).
::testing::AssertionResult SameTree(const Json& a, const Json& b, const std::string& at = "$") {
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
        for (; left != a.end(); ++left, ++right) {
            if (left.key() != right.key()) {
                return ::testing::AssertionFailure()
                       << at << ": key " << left.key() << " against " << right.key();
            }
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
    if (a != b) {
        return ::testing::AssertionFailure() << at << ": " << a.dump() << " against " << b.dump();
    }
    return ::testing::AssertionSuccess();
}

// ParseJson reads the text exactly as the library's non-throwing parse does.
::testing::AssertionResult ReadsAsTheLibrary(const std::string& text) {
    const Json expected = Json::parse(text, nullptr, false);
    const Json actual = ParseJson(text);
    if (expected.is_discarded() != actual.is_discarded()) {
        return ::testing::AssertionFailure()
               << (expected.is_discarded() ? "accepted" : "rejected") << ": " << text;
    }
    if (expected.is_discarded()) {
        return ::testing::AssertionSuccess();
    }
    return SameTree(actual, expected);
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

TEST(JsonParseTest, ValidTextsGiveTheLibrarysNodes) {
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
        EXPECT_TRUE(ParseJson(text).is_discarded()) << text;
        EXPECT_TRUE(ReadsAsTheLibrary(text));
    }
}

// The shipped documents, whole and cut or damaged at many places.
TEST(JsonParseTest, ShippedDocumentsWholeAndDamagedReadAsTheLibrary) {
    const std::filesystem::path data(RENOVATION_DATA_DIR);
    std::vector<std::filesystem::path> files = {data / "scenes" / "Core.json"};
    for (const auto& entry : std::filesystem::directory_iterator(data / "game")) {
        files.push_back(entry.path());
    }
    for (const auto& path : files) {
        const std::string text = ReadText(path);
        ASSERT_FALSE(text.empty()) << path;
        EXPECT_FALSE(ParseJson(text).is_discarded()) << path;
        EXPECT_TRUE(ReadsAsTheLibrary(text)) << path;
    }
    const std::string core = ReadText(data / "scenes" / "Core.json");
    const std::size_t step = core.size() / 150 + 1;
    for (std::size_t at = 0; at < core.size(); at += step) {
        EXPECT_TRUE(ReadsAsTheLibrary(core.substr(0, at))) << "cut at " << at;
        for (const char replacement : {'"', '\\', ',', '}', '\x01', '\xFF'}) {
            std::string damaged = core;
            damaged[at] = replacement;
            EXPECT_TRUE(ReadsAsTheLibrary(damaged)) << "damaged at " << at;
        }
    }
}

}  // namespace
