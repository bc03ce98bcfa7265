#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Math.h"

// Readers for blueprint fields of the UI components: absent fields leave the value alone,
// fields of the wrong kind are logged and left alone too.
namespace engine::ui::fields {

template <class T>
void Read(const Json& fields, std::string_view name, T& value) {
    const auto it = fields.find(name);
    if (it == fields.end()) {
        return;
    }
    try {
        value = it->template get<T>();
    } catch (const Json::exception&) {
        Log::Warning("UI field has the wrong type: " + std::string(name));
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
        Log::Warning("UI field is not a list of " + std::to_string(count) +
                     " numbers: " + std::string(name));
        return;
    }
    V result = value;
    for (int i = 0; i < count; ++i) {
        if (!(*it)[static_cast<std::size_t>(i)].is_number()) {
            Log::Warning("UI field is not a list of numbers: " + std::string(name));
            return;
        }
        result[i] = (*it)[static_cast<std::size_t>(i)].template get<float>();
    }
    value = result;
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
    Log::Warning("UI field has an unknown value: " + std::string(name) + " = " + text);
}

}  // namespace engine::ui::fields
