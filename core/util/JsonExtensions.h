#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/IntRange.h"
#include "core/util/JsonDictionary.h"
#include "engine/Json.h"
#include "engine/Math.h"

namespace game {

// Typed accessors over JSON nodes, with the defaults every data file and save record relies on.
//
// A key exists only when the node is an object holding it; a key holding null exists but has no
// value. Numbers: int is the number's single-precision value truncated toward zero; long is its
// 64-bit integer value; conversions saturate at the limits of the target type (NaN gives 0).
// A node of another kind than asked for gives that kind's empty value (0, false, "").
class JsonExtensions {
public:
    using Json = engine::Json;

    // The child node; a shared empty object when the key is missing, the null node when it
    // holds null. The reference lives as long as json (or the run, for the empty object).
    static const Json& GetObject(const Json& json, std::string_view key);
    static bool HasValue(const Json& json, std::string_view key);

    static int GetInt(const Json& json, std::string_view key, int defaultValue = 0);
    static std::int64_t GetLong(const Json& json, std::string_view key,
                                std::int64_t defaultValue = 0);
    static float GetFloat(const Json& json, std::string_view key, float defaultValue = 0.0f);
    static bool GetBool(const Json& json, std::string_view key, bool defaultValue = false);
    static std::string GetString(const Json& json, std::string_view key,
                                 std::string_view defaultValue = "");

    static std::vector<float> GetFloatList(const Json& json, std::string_view key);
    static std::vector<int> GetIntList(const Json& json, std::string_view key);
    static std::vector<bool> GetBoolList(const Json& json, std::string_view key);
    static std::vector<std::string> GetStringList(const Json& json, std::string_view key);
    // The array node itself (not a copy); a shared empty array when missing, null or no array.
    static const Json& GetArray(const Json& json, std::string_view key);

    // Zero when missing or empty; an array of fewer than 3 numbers is logged as an error of the
    // data and gives zero as well.
    static engine::Vector3 GetVector3(const Json& json, std::string_view key);
    // White when missing or empty; fewer than 4 numbers is logged and gives white.
    static engine::Color GetColor(const Json& json, std::string_view key);
    // Parses the key's text ("#RRGGBB" and the other HTML forms); (0, 0, 0, 0) when it can't.
    static engine::Color GetHtmlColor(const Json& json, std::string_view key);

    static JsonDictionary<float> GetFloatDictionary(const Json& json, std::string_view key);
    static JsonDictionary<int> GetIntDictionary(const Json& json, std::string_view key);
    static JsonDictionary<bool> GetBoolDictionary(const Json& json, std::string_view key);
    static JsonDictionary<std::string> GetStringDictionary(const Json& json, std::string_view key);
    static JsonDictionary<Json> GetDictionary(const Json& json, std::string_view key);

    // Min from "min" and Max from "max" of the object under key, each defaulting on its own.
    static IntRange GetIntRange(const Json& json, std::string_view key, int defaultMin,
                                int defaultMax);

    // Whole-object conversions; empty for the null node and for anything but an object.
    static JsonDictionary<Json> ToDictionary(const Json& json);
    static JsonDictionary<int> ToIntDictionary(const Json& json);
    static JsonDictionary<bool> ToBoolDictionary(const Json& json);
    static JsonDictionary<std::string> ToStringDictionary(const Json& json);
    static JsonDictionary<IntRange> ToIntRangeDictionary(const Json& json);

    // Writers: each sets the field key of the object json (added after the existing fields).
    static void SetVector3(Json& json, const engine::Vector3& vector, std::string_view key);
    static void SetColor(Json& json, const engine::Color& color, std::string_view key);
    static void SetFloatList(Json& json, const std::vector<float>& list, std::string_view key);
    static void SetIntList(Json& json, const std::vector<int>& list, std::string_view key);
    static void SetStringList(Json& json, const std::vector<std::string>& list,
                              std::string_view key);
    // Any map of text keys, written in its enumeration order.
    template <class Map>
    static void SetFloatDictionary(Json& json, const Map& map, std::string_view key) {
        SetDictionary<float>(json, map, key);
    }
    template <class Map>
    static void SetIntDictionary(Json& json, const Map& map, std::string_view key) {
        SetDictionary<int>(json, map, key);
    }
    template <class Map>
    static void SetBoolDictionary(Json& json, const Map& map, std::string_view key) {
        SetDictionary<bool>(json, map, key);
    }
    template <class Map>
    static void SetStringDictionary(Json& json, const Map& map, std::string_view key) {
        SetDictionary<std::string>(json, map, key);
    }
    // Appends an object of text fields to the array node jsonArray.
    template <class Map>
    static void AddStringDictionary(Json& jsonArray, const Map& map) {
        Json object = Json::object();
        for (const auto& [name, value] : map) {
            object[std::string(name)] = std::string(value);
        }
        jsonArray.push_back(std::move(object));
    }

    // Node conversions used by the getters, exposed for readers of whole arrays.
    static int ToInt(const Json& node);
    static std::int64_t ToLong(const Json& node);
    static float ToFloat(const Json& node);
    static bool ToBool(const Json& node);
    static std::string ToString(const Json& node);

private:
    // The node under key, or nullptr when the key does not exist.
    static const Json* Find(const Json& json, std::string_view key);

    template <class Value, class Map>
    static void SetDictionary(Json& json, const Map& map, std::string_view key) {
        Json object = Json::object();
        for (const auto& [name, value] : map) {
            object[std::string(name)] = static_cast<Value>(value);
        }
        json[std::string(key)] = std::move(object);
    }
};

}  // namespace game
