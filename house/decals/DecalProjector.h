#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "house/decals/DecalMeshBuilder.h"

namespace engine {
class Material;
class MeshFilter;
}  // namespace engine

namespace game {

// A decal (a dirt spot, a wall hole) drawn as a small mesh that hugs the surface under it.
//
// The projector's transform defines a unit box: local coordinates -0.5 to 0.5 on every axis,
// scaled and turned by the transform. Build cuts the triangles of the target meshes to that box,
// welds the pieces into one mesh in the projector's local space with texture coordinates from the
// box's x and y, lifts it PushDistance (local units) along its normals, and gives it to the
// object's mesh filter, renderer (with Material) and mesh collider, so that the interaction ray
// hits the decal before the surface behind it. Triangles are kept whatever way they face;
// degenerate ones (no area) add nothing. A build that keeps nothing leaves an empty mesh and a
// collider that nothing hits.
//
// The mesh object is made once, named "Decal_" and the object's name, and reused by every later
// build.
class DecalProjector : public engine::Component {
public:
    static constexpr float kDefaultPushDistance = 0.001f;

    // The box's faces, in clipping order: right, left, up, down, forward, back. A point p is kept
    // by a plane when Dot(normal, p) + 0.5 > 0.
    static const std::array<engine::Plane, 6>& ClipPlanes();

    std::shared_ptr<engine::Material> Material;
    float PushDistance = kDefaultPushDistance;

    // Rebuilds the decal from the given surfaces. Targets without a mesh are skipped; a target
    // whose triangles index past its vertices is logged and skipped.
    void Build(std::span<engine::MeshFilter* const> targetMeshFilters);

    // Clips one triangle given in the projector's local space and adds what is left to builder.
    static void AddTriangle(DecalMeshBuilder& builder, const engine::Rect& uvRect,
                            const engine::Vector3& p1, const engine::Vector3& p2,
                            const engine::Vector3& p3);
    // The polygon cut to the unit box.
    static std::vector<engine::Vector3> ClipPolygon(std::span<const engine::Vector3> polygon);
    // Cuts source by one plane into destination (cleared first).
    static void ClipByPlane(const std::vector<engine::Vector3>& source,
                            std::vector<engine::Vector3>& destination, const engine::Plane& plane);
    // Where the edge from a to b crosses the plane; a and b lie on different sides.
    static engine::Vector3 IntersectEdge(const engine::Plane& plane, const engine::Vector3& a,
                                         const engine::Vector3& b);

private:
    DecalMeshBuilder m_builder;
};

}  // namespace game
