#pragma once

#include "core/events/GameEvents.h"

namespace game {

class PlayerMovementController;

// One player action, built once and executed with the input's value. Commands either drive the
// movement or publish a game event that the held items react to.
class InputCommand {
public:
    virtual ~InputCommand() = default;
    // argument: the input's value (a boxed vector, bool or float), or empty.
    virtual void Execute(const EventPayload& argument) { (void)argument; }
};

// A command that drives the movement it was built with.
class MovementCommand : public InputCommand {
public:
    explicit MovementCommand(PlayerMovementController& movement) : m_movement(movement) {}

protected:
    PlayerMovementController& m_movement;
};

// A command that publishes one named game event on PlayerEvents.
class PlayerEventCommand : public InputCommand {
public:
    // passArgument: the argument travels as the event's data; otherwise the event has none.
    PlayerEventCommand(const char* name, bool passArgument) : m_name(name), m_pass(passArgument) {}
    void Execute(const EventPayload& argument) override;

private:
    const char* m_name;
    bool m_pass;
};

class JumpCommand : public MovementCommand {
public:
    static constexpr float kJumpSpeed = 13.0f;
    using MovementCommand::MovementCommand;
    void Execute(const EventPayload& argument) override;
};

// Argument: engine::Vector2 (x sideways, y forward).
class JoystickMoveCommand : public MovementCommand {
public:
    using MovementCommand::MovementCommand;
    void Execute(const EventPayload& argument) override;
};

// Opens "IngameShopPanel" on the current screen.
class OpenShopCommand : public InputCommand {
public:
    static constexpr const char* kPanel = "IngameShopPanel";
    void Execute(const EventPayload& argument) override;
};

// Argument: engine::Vector2, the look finger's viewport movement.
class TouchLookCommand : public MovementCommand {
public:
    using MovementCommand::MovementCommand;
    void Execute(const EventPayload& argument) override;
};

// Argument: engine::Vector2, the stick deflection.
class StickLookCommand : public MovementCommand {
public:
    using MovementCommand::MovementCommand;
    void Execute(const EventPayload& argument) override;
};

class RotateTemplateByAngleCommand : public PlayerEventCommand {
public:
    RotateTemplateByAngleCommand() : PlayerEventCommand("RotateTemplateByAngle", true) {}
};

// Argument: bool, true to the right.
class RotateTemplateCommand : public PlayerEventCommand {
public:
    RotateTemplateCommand() : PlayerEventCommand("RotateTemplate", true) {}
};

class RunOnCommand : public MovementCommand {
public:
    using MovementCommand::MovementCommand;
    void Execute(const EventPayload& argument) override;
};

class RunOffCommand : public MovementCommand {
public:
    using MovementCommand::MovementCommand;
    void Execute(const EventPayload& argument) override;
};

class StartAttackCommand : public PlayerEventCommand {
public:
    StartAttackCommand() : PlayerEventCommand("StartAttack", false) {}
};

class StopAttackCommand : public PlayerEventCommand {
public:
    StopAttackCommand() : PlayerEventCommand("StopAttack", false) {}
};

class StartUseCommand : public PlayerEventCommand {
public:
    StartUseCommand() : PlayerEventCommand("StartUse", false) {}
};

class StopUseCommand : public PlayerEventCommand {
public:
    StopUseCommand() : PlayerEventCommand("StopUse", false) {}
};

}  // namespace game
