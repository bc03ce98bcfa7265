#pragma once

#include <span>
#include <vector>

#include "engine/Math.h"

namespace engine {
class Mesh;
}

namespace game {

// Collects the clipped pieces of a decal: one vertex, normal and texture coordinate per welded
// vertex, three indices per triangle. Empty between builds: ToMesh hands everything to the mesh.
class DecalMeshBuilder {
public:
    // Vertices closer than this (squared distance) are one vertex.
    static constexpr float kWeldDistanceSqr = 0.0001f;

    // A fan of triangles around the polygon's first point; nothing for fewer than three points.
    void AddPolygon(std::span<const engine::Vector3> polygon, const engine::Vector3& normal,
                    const engine::Rect& uvRect);
    // The index of v, welded onto an existing vertex (whose normal becomes the normalised sum of
    // both) or added with its normal and texture coordinate.
    int AddVertex(const engine::Vector3& v, const engine::Vector3& normal,
                  const engine::Rect& uvRect);
    // The first vertex within the weld distance of v; -1 when none.
    int FindVertex(const engine::Vector3& v) const;
    // Appends the texture coordinate of v: its x and y over the unit box mapped onto rect.
    void AddTexCoord(const engine::Vector3& v, const engine::Rect& rect);
    // Moves every vertex along its normal by distance.
    void Push(float distance);
    // Replaces the mesh's contents with the collected ones (both texture channels from the
    // texture coordinates) and empties the builder.
    void ToMesh(engine::Mesh& mesh);

    bool Empty() const { return Vertices.empty(); }

    std::vector<engine::Vector3> Vertices;
    std::vector<engine::Vector3> Normals;
    std::vector<engine::Vector2> TexCoords;
    std::vector<int> Indices;
};

}  // namespace game
