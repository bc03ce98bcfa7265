/*
 * Reads the description of a points counter from JSON and adds to its value without passing the
 * cap.
 */
#include "core/data/PointsStat.h"

#include <algorithm>

#include "core/util/JsonExtensions.h"

namespace game {

PointsStatTemplate PointsStatTemplate::FromJson(const engine::Json& json) {
    PointsStatTemplate result;
    result.Name = JsonExtensions::GetString(json, "name");
    result.LocalizedName = JsonExtensions::GetString(json, "localized_name");
    result.Icon = JsonExtensions::GetString(json, "icon");
    result.MaxPoints = JsonExtensions::GetInt(json, "max_points");
    return result;
}

float PointsStatValue::Cap() const {
    return Template.MaxPoints > 0 ? static_cast<float>(Template.MaxPoints) : 100.0f;
}

// With MaxPoints 0 the cap is 100, so adding 30 to 90 leaves 100. The cap is applied on each call.
void PointsStatValue::Add(float delta) {
    Value = std::min(Value + delta, Cap());
}

}  // namespace game
