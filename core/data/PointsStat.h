#pragma once

#include <string>

#include "engine/Json.h"

namespace game {

// A capped points counter's description.
struct PointsStatTemplate {
    std::string Name;
    std::string LocalizedName;
    std::string Icon;
    int MaxPoints = 0;

    static PointsStatTemplate FromJson(const engine::Json& json);
};

struct PointsStatValue {
    PointsStatTemplate Template;
    float Value = 0.0f;

    // The cap is MaxPoints, or 100 when that is 0 or less.
    float Cap() const;
    void Add(float delta);
};

}  // namespace game
