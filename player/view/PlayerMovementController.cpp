/*
 * Turns stored input into motion once per Tick: the velocity is built first, then the vertical
 * speed is updated for the next frame, and the lock state decides whether looking and moving
 * follow. Commands merely store input between ticks. ReadFields must run before Init to affect the
 * pivot lookup, and Tick does nothing until Init has set the transform.
 */
#include "player/view/PlayerMovementController.h"

#include <string>

#include "core/events/GameEvents.h"
#include "core/io/SoundManager.h"
#include "core/util/MathUtils.h"
#include "engine/Json.h"
#include "engine/Random.h"
#include "engine/physics/Physics.h"

namespace game {

using engine::Quaternion;
using engine::Vector3;
using engine::Mathf::Abs;
using engine::Mathf::Clamp;
using engine::Mathf::Lerp;
using engine::Mathf::Min;

void PlayerMovementController::Init() {
    m_speed = 3.0f;
    m_sideSpeed = 1.0f;
    m_controller.Reset(GetComponent<engine::CharacterController>());
    m_transform = &GetTransform();
    m_cameraPivot = m_transform->Find(m_cameraPivotPath);
    // Starting from the object's own yaw keeps the first LookStep from swinging the player towards
    // zero.
    m_rotationHorizontal = MathUtils::WrapAngle(m_transform->EulerAngles().y);
}

void PlayerMovementController::ReadFields(const engine::Json& fields) {
    if (auto it = fields.find("cameraPivot"); it != fields.end() && it->is_string()) {
        m_cameraPivotPath = it->get<std::string>();
    }
}

void PlayerMovementController::TryJump(float speed) {
    const engine::CharacterController* controller = m_controller.Get();
    // m_jump stays set until the next Tick, so a second request in the same frame cannot replace
    // the first one's speed.
    if (controller == nullptr || m_jump || !controller->IsGrounded()) {
        return;
    }
    m_jump = true;
    m_verticalSpeed = speed;
}

void PlayerMovementController::SetRunMode(bool on) {
    // The callback runs before the field changes, so RunMode() still returns the old mode inside
    // it. Repeating the current mode calls nothing.
    if (on != m_runMode && RunModeChanged) {
        RunModeChanged(on);
    }
    m_runMode = on;
}

void PlayerMovementController::Teleport(const Vector3& position) {
    if (engine::CharacterController* controller = m_controller.Get()) {
        controller->Teleport(position);
    } else {
        GetTransform().SetPosition(position);
    }
    m_verticalSpeed = 0.0f;
    m_jump = false;
}

void PlayerMovementController::Tick(float dt) {
    if (m_transform == nullptr) {
        return;
    }
    // Uses the vertical speed left by the previous frame or by TryJump. With gravity at -10, a
    // jump speed of 15 gives a first upward velocity of 5.
    ComputeVelocity(dt);
    UpdateVerticalSpeed(dt);
    switch (m_lockState) {
        case PlayerLockState::NotLocked:
            LookStep();
            MoveStep(dt);
            break;
        case PlayerLockState::LockMovement:
            LookStep();
            break;
        case PlayerLockState::LockRotation:
            MoveStep(dt);
            break;
        case PlayerLockState::FullLock:
            break;
    }
}

void PlayerMovementController::ComputeVelocity(float dt) {
    if (m_runMode) {
        m_moveInput.z = 1.0f;
    }
    const float ax = Min(Abs(m_moveInput.x), 1.0f);
    const float az = Min(Abs(m_moveInput.z), 1.0f);
    if (m_lockState == PlayerLockState::FullLock) {
        m_moveInput = Vector3::Zero();
    }
    if (Abs(m_moveInput.x) < kSideDeadZone) {
        m_moveInput.x = 0.0f;
    }
    // At the default multiplier of 5 this is 2. A forward input of 0.1 then becomes 0.1 * 1.9 * 2
    // = 0.38, and 0.2 already exceeds 1 and is clamped.
    const float c = m_sensivityMult * 0.2f + 1.0f;
    const float side = Clamp(m_moveInput.x * Lerp(1.0f, kMoveAccelerationMax, ax) * c, -1.0f, 1.0f);
    float f = m_moveInput.z * Lerp(1.0f, kMoveAccelerationMax, az) * c;
    if (f < 0.0f) {
        f *= 0.1f;
    }
    float forward = Clamp(f, -1.0f, 1.0f);
    // Applied after the clamp, which would otherwise cut the doubling back to 1; at speed 3
    // running gives 6 metres per second.
    if (m_runMode) {
        forward *= RunMultiplier;
    }
    Vector3 velocity =
        m_transform->TransformDirection(Vector3(side * m_sideSpeed, 0.0f, forward * m_speed));
    // A tilted body must not turn walking into climbing. The horizontal velocity is stored before
    // gravity is added, so it and the footsteps ignore falling.
    velocity.y = 0.0f;
    m_horizontalVelocity = velocity;
    Footsteps(velocity.Magnitude(), dt);
    velocity += engine::Physics::Gravity();
    velocity.y += m_verticalSpeed;
    // The cap is applied to the sum: a fall speed of -30 plus gravity of -10 still gives -30.
    velocity.y = engine::Mathf::Max(velocity.y, -kTerminalFallSpeed);
    m_velocity = velocity;
}

void PlayerMovementController::Footsteps(float speed, float dt) {
    // Besides silencing a near standstill, this keeps the division by speed below away from zero.
    if (speed <= kFootstepSpeed) {
        return;
    }
    if (m_footstepTimer > 0.0f) {
        m_footstepTimer -= dt;
        return;
    }
    const engine::CharacterController* controller = m_controller.Get();
    if (controller != nullptr && controller->IsGrounded()) {
        if (SoundManager* sounds = SoundManager::Instance()) {
            sounds->PlaySound("ground_step_" + std::to_string(engine::Random::Range(0, 3)), 0.0f,
                              1.0f, false);
        }
    }
    // Armed again even when no sound was played in the air. The interval equals three metres of
    // travel: 1 second at speed 3, half a second at 6.
    m_footstepTimer = 3.0f / speed;
}

void PlayerMovementController::UpdateVerticalSpeed(float dt) {
    const engine::CharacterController* controller = m_controller.Get();
    if (controller != nullptr && controller->IsGrounded()) {
        // On the frame of a jump the controller still reports ground, so the pending flag saves
        // the new speed from being zeroed. Clearing it afterwards lets the landing reset the
        // speed.
        if (!m_jump) {
            m_verticalSpeed = 0.0f;
        }
        m_jump = false;
        return;
    }
    if (m_lockState != PlayerLockState::NotLocked) {
        return;
    }
    m_verticalSpeed += engine::Physics::Gravity().y * dt;
    m_verticalSpeed = engine::Mathf::Max(m_verticalSpeed, -kTerminalFallSpeed);
}

void PlayerMovementController::LookStep() {
    const float ax = Min(Abs(m_lookDelta.x), 1.0f);
    const float az = Min(Abs(m_lookDelta.z), 1.0f);
    // A deflected stick takes precedence over the drag and turns 0.6 degrees per frame at full
    // deflection. At the default multiplier a drag of 0.01 turns 0.01 * 60 * 1.06 * 6, about 3.8
    // degrees.
    if (m_stickLook.x != 0.0f || m_stickLook.y != 0.0f) {
        m_rotationHorizontal += m_stickLook.x * kLookRate * 0.01f;
        m_rotationVertical += m_stickLook.y * kLookRate * 0.01f;
    } else {
        const float gain = m_sensivityMult + 1.0f;
        m_rotationHorizontal +=
            m_lookDelta.x * kLookRate * Lerp(1.0f, kLookAccelerationMax, ax) * gain;
        m_rotationVertical +=
            m_lookDelta.z * kLookRate * Lerp(1.0f, kLookAccelerationMax, az) * gain;
    }
    m_rotationVertical = Clamp(m_rotationVertical, -kPitchLimit, kPitchLimit);
    m_rotationHorizontal = MathUtils::WrapAngle(m_rotationHorizontal);
    // A drag is spent once, even when the stick took precedence; the stick value stays until it is
    // set again.
    m_lookDelta = Vector3::Zero();

    // Each frame leaves a fifth of the gap, so 10 degrees shrink to 2, then 0.4.
    m_transform->SetRotation(Quaternion::Slerp(
        m_transform->Rotation(), Quaternion::Euler(0.0f, m_rotationHorizontal, 0.0f), 0.8f));
    if (m_cameraPivot != nullptr) {
        m_cameraPivot->SetLocalRotation(
            Quaternion::Slerp(m_cameraPivot->LocalRotation(),
                              Quaternion::Euler(-m_rotationVertical, 0.0f, 0.0f), 0.8f));
        // Sent after both turns, so the pivot's rotation already includes the new yaw.
        UiEventsManager::Instance().Dispatch(
            UiEventType::PlayerCameraRotationChange,
            UiEventMessage(UiEventType::PlayerCameraRotationChange, "PlayerCameraRotationChange",
                           m_cameraPivot->Rotation()));
    }
}

void PlayerMovementController::MoveStep(float dt) {
    const Vector3 displacement = m_velocity * dt;
    if (engine::CharacterController* controller = m_controller.Get()) {
        controller->Move(displacement);
    } else {
        m_transform->SetPosition(m_transform->Position() + displacement);
    }
    // Carries the requested displacement, which collisions may have shortened.
    GameEventsManager::Instance().Dispatch(
        GameEventChannel::PlayerEvents,
        GameEventMessage(GameEventChannel::PlayerEvents, "PlayerMove", displacement));
    m_velocity = Vector3::Zero();
}

}  // namespace game
