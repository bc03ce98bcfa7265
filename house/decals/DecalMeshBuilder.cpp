/*
 * Builds one indexed mesh from many convex polygons, sharing a vertex wherever two corners fall
 * close together. Polygons go in first, then Push, then ToMesh: Push moves along normals that are
 * final only once the last polygon has been blended in.
 */
#include "house/decals/DecalMeshBuilder.h"

#include "engine/Rendering.h"

namespace game {

using engine::Vector3;

void DecalMeshBuilder::AddPolygon(std::span<const Vector3> polygon, const Vector3& normal,
                                  const engine::Rect& uvRect) {
    if (polygon.size() < 3) {
        return;
    }
    const int first = AddVertex(polygon[0], normal, uvRect);
    for (std::size_t k = 1; k + 1 < polygon.size(); ++k) {
        const int second = AddVertex(polygon[k], normal, uvRect);
        const int third = AddVertex(polygon[k + 1], normal, uvRect);
        Indices.insert(Indices.end(), {first, second, third});
    }
}

int DecalMeshBuilder::AddVertex(const Vector3& v, const Vector3& normal,
                                const engine::Rect& uvRect) {
    const int found = FindVertex(v);
    if (found >= 0) {
        // Position and texture coordinate stay those of the first arrival; only the normal
        // changes, so a shared corner is later lifted between its faces.
        Normals[static_cast<std::size_t>(found)] =
            (Normals[static_cast<std::size_t>(found)] + normal).Normalized();
        return found;
    }
    Vertices.push_back(v);
    Normals.push_back(normal);
    AddTexCoord(v, uvRect);
    return static_cast<int>(Vertices.size()) - 1;
}

int DecalMeshBuilder::FindVertex(const Vector3& v) const {
    // A linear search, so the cost of a build grows with the square of its vertex count.
    for (std::size_t i = 0; i < Vertices.size(); ++i) {
        if ((Vertices[i] - v).SqrMagnitude() < kWeldDistanceSqr) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void DecalMeshBuilder::AddTexCoord(const Vector3& v, const engine::Rect& rect) {
    // For x = 0.25 and a rect from 0 to 1, u is 0.75.
    const float u = engine::Mathf::Lerp(rect.xMin(), rect.xMax(), v.x + 0.5f);
    const float w = engine::Mathf::Lerp(rect.yMin(), rect.yMax(), v.y + 0.5f);
    TexCoords.emplace_back(u, w);
}

void DecalMeshBuilder::Push(float distance) {
    for (std::size_t i = 0; i < Vertices.size(); ++i) {
        Vertices[i] = Vertices[i] + Normals[i] * distance;
    }
}

void DecalMeshBuilder::ToMesh(engine::Mesh& mesh) {
    mesh.vertices = std::move(Vertices);
    mesh.normals = std::move(Normals);
    // Copied here because the next line moves the same vector away.
    mesh.uv = TexCoords;
    mesh.uv2 = std::move(TexCoords);
    mesh.triangles = std::move(Indices);
    mesh.RecalculateBounds();
    // A moved-from vector has unspecified contents, so each is cleared for the next build.
    Vertices.clear();
    Normals.clear();
    TexCoords.clear();
    Indices.clear();
}

}  // namespace game
