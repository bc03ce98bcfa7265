#include "core/save/GameSecrets.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include "engine/Log.h"

namespace game {

namespace {
struct Entry {
    const char* name;
    std::string GameSecrets::*text;
};

constexpr std::array<Entry, 9> kTexts{{
    {"archive_password", &GameSecrets::archivePassword},
    {"cipher_salt", &GameSecrets::cipherSalt},
    {"cipher_iv", &GameSecrets::cipherInitVector},
    {"component_password", &GameSecrets::componentPassword},
    {"wallet_earned_key", &GameSecrets::walletEarnedKey},
    {"wallet_earned_password", &GameSecrets::walletEarnedPassword},
    {"wallet_purchased_key", &GameSecrets::walletPurchasedKey},
    {"wallet_purchased_password", &GameSecrets::walletPurchasedPassword},
    {"inbox_password", &GameSecrets::inboxPassword},
}};
constexpr const char* kIterations = "cipher_iterations";
}  // namespace

GameSecrets& GameSecrets::Current() {
    static GameSecrets secrets;
    return secrets;
}

bool GameSecrets::Override(std::string_view name, std::string_view value) {
    if (name == kIterations) {
        int iterations = 0;
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), iterations);
        if (error != std::errc() || end != value.data() + value.size() || iterations < 1) {
            engine::Log::Warning("Ignored a bad value for the secret " + std::string(name));
            return false;
        }
        cipherIterations = iterations;
        return true;
    }
    for (const Entry& entry : kTexts) {
        if (name == entry.name) {
            // The cipher's salt and vector are 16 bytes by format.
            if ((name == "cipher_salt" || name == "cipher_iv") && value.size() != 16) {
                engine::Log::Warning("Ignored a secret that must be 16 bytes: " +
                                     std::string(name));
                return false;
            }
            this->*entry.text = std::string(value);
            return true;
        }
    }
    engine::Log::Warning("Unknown secret: " + std::string(name));
    return false;
}

std::vector<std::string> GameSecrets::OverrideFromEnvironment() {
    std::vector<std::string> refused;
    auto fromEnvironment = [this, &refused](std::string_view name) {
        std::string variable = "RENOVATION_SECRET_";
        for (char c : name) {
            variable += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        if (const char* value = std::getenv(variable.c_str());
            value != nullptr && !Override(name, value)) {
            engine::Log::Error("The environment variable " + variable + " has a bad value");
            refused.push_back(variable);
        }
    };
    for (const Entry& entry : kTexts) {
        fromEnvironment(entry.name);
    }
    fromEnvironment(kIterations);
    return refused;
}

}  // namespace game
