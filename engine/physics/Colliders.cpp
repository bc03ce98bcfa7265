/*
 * Holds the shape data, world bounds and JSON fields of colliders and rigid bodies, and tells the
 * physics side about changes. Collider setters store a value and then call ShapeChanged, while
 * Rigidbody setters call Changed, which refreshes the bodies of the object. ReadFields offers the
 * current value as the fallback for each key and, for colliders, passes shape values through the
 * setters so that loaded data meets the same checks. Enabling and disabling a collider adds it to
 * and removes it from the physics side.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {

// NaN and infinities become 0 as well as negatives, so -2 gives 0.
float NonNegative(float value) {
    return std::isfinite(value) ? Mathf::Max(0.0f, value) : 0.0f;
}

// The eight corners of a local box, transformed and gathered into a world box.
Bounds WorldBoundsOf(const Transform& transform, const Vector3& center, const Vector3& extents) {
    // Growing from the centre, which lies inside the box, keeps the result tight; growing from the
    // world origin would stretch it there.
    Bounds bounds(transform.TransformPoint(center), Vector3::Zero());
    // Bits 0, 1 and 2 of corner pick the sign of x, y and z: corner 5 (binary 101) is +x, -y, +z.
    // Under rotation any of the eight can be the outermost.
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 local = center + Vector3(corner & 1 ? extents.x : -extents.x,
                                               corner & 2 ? extents.y : -extents.y,
                                               corner & 4 ? extents.z : -extents.z);
        bounds.Encapsulate(transform.TransformPoint(local));
    }
    return bounds;
}

}  // namespace

// The derived part is already destroyed here, so the removal must not rely on the shape. It may
// also follow the one in OnDisable.
Collider::~Collider() {
    physics_detail::RemoveCollider(*this);
}

void Collider::OnEnable() {
    physics_detail::AddCollider(*this);
}

void Collider::OnDisable() {
    physics_detail::RemoveCollider(*this);
}

void Collider::SetCenter(const Vector3& center) {
    m_center = center;
    ShapeChanged();
}

Bounds Collider::GetBounds() const {
    const Transform& transform = GetTransform();
    switch (Shape()) {
        case ColliderShape::Box:
            return WorldBoundsOf(transform, m_center,
                                 static_cast<const BoxCollider*>(this)->Size() * 0.5f);
        case ColliderShape::Sphere: {
            // A sphere stays a sphere under uneven scale by taking the largest absolute axis:
            // radius 0.5 at scale (1, -3, 2) becomes 1.5, a box 3 wide.
            const Vector3 scale = transform.LossyScale();
            const float largest = Mathf::Max(Mathf::Abs(scale.x),
                                             Mathf::Max(Mathf::Abs(scale.y), Mathf::Abs(scale.z)));
            const float radius = static_cast<const SphereCollider*>(this)->Radius() * largest;
            return Bounds(transform.TransformPoint(m_center), Vector3(radius * 2.0f));
        }
        case ColliderShape::Capsule: {
            float radius = 0.0f;
            float height = 0.0f;
            int axis = 1;
            // A controller shares the capsule shape without being a CapsuleCollider, so it must be
            // told apart before the static_cast below. It stands along local y, axis 1.
            if (const auto* controller = dynamic_cast<const CharacterController*>(this)) {
                radius = controller->Radius();
                height = controller->Height();
            } else {
                const auto* capsule = static_cast<const CapsuleCollider*>(this);
                radius = capsule->Radius();
                height = capsule->Height();
                axis = capsule->Direction();
            }
            Vector3 extents(radius);
            // The height includes the caps: radius 0.5 and height 2 give 1 along the axis. With
            // height 0.8 the radius wins and the extents are those of a sphere.
            extents[axis] = Mathf::Max(height * 0.5f, radius);
            return WorldBoundsOf(transform, m_center, extents);
        }
        case ColliderShape::Mesh: {
            const auto& vertices = static_cast<const MeshCollider*>(this)->Vertices();
            // Without vertices the bounds shrink to a point at the object, and front() below is
            // never called on an empty list.
            if (vertices.empty()) {
                return Bounds(transform.Position(), Vector3::Zero());
            }
            Bounds bounds(transform.TransformPoint(vertices.front()), Vector3::Zero());
            for (const Vector3& vertex : vertices) {
                bounds.Encapsulate(transform.TransformPoint(vertex));
            }
            return bounds;
        }
    }
    return {};
}

void Collider::ReadFields(const Json& fields) {
    // Set before SetCenter so that its ShapeChanged call comes after both values are in place.
    m_isTrigger = fields::ValueOr(fields, "isTrigger", m_isTrigger);
    SetCenter(fields::Vector3Or(fields, "center", m_center));
}

void BoxCollider::SetSize(const Vector3& size) {
    m_size = {NonNegative(size.x), NonNegative(size.y), NonNegative(size.z)};
    ShapeChanged();
}

void BoxCollider::ReadFields(const Json& fields) {
    Collider::ReadFields(fields);
    SetSize(fields::Vector3Or(fields, "size", m_size));
}

void SphereCollider::SetRadius(float radius) {
    m_radius = NonNegative(radius);
    ShapeChanged();
}

void SphereCollider::ReadFields(const Json& fields) {
    Collider::ReadFields(fields);
    SetRadius(fields::ValueOr(fields, "radius", m_radius));
}

void CapsuleCollider::SetRadius(float radius) {
    m_radius = NonNegative(radius);
    ShapeChanged();
}
void CapsuleCollider::SetHeight(float height) {
    m_height = NonNegative(height);
    ShapeChanged();
}
void CapsuleCollider::SetDirection(int axis) {
    // GetBounds indexes a vector with this axis, so a bad value is refused and the previous
    // direction stays.
    if (axis < 0 || axis > 2) {
        Log::Error("Capsule direction must be 0, 1 or 2, not " + std::to_string(axis));
        return;
    }
    m_direction = axis;
    ShapeChanged();
}

void CapsuleCollider::ReadFields(const Json& fields) {
    Collider::ReadFields(fields);
    SetRadius(fields::ValueOr(fields, "radius", m_radius));
    SetHeight(fields::ValueOr(fields, "height", m_height));
    SetDirection(fields::ValueOr(fields, "direction", m_direction));
}

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
    // Checked before anything is moved, so a refused mesh leaves the old one whole. With 4
    // vertices the indices may be 0 to 3. Empty lists pass and clear the mesh.
    const bool valid = triangles.size() % 3 == 0 &&
                       std::all_of(triangles.begin(), triangles.end(), [&](int index) {
                           return index >= 0 && static_cast<std::size_t>(index) < vertices.size();
                       });
    if (!valid) {
        Log::Error("Mesh collider on " + Name() + " refused a mesh with invalid triangles");
        return;
    }
    m_vertices = std::move(vertices);
    m_triangles = std::move(triangles);
    ShapeChanged();
}

void Rigidbody::SetMass(float mass) {
    m_mass = NonNegative(mass);
    Changed();
}
void Rigidbody::SetUseGravity(bool use) {
    m_useGravity = use;
    Changed();
}
void Rigidbody::SetIsKinematic(bool kinematic) {
    m_isKinematic = kinematic;
    Changed();
}
Vector3 Rigidbody::Velocity() const {
    return physics_detail::BodyVelocity(*this);
}
void Rigidbody::SetVelocity(const Vector3& velocity) {
    physics_detail::SetBodyVelocity(*this, velocity);
}

// Writes the members directly instead of using the setters, so the bodies are refreshed at most
// once for all three values.
void Rigidbody::ReadFields(const Json& fields) {
    m_mass = NonNegative(fields::ValueOr(fields, "mass", m_mass));
    m_useGravity = fields::ValueOr(fields, "useGravity", m_useGravity);
    m_isKinematic = fields::ValueOr(fields, "isKinematic", m_isKinematic);
    Changed();
}

void Rigidbody::OnEnable() {
    Changed();
}
void Rigidbody::OnDisable() {
    // Calls the refresh directly because Changed does nothing once the body is no longer active
    // and enabled.
    physics_detail::RefreshBodies(Object());  // Also while being destroyed.
}
void Rigidbody::Changed() {
    // Changes to an inactive body are only stored; OnEnable comes back here to pass them on.
    if (IsActiveAndEnabled()) {
        physics_detail::RefreshBodies(Object());
    }
}

void RegisterPhysicsComponents() {
    ComponentRegistry::Register<BoxCollider>("BoxCollider");
    ComponentRegistry::Register<SphereCollider>("SphereCollider");
    ComponentRegistry::Register<CapsuleCollider>("CapsuleCollider");
    ComponentRegistry::Register<MeshCollider>("MeshCollider");
    ComponentRegistry::Register<Rigidbody>("Rigidbody");
    ComponentRegistry::Register<CharacterController>("CharacterController");
}

}  // namespace engine
