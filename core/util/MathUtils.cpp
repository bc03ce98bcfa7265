/*
 * Small calculations on vectors, angles, time text, materials and random points, none of which
 * keeps state of its own between calls. FormatSeconds builds on FormatTime, WrapEulerAngles on
 * WrapAngle, and RandomPointOnTerrain on RandomPointInBox, which draws three values from the
 * engine's generator for a point.
 */
#include "core/util/MathUtils.h"

#include <cmath>

#include "engine/Random.h"
#include "engine/Rendering.h"

namespace game {

using engine::Vector3;

Vector3 MathUtils::AbsVector(const Vector3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

std::string MathUtils::FormatTime(std::int64_t ticks) {
    constexpr std::int64_t kTicksPerSecond = 10'000'000;
    const std::int64_t totalSeconds = ticks / kTicksPerSecond;
    // Taking the remainder drops whole days: 90,061 seconds, which is a day, an hour, a minute and
    // a second, shows as h: 1 m: 1 s: 1.
    const std::int64_t hours = (totalSeconds / 3600) % 24;
    const std::int64_t minutes = (totalSeconds / 60) % 60;
    const std::int64_t seconds = totalSeconds % 60;
    return "h: " + std::to_string(hours) + " m: " + std::to_string(minutes) +
           " s: " + std::to_string(seconds);
}

std::string MathUtils::FormatSeconds(float seconds) {
    // Rounding comes before FormatTime cuts to whole seconds, so 59.9996 becomes 60,000 ms and
    // shows as m: 1 s: 0.
    const double milliseconds = std::round(static_cast<double>(seconds) * 1000.0);
    return FormatTime(static_cast<std::int64_t>(milliseconds) * 10'000);
}

float MathUtils::ClampUnit(float value) {
    return engine::Mathf::Clamp(value, -1.0f, 1.0f);
}

int MathUtils::LerpInt(int a, int b, float t) {
    if (b < a) {
        return a;
    }
    // t is not clamped here: from 0 to 10, t = 0.25 gives 2 and t = 1.5 gives 15.
    return static_cast<int>(static_cast<float>(a) + static_cast<float>(b - a) * t);
}

float MathUtils::MoveTowards(float current, float target, float amount, float divisor) {
    const float step = amount / divisor;
    if (current > target) {
        return engine::Mathf::Max(current - step, target);
    }
    if (current < target) {
        return engine::Mathf::Min(current + step, target);
    }
    return current;
}

float MathUtils::WrapAngle(float degrees) {
    if (degrees < -180.0f) {
        return degrees + 360.0f;
    }
    if (degrees > 180.0f) {
        return degrees - 360.0f;
    }
    return degrees;
}

Vector3 MathUtils::WrapEulerAngles(const Vector3& degrees) {
    return {WrapAngle(degrees.x), WrapAngle(degrees.y), WrapAngle(degrees.z)};
}

std::shared_ptr<engine::Material> MathUtils::FindMaterialInstance(engine::MeshRenderer& renderer,
                                                                  std::string_view name) {
    const std::string instanceName = std::string(name) + " (Instance)";
    std::shared_ptr<engine::Material> sameName;
    for (const auto& material : renderer.Materials()) {
        if (!material) {
            continue;
        }
        // The exact instance name wins at once; a material with the plain name is just remembered,
        // as a later slot may still hold the exact one.
        if (material->name == instanceName) {
            return material;
        }
        // This platform's instance copies keep their asset's name.
        if (!sameName && material->name == name) {
            sameName = material;
        }
    }
    return sameName;
}

Vector3 MathUtils::RandomPointInBox(const Vector3& centre, const Vector3& size) {
    const float rx = engine::Random::Value();
    const float ry = engine::Random::Value();
    const float rz = engine::Random::Value();
    return centre + Vector3(size.x * (rx - 0.5f), size.y * (ry - 0.5f), size.z * (rz - 0.5f));
}

Vector3 MathUtils::RandomPointOnTerrain(const ITerrainSurface* terrain) {
    if (terrain == nullptr) {
        return Vector3();
    }
    const std::optional<engine::Bounds> bounds = terrain->ColliderBounds();
    if (!bounds) {
        return Vector3();
    }
    const Vector3 point = RandomPointInBox(bounds->center, bounds->Size());
    // The random height inside the box is replaced by the terrain's height at that spot.
    return {point.x, terrain->SampleHeight(point), point.z};
}

}  // namespace game
