#pragma once

#include <cstdint>
#include <random>

#include "engine/Math.h"

namespace engine {

// A seedable source of random draws. The draws are computed here from the raw 32-bit output of
// std::mt19937 (whose sequence the standard fixes), not through the standard distributions
// (whose results differ between standard libraries), so a seed gives the same sequence with any
// standard library. Not thread-safe: each thread that draws needs its own source.
class RandomSource {
public:
    static constexpr std::uint32_t kDefaultSeed = 5489u;

    RandomSource() : RandomSource(kDefaultSeed) {}
    explicit RandomSource(std::uint32_t seed) : m_engine(seed) {}

    // Restarts the sequence.
    void Seed(std::uint32_t seed) { m_engine.seed(seed); }

    // The next raw 32-bit value.
    std::uint32_t NextBits() { return static_cast<std::uint32_t>(m_engine()); }

    // Uniform integer in [minInclusive, maxExclusive); minInclusive when maxExclusive <= it.
    int Range(int minInclusive, int maxExclusive);
    // Uniform float with both ends reachable; the bounds may be given in either order.
    float Range(float min, float max);
    // Uniform float in [0, 1], both ends included.
    float Value() { return FloatFromBits(NextBits()); }
    // Uniform point in the disc / ball of radius 1.
    Vector2 InsideUnitCircle();
    Vector3 InsideUnitSphere();
    // Uniform direction.
    Vector3 OnUnitSphere();
    // Uniformly distributed rotation.
    Quaternion RotationUniform();
    bool Bool() { return (NextBits() >> 31) != 0u; }

    // Maps a raw value onto [0, 1]: 0 -> 0 and 0xFFFFFFFF -> 1.
    static float FloatFromBits(std::uint32_t bits);
    // Maps a raw value onto [min, max] (min <= max): 0 -> min and 0xFFFFFFFF -> max exactly.
    static float FloatFromBits(std::uint32_t bits, float min, float max);

private:
    std::mt19937 m_engine;
};

// The process-wide random source. It starts from a seed taken from the system's entropy
// source; Seed makes the following draws repeatable. Use it from the main thread.
class Random {
public:
    static RandomSource& Global();

    static void Seed(std::uint32_t seed) { Global().Seed(seed); }
    static int Range(int minInclusive, int maxExclusive) {
        return Global().Range(minInclusive, maxExclusive);
    }
    static float Range(float min, float max) { return Global().Range(min, max); }
    static float Value() { return Global().Value(); }
    static Vector2 InsideUnitCircle() { return Global().InsideUnitCircle(); }
    static Vector3 InsideUnitSphere() { return Global().InsideUnitSphere(); }
    static Vector3 OnUnitSphere() { return Global().OnUnitSphere(); }
    static Quaternion RotationUniform() { return Global().RotationUniform(); }
    static bool Bool() { return Global().Bool(); }
};

}  // namespace engine
