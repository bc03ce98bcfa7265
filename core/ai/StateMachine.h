#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>

namespace game {

template <class TParams>
class StateMachine;

// A state of a StateMachine over the context TParams. The hooks do nothing unless overridden.
template <class TParams>
class StateBase {
public:
    virtual ~StateBase() = default;

    // Right after the state became current, before the change callback.
    virtual void Enter() {}
    // The last step of a change; entry work goes here.
    virtual void PostEnter() {}
    // Called by the machine's owner, never by the machine.
    virtual void Update(float dt) { (void)dt; }
    // The first step of a change away from this state.
    virtual void Exit() {}

    template <class TState>
    void ChangeState() {
        if (Machine != nullptr) {
            Machine->template ChangeState<TState>();
        }
    }
    void ChangeState(std::shared_ptr<StateBase> state) {
        if (Machine != nullptr) {
            Machine->ChangeState(std::move(state));
        }
    }

protected:
    TParams Params{};                          // The machine's StateParams when last entered.
    StateMachine<TParams>* Machine = nullptr;  // The owning machine, set when entered.

private:
    friend class StateMachine<TParams>;
};

// A finite-state machine whose states are objects. A change runs, in this order: the current
// state's Exit, the new state becomes current and receives StateParams and the machine, its
// Enter, the StateChanged callback, and PostEnter of the state current at that moment.
//
// A hook may change state again (PostEnter or Update often does); the nested change runs to its
// end inside that call. The state whose hook is running is kept alive until the hook returns,
// also when a nested change has replaced it.
template <class TParams>
class StateMachine {
public:
    using State = StateBase<TParams>;

    virtual ~StateMachine() = default;
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    // Shared so that a caller running one of its hooks (machine.CurrentState()->Update(dt))
    // keeps it alive through a change made inside the hook.
    std::shared_ptr<State> CurrentState() const { return m_current; }
    std::type_index CurrentStateType() const { return typeid(*m_current); }

    // Changes to a new TState, also when the current state already is one.
    template <class TState>
    void ChangeState() {
        ChangeState(std::make_shared<TState>());
    }

    // Changes to next (which may be the current state itself); an empty next is ignored.
    void ChangeState(std::shared_ptr<State> next) {
        if (!next) {
            return;
        }
        {
            const std::shared_ptr<State> leaving = m_current;
            leaving->Exit();
        }
        m_current = std::move(next);
        m_current->Params = StateParams;
        m_current->Machine = this;
        {
            const std::shared_ptr<State> entered = m_current;
            entered->Enter();
        }
        if (StateChanged) {
            StateChanged(*this);
        }
        const std::shared_ptr<State> current = m_current;
        current->PostEnter();
    }

    // Set up by each concrete machine; nothing calls it.
    virtual void Setup() = 0;

    // Called during every change, after the new state's Enter.
    std::function<void(StateMachine&)> StateChanged;

protected:
    explicit StateMachine(TParams params)
        : m_current(std::make_shared<EmptyInitialState>()), StateParams(std::move(params)) {}

    // The first current state: its hooks do nothing and none but Exit ever runs.
    class EmptyInitialState : public State {
    public:
        void PostEnter() override {}
        void Exit() override {}
    };

private:
    std::shared_ptr<State> m_current;

protected:
    TParams StateParams;  // Given to every state when it is entered.
};

}  // namespace game
