/*
 * Feeds GameSecrets one usable and two unusable environment values and checks how
 * OverrideFromEnvironment sorts them. The usable value replaces its default, the others leave
 * theirs in place, and the names of the refused variables come back in a list and appear in the
 * log.
 */
#include "core/save/GameSecrets.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SaveTestSupport.h"

namespace game {
namespace {

// Sets environment variables for one test and removes them afterwards.
class Environment {
public:
    void Set(const std::string& name, const std::string& value) {
        ::setenv(name.c_str(), value.c_str(), 1);
        m_names.push_back(name);
    }
    // Runs however the test ends, so the process environment does not carry these values into
    // later tests. The variables are removed, not set back to an earlier value.
    ~Environment() {
        for (const std::string& name : m_names) {
            ::unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::string> m_names;
};

TEST(GameSecretsTest, ABadEnvironmentValueIsAnErrorNotARunOnTheDefaults) {
    testing::LogCapture log;
    Environment environment;
    environment.Set("RENOVATION_SECRET_COMPONENT_PASSWORD", "other-password");
    environment.Set("RENOVATION_SECRET_CIPHER_SALT", "too short");
    environment.Set("RENOVATION_SECRET_CIPHER_ITERATIONS", "many");
    GameSecrets secrets;
    const std::vector<std::string> refused = secrets.OverrideFromEnvironment();
    EXPECT_EQ(refused, (std::vector<std::string>{"RENOVATION_SECRET_CIPHER_SALT",
                                                 "RENOVATION_SECRET_CIPHER_ITERATIONS"}));
    EXPECT_TRUE(
        log.Contains("The environment variable RENOVATION_SECRET_CIPHER_SALT has a bad value"));
    EXPECT_EQ(secrets.componentPassword, "other-password");
    EXPECT_EQ(secrets.cipherSalt, GameSecrets().cipherSalt);
    EXPECT_EQ(secrets.cipherIterations, GameSecrets().cipherIterations);
}

}  // namespace
}  // namespace game
