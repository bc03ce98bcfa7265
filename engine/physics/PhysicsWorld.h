#pragma once

// Internal bridge between the physics components and the per-runtime physics world. Not for game
// code: use engine/physics/Physics.h.

#include "engine/physics/Physics.h"

namespace engine::physics_detail {

void AddCollider(Collider& collider);
void RemoveCollider(Collider& collider);
// A rigid body on the object was enabled, disabled or changed: its colliders are rebuilt.
void RefreshBodies(SceneObject& object);
// The object's layer changed: queries see the new one at once.
void LayerChanged(const SceneObject& object);
Vector3 BodyVelocity(const Rigidbody& body);
void SetBodyVelocity(const Rigidbody& body, const Vector3& velocity);

struct SweepHit {
    bool hit = false;
    float distance = 0.0f;
    Vector3 normal;
    Vector3 point;
};

// Sweeps an upright capsule (radius, cylinder half height) from one centre to another against
// every solid collider except those of the controller's own object. Hits on surfaces the motion
// leaves are skipped, so a capsule touching a wall can move away from it.
SweepHit SweepCapsule(const CharacterController& self, float radius, float halfHeight,
                      const Vector3& from, const Vector3& to);

// The nearest solid collider along the ray, leaving out the controller's own object.
SweepHit RaycastSolid(const CharacterController& self, const Ray& ray, float length);

// The public queries answered by Bullet's general tests over its own broadphase, without the query
// tree and the exact tests for boxes, spheres and capsules: what those must agree with.
bool GeneralRaycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                    QueryTriggerInteraction triggers, MeshFaces faces);
std::vector<RaycastHit> GeneralRaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                          QueryTriggerInteraction triggers, MeshFaces faces);
std::vector<Collider*> GeneralOverlapBox(const Vector3& center, const Vector3& halfExtents,
                                         const Quaternion& orientation, int layerMask,
                                         QueryTriggerInteraction triggers);
std::vector<Collider*> GeneralOverlapCapsule(const Vector3& point0, const Vector3& point1,
                                             float radius, int layerMask,
                                             QueryTriggerInteraction triggers);

// Whether the overlap tests may decide a pair of a segment (capsule, sphere) and a box before
// their exact distance is found; on by default. Off only to compare the answers with those of the
// exact tests alone.
void SetEarlyPairDecisions(bool early);

}  // namespace engine::physics_detail
