/*
 * Provides integer grid arithmetic as a value type that converts explicitly from the engine's
 * vector and back through ToEngine. Arithmetic with a float vector truncates that vector first and
 * then goes through the integer operators. Equality compares both components and the std::hash
 * specialisation builds on Hash, so the type works as a key in unordered containers.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>

#include "engine/Math.h"

namespace game {

// A pair of 32-bit integers: grid cells, tile coordinates.
struct IntVector2 {
    std::int32_t X = 0;
    std::int32_t Y = 0;

    constexpr IntVector2() = default;
    constexpr IntVector2(std::int32_t x, std::int32_t y) : X(x), Y(y) {}
    constexpr explicit IntVector2(engine::IntVector2 v) : X(v.x), Y(v.y) {}
    constexpr engine::IntVector2 ToEngine() const { return {X, Y}; }

    // Computed wide and clamped, so large cells cannot overflow.
    std::int32_t SqrMagnitude() const {
        // X and Y are widened before multiplying: (50000, 0) gives 2500000000 here and is returned
        // as 2147483647.
        const std::int64_t square = std::int64_t{X} * X + std::int64_t{Y} * Y;
        return static_cast<std::int32_t>(
            std::min<std::int64_t>(square, std::numeric_limits<std::int32_t>::max()));
    }

    friend constexpr bool operator==(const IntVector2&, const IntVector2&) = default;
    friend constexpr IntVector2 operator+(IntVector2 a, IntVector2 b) {
        return {a.X + b.X, a.Y + b.Y};
    }
    friend constexpr IntVector2 operator-(IntVector2 a, IntVector2 b) {
        return {a.X - b.X, a.Y - b.Y};
    }
    // Float components are truncated toward zero before they are added.
    friend IntVector2 operator+(IntVector2 a, const engine::Vector2& b) {
        return a + IntVector2(engine::Mathf::TruncateToInt(b.x), engine::Mathf::TruncateToInt(b.y));
    }
    // (5, 5) minus (1.7, -1.7) gives (4, 6).
    friend IntVector2 operator-(IntVector2 a, const engine::Vector2& b) {
        return a - IntVector2(engine::Mathf::TruncateToInt(b.x), engine::Mathf::TruncateToInt(b.y));
    }
    friend constexpr IntVector2 operator*(IntVector2 a, std::int32_t s) {
        return {a.X * s, a.Y * s};
    }
    friend constexpr IntVector2 operator*(std::int32_t s, IntVector2 a) { return a * s; }

    // (X x 397) xor Y, wrapping on overflow.
    constexpr std::int32_t Hash() const {
        // Unsigned arithmetic makes the wrap well defined; (1, 2) gives 397 xor 2 = 399.
        return static_cast<std::int32_t>((static_cast<std::uint32_t>(X) * 397u) ^
                                         static_cast<std::uint32_t>(Y));
    }
};

}  // namespace game

template <>
struct std::hash<game::IntVector2> {
    std::size_t operator()(const game::IntVector2& v) const noexcept {
        // Going through uint32_t keeps a negative Hash from being sign-extended where size_t has
        // 64 bits.
        return static_cast<std::size_t>(static_cast<std::uint32_t>(v.Hash()));
    }
};
