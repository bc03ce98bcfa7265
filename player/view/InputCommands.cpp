/*
 * Turns player input into calls on the movement controller, named events on PlayerEvents, or the
 * opening of the shop panel. Commands that need a vector unpack it with VectorOf; event commands
 * forward the payload only if they were built to.
 */
#include "player/view/InputCommands.h"

#include "engine/Math.h"
#include "player/view/PlayerMovementController.h"
#include "ui/DisplayManager.h"

namespace game {

namespace {

// The vector of a boxed 2-vector argument; zero for anything else.
engine::Vector2 VectorOf(const EventPayload& argument) {
    const engine::Vector2* value = EventPayloadAs<engine::Vector2>(argument);
    return value != nullptr ? *value : engine::Vector2::Zero();
}

}  // namespace

void PlayerEventCommand::Execute(const EventPayload& argument) {
    // With m_pass false the payload is replaced by an empty one, so "StartUse" carries no data
    // whatever the input held.
    GameEventsManager::Instance().Dispatch(GameEventChannel::PlayerEvents,
                                           GameEventMessage(GameEventChannel::PlayerEvents, m_name,
                                                            m_pass ? argument : EventPayload()));
}

void JumpCommand::Execute(const EventPayload&) {
    m_movement.TryJump(kJumpSpeed);
}

void JoystickMoveCommand::Execute(const EventPayload& argument) {
    // A payload that is not a vector sets the move input to (0, 0) instead of keeping the previous
    // one.
    const engine::Vector2 value = VectorOf(argument);
    m_movement.SetMoveInput(value.x, value.y);
}

void OpenShopCommand::Execute(const EventPayload&) {
    // Without a display manager the command does nothing.
    if (DisplayManager* display = DisplayManager::Instance()) {
        display->OpenPanel(kPanel);
    }
}

void TouchLookCommand::Execute(const EventPayload& argument) {
    const engine::Vector2 value = VectorOf(argument);
    m_movement.SetLookDelta(value.x, value.y);
}

void StickLookCommand::Execute(const EventPayload& argument) {
    const engine::Vector2 value = VectorOf(argument);
    m_movement.SetStickLook(value.x, value.y);
}

void RunOnCommand::Execute(const EventPayload&) {
    m_movement.SetRunMode(true);
}

void RunOffCommand::Execute(const EventPayload&) {
    m_movement.SetRunMode(false);
}

}  // namespace game
