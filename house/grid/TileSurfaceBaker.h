#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/Json.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "house/grid/TileGrid.h"
#include "house/grid/TileGridNode.h"

// The placement grid of one surface and its upkeep. Baking shoots a lattice of rays at the
// surface's colliders and keeps a cell wherever the four corner rays hit at the same depth;
// the baked grid is stored with the scene (the component's fields) and rebuilt from there on
// load, so a level costs no raycasts. Before each placement search, Check marks which valid
// cells are occupied with physics overlap queries over the space in front of the surface.
//
// While a bake runs, the surface's colliders sit on the grid-baking layer (11) and the rays see
// only that layer; they take the nearest hit on the surface's own colliders, so other volumes
// kept on layer 11 (a new house's spawn blockers) are passed through. While a check runs, the
// surface's colliders sit on layer 2, which the callers' masks leave out. Both restore every
// object's layer before returning.
//
// Scene fields: "_bounds" ({"center", "extents"}, world), "_target" (path of the object below
// this one whose colliders form the surface; empty or absent: this object), "_step",
// "_bottomOffset", "_offset", "_withChildren", "_raycastDirection" (0 Forward .. 5 Up) and
// "_serializableNode" (the baked grid, see TileGridNode.h).

namespace engine {
class Collider;
}  // namespace engine

namespace game {

enum class TileRaycastDirection {
    Forward = 0,
    Back = 1,
    Left = 2,
    Right = 3,
    Down = 4,
    Up = 5,
};

// One bake ray: the hit point, or the ray origin when nothing was hit.
struct TileCornerSample {
    engine::Vector3 Point;
    bool Hit = false;
};

// How far each cell's corners may differ in depth and the cell still count as flat.
inline constexpr float kTileFlatTolerance = 0.001f;

// Whether a cell with corner samples a, b, c, e is flat and present: every corner hit, and the
// depths of b, c and e, measured along direction from the lattice's origin plane, each within
// kTileFlatTolerance of a's.
bool TileCornersFlat(const TileCornerSample& a, const TileCornerSample& b,
                     const TileCornerSample& c, const TileCornerSample& e,
                     const engine::Vector3& origin, const engine::Vector3& direction);

class TileSurfaceBaker : public engine::Component {
public:
    // Checks with a bottom offset of 0; a missing grid is baked first (logged as an error).
    // Nothing when no grid can be made.
    TileGrid* Check(int layerMask);
    TileGrid* Check(float offset, int layerMask);
    TileGrid* Check(float bottomOffset, float offset, int layerMask);
    // The current grid without a check; a missing one is baked first (logged as an error).
    TileGrid* GetGrid();
    // Also true for a stored grid not yet unpacked: GetGrid gives it without a bake.
    bool HasGrid() const { return m_grid.has_value() || m_packed.has_value(); }

    // Replaces the grid with a fresh one from the surface's colliders (none when the step is not
    // positive or a plane axis has no room).
    void Bake();
    // With every set, each bake ray looks at every hit along it rather than first at the nearest:
    // the reference the tests compare the bake with.
    void SetEveryBakeHit(bool every) { m_everyBakeHit = every; }
    // Rewrites the Blocked flag of every valid cell: blocked when a collider of the mask
    // (triggers ignored) stands in the space in front of it.
    void RunChecks(int layerMask);
    // Checks again, with this offset and a bottom offset of 0, only the valid cells whose space
    // in front of the surface reaches into one of the regions (world boxes), leaving the others
    // as they are. When the grid was last checked with the same offset and mask and nothing
    // changed outside the regions since, the flags are those a full check would give: a cell is
    // blocked exactly when the capsule over it is, and a free box over many cells only spares
    // their capsules. A missing grid is baked first, as for Check. rechecked, when given, gets
    // the index of every cell checked again appended; no other cell's flag changes.
    TileGrid* RecheckCells(float offset, int layerMask, std::span<const engine::Bounds> regions,
                           std::vector<int>* rechecked = nullptr);
    // The same check, also giving per chunk whether its box was found free (1) or not (0).
    TileGrid* Check(float bottomOffset, float offset, int layerMask, std::vector<char>& boxFree);
    // Checks again, with these offsets, only where the checked space (the box over a chunk, the
    // capsule over a valid cell) reaches into one of the regions (world boxes), each as Check
    // does; every other cell keeps its flag. boxFree, when given, holds per chunk what its box
    // gave at the last check (1 free, 0 not, anything else unknown) and is brought up to date;
    // a chunk whose box is known to stand as it was asks only the capsules the regions reach,
    // one whose box is unknown asks it and then every capsule it needs. When the grid holds the
    // flags of a check with the same offsets and mask, and the world's colliders changed since
    // only inside the regions, the flags are those a full check gives, bit for bit. A missing
    // grid is baked first, as for Check. With onlyAdded, the regions hold only colliders that
    // came (nothing went or moved): a chunk whose box was not free is not asked again, nor is a
    // blocked cell in it.
    TileGrid* RecheckChunks(float bottomOffset, float offset, int layerMask,
                            std::span<const engine::Bounds> regions,
                            std::vector<char>* boxFree = nullptr, bool onlyAdded = false);
    static constexpr char kUnknown = 2;
    // What a check left: its mask, each cell's flag and each chunk's box answer.
    struct KeptCheck {
        int layerMask = 0;
        std::vector<char> blocked;
        std::vector<char> boxFree;
    };
    // The check with these offsets and mask, from a kept check with the same offsets whose mask
    // holds this one's layers or lies within them, the world unchanged since: only the boxes and
    // capsules whose answers the other mask leaves open are asked. The flags and boxFree are
    // those Check gives. Masks that are neither get a full check.
    TileGrid* CheckFromOtherMask(float bottomOffset, float offset, int layerMask,
                                 const KeptCheck& kept, std::vector<char>& boxFree);
    // Asks again, with this offset and a bottom offset of 0, the capsule over each valid one of
    // the cells (indices), as Check does; no other cell's flag changes. A missing grid is baked
    // first, as for Check.
    TileGrid* CheckCellsAt(float offset, int layerMask, std::span<const int> cells);
    // Per cell, 1 when nothing of the mask (triggers ignored) stands within margin of the space
    // that the checks with a bottom offset of 0 and any offset from 0 to upTo ask over it, 0
    // otherwise (and for every invalid cell). Asks a box around each chunk's capsules first and
    // the widened capsules of a chunk whose box is not free. Empty when there is no grid.
    std::vector<char> ClearCells(float upTo, int layerMask, float margin);

    // The capsule (radius half a step) over the cell, up to the far side of the space a check
    // with these offsets asks: the one the check asks of physics. The grid is there.
    struct CellCapsule {
        engine::Vector3 Point0;
        engine::Vector3 Point1;
    };
    CellCapsule CapsuleFor(const TileCell& cell, float bottomOffset, float offset) const;
    // The box over the chunk's valid cells, up to the far side of the space a check with these
    // offsets asks: the one the check asks first. The grid is there.
    struct ChunkBox {
        engine::Vector3 Center;
        engine::Vector3 Half;
    };
    ChunkBox BoxFor(const TileChunk& chunk, float bottomOffset, float offset) const;

    const engine::Bounds& Bounds() const { return m_bounds; }
    float Step() const { return m_step; }
    float Offset() const { return m_offset; }
    float BottomOffset() const { return m_bottomOffset; }
    bool WithChildren() const { return m_withChildren; }
    TileRaycastDirection RaycastDirection() const { return m_raycastDirection; }
    // The ray direction and the row and column axes chosen by the raycast direction.
    engine::Vector3 Direction() const;
    engine::Vector3 FirstAxis() const;
    engine::Vector3 SecondAxis() const;
    engine::Vector3 BottomOffsetVector() const { return -Direction() * m_bottomOffset; }

    void SetBounds(const engine::Bounds& bounds) { m_bounds = bounds; }
    void SetStep(float step) { m_step = step; }
    void SetOffset(float offset) { m_offset = offset; }
    void SetWithChildren(bool withChildren) { m_withChildren = withChildren; }
    void SetRaycastDirection(TileRaycastDirection direction) { m_raycastDirection = direction; }
    // The object whose colliders form the surface; nullptr: this object.
    void SetTarget(engine::SceneObject* target);
    engine::SceneObject* Target() const;

    // True when no collider of the mask overlaps the unrotated box (triggers ignored).
    static bool IsBoxFree(const engine::Vector3& center, const engine::Vector3& halfExtents,
                          int layerMask);
    static bool IsCapsuleFree(const engine::Vector3& point0, const engine::Vector3& point1,
                              float radius, int layerMask);

    // Before the component is stored: the grid, if any, goes into the stored node.
    void OnBeforeSerialize();
    // After the component was loaded: the grid is rebuilt from the stored node, every valid cell
    // free. Cells stored packed are read through here and unpacked when the grid is first asked
    // for. A node is refused (logged) and leaves no grid, so the first use bakes one, when its
    // cell count is not the rows x columns of its bounds and step, or its packed cells are
    // damaged.
    void OnAfterDeserialize();
    const std::optional<TileGridSerializableNode>& SerializableNode() const { return m_node; }

    // Reads the scene fields, then restores the grid from the stored node.
    void ReadFields(const engine::Json& fields) override;
    // The scene fields, with the current grid stored in "_serializableNode".
    engine::Json WriteFields();

private:
    // The capsule (radius half a step) over the cell, up to the far side of the checked space.
    CellCapsule CapsuleOver(const TileCell& cell) const;
    // The box over the chunk's valid cells, up to the far side of the checked space.
    ChunkBox BoxOver(const TileChunk& chunk) const;
    // RunChecks, also giving each chunk's box answer when boxFree is given.
    void RunChecks(int layerMask, std::vector<char>* boxFree);
    // Asks the capsule over each valid one of the cells (indices); the surface's colliders are
    // on the probe layer already.
    void CheckCells(int layerMask, std::span<const int> cells);

    // Builds the grid from the packed cells OnAfterDeserialize read; false when there are none.
    bool UnpackStoredGrid();

    // The colliders that form the surface.
    std::vector<engine::Collider*> SurfaceColliders() const;

    engine::Bounds m_bounds;
    std::string m_targetPath;
    engine::Handle<engine::SceneObject> m_target;
    float m_step = 0.1f;
    float m_bottomOffset = 0.0f;
    float m_offset = 0.0f;
    bool m_withChildren = false;
    bool m_everyBakeHit = false;
    TileRaycastDirection m_raycastDirection = TileRaycastDirection::Forward;
    std::optional<TileGridSerializableNode> m_node;
    std::optional<TileGrid> m_grid;
    // Stored cells read and checked, not yet unpacked into m_grid.
    std::optional<TilePackedCells> m_packed;
};

// Registers "TileSurfaceBaker" for scene and blueprint files.
void RegisterGridComponents();

}  // namespace game
