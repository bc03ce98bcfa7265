#pragma once

#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

// Physics of the platform layer: colliders on scene objects, queries against them, rigid bodies
// that fall, and a kinematic capsule character controller.
//
// Every runtime has its own physics world. A collider takes part while it is enabled and its
// object is active; its object's layer (0 to 31) is its filter. Queries see the current state of
// every collider: a new collider, a layer change, an activation change, a destroyed object and a
// moved transform all count from the very next query. Poses of colliders are compared with the
// pose last given to the physics world at the start of each query, so moving a collider costs
// nothing until somebody asks.
//
// Rigid bodies are stepped once per frame in FramePhase::PreUpdate (before the updates), and their
// poses are written back to their transforms there.

namespace engine {

class Collider;
namespace physics_detail {
class CapsuleMover;
struct SweepHit;
}  // namespace physics_detail

// How a query treats trigger colliders.
enum class QueryTriggerInteraction {
    UseGlobal = 0,  // Physics::QueriesHitTriggers decides.
    Ignore = 1,
    Collide = 2,
};

// One hit of a ray. The collider pointer is valid for the current frame; keep a Handle<Collider>
// for longer.
struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
    Collider* collider = nullptr;
};

// Which faces of a mesh collider a ray can hit. The front face is the side its triangle's normal
// Cross(b - a, c - a) points to; other collider shapes are solid and always hit from outside.
enum class MeshFaces {
    Front = 0,
    Both = 1,
};

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

// Base of every collider. Shape values are in the object's local space and follow its scale.
class Collider : public Component {
public:
    ~Collider() override;

    virtual ColliderShape Shape() const = 0;

    bool IsTrigger() const { return m_isTrigger; }
    void SetIsTrigger(bool trigger) {
        m_isTrigger = trigger;
        ShapeChanged();
    }

    const Vector3& Center() const { return m_center; }
    void SetCenter(const Vector3& center);

    // The world-space axis-aligned box around the collider.
    Bounds GetBounds() const;

    // Fields: "isTrigger" (bool), "center" ([x, y, z]) and those of the shape.
    void ReadFields(const Json& fields) override;

    // Bumped whenever a value that changes the shape is set.
    std::uint32_t ShapeVersion() const { return m_shapeVersion; }
    // Bumped whenever any collider's shape or trigger flag changes.
    static std::uint64_t ChangeEpoch() { return s_changeEpoch; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void ShapeChanged() {
        ++m_shapeVersion;
        ++s_changeEpoch;
    }

private:
    friend class PhysicsWorld;

    static inline std::uint64_t s_changeEpoch = 0;

    Vector3 m_center;
    std::uint32_t m_shapeVersion = 0;
    bool m_isTrigger = false;
    const Runtime* m_registeredIn = nullptr;  // The world that holds this collider, if any.
};

class BoxCollider : public Collider {
public:
    ColliderShape Shape() const override { return ColliderShape::Box; }
    const Vector3& Size() const { return m_size; }
    void SetSize(const Vector3& size);
    // Extra field: "size" ([x, y, z]).
    void ReadFields(const Json& fields) override;

private:
    Vector3 m_size = Vector3::One();
};

class SphereCollider : public Collider {
public:
    ColliderShape Shape() const override { return ColliderShape::Sphere; }
    float Radius() const { return m_radius; }
    void SetRadius(float radius);
    // Extra field: "radius".
    void ReadFields(const Json& fields) override;

private:
    float m_radius = 0.5f;
};

// A capsule along one local axis (0 = x, 1 = y, 2 = z); height includes both caps.
class CapsuleCollider : public Collider {
public:
    ColliderShape Shape() const override { return ColliderShape::Capsule; }
    float Radius() const { return m_radius; }
    float Height() const { return m_height; }
    int Direction() const { return m_direction; }
    void SetRadius(float radius);
    void SetHeight(float height);
    void SetDirection(int axis);
    // Extra fields: "radius", "height", "direction".
    void ReadFields(const Json& fields) override;

private:
    float m_radius = 0.5f;
    float m_height = 2.0f;
    int m_direction = 1;
};

// A static triangle mesh in local space; triangles index the vertices three at a time.
class MeshCollider : public Collider {
public:
    ColliderShape Shape() const override { return ColliderShape::Mesh; }
    // Out-of-range indices and a count that is not a multiple of three are refused (logged).
    void SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles);
    const std::vector<Vector3>& Vertices() const { return m_vertices; }
    const std::vector<int>& Triangles() const { return m_triangles; }

private:
    std::vector<Vector3> m_vertices;
    std::vector<int> m_triangles;
};

// Makes the first collider of its object a body that falls under gravity and collides with the
// rest of the world. A kinematic body follows its transform and pushes dynamic ones.
class Rigidbody : public Component {
public:
    float Mass() const { return m_mass; }
    void SetMass(float mass);
    bool UseGravity() const { return m_useGravity; }
    void SetUseGravity(bool use);
    bool IsKinematic() const { return m_isKinematic; }
    void SetIsKinematic(bool kinematic);
    Vector3 Velocity() const;
    void SetVelocity(const Vector3& velocity);

    // Fields: "mass", "useGravity", "isKinematic".
    void ReadFields(const Json& fields) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Changed();

    float m_mass = 1.0f;
    bool m_useGravity = true;
    bool m_isKinematic = false;
};

// Which sides a character move touched.
enum CollisionFlags : std::uint8_t {
    CollisionNone = 0,
    CollisionSides = 1,
    CollisionAbove = 2,
    CollisionBelow = 4,
};

// A kinematic upright capsule moved by code. Move slides along walls, climbs steps up to
// StepOffset, stands on slopes up to SlopeLimit degrees and slides down steeper ones. Trigger
// colliders never block it. Other queries see it as a capsule collider.
class CharacterController : public Collider {
public:
    ColliderShape Shape() const override { return ColliderShape::Capsule; }

    float Radius() const { return m_radius; }
    float Height() const { return m_height; }
    float StepOffset() const { return m_stepOffset; }
    float SlopeLimit() const { return m_slopeLimit; }
    float SkinWidth() const { return m_skinWidth; }
    void SetRadius(float radius);
    void SetHeight(float height);
    void SetStepOffset(float offset) { m_stepOffset = Mathf::Max(0.0f, offset); }
    void SetSlopeLimit(float degrees) { m_slopeLimit = Mathf::Clamp(degrees, 0.0f, 90.0f); }
    void SetSkinWidth(float width) { m_skinWidth = Mathf::Max(0.0001f, width); }

    // Moves by delta (world space) with collisions; returns the sides touched.
    CollisionFlags Move(const Vector3& delta);
    // True when the last move ended standing on walkable ground.
    bool IsGrounded() const { return m_grounded; }
    // The displacement achieved by the last move, divided by nothing: metres.
    const Vector3& LastMove() const { return m_lastMove; }
    // Puts the capsule at position (the object's position) without collisions.
    void Teleport(const Vector3& position);

    // Extra fields: "radius", "height", "stepOffset", "slopeLimit", "skinWidth".
    void ReadFields(const Json& fields) override;

private:
    struct MoveResult {
        Vector3 position;
        std::uint8_t flags = CollisionNone;
        bool grounded = false;
    };
    MoveResult TryMove(const Vector3& start, const Vector3& delta, float stepUp) const;
    bool OnStepEdge(const physics_detail::SweepHit& contact,
                    const physics_detail::CapsuleMover& mover, float startBottom) const;

    float m_radius = 0.5f;
    float m_height = 2.0f;
    float m_stepOffset = 0.3f;
    float m_slopeLimit = 45.0f;
    float m_skinWidth = 0.01f;
    bool m_grounded = false;
    Vector3 m_lastMove;
};

// Queries of the current runtime's physics world (Runtime::Current()); with no runtime they
// find nothing. Gravity and the trigger rule are settings of that world too: each runtime starts
// with the defaults. Layer masks are bit sets over the 32 layers (-1: all, -5: all but layer 2).
class Physics {
public:
    static constexpr int AllLayers = -1;
    // Rays longer than this are cut to it.
    static constexpr float MaxRayDistance = 100000.0f;
    // Shapes that penetrate less than this are touching, not overlapping.
    static constexpr float OverlapTolerance = 0.001f;

    // (0, -9.81, 0) by default. Setting without a runtime is ignored (logged).
    static Vector3 Gravity();
    static void SetGravity(const Vector3& gravity);
    // The global rule for QueryTriggerInteraction::UseGlobal; true by default.
    static bool QueriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    // The nearest hit along the ray within maxDistance. Mesh colliders are hit on their front
    // faces only unless faces says otherwise.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                        int layerMask = AllLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                        MeshFaces faces = MeshFaces::Front);
    // Every collider the ray crosses, nearest first, one hit each.
    static std::vector<RaycastHit> RaycastAll(
        const Ray& ray, float maxDistance = Mathf::Infinity, int layerMask = AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
        MeshFaces faces = MeshFaces::Front);

    // Colliders overlapping the box (centre, half extents, orientation).
    static std::vector<Collider*> OverlapBox(
        const Vector3& center, const Vector3& halfExtents,
        const Quaternion& orientation = Quaternion::Identity(), int layerMask = AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckBox(const Vector3& center, const Vector3& halfExtents,
                         const Quaternion& orientation = Quaternion::Identity(),
                         int layerMask = AllLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Colliders overlapping the capsule between the centres of its two end spheres.
    static std::vector<Collider*> OverlapCapsule(
        const Vector3& point0, const Vector3& point1, float radius, int layerMask = AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckCapsule(const Vector3& point0, const Vector3& point1, float radius,
                             int layerMask = AllLayers,
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // True when the layer's bit is set in the mask.
    static bool LayerInMask(int layer, int layerMask) {
        return layer >= 0 && layer < 32 && ((static_cast<std::uint32_t>(layerMask) >> layer) & 1u);
    }
};

// Registers the physics components for scene and blueprint files: "BoxCollider",
// "SphereCollider", "CapsuleCollider", "MeshCollider", "Rigidbody", "CharacterController".
void RegisterPhysicsComponents();

}  // namespace engine
