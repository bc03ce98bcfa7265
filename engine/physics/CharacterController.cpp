#include "engine/Json.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace physics_detail {

constexpr int SlideIterations = 4;
constexpr float TinyMove = 1e-10f;

// One move of the capsule: sweeps, then slides along what it hits.
class CapsuleMover {
public:
    CapsuleMover(const CharacterController& controller, const Vector3& center)
        : m_controller(controller),
          m_radius(controller.Radius()),
          m_halfHeight(Mathf::Max(0.0f, controller.Height() * 0.5f - controller.Radius())),
          m_skin(controller.SkinWidth()),
          m_minGroundY(Mathf::Cos(controller.SlopeLimit() * Mathf::Deg2Rad) - 1e-4f),
          position(center) {}

    bool Walkable(const Vector3& normal) const { return normal.y >= m_minGroundY; }

    // Moves straight along displacement up to the first obstacle, keeping the skin width.
    physics_detail::SweepHit Advance(const Vector3& displacement, float& travelled) {
        const physics_detail::SweepHit hit = physics_detail::SweepCapsule(
            m_controller, m_radius, m_halfHeight, position, position + displacement);
        const float length = displacement.Magnitude();
        travelled = hit.hit ? Mathf::Max(0.0f, hit.distance - m_skin) : length;
        if (length > 0.0f) {
            position += displacement * (travelled / length);
        }
        return hit;
    }

    // Moves along displacement, sliding along the surfaces hit. On the horizontal pass steep
    // surfaces are treated as vertical walls so that sliding never climbs them.
    physics_detail::SweepHit Slide(Vector3 displacement, bool horizontal, std::uint8_t& flags) {
        physics_detail::SweepHit last;
        for (int i = 0;
             i < SlideIterations && displacement.SqrMagnitude() > physics_detail::TinyMove; ++i) {
            float travelled = 0.0f;
            const physics_detail::SweepHit hit = Advance(displacement, travelled);
            if (!hit.hit) {
                break;
            }
            last = hit;
            Vector3 normal = hit.normal;
            if (horizontal && !Walkable(normal)) {
                normal.y = 0.0f;
                normal = normal.Normalized();
                flags |= CollisionSides;
            }
            const Vector3 rest = displacement - displacement.Normalized() * travelled;
            displacement = Vector3::ProjectOnPlane(rest, normal);
        }
        return last;
    }

private:
    const CharacterController& m_controller;
    float m_radius;
    float m_halfHeight;
    float m_skin;
    float m_minGroundY;

public:
    Vector3 position;  // The capsule's centre.
};

}  // namespace physics_detail

void CharacterController::SetRadius(float radius) {
    m_radius = Mathf::Max(0.0f, radius);
    ShapeChanged();
}

void CharacterController::SetHeight(float height) {
    m_height = Mathf::Max(0.0f, height);
    ShapeChanged();
}

CollisionFlags CharacterController::Move(const Vector3& delta) {
    m_lastMove = Vector3::Zero();
    if (!IsActiveAndEnabled()) {
        return CollisionNone;
    }
    Transform& transform = GetTransform();
    const Vector3 start = transform.TransformPoint(Center());
    const bool walking =
        m_grounded && Vector3(delta.x, 0.0f, delta.z).SqrMagnitude() > physics_detail::TinyMove;
    MoveResult result = TryMove(start, delta, walking ? m_stepOffset : 0.0f);
    if (walking && !result.grounded) {
        // The step led nowhere to stand: walk on without it.
        result = TryMove(start, delta, 0.0f);
    }
    m_grounded = result.grounded;
    m_lastMove = result.position - start;
    transform.SetPosition(transform.Position() + m_lastMove);
    return static_cast<CollisionFlags>(result.flags);
}

CharacterController::MoveResult CharacterController::TryMove(const Vector3& start,
                                                             const Vector3& delta,
                                                             float stepUp) const {
    physics_detail::CapsuleMover mover(*this, start);
    MoveResult result;
    const float bottom = start.y - m_height * 0.5f;

    // Up: the step offset plus any upward part of the move.
    const float rise = stepUp + Mathf::Max(delta.y, 0.0f);
    float risen = 0.0f;
    if (rise > 0.0f && mover.Advance(Vector3::Up() * rise, risen).hit && delta.y > 0.0f) {
        result.flags |= CollisionAbove;
    }
    const float stepped = Mathf::Min(stepUp, risen);

    mover.Slide(Vector3(delta.x, 0.0f, delta.z), true, result.flags);

    // Down: back by the step taken plus any downward part of the move.
    const float fall = stepped + Mathf::Max(-delta.y, 0.0f);
    if (fall > 0.0f) {
        float fallen = 0.0f;
        const physics_detail::SweepHit ground = mover.Advance(Vector3::Down() * fall, fallen);
        if (ground.hit && (mover.Walkable(ground.normal) || OnStepEdge(ground, mover, bottom))) {
            result.grounded = true;
            result.flags |= CollisionBelow;
        } else if (ground.hit) {
            // Too steep to stand on: slide down along it.
            result.flags |= CollisionSides;
            mover.Slide(Vector3::ProjectOnPlane(Vector3::Down() * (fall - fallen), ground.normal),
                        false, result.flags);
        }
    }
    result.position = mover.position;
    return result;
}

// A capsule landing on the edge of a step touches it with a slanted contact normal. It stands
// there when the surface just beyond the contact is walkable and no higher than a step.
bool CharacterController::OnStepEdge(const physics_detail::SweepHit& contact,
                                     const physics_detail::CapsuleMover& mover,
                                     float startBottom) const {
    Vector3 outward = contact.point - mover.position;
    outward.y = 0.0f;
    outward = outward.Normalized();
    const Vector3 probe = contact.point + outward * 0.01f + Vector3::Up() * 0.05f;
    const physics_detail::SweepHit surface =
        physics_detail::RaycastSolid(*this, Ray(probe, Vector3::Down()), 0.1f);
    return surface.hit && mover.Walkable(surface.normal) &&
           surface.point.y - startBottom <= m_stepOffset + 0.01f;
}

void CharacterController::Teleport(const Vector3& position) {
    GetTransform().SetPosition(position);
    m_grounded = false;
    m_lastMove = Vector3::Zero();
}

void CharacterController::ReadFields(const Json& fields) {
    Collider::ReadFields(fields);
    auto number = [&](const char* key, float fallback) {
        auto it = fields.find(key);
        return it != fields.end() && it->is_number() ? it->get<float>() : fallback;
    };
    SetRadius(number("radius", m_radius));
    SetHeight(number("height", m_height));
    SetStepOffset(number("stepOffset", m_stepOffset));
    SetSlopeLimit(number("slopeLimit", m_slopeLimit));
    SetSkinWidth(number("skinWidth", m_skinWidth));
}

}  // namespace engine
