#pragma once

#include <any>
#include <memory>
#include <string>

#include "engine/Log.h"
#include "world/ai/behaviour/BehaviourNodes.h"

namespace game {

// A state object driven by ActionStateNodes; one state may be shared by several nodes.
template <class TOwner>
class AiStateBase {
public:
    virtual ~AiStateBase() = default;

    void Init(TOwner owner) {
        Owner = std::move(owner);
        OnInit();
    }
    void SetData(const std::any& data) { OnSetData(data); }

    // Running means the state may start.
    virtual BehaviourStatus CanEnter() { return BehaviourStatus::Running; }
    virtual void Enter() {}
    virtual BehaviourStatus Update(float dt) {
        (void)dt;
        return BehaviourStatus::Failure;
    }
    virtual void Exit() {}

    TOwner Owner{};

protected:
    virtual void OnInit() {}
    virtual void OnSetData(const std::any& data) { (void)data; }
};

// Runs a state: CanEnter, then Enter and the first Update in the same tick, Update while it
// runs, and Exit once it finishes. Each node keeps its own started flag.
template <class TOwner>
class ActionStateNode final : public BehaviourNodeBase<IBehaviourNode> {
public:
    ActionStateNode(std::string name, std::shared_ptr<AiStateBase<TOwner>> state)
        : BehaviourNodeBase(std::move(name)), m_state(std::move(state)) {}

    BehaviourStatus Tick(float dt) override {
        if (m_state == nullptr) {
            engine::Log::Error("Behaviour node " + m_name + " has no state");
            return Report(BehaviourStatus::Failure);
        }
        if (m_notStarted) {
            const BehaviourStatus entry = m_state->CanEnter();
            if (entry != BehaviourStatus::Running) {
                return Report(entry);
            }
            m_state->Enter();
            m_notStarted = false;
        }
        const BehaviourStatus result = Report(m_state->Update(dt));
        if (result == BehaviourStatus::Running) {
            return result;
        }
        m_state->Exit();
        m_notStarted = true;
        return result;
    }

    void Reset() override {
        if (!m_notStarted && m_state != nullptr) {
            m_state->Exit();
            m_notStarted = true;
        }
    }

    DebugNodePtr BuildDebugNode(int depth) override {
        return MakeDebugNode(depth, "(ActionStateNode)");
    }

    bool Started() const { return !m_notStarted; }

private:
    std::shared_ptr<AiStateBase<TOwner>> m_state;
    bool m_notStarted = true;
};

}  // namespace game
