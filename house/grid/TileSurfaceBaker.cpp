/*
 * Samples a scene surface with a lattice of rays, turns the flat squares between the hits into
 * grid cells, and asks the physics engine which cells have something standing over them. A grid
 * comes from stored cells if there are some, and otherwise from a bake, so the checks fetch it
 * through GetGrid before they use it. The checks keep their offsets in the object first, because
 * the bake and the box and capsule shapes read them from there. Coarse queries over whole chunks
 * settle many cells at once, and capsules over single cells settle the rest. While rays or queries
 * run, the surface's own objects are moved to another layer and then put back.
 */
#include "house/grid/TileSurfaceBaker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "core/util/JsonExtensions.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/physics/Physics.h"

namespace game {

using engine::Vector3;

namespace {

// Surfaces being probed sit here; every interaction and placement mask leaves it out.
constexpr int kProbeLayer = 2;
// The grid-baking layer, and the mask of that layer alone.
constexpr int kBakeLayer = 11;
constexpr int kBakeLayerMask = 1 << kBakeLayer;

// Works per component, so lengths measured along an axis come out positive whichever way that axis
// points.
Vector3 Abs(const Vector3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// A ray direction with the two axes that span the surface across it. Rows advance along first and
// columns along second.
struct Axes {
    Vector3 direction;
    Vector3 first;
    Vector3 second;
};

// Each result is made of unit world axes, and the rest of the code leans on that: scaling a vector
// by the direction picks out a single component, and physics boxes need no rotation. A value
// outside the enum falls to the Forward axes, which matters because ReadFields casts a stored
// integer without a range check.
Axes AxesOf(TileRaycastDirection direction) {
    switch (direction) {
        case TileRaycastDirection::Back:
            return {Vector3::Back(), Vector3::Left(), Vector3::Up()};
        case TileRaycastDirection::Left:
            return {Vector3::Left(), Vector3::Forward(), Vector3::Up()};
        case TileRaycastDirection::Right:
            return {Vector3::Right(), Vector3::Back(), Vector3::Up()};
        case TileRaycastDirection::Down:
            return {Vector3::Down(), Vector3::Right(), Vector3::Forward()};
        case TileRaycastDirection::Up:
            return {Vector3::Up(), Vector3::Right(), Vector3::Forward()};
        case TileRaycastDirection::Forward:
        default:
            return {Vector3::Forward(), Vector3::Right(), Vector3::Up()};
    }
}

// Moves the objects of a set of colliders to one layer and puts each object back on its own
// layer when it goes out of scope.
class LayerSwap {
public:
    LayerSwap(const std::vector<engine::Collider*>& colliders, int layer) {
        for (engine::Collider* collider : colliders) {
            engine::SceneObject& object = collider->Object();
            // Several colliders can share one object. Without this test the second one would
            // record the temporary layer as the object's own, and the destructor could then leave
            // the object there.
            const bool known = std::any_of(m_saved.begin(), m_saved.end(), [&](const auto& saved) {
                return saved.first.SameAs(&object);
            });
            if (!known) {
                m_saved.emplace_back(&object, object.Layer());
                object.SetLayer(layer);
            }
        }
    }
    ~LayerSwap() {
        for (auto& [object, layer] : m_saved) {
            // The object is held through a handle, so one that is gone by the end of the scope is
            // skipped instead of written to.
            if (engine::SceneObject* alive = object.Get()) {
                alive->SetLayer(layer);
            }
        }
    }
    // A copy would restore the same objects a second time, possibly after their layers had been
    // changed again.
    LayerSwap(const LayerSwap&) = delete;
    LayerSwap& operator=(const LayerSwap&) = delete;

private:
    std::vector<std::pair<engine::Handle<engine::SceneObject>, int>> m_saved;
};

// The nearest hit on one of the surface's colliders, passing through anything else on the
// baking layer. The nearest hit on the layer is the answer when it is the surface's (both casts
// measure every collider alike); only when something else comes first is every hit looked at.
std::optional<engine::RaycastHit> SurfaceHit(const engine::Ray& ray, float maxDistance,
                                             const std::vector<engine::Collider*>& surface,
                                             bool everyHit) {
    // With everyHit set, the single cast is skipped and the full list is searched straight away.
    // An empty surface list matches nothing, so the result is then empty however much the ray
    // hits.
    engine::RaycastHit nearest;
    if (!everyHit) {
        if (!engine::Physics::Raycast(ray, nearest, maxDistance, kBakeLayerMask,
                                      engine::QueryTriggerInteraction::Ignore)) {
            // If the ray meets nothing on the baking layer, it cannot meet the surface either, so
            // the costlier cast over all hits is left out.
            return std::nullopt;
        }
        if (std::find(surface.begin(), surface.end(), nearest.collider) != surface.end()) {
            return nearest;
        }
    }
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(
             ray, maxDistance, kBakeLayerMask, engine::QueryTriggerInteraction::Ignore)) {
        if (std::find(surface.begin(), surface.end(), hit.collider) != surface.end()) {
            // The first match is taken without comparing distances, so this relies on RaycastAll
            // listing nearer hits first.
            return hit;
        }
    }
    return std::nullopt;
}

}  // namespace

// The three other corners are compared with a alone, not with each other. With a tolerance t,
// depths of 0, t, -t and 0 still pass, although b and c lie 2t apart. One missed corner is enough
// to make the cell invalid.
bool TileCornersFlat(const TileCornerSample& a, const TileCornerSample& b,
                     const TileCornerSample& c, const TileCornerSample& e, const Vector3& origin,
                     const Vector3& direction) {
    if (!a.Hit || !b.Hit || !c.Hit || !e.Hit) {
        return false;
    }
    // Depth is measured from the box's own face, so the sign and size of the world coordinate
    // along the ray do not matter.
    const auto depth = [&](const TileCornerSample& s) {
        return Vector3::Dot(s.Point - origin, direction);
    };
    const float dA = depth(a);
    return std::fabs(dA - depth(b)) <= kTileFlatTolerance &&
           std::fabs(dA - depth(c)) <= kTileFlatTolerance &&
           std::fabs(dA - depth(e)) <= kTileFlatTolerance;
}

Vector3 TileSurfaceBaker::Direction() const {
    return AxesOf(m_raycastDirection).direction;
}
Vector3 TileSurfaceBaker::FirstAxis() const {
    return AxesOf(m_raycastDirection).first;
}
Vector3 TileSurfaceBaker::SecondAxis() const {
    return AxesOf(m_raycastDirection).second;
}

// Keeps both a live handle and a path that can be stored. The walk goes upwards and puts each name
// in front: for a target B under A under this object, the path grows from "B" to "A/B". For a null
// target or this object itself the loop does not run and the path stays empty, which Target reads
// as this object.
void TileSurfaceBaker::SetTarget(engine::SceneObject* target) {
    m_target.Reset(target);
    m_targetPath.clear();
    // Stored as a path of names from this object down to the target.
    for (const engine::Transform* at = target != nullptr ? &target->GetTransform() : nullptr;
         at != nullptr && at != &GetTransform(); at = at->Parent()) {
        // Reaching a root without meeting this object means no downward path exists. The live
        // handle stays set, so the target still works in memory, but the path that gets written is
        // empty.
        if (at->Parent() == nullptr) {
            engine::Log::Warning("Grid target of " + Name() + " is not below it; not stored");
            m_targetPath.clear();
            break;
        }
        m_targetPath =
            m_targetPath.empty() ? at->Object().Name() : at->Object().Name() + "/" + m_targetPath;
    }
}

engine::SceneObject* TileSurfaceBaker::Target() const {
    // A handle that was once set decides the answer by itself. If its object is gone the result is
    // null, with no fall back to the stored path.
    if (m_target.RawTarget() != nullptr) {
        return m_target.Get();
    }
    if (m_targetPath.empty()) {
        return &Object();
    }
    engine::Transform* found = GetTransform().Find(m_targetPath);
    return found != nullptr ? &found->Object() : nullptr;
}

// Gathers what the rays may count as surface and what the checks must move out of the way. A
// target that can't be found gives an empty list, and a bake then produces only invalid cells.
std::vector<engine::Collider*> TileSurfaceBaker::SurfaceColliders() const {
    engine::SceneObject* target = Target();
    if (target == nullptr) {
        return {};
    }
    if (!m_withChildren) {
        engine::Collider* own = target->GetComponent<engine::Collider>();
        return own != nullptr ? std::vector<engine::Collider*>{own}
                              : std::vector<engine::Collider*>{};
    }
    std::vector<engine::Collider*> colliders =
        target->GetComponentsInChildren<engine::Collider>(false);
    std::erase_if(colliders, [](engine::Collider* collider) { return !collider->Enabled(); });
    return colliders;
}

// Uses the offset already held and sets the bottom offset to 0, whatever it was before.
TileGrid* TileSurfaceBaker::Check(int layerMask) {
    return Check(0.0f, m_offset, layerMask);
}

TileGrid* TileSurfaceBaker::Check(float offset, int layerMask) {
    return Check(0.0f, offset, layerMask);
}

TileGrid* TileSurfaceBaker::Check(float bottomOffset, float offset, int layerMask) {
    // Both offsets must be in place before GetGrid, which may bake with m_offset, and before
    // RunChecks, whose boxes and capsules are built from both.
    m_bottomOffset = bottomOffset;
    m_offset = offset;
    TileGrid* grid = GetGrid();
    RunChecks(layerMask);
    return grid;
}

// Tries the grid in memory, then the packed stored cells, and bakes only as a last resort. The
// result is null when the bake refuses. The pointer refers to storage inside this object, so it
// doesn't outlive the next Bake or OnAfterDeserialize.
TileGrid* TileSurfaceBaker::GetGrid() {
    if (!m_grid && !UnpackStoredGrid()) {
        engine::Log::Error("Not prebaked grid found on " + Name());
        Bake();
    }
    return m_grid ? &*m_grid : nullptr;
}

void TileSurfaceBaker::Bake() {
    // The old grid and the packed cells go first, so a refused bake leaves no grid in memory
    // instead of an outdated one.
    m_grid.reset();
    m_packed.reset();
    // Written as a negated comparison so that NaN is refused too, since every comparison with NaN
    // is false.
    if (!(m_step > 0.0f) || !std::isfinite(m_step)) {
        engine::Log::Error("Grid of " + Name() + " not baked: its step is " +
                           std::to_string(m_step));
        return;
    }
    const Vector3 d = Direction();
    const Vector3 x = FirstAxis();
    const Vector3 z = SecondAxis();

    // The box is stretched along the ray only, so its size across the surface, which gives the
    // rows and columns, stays that of m_bounds.
    engine::Bounds box = m_bounds;
    const Vector3 c0 = m_bounds.center;
    box.center -= d * (m_offset / 2.0f);
    box.Expand(Abs(d * m_offset));

    const engine::IntVector2 counts = TileGrid::CountsFor(box, x, z, m_step);
    const int rows = counts.x;
    const int cols = counts.y;
    // The direction is a unit axis, so this is the stretched box's size along the ray alone and
    // not its diagonal.
    const float maxDistance = Vector3::Scale(d, box.Size()).Magnitude();
    // Counts saturate at the int range; a lattice that large is refused before any ray.
    if ((static_cast<std::int64_t>(rows) + 1) * (static_cast<std::int64_t>(cols) + 1) >
        std::numeric_limits<int>::max()) {
        engine::Log::Error("Grid of " + Name() + " not baked: it would have too many cells");
        return;
    }

    const std::vector<engine::Collider*> surface = SurfaceColliders();
    std::vector<TileCornerSample> samples;
    const Vector3 e = box.extents;
    // The first corner of the lattice. It combines the unshifted centre with the stretched
    // extents: for downward rays, a box 1 high and an offset of 2, the extent is 1.5, so rays
    // start 1.5 above the centre and, being 3 long, end 1.5 below it.
    const Vector3 origin = c0 - Vector3::Scale(d, e) - Vector3::Scale(x, e) - Vector3::Scale(z, e);
    {
        // Lives only as long as the rays, so the surface is back on its own layers before the
        // cells are worked out.
        const LayerSwap onBakeLayer(surface, kBakeLayer);
        // Corners outnumber cells by one in each direction: 2 rows by 3 columns need 3 x 4 = 12
        // samples.
        samples.reserve(static_cast<std::size_t>(rows + 1) * static_cast<std::size_t>(cols + 1));
        for (int i = 0; i <= rows; ++i) {
            for (int k = 0; k <= cols; ++k) {
                const Vector3 start = origin + x * (static_cast<float>(i) * m_step) +
                                      z * (static_cast<float>(k) * m_step);
                const auto hit =
                    SurfaceHit(engine::Ray(start, d), maxDistance, surface, m_everyBakeHit);
                // A miss keeps the ray's start as its point, so an invalid cell still gets a
                // position, though not one on the surface.
                samples.push_back(hit ? TileCornerSample{hit->point, true}
                                      : TileCornerSample{start, false});
            }
        }
    }

    std::vector<TileCell> cells;
    if (rows + 1 > 1 && cols + 1 > 1) {
        cells.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
        // Corners are stored row by row with cols + 1 to a row. With 3 columns, corner (1, 2) is
        // at 1 * 4 + 2 = 6.
        const auto sample = [&](int i, int k) -> const TileCornerSample& {
            return samples[static_cast<std::size_t>(i * (cols + 1) + k)];
        };
        for (int u = 0; u < rows; ++u) {
            for (int k = 0; k < cols; ++k) {
                const TileCornerSample& a = sample(u, k);
                const bool valid = TileCornersFlat(a, sample(u, k + 1), sample(u + 1, k),
                                                   sample(u + 1, k + 1), origin, d);
                // The centre is the first corner's hit moved half a step along both axes, so its
                // depth is that corner's and not an average of the four.
                const Vector3 center = a.Point + x * (m_step / 2.0f) + z * (m_step / 2.0f);
                // An invalid cell starts out blocked and a valid one starts out free.
                cells.push_back({center, valid, !valid});
            }
        }
    }
    // The ray direction becomes the grid's Y axis, which is why space over the surface is measured
    // along -YAxis. The grid keeps m_bounds and not the stretched box, so the offset of this bake
    // is not built into it.
    m_grid = TileGrid::Create(m_bounds, std::move(cells), x, d, z, m_step);
}

void TileSurfaceBaker::RunChecks(int layerMask) {
    RunChecks(layerMask, nullptr);
}

// Works in two passes. A free chunk box frees its cells with one query, since the capsules of its
// valid cells lie inside it; a box that is not free only says that something is near, so its cells
// are collected and asked one by one. Without a grid it returns early and leaves boxFree
// untouched.
void TileSurfaceBaker::RunChecks(int layerMask, std::vector<char>* boxFree) {
    if (!m_grid) {
        return;
    }
    TileGrid& grid = *m_grid;
    // Must live until CheckCells has finished, or the surface's own colliders could answer the
    // queries.
    const LayerSwap onProbeLayer(SurfaceColliders(), kProbeLayer);
    if (boxFree != nullptr) {
        boxFree->assign(grid.Chunks().size(), 0);
    }
    std::vector<int> remembered;
    for (std::size_t i = 0; i < grid.Chunks().size(); ++i) {
        const TileChunk& chunk = grid.Chunks()[i];
        const ChunkBox box = BoxOver(chunk);
        const bool free = IsBoxFree(box.Center, box.Half, layerMask);
        if (boxFree != nullptr) {
            (*boxFree)[i] = free ? 1 : 0;
        }
        // Rect holds the first row, first column, row count and column count as floats. With Rect
        // (4, 8, 4, 4) and 20 columns, the chunk covers rows 4 to 7 and columns 8 to 11, and its
        // first index is 4 * 20 + 8 = 88.
        const int r0 = static_cast<int>(chunk.Rect.x);
        const int c0 = static_cast<int>(chunk.Rect.y);
        for (int r = r0; r < r0 + static_cast<int>(chunk.Rect.z); ++r) {
            for (int c = c0; c < c0 + static_cast<int>(chunk.Rect.w); ++c) {
                const int index = r * grid.Cols() + c;
                if (free) {
                    grid.SetBlocked(index, false);
                } else {
                    remembered.push_back(index);
                }
            }
        }
    }
    CheckCells(layerMask, remembered);
}

TileSurfaceBaker::ChunkBox TileSurfaceBaker::BoxOver(const TileChunk& chunk) const {
    return BoxFor(chunk, m_bottomOffset, m_offset);
}

// Builds the box from the surface out to the far end, against the rays; it needs m_grid to be set.
// For downward rays, a bounds top at 0.5, an offset of 2 and a surface at 0.5, far is at 2.5, j is
// 2 long, and the box spans 0.5 to 2.5. The bottom offset moves the whole box outwards without
// changing its size.
TileSurfaceBaker::ChunkBox TileSurfaceBaker::BoxFor(const TileChunk& chunk, float bottomOffset,
                                                    float offset) const {
    const TileGrid& grid = *m_grid;
    const Vector3 d = Direction();
    const Vector3 far = m_bounds.center + m_bounds.extents - d * offset;
    // Only over the chunk's valid cells: every capsule of the chunk lies inside that box too,
    // and it leaves out whatever stands over the invalid cells around them (a house in a cut-out
    // of the yard, the frame of an opening in a wall).
    const Vector3 j = Vector3::Scale(-grid.YAxis(), Abs(far - chunk.ValidCenter));
    const Vector3 center = chunk.ValidCenter + j / 2.0f - d * bottomOffset;
    // Half the valid rows and columns times the step, plus half the height. At step 0.5, 4 valid
    // rows by 2 columns give half sizes of 1 and 0.5 across the surface.
    const Vector3 half = Abs((grid.XAxis() * (chunk.ValidRect.z / 2.0f) +
                              grid.ZAxis() * (chunk.ValidRect.w / 2.0f)) *
                             grid.Step()) +
                         Abs(j / 2.0f);
    return {center, half};
}

// Asks one capsule per valid cell and overwrites its flag either way. The caller must already have
// moved the surface to the probe layer, and the indices must lie within the grid, because neither
// is checked here.
void TileSurfaceBaker::CheckCells(int layerMask, std::span<const int> cells) {
    TileGrid& grid = *m_grid;
    // Half a step makes the capsule exactly as wide as its cell.
    const float r = grid.Step() / 2.0f;
    for (const int index : cells) {
        const TileCell& cell = grid.Cells()[static_cast<std::size_t>(index)];
        if (!cell.Valid) {
            continue;
        }
        const CellCapsule capsule = CapsuleOver(cell);
        grid.SetBlocked(index, !IsCapsuleFree(capsule.Point0, capsule.Point1, r, layerMask));
    }
}

// Does the same work as the plain check and also hands back the answer for each chunk box, 1 for
// free and 0 for taken. CheckFromOtherMask and RecheckChunks take answers in this form.
TileGrid* TileSurfaceBaker::Check(float bottomOffset, float offset, int layerMask,
                                  std::vector<char>& boxFree) {
    m_bottomOffset = bottomOffset;
    m_offset = offset;
    TileGrid* grid = GetGrid();
    RunChecks(layerMask, &boxFree);
    return grid;
}

// Reuses the answers of a check made with another layer mask and asks only what they leave open.
// Only the mask and the array sizes are compared, so the caller must see to it that the kept
// answers belong to the same offsets and an unchanged scene.
TileGrid* TileSurfaceBaker::CheckFromOtherMask(float bottomOffset, float offset, int layerMask,
                                               const KeptCheck& kept, std::vector<char>& boxFree) {
    m_bottomOffset = bottomOffset;
    m_offset = offset;
    TileGrid* grid = GetGrid();
    if (grid == nullptr) {
        return nullptr;
    }
    const std::vector<TileChunk>& chunks = grid->Chunks();
    // With a kept mask of 0110, a mask of 0010 is narrower, 0111 is wider, and 1001 is neither and
    // gets a full run. Equal masks count as both, and then no query is needed at all.
    const bool narrower = (layerMask & ~kept.layerMask) == 0;
    const bool wider = (kept.layerMask & ~layerMask) == 0;
    if ((!narrower && !wider) || kept.boxFree.size() != chunks.size() ||
        kept.blocked.size() != grid->Cells().size()) {
        RunChecks(layerMask, &boxFree);
        return grid;
    }
    const LayerSwap onProbeLayer(SurfaceColliders(), kProbeLayer);
    boxFree.assign(chunks.size(), 0);
    std::vector<int> remembered;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const TileChunk& chunk = chunks[i];
        // A query with fewer layers finds a subset of what it found with more, and one with more
        // a superset: what the other mask gave settles it either way it points.
        const bool keptFree = kept.boxFree[i] == 1;
        bool free = keptFree;
        // Two cases need no query: fewer layers cannot fill a free box, and more layers cannot
        // empty a taken one. The opposite pairings have to be asked again.
        if (!(narrower && keptFree) && !(wider && !keptFree)) {
            const ChunkBox box = BoxOver(chunk);
            free = IsBoxFree(box.Center, box.Half, layerMask);
        }
        boxFree[i] = free ? 1 : 0;
        const int r0 = static_cast<int>(chunk.Rect.x);
        const int c0 = static_cast<int>(chunk.Rect.y);
        for (int r = r0; r < r0 + static_cast<int>(chunk.Rect.z); ++r) {
            for (int c = c0; c < c0 + static_cast<int>(chunk.Rect.w); ++c) {
                const int index = r * grid->Cols() + c;
                if (free) {
                    grid->SetBlocked(index, false);
                    continue;
                }
                // Under a box that was not free, the kept flag is what the cell's capsule gave.
                const bool keptBlocked = kept.blocked[static_cast<std::size_t>(index)] != 0;
                // The same reasoning for single cells. A box that was free before but is taken now
                // goes to the last branch, because its cells were freed by the box and no capsule
                // was ever asked for them.
                if (!keptFree && narrower && !keptBlocked) {
                    grid->SetBlocked(index, false);
                } else if (!keptFree && wider && keptBlocked) {
                    grid->SetBlocked(index, true);
                } else {
                    remembered.push_back(index);
                }
            }
        }
    }
    CheckCells(layerMask, remembered);
    return grid;
}

// Brings the flags up to date after changes inside the given regions. The flags in the grid and
// the answers in boxFree must come from an earlier check with the same offsets and mask, because
// chunks that no region touches are left as they are. onlyAdded is the caller's promise that
// nothing was removed or moved away.
TileGrid* TileSurfaceBaker::RecheckChunks(float bottomOffset, float offset, int layerMask,
                                          std::span<const engine::Bounds> regions,
                                          std::vector<char>* boxFree, bool onlyAdded) {
    m_bottomOffset = bottomOffset;
    m_offset = offset;
    TileGrid* grid = GetGrid();
    if (grid == nullptr || regions.empty()) {
        return grid;
    }
    const std::vector<TileChunk>& chunks = grid->Chunks();
    if (boxFree != nullptr && boxFree->size() != chunks.size()) {
        // Answers of the wrong size can't be matched to chunks, so they are all marked unknown,
        // which makes the code ask the box of each chunk it works on.
        boxFree->assign(chunks.size(), kUnknown);
    }
    // A query finds only what overlaps its shape by more than the overlap tolerance; the margin
    // is twenty times that.
    constexpr float kMargin = 20.0f * engine::Physics::OverlapTolerance;
    std::vector<engine::Bounds> grown(regions.begin(), regions.end());
    for (engine::Bounds& region : grown) {
        // Expand spreads its amount over both sides, so twice the margin moves each face out by
        // one margin.
        region.Expand(2.0f * kMargin);
    }
    // Compares axis-aligned boxes with both ends included, so boxes that merely touch count as
    // touched. That errs towards asking once too often.
    const auto touched = [&](const Vector3& lo, const Vector3& hi) {
        return std::any_of(grown.begin(), grown.end(), [&](const engine::Bounds& region) {
            const Vector3 min = region.Min();
            const Vector3 max = region.Max();
            return lo.x <= max.x && min.x <= hi.x && lo.y <= max.y && min.y <= hi.y &&
                   lo.z <= max.z && min.z <= hi.z;
        });
    };
    const float r = grid->Step() / 2.0f;
    const Vector3 radius(r, r, r);
    struct Work {
        std::size_t chunk;
        bool boxTouched;
        std::vector<int> cells;  // The valid cells whose capsules reach a region.
    };
    // The first pass only compares boxes. The surface changes layers after it, and only if there
    // is something to ask.
    std::vector<Work> work;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const ChunkBox box = BoxOver(chunks[i]);
        Work entry{i, touched(box.Center - box.Half, box.Center + box.Half), {}};
        const int r0 = static_cast<int>(chunks[i].Rect.x);
        const int c0 = static_cast<int>(chunks[i].Rect.y);
        for (int row = r0; row < r0 + static_cast<int>(chunks[i].Rect.z); ++row) {
            for (int col = c0; col < c0 + static_cast<int>(chunks[i].Rect.w); ++col) {
                const TileCell& cell = grid->GetCell(row, col);
                if (!cell.Valid) {
                    continue;
                }
                const CellCapsule capsule = CapsuleOver(cell);
                if (touched(Vector3::Min(capsule.Point0, capsule.Point1) - radius,
                            Vector3::Max(capsule.Point0, capsule.Point1) + radius)) {
                    entry.cells.push_back(row * grid->Cols() + col);
                }
            }
        }
        if (entry.boxTouched || !entry.cells.empty()) {
            work.push_back(std::move(entry));
        }
    }
    if (work.empty()) {
        return grid;
    }
    const LayerSwap onProbeLayer(SurfaceColliders(), kProbeLayer);
    std::vector<int> remembered;
    for (Work& entry : work) {
        const TileChunk& chunk = chunks[entry.chunk];
        // Without a boxFree array every answer is unknown, so each collected chunk has its box
        // asked afresh.
        const char known = boxFree != nullptr ? (*boxFree)[entry.chunk] : kUnknown;
        bool free = known == 1;
        // What stood in a box that was not free still stands there when things only came.
        const bool stillTaken = onlyAdded && known == 0;
        // The box is asked when a region reaches it or its old answer is unknown, unless it was
        // taken and things were only added. Otherwise the old answer stands.
        if (!stillTaken && (entry.boxTouched || (known != 0 && known != 1))) {
            const ChunkBox box = BoxOver(chunk);
            free = IsBoxFree(box.Center, box.Half, layerMask);
        }
        if (boxFree != nullptr) {
            (*boxFree)[entry.chunk] = free ? 1 : 0;
        }
        const int r0 = static_cast<int>(chunk.Rect.x);
        const int c0 = static_cast<int>(chunk.Rect.y);
        if (!free && known == 0) {
            // The box was not free before either: the other cells keep the answers their
            // capsules gave, which nothing changed; when things only came, so does a blocked
            // cell, whose capsule still meets what blocked it.
            for (const int index : entry.cells) {
                if (!onlyAdded || !grid->Cells()[static_cast<std::size_t>(index)].Blocked) {
                    remembered.push_back(index);
                }
            }
            continue;
        }
        // Reached when the box is free now, or when it is taken but was free or unknown before. In
        // the second case the old flags did not come from capsules that can be relied on, so the
        // whole chunk is asked and not just the cells near a region.
        for (int row = r0; row < r0 + static_cast<int>(chunk.Rect.z); ++row) {
            for (int col = c0; col < c0 + static_cast<int>(chunk.Rect.w); ++col) {
                const int index = row * grid->Cols() + col;
                if (free) {
                    grid->SetBlocked(index, false);
                } else {
                    remembered.push_back(index);
                }
            }
        }
    }
    CheckCells(layerMask, remembered);
    return grid;
}

TileSurfaceBaker::CellCapsule TileSurfaceBaker::CapsuleOver(const TileCell& cell) const {
    return CapsuleFor(cell, m_bottomOffset, m_offset);
}

// Gives the two centres of the capsule's round ends, each pulled in by the radius. For downward
// rays, step 1, a cell at 0.5 and far at 2.5, they are 1.0 and 2.0, so with a radius of 0.5 the
// capsule spans 0.5 to 2.5, the same height as the chunk's box.
TileSurfaceBaker::CellCapsule TileSurfaceBaker::CapsuleFor(const TileCell& cell, float bottomOffset,
                                                           float offset) const {
    const Vector3 d = Direction();
    const Vector3 far = m_bounds.center + m_bounds.extents - d * offset;
    const float r = m_grid->Step() / 2.0f;
    const Vector3 shift = -d * bottomOffset;
    return {shift + cell.Center - d * r,
            shift + cell.Center - Vector3::Scale(d, Abs(far - cell.Center)) + d * r};
}

// Checks just the listed cells, without the chunk boxes, and leaves the flags of the others
// unchanged. The bottom offset is set to 0.
TileGrid* TileSurfaceBaker::CheckCellsAt(float offset, int layerMask, std::span<const int> cells) {
    m_bottomOffset = 0.0f;
    m_offset = offset;
    TileGrid* grid = GetGrid();
    if (grid == nullptr || cells.empty()) {
        return grid;
    }
    const LayerSwap onProbeLayer(SurfaceColliders(), kProbeLayer);
    CheckCells(layerMask, cells);
    return grid;
}

// Finds the valid cells whose space is free at every offset from 0 to upTo, using one long capsule
// per cell instead of a check for each offset. The result has one entry per cell, 1 for clear and
// 0 for taken or invalid; the grid's Blocked flags are not touched. The margin widens the capsule
// on top of half a step.
std::vector<char> TileSurfaceBaker::ClearCells(float upTo, int layerMask, float margin) {
    m_bottomOffset = 0.0f;
    TileGrid* grid = GetGrid();
    if (grid == nullptr) {
        return {};
    }
    const std::vector<TileCell>& cells = grid->Cells();
    std::vector<char> clear(cells.size(), 0);
    const Vector3 d = Direction();
    // The axis the checked space runs along, and the side of the far end.
    const int k = d.x != 0.0f ? 0 : (d.y != 0.0f ? 1 : 2);
    const float sign = d[k];
    const float farEnd = (m_bounds.center + m_bounds.extents)[k];
    const float r = grid->Step() / 2.0f;
    // A check with offset m asks the segment from r to |far(m) - c| - r out from the cell's
    // centre c, against d; far(m) moves with m, so the segments of every m in 0..upTo make up
    // the one between the least and the greatest of those ends.
    const auto segment = [&](const TileCell& cell) {
        // Signed distances from the cell to the far end at offset 0 and at upTo. When their signs
        // differ, the far end passes the cell on the way, so the least distance is 0: going from 1
        // to -2, the distances run over 0 to 2.
        const float g0 = farEnd - cell.Center[k];
        const float g1 = g0 - sign * upTo;
        const float least =
            (g0 > 0.0f) != (g1 > 0.0f) ? 0.0f : std::min(std::fabs(g0), std::fabs(g1));
        const float most = std::max(std::fabs(g0), std::fabs(g1));
        // For downward rays, g0 = 0.5, upTo = 2 and r = 0.5, g1 is 2.5, so the segment runs from
        // min(0.5, 0) = 0 to max(0.5, 2) = 2 out from the centre. Taking in r itself keeps the
        // near end of the capsule, which doesn't depend on the offset.
        const float from = std::min(r, least - r);
        const float to = std::max(r, most - r);
        return std::pair<Vector3, Vector3>(cell.Center - d * from, cell.Center - d * to);
    };
    const LayerSwap onProbeLayer(SurfaceColliders(), kProbeLayer);
    // The segments are bare lines, so the chunk's box has to grow by the capsule radius to hold
    // the capsules around them.
    const Vector3 reach(r + margin);
    for (const TileChunk& chunk : grid->Chunks()) {
        const int r0 = static_cast<int>(chunk.Rect.x);
        const int c0 = static_cast<int>(chunk.Rect.y);
        const int r1 = r0 + static_cast<int>(chunk.Rect.z);
        const int c1 = c0 + static_cast<int>(chunk.Rect.w);
        // Tells whether lo and hi have been set yet. A chunk with no valid cell never sets them
        // and is skipped, which leaves its entries at 0.
        bool any = false;
        Vector3 lo;
        Vector3 hi;
        for (int row = r0; row < r1; ++row) {
            for (int col = c0; col < c1; ++col) {
                const TileCell& cell = grid->GetCell(row, col);
                if (!cell.Valid) {
                    continue;
                }
                const auto [a, b] = segment(cell);
                lo = any ? Vector3::Min(lo, Vector3::Min(a, b)) : Vector3::Min(a, b);
                hi = any ? Vector3::Max(hi, Vector3::Max(a, b)) : Vector3::Max(a, b);
                any = true;
            }
        }
        if (!any) {
            continue;
        }
        const bool boxFree = IsBoxFree((lo + hi) * 0.5f, (hi - lo) * 0.5f + reach, layerMask);
        for (int row = r0; row < r1; ++row) {
            for (int col = c0; col < c1; ++col) {
                const int index = row * grid->Cols() + col;
                const TileCell& cell = grid->GetCell(row, col);
                if (!cell.Valid) {
                    continue;
                }
                // The box encloses the capsules of all valid cells in the chunk, so a free box
                // settles them without further queries.
                if (boxFree) {
                    clear[static_cast<std::size_t>(index)] = 1;
                    continue;
                }
                const auto [a, b] = segment(cell);
                clear[static_cast<std::size_t>(index)] =
                    IsCapsuleFree(a, b, r + margin, layerMask) ? 1 : 0;
            }
        }
    }
    return clear;
}

// Asks again only the cells whose capsules come near one of the regions, without chunk boxes or
// kept box answers. The indices of asked cells are appended to rechecked, which is not cleared
// first.
TileGrid* TileSurfaceBaker::RecheckCells(float offset, int layerMask,
                                         std::span<const engine::Bounds> regions,
                                         std::vector<int>* rechecked) {
    m_bottomOffset = 0.0f;
    m_offset = offset;
    TileGrid* grid = GetGrid();
    if (grid == nullptr || regions.empty()) {
        return grid;
    }
    const LayerSwap onProbeLayer(SurfaceColliders(), kProbeLayer);
    const float step = grid->Step();
    const float r = step / 2.0f;
    // A little wider than the capsule, so a collider just touching it is still asked about.
    constexpr float kMargin = 0.01f;
    const auto& cells = grid->Cells();
    // Regions may overlap; this keeps a cell from being asked, and listed in rechecked, more than
    // once.
    std::vector<char> done(cells.size(), 0);
    // CapsuleOver's terms, worked out once.
    const Vector3 d = Direction();
    const Vector3 far = m_bounds.center + m_bounds.extents - d * m_offset;
    const Vector3 shift = BottomOffsetVector();
    const Vector3 widen(2.0f * (r + kMargin) * 0.5f);
    // The lambda below reads these two by reference, so they must be set for each region before it
    // is called.
    Vector3 regionMin;
    Vector3 regionMax;
    // Checks the cell again when its capsule, widened by the margin, reaches into the region (the
    // box tests of engine::Bounds, written out); each cell once.
    const auto recheck = [&](std::size_t index) {
        const TileCell& cell = cells[index];
        // The mark is set only once a region reaches the cell, so a cell that one region misses is
        // still tested against the next.
        if (done[index] != 0 || !cell.Valid) {
            return;
        }
        const Vector3 point0 = shift + cell.Center - d * r;
        const Vector3 point1 =
            shift + cell.Center - Vector3::Scale(d, Abs(far - cell.Center)) + d * r;
        const Vector3 lo = Vector3::Min(point0, point1);
        const Vector3 hi = Vector3::Max(point0, point1);
        const Vector3 extents = (hi - lo) * 0.5f + widen;
        const Vector3 center = lo + (hi - lo) * 0.5f;
        const Vector3 reachMin = center - extents;
        const Vector3 reachMax = center + extents;
        if (regionMin.x <= reachMax.x && regionMax.x >= reachMin.x && regionMin.y <= reachMax.y &&
            regionMax.y >= reachMin.y && regionMin.z <= reachMax.z && regionMax.z >= reachMin.z) {
            done[index] = 1;
            grid->SetBlocked(static_cast<int>(index), !IsCapsuleFree(point0, point1, r, layerMask));
            if (rechecked != nullptr) {
                rechecked->push_back(static_cast<int>(index));
            }
        }
    };
    for (const engine::Bounds& region : regions) {
        regionMin = region.Min();
        regionMax = region.Max();
        // When the cells don't sit on a regular lattice, a position can't be turned into a row and
        // column, so every cell is tested.
        if (!grid->OnLattice()) {
            for (std::size_t index = 0; index < cells.size(); ++index) {
                recheck(index);
            }
            continue;
        }
        // The rows and columns the region spans across the surface, a cell wider each side.
        const Vector3 from = region.center - cells[0].Center;
        // Turns the region into a range of rows or columns, counted in steps from the first cell.
        // With step 1, extent 1 and middle 5, half is 1 + 1 + 0.51 = 2.51, which gives 2 to 8. A
        // region beyond the grid yields a first above its last, so the loops don't run. Depth is
        // left to the test in recheck.
        const auto span = [&](const Vector3& axis, int count) {
            const float middle = Vector3::Dot(from, axis) / step;
            const float half =
                Vector3::Dot(region.extents, Abs(axis)) / step + 1.0f + (r + kMargin) / step;
            const int first = std::max(0, static_cast<int>(std::floor(middle - half)));
            const int last = std::min(count - 1, static_cast<int>(std::ceil(middle + half)));
            return std::pair<int, int>(first, last);
        };
        const auto [row0, row1] = span(grid->XAxis(), grid->Rows());
        const auto [col0, col1] = span(grid->ZAxis(), grid->Cols());
        for (int row = row0; row <= row1; ++row) {
            for (int col = col0; col <= col1; ++col) {
                recheck(static_cast<std::size_t>(row * grid->Cols() + col));
            }
        }
    }
    return grid;
}

// The box is never rotated, which fits because the grid's axes are world axes. Trigger colliders
// don't count as obstacles.
bool TileSurfaceBaker::IsBoxFree(const Vector3& center, const Vector3& halfExtents, int layerMask) {
    return !engine::Physics::CheckBox(center, halfExtents, engine::Quaternion::Identity(),
                                      layerMask, engine::QueryTriggerInteraction::Ignore);
}

bool TileSurfaceBaker::IsCapsuleFree(const Vector3& point0, const Vector3& point1, float radius,
                                     int layerMask) {
    return !engine::Physics::CheckCapsule(point0, point1, radius, layerMask,
                                          engine::QueryTriggerInteraction::Ignore);
}

// Copies the grid into its stored form. With no grid in memory it leaves m_node alone, so packed
// cells that were loaded but never unpacked are written back as they came. Blocked flags are not
// stored, and loading starts them again from Valid.
void TileSurfaceBaker::OnBeforeSerialize() {
    if (!m_grid) {
        return;
    }
    if (!m_node) {
        m_node.emplace();
    }
    TileGridSerializableNode& node = *m_node;
    if (!node.TileNodes) {
        node.TileNodes.emplace();
    }
    // Drops the packed form, so the node doesn't carry two versions of the cells.
    node.PackedTileNodes.reset();
    node.TileNodes->clear();
    node.Step = m_grid->Step();
    node.XAxis = m_grid->XAxis();
    node.YAxis = m_grid->YAxis();
    node.ZAxis = m_grid->ZAxis();
    node.Bounds = m_grid->Bounds();
    node.TileNodes->reserve(m_grid->Cells().size());
    for (const TileCell& cell : m_grid->Cells()) {
        node.TileNodes->push_back({cell.Center, cell.Valid});
    }
}

// Rebuilds the state in memory from m_node. Plain cells become a grid at once and win over packed
// ones; packed cells are only read and checked here, and stay packed until GetGrid needs them. A
// refusal leaves neither, so the next GetGrid bakes.
void TileSurfaceBaker::OnAfterDeserialize() {
    m_grid.reset();
    m_packed.reset();
    if (!m_node) {
        return;
    }
    const TileGridSerializableNode& node = *m_node;
    const engine::IntVector2 counts =
        TileGrid::CountsFor(node.Bounds, node.XAxis, node.ZAxis, node.Step);
    const auto refuse = [&](const std::string& why) {
        engine::Log::Error("Stored grid of " + Name() + " refused: " + why);
    };
    if (!node.TileNodes && node.PackedTileNodes) {
        std::string error;
        std::optional<TilePackedCells> packed = TilePackedCells::Read(*node.PackedTileNodes, error);
        if (!packed) {
            refuse(error);
        } else if (!(node.Step > 0.0f) || !std::isfinite(node.Step)) {
            refuse("its step is " + std::to_string(node.Step));
        } else if (packed->rows != counts.x || packed->cols != counts.y) {
            refuse(std::to_string(packed->rows) + " x " + std::to_string(packed->cols) +
                   " packed cells for " + std::to_string(counts.x) + " rows x " +
                   std::to_string(counts.y) + " columns at step " + std::to_string(node.Step));
        } else {
            m_packed = std::move(packed);
        }
        return;
    }
    std::vector<TileCell> cells;
    if (node.TileNodes) {
        cells.reserve(node.TileNodes->size());
        for (const TileSerializableNode& stored : *node.TileNodes) {
            cells.push_back({stored.Center, stored.Valid, !stored.Valid});
        }
    }
    m_grid = TileGrid::Create(node.Bounds, std::move(cells), node.XAxis, node.YAxis, node.ZAxis,
                              node.Step);
    if (!m_grid) {
        refuse(std::to_string(node.TileNodes ? node.TileNodes->size() : 0) + " cells for " +
               std::to_string(counts.x) + " rows x " + std::to_string(counts.y) +
               " columns at step " + std::to_string(node.Step));
    }
}

// Turns the packed cells into the live grid, and returns false when there are none. The packed
// copy is dropped once its cells are out, so this happens at most once per load, while m_node
// stays for later writing.
bool TileSurfaceBaker::UnpackStoredGrid() {
    if (!m_packed || !m_node) {
        return false;
    }
    std::vector<TileCell> cells;
    cells.reserve(static_cast<std::size_t>(m_packed->rows) *
                  static_cast<std::size_t>(m_packed->cols));
    for (const TileSerializableNode& stored : m_packed->Cells()) {
        cells.push_back({stored.Center, stored.Valid, !stored.Valid});
    }
    m_packed.reset();
    const TileGridSerializableNode& node = *m_node;
    // The counts were checked on reading, so the grid is made.
    m_grid = TileGrid::Create(node.Bounds, std::move(cells), node.XAxis, node.YAxis, node.ZAxis,
                              node.Step);
    return m_grid.has_value();
}

// Fields that are absent keep their present values. A target set through SetTarget still takes
// precedence over the path read here.
void TileSurfaceBaker::ReadFields(const engine::Json& fields) {
    if (const auto it = fields.find("_bounds"); it != fields.end()) {
        m_bounds = BoundsFromJson(*it);
    }
    m_targetPath = JsonExtensions::GetString(fields, "_target", m_targetPath);
    m_step = JsonExtensions::GetFloat(fields, "_step", m_step);
    m_bottomOffset = JsonExtensions::GetFloat(fields, "_bottomOffset", m_bottomOffset);
    m_offset = JsonExtensions::GetFloat(fields, "_offset", m_offset);
    m_withChildren = JsonExtensions::GetBool(fields, "_withChildren", m_withChildren);
    m_raycastDirection = static_cast<TileRaycastDirection>(
        JsonExtensions::GetInt(fields, "_raycastDirection", static_cast<int>(m_raycastDirection)));
    if (const auto it = fields.find("_serializableNode"); it != fields.end() && it->is_object()) {
        m_node = TileGridNodeFromJson(*it);
    }
    // Comes last because it builds the grid from the node that has just been read.
    OnAfterDeserialize();
}

engine::Json TileSurfaceBaker::WriteFields() {
    // Must run before m_node is written below, since it refreshes the node from the grid in
    // memory. The offsets written are those of the latest check, because checks store theirs in
    // the same fields.
    OnBeforeSerialize();
    engine::Json fields = engine::Json::object();
    fields["_bounds"] = BoundsToJson(m_bounds);
    fields["_target"] = m_targetPath;
    fields["_step"] = m_step;
    fields["_bottomOffset"] = m_bottomOffset;
    fields["_offset"] = m_offset;
    fields["_withChildren"] = m_withChildren;
    fields["_raycastDirection"] = static_cast<int>(m_raycastDirection);
    if (m_node) {
        fields["_serializableNode"] = TileGridNodeToJson(*m_node);
    }
    return fields;
}

void RegisterGridComponents() {
    engine::ComponentRegistry::Register<TileSurfaceBaker>("TileSurfaceBaker");
}

}  // namespace game
