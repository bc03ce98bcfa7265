#pragma once

#include <string>

#include "core/ai/ResponseCurves.h"

namespace game {

// " (value;weight)": the value truncated to three decimals in the shortest form, the weight with
// exactly two decimals, both with a decimal point whatever the language: " (0.123;0.50)".
std::string FormatUtilityDetail(const Utility& utility);

}  // namespace game
