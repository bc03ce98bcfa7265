/*
 * Checks StoredValueCipher, which turns a text and a password into Base64 cipher text and back.
 * Most tests encrypt through one helper that supplies shared constants, then decrypt with the same
 * constants or compare with known records. Together they fix the stored format: zero padding to
 * 16-byte blocks, and output that depends only on text, password and constants.
 */
#include "core/save/StoredValueCipher.h"

#include <string>

#include <gtest/gtest.h>

namespace game {
namespace {

const CipherConstants kConstants{"0123456789abcdef", "fedcba9876543210", 1000};
constexpr const char* kPassword = "fourteen-chars";

std::string Encrypt(const std::string& text, const std::string& password = kPassword) {
    // value() throws on an empty result, so a failed encryption fails the test instead of being
    // compared.
    return StoredValueCipher::EncryptString(text, password, kConstants).value();
}

struct SizeCase {
    const char* name;
    std::size_t plainBytes;
    // Four characters for each started group of three padded bytes: 17 bytes pad to 32, which is
    // 11 groups or 44 characters. 2048 is already whole blocks and gains none, so 683 groups give
    // 2732.
    std::size_t cipherChars;
};

class CipherSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(CipherSizeTest, PadsToWholeBlocksAndRoundTrips) {
    const std::string text(GetParam().plainBytes, 'x');
    const std::string cipher = Encrypt(text);
    EXPECT_EQ(cipher.size(), GetParam().cipherChars);
    EXPECT_EQ(StoredValueCipher::DecryptString(cipher, kPassword, kConstants), text);
}

// 0 bytes: nothing; 16: one block (24 characters); 17: two blocks (44 characters).
INSTANTIATE_TEST_SUITE_P(Sizes, CipherSizeTest,
                         ::testing::Values(SizeCase{"Empty", 0, 0}, SizeCase{"OneByte", 1, 24},
                                           SizeCase{"OneBlock", 16, 24},
                                           SizeCase{"OneBlockAndAByte", 17, 44},
                                           SizeCase{"TwoBlocks", 32, 44},
                                           SizeCase{"TwoKilobytes", 2048, 2732}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(StoredValueCipherTest, NonAsciiTextComesBackUnchanged) {
    const std::string text = "{\"name\":\"Ærøskøbing – дом №5 家\"}";
    EXPECT_EQ(StoredValueCipher::DecryptString(Encrypt(text), kPassword, kConstants), text);
}

TEST(StoredValueCipherTest, SameTextAndPasswordGiveSameCipherText) {
    EXPECT_EQ(Encrypt("{\"money\":300}"), Encrypt("{\"money\":300}"));
    EXPECT_NE(Encrypt("{\"money\":300}"), Encrypt("{\"money\":300}", "another-passwd"));
}

// Computed outside the game (PBKDF2-HMAC-SHA1, AES-128-CBC over the zero-padded text, Base64):
// the records' bytes do not depend on the key being kept. The two passwords alternate, so a key
// kept for one password is never used for the other.
TEST(StoredValueCipherTest, KeptKeysGiveTheRecordsOfAFreshDerivation) {
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(Encrypt("{\"money\":300}"), "Gf3VIg66jCwH+a4FsqmM1e==");
        EXPECT_EQ(Encrypt("{\"money\":300}", "another-passwd"), "4GRrPoz+vTGlZDtvd0b4aO==");
        EXPECT_EQ(
            StoredValueCipher::DecryptString("Gf3VIg66jCwH+a4FsqmM1e==", kPassword, kConstants),
            "{\"money\":300}");
    }
    // Other constants under the same password derive their own key.
    const CipherConstants otherSalt{"fedcba9876543210", kConstants.initVector, 1000};
    // The initialisation vector is unchanged, so only the key derived from the other salt can make
    // the result differ.
    EXPECT_NE(StoredValueCipher::EncryptString("{\"money\":300}", kPassword, otherSalt).value(),
              "Gf3VIg66jCwH+a4FsqmM1e==");
}

TEST(StoredValueCipherTest, WrongPasswordGivesGarbageNotAFailure) {
    const auto text =
        StoredValueCipher::DecryptString(Encrypt("{\"a\":1}"), "wrong-password", kConstants);
    // Zero padding holds nothing to verify, so a wrong key still yields a text, and only its
    // contents show the mismatch.
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(*text, "{\"a\":1}");
}

TEST(StoredValueCipherTest, TrailingNulsArePadding) {
    // The explicit length keeps both NULs in the input; without it the string would end at "12"
    // and the test would prove nothing.
    EXPECT_EQ(
        StoredValueCipher::DecryptString(Encrypt(std::string("12\0\0", 4)), kPassword, kConstants),
        "12");
}

TEST(StoredValueCipherTest, RefusesWhatIsNotBase64OfWholeBlocks) {
    const std::string fifteenBytes = StoredValueCipher::ToBase64(std::vector<std::uint8_t>(15, 7));
    // In order: a length that is no multiple of four, characters outside the alphabet, a trailing
    // newline, padding in the middle, padding alone, then two valid Base64 texts that decode to 15
    // bytes, one short of a block.
    for (const std::string& bad :
         {std::string("abc"), std::string("!!!!"), std::string("QUJD\n"), std::string("QU=D"),
          std::string("===="), fifteenBytes, Encrypt("x").substr(0, 20)}) {
        EXPECT_FALSE(StoredValueCipher::DecryptString(bad, kPassword, kConstants).has_value())
            << bad;
    }
}

TEST(StoredValueCipherTest, Base64HandlesPadding) {
    // Lengths 0 to 4 reach every padding form: "a" needs two '=', "ab" one and "abc" none.
    for (const std::string text : {"", "a", "ab", "abc", "abcd"}) {
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        EXPECT_EQ(StoredValueCipher::FromBase64(StoredValueCipher::ToBase64(bytes)), text);
    }
    EXPECT_EQ(StoredValueCipher::ToBase64(std::vector<std::uint8_t>{'a', 'b'}), "YWI=");
}

}  // namespace
}  // namespace game
