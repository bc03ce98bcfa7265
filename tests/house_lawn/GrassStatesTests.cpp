// The stored form of the lawn's tile states: packing, run-length code, Base64, and the bounded
// decoder that every stored text goes through.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/Crypto.h"
#include "engine/Json.h"
#include "house/lawn/GrassStates.h"

namespace game::test {
namespace {

using States = std::vector<std::uint8_t>;
using engine::crypto::Base64Decode;
using engine::crypto::Base64Encode;

TEST(GrassStates, FiveTilesPackAndCodeAsTheFormatSays) {
    // Each tile takes two bits. Four 3s fill the first byte, 3 + 12 + 48 + 192 = 255, and the
    // fifth tile starts the second byte with 2. The run-length code is pairs of length and byte,
    // so two single bytes become 1, 255, 1, 2.
    const States states{3, 3, 3, 3, 2};
    EXPECT_EQ(PackGrassStates(states), (States{255, 2}));
    EXPECT_EQ(RunLengthCode(PackGrassStates(states)), (States{1, 255, 1, 2}));
    EXPECT_EQ(GrassStatesSaveModel::Encode(states), Base64Encode(States{1, 255, 1, 2}));
    // First tile in the lowest bits; the free high bits of the last byte stay 0.
    EXPECT_EQ(PackGrassStates({1, 2, 3}), (States{0b111001}));
}

TEST(GrassStates, FourThousandNinetySevenOvergrownTilesSplitTheLongRun) {
    // 4097 is 4 x 1024 + 1, so 1024 bytes of 255 are followed by one byte that holds a single
    // tile. A run length is one byte and stops at 255: 1024 = 4 x 255 + 4 gives four full pairs,
    // then 4, 255, then 1, 3 for the last tile.
    const States states(4097, GrassTileState::Overgrown);
    const States packed = PackGrassStates(states);
    ASSERT_EQ(packed.size(), 1025u);
    EXPECT_EQ(packed[1023], 255);
    EXPECT_EQ(packed[1024], 3);
    EXPECT_EQ(RunLengthCode(packed),
              (States{255, 255, 255, 255, 255, 255, 255, 255, 4, 255, 1, 3}));

    const engine::Json json = GrassStatesSaveModel(states).ToJson();
    // Despite its key the count is in tiles, not bytes: the packed form here has 1025 bytes and
    // the coded one 12.
    EXPECT_EQ(json["BytesCount"], 4097);
    const GrassRecordRead read = ReadGrassRecord(json, 4097);
    ASSERT_EQ(read.outcome, GrassRecordRead::Outcome::States);
    EXPECT_EQ(read.states, states);
}

TEST(GrassStates, MixedLawnsSurviveTheRoundTrip) {
    std::mt19937 random(7);
    // The counts sit at the edges of the form: 3, 4 and 5 around one full byte, 1020 tiles for 255
    // bytes, the longest run one pair can hold, and 1021 for a byte more.
    for (const std::size_t count : {1u, 3u, 4u, 5u, 255u * 4u, 255u * 4u + 1u, 5000u}) {
        States states(count);
        for (std::uint8_t& state : states) {
            // Long runs and single changes both.
            state = static_cast<std::uint8_t>(random() % 7 < 5 ? 3 : random() % 4);
        }
        const std::optional<States> decoded =
            GrassStatesSaveModel::Decode(GrassStatesSaveModel::Encode(states), count);
        ASSERT_TRUE(decoded) << count;
        EXPECT_EQ(*decoded, states) << count;
    }
}

TEST(GrassStates, AnEmptyLawnWritesAnEmptyObjectAndReadsAsNoRecord) {
    EXPECT_EQ(GrassStatesSaveModel().ToJson().dump(), "{}");
    // A record with a count but no states reads the same as an empty object, even when the count
    // fits the lawn; neither is called damaged.
    EXPECT_EQ(ReadGrassRecord(engine::Json::object(), 12).outcome, GrassRecordRead::Outcome::Empty);
    EXPECT_EQ(ReadGrassRecord(engine::Json::parse(R"({"BytesCount": 4})"), 4).outcome,
              GrassRecordRead::Outcome::Empty);
}

struct DecodeCase {
    const char* name;
    std::string text;
    std::size_t count;
    // No value here means the text must be refused. An empty list is a success, the right answer
    // when no tiles are asked for.
    std::optional<States> expected;
};

TEST(GrassStates, TheDecoderRefusesWhatNoGameWroteAndNeverGoesPastTheCount) {
    // Decodes to the bytes 255 and 2, eight states: 3, 3, 3, 3, 2, 0, 0, 0. Six asked takes one of
    // the filling zeros as a tile; nine is one more than there is. An odd length is refused even
    // where the whole pairs before it would give enough states.
    const std::string twoRuns = Base64Encode(States{1, 255, 1, 2});
    const DecodeCase cases[] = {
        {"exact", twoRuns, 5, States{3, 3, 3, 3, 2}},
        {"longer result is cut", twoRuns, 6, States{3, 3, 3, 3, 2, 0}},
        {"cut inside a byte", twoRuns, 2, States{3, 3}},
        {"fewer states than asked", twoRuns, 9, std::nullopt},
        {"odd length: a run without its byte", Base64Encode(States{1, 255, 1}), 4, std::nullopt},
        {"runs of length 0 add nothing", Base64Encode(States{0, 7, 1, 255}), 4, States{3, 3, 3, 3}},
        {"not Base64", "@@@@", 4, std::nullopt},
        {"Base64 without padding", "AQ", 4, std::nullopt},
        {"empty text, no tiles", "", 0, States{}},
        {"empty text, tiles asked", "", 1, std::nullopt},
        {"count past the largest lawn", twoRuns, kMaxGrassTiles + 1, std::nullopt},
        // 255 x 4 states per pair: the count bounds the work, not the text.
        {"huge runs stop at the count", Base64Encode(States(2000, 255)), 10, States(10, 3)},
    };
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(GrassStatesSaveModel::Decode(c.text, c.count), c.expected) << c.name;
    }
}

TEST(GrassStates, RecordsOfTheWrongShapeOrAnotherLawnAreDamaged) {
    // Eight tiles of 2 pack into two bytes of 170, coded as the single pair 2, 170. The cases
    // below are all read for a lawn of eight tiles.
    const std::string good = GrassStatesSaveModel::Encode(States(8, 2));
    const std::string cases[][2] = {
        {"count of another lawn", R"({"BytesCount": 9, "GrassStates": ")" + good + R"("})"},
        {"negative count", R"({"BytesCount": -8, "GrassStates": ")" + good + R"("})"},
        {"count as text", R"({"BytesCount": "8", "GrassStates": ")" + good + R"("})"},
        {"count as a fraction", R"({"BytesCount": 8.5, "GrassStates": ")" + good + R"("})"},
        {"states as a number", R"({"BytesCount": 8, "GrassStates": 12})"},
        {"states that don't decode", R"({"BytesCount": 8, "GrassStates": "A"})"},
        {"states too short", R"({"BytesCount": 8, "GrassStates": ")" +
                                 GrassStatesSaveModel::Encode(States(4, 2)) + R"("})"},
    };
    for (const auto& [name, text] : cases) {
        const GrassRecordRead read = ReadGrassRecord(engine::Json::parse(text), 8);
        // A damaged record must come with a reason and without states, so half-decoded tiles can't
        // reach the caller.
        EXPECT_EQ(read.outcome, GrassRecordRead::Outcome::Damaged) << name;
        EXPECT_FALSE(read.problem.empty()) << name;
        EXPECT_TRUE(read.states.empty()) << name;
    }
    // The same states text with the right count is accepted, so the count cases above fail by
    // their count alone.
    const GrassRecordRead read = ReadGrassRecord(
        engine::Json::parse(R"({"BytesCount": 8, "GrassStates": ")" + good + R"("})"), 8);
    EXPECT_EQ(read.outcome, GrassRecordRead::Outcome::States);
    EXPECT_EQ(read.states, States(8, 2));
}

// Random byte strings, as Base64 texts and as raw texts, through the decoder: every answer is
// either nothing or exactly the count asked for (ASan and UBSan watch the reads).
TEST(GrassStates, TenThousandRandomRecordsNeverCrashOrOverrun) {
    std::mt19937 random(20261230);
    for (int i = 0; i < 10000; ++i) {
        States bytes(random() % 64);
        for (std::uint8_t& byte : bytes) {
            byte = static_cast<std::uint8_t>(random());
        }
        const std::size_t count = random() % 2000;
        const std::string raw(bytes.begin(), bytes.end());
        // The encoded bytes get past the Base64 step and exercise the run-length code; the raw
        // ones put arbitrary characters into the Base64 step itself.
        for (const std::string& text : {Base64Encode(bytes), raw}) {
            const std::optional<States> decoded = GrassStatesSaveModel::Decode(text, count);
            if (decoded) {
                ASSERT_EQ(decoded->size(), count);
                for (const std::uint8_t state : *decoded) {
                    ASSERT_LE(state, 3);
                }
            }
        }
    }
}

}  // namespace
}  // namespace game::test
