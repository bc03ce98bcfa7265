/*
 * Converts the player's record between JSON and PlayerSaveModel. Reading checks the kind of a
 * member before using it; a vector, location or inventory of the wrong kind keeps its default and
 * is named in DamagedMembers, so the caller can keep a copy and still use the rest. Writing
 * replaces numbers JSON can't hold, so that the next read accepts them. The key strings in the
 * constructor and in ToJson have to match.
 */
#include "player/entity/PlayerSaveModel.h"

#include <cmath>
#include <limits>

#include "core/util/JsonExtensions.h"
#include "engine/Log.h"

namespace game {

namespace {

using engine::Json;
using JE = JsonExtensions;

// The member's node; nullptr when missing or null.
const Json* Member(const Json& json, const char* key) {
    // The pointer leads into the caller's JSON, so it is good only while that is alive and
    // unchanged.
    const auto found = json.find(key);
    return found == json.end() || found->is_null() ? nullptr : &*found;
}

// [] and [1, 2, 3, 4] pass; [1, 2] and [1, "2", 3] don't.
bool IsVector(const Json& node) {
    if (!node.is_array()) {
        return false;
    }
    if (node.empty()) {
        return true;
    }
    return node.size() >= 3 && node[0].is_number() && node[1].is_number() && node[2].is_number();
}

float Finite(float value) {
    // Tested first, because comparisons with NaN are false and it would slip through the clamp
    // below. JSON has no NaN or infinity: they would be written as null, and a null inside a
    // vector makes the whole member read as damaged.
    if (std::isnan(value)) {
        return 0.0f;
    }
    constexpr float kMax = std::numeric_limits<float>::max();
    return value > kMax ? kMax : value < -kMax ? -kMax : value;
}

void SetVector(Json& json, const engine::Vector3& vector, const char* key) {
    JE::SetVector3(json, engine::Vector3(Finite(vector.x), Finite(vector.y), Finite(vector.z)),
                   key);
}

}  // namespace

PlayerSaveModel::PlayerSaveModel(const Json& json) {
    const auto vector = [&](const char* key, engine::Vector3& field) {
        // A missing or null member is no damage: the field just keeps its zero vector.
        if (const Json* node = Member(json, key)) {
            if (IsVector(*node)) {
                field = JE::GetVector3(json, key);
            } else {
                DamagedMembers.emplace_back(key);
            }
        }
    };
    vector("PlayerPosition", PlayerPosition);
    vector("PlayerRotation", PlayerRotation);
    if (const Json* node = Member(json, "PlayerGameLocation")) {
        if (node->is_string()) {
            PlayerGameLocation = node->get<std::string>();
        } else {
            DamagedMembers.emplace_back("PlayerGameLocation");
        }
    }
    vector("LocalPosition", LocalPosition);
    vector("LocalRotation", LocalRotation);
    if (const Json* node = Member(json, "PlayerInventory")) {
        // Only the outer kind is checked here; the contents are left to the inventory's own model.
        if (node->is_object()) {
            PlayerInventory.emplace(*node);
        } else {
            DamagedMembers.emplace_back("PlayerInventory");
        }
    }

    // Set beforehand, so that a missing, null or unreadable time falls back to it. An unreadable
    // one sets SaveTimeUnreadable but isn't listed in DamagedMembers, so it triggers no copy and
    // no damage report.
    SaveTime = SaveDate::Now();
    if (const Json* node = Member(json, "SaveTime")) {
        // An integer is the older 64-bit form; text is parsed as ISO 8601.
        if (node->is_number_integer()) {
            SaveTime = SaveDate::FromBinary(JE::GetLong(json, "SaveTime"));
        } else if (const auto parsed = node->is_string()
                                           ? SaveDate::Parse(node->get_ref<const std::string&>())
                                           : std::nullopt) {
            SaveTime = *parsed;
        } else {
            SaveTimeUnreadable = true;
            engine::Log::Warning("The player record's save time is no date: " + node->dump());
        }
    }
    // The read default of 0.4 differs from the 0 of a model built without JSON. A null counts as
    // missing here.
    CurrentDayCycle = Member(json, "CurrentDayCycle") != nullptr
                          ? JE::GetFloat(json, "CurrentDayCycle", kDefaultDayCycle)
                          : kDefaultDayCycle;
}

Json PlayerSaveModel::ToJson() const {
    Json json = Json::object();
    SetVector(json, PlayerPosition, "PlayerPosition");
    SetVector(json, PlayerRotation, "PlayerRotation");
    json["PlayerGameLocation"] = PlayerGameLocation;
    SetVector(json, LocalPosition, "LocalPosition");
    SetVector(json, LocalRotation, "LocalRotation");
    // Without an inventory record the member is left out, which reads back as none: an empty
    // object would read as an inventory of empty slots.
    if (PlayerInventory) {
        json["PlayerInventory"] = PlayerInventory->ToJson();
    }
    json["SaveTime"] = SaveTime.ToIso8601();
    // An infinite value would be written as null and come back as 0.4; clamped, it keeps its sign
    // and size.
    json["CurrentDayCycle"] = Finite(CurrentDayCycle);
    return json;
}

}  // namespace game
