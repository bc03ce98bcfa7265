/*
 * Reduces a triangle list to the edges that bound the surface. BuildTriangleEdges makes directed
 * edges over welded vertex indices, RemoveSharedEdges cancels pairs that run in opposite
 * directions, and MergeCollinearEdges joins the straight runs that are left. The order matters:
 * without welding, triangles with their own copies of a corner would share no edge, and merging
 * first would replace the short edges that twins are matched by.
 */
#include "house/surfaces/MeshOutlineUtility.h"

#include <cstddef>

namespace game {

namespace {

constexpr float kSameDirection = 1e-5f;

engine::Vector3 Direction(const MeshEdge& edge, std::span<const engine::Vector3> vertices) {
    return engine::Vector3(vertices[static_cast<std::size_t>(edge.Second)] -
                           vertices[static_cast<std::size_t>(edge.First)])
        .Normalized();
}

// b starts where a ends and goes on in a's direction.
bool Continues(const MeshEdge& a, const MeshEdge& b, std::span<const engine::Vector3> vertices) {
    const auto valid = [&](int index) {
        return index >= 0 && static_cast<std::size_t>(index) < vertices.size();
    };
    if (!valid(a.First) || !valid(a.Second) || !valid(b.First) || !valid(b.Second)) {
        return false;
    }
    return a.Second == b.First &&
           engine::Vector3::Distance(Direction(a, vertices), Direction(b, vertices)) <
               kSameDirection;
}

}  // namespace

int MeshOutlineUtility::FindFirstVertexAtPosition(std::span<const engine::Vector3> vertices,
                                                  const engine::Vector3& position) {
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const engine::Vector3& v = vertices[i];
        if (v.x == position.x && v.y == position.y && v.z == position.z) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::vector<MeshEdge> MeshOutlineUtility::BuildTriangleEdges(
    std::span<const int> triangles, std::span<const engine::Vector3> vertices) {
    std::vector<MeshEdge> edges;
    // A vertex finds at least itself, unless a coordinate is NaN, which equals nothing: the index
    // is then -1, which Continues rejects.
    const auto weld = [&](int index) {
        return FindFirstVertexAtPosition(vertices, vertices[static_cast<std::size_t>(index)]);
    };
    const auto valid = [&](int index) {
        return index >= 0 && static_cast<std::size_t>(index) < vertices.size();
    };
    for (std::size_t start = 0; start + 3 <= triangles.size(); start += 3) {
        const int a = triangles[start], b = triangles[start + 1], c = triangles[start + 2];
        if (!valid(a) || !valid(b) || !valid(c)) {
            continue;
        }
        const int wa = weld(a), wb = weld(b), wc = weld(c);
        const int t = static_cast<int>(start);
        // With vertices 3 and 4 at the positions of 0 and 2, triangles 0,1,2 and 3,4,5 give the
        // diagonal as 2->0 and 0->2, a pair that RemoveSharedEdges cancels.
        edges.push_back({wa, wb, t});
        edges.push_back({wb, wc, t});
        edges.push_back({wc, wa, t});
    }
    return edges;
}

void MeshOutlineUtility::RemoveSharedEdges(std::vector<MeshEdge>& edges) {
    // Signed, because removing the pair at 1 and 0 takes i to -1.
    std::ptrdiff_t i = static_cast<std::ptrdiff_t>(edges.size()) - 1;
    while (i > 0) {
        const MeshEdge edge = edges[static_cast<std::size_t>(i)];
        std::ptrdiff_t twin = -1;
        for (std::ptrdiff_t j = 0; j < i; ++j) {
            const MeshEdge& other = edges[static_cast<std::size_t>(j)];
            if (other.First == edge.Second && other.Second == edge.First) {
                twin = j;
                break;
            }
        }
        if (twin < 0) {
            --i;
            continue;
        }
        // The later edge goes first, so that twin still points at its edge for the second erase.
        edges.erase(edges.begin() + i);
        edges.erase(edges.begin() + twin);
        // The next edge to look at was at i - 1 and is now at i - 2 (or was the twin).
        i -= 2;
    }
}

std::vector<MeshEdge> MeshOutlineUtility::MergeCollinearEdges(
    const std::vector<MeshEdge>& edges, std::span<const engine::Vector3> vertices) {
    std::vector<MeshEdge> merged;
    for (const MeshEdge& edge : edges) {
        if (!merged.empty() && Continues(merged.back(), edge, vertices)) {
            // The run keeps its first edge's TriangleStart, and the next edge is compared with the
            // direction of the whole run so far.
            merged.back().Second = edge.Second;
        } else {
            merged.push_back(edge);
        }
    }
    // A closed outline may begin in the middle of a straight side. The size check keeps a lone
    // edge from being tested against itself.
    if (merged.size() > 1 && Continues(merged.back(), merged.front(), vertices)) {
        merged.front().First = merged.back().First;
        merged.pop_back();
    }
    return merged;
}

}  // namespace game
