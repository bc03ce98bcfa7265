/*
 * Looks up optional values in a view's string-keyed parameters, where each value sits in a
 * std::any. Both readers share one lookup, so a null parameter set and a missing key give the same
 * empty result. The pointer form of any_cast yields null on a type mismatch instead of throwing.
 */
#include "ui/ViewRefs.h"

namespace game {

namespace {
const std::any* Find(const ViewParameters* params, std::string_view key) {
    if (params == nullptr) {
        return nullptr;
    }
    const auto it = params->find(key);
    return it != params->end() ? &it->second : nullptr;
}
}  // namespace

std::optional<int> ParamInt(const ViewParameters* params, std::string_view key) {
    const std::any* value = Find(params, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (const int* number = std::any_cast<int>(value)) {
        return *number;
    }
    if (const long* number = std::any_cast<long>(value)) {
        return static_cast<int>(*number);
    }
    return std::nullopt;
}

std::optional<std::string> ParamText(const ViewParameters* params, std::string_view key) {
    const std::any* value = Find(params, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (const std::string* text = std::any_cast<std::string>(value)) {
        return *text;
    }
    if (const char* const* text = std::any_cast<const char*>(value)) {
        // Building a std::string from a null pointer is undefined, so a stored null counts as no
        // text.
        return *text != nullptr ? std::optional<std::string>(*text) : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace game
