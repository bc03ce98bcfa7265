#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The cryptographic primitives the game needs: key derivation, a block cipher, Base64 and
// signature verification. Every function may run on several threads at once, and all but the
// key cache of KeptPbkdf2HmacSha1 are pure. A
// failure (bad sizes, bad padding, a library error, malformed input) always gives nothing or
// false, never partial or garbage output.
namespace engine::crypto {

using Bytes = std::vector<std::uint8_t>;

// The bytes of a text, for the functions below.
inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// PBKDF2 (RFC 8018) with HMAC-SHA1: `length` key bytes from a password and a salt. Nothing when
// iterations or length is zero or the library fails.
std::optional<Bytes> Pbkdf2HmacSha1(std::span<const std::uint8_t> password,
                                    std::span<const std::uint8_t> salt, int iterations,
                                    std::size_t length);

// Pbkdf2HmacSha1 derived once per (password, salt, iterations, length) for the life of the
// process: the first call derives and keeps the key, later calls return the kept copy. Callers
// that derive the same fixed key for every message (the save-record cipher) pay the derivation
// only once. At most kMaxKeptKeys keys are kept; past that keys are derived on every call.
constexpr std::size_t kMaxKeptKeys = 64;
std::optional<Bytes> KeptPbkdf2HmacSha1(std::span<const std::uint8_t> password,
                                        std::span<const std::uint8_t> salt, int iterations,
                                        std::size_t length);

constexpr std::size_t kAesBlockSize = 16;
constexpr std::size_t kAes128KeySize = 16;

enum class Padding {
    Pkcs7,  // PKCS#7: always adds 1 to 16 bytes; deciphering checks them.
    None,   // The input must be whole blocks; the caller pads.
    // Enciphering, zero bytes fill the last partial block (whole blocks get nothing added);
    // deciphering is as None, and the caller trims the zeros.
    Zeros,
};

// AES-128 in CBC mode. The key and the initialisation vector are 16 bytes each; nothing when they
// are not, when an unpadded input is not whole blocks, or (deciphering with PKCS#7) when the
// padding is wrong. A wrong key shows only as wrong padding, so with Padding::None it is not
// detected at all, and with PKCS#7 about one wrong key in 256 still passes.
std::optional<Bytes> Aes128CbcEncrypt(std::span<const std::uint8_t> plain,
                                      std::span<const std::uint8_t> key,
                                      std::span<const std::uint8_t> initVector,
                                      Padding padding = Padding::Pkcs7);
std::optional<Bytes> Aes128CbcDecrypt(std::span<const std::uint8_t> cipher,
                                      std::span<const std::uint8_t> key,
                                      std::span<const std::uint8_t> initVector,
                                      Padding padding = Padding::Pkcs7);

// Base64 with the standard alphabet (RFC 4648 section 4), padded, without line breaks.
std::string Base64Encode(std::span<const std::uint8_t> bytes);
// The strict inverse of Base64Encode: nothing for any other text (whitespace, a length that is not
// a multiple of four, misplaced or surplus '=', characters outside the alphabet, or non-zero
// unused bits before the padding). The empty text decodes to no bytes.
std::optional<Bytes> Base64Decode(std::string_view text);

// An RSA public key by its numbers, unsigned big-endian.
struct RsaPublicKey {
    Bytes modulus;
    Bytes exponent;
};

enum class SignatureCheck {
    Valid,
    Mismatch,    // The signature does not belong to the message under the key.
    InvalidKey,  // The numbers are not an RSA public key.
    Failure,     // The library could not run the check.
};

// Checks an RSASSA-PKCS1-v1_5 signature with SHA-1 of the message's bytes.
SignatureCheck VerifyRsaSha1(std::span<const std::uint8_t> message,
                             std::span<const std::uint8_t> signature, const RsaPublicKey& key);

}  // namespace engine::crypto
