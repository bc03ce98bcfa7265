#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// The constants that the data formats are enciphered with: the data archive's password, the
// stored-value cipher's salt and initialisation vector, the record passwords and the money
// wallet's record keys and passwords.
//
// These obfuscate the game's files against casual editing; they are not protection. Anyone with
// the executable can recover them. They live in one place, with their default values, so that a
// build or a player can override them (environment or command line) without touching the code.
struct GameSecrets {
    // 16 characters of the Latin Extended-B block (U+0180 to U+018F), in UTF-8.
    std::string archivePassword =
        "\u0180\u0181\u0182\u0183\u0184\u0185\u0186\u0187\u0188\u0189\u018A\u018B\u018C\u018D"
        "\u018E\u018F";
    // 16 ASCII characters each.
    std::string cipherSalt = "rn-salt-4f1c9a2e";
    std::string cipherInitVector = "rn-iv-7b3d5e91c0";
    int cipherIterations = 1000;
    // 14 ASCII characters: every component record is enciphered with it.
    std::string componentPassword = "rn-records-k3y";
    // The money wallet's two records: keys of 12 and 20 bytes, passwords of 16 bytes.
    std::string walletEarnedKey = "wallet_earnd";
    std::string walletEarnedPassword = "rn-earned-pass16";
    std::string walletPurchasedKey = "wallet_purchased_amt";
    std::string walletPurchasedPassword = "rn-bought-pass16";
    // 16 ASCII characters: the inbox record in the key-value store.
    std::string inboxPassword = "rn-inbox-pass-16";

    // The secrets in force for this run.
    static GameSecrets& Current();

    // Overrides named values: "archive_password", "cipher_salt", "cipher_iv",
    // "cipher_iterations", "component_password", "wallet_earned_key", "wallet_earned_password",
    // "wallet_purchased_key", "wallet_purchased_password", "inbox_password". Unknown names and bad
    // values are logged and ignored. Returns false when anything was ignored.
    bool Override(std::string_view name, std::string_view value);
    // Reads RENOVATION_SECRET_<NAME> (upper case) from the environment for every name above.
    // Returns the variables whose values were refused (each logged as an error); the caller
    // must not run on the defaults then.
    std::vector<std::string> OverrideFromEnvironment();
};

}  // namespace game
