#pragma once

#include <string>
#include <vector>

#include "engine/Random.h"

namespace game {

// A score in [0, 1] with a weight in [0, 1].
class Utility {
public:
    Utility() = default;
    // A plain float converts to Utility(value, 1).
    Utility(float value, float weight = 1.0f);  // NOLINT(google-explicit-constructor)

    float Value() const { return m_value; }
    float Weight() const { return m_weight; }
    void SetValue(float value);
    void SetWeight(float weight);
    float Combined() const { return m_value * m_weight; }

    // -1, 0 or 1 by Combined.
    int CompareTo(const Utility& other) const;
    bool operator<(const Utility& other) const { return Combined() < other.Combined(); }
    bool operator>(const Utility& other) const { return Combined() > other.Combined(); }
    bool operator<=(const Utility& other) const { return Combined() <= other.Combined(); }
    bool operator>=(const Utility& other) const { return Combined() >= other.Combined(); }
    std::size_t Hash() const;
    // "[Utility: Value=0.5, Weight=1, Combined=0.5]".
    std::string ToString() const;

private:
    float m_value = 0.0f;
    float m_weight = 1.0f;
};

// The operations of a response curve; the two families share them but not the type.
template <int Family>
class ResponseCurveInterface {
public:
    virtual ~ResponseCurveInterface() = default;
    virtual float MinX() const = 0;
    virtual float MaxX() const = 0;
    virtual float MinY() const = 0;
    virtual float MaxY() const = 0;
    virtual bool IsInverted() const = 0;
    virtual void SetIsInverted(bool inverted) = 0;
    virtual float Evaluate(float x) const = 0;
};

// The family taken by utility considerations.
using IResponseCurve = ResponseCurveInterface<1>;
// The family the rest of the game uses.
using IResponseCurve2 = ResponseCurveInterface<2>;

// A curve through (x0, y0) and (x1, y1); y values are clamped to [0, 1], x values kept as given.
// Evaluate inverts EvaluateCurve (1 - value) when IsInverted is set. A curve with x0 == x1 is a
// step: y0 below x0, y1 from x0 on.
template <class Interface>
class BasicResponseCurve : public Interface {
public:
    float MinX() const override { return m_x0; }
    float MaxX() const override { return m_x1; }
    float MinY() const override { return m_y0 < m_y1 ? m_y0 : m_y1; }
    float MaxY() const override { return m_y0 < m_y1 ? m_y1 : m_y0; }
    bool IsInverted() const override { return m_inverted; }
    void SetIsInverted(bool inverted) override { m_inverted = inverted; }
    float Evaluate(float x) const override {
        const float value = EvaluateCurve(x);
        return m_inverted ? 1.0f - value : value;
    }
    virtual float EvaluateCurve(float x) const {
        (void)x;
        return 0.0f;
    }

protected:
    BasicResponseCurve() : BasicResponseCurve(0.0f, 0.0f, 1.0f, 1.0f) {}
    BasicResponseCurve(float x0, float y0, float x1, float y1);

    // x limited to [x0, x1] (tested in this order).
    float ClampX(float x) const { return x < m_x0 ? m_x0 : (x > m_x1 ? m_x1 : x); }
    bool IsDegenerate() const { return m_x0 == m_x1; }
    float Step(float x) const { return x < m_x0 ? m_y0 : m_y1; }

    bool m_inverted = false;
    float m_x0;
    float m_x1;
    float m_y0;
    float m_y1;
};

// Linear: y0 + slope (x - x0), limited to [0, 1].
template <class Interface>
class BasicLinearCurve : public BasicResponseCurve<Interface> {
public:
    BasicLinearCurve() : BasicLinearCurve(0.0f, 0.0f, 1.0f, 1.0f) {}
    BasicLinearCurve(float x0, float y0, float x1, float y1);
    float EvaluateCurve(float x) const override;

private:
    float m_slope;
};

// Power: (y1 - y0) ((clamp(x) - x0) / (x1 - x0))^p + y0, p limited to [0, 10000].
template <class Interface>
class BasicPowerCurve : public BasicResponseCurve<Interface> {
public:
    BasicPowerCurve() : BasicPowerCurve(0.0f, 0.0f, 1.0f, 1.0f, 2.0f) {}
    BasicPowerCurve(float x0, float y0, float x1, float y1, float exponent);
    float EvaluateCurve(float x) const override;
    float Exponent() const { return m_exponent; }

private:
    float m_exponent;
    float m_range;
};

// Sigmoid of shape k in [-0.99999, 0.99999]: k < 0 steep in the middle, k > 0 flat there,
// k = 0 a straight line; it passes through the middle of the two points.
template <class Interface>
class BasicSigmoidCurve : public BasicResponseCurve<Interface> {
public:
    BasicSigmoidCurve() : BasicSigmoidCurve(0.0f, 0.0f, 1.0f, 1.0f, -0.6f) {}
    BasicSigmoidCurve(float x0, float y0, float x1, float y1, float shape);
    float EvaluateCurve(float x) const override;
    float Shape() const { return m_k; }

private:
    float m_k;
    float m_oneMinusK;
    float m_midX;
    float m_midY;
    float m_half;
    float m_scale;
};

// Step: 1 when x / x1 >= threshold, else 0; threshold limited to [0, 1].
template <class Interface>
class BasicStepCurve : public BasicResponseCurve<Interface> {
public:
    BasicStepCurve() : BasicStepCurve(0.0f, 0.0f, 1.0f, 1.0f, 0.5f) {}
    BasicStepCurve(float x0, float y0, float x1, float y1, float threshold);
    float EvaluateCurve(float x) const override;
    float Threshold() const { return m_threshold; }

private:
    float m_threshold;
};

using ResponseCurveBase = BasicResponseCurve<IResponseCurve>;
using ResponseCurve2Base = BasicResponseCurve<IResponseCurve2>;

#define GAME_RESPONSE_CURVE(Name, Basic, Interface) \
    class Name final : public Basic<Interface> {    \
    public:                                         \
        using Basic<Interface>::Basic;              \
    }
GAME_RESPONSE_CURVE(ResponseCurveVariantA, BasicLinearCurve, IResponseCurve);
GAME_RESPONSE_CURVE(ResponseCurveVariantB, BasicPowerCurve, IResponseCurve);
GAME_RESPONSE_CURVE(ResponseCurveVariantC, BasicSigmoidCurve, IResponseCurve);
GAME_RESPONSE_CURVE(ResponseCurveVariantD, BasicStepCurve, IResponseCurve);
GAME_RESPONSE_CURVE(ResponseCurve2VariantA, BasicLinearCurve, IResponseCurve2);
GAME_RESPONSE_CURVE(ResponseCurve2VariantB, BasicPowerCurve, IResponseCurve2);
GAME_RESPONSE_CURVE(ResponseCurve2VariantC, BasicSigmoidCurve, IResponseCurve2);
GAME_RESPONSE_CURVE(ResponseCurve2VariantD, BasicStepCurve, IResponseCurve2);
#undef GAME_RESPONSE_CURVE

// Folds a list of utilities into one number.
class IUtilityMeasure {
public:
    virtual ~IUtilityMeasure() = default;
    virtual float Combine(const std::vector<Utility>& utilities) const = 0;
};

// Picks one entry of a list of utilities: its index, or -1 for none.
class IUtilitySelector {
public:
    virtual ~IUtilitySelector() = default;
    virtual int Select(const std::vector<Utility>& utilities) = 0;
};

// The greatest Value x Weight / (sum of weights), never below 0; 0 for an empty list or no weight.
class WeightedMaxMeasure : public IUtilityMeasure {
public:
    float Combine(const std::vector<Utility>& utilities) const override;
};

// 0 when any entry's Combined is below LowerBound, else the weighted maximum.
class ConstrainedWeightedMaxMeasure : public IUtilityMeasure {
public:
    ConstrainedWeightedMaxMeasure() = default;
    explicit ConstrainedWeightedMaxMeasure(float lowerBound) { SetLowerBound(lowerBound); }
    float LowerBound() const { return m_lowerBound; }
    void SetLowerBound(float lowerBound);
    float Combine(const std::vector<Utility>& utilities) const override;

private:
    float m_lowerBound = 0.0f;
    WeightedMaxMeasure m_inner;
};

// (sum of (Weight / W) Value^p)^(1/p) with W the sum of weights; 0 for an empty list or no weight.
class WeightedPNormMeasure : public IUtilityMeasure {
public:
    static constexpr float PNormMin = 1.0f;
    static constexpr float PNormMax = 10000.0f;

    explicit WeightedPNormMeasure(float p) { SetPNorm(p); }
    float PNorm() const { return m_p; }
    void SetPNorm(float p);
    float Combine(const std::vector<Utility>& utilities) const override;

private:
    float m_p = 2.0f;
    float m_inverse = 0.5f;
};

// 0 when any entry's Combined is below LowerBound, else the weighted p-norm.
class ConstrainedWeightedPNormMeasure : public IUtilityMeasure {
public:
    ConstrainedWeightedPNormMeasure() = default;
    ConstrainedWeightedPNormMeasure(float p, float lowerBound) : m_inner(p) {
        SetLowerBound(lowerBound);
    }
    float LowerBound() const { return m_lowerBound; }
    void SetLowerBound(float lowerBound);
    float PNorm() const { return m_inner.PNorm(); }
    void SetPNorm(float p) { m_inner.SetPNorm(p); }
    float PNormMin() const { return WeightedPNormMeasure::PNormMin; }
    float PNormMax() const { return WeightedPNormMeasure::PNormMax; }
    float Combine(const std::vector<Utility>& utilities) const override;

private:
    float m_lowerBound = 0.0f;
    WeightedPNormMeasure m_inner{2.0f};
};

// The first entry with the greatest Combined above 0 (-1 when none); a single entry is always
// chosen.
class MaxUtilitySelector : public IUtilitySelector {
public:
    int Select(const std::vector<Utility>& utilities) override;
};

// A uniformly drawn index.
class RandomUtilitySelector : public IUtilitySelector {
public:
    RandomUtilitySelector() : m_source(&engine::Random::Global()) {}
    // The source must outlive the selector.
    explicit RandomUtilitySelector(engine::RandomSource& source) : m_source(&source) {}
    int Select(const std::vector<Utility>& utilities) override;

private:
    engine::RandomSource* m_source;
};

}  // namespace game
