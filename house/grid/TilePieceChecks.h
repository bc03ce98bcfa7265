#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/Math.h"
#include "house/grid/TileGrid.h"
#include "house/grid/TileSurfaceBaker.h"

namespace engine {
class BoxCollider;
class SceneObject;
}  // namespace engine

namespace game {

// A box collider as physics places it: centre, axes (columns of its rotation) and half extents,
// in double, with the world box around it.
struct TileSolidBox {
    double center[3] = {0, 0, 0};
    double axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double half[3] = {0, 0, 0};
    double lo[3] = {0, 0, 0};
    double hi[3] = {0, 0, 0};
};
TileSolidBox TileSolidBoxOf(const engine::BoxCollider& collider);

// What an overlap query of the capsule (between the centres of its end spheres) answers about
// the box: settled either way only when the distance between them lies well clear of the query's
// threshold (the radius less the overlap tolerance), unsure near it.
enum class TileContact { Apart, Overlap, Unsure };
TileContact TileCapsuleContact(const engine::Vector3& point0, const engine::Vector3& point1,
                               float radius, const TileSolidBox& box);

// The checks of one baker's grid (bottom offset 0, one layer mask) while a caller spreads pieces
// over it, giving the flags a full check with the offset gives, bit for bit. Before the first
// check the grid's cells whose checked space, for every offset from 0 up to the tallest one
// planned, lies well clear of every collider (found by physics, with a margin) are marked clear:
// since nothing but the reported pieces changes afterwards, such a cell is blocked exactly when a
// piece's collider overlaps its capsule, and that is settled from the pieces' boxes without
// physics wherever the geometry leaves no doubt. Every other cell is asked of physics: the first
// time an offset is checked, and later only when a piece came or went where its capsule may
// reach it. The caller reports every piece that comes, and every one that goes or moves, before
// the next check. An offset whose capsules reach out of their chunks' boxes is checked in full
// each time. For one step of work on a grid that nothing bakes again in the meantime, and whose
// flags only these checks write.
class TilePieceChecks {
public:
    // tallest: the largest offset expected; larger ones are checked all the same, with
    // physics wherever nothing is known clear for them.
    TilePieceChecks(TileSurfaceBaker& baker, int layerMask, float tallest);

    // The piece's colliders (and those below it) now stand where they are. Returns the piece's
    // number for Removed.
    int Added(const engine::SceneObject& piece);
    // The piece's colliders no longer stand where they stood when it was added (moved, switched
    // off or destroyed).
    void Removed(int piece);

    // The grid with the flags Check(offset, layerMask) gives; nothing when there is no grid.
    TileGrid* Check(float offset);

    // How many cells were asked of physics so far.
    std::size_t CellsAsked() const { return m_cellsAsked; }

private:
    struct Shape {
        TileSolidBox box;
        // Whether the box is a box collider's own (a contact it settles is final), rather than the
        // world box around a collider of another shape (anything it reaches is unsure).
        bool exact = false;
    };
    struct Piece {
        std::vector<Shape> shapes;
        std::vector<int> buckets;
        // The event that put it where it stands.
        std::size_t standing = 0;
        bool present = false;
    };
    // A piece came (added) or went, with the shapes it had there.
    struct Event {
        int piece = 0;
        bool added = false;
        std::vector<Shape> shapes;
    };
    // The capsules a check with one offset asks, as TileSurfaceBaker::CapsuleFor gives them.
    struct Capsules {
        engine::Vector3 direction;
        engine::Vector3 far;
        float radius = 0.0f;
        TileSurfaceBaker::CellCapsule Over(const TileCell& cell) const {
            const engine::Vector3 toFar = far - cell.Center;
            const engine::Vector3 reach(std::fabs(toFar.x), std::fabs(toFar.y), std::fabs(toFar.z));
            return {cell.Center - direction * radius,
                    cell.Center - engine::Vector3::Scale(direction, reach) + direction * radius};
        }
    };
    struct Kept {
        float offset = 0.0f;
        // Whether every capsule lies inside its chunk's box for this offset.
        bool inside = false;
        std::size_t seen = 0;
        std::vector<char> blocked;
    };

    void Prepare(TileGrid& grid, float upTo);
    // Whether, for a check with this offset, the world box around each valid cell's capsule
    // lies inside the box over its chunk (give or take rounding): then a free box spares only
    // capsules that are free too, and a full check's flag is its capsule's.
    bool CapsulesInsideBoxes(float offset);
    // The rows and columns of cells whose capsules may reach the shapes: first row, last row,
    // first column, last column (empty when last < first).
    bool SpanOf(const std::vector<Shape>& shapes, int& row0, int& row1, int& col0, int& col1) const;
    // The contact of a cell's capsule with one piece's shapes.
    TileContact ContactWith(const engine::Vector3& p0, const engine::Vector3& p1,
                            const std::vector<Shape>& shapes) const;
    // A clear cell's flag from the pieces standing near it (Unsure: ask physics).
    TileContact Decide(int cell, const Capsules& capsules) const;

    TileSurfaceBaker& m_baker;
    int m_layerMask;
    float m_tallest;
    TileGrid* m_grid = nullptr;
    // Up to which offset the clear flags hold; below zero before the first check.
    float m_clearUpTo = -1.0f;
    std::vector<char> m_clear;
    // Per chunk: whether its cells stay inside its box across the surface, and the least and
    // greatest depth of its cells along the checked space.
    struct Depths {
        bool across = true;
        float least = 0.0f;
        float most = 0.0f;
    };
    std::vector<Depths> m_depths;
    int m_bucketCols = 0;
    std::vector<std::vector<int>> m_buckets;
    std::vector<Piece> m_pieces;
    std::vector<Event> m_events;
    std::vector<Kept> m_kept;
    // The flags the grid shows, as the last check left them: nothing else writes them between
    // the checks.
    std::vector<char> m_shown;
    std::vector<unsigned> m_stamp;
    unsigned m_stampNow = 0;
    std::vector<int> m_ask;
    std::size_t m_cellsAsked = 0;
};

}  // namespace game
