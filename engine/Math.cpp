/*
 * Does the heavier arithmetic behind the engine's vectors, rotations, matrices, colours, boxes and
 * planes. Values are converted to the plain GLM types where GLM does the work, and the results
 * convert back implicitly. Degenerate input is settled early: Normalized turns a too-short vector
 * into an exact zero, and the rotation builders test for that zero and fall back to the identity.
 * Float-to-int conversion runs through one saturating helper, which colour bytes and integer
 * vectors rely on too. The functions keep no state between calls, so order matters only inside
 * each computation.
 */
#include "engine/Math.h"

#include <cstdio>
#include <ostream>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {

// Magnitude below which a vector counts as zero (it has no direction).
constexpr float kZeroMagnitude = 1e-5f;

// The range tests come before the cast because casting an out-of-range double to int is undefined.
// Double holds both int limits exactly, which float cannot. So 3e9 gives 2147483647, and NaN,
// which would fail both comparisons, is handled first.
int SaturateToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

// Degrees wrapped into [0, 360).
float WrapDegrees(double degrees) {
    // fmod keeps the sign of its first argument, so -90 stays -90 here and needs the added turn to
    // become 270.
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0) {
        wrapped += 360.0;
    }
    float result = static_cast<float>(wrapped);
    // Narrowing can round up to a full turn: -1e-9 wraps to just under 360 as a double but becomes
    // 360 as a float, outside the promised range.
    if (result >= 360.0f || result == 0.0f) {
        result = 0.0f;  // also turns -0 into 0
    }
    return result;
}

// Clamping after rounding keeps the cast to a byte in range: 2.0 gives 510 and then 255, and NaN
// gives 0. A channel of 0.5 gives 127.5, which rounds to the even 128.
std::uint8_t ChannelToByte(float value) {
    return static_cast<std::uint8_t>(Mathf::Clamp(Mathf::RoundToInt(value * 255.0f), 0, 255));
}

}  // namespace

// ---- Mathf ----

int Mathf::RoundToInt(float value) {
    return SaturateToInt(std::nearbyint(double{value}));
}
int Mathf::FloorToInt(float value) {
    return SaturateToInt(std::floor(double{value}));
}
int Mathf::CeilToInt(float value) {
    return SaturateToInt(std::ceil(double{value}));
}
int Mathf::TruncateToInt(float value) {
    return SaturateToInt(std::trunc(double{value}));
}

// ---- IntVector2 ----

IntVector2 operator+(IntVector2 a, const Vector2& b) {
    // Truncation happens per component before the sum, so (5, 5) + (-1.7, 1.7) is (4, 6). The
    // addition itself is the saturating integer one.
    return a + IntVector2{Mathf::TruncateToInt(b.x), Mathf::TruncateToInt(b.y)};
}
IntVector2 operator-(IntVector2 a, const Vector2& b) {
    return a - IntVector2{Mathf::TruncateToInt(b.x), Mathf::TruncateToInt(b.y)};
}

// ---- Vector2 ----

Vector2 Vector2::Normalized() const {
    const float magnitude = Magnitude();
    // A NaN magnitude fails this comparison as well and yields the zero vector.
    return magnitude > kZeroMagnitude ? Vector2(*this / magnitude) : Zero();
}

// Compares squared lengths so that the root is taken only for a partial step. From (0, 0) to (3,
// 4) with maxDelta 1, the squared distance is 25 and the step is delta * 0.2 = (0.6, 0.8). A
// negative maxDelta fails the arrival test and moves away from target. The zero-distance test
// keeps the division defined.
Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target, float maxDelta) {
    const Vector2 delta = target - current;
    const float sqrDistance = delta.SqrMagnitude();
    if (sqrDistance == 0.0f || (maxDelta >= 0.0f && sqrDistance <= maxDelta * maxDelta)) {
        return target;
    }
    return current + delta * (maxDelta / std::sqrt(sqrDistance));
}

float Vector2::Angle(const Vector2& from, const Vector2& to) {
    const float cross = from.x * to.y - from.y * to.x;
    return std::atan2(std::fabs(cross), Dot(from, to)) * Mathf::Rad2Deg;
}

// Cross and dot both scale with the two lengths, so the inputs need not be unit vectors. From (1,
// 0) to (0, 1) cross is 1 and dot is 0, which gives +90.
float Vector2::SignedAngle(const Vector2& from, const Vector2& to) {
    const float cross = from.x * to.y - from.y * to.x;
    return std::atan2(cross, Dot(from, to)) * Mathf::Rad2Deg;
}

// Shortens without changing direction: (3, 4) with maxLength 2.5 is scaled by 2.5 / 5 to (1.5, 2).
// Shorter vectors come back untouched, without a square root.
Vector2 Vector2::ClampMagnitude(const Vector2& v, float maxLength) {
    const float sqrMagnitude = v.SqrMagnitude();
    if (sqrMagnitude > maxLength * maxLength) {
        return v * (maxLength / std::sqrt(sqrMagnitude));
    }
    return v;
}

// ---- Vector3 ----

Vector3 Vector3::Normalized() const {
    const float magnitude = Magnitude();
    return magnitude > kZeroMagnitude ? Vector3(*this / magnitude) : Zero();
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target,
                             float maxDistanceDelta) {
    const Vector3 delta = target - current;
    const float sqrDistance = delta.SqrMagnitude();
    if (sqrDistance == 0.0f ||
        (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    return current + delta * (maxDistanceDelta / std::sqrt(sqrDistance));
}

// Dividing by the squared length makes up for an onNormal that is not unit length: (3, 4, 0) onto
// (2, 0, 0) is 6 / 4 = 1.5 times onNormal, or (3, 0, 0). The threshold is squared to match.
Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal) {
    const float sqrMagnitude = onNormal.SqrMagnitude();
    if (sqrMagnitude < kZeroMagnitude * kZeroMagnitude) {
        return Zero();
    }
    return onNormal * (Dot(v, onNormal) / sqrMagnitude);
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
    // atan2 of |cross| and dot stays accurate for small and near-opposite angles.
    return std::atan2(Cross(from, to).Magnitude(), Dot(from, to)) * Mathf::Rad2Deg;
}

// The axis only decides the sign; the size is the full angle between the vectors, not the angle
// seen along the axis. An axis perpendicular to the cross product leaves the result positive.
float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    const float angle = Angle(from, to);
    return Dot(axis, Cross(from, to)) < 0.0f ? -angle : angle;
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
    const float sqrMagnitude = v.SqrMagnitude();
    if (sqrMagnitude > maxLength * maxLength) {
        return v * (maxLength / std::sqrt(sqrMagnitude));
    }
    return v;
}

// ---- Vector4 ----

Vector4 Vector4::Normalized() const {
    const float magnitude = Magnitude();
    return magnitude > kZeroMagnitude ? Vector4(*this / magnitude) : Zero();
}

// ---- Equality ----

bool operator==(const Vector2& a, const glm::vec2& b) {
    // Tolerant equality is not transitive: x values 0, 0.9e-5 and 1.8e-5 match their neighbours,
    // but the two ends differ. This makes it unsuitable as a key comparison in hashed containers.
    // A NaN component makes the comparison false.
    const glm::vec2 d = glm::vec2(a) - b;
    return glm::dot(d, d) < VectorEqualityTolerance;
}

bool operator==(const Vector3& a, const glm::vec3& b) {
    const glm::vec3 d = glm::vec3(a) - b;
    return glm::dot(d, d) < VectorEqualityTolerance;
}

bool operator==(const Vector4& a, const glm::vec4& b) {
    const glm::vec4 d = glm::vec4(a) - b;
    return glm::dot(d, d) < VectorEqualityTolerance;
}

// ---- Quaternion ----

Quaternion Quaternion::FromXYZW(float x, float y, float z, float w) {
    // Assigns by member name, so the result does not depend on GLM's component order. Nothing is
    // normalised here.
    Quaternion q;
    q.x = x;
    q.y = y;
    q.z = z;
    q.w = w;
    return q;
}

Quaternion Quaternion::Euler(float x, float y, float z) {
    // Products act right to left on a vector, so the z rotation is the rightmost factor.
    return AngleAxis(y, Vector3::Up()) * AngleAxis(x, Vector3::Right()) *
           AngleAxis(z, Vector3::Forward());
}

Quaternion Quaternion::AngleAxis(float degrees, const Vector3& axis) {
    const Vector3 unit = axis.Normalized();
    if (unit.SqrMagnitude() == 0.0f) {
        return Identity();
    }
    return glm::angleAxis(degrees * Mathf::Deg2Rad, glm::vec3(unit));
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    // From here on f is either a unit vector or exactly zero, so the test below can compare with
    // 0.
    const Vector3 f = forward.Normalized();
    if (f.SqrMagnitude() == 0.0f) {
        return Identity();
    }
    Vector3 right = Vector3::Cross(up.Normalized(), f);
    // The length of this cross product is the sine of the angle between up and f, and it is also
    // zero for a zero up, so one test covers both cases.
    if (right.Magnitude() < 1e-6f) {
        // No usable up: any rotation taking Forward to f will do.
        return FromToRotation(Vector3::Forward(), f);
    }
    // Re-orthogonalise so that the basis stays orthonormal when up is nearly parallel.
    right = Vector3(right - f * Vector3::Dot(right, f)).Normalized();
    // The operand order matters: Forward cross Right is Up, while the reverse would mirror the
    // basis. The matrix columns are the images of the x, y and z axes.
    const Vector3 newUp = Vector3::Cross(f, right);
    const glm::mat3 basis{glm::vec3(right), glm::vec3(newUp), glm::vec3(f)};
    return Quaternion(glm::quat_cast(basis)).Normalized();
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 f = from.Normalized();
    const Vector3 t = to.Normalized();
    if (f.SqrMagnitude() == 0.0f || t.SqrMagnitude() == 0.0f) {
        return Identity();
    }
    const float cosine = Vector3::Dot(f, t);
    // Near opposite directions both 1 + cosine and the cross product approach zero, so normalising
    // the half-way quaternion would divide by almost nothing.
    if (cosine < -0.999999f) {
        // Opposite: half a turn about any axis perpendicular to from.
        Vector3 axis = Vector3::Cross(Vector3::Right(), f);
        // When f lies along the x axis the first cross product vanishes; Up is then perpendicular
        // to f and gives a usable axis.
        if (axis.SqrMagnitude() < 1e-6f) {
            axis = Vector3::Cross(Vector3::Up(), f);
        }
        return AngleAxis(180.0f, axis);
    }
    // The half-way quaternion: (1 + cos, from x to), normalised.
    const glm::quat q(1.0f + cosine, glm::vec3(Vector3::Cross(f, t)));
    // For perpendicular directions this is w = 1 with a vector part of length 1, a half-angle of
    // 45 degrees, hence a 90 degree turn.
    return glm::normalize(q);
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    const glm::quat qa = a;
    glm::quat qb = b;
    float cosine = glm::dot(qa, qb);
    // q and -q are the same rotation, so a negative dot means the path to qb is the long way
    // round; flipping qb selects the short one.
    if (cosine < 0.0f) {
        qb = -qb;
        cosine = -cosine;
    }
    // For nearly equal rotations sine approaches zero and the weights below would become unstable.
    // The arc is almost straight there, so a normalised linear blend replaces it.
    if (cosine > 0.9995f) {
        return glm::normalize(qa + (qb - qa) * t);
    }
    // theta is the angle between the quaternions, half the rotation between them. At t = 0 the
    // weights are 1 and 0, at t = 1 they are 0 and 1, and t outside that range continues the same
    // turn.
    const float theta = std::acos(cosine);
    const float sine = std::sin(theta);
    const glm::quat result =
        qa * (std::sin((1.0f - t) * theta) / sine) + qb * (std::sin(t * theta) / sine);
    return glm::normalize(result);
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    t = Mathf::Clamp01(t);
    const glm::quat qa = a;
    glm::quat qb = b;
    if (glm::dot(qa, qb) < 0.0f) {
        qb = -qb;
    }
    // Blending along the chord needs no trigonometry, but the turning speed is not constant in t,
    // unlike Slerp.
    return glm::normalize(qa * (1.0f - t) + qb * t);
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to,
                                     float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) {
        return to;
    }
    // The step becomes a fraction of the whole turn: 30 of 90 degrees is t = 1/3. Only the upper
    // end is capped, so a negative maxDegrees turns away from to. The zero test above avoids
    // dividing by zero.
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegrees / angle));
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    const glm::quat relative = glm::inverse(glm::quat(a)) * glm::quat(b);
    const float sine = glm::length(glm::vec3(relative.x, relative.y, relative.z));
    // The vector part's length and w are the sine and cosine of half the angle. Taking |w| folds q
    // and -q together, which keeps the result within 180 degrees.
    return 2.0f * std::atan2(sine, std::fabs(relative.w)) * Mathf::Rad2Deg;
}

Vector3 Quaternion::EulerAngles() const {
    // The matrix formulas below hold only for a unit quaternion.
    const Quaternion q = Normalized();
    const double qx = q.x, qy = q.y, qz = q.z, qw = q.w;
    // Entries of the rotation matrix Ry * Rx * Rz (row, column).
    const double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
    const double m01 = 2.0 * (qx * qy - qw * qz);
    const double m02 = 2.0 * (qx * qz + qw * qy);
    const double m10 = 2.0 * (qx * qy + qw * qz);
    const double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    const double m12 = 2.0 * (qy * qz - qw * qx);
    const double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);
    // m12 = -sin(ex); m02 = sin(ey) cos(ex), m22 = cos(ey) cos(ex); m10 = sin(ez) cos(ex),
    // m11 = cos(ez) cos(ex).
    const double cosX = std::hypot(m02, m22);
    // cosX is never negative, so x comes out in [-90, 90]; the final wrap then reports -30 as 330.
    const double ex = std::atan2(-m12, cosX);
    double ey = 0.0;
    double ez = 0.0;
    // At the poles the four entries used here all shrink to zero and their ratios are only
    // rounding noise, so y is read from the first row instead.
    if (cosX > 1e-6) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else if (-m12 > 0.0) {
        // Looking straight down (x = +90): only y - z is defined; take z = 0.
        ey = std::atan2(m01, m00);
    } else {
        // Looking straight up (x = -90): only y + z is defined; take z = 0.
        ey = std::atan2(-m01, m00);
    }
    constexpr double toDegrees = 180.0 / 3.14159265358979323846;
    return {WrapDegrees(ex * toDegrees), WrapDegrees(ey * toDegrees), WrapDegrees(ez * toDegrees)};
}

Quaternion Quaternion::Normalized() const {
    const float length = glm::length(glm::quat(*this));
    // Written as a negated comparison so that a NaN length also gives the identity.
    if (!(length > 1e-6f)) {
        return Identity();
    }
    return glm::quat(*this) / length;
}

Quaternion operator*(const Quaternion& a, const glm::quat& b) {
    return glm::quat(a) * b;
}

Vector3 operator*(const Quaternion& q, const glm::vec3& v) {
    // q is used as it is, so it must be unit length for the result to be a pure rotation.
    return glm::quat(q) * v;
}

bool operator==(const Quaternion& a, const glm::quat& b) {
    // For unit quaternions the dot is the cosine of half the angle between them, so this accepts
    // differences up to roughly 0.16 degrees.
    return std::fabs(glm::dot(glm::quat(a), b)) > 0.999999f;
}

// ---- Matrix4x4 ----

Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation,
                         const Vector3& scale) {
    // With scale 2, no rotation and position (10, 0, 0), the point (1, 0, 0) becomes (2, 0, 0) and
    // then (12, 0, 0). Reversing the factors would scale the offset as well.
    return Translate(position) * Rotate(rotation) * Scale(scale);
}

Matrix4x4 Matrix4x4::Translate(const Vector3& offset) {
    return glm::translate(glm::mat4(1.0f), glm::vec3(offset));
}

Matrix4x4 Matrix4x4::Rotate(const Quaternion& rotation) {
    return glm::mat4_cast(glm::quat(rotation));
}

Matrix4x4 Matrix4x4::Scale(const Vector3& scale) {
    return glm::scale(glm::mat4(1.0f), glm::vec3(scale));
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& point) const {
    const glm::vec4 v = glm::mat4(*this) * glm::vec4(point, 1.0f);
    // A w of zero has no finite point to divide out, so the undivided x, y and z are returned.
    if (v.w != 0.0f) {
        return Vector3(glm::vec3(v) / v.w);
    }
    return Vector3(v);
}

Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& point) const {
    return Vector3(glm::mat4(*this) * glm::vec4(point, 1.0f));
}

Vector3 Matrix4x4::MultiplyVector(const Vector3& vector) const {
    // The upper 3x3 part drops the translation but keeps any scale, so a unit direction may not
    // stay unit length.
    return glm::mat3(glm::mat4(*this)) * glm::vec3(vector);
}

Matrix4x4 operator*(const Matrix4x4& a, const glm::mat4& b) {
    return glm::mat4(a) * b;
}

// ---- Color ----

Color32::Color32(const Color& color)
    : r(ChannelToByte(color.r)),
      g(ChannelToByte(color.g)),
      b(ChannelToByte(color.b)),
      a(ChannelToByte(color.a)) {}

Color Color::LerpUnclamped(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

bool Color::FromHtml(std::string_view text, Color& out) {
    if (!text.empty() && text.front() == '#') {
        text.remove_prefix(1);
    }
    // This check also bounds the loop below to the eight slots of digits.
    if (text.size() != 3 && text.size() != 6 && text.size() != 8) {
        return false;
    }
    // All digits are decoded before any result is written, which is how out stays unchanged on
    // failure.
    int digits[8] = {};
    for (std::size_t i = 0; i < text.size(); ++i) {
        digits[i] = HexDigit(text[i]);
        if (digits[i] < 0) {
            return false;
        }
    }
    Color32 c(0, 0, 0, 255);
    if (text.size() == 3) {
        // Each digit is doubled: "F80" == "FF8800".
        c.r = static_cast<std::uint8_t>(digits[0] * 17);
        // Multiplying by 17 is d * 16 + d, so the digit 8 becomes 136, the same as the pair 88.
        c.g = static_cast<std::uint8_t>(digits[1] * 17);
        c.b = static_cast<std::uint8_t>(digits[2] * 17);
    } else {
        c.r = static_cast<std::uint8_t>(digits[0] * 16 + digits[1]);
        c.g = static_cast<std::uint8_t>(digits[2] * 16 + digits[3]);
        c.b = static_cast<std::uint8_t>(digits[4] * 16 + digits[5]);
        if (text.size() == 8) {
            c.a = static_cast<std::uint8_t>(digits[6] * 16 + digits[7]);
        }
    }
    out = Color(c);
    return true;
}

std::string Color::ToHtmlRGB() const {
    const Color32 c(*this);
    char buffer[8];
    // Two digits per byte make six characters plus the terminator, which fits the buffer. Alpha is
    // dropped.
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X", c.r, c.g, c.b);
    return buffer;
}

std::string Color::ToHtmlRGBA() const {
    const Color32 c(*this);
    char buffer[10];
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
    return buffer;
}

bool operator==(const Color& a, const Color& b) {
    // Alpha counts like the other channels, and two fully transparent colours with different red,
    // green or blue are unequal.
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < VectorEqualityTolerance;
}

// ---- Bounds ----

void Bounds::SetMinMax(const Vector3& min, const Vector3& max) {
    // The centre is derived from the new extents, so this must come first. min must not exceed
    // max: the corners are not reordered, and negative extents leave Contains with no point to
    // accept.
    extents = (max - min) * 0.5f;
    center = min + extents;
}

bool Bounds::Contains(const Vector3& point) const {
    const Vector3 min = Min(), max = Max();
    return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y &&
           point.z >= min.z && point.z <= max.z;
}

bool Bounds::Intersects(const Bounds& other) const {
    const Vector3 min = Min(), max = Max();
    const Vector3 otherMin = other.Min(), otherMax = other.Max();
    return min.x <= otherMax.x && max.x >= otherMin.x && min.y <= otherMax.y &&
           max.y >= otherMin.y && min.z <= otherMax.z && max.z >= otherMin.z;
}

void Bounds::Encapsulate(const Vector3& point) {
    // A default box is a single point at the origin, so growing one keeps the origin inside. To
    // bound a set of points, start from a box centred on the first of them.
    SetMinMax(Vector3::Min(Min(), point), Vector3::Max(Max(), point));
}

void Bounds::Encapsulate(const Bounds& other) {
    SetMinMax(Vector3::Min(Min(), other.Min()), Vector3::Max(Max(), other.Max()));
}

Vector3 Bounds::ClosestPoint(const Vector3& point) const {
    return glm::clamp(glm::vec3(point), glm::vec3(Min()), glm::vec3(Max()));
}

float Bounds::SqrDistance(const Vector3& point) const {
    return Vector3(ClosestPoint(point) - point).SqrMagnitude();
}

// Intersects the ray's parameter ranges for the three axes. A box spanning z 4 to 6 around the z
// axis, hit from the origin along Forward, skips x and y as parallel and gets 4 and 6 from z, so
// distance is 4.
bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
    const Vector3 min = Min(), max = Max();
    float enter = -Mathf::Infinity;
    float exit = Mathf::Infinity;
    for (int axis = 0; axis < 3; ++axis) {
        const float origin = ray.origin[axis];
        const float direction = ray.direction[axis];
        if (std::fabs(direction) < 1e-12f) {
            // Parallel to this slab: a hit needs the origin between its faces.
            if (origin < min[axis] || origin > max[axis]) {
                distance = 0.0f;
                return false;
            }
            continue;
        }
        float t1 = (min[axis] - origin) / direction;
        float t2 = (max[axis] - origin) / direction;
        // A negative direction component meets the max face first, so the two are put in order
        // before narrowing the range.
        if (t1 > t2) {
            std::swap(t1, t2);
        }
        enter = Mathf::Max(enter, t1);
        exit = Mathf::Min(exit, t2);
    }
    // enter beyond exit means the axis ranges share no point; a negative exit means the whole box
    // lies behind the origin.
    if (enter > exit || exit < 0.0f) {
        distance = 0.0f;
        return false;
    }
    distance = Mathf::Max(enter, 0.0f);
    return true;
}

// ---- Plane ----

Plane::Plane(const Vector3& inNormal, const Vector3& point)
    : normal(inNormal.Normalized()), distance(-Vector3::Dot(normal, point)) {}

// The distance is not rescaled along with the normal: normal (0, 2, 0) with distance 4 gives the
// plane y = -4.
Plane::Plane(const Vector3& inNormal, float inDistance)
    : normal(inNormal.Normalized()), distance(inDistance) {}

// The order of the points sets the facing: the origin, Forward, Right gives Up. Points on one line
// give a zero normal, and Raycast then treats every ray as parallel.
Plane::Plane(const Vector3& a, const Vector3& b, const Vector3& c)
    : normal(Vector3::Cross(b - a, c - a).Normalized()), distance(-Vector3::Dot(this->normal, a)) {}

bool Plane::Raycast(const Ray& ray, float& enter) const {
    const float along = Vector3::Dot(ray.direction, normal);
    // Solves Dot(origin + direction * t, normal) + distance = 0 for t. From (0, 5, 0) straight
    // down to the plane y = 0, along is -1 and toPlane is -5, so enter is 5.
    const float toPlane = -Vector3::Dot(ray.origin, normal) - distance;
    if (std::fabs(along) < 1e-6f) {
        enter = 0.0f;
        return false;
    }
    enter = toPlane / along;
    // An origin exactly on the plane gives 0 and counts as no hit.
    return enter > 0.0f;
}

// ---- Output ----

std::ostream& operator<<(std::ostream& os, const Vector2& v) {
    // Uses the stream's own precision, six significant digits by default, so unequal vectors can
    // print alike.
    return os << '(' << v.x << ", " << v.y << ')';
}

std::ostream& operator<<(std::ostream& os, const Vector3& v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

std::ostream& operator<<(std::ostream& os, const Vector4& v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ')';
}

std::ostream& operator<<(std::ostream& os, const IntVector2& v) {
    return os << '(' << v.x << ", " << v.y << ')';
}

std::ostream& operator<<(std::ostream& os, const IntVector3& v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

std::ostream& operator<<(std::ostream& os, const Quaternion& q) {
    return os << "(x " << q.x << ", y " << q.y << ", z " << q.z << ", w " << q.w << ')';
}

std::ostream& operator<<(std::ostream& os, const Color& c) {
    // Prints the raw float channels, neither clamped nor converted to bytes.
    return os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}

}  // namespace engine
