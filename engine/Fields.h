#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Math.h"

// Readers for the fields that scene and blueprint files give components: an absent field
// leaves the value alone, a field of the wrong kind is logged and leaves it alone too.
namespace engine::fields {

namespace detail {
// Whether a number converts to the integer type T without leaving its range (a fraction is
// truncated toward zero).
template <class T>
bool FitsInteger(const Json& number) {
    if (number.is_number_unsigned()) {
        return std::in_range<T>(number.get<std::uint64_t>());
    }
    if (number.is_number_integer()) {
        return std::in_range<T>(number.get<std::int64_t>());
    }
    const double real = number.get<double>();
    const double limit = std::ldexp(1.0, std::numeric_limits<T>::digits);
    const double lowest = std::is_signed_v<T> ? -limit : 0.0;
    return real > lowest - 1.0 && real < limit;
}
}  // namespace detail

template <class T>
void Read(const Json& fields, std::string_view name, T& value) {
    const auto it = fields.find(name);
    if (it == fields.end()) {
        return;
    }
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        if (it->is_number() && !detail::FitsInteger<T>(*it)) {
            Log::Warning("Field is out of range: " + std::string(name));
            return;
        }
    }
    try {
        value = it->template get<T>();
    } catch (const Json::exception&) {
        Log::Warning("Field has the wrong type: " + std::string(name));
    }
}

// A list of numbers into a vector type with count components.
template <class V>
void ReadVector(const Json& fields, std::string_view name, V& value, int count) {
    const auto it = fields.find(name);
    if (it == fields.end()) {
        return;
    }
    if (!it->is_array() || static_cast<int>(it->size()) != count) {
        Log::Warning("Field is not a list of " + std::to_string(count) +
                     " numbers: " + std::string(name));
        return;
    }
    V result = value;
    for (int i = 0; i < count; ++i) {
        if (!(*it)[static_cast<std::size_t>(i)].is_number()) {
            Log::Warning("Field is not a list of numbers: " + std::string(name));
            return;
        }
        result[i] = (*it)[static_cast<std::size_t>(i)].template get<float>();
    }
    value = result;
}

// The field's value, or fallback when it is absent or of the wrong kind.
template <class T>
T ValueOr(const Json& fields, std::string_view name, T fallback) {
    Read(fields, name, fallback);
    return fallback;
}

// A three-number field, or fallback when it is absent or not three numbers.
inline Vector3 Vector3Or(const Json& fields, std::string_view name, Vector3 fallback) {
    ReadVector(fields, name, fallback, 3);
    return fallback;
}

// A colour as [r, g, b] / [r, g, b, a] in 0..1, or as an HTML text such as "#FF8000FF".
void ReadColor(const Json& fields, std::string_view name, Color& value);

// An enumeration by the name of one of its values, given as (name, value) pairs.
template <class E, std::size_t N>
void ReadEnum(const Json& fields, std::string_view name, E& value,
              const std::pair<const char*, E> (&names)[N]) {
    std::string text;
    Read(fields, name, text);
    if (text.empty()) {
        return;
    }
    for (const auto& [entry, option] : names) {
        if (text == entry) {
            value = option;
            return;
        }
    }
    Log::Warning("Field has an unknown value: " + std::string(name) + " = " + text);
}

}  // namespace engine::fields
