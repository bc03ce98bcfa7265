/*
 * Exercises text lookup, placeholder formatting and language switching. The fixture fills a table
 * with two small languages and listens to the log, keeping the last error so that a test can tell
 * whether a call logged one. A last test leaves the fixture aside and loads the real language data
 * through a runtime's resources.
 */
#include <gtest/gtest.h>

#include "engine/Json.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"

using namespace engine;

namespace {

class LocalizationTest : public ::testing::Test {
protected:
    LocalizationTest() {
        Log::SetSinkEnabled(false);
        errors = Log::AddListener([this](const LogMessage& message) {
            if (message.severity == LogSeverity::Error) {
                lastError = message.message;
            }
        });
        // One entry never closes its placeholder. In the other, doubled braces stand for literal
        // ones, so {{{0}}} with the argument 7 gives {7}.
        table.AddTable("English", Json{{"greeting", "Hello {0}, you have {1}$"},
                                       {"bad", "Hi {0"},
                                       {"braces", "{{{0}}}"}});
        table.AddTable("German", Json{{"greeting", "Hallo {0}, du hast {1}$"}});
    }
    ~LocalizationTest() override {
        // The listener captures this and writes to lastError, so it must be gone before the
        // fixture is.
        Log::RemoveListener(errors);
        Log::SetSinkEnabled(true);
    }

    Localization table;
    Log::ListenerId errors = 0;
    std::string lastError;
};

TEST_F(LocalizationTest, FallsBackToTheKeyAndSwitchesLanguageWithOneEvent) {
    std::vector<std::string> changes;
    table.OnLanguageChanged.Add([&](const std::string& language) { changes.push_back(language); });
    ASSERT_TRUE(table.SetLanguage("English"));
    EXPECT_EQ(table.Get("missing_key"), "missing_key");
    EXPECT_EQ(table.Get("Plain text, no key"), "Plain text, no key");
    EXPECT_EQ(table.Format("greeting", {"Ann", "5"}), "Hello Ann, you have 5$");

    ASSERT_TRUE(table.SetLanguage("German"));
    EXPECT_TRUE(table.SetLanguage("German"));  // Same language: no second event.
    EXPECT_EQ(table.Format("greeting", {"Ann", "5"}), "Hallo Ann, du hast 5$");
    // An unknown language fails, keeps German and raises no event.
    EXPECT_FALSE(table.SetLanguage("Klingon"));
    EXPECT_EQ(table.Language(), "German");
    EXPECT_EQ(changes, (std::vector<std::string>{"English", "German"}));
}

TEST_F(LocalizationTest, BadFormatStringsShowTheKeyAndLog) {
    table.SetLanguage("English");
    struct Case {
        const char* key;
        std::vector<std::string> args;
        const char* expected;
    };
    // In turn: an unclosed placeholder, too few arguments for {1}, escaped braces, and a missing
    // key whose own text holds a placeholder.
    for (const Case& c : {Case{"bad", {"x"}, "bad"}, Case{"greeting", {"only one"}, "greeting"},
                          Case{"braces", {"7"}, "{7}"}, Case{"missing {0}", {}, "missing {0}"}}) {
        lastError.clear();
        EXPECT_EQ(table.Format(c.key, c.args), c.expected) << c.key;
        // Only the braces case formats properly, so an error is expected for exactly the other
        // three.
        EXPECT_EQ(lastError.empty(), std::string(c.expected) == "{7}") << c.key;
    }
    std::string out;
    // Lone braces, a name or nothing in place of an index, and an index too large for a 32-bit
    // integer are all refused.
    for (const char* pattern : {"{", "}", "{x}", "{}", "{99999999999}", "a}b"}) {
        EXPECT_FALSE(Localization::FormatTemplate(pattern, {"a"}, out)) << pattern;
    }
}

TEST(LocalizationData, EveryDisplayLanguageLoadsFromTheDataFolder) {
    Runtime runtime;
    Localization table;
    for (const char* language :
         {"English", "Russian", "Italian", "German", "French", "Spanish", "Portuguese", "Turkish",
          "Polish", "Indonesian", "Thai", "Korean", "Japanese"}) {
        ASSERT_TRUE(table.SetLanguage(language, &runtime.GetResources())) << language;
        EXPECT_TRUE(table.Has("language_name")) << language;
        // Get returns the key itself when there is no entry, so a different text proves there is
        // one.
        EXPECT_NE(table.Get("ui-not_enough_money"), "ui-not_enough_money") << language;
    }
    // The table still holds the loop's last language, Japanese.
    EXPECT_EQ(table.Get("language_name"), "日本語");
}

}  // namespace
