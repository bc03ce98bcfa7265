/*
 * Formats a utility's value and weight as a short bracketed suffix for text output.
 */
#include "world/ai/utility/UtilityDetail.h"

#include <charconv>
#include <cmath>

namespace game {

namespace {

// std::to_chars never consults the locale.
std::string Print(float value, int decimals) {
    char buffer[64];
    // Negative decimals select the shortest text that reads back as the same float.
    const auto result = decimals < 0 ? std::to_chars(buffer, buffer + sizeof buffer, value)
                                     : std::to_chars(buffer, buffer + sizeof buffer, value,
                                                     std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string FormatUtilityDetail(const Utility& utility) {
    // Drops further digits toward zero instead of rounding: 0.1239 gives 0.123.
    const float truncated = std::trunc(utility.Value() * 1000.0f) / 1000.0f;
    return " (" + Print(truncated, -1) + ";" + Print(utility.Weight(), 2) + ")";
}

}  // namespace game
