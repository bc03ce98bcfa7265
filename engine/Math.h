#pragma once

// Math types of the engine, built on GLM.
//
// Conventions: left-handed coordinates with y up, z forward and x right. Angles in the API are in
// degrees. Euler angles are applied in the order z, then x, then y:
// Euler(x, y, z) == AngleAxis(y, Up) * AngleAxis(x, Right) * AngleAxis(z, Forward).
// The quaternion arithmetic itself is the standard one, so AngleAxis(90, Up) * Forward == Right.
// Rounding to the nearest integer takes halves to the even neighbour (std::nearbyint).
//
// The types derive from GLM's, so GLM arithmetic works on them and its results convert back.
// When calling GLM functions, pass the GLM type (glm::vec3(v)): GLM's scalar templates such as
// glm::min(T, T) or glm::dot(T, T) would otherwise match the derived type first.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <limits>
#include <string>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

namespace Mathf {

inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;
// The smallest positive float: a strictly positive floor, e.g. for Approximately near zero.
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
inline constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

inline float Abs(float value) {
    return std::fabs(value);
}
inline int Abs(int value) {
    return value < 0 ? -value : value;
}
inline float Min(float a, float b) {
    return a < b ? a : b;
}
inline int Min(int a, int b) {
    return a < b ? a : b;
}
inline float Max(float a, float b) {
    return a > b ? a : b;
}
inline int Max(int a, int b) {
    return a > b ? a : b;
}

inline float Clamp(float value, float min, float max) {
    return value < min ? min : (value > max ? max : value);
}
inline int Clamp(int value, int min, int max) {
    return value < min ? min : (value > max ? max : value);
}
inline float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}

inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float Lerp(float a, float b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}
// Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
inline float InverseLerp(float a, float b, float value) {
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}

// Equal within a relative tolerance of 1e-6, with a tiny absolute floor for values near zero.
inline bool Approximately(float a, float b) {
    return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
}

// +1 for zero and positive values, -1 for negative ones.
inline float Sign(float value) {
    return value >= 0.0f ? 1.0f : -1.0f;
}

// Moves current towards target by at most maxDelta without overshooting.
inline float MoveTowards(float current, float target, float maxDelta) {
    if (Abs(target - current) <= maxDelta) {
        return target;
    }
    return current + Sign(target - current) * maxDelta;
}

// Wraps t into [0, length].
inline float Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
// Bounces t back and forth between 0 and length.
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - Abs(t - length);
}
// Hermite interpolation between from and to, with t clamped to [0, 1].
inline float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = t * t * (3.0f - 2.0f * t);
    return from + (to - from) * t;
}

// Shortest difference from current to target in degrees, in (-180, 180].
inline float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) {
        delta -= 360.0f;
    }
    return delta;
}
// Interpolates angles in degrees along the shortest way round.
inline float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}
// MoveTowards for angles in degrees, along the shortest way round.
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) {
        return target;
    }
    return MoveTowards(current, current + delta, maxDelta);
}

// Nearest integer, halves to the even neighbour (0.5 -> 0, 1.5 -> 2, -2.5 -> -2).
inline float Round(float value) {
    return std::nearbyint(value);
}
inline float Floor(float value) {
    return std::floor(value);
}
inline float Ceil(float value) {
    return std::ceil(value);
}
// Rounding to int saturates at the int range; NaN gives 0.
int RoundToInt(float value);
int FloorToInt(float value);
// Toward zero, saturating to the int range; NaN gives 0.
int TruncateToInt(float value);
int CeilToInt(float value);

inline float Sqrt(float value) {
    return std::sqrt(value);
}
inline float Sin(float radians) {
    return std::sin(radians);
}
inline float Cos(float radians) {
    return std::cos(radians);
}
inline float Tan(float radians) {
    return std::tan(radians);
}
inline float Asin(float value) {
    return std::asin(value);
}
inline float Acos(float value) {
    return std::acos(value);
}
inline float Atan2(float y, float x) {
    return std::atan2(y, x);
}
inline float Pow(float value, float power) {
    return std::pow(value, power);
}
inline float Exp(float power) {
    return std::exp(power);
}
// Natural logarithm.
inline float Log(float value) {
    return std::log(value);
}

}  // namespace Mathf

struct Vector3;

// Equality of vectors and colours is approximate: two values are equal when the squared distance
// between them is below VectorEqualityTolerance (so a distance below 1e-5).
inline constexpr float VectorEqualityTolerance = 1e-10f;

struct Vector2 : glm::vec2 {
    using glm::vec2::vec2;
    constexpr Vector2() : glm::vec2(0.0f) {}
    constexpr Vector2(const glm::vec2& v) : glm::vec2(v) {}
    // Drops z.
    constexpr Vector2(const Vector3& v);

    // Compound assignment with vectors and scalars. (GLM's own templates would take a Vector2 as a
    // scalar, so they are replaced here.)
    Vector2& operator+=(const glm::vec2& v) { return *this = glm::vec2(*this) + v; }
    Vector2& operator-=(const glm::vec2& v) { return *this = glm::vec2(*this) - v; }
    Vector2& operator*=(const glm::vec2& v) { return *this = glm::vec2(*this) * v; }
    Vector2& operator/=(const glm::vec2& v) { return *this = glm::vec2(*this) / v; }
    Vector2& operator+=(float s) { return *this = glm::vec2(*this) + s; }
    Vector2& operator-=(float s) { return *this = glm::vec2(*this) - s; }
    Vector2& operator*=(float s) { return *this = glm::vec2(*this) * s; }
    Vector2& operator/=(float s) { return *this = glm::vec2(*this) / s; }

    static constexpr Vector2 Zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 One() { return {1.0f, 1.0f}; }
    static constexpr Vector2 Up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 Down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 Right() { return {1.0f, 0.0f}; }
    static constexpr Vector2 Left() { return {-1.0f, 0.0f}; }

    float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Unit vector in the same direction; the zero vector when the magnitude is below 1e-5.
    Vector2 Normalized() const;

    static float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static float Distance(const Vector2& a, const Vector2& b) { return Vector2(a - b).Magnitude(); }
    static Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
        return a + (b - a) * t;
    }
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDelta);
    // Unsigned angle in degrees, in [0, 180].
    static float Angle(const Vector2& from, const Vector2& to);
    // Angle in degrees, positive when the turn from `from` to `to` is counter-clockwise.
    static float SignedAngle(const Vector2& from, const Vector2& to);
    static Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    static Vector2 Min(const Vector2& a, const Vector2& b) {
        return glm::min(glm::vec2(a), glm::vec2(b));
    }
    static Vector2 Max(const Vector2& a, const Vector2& b) {
        return glm::max(glm::vec2(a), glm::vec2(b));
    }
    static Vector2 ClampMagnitude(const Vector2& v, float maxLength);
    static Vector2 Reflect(const Vector2& direction, const Vector2& normal) {
        return direction - normal * (2.0f * Dot(normal, direction));
    }
};

struct Vector3 : glm::vec3 {
    using glm::vec3::vec3;
    constexpr Vector3() : glm::vec3(0.0f) {}
    constexpr Vector3(const glm::vec3& v) : glm::vec3(v) {}
    // Adds z = 0.
    constexpr Vector3(const Vector2& v) : glm::vec3(v.x, v.y, 0.0f) {}

    // Compound assignment with vectors and scalars. (GLM's own templates would take a Vector3 as a
    // scalar, so they are replaced here.)
    Vector3& operator+=(const glm::vec3& v) { return *this = glm::vec3(*this) + v; }
    Vector3& operator-=(const glm::vec3& v) { return *this = glm::vec3(*this) - v; }
    Vector3& operator*=(const glm::vec3& v) { return *this = glm::vec3(*this) * v; }
    Vector3& operator/=(const glm::vec3& v) { return *this = glm::vec3(*this) / v; }
    Vector3& operator+=(float s) { return *this = glm::vec3(*this) + s; }
    Vector3& operator-=(float s) { return *this = glm::vec3(*this) - s; }
    Vector3& operator*=(float s) { return *this = glm::vec3(*this) * s; }
    Vector3& operator/=(float s) { return *this = glm::vec3(*this) / s; }

    static constexpr Vector3 Zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 Up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 Down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 Forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vector3 Back() { return {0.0f, 0.0f, -1.0f}; }
    static constexpr Vector3 Right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 Left() { return {-1.0f, 0.0f, 0.0f}; }

    float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Unit vector in the same direction; the zero vector when the magnitude is below 1e-5.
    Vector3 Normalized() const;

    static float Dot(const Vector3& a, const Vector3& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }
    // Numerically the usual cross product; with left-handed axes Cross(Up, Forward) == Right.
    static Vector3 Cross(const Vector3& a, const Vector3& b) { return glm::cross(a, b); }
    static float Distance(const Vector3& a, const Vector3& b) { return Vector3(a - b).Magnitude(); }
    static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
        return a + (b - a) * t;
    }
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // Moves current towards target by at most maxDistanceDelta without overshooting.
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target,
                               float maxDistanceDelta);
    // Projection of v onto the line along onNormal; zero when onNormal is (nearly) zero.
    static Vector3 Project(const Vector3& v, const Vector3& onNormal);
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
        return v - Project(v, planeNormal);
    }
    // Unsigned angle in degrees, in [0, 180]; 0 when either vector is zero.
    static float Angle(const Vector3& from, const Vector3& to);
    // Angle in degrees, positive when turning from `from` to `to` is a positive rotation about
    // axis (AngleAxis convention), so SignedAngle(Forward, Right, Up) == 90.
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
    static Vector3 Scale(const Vector3& a, const Vector3& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    static Vector3 Min(const Vector3& a, const Vector3& b) {
        return glm::min(glm::vec3(a), glm::vec3(b));
    }
    static Vector3 Max(const Vector3& a, const Vector3& b) {
        return glm::max(glm::vec3(a), glm::vec3(b));
    }
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength);
    // Reflects direction off the plane with the given (unit) normal.
    static Vector3 Reflect(const Vector3& direction, const Vector3& normal) {
        return direction - normal * (2.0f * Dot(normal, direction));
    }
};

constexpr Vector2::Vector2(const Vector3& v) : glm::vec2(v.x, v.y) {}

struct Vector4 : glm::vec4 {
    using glm::vec4::vec4;
    constexpr Vector4() : glm::vec4(0.0f) {}
    constexpr Vector4(const glm::vec4& v) : glm::vec4(v) {}

    // Compound assignment with vectors and scalars. (GLM's own templates would take a Vector4 as a
    // scalar, so they are replaced here.)
    Vector4& operator+=(const glm::vec4& v) { return *this = glm::vec4(*this) + v; }
    Vector4& operator-=(const glm::vec4& v) { return *this = glm::vec4(*this) - v; }
    Vector4& operator*=(const glm::vec4& v) { return *this = glm::vec4(*this) * v; }
    Vector4& operator/=(const glm::vec4& v) { return *this = glm::vec4(*this) / v; }
    Vector4& operator+=(float s) { return *this = glm::vec4(*this) + s; }
    Vector4& operator-=(float s) { return *this = glm::vec4(*this) - s; }
    Vector4& operator*=(float s) { return *this = glm::vec4(*this) * s; }
    Vector4& operator/=(float s) { return *this = glm::vec4(*this) / s; }

    static constexpr Vector4 Zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Vector4 One() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

    float SqrMagnitude() const { return glm::dot(glm::vec4(*this), glm::vec4(*this)); }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Unit vector in the same direction; the zero vector when the magnitude is below 1e-5.
    Vector4 Normalized() const;

    static float Dot(const Vector4& a, const Vector4& b) {
        return glm::dot(glm::vec4(a), glm::vec4(b));
    }
    static Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
        return a + (b - a) * Mathf::Clamp01(t);
    }
};

// Arithmetic returning Vector2, so that results keep the helpers: (a - b).Normalized().
inline Vector2 operator+(const Vector2& a, const glm::vec2& b) {
    return glm::vec2(a) + b;
}
inline Vector2 operator-(const Vector2& a, const glm::vec2& b) {
    return glm::vec2(a) - b;
}
inline Vector2 operator*(const Vector2& a, const glm::vec2& b) {
    return glm::vec2(a) * b;
}
inline Vector2 operator/(const Vector2& a, const glm::vec2& b) {
    return glm::vec2(a) / b;
}
inline Vector2 operator*(const Vector2& v, float s) {
    return glm::vec2(v) * s;
}
inline Vector2 operator*(float s, const Vector2& v) {
    return s * glm::vec2(v);
}
inline Vector2 operator/(const Vector2& v, float s) {
    return glm::vec2(v) / s;
}
inline Vector2 operator-(const Vector2& v) {
    return -glm::vec2(v);
}

// Arithmetic returning Vector3, so that results keep the helpers: (a - b).Normalized().
inline Vector3 operator+(const Vector3& a, const glm::vec3& b) {
    return glm::vec3(a) + b;
}
inline Vector3 operator-(const Vector3& a, const glm::vec3& b) {
    return glm::vec3(a) - b;
}
inline Vector3 operator*(const Vector3& a, const glm::vec3& b) {
    return glm::vec3(a) * b;
}
inline Vector3 operator/(const Vector3& a, const glm::vec3& b) {
    return glm::vec3(a) / b;
}
inline Vector3 operator*(const Vector3& v, float s) {
    return glm::vec3(v) * s;
}
inline Vector3 operator*(float s, const Vector3& v) {
    return s * glm::vec3(v);
}
inline Vector3 operator/(const Vector3& v, float s) {
    return glm::vec3(v) / s;
}
inline Vector3 operator-(const Vector3& v) {
    return -glm::vec3(v);
}

// Arithmetic returning Vector4, so that results keep the helpers: (a - b).Normalized().
inline Vector4 operator+(const Vector4& a, const glm::vec4& b) {
    return glm::vec4(a) + b;
}
inline Vector4 operator-(const Vector4& a, const glm::vec4& b) {
    return glm::vec4(a) - b;
}
inline Vector4 operator*(const Vector4& a, const glm::vec4& b) {
    return glm::vec4(a) * b;
}
inline Vector4 operator/(const Vector4& a, const glm::vec4& b) {
    return glm::vec4(a) / b;
}
inline Vector4 operator*(const Vector4& v, float s) {
    return glm::vec4(v) * s;
}
inline Vector4 operator*(float s, const Vector4& v) {
    return s * glm::vec4(v);
}
inline Vector4 operator/(const Vector4& v, float s) {
    return glm::vec4(v) / s;
}
inline Vector4 operator-(const Vector4& v) {
    return -glm::vec4(v);
}

// Approximate equality (see VectorEqualityTolerance). The second operand is the GLM type so
// that GLM arithmetic results compare directly.
bool operator==(const Vector2& a, const glm::vec2& b);
bool operator==(const Vector3& a, const glm::vec3& b);
bool operator==(const Vector4& a, const glm::vec4& b);
inline bool operator!=(const Vector2& a, const glm::vec2& b) {
    return !(a == b);
}
inline bool operator!=(const Vector3& a, const glm::vec3& b) {
    return !(a == b);
}
inline bool operator!=(const Vector4& a, const glm::vec4& b) {
    return !(a == b);
}

// A pair of 32-bit integers: grid cells, tile coordinates, screen sizes. Arithmetic saturates at
// the limits of int instead of overflowing, so far cells and huge offsets stay defined.
struct IntVector2 {
    int x = 0;
    int y = 0;

    static constexpr IntVector2 Zero() { return {0, 0}; }
    static constexpr IntVector2 One() { return {1, 1}; }

    static constexpr int Saturate(std::int64_t v) {
        return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
    }

    // Computed wide and clamped.
    constexpr int SqrMagnitude() const {
        return Saturate(std::int64_t{x} * x + std::int64_t{y} * y);
    }
    // (x * 397) xor y, wrapping: the hash the game's data tables were keyed with.
    constexpr int Hash() const {
        return static_cast<int>((static_cast<std::uint32_t>(x) * 397u) ^
                                static_cast<std::uint32_t>(y));
    }

    friend constexpr bool operator==(const IntVector2&, const IntVector2&) = default;
    friend constexpr IntVector2 operator+(IntVector2 a, IntVector2 b) {
        return {Saturate(std::int64_t{a.x} + b.x), Saturate(std::int64_t{a.y} + b.y)};
    }
    friend constexpr IntVector2 operator-(IntVector2 a, IntVector2 b) {
        return {Saturate(std::int64_t{a.x} - b.x), Saturate(std::int64_t{a.y} - b.y)};
    }
    friend constexpr IntVector2 operator-(IntVector2 a) { return IntVector2{} - a; }
    friend constexpr IntVector2 operator*(IntVector2 a, int s) {
        return {Saturate(std::int64_t{a.x} * s), Saturate(std::int64_t{a.y} * s)};
    }
    friend constexpr IntVector2 operator*(int s, IntVector2 a) { return a * s; }
    constexpr IntVector2& operator+=(IntVector2 o) { return *this = *this + o; }
    constexpr IntVector2& operator-=(IntVector2 o) { return *this = *this - o; }
    // Float components are truncated toward zero (saturating) before they are added.
    friend IntVector2 operator+(IntVector2 a, const Vector2& b);
    friend IntVector2 operator-(IntVector2 a, const Vector2& b);
};

struct IntVector3 {
    int x = 0;
    int y = 0;
    int z = 0;

    static constexpr IntVector3 Zero() { return {0, 0, 0}; }
    static constexpr IntVector3 One() { return {1, 1, 1}; }

    friend constexpr bool operator==(const IntVector3&, const IntVector3&) = default;
    friend constexpr IntVector3 operator+(IntVector3 a, IntVector3 b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }
    friend constexpr IntVector3 operator-(IntVector3 a, IntVector3 b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    friend constexpr IntVector3 operator-(IntVector3 a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr IntVector3 operator*(IntVector3 a, int s) {
        return {a.x * s, a.y * s, a.z * s};
    }
    friend constexpr IntVector3 operator*(int s, IntVector3 a) { return a * s; }
    constexpr IntVector3& operator+=(IntVector3 o) { return *this = *this + o; }
    constexpr IntVector3& operator-=(IntVector3 o) { return *this = *this - o; }
};

// A rotation. Default-constructed it is the identity. GLM's own constructors (w, x, y, z) are
// deliberately not inherited; use FromXYZW to build one from components.
struct Quaternion : glm::quat {
    Quaternion() : glm::quat(1.0f, glm::vec3(0.0f)) {}
    Quaternion(const glm::quat& q) : glm::quat(q) {}

    static Quaternion FromXYZW(float x, float y, float z, float w);
    static Quaternion Identity() { return Quaternion(); }

    // Rotation by z degrees about Forward, then x about Right, then y about Up.
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const Vector3& degrees) {
        return Euler(degrees.x, degrees.y, degrees.z);
    }
    // Rotation by degrees about axis (normalised here); the identity for a zero axis.
    static Quaternion AngleAxis(float degrees, const Vector3& axis);
    // Rotation whose Forward is along forward and whose Up is as close to up as possible. The
    // identity for a zero forward; when forward is parallel to up, the shortest rotation from
    // Forward to forward.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::Up());
    // Shortest rotation taking the direction of from to the direction of to. For opposite
    // directions, a half turn about an axis perpendicular to from.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
    // Spherical interpolation along the shortest way; Slerp clamps t to [0, 1].
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Normalised linear interpolation along the shortest way, t clamped to [0, 1].
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    // Rotates from towards to by at most maxDegrees, without overshooting.
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
    // Angle in degrees, in [0, 180], of the rotation taking a to b.
    static float Angle(const Quaternion& a, const Quaternion& b);
    static Quaternion Inverse(const Quaternion& q) { return glm::inverse(glm::quat(q)); }
    static float Dot(const Quaternion& a, const Quaternion& b) {
        return glm::dot(glm::quat(a), glm::quat(b));
    }

    // Euler angles in degrees, each in [0, 360), with Euler(EulerAngles()) the same rotation.
    Vector3 EulerAngles() const;
    // Unit quaternion; the identity when the length is (nearly) zero.
    Quaternion Normalized() const;
};

// Rotation composition: (a * b) * v == a * (b * v).
Quaternion operator*(const Quaternion& a, const glm::quat& b);
// Rotates v.
Vector3 operator*(const Quaternion& q, const glm::vec3& v);
// The same rotation within a small tolerance (q and -q count as the same rotation).
bool operator==(const Quaternion& a, const glm::quat& b);
inline bool operator!=(const Quaternion& a, const glm::quat& b) {
    return !(a == b);
}

// A 4x4 matrix acting on column vectors. Default-constructed it is the identity.
struct Matrix4x4 : glm::mat4 {
    using glm::mat4::mat4;
    Matrix4x4() : glm::mat4(1.0f) {}
    Matrix4x4(const glm::mat4& m) : glm::mat4(m) {}

    static Matrix4x4 Identity() { return Matrix4x4(); }
    // Scales, then rotates, then translates.
    static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    static Matrix4x4 Translate(const Vector3& offset);
    static Matrix4x4 Rotate(const Quaternion& rotation);
    static Matrix4x4 Scale(const Vector3& scale);

    // Transforms a point with the full projective matrix (divides by w when w is not zero).
    Vector3 MultiplyPoint(const Vector3& point) const;
    // Transforms a point with the affine part only (fast path for TRS matrices).
    Vector3 MultiplyPoint3x4(const Vector3& point) const;
    // Transforms a direction (no translation).
    Vector3 MultiplyVector(const Vector3& vector) const;
    Matrix4x4 Inverse() const { return glm::inverse(glm::mat4(*this)); }
    Vector3 GetPosition() const { return Vector3((*this)[3]); }
};

Matrix4x4 operator*(const Matrix4x4& a, const glm::mat4& b);

struct Color;

// A colour with 8-bit channels.
struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                      std::uint8_t alpha = 255)
        : r(red), g(green), b(blue), a(alpha) {}
    // Each channel becomes nearbyint(clamp01(v) * 255).
    Color32(const Color& color);

    friend constexpr bool operator==(const Color32&, const Color32&) = default;
};

// The value of a hexadecimal digit (either case), or -1 for any other character.
constexpr int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A colour with float channels, nominally in [0, 1]. Default-constructed it is (0, 0, 0, 0).
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f)
        : r(red), g(green), b(blue), a(alpha) {}
    // Each channel becomes v / 255.
    constexpr Color(const Color32& c)
        : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

    static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color Blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr Color Yellow() { return {1.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
    static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    static Color LerpUnclamped(const Color& a, const Color& b, float t);
    static Color Lerp(const Color& a, const Color& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }

    // Parses "RGB", "RRGGBB" or "RRGGBBAA" hex digits (either case), optionally after a '#'.
    // Alpha is 1 unless given. On any other text returns false and leaves out unchanged.
    static bool FromHtml(std::string_view text, Color& out);
    // "RRGGBB" / "RRGGBBAA" in upper-case hex without '#', via Color32 rounding.
    std::string ToHtmlRGB() const;
    std::string ToHtmlRGBA() const;
    static std::string ToHtmlRGB(const Color& color) { return color.ToHtmlRGB(); }
    static std::string ToHtmlRGBA(const Color& color) { return color.ToHtmlRGBA(); }
};

constexpr Color operator+(const Color& a, const Color& b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
constexpr Color operator-(const Color& a, const Color& b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
}
constexpr Color operator*(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
constexpr Color operator*(const Color& c, float s) {
    return {c.r * s, c.g * s, c.b * s, c.a * s};
}
constexpr Color operator*(float s, const Color& c) {
    return c * s;
}
// Approximate equality of the four channels (see VectorEqualityTolerance).
bool operator==(const Color& a, const Color& b);
inline bool operator!=(const Color& a, const Color& b) {
    return !(a == b);
}

// An axis-aligned rectangle: position of the minimum corner and size.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 size() const { return {width, height}; }

    // Minimum edges inclusive, maximum edges exclusive.
    bool Contains(const Vector2& point) const {
        return point.x >= xMin() && point.x < xMax() && point.y >= yMin() && point.y < yMax();
    }
    // True when the interiors overlap (touching edges do not count).
    bool Overlaps(const Rect& other) const {
        return other.xMax() > xMin() && other.xMin() < xMax() && other.yMax() > yMin() &&
               other.yMin() < yMax();
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// A half-line. The direction is normalised on construction.
struct Ray {
    Vector3 origin;
    Vector3 direction = Vector3::Forward();

    Ray() = default;
    Ray(const Vector3& from, const Vector3& towards)
        : origin(from), direction(towards.Normalized()) {}

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// An axis-aligned box given by its centre and half-size.
struct Bounds {
    Vector3 center;
    Vector3 extents;

    Bounds() = default;
    Bounds(const Vector3& centre, const Vector3& size) : center(centre), extents(size * 0.5f) {}

    Vector3 Size() const { return extents * 2.0f; }
    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
    void SetMinMax(const Vector3& min, const Vector3& max);

    // Inclusive of the faces.
    bool Contains(const Vector3& point) const;
    // Inclusive: boxes that touch intersect.
    bool Intersects(const Bounds& other) const;
    // Grows the box to include point / the other box.
    void Encapsulate(const Vector3& point);
    void Encapsulate(const Bounds& other);
    // Grows the size by amount on every axis (the extents by half of it).
    void Expand(float amount) { extents += Vector3(amount * 0.5f); }
    void Expand(const Vector3& amount) { extents += amount * 0.5f; }
    // The point of the box nearest to point (point itself when inside).
    Vector3 ClosestPoint(const Vector3& point) const;
    float SqrDistance(const Vector3& point) const;
    // Slab test. On a hit, distance is how far along the ray the box is entered (0 when the
    // origin is inside). On a miss, distance is set to 0.
    bool IntersectRay(const Ray& ray, float& distance) const;
    bool IntersectRay(const Ray& ray) const {
        float distance = 0.0f;
        return IntersectRay(ray, distance);
    }
};

// The plane of points p with Dot(normal, p) + distance == 0.
struct Plane {
    Vector3 normal = Vector3::Up();
    float distance = 0.0f;

    Plane() = default;
    // Through point, facing normal (normalised here).
    Plane(const Vector3& normal, const Vector3& point);
    Plane(const Vector3& normal, float distance);
    // Through three points, normal = normalize(cross(b - a, c - a)).
    Plane(const Vector3& a, const Vector3& b, const Vector3& c);

    // Signed: positive on the side the normal points to.
    float GetDistanceToPoint(const Vector3& point) const {
        return Vector3::Dot(normal, point) + distance;
    }
    bool GetSide(const Vector3& point) const { return GetDistanceToPoint(point) > 0.0f; }
    Vector3 ClosestPointOnPlane(const Vector3& point) const {
        return point - normal * GetDistanceToPoint(point);
    }
    // enter = distance along the ray to the plane (negative when the plane is behind). Returns
    // true only for a hit in front of the origin; for a parallel ray enter is 0.
    bool Raycast(const Ray& ray, float& enter) const;
};

// Readable output for logs and test failures, e.g. "(1, 2, 3)".
std::ostream& operator<<(std::ostream& os, const Vector2& v);
std::ostream& operator<<(std::ostream& os, const Vector3& v);
std::ostream& operator<<(std::ostream& os, const Vector4& v);
std::ostream& operator<<(std::ostream& os, const IntVector2& v);
std::ostream& operator<<(std::ostream& os, const IntVector3& v);
std::ostream& operator<<(std::ostream& os, const Quaternion& q);
std::ostream& operator<<(std::ostream& os, const Color& c);

}  // namespace engine

template <>
struct std::hash<engine::IntVector2> {
    std::size_t operator()(const engine::IntVector2& v) const noexcept {
        const std::uint64_t packed =
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(v.x)) << 32) |
            static_cast<std::uint32_t>(v.y);
        return std::hash<std::uint64_t>{}(packed);
    }
};

template <>
struct std::hash<engine::IntVector3> {
    std::size_t operator()(const engine::IntVector3& v) const noexcept {
        std::size_t h = std::hash<engine::IntVector2>{}({v.x, v.y});
        h ^= std::hash<int>{}(v.z) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h;
    }
};
