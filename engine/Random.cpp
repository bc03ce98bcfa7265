#include "engine/Random.h"

#include <chrono>
#include <exception>
#include <utility>

namespace engine {

namespace {

std::uint32_t EntropySeed() {
    try {
        std::random_device device;
        return device();
    } catch (const std::exception&) {
        // No entropy source available: fall back to the clock.
        return static_cast<std::uint32_t>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count());
    }
}

}  // namespace

int RandomSource::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    // The span fits in 32 bits even for the whole int range.
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) -
                                                 static_cast<std::int64_t>(minInclusive));
    // Raw values below 2^32 % span are rejected so that the rest is a whole number of spans.
    const std::uint32_t threshold = (0u - span) % span;
    std::uint32_t bits = NextBits();
    while (bits < threshold) {
        bits = NextBits();
    }
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + bits % span);
}

float RandomSource::Range(float min, float max) {
    if (min > max) {
        std::swap(min, max);
    }
    return FloatFromBits(NextBits(), min, max);
}

float RandomSource::FloatFromBits(std::uint32_t bits) {
    return static_cast<float>(static_cast<double>(bits) / 4294967295.0);
}

float RandomSource::FloatFromBits(std::uint32_t bits, float min, float max) {
    const double t = static_cast<double>(bits) / 4294967295.0;
    // Interpolated in double so that the ends are exact and huge spans do not overflow.
    const auto value =
        static_cast<float>(static_cast<double>(min) * (1.0 - t) + static_cast<double>(max) * t);
    return Mathf::Clamp(value, min, max);
}

Vector2 RandomSource::InsideUnitCircle() {
    // Rejection from the square keeps the distribution uniform without trigonometry, whose
    // last bits differ between platforms.
    for (;;) {
        const Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.SqrMagnitude() <= 1.0f) {
            return p;
        }
    }
}

Vector3 RandomSource::InsideUnitSphere() {
    for (;;) {
        const Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.SqrMagnitude() <= 1.0f) {
            return p;
        }
    }
}

Vector3 RandomSource::OnUnitSphere() {
    for (;;) {
        const Vector3 p = InsideUnitSphere();
        const float sqrMagnitude = p.SqrMagnitude();
        // Points very near the centre have no reliable direction.
        if (sqrMagnitude > 1e-6f) {
            return p / std::sqrt(sqrMagnitude);
        }
    }
}

Quaternion RandomSource::RotationUniform() {
    // A uniform point of the 4-ball, projected onto the unit sphere, is a uniform rotation.
    for (;;) {
        const glm::vec4 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f),
                          Range(-1.0f, 1.0f));
        const float sqrMagnitude = glm::dot(p, p);
        if (sqrMagnitude > 1e-6f && sqrMagnitude <= 1.0f) {
            const glm::vec4 unit = p / std::sqrt(sqrMagnitude);
            return Quaternion::FromXYZW(unit.x, unit.y, unit.z, unit.w);
        }
    }
}

RandomSource& Random::Global() {
    static RandomSource source(EntropySeed());
    return source;
}

}  // namespace engine
