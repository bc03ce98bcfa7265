#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "engine/Math.h"
#include "player/entity/SaveDate.h"
#include "player/inventory/ItemsEquipment.h"

namespace game {

// The player's record, one JSON object written in this order:
//   "PlayerPosition", "PlayerRotation" (arrays of 3 numbers), "PlayerGameLocation" (string),
//   "LocalPosition", "LocalRotation" (arrays of 3 numbers; the rotation is Euler degrees),
//   "PlayerInventory" (the inventory's own record), "SaveTime" (ISO 8601 text),
//   "CurrentDayCycle" (number).
// Read defaults for a missing (or null) member: zero vectors (also for an empty array), "",
// no inventory record, the present moment, and 0.4.
//
// A member of the wrong kind (a vector that is no array of at least three numbers, a location
// that is no string, an inventory that is no object) reads as its default and is named in
// DamagedMembers: the record was not written so and its owner keeps a copy. "SaveTime" and
// "CurrentDayCycle" are read by nothing after the load, so a value of theirs that can't be
// used is only tolerated: a date that does not parse reads as the present moment (older
// records hold the 64-bit form, which is read as well). Numbers saturate at the limits of a
// float both ways: a value beyond them reads as the largest float of its sign, and a value
// that is not finite is written as the largest float of its sign (NaN as 0), so every record
// written is read back as it was meant.
struct PlayerSaveModel {
    static constexpr float kDefaultDayCycle = 0.4f;

    // Zero vectors, no location, the zero date, 0 and no inventory record.
    PlayerSaveModel() = default;
    explicit PlayerSaveModel(const engine::Json& json);
    engine::Json ToJson() const;

    engine::Vector3 PlayerPosition;
    engine::Vector3 PlayerRotation;
    std::string PlayerGameLocation;
    engine::Vector3 LocalPosition;
    engine::Vector3 LocalRotation;
    SaveDate SaveTime;
    float CurrentDayCycle = 0.0f;
    std::optional<PlayerInventorySaveModel> PlayerInventory;

    // The members that held a value of the wrong kind, in record order.
    std::vector<std::string> DamagedMembers;
    // Whether "SaveTime" held something that is no date.
    bool SaveTimeUnreadable = false;
};

}  // namespace game
