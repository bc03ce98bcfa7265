#pragma once

#include <span>
#include <vector>

#include "engine/Math.h"

namespace game {

// An edge of a triangle: its two vertex indices, in the triangle's winding, and the index of
// the triangle's first entry in the triangle list.
struct MeshEdge {
    int First = 0;
    int Second = 0;
    int TriangleStart = 0;

    bool operator==(const MeshEdge&) const = default;
};

// The outline of a surface mesh: the edges of its triangles less those that two triangles
// share, with straight runs joined.
class MeshOutlineUtility {
public:
    // The lowest index whose vertex has exactly this position; -1 when none has.
    static int FindFirstVertexAtPosition(std::span<const engine::Vector3> vertices,
                                         const engine::Vector3& position);
    // Three edges per triangle, a->b, b->c, c->a, each vertex index replaced by the lowest index
    // at the same position. A trailing partial triangle and indices past the vertices are left
    // out.
    static std::vector<MeshEdge> BuildTriangleEdges(std::span<const int> triangles,
                                                    std::span<const engine::Vector3> vertices);
    // From the last edge backwards, removes every edge together with an earlier edge joining
    // the same two vertices the other way round.
    static void RemoveSharedEdges(std::vector<MeshEdge>& edges);
    // Joins runs of consecutive edges that continue each other in the same direction into one
    // edge, then the last edge into the first when they meet in the same direction.
    static std::vector<MeshEdge> MergeCollinearEdges(const std::vector<MeshEdge>& edges,
                                                     std::span<const engine::Vector3> vertices);
};

}  // namespace game
