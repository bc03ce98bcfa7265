/*
 * Turns a lawn's tile states into compact text for a save and checks such text when it is read
 * back. Writing runs from ToJson through Encode, which packs, run-length codes and then
 * Base64-codes the states. Reading starts at ReadGrassRecord, which compares the tile count first
 * and then lets Decode undo the three stages. Nothing is shared between calls, but packing and
 * Decode must agree on the bit order.
 */
#include "house/lawn/GrassStates.h"

#include "engine/Crypto.h"

namespace game {

std::vector<std::uint8_t> PackGrassStates(const std::vector<std::uint8_t>& states) {
    // Adding 3 rounds up, so a partly filled last byte gets its place. States 1, 2, 3, 0, 2 need
    // (5 + 3) / 4 = 2 bytes: 1 + 8 + 48 + 0 = 57, then 2.
    std::vector<std::uint8_t> packed((states.size() + 3) / 4, 0);
    for (std::size_t i = 0; i < states.size(); ++i) {
        packed[i / 4] =
            static_cast<std::uint8_t>(packed[i / 4] | ((states[i] & 3u) << (2 * (i % 4))));
    }
    return packed;
}

std::vector<std::uint8_t> RunLengthCode(const std::vector<std::uint8_t>& packed) {
    std::vector<std::uint8_t> code;
    // The starting value is harmless because run is 0: a first byte of 255 just starts counting,
    // and any other byte writes no pair. 300 equal bytes give runs of 255 and 45.
    std::uint8_t current = 255;
    int run = 0;
    for (const std::uint8_t byte : packed) {
        if (byte == current && run < 255) {
            ++run;
            continue;
        }
        if (run > 0) {
            code.push_back(static_cast<std::uint8_t>(run));
            code.push_back(current);
        }
        current = byte;
        run = 1;
    }
    if (run > 0) {
        code.push_back(static_cast<std::uint8_t>(run));
        code.push_back(current);
    }
    return code;
}

std::string GrassStatesSaveModel::Encode(const std::vector<std::uint8_t>& states) {
    return engine::crypto::Base64Encode(RunLengthCode(PackGrassStates(states)));
}

std::optional<std::vector<std::uint8_t>> GrassStatesSaveModel::Decode(std::string_view text,
                                                                      std::size_t count) {
    if (count > kMaxGrassTiles) {
        return std::nullopt;
    }
    const std::optional<engine::crypto::Bytes> code = engine::crypto::Base64Decode(text);
    if (!code || code->size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> states;
    states.reserve(count);
    for (std::size_t pair = 0; pair + 1 < code->size() && states.size() < count; pair += 2) {
        const std::uint8_t run = (*code)[pair];
        const std::uint8_t value = (*code)[pair + 1];
        for (int n = 0; n < run && states.size() < count; ++n) {
            // Lowest bits come first, as packed. The size test also drops the last byte's padding:
            // with count 5, the second byte yields one state.
            for (int shift = 0; shift < 8 && states.size() < count; shift += 2) {
                states.push_back(static_cast<std::uint8_t>((value >> shift) & 3u));
            }
        }
    }
    if (states.size() < count) {
        return std::nullopt;
    }
    return states;
}

engine::Json GrassStatesSaveModel::ToJson() const {
    engine::Json json = engine::Json::object();
    if (States.empty()) {
        return json;
    }
    json["BytesCount"] = States.size();
    json["GrassStates"] = Encode(States);
    return json;
}

GrassRecordRead ReadGrassRecord(const engine::Json& node, std::size_t expectedCount) {
    GrassRecordRead read;
    if (!node.is_object() || !node.contains("GrassStates") || !node.contains("BytesCount")) {
        return read;
    }
    // Set before the checks, so each early return below reports damage.
    read.outcome = GrassRecordRead::Outcome::Damaged;
    const engine::Json& count = node["BytesCount"];
    const engine::Json& text = node["GrassStates"];
    if (!count.is_number_integer() || !text.is_string()) {
        read.problem = "\"BytesCount\" or \"GrassStates\" is of the wrong kind";
        return read;
    }
    // A negative count is ruled out before the cast, which would turn it into a huge positive
    // number.
    if (count.is_number_unsigned()
            ? count.get<std::uint64_t>() != expectedCount
            : count.get<std::int64_t>() < 0 ||
                  static_cast<std::uint64_t>(count.get<std::int64_t>()) != expectedCount) {
        read.problem =
            "it holds " + count.dump() + " tiles, the lawn has " + std::to_string(expectedCount);
        return read;
    }
    std::optional<std::vector<std::uint8_t>> states =
        GrassStatesSaveModel::Decode(text.get<std::string>(), expectedCount);
    if (!states) {
        read.problem =
            "its tile states can't be decoded to " + std::to_string(expectedCount) + " tiles";
        return read;
    }
    read.outcome = GrassRecordRead::Outcome::States;
    read.states = std::move(*states);
    return read;
}

}  // namespace game
