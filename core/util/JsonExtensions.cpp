/*
 * Reads typed values out of JSON nodes, tolerating missing keys and wrong types, and writes
 * vectors, colours and lists back as arrays. A typical keyed getter finds its node with Find and
 * passes it to a converter such as ToInt through ReadOr, ReadList or ReadObject. For the scalar
 * getters a missing key gives the caller's default, while a present node of the wrong type, null
 * included, gives the converter's zero, false or empty text.
 */
#include "core/util/JsonExtensions.h"

#include <cmath>
#include <limits>

#include "engine/Log.h"

namespace game {

namespace {

using Json = engine::Json;

// Converts with clamping, because a plain cast of a floating value outside an integer target's
// range is undefined. For an int target, 3e9 gives 2147483647 and NaN gives 0.
template <class Target, class Source>
Target Saturate(Source value) {
    // Compared in long double, which holds every float, double and 64-bit integer limit.
    if (std::isnan(static_cast<long double>(value))) {
        return Target{};
    }
    const auto wide = static_cast<long double>(value);
    // Inclusive, so that a limit which rounds up when widened still catches a value equal to it
    // before the cast.
    if (wide >= static_cast<long double>(std::numeric_limits<Target>::max())) {
        return std::numeric_limits<Target>::max();
    }
    if (wide <= static_cast<long double>(std::numeric_limits<Target>::lowest())) {
        return std::numeric_limits<Target>::lowest();
    }
    return static_cast<Target>(value);
}

// The converted node, or the default when the key is missing (node nullptr).
template <class Value, class Convert>
Value ReadOr(const Json* node, Value defaultValue, Convert convert) {
    return node != nullptr ? convert(*node) : defaultValue;
}

template <class Value, class Convert>
std::vector<Value> ReadList(const Json* node, Convert convert) {
    std::vector<Value> result;
    // Anything but an array reads as an empty list. Elements of the wrong type are converted, not
    // skipped, so positions hold: [1, "a", 3] read as floats gives 1, 0, 3.
    if (node != nullptr && node->is_array()) {
        result.reserve(node->size());
        for (const Json& element : *node) {
            result.push_back(convert(element));
        }
    }
    return result;
}

template <class Value, class Convert>
JsonDictionary<Value> ReadObject(const Json* node, Convert convert) {
    JsonDictionary<Value> result;
    if (node != nullptr && node->is_object()) {
        for (const auto& [name, value] : node->items()) {
            result[name] = convert(value);
        }
    }
    return result;
}

// Getters that return a reference need a fallback that outlives the call, hence one static
// instance shared by all misses.
const Json& EmptyObject() {
    static const Json empty = Json::object();
    return empty;
}

const Json& EmptyArray() {
    static const Json empty = Json::array();
    return empty;
}

// The first count numbers under key; empty when there are none, or (with an error logged) when
// there are fewer than count.
std::vector<float> ReadNumbers(const Json& json, std::string_view key, std::size_t count,
                               std::string_view what) {
    std::vector<float> numbers = JsonExtensions::GetFloatList(json, key);
    // A missing or empty array is an ordinary case and is not logged. Two numbers for a vector log
    // an error and are cleared, so callers need only test for empty before indexing up to count.
    // Surplus numbers stay in the list, and the callers ignore them.
    if (!numbers.empty() && numbers.size() < count) {
        engine::Log::Error(std::string("Not enough numbers for a ") + std::string(what) +
                           " under key: " + std::string(key));
        numbers.clear();
    }
    return numbers;
}

}  // namespace

// The pointer refers into json and is valid only while that entry exists. A node that is not an
// object acts as one without the key, which lets nested reads such as those in GetIntRange fall
// back to their defaults.
const Json* JsonExtensions::Find(const Json& json, std::string_view key) {
    if (!json.is_object()) {
        return nullptr;
    }
    auto found = json.find(key);
    return found == json.end() ? nullptr : &*found;
}

int JsonExtensions::ToInt(const Json& node) {
    // Integers also go by way of float, so the fraction is cut towards zero (-2.9 gives -2) and
    // the result has a float's precision: 16777217 comes back as 16777216. ToLong reads integers
    // directly.
    return Saturate<int>(ToFloat(node));
}

std::int64_t JsonExtensions::ToLong(const Json& node) {
    // Tested before the signed case because is_number_integer also accepts unsigned numbers. This
    // way a value above the signed maximum, such as 2^63, is clamped instead of turning negative.
    if (node.is_number_unsigned()) {
        return Saturate<std::int64_t>(node.get<std::uint64_t>());
    }
    if (node.is_number_integer()) {
        return node.get<std::int64_t>();
    }
    if (node.is_number_float()) {
        return Saturate<std::int64_t>(node.get<double>());
    }
    return 0;
}

float JsonExtensions::ToFloat(const Json& node) {
    if (node.is_number_float()) {
        const double value = node.get<double>();
        // NaN is kept apart because Saturate would make it 0. Other values are clamped to the
        // float range, so 1e300 gives the largest float.
        return std::isnan(value) ? std::numeric_limits<float>::quiet_NaN() : Saturate<float>(value);
    }
    if (node.is_number_unsigned()) {
        return static_cast<float>(node.get<std::uint64_t>());
    }
    if (node.is_number_integer()) {
        return static_cast<float>(node.get<std::int64_t>());
    }
    return 0.0f;
}

bool JsonExtensions::ToBool(const Json& node) {
    // There is no coercion: the number 1 and the text "true" both give false.
    return node.is_boolean() && node.get<bool>();
}

std::string JsonExtensions::ToString(const Json& node) {
    return node.is_string() ? node.get<std::string>() : std::string();
}

const Json& JsonExtensions::GetObject(const Json& json, std::string_view key) {
    const Json* node = Find(json, key);
    // The type is not checked: a present array, number or null is returned as it is, unlike in
    // GetArray, which replaces other types with the empty array.
    return node != nullptr ? *node : EmptyObject();
}

bool JsonExtensions::HasValue(const Json& json, std::string_view key) {
    const Json* node = Find(json, key);
    // An explicit null counts as no value here, although GetInt and the other scalar getters treat
    // it as present and convert it.
    return node != nullptr && !node->is_null();
}

int JsonExtensions::GetInt(const Json& json, std::string_view key, int defaultValue) {
    return ReadOr(Find(json, key), defaultValue, ToInt);
}

std::int64_t JsonExtensions::GetLong(const Json& json, std::string_view key,
                                     std::int64_t defaultValue) {
    return ReadOr(Find(json, key), defaultValue, ToLong);
}

float JsonExtensions::GetFloat(const Json& json, std::string_view key, float defaultValue) {
    return ReadOr(Find(json, key), defaultValue, ToFloat);
}

bool JsonExtensions::GetBool(const Json& json, std::string_view key, bool defaultValue) {
    return ReadOr(Find(json, key), defaultValue, ToBool);
}

std::string JsonExtensions::GetString(const Json& json, std::string_view key,
                                      std::string_view defaultValue) {
    const Json* node = Find(json, key);
    return node != nullptr ? ToString(*node) : std::string(defaultValue);
}

std::vector<float> JsonExtensions::GetFloatList(const Json& json, std::string_view key) {
    return ReadList<float>(Find(json, key), ToFloat);
}

std::vector<int> JsonExtensions::GetIntList(const Json& json, std::string_view key) {
    return ReadList<int>(Find(json, key), ToInt);
}

std::vector<bool> JsonExtensions::GetBoolList(const Json& json, std::string_view key) {
    return ReadList<bool>(Find(json, key), ToBool);
}

std::vector<std::string> JsonExtensions::GetStringList(const Json& json, std::string_view key) {
    return ReadList<std::string>(Find(json, key), ToString);
}

const Json& JsonExtensions::GetArray(const Json& json, std::string_view key) {
    const Json* node = Find(json, key);
    return node != nullptr && node->is_array() ? *node : EmptyArray();
}

engine::Vector3 JsonExtensions::GetVector3(const Json& json, std::string_view key) {
    const std::vector<float> n = ReadNumbers(json, key, 3, "vector");
    return n.empty() ? engine::Vector3() : engine::Vector3(n[0], n[1], n[2]);
}

engine::Color JsonExtensions::GetColor(const Json& json, std::string_view key) {
    const std::vector<float> n = ReadNumbers(json, key, 4, "colour");
    // Alpha is required: an array of three numbers counts as too short and gives white, with the
    // error logged by ReadNumbers.
    return n.empty() ? engine::Color::White() : engine::Color(n[0], n[1], n[2], n[3]);
}

engine::Color JsonExtensions::GetHtmlColor(const Json& json, std::string_view key) {
    engine::Color color;
    engine::Color::FromHtml(GetString(json, key), color);
    return color;
}

JsonDictionary<float> JsonExtensions::GetFloatDictionary(const Json& json, std::string_view key) {
    return ReadObject<float>(Find(json, key), ToFloat);
}

JsonDictionary<int> JsonExtensions::GetIntDictionary(const Json& json, std::string_view key) {
    return ReadObject<int>(Find(json, key), ToInt);
}

JsonDictionary<bool> JsonExtensions::GetBoolDictionary(const Json& json, std::string_view key) {
    return ReadObject<bool>(Find(json, key), ToBool);
}

JsonDictionary<std::string> JsonExtensions::GetStringDictionary(const Json& json,
                                                                std::string_view key) {
    return ReadObject<std::string>(Find(json, key), ToString);
}

JsonDictionary<Json> JsonExtensions::GetDictionary(const Json& json, std::string_view key) {
    const Json* node = Find(json, key);
    return node != nullptr ? ToDictionary(*node) : JsonDictionary<Json>();
}

IntRange JsonExtensions::GetIntRange(const Json& json, std::string_view key, int defaultMin,
                                     int defaultMax) {
    const Json* node = Find(json, key);
    // Null counts as missing here. Otherwise each end falls back on its own: with defaults 0 and
    // 1, an object holding only a max of 5 gives 0 to 5. The ends are not put in order.
    if (node == nullptr || node->is_null()) {
        return {defaultMin, defaultMax};
    }
    return {GetInt(*node, "min", defaultMin), GetInt(*node, "max", defaultMax)};
}

JsonDictionary<Json> JsonExtensions::ToDictionary(const Json& json) {
    // The nodes are copied, so the dictionary does not depend on json staying alive.
    return ReadObject<Json>(&json, [](const Json& node) { return node; });
}

JsonDictionary<int> JsonExtensions::ToIntDictionary(const Json& json) {
    return ReadObject<int>(&json, ToInt);
}

JsonDictionary<bool> JsonExtensions::ToBoolDictionary(const Json& json) {
    return ReadObject<bool>(&json, ToBool);
}

JsonDictionary<std::string> JsonExtensions::ToStringDictionary(const Json& json) {
    return ReadObject<std::string>(&json, ToString);
}

JsonDictionary<IntRange> JsonExtensions::ToIntRangeDictionary(const Json& json) {
    JsonDictionary<IntRange> result;
    if (json.is_object()) {
        for (const auto& [name, value] : json.items()) {
            // Read through the keyed getter to share its handling of null and of absent ends; an
            // entry without either end becomes 0 to 1.
            result[name] = GetIntRange(json, name, 0, 1);
        }
    }
    return result;
}

void JsonExtensions::SetVector3(Json& json, const engine::Vector3& vector, std::string_view key) {
    // The element order must match GetVector3, which takes x, y and z by position.
    json[std::string(key)] = Json::array({vector.x, vector.y, vector.z});
}

void JsonExtensions::SetColor(Json& json, const engine::Color& color, std::string_view key) {
    // All four components are written, since GetColor rejects a shorter array.
    json[std::string(key)] = Json::array({color.r, color.g, color.b, color.a});
}

void JsonExtensions::SetFloatList(Json& json, const std::vector<float>& list,
                                  std::string_view key) {
    json[std::string(key)] = list;
}

void JsonExtensions::SetIntList(Json& json, const std::vector<int>& list, std::string_view key) {
    json[std::string(key)] = list;
}

void JsonExtensions::SetStringList(Json& json, const std::vector<std::string>& list,
                                   std::string_view key) {
    json[std::string(key)] = list;
}

}  // namespace game
