#include <gtest/gtest.h>

#include <vector>

#include "house/surfaces/MeshOutlineUtility.h"

namespace game {
namespace {

using engine::Vector3;

// Two unit quads side by side along x, each triangle with its own vertices.
struct Strip {
    std::vector<Vector3> vertices{
        {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0},
        {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 0, 0}, {2, 1, 0}, {1, 1, 0},
    };
    std::vector<int> triangles{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
};

TEST(MeshOutline, EdgesUseTheFirstVertexAtEachPositionAndSharedOnesGo) {
    const Strip strip;
    std::vector<MeshEdge> edges =
        MeshOutlineUtility::BuildTriangleEdges(strip.triangles, strip.vertices);
    ASSERT_EQ(edges.size(), 12u);
    EXPECT_EQ(edges[3], (MeshEdge{0, 2, 3}));  // Vertex 3 sits where vertex 0 does.
    EXPECT_EQ(edges[11], (MeshEdge{2, 1, 9}));
    MeshOutlineUtility::RemoveSharedEdges(edges);
    // The outline: the two diagonals and the middle edge are gone.
    const std::vector<MeshEdge> outline{{0, 1, 0}, {2, 5, 3}, {5, 0, 3},
                                        {1, 7, 6}, {7, 8, 6}, {8, 2, 9}};
    EXPECT_EQ(edges, outline);
}

TEST(MeshOutline, PartialTrianglesAndIndicesPastTheVerticesAreLeftOut) {
    const Strip strip;
    const std::vector<int> triangles{0, 1, 2, 0, 1, 40, 3, 4};
    EXPECT_EQ(MeshOutlineUtility::BuildTriangleEdges(triangles, strip.vertices).size(), 3u);
    EXPECT_EQ(MeshOutlineUtility::FindFirstVertexAtPosition(strip.vertices, {5, 5, 5}), -1);
}

TEST(MeshOutline, StraightRunsJoinAlsoAcrossTheEndOfTheList) {
    const Strip strip;
    // Indices of the welded positions: 0 (0,0), 1 (1,0), 7 (2,0), 8 (2,1), 2 (1,1), 5 (0,1).
    const std::vector<MeshEdge> loop{{1, 7, 0}, {7, 8, 1}, {8, 2, 2},
                                     {2, 5, 3}, {5, 0, 4}, {0, 1, 5}};
    const std::vector<MeshEdge> merged =
        MeshOutlineUtility::MergeCollinearEdges(loop, strip.vertices);
    const std::vector<MeshEdge> expected{{0, 7, 0}, {7, 8, 1}, {8, 5, 2}, {5, 0, 4}};
    EXPECT_EQ(merged, expected);
    // Edges that meet at a corner stay apart.
    const std::vector<MeshEdge> corner{{0, 1, 0}, {1, 2, 0}};
    EXPECT_EQ(MeshOutlineUtility::MergeCollinearEdges(corner, strip.vertices), corner);
}

}  // namespace
}  // namespace game
