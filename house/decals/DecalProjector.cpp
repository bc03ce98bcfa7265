/*
 * Cuts surface triangles to a unit box and turns what is left into the decal's render and
 * collision mesh. Build brings each target triangle into the projector's local space and hands it
 * to AddTriangle, which rejects, clips and passes it on to the shared builder. Once the targets
 * are done, the builder's contents are lifted, moved into the mesh and copied from there to the
 * collider.
 */
#include "house/decals/DecalProjector.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/physics/Physics.h"

namespace game {

using engine::Plane;
using engine::Vector3;

namespace {

// Twice the area below which a triangle has no face to project onto.
constexpr float kMinDoubleArea = 1e-12f;

bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Strict, so a point exactly on a face counts as outside.
bool Kept(const Plane& plane, const Vector3& p) {
    return plane.GetDistanceToPoint(p) > 0.0f;
}

template <class T>
T& GetOrAdd(engine::Component& component) {
    if (T* found = component.GetComponent<T>()) {
        return *found;
    }
    return *component.Object().AddComponent<T>();
}

}  // namespace

const std::array<Plane, 6>& DecalProjector::ClipPlanes() {
    // Each normal points into the kept side: the plane with Right and 0.5 keeps x > -0.5, so it
    // cuts off the box's left end.
    static const std::array<Plane, 6> planes{
        Plane(Vector3::Right(), 0.5f),   Plane(Vector3::Left(), 0.5f),
        Plane(Vector3::Up(), 0.5f),      Plane(Vector3::Down(), 0.5f),
        Plane(Vector3::Forward(), 0.5f), Plane(Vector3::Back(), 0.5f)};
    return planes;
}

void DecalProjector::Build(std::span<engine::MeshFilter* const> targetMeshFilters) {
    auto& filter = GetOrAdd<engine::MeshFilter>(*this);
    auto& renderer = GetOrAdd<engine::MeshRenderer>(*this);

    const engine::Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};
    const engine::Matrix4x4 worldToLocal = GetTransform().WorldToLocalMatrix();
    for (engine::MeshFilter* target : targetMeshFilters) {
        if (target == nullptr || !target->SharedMesh()) {
            continue;
        }
        const engine::Mesh& mesh = *target->SharedMesh();
        // The vertex lookups below do no range check of their own, so this must come first.
        if (!mesh.TrianglesValid()) {
            engine::Log::Error("Decal " + Name() + ": the mesh of " + target->Name() +
                               " has invalid triangles and is skipped");
            continue;
        }
        // Applied right to left: target local to world, then world to projector local. Combined
        // once per target, so each corner needs a single transform.
        const engine::Matrix4x4 toLocal =
            worldToLocal * target->GetTransform().LocalToWorldMatrix();
        // An incomplete triple at the end of the index list is ignored.
        for (std::size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
            const auto point = [&](std::size_t k) {
                return toLocal.MultiplyPoint3x4(
                    mesh.vertices[static_cast<std::size_t>(mesh.triangles[i + k])]);
            };
            AddTriangle(m_builder, uvRect, point(0), point(1), point(2));
        }
    }
    // After the last target, because pieces from different targets can weld together and change
    // each other's normals.
    m_builder.Push(PushDistance);

    // A mesh already on the filter is refilled in place, so whatever else shares that mesh object
    // changes with it.
    if (!filter.SharedMesh()) {
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->name = "Decal_" + Object().Name();
        filter.SetSharedMesh(std::move(mesh));
    }
    engine::Mesh& decal = *filter.SharedMesh();
    m_builder.ToMesh(decal);
    renderer.SetSharedMaterial(Material);

    // Must follow ToMesh, which fills the vertices and triangles read here.
    GetOrAdd<engine::MeshCollider>(*this).SetMesh(decal.vertices, decal.triangles);
}

void DecalProjector::AddTriangle(DecalMeshBuilder& builder, const engine::Rect& uvRect,
                                 const Vector3& p1, const Vector3& p2, const Vector3& p3) {
    // Checked first because a NaN coordinate would make the comparisons below meaningless.
    if (!Finite(p1) || !Finite(p2) || !Finite(p3)) {
        return;
    }
    const Vector3 cross = Vector3::Cross(p2 - p1, p3 - p1);
    const float doubleArea = cross.Magnitude();
    // Written as a negated comparison so that a NaN area is rejected too.
    if (!(doubleArea > kMinDoubleArea)) {
        return;  // No area: nothing to draw and no direction to lift it.
    }
    // Divided here: Normalized() treats the cross product of a small triangle as zero.
    const Vector3 normal = cross / doubleArea;
    // Wholly outside one face: the cut by that plane would leave nothing. Most triangles of a
    // large surface end here, before any clipping.
    for (const Plane& plane : ClipPlanes()) {
        // All three corners must fail the same plane. A triangle whose corners fail different
        // planes may still cross the box, so it goes on to clipping.
        if (!Kept(plane, p1) && !Kept(plane, p2) && !Kept(plane, p3)) {
            return;
        }
    }
    const Vector3 triangle[] = {p1, p2, p3};
    const std::vector<Vector3> clipped = ClipPolygon(triangle);
    if (clipped.size() >= 3) {
        builder.AddPolygon(clipped, normal, uvRect);
    }
}

std::vector<Vector3> DecalProjector::ClipPolygon(std::span<const Vector3> polygon) {
    std::vector<Vector3> a(polygon.begin(), polygon.end());
    std::vector<Vector3> b;
    // Cutting a convex polygon by a plane adds at most one corner, so a triangle ends with at most
    // 3 + 6 = 9.
    b.reserve(a.size() + 6);
    const auto& planes = ClipPlanes();
    // The two buffers swap roles with each plane; cutting in pairs leaves the result in a.
    for (std::size_t i = 0; i < planes.size(); i += 2) {
        ClipByPlane(a, b, planes[i]);
        ClipByPlane(b, a, planes[i + 1]);
    }
    return a;
}

// Walks the edges in order, emitting each kept corner and each crossing, so the winding survives.
// A triangle with one corner inside yields three points, one with two corners inside yields four.
// An empty source yields an empty destination.
void DecalProjector::ClipByPlane(const std::vector<Vector3>& source,
                                 std::vector<Vector3>& destination, const Plane& plane) {
    destination.clear();
    const std::size_t count = source.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Vector3& p = source[i];
        const Vector3& q = source[(i + 1) % count];
        const bool pKept = Kept(plane, p);
        if (pKept) {
            destination.push_back(p);
        }
        if (pKept != Kept(plane, q)) {
            destination.push_back(IntersectEdge(plane, p, q));
        }
    }
}

Vector3 DecalProjector::IntersectEdge(const Plane& plane, const Vector3& a, const Vector3& b) {
    const Vector3 edge = b - a;
    // The dot product is the difference between the two ends' distances, so it is not zero when
    // they lie on different sides. With the Right plane, a.x = 0 and b.x = -1, t is -0.5 / -1 =
    // 0.5 and the crossing lies at x = -0.5.
    const float t = -plane.GetDistanceToPoint(a) / Vector3::Dot(plane.normal, edge);
    return a + edge * t;
}

}  // namespace game
