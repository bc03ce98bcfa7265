/*
 * Covers small helpers on their own: masked integers, bit flags, a countdown timer and signature
 * checking. Two of them touch global state, the masking key and the log sink, so their fixtures
 * set it before each test and put it back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/save/SignatureVerifier.h"
#include "core/util/Helpers.h"
#include "core/util/MaskedInt.h"
#include "engine/Log.h"

using namespace game;

namespace {

// The key is shared by all masked values, so it is fixed at 37 for predictable text and reset to
// the default for later tests.
class MaskedIntTest : public ::testing::Test {
protected:
    void SetUp() override { MaskedIntKey::Set(37); }
    void TearDown() override { MaskedIntKey::Set(MaskedIntKey::kDefault); }
};

// Reading a fresh value stores a masked zero: the text goes from empty to 0 + 37 = "37". Setting
// 250 gives 250 + 37 = "287".
TEST_F(MaskedIntTest, NewReadsZeroAndKeepsOnlyTheMaskedText) {
    MaskedInt value;
    EXPECT_EQ(value.MaskedText(), "");
    EXPECT_EQ(value.Value(), 0);
    EXPECT_EQ(value.MaskedText(), "37");
    value.SetValue(250);
    EXPECT_EQ(value.Value(), 250);
    EXPECT_EQ(value.MaskedText(), "287");
}

TEST_F(MaskedIntTest, ValuesAcrossTheKeyRoundTrip) {
    for (int key : {4, 50, 101}) {
        MaskedIntKey::Set(key);
        // Includes values around the key and both int limits, where adding the key no longer fits
        // in an int.
        for (int v : {0, 1, -1, -key, key, -250, 1000000, std::numeric_limits<int>::max(),
                      std::numeric_limits<int>::min()}) {
            const MaskedInt masked(v);
            EXPECT_EQ(masked.Value(), v) << "key " << key;
        }
    }
}

struct FlagCase {
    const char* name;
    int value;
    int flag;
    bool has;
};

class FlagsHelperTest : public ::testing::TestWithParam<FlagCase> {};

// Interaction flags match when a tool and an object share any bit, not all of them.
TEST_P(FlagsHelperTest, HasFlagMeansAnyCommonBit) {
    EXPECT_EQ(FlagsHelper::HasFlag(GetParam().value, GetParam().flag), GetParam().has);
}

// 6 and 3 share bit 2, while 4 and 3 share none. In the sign-bit case the common bits form a
// negative int, so a "greater than zero" test would miss the match.
INSTANTIATE_TEST_SUITE_P(Bits, FlagsHelperTest,
                         ::testing::Values(FlagCase{"AllBitsShared", 6, 6, true},
                                           FlagCase{"OneOfTwoBitsShared", 6, 3, true},
                                           FlagCase{"NoBitShared", 4, 3, false},
                                           FlagCase{"NoFlag", 7, 0, false},
                                           FlagCase{"SignBit", -1, 1 << 31, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Adding 1 twice leaves 5, where plain addition would give 6. Removing 4 | 8 clears the 4 and
// ignores the 8 that was not set.
TEST(FlagsHelperEdit, AddingAndRemovingTouchesOnlyThoseBits) {
    int flags = 4;
    FlagsHelper::AddFlag(flags, 1);
    FlagsHelper::AddFlag(flags, 1);
    EXPECT_EQ(flags, 5);
    FlagsHelper::RemoveFlag(flags, 4 | 8);
    EXPECT_EQ(flags, 1);
}

TEST(CountdownTimerTest, FiresOnceWhenTimeIsUpAndAgainAfterReset) {
    int fired = 0;
    CountdownTimer timer(1.0f, [&] { ++fired; });
    timer.Tick(0.4f);
    timer.Tick(0.4f);
    EXPECT_EQ(fired, 0);
    // The sum passes 1.0 here (0.8, then 1.2). The timer fires once and stops, so the 5-second
    // tick below has no effect until Reset().
    timer.Tick(0.4f);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer.IsRunning());
    timer.Tick(5.0f);
    EXPECT_EQ(fired, 1);
    timer.Reset();
    EXPECT_FLOAT_EQ(timer.Progress(), 1.0f);
    timer.Tick(1.0f);
    EXPECT_EQ(fired, 2);
    // A zero duration makes Progress() NaN, so callers must allow for that.
    EXPECT_TRUE(std::isnan(CountdownTimer(0.0f, nullptr).Progress()));
}

// A 1024-bit test key and the signature of "renovation" made with its private half
// (openssl dgst -sha1 -sign).
constexpr const char* kPublicKeyXml =
    "<RSAKeyValue><Modulus>2+11g51atC7Bz/ntz/1EixxeOwX8dxMOfkocY+EtYStgSv0TR9igDwBHfmW0uR/"
    "LJj5VmrPL5M2r/"
    "3tOH4SJpJMolaZr2YdqneFofY4KL1Idd8EIAeqKvRmj3rKhQtde+DrjT3+ikp8Pga5cqPV+elfE7gc7+"
    "R2LOKqH8GcCXxk=</Modulus><Exponent>AQAB</Exponent></RSAKeyValue>";
constexpr const char* kSignature =
    "Dd2uJWATrOHfuY5H3HH99NPHLjYF/2kSJPOYNkP3eW6hw4V+AgCrSCSCGnN3st1ze9KdyG/"
    "0iyBOWgPXGJJcbPbPDeTyTwj/v+0YYSlWviyvebdLtVNMl892hxGoN7ply/"
    "F+8+UtF7+pSbPPHnfDiXJ0oxwGQgeLuAF5UtXGc5Q=";

class SignatureVerifierTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetSinkEnabled(false); }
    void TearDown() override { engine::Log::SetSinkEnabled(true); }
};

TEST_F(SignatureVerifierTest, AcceptsTheValidSignatureOnly) {
    EXPECT_TRUE(SignatureVerifier::Verify("renovation", kSignature, kPublicKeyXml));
    EXPECT_FALSE(SignatureVerifier::Verify("renovation!", kSignature, kPublicKeyXml));
}

// Malformed signature text, a key without its fields and an empty key all end in false instead of
// an exception.
TEST_F(SignatureVerifierTest, BadInputGivesFalse) {
    EXPECT_FALSE(SignatureVerifier::Verify("renovation", "not base64!", kPublicKeyXml));
    EXPECT_FALSE(SignatureVerifier::Verify("renovation", kSignature, "<RSAKeyValue/>"));
    EXPECT_FALSE(SignatureVerifier::Verify("renovation", kSignature, ""));
}

}  // namespace
