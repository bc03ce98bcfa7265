#pragma once

#include <any>
#include <memory>
#include <string>

namespace game {

class HeldItemStateMachine;

// One state of a held-item kind. The kind creates its states once and keeps them for its life;
// states move the machine themselves with GoTo. Every operation is empty in the base.
class HeldItemState {
public:
    explicit HeldItemState(HeldItemStateMachine& machine) : m_machine(machine) {}
    virtual ~HeldItemState() = default;
    HeldItemState(const HeldItemState&) = delete;
    HeldItemState& operator=(const HeldItemState&) = delete;

    virtual void Enter() {}
    virtual void Update(float dt) { (void)dt; }
    virtual void Exit() {}
    // name: the player event ("StartUse", "StopUse", ...); data: its payload or none.
    virtual void OnMessage(const std::string& name, const std::any& data) {
        (void)name;
        (void)data;
    }

    // ChangeState of the owning machine.
    void GoTo(HeldItemState& state);
    HeldItemStateMachine& Machine() const { return m_machine; }

private:
    HeldItemStateMachine& m_machine;
};

// Runs one state at a time. It starts in a default state of its own that does nothing; a kind
// that is not active sits there.
class HeldItemStateMachine {
public:
    HeldItemStateMachine();
    HeldItemStateMachine(const HeldItemStateMachine&) = delete;
    HeldItemStateMachine& operator=(const HeldItemStateMachine&) = delete;

    HeldItemState& CurrentState() const { return *m_current; }
    HeldItemState& DefaultState() const { return *m_default; }

    // Exit of the current state, then Enter of the new one; changing to the current state runs
    // both as well.
    void ChangeState(HeldItemState& state);
    void Update(float dt) { m_current->Update(dt); }
    void ResetToDefault() { ChangeState(*m_default); }

private:
    std::unique_ptr<HeldItemState> m_default;
    HeldItemState* m_current;
};

}  // namespace game
