#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Json.h"

// The stored form of a lawn: one state per tile, packed four to a byte (tile i in bits
// 2 x (i mod 4) and up of byte i div 4, first tile lowest), run-length coded as pairs
// (run length 1..255, packed byte) and written as padded standard Base64.
//
// Decoding is bounded: it never produces more states than asked for, refuses a count above
// kMaxGrassTiles, text that is not strict Base64, and a coded sequence of odd length (a run
// length without its byte), so no stored text can make it allocate without limit.

namespace game {

namespace GrassTileState {
inline constexpr std::uint8_t InvalidTile = 0;  // No grass: off the lawn or under an object.
inline constexpr std::uint8_t CanGrowUp = 1;    // Bare ground the rake can sow.
inline constexpr std::uint8_t NormalGrass = 2;
inline constexpr std::uint8_t Overgrown = 3;
}  // namespace GrassTileState

// The largest lawn a record may describe (a square of about 1.6 km a side at 0.4 m tiles).
inline constexpr std::size_t kMaxGrassTiles = std::size_t{1} << 24;

// Four states per byte; the free high bits of the last byte are 0. States are taken mod 4.
std::vector<std::uint8_t> PackGrassStates(const std::vector<std::uint8_t>& states);
// Pairs (run length, byte); runs longer than 255 are split.
std::vector<std::uint8_t> RunLengthCode(const std::vector<std::uint8_t>& packed);

// A tile-state array in its stored form: "BytesCount" and "GrassStates".
class GrassStatesSaveModel {
public:
    GrassStatesSaveModel() = default;
    explicit GrassStatesSaveModel(std::vector<std::uint8_t> states) : States(std::move(states)) {}

    // The Base64 text of the run-length code of the packed states.
    static std::string Encode(const std::vector<std::uint8_t>& states);
    // count states from the text; nothing when the text is not strict Base64, its code has odd
    // length, count exceeds kMaxGrassTiles, or it holds fewer than count states. A longer
    // result is cut to count. Pairs of run length 0 add nothing.
    static std::optional<std::vector<std::uint8_t>> Decode(std::string_view text,
                                                           std::size_t count);

    // An object with "BytesCount" and "GrassStates" when there are states, else {}.
    engine::Json ToJson() const;

    std::vector<std::uint8_t> States;
};

// What reading a stored lawn record gave.
struct GrassRecordRead {
    enum class Outcome {
        Empty,    // {} or a record without both keys: no states.
        States,   // States holds exactly the expected count.
        Damaged,  // Keys of the wrong kind, a count that is not the expected one, or bad code.
    };
    Outcome outcome = Outcome::Empty;
    std::vector<std::uint8_t> states;
    std::string problem;  // For the log when Damaged.
};

// Reads a parsed record for a lawn of expectedCount tiles. The count is compared before any
// decoding, so a record written for another lawn is refused without work.
GrassRecordRead ReadGrassRecord(const engine::Json& node, std::size_t expectedCount);

}  // namespace game
