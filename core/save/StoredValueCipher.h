#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace engine {
class Archive;
}

namespace game {

// The fixed inputs of the stored-value cipher besides the password. Workers get their own copy,
// taken on the main thread, so they never read the shared settings.
struct CipherConstants {
    std::string salt;        // 16 bytes: the key-derivation salt.
    std::string initVector;  // 16 bytes: the CBC initialisation vector of every message.
    int iterations = 1000;   // PBKDF2 rounds.

    // The values in force (GameSecrets::Current()). Main thread.
    static CipherConstants FromSecrets();
};

// Turns a text into a Base64 cipher text under a password and back: PBKDF2-HMAC-SHA1 derives a
// 128-bit key from the password and the fixed salt (once per process for each password; the key
// is kept); AES-128-CBC with the fixed vector enciphers
// the bytes, zero-padded to whole blocks. The same text and password always give the same cipher
// text. This keeps saved files from casual reading and editing; it is not protection.
//
// Every function is pure and may run on several threads at once.
class StoredValueCipher {
public:
    static constexpr int KeySize = 128;  // Bits.

    // Nothing only when the crypto library fails (never for valid constants): a caller must not
    // store anything then.
    static std::optional<std::string> Encrypt(std::span<const std::uint8_t> bytes,
                                              std::string_view password,
                                              const CipherConstants& constants);
    static std::optional<std::string> EncryptString(std::string_view text,
                                                    std::string_view password,
                                                    const CipherConstants& constants);
    // Nothing when the text is not Base64 of whole 16-byte blocks, or the cipher fails. A wrong
    // password is not detected: it gives garbage. Trailing NUL characters are removed.
    static std::optional<std::string> DecryptString(std::string_view cipherText,
                                                    std::string_view password,
                                                    const CipherConstants& constants);

    // Standard Base64 (RFC 4648 alphabet, padded, no line breaks). Decoding refuses anything
    // else, whitespace included.
    static std::string ToBase64(std::span<const std::uint8_t> bytes);
    static std::optional<std::string> FromBase64(std::string_view text);
};

// The password of the game-data archive's entries (a settings value; obfuscation only).
class DataArchivePassword {
public:
    static const std::string& Pass();
    // Writes the bytes of the archive's entry at index to out, extracted with Pass(). False, with
    // an error logged, when the entry can't be read or the stream fails.
    static bool ExtractEntry(engine::Archive& archive, std::size_t index, std::ostream& out);
};

}  // namespace game
