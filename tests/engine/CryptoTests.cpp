/*
 * Checks key derivation, Base64, AES-128-CBC and RSA-SHA1 verification against published or
 * precomputed vectors, then against edge cases built from the same data. Hex literals become Bytes
 * before each call, so inputs and expected results stay readable. The derivation, Base64 and AES
 * calls report refusal as an empty optional. That never equals a Bytes value, not even an empty
 * one, so one EXPECT_EQ checks both that a call succeeded and what it gave. The instantiated
 * suites carry a prefix, as in Rfc6070/Pbkdf2Test, which keeps them apart from the plain tests of
 * the same name.
 */
#include "engine/Crypto.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace engine::crypto {
namespace {

// Reads two digits at a time, so "0c60" gives 0x0c and 0x60. An odd last digit is dropped, and
// std::stoi throws if a pair doesn't start with a number.
Bytes FromHex(std::string_view hex) {
    Bytes bytes;
    // Written as i + 1 < size() because size() - 1 would wrap around for empty text.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

// Copies the viewed bytes into an owning vector, which can then be compared with a decoded result.
Bytes BytesOf(std::string_view text) {
    const auto span = AsBytes(text);
    return {span.begin(), span.end()};
}

// RFC 6070 (the 16,777,216-round case is left out for time).
struct Pbkdf2Case {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters, digits or underscores.
    const char* name;
    // A std::string and not a char pointer, because one case has a zero byte in the middle of its
    // password and salt.
    std::string password;
    std::string salt;
    int iterations;
    // Its length also sets how long a key is asked for: 40 digits ask for 20 bytes.
    const char* keyHex;
};

class Pbkdf2Test : public ::testing::TestWithParam<Pbkdf2Case> {};

// Derives each key directly and through the keeping variant, both against the same published
// bytes.
TEST_P(Pbkdf2Test, DerivesThePublishedKey) {
    const Pbkdf2Case& c = GetParam();
    const Bytes expected = FromHex(c.keyHex);
    EXPECT_EQ(Pbkdf2HmacSha1(AsBytes(c.password), AsBytes(c.salt), c.iterations, expected.size()),
              expected);
    // Derived on first use and kept: the second call answers from what was kept.
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(
            KeptPbkdf2HmacSha1(AsBytes(c.password), AsBytes(c.salt), c.iterations, expected.size()),
            expected);
    }
}

// SHA-1 gives 20 bytes per block, so the 25-byte key of LongInputs needs a second block and the
// 16-byte key of EmbeddedNuls is a cut first one. The explicit lengths 9 and 5 matter there:
// without them the strings would end at the zero byte, as "pass" and "sa".
INSTANTIATE_TEST_SUITE_P(
    Rfc6070, Pbkdf2Test,
    ::testing::Values(
        Pbkdf2Case{"OneRound", "password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        Pbkdf2Case{"TwoRounds", "password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
        Pbkdf2Case{"ManyRounds", "password", "salt", 4096,
                   "4b007901b765489abead49d926f721d065a429c1"},
        Pbkdf2Case{"LongInputs", "passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt",
                   4096, "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        Pbkdf2Case{"EmbeddedNuls", std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096,
                   "56fa6aa75548099dcc37d7f03425e0c3"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Each call has one bad number and one good one, so neither refusal can hide behind the other.
TEST(Pbkdf2Test, RefusesZeroRoundsOrLength) {
    EXPECT_FALSE(Pbkdf2HmacSha1(AsBytes("password"), AsBytes("salt"), 0, 16).has_value());
    EXPECT_FALSE(Pbkdf2HmacSha1(AsBytes("password"), AsBytes("salt"), 1, 0).has_value());
}

TEST(Pbkdf2Test, KeptKeysAreKeptPerInputs) {
    // The same bytes split differently between password and salt, or another round count or
    // length, are other keys.
    const auto kept = [](std::string_view password, std::string_view salt, int rounds,
                         std::size_t length) {
        return KeptPbkdf2HmacSha1(AsBytes(password), AsBytes(salt), rounds, length);
    };
    // The reference: the same inputs through the function that the first test holds to the
    // published keys.
    const auto fresh = [](std::string_view password, std::string_view salt, int rounds,
                          std::size_t length) {
        return Pbkdf2HmacSha1(AsBytes(password), AsBytes(salt), rounds, length);
    };
    // The first pass can fill the store and the second reads it with all four neighbours present.
    // "ab" + "c" and "a" + "bc" both join to "abc", so a lookup by the joined bytes alone would
    // return the wrong key here.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(kept("ab", "c", 3, 16), fresh("ab", "c", 3, 16));
        EXPECT_EQ(kept("a", "bc", 3, 16), fresh("a", "bc", 3, 16));
        EXPECT_EQ(kept("a", "bc", 4, 16), fresh("a", "bc", 4, 16));
        EXPECT_EQ(kept("a", "bc", 4, 20), fresh("a", "bc", 4, 20));
    }
    EXPECT_NE(kept("ab", "c", 3, 16), kept("a", "bc", 3, 16));
    // The refusal of zero rounds must hold through the keeping variant too.
    EXPECT_FALSE(kept("a", "bc", 0, 16).has_value());
    // Past the kept ones, keys are still right, only derived again.
    for (std::size_t i = 0; i < kMaxKeptKeys + 8; ++i) {
        // A new password for each i makes each a new key, and the 8 extra ones go past the limit
        // whatever its value.
        const std::string password = "password-" + std::to_string(i);
        EXPECT_EQ(kept(password, "salt", 2, 16), fresh(password, "salt", 2, 16)) << i;
        EXPECT_EQ(kept(password, "salt", 2, 16), fresh(password, "salt", 2, 16)) << i;
    }
}

// RFC 4648 section 10.
struct Base64Case {
    const char* name;
    // Read up to its terminating zero, so a case can't contain a zero byte; the round trip of all
    // byte values covers that one.
    const char* bytes;
    const char* text;
};

class Base64Test : public ::testing::TestWithParam<Base64Case> {};

// For the Empty case the decoder must return a present but empty result, not a refusal.
TEST_P(Base64Test, EncodesAndDecodesThePublishedText) {
    const Base64Case& c = GetParam();
    EXPECT_EQ(Base64Encode(AsBytes(c.bytes)), c.text);
    EXPECT_EQ(Base64Decode(c.text), BytesOf(c.bytes));
}

INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64Test,
                         ::testing::Values(Base64Case{"Empty", "", ""},
                                           Base64Case{"OneByte", "f", "Zg=="},
                                           Base64Case{"TwoBytes", "fo", "Zm8="},
                                           Base64Case{"ThreeBytes", "foo", "Zm9v"},
                                           Base64Case{"FourBytes", "foob", "Zm9vYg=="},
                                           Base64Case{"FiveBytes", "fooba", "Zm9vYmE="},
                                           Base64Case{"SixBytes", "foobar", "Zm9vYmFy"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// 256 bytes are 85 groups of three and one byte over, so the text also ends in "==" padding.
TEST(Base64Test, EveryByteValueRoundTrips) {
    Bytes bytes;
    for (int i = 0; i < 256; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(255 - i));
    }
    EXPECT_EQ(Base64Decode(Base64Encode(bytes)), bytes);
}

// The list covers wrong lengths, white space, surplus or misplaced padding, the URL alphabet's '-'
// and '_', and a byte outside ASCII. "Zh==" and "Zm9=" fail for their unused bits: 'g' is 32
// (100000) and leaves four zero bits, while 'h' is 33 (100001) and leaves a one.
TEST(Base64Test, DecodingRefusesAnythingButCanonicalText) {
    for (const char* bad :
         {"Zg=", "Zm9", "Zm9v\n", " Zm9v", "Zm 9", "Zm9v====", "Z===", "====", "Zg=a",
          "Z=g=", "Zg==Zm9v", "Zm9-", "Zm9_", "Zh==", "Zm9=", "Zm8\x80"}) {
        EXPECT_FALSE(Base64Decode(bad).has_value()) << '"' << bad << '"';
    }
    // A bad character in any position of a long text, not only in its last group.
    const std::string good = Base64Encode(Bytes(300, 0xA5));
    // 300 bytes encode to exactly 400 characters without padding, so '=' is wrong wherever it
    // lands. The last index, 399, is odd and gets '*'.
    for (std::size_t i = 0; i < good.size(); ++i) {
        std::string bad = good;
        bad[i] = i % 2 == 0 ? '=' : '*';
        EXPECT_FALSE(Base64Decode(bad).has_value()) << i;
    }
}

// NIST SP 800-38A, F.2.1 and F.2.2 (CBC-AES128).
constexpr const char* kNistKey = "2b7e151628aed2a6abf7158809cf4f3c";
constexpr const char* kNistInitVector = "000102030405060708090a0b0c0d0e0f";
// Four whole 16-byte blocks, so it can be encrypted without padding and cut into shorter parts.
constexpr const char* kNistPlain =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
constexpr const char* kNistCipher =
    "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
    "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7";

// Each direction is compared with published bytes, since a round trip alone would also pass if
// both directions shared the same mistake.
TEST(Aes128CbcTest, MatchesThePublishedVectorsUnpadded) {
    const Bytes key = FromHex(kNistKey);
    const Bytes initVector = FromHex(kNistInitVector);
    EXPECT_EQ(Aes128CbcEncrypt(FromHex(kNistPlain), key, initVector, Padding::None),
              FromHex(kNistCipher));
    EXPECT_EQ(Aes128CbcDecrypt(FromHex(kNistCipher), key, initVector, Padding::None),
              FromHex(kNistPlain));
}

// Encrypting with Padding::Zeros must equal filling by hand and encrypting with Padding::None.
TEST(Aes128CbcTest, ZerosFillOnlyAPartialLastBlock) {
    const Bytes key = FromHex(kNistKey);
    const Bytes initVector = FromHex(kNistInitVector);
    const Bytes plain = FromHex(kNistPlain);
    for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 64u}) {
        const Bytes part(plain.begin(), plain.begin() + static_cast<long>(size));
        Bytes filled = part;
        // Rounds up to whole blocks: 17 becomes (17 + 15) / 16 * 16 = 32, while 0, 16, 32 and 64
        // stay as they are.
        filled.resize((size + kAesBlockSize - 1) / kAesBlockSize * kAesBlockSize, 0);
        EXPECT_EQ(Aes128CbcEncrypt(part, key, initVector, Padding::Zeros),
                  Aes128CbcEncrypt(filled, key, initVector, Padding::None))
            << size;
    }
    // This text ends in 0x10, so it must come back whole.
    EXPECT_EQ(Aes128CbcDecrypt(FromHex(kNistCipher), key, initVector, Padding::Zeros),
              FromHex(kNistPlain));
    EXPECT_FALSE(Aes128CbcDecrypt(Bytes(17, 0), key, initVector, Padding::Zeros).has_value());
}

// Leaves out the padding argument, so it also fixes PKCS#7 as the default.
TEST(Aes128CbcTest, Pkcs7AddsAWholeBlockToWholeBlocksAndRoundTrips) {
    const Bytes key = FromHex(kNistKey);
    const Bytes initVector = FromHex(kNistInitVector);
    const Bytes plain = FromHex(kNistPlain);
    const auto cipher = Aes128CbcEncrypt(plain, key, initVector);
    ASSERT_TRUE(cipher.has_value());
    // The unpadded blocks come first; the padding block follows.
    ASSERT_EQ(cipher->size(), plain.size() + kAesBlockSize);
    // In CBC a block depends only on itself and those before it, so the extra padding block can't
    // change the first 64 bytes.
    EXPECT_EQ(Bytes(cipher->begin(), cipher->begin() + static_cast<long>(plain.size())),
              FromHex(kNistCipher));
    EXPECT_EQ(Aes128CbcDecrypt(*cipher, key, initVector), plain);

    for (std::size_t size : {0u, 1u, 15u, 17u}) {
        const Bytes part(plain.begin(), plain.begin() + static_cast<long>(size));
        const auto sealed = Aes128CbcEncrypt(part, key, initVector);
        ASSERT_TRUE(sealed.has_value());
        // PKCS#7 adds at least one byte, so 0 and 15 bytes give one block and 17 give two.
        EXPECT_EQ(sealed->size(), (size / kAesBlockSize + 1) * kAesBlockSize) << size;
        EXPECT_EQ(Aes128CbcDecrypt(*sealed, key, initVector), part) << size;
    }
}

TEST(Aes128CbcTest, BadPaddingOrSizesAreFailuresNotOutput) {
    const Bytes key = FromHex(kNistKey);
    const Bytes initVector = FromHex(kNistInitVector);
    // The NIST blocks end in no valid PKCS#7 padding.
    EXPECT_FALSE(Aes128CbcDecrypt(FromHex(kNistCipher), key, initVector).has_value());
    // Padded output holds at least one block, so empty input can't be a result of encryption.
    EXPECT_FALSE(Aes128CbcDecrypt(Bytes(), key, initVector).has_value());
    EXPECT_FALSE(Aes128CbcDecrypt(Bytes(17, 1), key, initVector).has_value());
    EXPECT_FALSE(Aes128CbcEncrypt(Bytes(15, 1), key, initVector, Padding::None).has_value());
    EXPECT_FALSE(Aes128CbcDecrypt(Bytes(15, 1), key, initVector, Padding::None).has_value());
    // The data is one whole block here and in the next check, which leaves the 15-byte key or the
    // 17-byte vector as the only reason to refuse.
    EXPECT_FALSE(Aes128CbcEncrypt(Bytes(16, 1), Bytes(15, 1), initVector).has_value());
    EXPECT_FALSE(Aes128CbcEncrypt(Bytes(16, 1), key, Bytes(17, 1)).has_value());
}

// The inputs are fixed, so the outcome is the same on each run. Other values could by chance
// decrypt to a block ending in 0x01, which is valid padding, so changing the message, key or
// vector can change the result.
TEST(Aes128CbcTest, AWrongKeyFailsThePaddingCheck) {
    const Bytes initVector = FromHex(kNistInitVector);
    const auto cipher = Aes128CbcEncrypt(AsBytes("{\"money\":300}"), FromHex(kNistKey), initVector);
    ASSERT_TRUE(cipher.has_value());
    Bytes wrongKey = FromHex(kNistKey);
    wrongKey[0] ^= 1;
    EXPECT_FALSE(Aes128CbcDecrypt(*cipher, wrongKey, initVector).has_value());
}

// A 1024-bit key (e = 65537) and the signature of kSignedMessage made once with its private half
// (openssl dgst -sha1 -sign): the platform only verifies.
constexpr std::string_view kSignedMessage = "The stored catalogue, signed.";
constexpr const char* kModulus =
    "d2b4acc93af819e80f3ae0c8690be44ba3e308f0f7880c5bd3006771db7ba80c8ddafb73bad68f939a2f8183419e"
    "bd4ab93ae146d6a0dbefac7e08675a3fa0a1815ed2d0ac2a061eb0e06a57b6df6ee2d063d73c7eda08ad74939296"
    "a1c45c26608697af2d4814cc417582eac8aed5dbcd1c1be787230b85cbe18fb609582413";
constexpr const char* kSignature =
    "8b491102bd9c5b7502f71c405d1be608557fa4cad877dac08da8abf0aea558b6c3b6c6bbe6dda3a98c4de55a91e2"
    "91587ce4477305f05fe5bcb92faf46925db6fbd68453a43665cc4ede603dcde6d4d20379c4b722de8d1fe3f5005e"
    "2690c5215e22a7ba5cfeae2519f0a9d6934b324606d055fc64fd3c8312bc1bd81f66642e";

// Built on the first call and shared as const; a test that needs another key changes a copy. The
// exponent bytes 01 00 01 are 65537, highest byte first.
const RsaPublicKey& TestKey() {
    static const RsaPublicKey key{FromHex(kModulus), FromHex("010001")};
    return key;
}

TEST(RsaSha1Test, TheSignedMessageVerifies) {
    EXPECT_EQ(VerifyRsaSha1(AsBytes(kSignedMessage), FromHex(kSignature), TestKey()),
              SignatureCheck::Valid);
}

TEST(RsaSha1Test, ATamperedMessageOrSignatureIsAMismatch) {
    std::string message(kSignedMessage);
    // Swaps the final '.' for '!', so the length stays the same and only the digest differs.
    message.back() = '!';
    EXPECT_EQ(VerifyRsaSha1(AsBytes(message), FromHex(kSignature), TestKey()),
              SignatureCheck::Mismatch);

    Bytes signature = FromHex(kSignature);
    signature[40] ^= 0x10;
    EXPECT_EQ(VerifyRsaSha1(AsBytes(kSignedMessage), signature, TestKey()),
              SignatureCheck::Mismatch);
    // Shortens the already altered signature to 127 bytes. A wrong length, like the empty
    // signature after it, counts as a mismatch and not as a key error.
    signature.pop_back();
    EXPECT_EQ(VerifyRsaSha1(AsBytes(kSignedMessage), signature, TestKey()),
              SignatureCheck::Mismatch);
    EXPECT_EQ(VerifyRsaSha1(AsBytes(kSignedMessage), Bytes(), TestKey()), SignatureCheck::Mismatch);

    RsaPublicKey otherKey = TestKey();
    // Turns the last byte from 0x13 into 0x11. The modulus stays odd and keeps its length, so the
    // answer is still Mismatch and not InvalidKey.
    otherKey.modulus.back() ^= 2;
    EXPECT_EQ(VerifyRsaSha1(AsBytes(kSignedMessage), FromHex(kSignature), otherKey),
              SignatureCheck::Mismatch);
}

// Message and signature are the matching pair, so only the empty modulus or exponent can cause the
// result.
TEST(RsaSha1Test, MissingNumbersAreAnInvalidKey) {
    EXPECT_EQ(VerifyRsaSha1(AsBytes(kSignedMessage), FromHex(kSignature),
                            RsaPublicKey{Bytes(), FromHex("010001")}),
              SignatureCheck::InvalidKey);
    EXPECT_EQ(VerifyRsaSha1(AsBytes(kSignedMessage), FromHex(kSignature),
                            RsaPublicKey{FromHex(kModulus), Bytes()}),
              SignatureCheck::InvalidKey);
}

}  // namespace
}  // namespace engine::crypto
