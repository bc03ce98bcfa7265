/*
 * Maps inputs to scores through response curves, folds weighted scores into one number and picks
 * an entry from a list of them. Values, weights and curve y values are clamped when stored, so the
 * evaluation code can rely on them. The constrained measures apply a veto and then delegate to the
 * plain measure they hold. The curve templates are defined here and instantiated explicitly for
 * both interface families.
 */
#include "core/ai/ResponseCurves.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

namespace game {

namespace {

float Clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

// The shortest text that reads back as the same float ("0.5", "1").
std::string FloatText(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    // to_chars writes no terminating zero, so the string is built from the end pointer it returns.
    return std::string(buffer, result.ptr);
}

float WeightSum(const std::vector<Utility>& utilities) {
    float sum = 0.0f;
    for (const Utility& utility : utilities) {
        sum += utility.Weight();
    }
    return sum;
}

// The test is strict: an entry exactly at the bound passes, and an empty list has nothing below
// it.
bool AnyBelow(const std::vector<Utility>& utilities, float lowerBound) {
    return std::any_of(utilities.begin(), utilities.end(),
                       [lowerBound](const Utility& u) { return u.Combined() < lowerBound; });
}

}  // namespace

Utility::Utility(float value, float weight) : m_value(Clamp01(value)), m_weight(Clamp01(weight)) {}

void Utility::SetValue(float value) {
    m_value = Clamp01(value);
}

void Utility::SetWeight(float weight) {
    m_weight = Clamp01(weight);
}

// Only the product counts: (0.5, 1) and (1, 0.5) compare as 0.
int Utility::CompareTo(const Utility& other) const {
    const float a = Combined();
    const float b = other.Combined();
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Hashes the same product that CompareTo uses, so entries that compare as 0 share a hash.
std::size_t Utility::Hash() const {
    return std::hash<float>{}(Combined());
}

std::string Utility::ToString() const {
    return "[Utility: Value=" + FloatText(m_value) + ", Weight=" + FloatText(m_weight) +
           ", Combined=" + FloatText(Combined()) + "]";
}

template <class Interface>
BasicResponseCurve<Interface>::BasicResponseCurve(float x0, float y0, float x1, float y1)
    : m_x0(x0), m_x1(x1), m_y0(Clamp01(y0)), m_y1(Clamp01(y1)) {}

// The base is constructed first, so the slope comes from the clamped y values. Equal x values get
// slope 0 to avoid the division; EvaluateCurve then takes the Step path.
template <class Interface>
BasicLinearCurve<Interface>::BasicLinearCurve(float x0, float y0, float x1, float y1)
    : BasicResponseCurve<Interface>(x0, y0, x1, y1),
      m_slope(x1 != x0 ? (this->m_y1 - this->m_y0) / (x1 - x0) : 0.0f) {}

template <class Interface>
float BasicLinearCurve<Interface>::EvaluateCurve(float x) const {
    if (this->IsDegenerate()) {
        return this->Step(x);
    }
    // x is not clamped here, so the line runs on past its end points: through (0, 0.2) and (1,
    // 0.6), x = 1.5 gives 0.8.
    return Clamp01(this->m_y0 + m_slope * (x - this->m_x0));
}

template <class Interface>
BasicPowerCurve<Interface>::BasicPowerCurve(float x0, float y0, float x1, float y1, float exponent)
    : BasicResponseCurve<Interface>(x0, y0, x1, y1),
      m_exponent(std::clamp(exponent, 0.0f, 10000.0f)),
      m_range(this->m_y1 - this->m_y0) {}

template <class Interface>
float BasicPowerCurve<Interface>::EvaluateCurve(float x) const {
    if (this->IsDegenerate()) {
        return this->Step(x);
    }
    // ClampX keeps t within [0, 1], so pow gets no negative base. From (0, 0) to (10, 1) with
    // exponent 2, x = 5 gives t = 0.5 and a result of 0.25.
    const float t = (this->ClampX(x) - this->m_x0) / (this->m_x1 - this->m_x0);
    return m_range * std::pow(t, m_exponent) + this->m_y0;
}

// The shape stops short of -1 and 1 because the denominator in EvaluateCurve would reach 0 there,
// at t = 0 and at t = 1 or -1 respectively.
template <class Interface>
BasicSigmoidCurve<Interface>::BasicSigmoidCurve(float x0, float y0, float x1, float y1, float shape)
    : BasicResponseCurve<Interface>(x0, y0, x1, y1),
      m_k(std::clamp(shape, -0.99999f, 0.99999f)),
      m_oneMinusK(1.0f - m_k),
      m_midX((x0 + x1) / 2.0f),
      m_midY((this->m_y0 + this->m_y1) / 2.0f),
      m_half((this->m_y1 - this->m_y0) / 2.0f),
      m_scale(x1 != x0 ? std::fabs(2.0f / (x1 - x0)) : 0.0f) {}

template <class Interface>
float BasicSigmoidCurve<Interface>::EvaluateCurve(float x) const {
    if (this->IsDegenerate()) {
        return this->Step(x);
    }
    // t runs from -1 to 1 around the middle, and f keeps -1, 0 and 1 in place. From (0, 0) to (1,
    // 1) with shape -0.6, x = 0.75 gives t = 0.5, f = 0.8 and a result of 0.9.
    const float t = (this->ClampX(x) - m_midX) * m_scale;
    const float f = t * m_oneMinusK / (m_k * (1.0f - 2.0f * std::fabs(t)) + 1.0f);
    return m_midY + m_half * f;
}

template <class Interface>
BasicStepCurve<Interface>::BasicStepCurve(float x0, float y0, float x1, float y1, float threshold)
    : BasicResponseCurve<Interface>(x0, y0, x1, y1), m_threshold(Clamp01(threshold)) {}

// With x1 = 10 and threshold 0.5, x = 5 gives 1 and x = 4.9 gives 0.
template <class Interface>
float BasicStepCurve<Interface>::EvaluateCurve(float x) const {
    // With x1 = 0 the quotient is infinite (or NaN at x = 0, which counts as below).
    return x / this->m_x1 >= m_threshold ? 1.0f : 0.0f;
}

// Other source files see only the declarations, so a further interface family needs its own lines
// here to link.
template class BasicResponseCurve<IResponseCurve>;
template class BasicResponseCurve<IResponseCurve2>;
template class BasicLinearCurve<IResponseCurve>;
template class BasicLinearCurve<IResponseCurve2>;
template class BasicPowerCurve<IResponseCurve>;
template class BasicPowerCurve<IResponseCurve2>;
template class BasicSigmoidCurve<IResponseCurve>;
template class BasicSigmoidCurve<IResponseCurve2>;
template class BasicStepCurve<IResponseCurve>;
template class BasicStepCurve<IResponseCurve2>;

float WeightedMaxMeasure::Combine(const std::vector<Utility>& utilities) const {
    const float total = WeightSum(utilities);
    if (utilities.empty() || total <= 0.0f) {
        return 0.0f;
    }
    float best = 0.0f;
    for (const Utility& utility : utilities) {
        // Dividing by the total makes entries share the weight: two entries of value 1 and weight
        // 1 score 0.5, not 1.
        best = std::max(best, utility.Value() * utility.Weight() / total);
    }
    return best;
}

void ConstrainedWeightedMaxMeasure::SetLowerBound(float lowerBound) {
    m_lowerBound = Clamp01(lowerBound);
}

float ConstrainedWeightedMaxMeasure::Combine(const std::vector<Utility>& utilities) const {
    // The bound is compared with Combined before weights are normalised: with bound 0.3, an entry
    // (0.5, 0.5) has 0.25 and forces 0.
    return AnyBelow(utilities, m_lowerBound) ? 0.0f : m_inner.Combine(utilities);
}

// m_inverse has to change together with m_p, as Combine uses both. The lower limit of 1 also keeps
// the division finite.
void WeightedPNormMeasure::SetPNorm(float p) {
    m_p = std::clamp(p, PNormMin, PNormMax);
    m_inverse = 1.0f / m_p;
}

float WeightedPNormMeasure::Combine(const std::vector<Utility>& utilities) const {
    const float total = WeightSum(utilities);
    if (utilities.empty() || total <= 0.0f) {
        return 0.0f;
    }
    float sum = 0.0f;
    for (const Utility& utility : utilities) {
        // Weights are normalised to sum to 1. With p = 2, values 0.6 and 0.8 of equal weight give
        // a sum of 0.5 and a result of about 0.707.
        sum += utility.Weight() / total * std::pow(utility.Value(), m_p);
    }
    return std::pow(sum, m_inverse);
}

void ConstrainedWeightedPNormMeasure::SetLowerBound(float lowerBound) {
    m_lowerBound = Clamp01(lowerBound);
}

float ConstrainedWeightedPNormMeasure::Combine(const std::vector<Utility>& utilities) const {
    return AnyBelow(utilities, m_lowerBound) ? 0.0f : m_inner.Combine(utilities);
}

int MaxUtilitySelector::Select(const std::vector<Utility>& utilities) {
    if (utilities.empty()) {
        return -1;
    }
    if (utilities.size() == 1) {
        return 0;
    }
    int best = -1;
    float bestScore = 0.0f;
    for (std::size_t i = 0; i < utilities.size(); ++i) {
        // The strict test against a start of 0 keeps the earliest of equal scores: 0.2, 0.7, 0.7
        // selects index 1.
        if (utilities[i].Combined() > bestScore) {
            bestScore = utilities[i].Combined();
            best = static_cast<int>(i);
        }
    }
    return best;
}

int RandomUtilitySelector::Select(const std::vector<Utility>& utilities) {
    if (utilities.empty()) {
        return -1;
    }
    // Weights and values play no part. A valid index depends on Range leaving out its upper
    // argument.
    return m_source->Range(0, static_cast<int>(utilities.size()));
}

}  // namespace game
