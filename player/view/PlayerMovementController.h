#pragma once

#include <functional>
#include <string>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class CharacterController;
}

namespace game {

class PlayerView;

enum class PlayerLockState { NotLocked = 0, LockMovement = 1, LockRotation = 2, FullLock = 3 };

// First-person walking, running, jumping, falling and looking on the kinematic character
// controller of the player object, with footsteps.
//
// Every frame the velocity is rebuilt from the move input: sideways below 0.35 is dropped,
// backwards is ten times slower, running forces full forward speed and doubles it. Gravity is
// always added (so a standing player presses on the ground and stays grounded); the vertical
// speed of a jump or a fall adds to it. The fall is capped at a terminal speed so that a long
// frame or a long drop never asks the controller for an unbounded sweep. The yaw turns the
// player object, the pitch the camera pivot, both easing 80 % of the way per frame.
//
// Fields: "cameraPivot": path below the player object of the transform that carries the camera
// (default "PlayerCamera").
class PlayerMovementController : public engine::Component {
public:
    static constexpr float kLookAccelerationMax = 7.0f;
    static constexpr float kMoveAccelerationMax = 10.0f;
    static constexpr float kLookRate = 60.0f;  // Degrees per unit of look input.
    static constexpr float kFootstepSpeed = 0.1f;
    static constexpr float kPitchLimit = 70.0f;
    static constexpr float kSideDeadZone = 0.35f;
    // The fastest the player falls, metres per second.
    static constexpr float kTerminalFallSpeed = 30.0f;

    float RunMultiplier = 2.0f;
    // Invoked with the new run mode when it changes.
    std::function<void(bool)> RunModeChanged;

    // Takes the controller, the view and the transform; the yaw starts from the object's.
    void Init();
    // One frame of movement with dt seconds.
    void Tick(float dt);

    // Starts a jump with that vertical speed when standing and no jump is pending.
    void TryJump(float speed);
    void SetMoveInput(float x, float y) {
        m_moveInput.x = x;
        m_moveInput.z = y;
    }
    void SetRunMode(bool on);
    void SetStickLook(float x, float y) { m_stickLook = engine::Vector2(x, y); }
    void SetLookDelta(float x, float y) { m_lookDelta = engine::Vector3(x, 0.0f, y); }

    PlayerLockState LockState() const { return m_lockState; }
    void SetLockState(PlayerLockState state) { m_lockState = state; }
    bool RunMode() const { return m_runMode; }
    bool Jump() const { return m_jump; }
    float Speed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }
    float SideSpeed() const { return m_sideSpeed; }
    void SetSideSpeed(float speed) { m_sideSpeed = speed; }
    float SensivityMult() const { return m_sensivityMult; }
    void SetSensivityMult(float sensitivity) { m_sensivityMult = sensitivity; }
    float RotationHorizontal() const { return m_rotationHorizontal; }
    float RotationVertical() const { return m_rotationVertical; }
    float VerticalSpeed() const { return m_verticalSpeed; }

    // The input as the commands left it.
    const engine::Vector3& MoveInput() const { return m_moveInput; }
    const engine::Vector3& LookDelta() const { return m_lookDelta; }
    const engine::Vector2& StickLook() const { return m_stickLook; }
    // The horizontal velocity of the last frame, metres per second.
    const engine::Vector3& HorizontalVelocity() const { return m_horizontalVelocity; }

    engine::CharacterController* CharacterController() const { return m_controller.Get(); }
    engine::Transform* CameraPivot() const { return m_cameraPivot; }
    // Moves the player to the position without collisions; a fall in progress ends.
    void Teleport(const engine::Vector3& position);

    void ReadFields(const engine::Json& fields) override;

private:
    void ComputeVelocity(float dt);
    void UpdateVerticalSpeed(float dt);
    void Footsteps(float speed, float dt);
    void LookStep();
    void MoveStep(float dt);

    engine::Handle<engine::CharacterController> m_controller;
    engine::Transform* m_cameraPivot = nullptr;
    std::string m_cameraPivotPath = "PlayerCamera";
    engine::Transform* m_transform = nullptr;
    PlayerLockState m_lockState = PlayerLockState::NotLocked;
    bool m_runMode = false;
    bool m_jump = false;
    float m_speed = 3.0f;
    float m_sideSpeed = 1.0f;
    float m_sensivityMult = 5.0f;
    float m_rotationHorizontal = 0.0f;
    float m_rotationVertical = 0.0f;
    float m_footstepTimer = 0.0f;
    engine::Vector3 m_moveInput;
    engine::Vector3 m_velocity;
    engine::Vector3 m_horizontalVelocity;
    float m_verticalSpeed = 0.0f;
    engine::Vector3 m_lookDelta;
    engine::Vector2 m_stickLook;
};

}  // namespace game
