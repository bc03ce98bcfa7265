/*
 * Switches a kind between its states; m_current starts on the machine's own default state, so
 * ChangeState always has a state to exit.
 */
#include "player/held/HeldItemStateMachine.h"

namespace game {

void HeldItemState::GoTo(HeldItemState& state) {
    m_machine.ChangeState(state);
}

HeldItemStateMachine::HeldItemStateMachine()
    : m_default(std::make_unique<HeldItemState>(*this)), m_current(m_default.get()) {}

void HeldItemStateMachine::ChangeState(HeldItemState& state) {
    m_current->Exit();
    m_current = &state;
    m_current->Enter();
}

}  // namespace game
