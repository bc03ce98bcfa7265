#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ai/ResponseCurves.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "world/ai/utility/UtilityAction.h"

namespace game {

// Considerations score a context in [0, 1]; composites fold their children's scores with a
// measure; options pair a composite score with an action; option sets pick the action of the
// best option through a selector.

template <class TContext>
class IConsideration {
public:
    virtual ~IConsideration() = default;
    virtual const std::string& NameId() const = 0;
    virtual float Weight() const = 0;
    virtual void SetWeight(float weight) = 0;
    virtual Utility DefaultUtilityScore() const = 0;
    virtual void SetDefaultUtilityScore(Utility score) = 0;
    virtual Utility ConsiderationUtilityScore() const = 0;
    virtual bool IsInverted() const = 0;
    virtual void SetIsInverted(bool inverted) = 0;
    virtual void Consider(const TContext& context) = 0;
};

template <class TContext>
using ConsiderationPtr = std::shared_ptr<IConsideration<TContext>>;

template <class TContext>
class ICompositeConsideration : public IConsideration<TContext> {
public:
    virtual const std::shared_ptr<IUtilityMeasure>& Measure() const = 0;
    virtual void SetMeasure(std::shared_ptr<IUtilityMeasure> measure) = 0;
    virtual bool AddConsideration(ConsiderationPtr<TContext> consideration) = 0;
};

template <class TContext>
using UtilityActionPtr = std::shared_ptr<IUtilityAction<TContext>>;

template <class TContext>
class IUtilityOption : public ICompositeConsideration<TContext> {
public:
    virtual const UtilityActionPtr<TContext>& Action() const = 0;
    virtual bool SetAction(UtilityActionPtr<TContext> action) = 0;
};

template <class TContext>
using UtilityOptionPtr = std::shared_ptr<IUtilityOption<TContext>>;

template <class TContext>
class IUtilityOptionSet : public ICompositeConsideration<TContext> {
public:
    virtual const std::shared_ptr<IUtilitySelector>& Selector() const = 0;
    virtual void SetSelector(std::shared_ptr<IUtilitySelector> selector) = 0;
    virtual bool AddOption(UtilityOptionPtr<TContext> option) = 0;
    // The action of the selected option, or none.
    virtual UtilityActionPtr<TContext> SelectAction(const TContext& context) = 0;
};

inline float LimitToUnit(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

// A single consideration. Consider writes only the score's value: the score keeps the weight
// given at construction, also when Weight changes later.
template <class TContext>
class UtilityConsiderationBase : public IConsideration<TContext> {
public:
    const std::string& NameId() const override { return m_nameId; }
    float Weight() const override { return m_weight; }
    void SetWeight(float weight) override { m_weight = LimitToUnit(weight); }
    Utility DefaultUtilityScore() const override { return m_defaultScore; }
    void SetDefaultUtilityScore(Utility score) override { m_defaultScore = score; }
    Utility ConsiderationUtilityScore() const override { return m_score; }
    bool IsInverted() const override { return m_evaluator != nullptr && m_evaluator->IsInverted(); }
    void SetIsInverted(bool inverted) override {
        if (m_evaluator != nullptr) {
            m_evaluator->SetIsInverted(inverted);
        }
    }

    const std::shared_ptr<IResponseCurve>& Evaluator() const { return m_evaluator; }
    // An empty curve keeps the current one.
    void SetEvaluator(std::shared_ptr<IResponseCurve> evaluator) {
        if (evaluator != nullptr) {
            m_evaluator = std::move(evaluator);
        }
    }

protected:
    UtilityConsiderationBase(std::string nameId, float weight)
        : m_nameId(std::move(nameId)), m_weight(LimitToUnit(weight)), m_score(0.0f, m_weight) {}

    void SetScoreValue(float value) { m_score.SetValue(value); }
    // The curve's value at x; 0, with an error, without a curve.
    float EvaluateCurve(float x) const {
        if (m_evaluator == nullptr) {
            engine::Log::Error("Consideration " + m_nameId + " has no response curve");
            return 0.0f;
        }
        return m_evaluator->Evaluate(x);
    }

private:
    std::string m_nameId;
    float m_weight;
    Utility m_defaultScore{0.0f, 0.0f};
    std::shared_ptr<IResponseCurve> m_evaluator;
    Utility m_score;
};

// The curve at a measured input.
template <class TContext>
class UtilityConsiderationVariantA final : public UtilityConsiderationBase<TContext> {
public:
    UtilityConsiderationVariantA(std::string nameId, std::function<float(const TContext&)> input,
                                 std::shared_ptr<IResponseCurve> curve, float weight)
        : UtilityConsiderationBase<TContext>(std::move(nameId), weight), m_input(std::move(input)) {
        this->SetEvaluator(std::move(curve));
    }
    void Consider(const TContext& context) override {
        this->SetScoreValue(this->EvaluateCurve(m_input(context)));
    }

private:
    std::function<float(const TContext&)> m_input;
};

// 1 when the predicate holds, else 0.
template <class TContext>
class UtilityConsiderationVariantB final : public UtilityConsiderationBase<TContext> {
public:
    UtilityConsiderationVariantB(std::string nameId, std::function<bool(const TContext&)> predicate,
                                 float weight)
        : UtilityConsiderationBase<TContext>(std::move(nameId), weight),
          m_predicate(std::move(predicate)) {}
    void Consider(const TContext& context) override {
        this->SetScoreValue(m_predicate(context) ? 1.0f : 0.0f);
    }

private:
    std::function<bool(const TContext&)> m_predicate;
};

// The curve at a uniform random draw in [0, 1]; the context is not used.
template <class TContext>
class UtilityConsiderationVariantC final : public UtilityConsiderationBase<TContext> {
public:
    UtilityConsiderationVariantC(std::string nameId, std::shared_ptr<IResponseCurve> curve,
                                 float weight)
        : UtilityConsiderationVariantC(std::move(nameId), std::move(curve), weight,
                                       engine::Random::Global()) {}
    // The source must outlive the consideration.
    UtilityConsiderationVariantC(std::string nameId, std::shared_ptr<IResponseCurve> curve,
                                 float weight, engine::RandomSource& source)
        : UtilityConsiderationBase<TContext>(std::move(nameId), weight), m_source(&source) {
        this->SetEvaluator(std::move(curve));
    }
    void Consider(const TContext&) override {
        this->SetScoreValue(this->EvaluateCurve(m_source->Value()));
    }

private:
    engine::RandomSource* m_source;
};

// Folds its children's scores with a measure (a weighted 2-norm unless given). Options and
// option sets build on it through their own interfaces.
template <class TContext, class Interface = ICompositeConsideration<TContext>>
class BasicCompositeConsideration : public Interface {
public:
    BasicCompositeConsideration(std::string nameId, float weight)
        : BasicCompositeConsideration(std::move(nameId), weight,
                                      std::make_shared<WeightedPNormMeasure>(2.0f)) {}
    BasicCompositeConsideration(std::string nameId, float weight,
                                std::shared_ptr<IUtilityMeasure> measure)
        : m_nameId(std::move(nameId)), m_weight(LimitToUnit(weight)) {
        m_measure =
            measure != nullptr ? std::move(measure) : std::make_shared<WeightedPNormMeasure>(2.0f);
    }

    const std::shared_ptr<IUtilityMeasure>& Measure() const override { return m_measure; }
    // An empty measure keeps the current one.
    void SetMeasure(std::shared_ptr<IUtilityMeasure> measure) override {
        if (measure != nullptr) {
            m_measure = std::move(measure);
        }
    }
    // Refuses an empty child, one already listed, or one whose NameId is taken.
    bool AddConsideration(ConsiderationPtr<TContext> consideration) override {
        if (consideration == nullptr) {
            return false;
        }
        for (const auto& child : m_children) {
            if (child == consideration || child->NameId() == consideration->NameId()) {
                return false;
            }
        }
        m_children.push_back(std::move(consideration));
        m_childScores.emplace_back(0.0f, 0.0f);
        return true;
    }
    const std::string& NameId() const override { return m_nameId; }
    float Weight() const override { return m_weight; }
    void SetWeight(float weight) override { m_weight = LimitToUnit(weight); }
    Utility DefaultUtilityScore() const override { return m_defaultScore; }
    // Also becomes the current score.
    void SetDefaultUtilityScore(Utility score) override {
        m_defaultScore = score;
        m_score = score;
    }
    Utility ConsiderationUtilityScore() const override { return m_score; }
    bool IsInverted() const override { return m_inverted; }
    // Passed to every child; without children nothing changes.
    void SetIsInverted(bool inverted) override {
        if (inverted == m_inverted || m_children.empty()) {
            return;
        }
        for (const auto& child : m_children) {
            child->SetIsInverted(inverted);
        }
        m_inverted = inverted;
    }
    // Without children the score keeps its last value.
    void Consider(const TContext& context) override {
        if (m_children.empty()) {
            return;
        }
        for (std::size_t i = 0; i < m_children.size(); ++i) {
            m_children[i]->Consider(context);
            m_childScores[i] = m_children[i]->ConsiderationUtilityScore();
        }
        m_score = Utility(m_measure->Combine(m_childScores), m_weight);
    }

    const std::vector<Utility>& ChildScores() const { return m_childScores; }

protected:
    void SetScore(Utility score) { m_score = score; }

private:
    std::string m_nameId;
    Utility m_score{0.0f, 0.0f};
    std::vector<ConsiderationPtr<TContext>> m_children;
    std::vector<Utility> m_childScores;
    Utility m_defaultScore{0.0f, 1.0f};
    std::shared_ptr<IUtilityMeasure> m_measure;
    float m_weight;
    bool m_inverted = false;
};

template <class TContext>
using CompositeConsideration = BasicCompositeConsideration<TContext>;

// A composite score paired with the action it recommends. An action in cooldown scores 0 unless
// child considerations give a measured score; an option without an action scores 0.
template <class TContext>
class UtilityOption : public BasicCompositeConsideration<TContext, IUtilityOption<TContext>> {
    using Base = BasicCompositeConsideration<TContext, IUtilityOption<TContext>>;

public:
    using Base::Base;

    const UtilityActionPtr<TContext>& Action() const override { return m_action; }
    bool SetAction(UtilityActionPtr<TContext> action) override {
        if (action == nullptr) {
            return false;
        }
        m_action = std::move(action);
        return true;
    }
    void Consider(const TContext& context) override {
        if (m_action == nullptr) {
            engine::Log::Error("Utility option " + this->NameId() + " has no action");
            this->SetScore(Utility(0.0f, this->Weight()));
            return;
        }
        if (m_action->InCooldown()) {
            this->SetScore(Utility(0.0f, this->Weight()));
        }
        Base::Consider(context);
    }

private:
    UtilityActionPtr<TContext> m_action;
};

// Picks the action of the best option (the greatest score unless another selector is given).
// Its own Consider scores its child considerations, not its options.
template <class TContext>
class UtilityOptionSet : public BasicCompositeConsideration<TContext, IUtilityOptionSet<TContext>> {
    using Base = BasicCompositeConsideration<TContext, IUtilityOptionSet<TContext>>;

public:
    using Base::Base;

    const std::shared_ptr<IUtilitySelector>& Selector() const override { return m_selector; }
    // An empty selector keeps the current one.
    void SetSelector(std::shared_ptr<IUtilitySelector> selector) override {
        if (selector != nullptr) {
            m_selector = std::move(selector);
        }
    }
    // Refuses an empty option or one already listed; equal names are allowed.
    bool AddOption(UtilityOptionPtr<TContext> option) override {
        if (option == nullptr ||
            std::find(m_options.begin(), m_options.end(), option) != m_options.end()) {
            return false;
        }
        m_options.push_back(std::move(option));
        m_optionScores.emplace_back(0.0f, 0.0f);
        return true;
    }
    UtilityActionPtr<TContext> SelectAction(const TContext& context) override {
        for (std::size_t i = 0; i < m_options.size(); ++i) {
            m_options[i]->Consider(context);
            m_optionScores[i] = m_options[i]->ConsiderationUtilityScore();
        }
        const int picked = m_selector->Select(m_optionScores);
        if (picked < 0 || static_cast<std::size_t>(picked) >= m_options.size()) {
            return nullptr;
        }
        return m_options[static_cast<std::size_t>(picked)]->Action();
    }

    const std::vector<Utility>& OptionScores() const { return m_optionScores; }

private:
    std::vector<UtilityOptionPtr<TContext>> m_options;
    std::vector<Utility> m_optionScores;
    std::shared_ptr<IUtilitySelector> m_selector = std::make_shared<MaxUtilitySelector>();
};

}  // namespace game
