#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Math.h"

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

namespace game {

// A terrain as the random-point helper sees it: the bounds of its collider, if it has one, and
// its height at a world point.
class ITerrainSurface {
public:
    virtual ~ITerrainSurface() = default;
    virtual std::optional<engine::Bounds> ColliderBounds() const = 0;
    virtual float SampleHeight(const engine::Vector3& worldPoint) const = 0;
};

// Stateless helpers shared by views and the house code; none of them touches the UI.
class MathUtils {
public:
    static engine::Vector3 AbsVector(const engine::Vector3& v);
    // "h: H m: M s: S" of a duration in 100 ns ticks; whole days are not shown.
    static std::string FormatTime(std::int64_t ticks);
    // FormatTime of the seconds, rounded to whole milliseconds.
    static std::string FormatSeconds(float seconds);
    static float ClampUnit(float value);
    // a when b < a; otherwise a + (b - a) t, truncated toward zero.
    static int LerpInt(int a, int b, float t);
    // Steps amount / divisor towards target without overshooting.
    static float MoveTowards(float current, float target, float amount, float divisor);
    // One turn at most is added or removed: 190 -> -170, -540 -> -180, 180 stays.
    static float WrapAngle(float degrees);
    static engine::Vector3 WrapEulerAngles(const engine::Vector3& degrees);
    // The renderer's own instance of the named material, or nullptr.
    static std::shared_ptr<engine::Material> FindMaterialInstance(engine::MeshRenderer& renderer,
                                                                  std::string_view name);
    // centre + size x (r - 0.5) per axis, with the random values drawn in x, y, z order.
    static engine::Vector3 RandomPointInBox(const engine::Vector3& centre,
                                            const engine::Vector3& size);
    // A random point of the collider's bounds, lifted onto the terrain; zero without terrain or
    // collider.
    static engine::Vector3 RandomPointOnTerrain(const ITerrainSurface* terrain);
};

}  // namespace game
