/*
 * Wraps OpenSSL's key derivation, AES-128-CBC and RSA signature check behind functions that report
 * failure by value, and does Base64 by hand. Lengths that the library takes as int are checked
 * before the casts. OpenSSL objects sit in unique_ptr aliases, so early returns free them, and
 * failing library paths go through Cleared to empty the thread's error queue. Both AES entry
 * points share one routine. What outlives a call is the fetched cipher, one cipher context per
 * thread, and the derived keys, held in a locked map with a per-thread copy of the last one used.
 */
#include "engine/Crypto.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <memory>
#include <mutex>

namespace engine::crypto {

namespace {

template <class T, void (*Free)(T*)>
struct Deleter {
    // The free function is part of the type, so a unique_ptr needs no deleter argument and one
    // kind of handle cannot be freed as another. unique_ptr skips this call for a null pointer.
    void operator()(T* p) const { Free(p); }
};
using CipherContextPtr =
    std::unique_ptr<EVP_CIPHER_CTX, Deleter<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>>;
using CipherPtr = std::unique_ptr<EVP_CIPHER, Deleter<EVP_CIPHER, EVP_CIPHER_free>>;
using BignumPtr = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;
using ParamBuildPtr = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using ParamPtr = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM, OSSL_PARAM_free>>;
using KeyContextPtr = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using DigestContextPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;

// Half the range of int leaves room for the block or two by which a cipher's output can exceed its
// input, so the counts below stay within int as well.
constexpr std::size_t kMaxLength = static_cast<std::size_t>(std::numeric_limits<int>::max() / 2);

// The library leaves entries in the thread's error queue on failure; drop them so that they do
// not show up in an unrelated later call.
template <class T>
T Cleared(T result) {
    ERR_clear_error();
    return result;
}

// Runs both directions. The input goes through one update, then a second update for a zero-filled
// last block if there is one, then the final call, which adds or checks the PKCS#7 bytes. Each
// call writes right behind the ones before it, so the three counts add up to the output size.
std::optional<Bytes> RunAes128Cbc(std::span<const std::uint8_t> input,
                                  std::span<const std::uint8_t> key,
                                  std::span<const std::uint8_t> initVector, Padding padding,
                                  bool encrypt) {
    // The library gets bare pointers for the key and the vector and reads 16 bytes from each, so
    // wrong sizes have to stop here.
    if (key.size() != kAes128KeySize || initVector.size() != kAesBlockSize ||
        input.size() > kMaxLength) {
        return std::nullopt;
    }
    const bool padded = padding == Padding::Pkcs7;
    // Zeros differs from None only when enciphering. Deciphering leaves both flags false and so
    // falls under the whole-blocks rule below, where 20 bytes are refused because 20 % 16 is 4.
    const bool zeroFilled = padding == Padding::Zeros && encrypt;
    if (!padded && !zeroFilled && input.size() % kAesBlockSize != 0) {
        return std::nullopt;
    }
    // PKCS#7 output holds at least one block, since even an empty text is enciphered to 16 bytes
    // of padding. Empty input is therefore an error here, while the unpadded modes accept it.
    if (padded && !encrypt && (input.empty() || input.size() % kAesBlockSize != 0)) {
        return std::nullopt;
    }
    // The cipher is looked up once and each thread keeps one context: setting them up costs
    // more than enciphering a record of a few kilobytes.
    static const CipherPtr cipher(EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr));
    // A context carries the state of a running operation, so threads cannot share one. Key,
    // vector, direction and padding are all set again below, so a call does not depend on what the
    // thread ran before it.
    thread_local const CipherContextPtr context(EVP_CIPHER_CTX_new());
    const std::size_t whole =
        zeroFilled ? input.size() / kAesBlockSize * kAesBlockSize : input.size();
    // With Zeros, 20 bytes give whole = 16, and the 4 left over go to the front of this block.
    // Otherwise whole equals the input size and nothing is copied.
    std::array<std::uint8_t, kAesBlockSize> last{};  // The zero-filled partial block.
    std::copy(input.begin() + static_cast<std::ptrdiff_t>(whole), input.end(), last.begin());
    const bool partial = whole != input.size();
    // The extra block is room for the padding. The 20 bytes above get 16 + 16 + 16 = 48 here and
    // are cut to 32 at the end.
    Bytes output(whole + (partial ? kAesBlockSize : 0) + kAesBlockSize);
    int written = 0;
    int partialWritten = 0;
    int finalWritten = 0;
    // The chain stops at the first step that fails, so no step works on a context that is not
    // ready. Wrong PKCS#7 padding makes the final call fail, which is how it is detected.
    const bool ok =
        cipher && context &&
        EVP_CipherInit_ex2(context.get(), cipher.get(), key.data(), initVector.data(),
                           encrypt ? 1 : 0, nullptr) == 1 &&
        EVP_CIPHER_CTX_set_padding(context.get(), padded ? 1 : 0) == 1 &&
        EVP_CipherUpdate(context.get(), output.data(), &written, input.data(),
                         static_cast<int>(whole)) == 1 &&
        (!partial || EVP_CipherUpdate(context.get(), output.data() + written, &partialWritten,
                                      last.data(), static_cast<int>(last.size())) == 1) &&
        EVP_CipherFinal_ex(context.get(), output.data() + written + partialWritten,
                           &finalWritten) == 1;
    // Plain text that the update has already written is dropped with the buffer, so no part of a
    // record with wrong padding reaches the caller.
    if (!ok) {
        return Cleared(std::optional<Bytes>());
    }
    output.resize(static_cast<std::size_t>(written + partialWritten + finalWritten));
    return output;
}

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of each character; -1 outside the alphabet.
constexpr std::array<int, 256> kDecodeTable = [] {
    // Inverts the alphabet at compile time: 'A' gives 0, 'a' gives 26, '/' gives 63. '=' stays at
    // -1, which Base64Decode relies on to refuse misplaced padding.
    std::array<int, 256> table{};
    table.fill(-1);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
    }
    return table;
}();

// Turns the big-endian bytes into big numbers, pushes them into a parameter list and imports that
// list as an RSA key. Null means that some step failed; the library's error entries are then left
// for the caller to clear.
KeyPtr MakeRsaPublicKey(const RsaPublicKey& key) {
    if (key.modulus.empty() || key.exponent.empty() || key.modulus.size() > kMaxLength ||
        key.exponent.size() > kMaxLength) {
        return nullptr;
    }
    BignumPtr n(BN_bin2bn(key.modulus.data(), static_cast<int>(key.modulus.size()), nullptr));
    BignumPtr e(BN_bin2bn(key.exponent.data(), static_cast<int>(key.exponent.size()), nullptr));
    ParamBuildPtr build(OSSL_PARAM_BLD_new());
    if (!n || !e || !build ||
        OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) != 1) {
        return nullptr;
    }
    // The builder refers to n and e until this call copies them into the list, so both must still
    // be alive here.
    ParamPtr params(OSSL_PARAM_BLD_to_param(build.get()));
    KeyContextPtr context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* made = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &made, EVP_PKEY_PUBLIC_KEY, params.get()) != 1) {
        return nullptr;
    }
    // The import hands over a key that must be freed; wrapping it passes that duty to the caller.
    return KeyPtr(made);
}

// The keys of KeptPbkdf2HmacSha1 by their inputs, each input prefixed with its length.
struct KeptKeys {
    // Guards the map for lookups and inserts alike. Entries are added but not changed or removed,
    // so a key once kept stays the answer for its inputs.
    std::mutex mutex;
    std::map<std::string, Bytes, std::less<>> keys;
};

// Built on first use, which the language makes thread-safe, so the order of static initialisation
// does not matter.
KeptKeys& TheKeptKeys() {
    static KeptKeys kept;
    return kept;
}

// The length in front keeps different splits apart: password "ab" with salt "c" and password "a"
// with salt "bc" would otherwise both join to "abc" and share a key. It is in the machine's byte
// order, which is enough for a lookup within one process.
void AppendField(std::string& out, std::span<const std::uint8_t> bytes) {
    const std::uint64_t size = bytes.size();
    out.append(reinterpret_cast<const char*>(&size), sizeof size);
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

std::optional<Bytes> Pbkdf2HmacSha1(std::span<const std::uint8_t> password,
                                    std::span<const std::uint8_t> salt, int iterations,
                                    std::size_t length) {
    // iterations is signed, so the first test turns away negative counts as well as zero.
    if (iterations < 1 || length == 0 || length > kMaxLength || password.size() > kMaxLength ||
        salt.size() > kMaxLength) {
        return std::nullopt;
    }
    Bytes key(length);
    if (PKCS5_PBKDF2_HMAC_SHA1(reinterpret_cast<const char*>(password.data()),
                               static_cast<int>(password.size()), salt.data(),
                               static_cast<int>(salt.size()), iterations,
                               static_cast<int>(key.size()), key.data()) != 1) {
        return Cleared(std::optional<Bytes>());
    }
    return key;
}

// Looks in the cheapest place first: the thread's last key, then the shared map, then a new
// derivation. A hit in the map also refreshes the thread's copy. A failed derivation is not
// stored, so the next call tries again.
std::optional<Bytes> KeptPbkdf2HmacSha1(std::span<const std::uint8_t> password,
                                        std::span<const std::uint8_t> salt, int iterations,
                                        std::size_t length) {
    std::string inputs;
    // The 32 bytes are the two length prefixes and the two numbers, 8 bytes each.
    inputs.reserve(password.size() + salt.size() + 32);
    AppendField(inputs, password);
    AppendField(inputs, salt);
    const std::int64_t numbers[2] = {iterations, static_cast<std::int64_t>(length)};
    inputs.append(reinterpret_cast<const char*>(numbers), sizeof numbers);

    // The key this thread used last answers without the lock: a thread enciphering records
    // asks for the same one again and again.
    thread_local std::string lastInputs;
    thread_local Bytes lastKey;
    // An empty lastKey marks a thread that has no key yet. A derived key is never empty, because a
    // length of zero is refused.
    if (!lastKey.empty() && inputs == lastInputs) {
        return lastKey;
    }
    KeptKeys& kept = TheKeptKeys();
    {
        std::lock_guard lock(kept.mutex);
        if (const auto found = kept.keys.find(inputs); found != kept.keys.end()) {
            lastInputs = inputs;
            lastKey = found->second;
            return found->second;
        }
    }
    // Derived outside the lock: another thread's first use of another key does not wait. Two
    // threads deriving the same key at once both get it; the first one is kept.
    std::optional<Bytes> key = Pbkdf2HmacSha1(password, salt, iterations, length);
    if (key) {
        std::lock_guard lock(kept.mutex);
        // The thread's copy is set only along with a kept key, so once the map is full a further
        // key is returned without being remembered.
        if (kept.keys.size() < kMaxKeptKeys) {
            kept.keys.try_emplace(inputs, *key);
            // inputs can be moved only now: try_emplace needed it and made its own copy.
            lastInputs = std::move(inputs);
            lastKey = *key;
        }
    }
    return key;
}

std::optional<Bytes> Aes128CbcEncrypt(std::span<const std::uint8_t> plain,
                                      std::span<const std::uint8_t> key,
                                      std::span<const std::uint8_t> initVector, Padding padding) {
    return RunAes128Cbc(plain, key, initVector, padding, true);
}

std::optional<Bytes> Aes128CbcDecrypt(std::span<const std::uint8_t> cipher,
                                      std::span<const std::uint8_t> key,
                                      std::span<const std::uint8_t> initVector, Padding padding) {
    return RunAes128Cbc(cipher, key, initVector, padding, false);
}

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
    // Rounds up to whole groups of four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    std::string text((bytes.size() + 2) / 3 * 4, '\0');
    char* out = text.data();
    const std::uint8_t* in = bytes.data();
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3, out += 4) {
        // Three bytes form 24 bits that are read as four 6-bit digits. "Man" is 0x4D616E, which
        // gives 19, 22, 5 and 46, so "TWFu".
        const std::uint32_t group =
            (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
        out[0] = kAlphabet[(group >> 18) & 63];
        out[1] = kAlphabet[(group >> 12) & 63];
        out[2] = kAlphabet[(group >> 6) & 63];
        out[3] = kAlphabet[group & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // Left-over bytes fill the group from the top and the missing ones count as zero. "M"
        // gives the digits 19 and 16, so "TQ=="; "Ma" gives "TWE=".
        std::uint32_t group = std::uint32_t{in[i]} << 16;
        if (rest == 2) {
            group |= std::uint32_t{in[i + 1]} << 8;
        }
        out[0] = kAlphabet[(group >> 18) & 63];
        out[1] = kAlphabet[(group >> 12) & 63];
        out[2] = rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        out[3] = '=';
    }
    return text;
}

// Decodes the groups before the last in a loop and the last one on its own, since only that one
// may carry padding.
std::optional<Bytes> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    if (text.empty()) {
        return Bytes();
    }
    // Looks only at the last two characters; the table catches the rest. "TQ=A" counts as unpadded
    // and "T===" as padded by two, and both then fail when a '=' is looked up as a digit.
    const std::size_t padding = text.back() != '=' ? 0 : text[text.size() - 2] == '=' ? 2 : 1;
    Bytes bytes(text.size() / 4 * 3 - padding);
    std::uint8_t* out = bytes.data();
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    // Every group but the last is four digits; a character outside the alphabet (padding
    // included) makes some value negative, which shows in the sign of their union.
    const std::size_t whole = text.size() - 4;
    for (std::size_t i = 0; i < whole; i += 4, out += 3) {
        const int a = kDecodeTable[in[i]];
        const int b = kDecodeTable[in[i + 1]];
        const int c = kDecodeTable[in[i + 2]];
        const int d = kDecodeTable[in[i + 3]];
        if ((a | b | c | d) < 0) {
            return std::nullopt;
        }
        const auto group = static_cast<std::uint32_t>((a << 18) | (b << 12) | (c << 6) | d);
        out[0] = static_cast<std::uint8_t>(group >> 16);
        out[1] = static_cast<std::uint8_t>(group >> 8);
        out[2] = static_cast<std::uint8_t>(group);
    }
    const std::size_t digits = 4 - padding;
    std::uint32_t group = 0;
    // Each padding position adds six zero bits, so the group is 24 bits wide in every case and its
    // bytes sit where they do in a full group.
    for (std::size_t j = 0; j < 4; ++j) {
        int value = 0;
        if (j < digits) {
            value = kDecodeTable[in[whole + j]];
            if (value < 0) {
                return std::nullopt;
            }
        }
        group = (group << 6) | static_cast<std::uint32_t>(value);
    }
    // Canonical text only: the bits of a partial group's last digit that carry no byte are
    // zero.
    if ((digits == 2 && (group & 0xFFFF) != 0) || (digits == 3 && (group & 0xFF) != 0)) {
        return std::nullopt;
    }
    // Two digits give one byte, three give two and four give three, which matches the size taken
    // from the padding above, so out stays inside the buffer.
    out[0] = static_cast<std::uint8_t>(group >> 16);
    if (digits >= 3) {
        out[1] = static_cast<std::uint8_t>(group >> 8);
    }
    if (digits == 4) {
        out[2] = static_cast<std::uint8_t>(group);
    }
    return bytes;
}

// Each stage has its own result: a key that cannot be imported is InvalidKey, a check that cannot
// be set up is Failure, and only the check itself gives Valid or Mismatch. The key is imported
// again on every call.
SignatureCheck VerifyRsaSha1(std::span<const std::uint8_t> message,
                             std::span<const std::uint8_t> signature, const RsaPublicKey& key) {
    const KeyPtr publicKey = MakeRsaPublicKey(key);
    if (!publicKey) {
        return Cleared(SignatureCheck::InvalidKey);
    }
    DigestContextPtr digest(EVP_MD_CTX_new());
    if (!digest ||
        EVP_DigestVerifyInit(digest.get(), nullptr, EVP_sha1(), nullptr, publicKey.get()) != 1) {
        return Cleared(SignatureCheck::Failure);
    }
    // Hashes the message and checks the signature in one call. No padding mode is set on the
    // context, so the library's default for RSA keys, PKCS#1 v1.5, applies.
    const int result = EVP_DigestVerify(digest.get(), signature.data(), signature.size(),
                                        message.data(), message.size());
    // Anything but 1 is a signature that does not check out: wrong, malformed or of another size.
    return Cleared(result == 1 ? SignatureCheck::Valid : SignatureCheck::Mismatch);
}

}  // namespace engine::crypto
