#pragma once

#include <functional>
#include <string>

#include "engine/Handle.h"
#include "engine/Runtime.h"
#include "world/ai/behaviour/BehaviourStatus.h"

namespace game {

enum class UtilityActionStatus { Failure = 0, Success = 1, Running = 2, Idle = 3 };

template <class TContext>
class IUtilityAction {
public:
    virtual ~IUtilityAction() = default;
    virtual const std::string& NameId() const = 0;
    virtual float ElapsedTime() const = 0;
    virtual float Cooldown() const = 0;
    virtual void SetCooldown(float seconds) = 0;
    virtual bool InCooldown() const = 0;
    virtual UtilityActionStatus ActionStatus() const = 0;
    virtual BehaviourStatus Execute(const TContext& context, float dt) = 0;
    virtual void Stop(const TContext& context) = 0;
};

// An action with a run status and a cooldown counted from the start of its last run, on the
// game clock of its runtime (scaled seconds since the runtime started). A fresh action counts as
// started at clock 0. The first Execute starts it (OnStart); later ones update it until OnUpdate
// succeeds or fails (OnFinish).
template <class TContext>
class UtilityActionBase : public IUtilityAction<TContext> {
public:
    UtilityActionBase(std::string nameId, engine::Runtime& runtime)
        : m_nameId(std::move(nameId)), m_runtime(&runtime) {}

    const std::string& NameId() const override { return m_nameId; }
    float ElapsedTime() const override {
        return m_status == UtilityActionStatus::Running ? Clock() - m_startTime : 0.0f;
    }
    float Cooldown() const override { return m_cooldown; }
    void SetCooldown(float seconds) override { m_cooldown = seconds; }
    bool InCooldown() const override {
        if (m_status == UtilityActionStatus::Running || m_status == UtilityActionStatus::Idle) {
            return false;
        }
        return Clock() - m_startTime < m_cooldown;
    }
    UtilityActionStatus ActionStatus() const override { return m_status; }

    BehaviourStatus Execute(const TContext& context, float dt) override {
        if (InCooldown()) {
            m_status = UtilityActionStatus::Failure;
            return BehaviourStatus::Failure;
        }
        if (m_status != UtilityActionStatus::Running) {
            m_startTime = Clock();
            m_status = UtilityActionStatus::Running;
            OnStart(context);
            return BehaviourStatus::Running;
        }
        const BehaviourStatus result = OnUpdate(context, dt);
        if (result == BehaviourStatus::Failure) {
            Finish(context, UtilityActionStatus::Failure);
        } else if (result == BehaviourStatus::Success) {
            Finish(context, UtilityActionStatus::Success);
        }
        return result;
    }

    void Stop(const TContext& context) override { Finish(context, UtilityActionStatus::Failure); }

protected:
    virtual void OnStart(const TContext& context) { (void)context; }
    virtual BehaviourStatus OnUpdate(const TContext& context, float dt) {
        (void)context;
        (void)dt;
        return BehaviourStatus::Failure;
    }
    virtual void OnFinish(const TContext& context) { (void)context; }

private:
    // The runtime's game time; 0 once the runtime is gone.
    float Clock() const {
        const engine::Runtime* runtime = m_runtime.Get();
        return runtime != nullptr ? static_cast<float>(runtime->GetTime().TimeSinceStart()) : 0.0f;
    }
    void Finish(const TContext& context, UtilityActionStatus status) {
        if (m_status != UtilityActionStatus::Running) {
            return;
        }
        m_status = status;
        OnFinish(context);
    }

    std::string m_nameId;
    float m_cooldown = 0.0f;
    UtilityActionStatus m_status = UtilityActionStatus::Failure;
    float m_startTime = 0.0f;
    engine::Handle<engine::Runtime> m_runtime;
};

// An action whose update is a function of the context (dt is not passed on).
template <class TContext>
class DelegateUtilityAction final : public UtilityActionBase<TContext> {
public:
    DelegateUtilityAction(std::string nameId, engine::Runtime& runtime,
                          std::function<BehaviourStatus(const TContext&)> action)
        : UtilityActionBase<TContext>(std::move(nameId), runtime), m_action(std::move(action)) {}

protected:
    BehaviourStatus OnUpdate(const TContext& context, float) override { return m_action(context); }

private:
    std::function<BehaviourStatus(const TContext&)> m_action;
};

}  // namespace game
