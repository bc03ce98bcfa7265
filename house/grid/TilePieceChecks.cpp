#include "house/grid/TilePieceChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/Object.h"
#include "engine/physics/Physics.h"
#include "house/grid/TileGrid.h"
#include "house/grid/TileSurfaceBaker.h"

namespace game {

namespace {

using engine::Vector3;

// How far from the query's threshold a distance worked out here must lie to settle a contact:
// a tenth of a millimetre, fifty times the rounding of physics' single-precision sums over a
// yard's coordinates (a few ulps of some ten metres).
constexpr double kSure = 1e-4;
// How clear of everything a cell's space must be found to count as clear, as the rechecks'
// margin; many times kSure and the overlap tolerance together.
constexpr float kClearMargin = 0.01f;
// How far a capsule may seem to reach out of its chunk's box through rounding alone.
constexpr float kInsideSlack = 1e-4f;

double Dot3(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The squared distance from the segment p + t d (t from 0 to 1) to the box of half extents h
// centred at the origin: on each piece between the fractions where the segment crosses a face
// plane the squared distance is one quadratic, minimised exactly there.
double SegmentBoxSqr(const double* p, const double* d, const double* h) {
    double cuts[8] = {0, 1};
    int count = 2;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) {
            continue;
        }
        for (const double plane : {-h[i], h[i]}) {
            const double t = (plane - p[i]) / d[i];
            if (t > 0 && t < 1) {
                cuts[count++] = t;
            }
        }
    }
    for (int i = 1; i < count; ++i) {  // At most eight: insertion order.
        for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) {
            std::swap(cuts[j], cuts[j - 1]);
        }
    }
    double best = std::numeric_limits<double>::max();
    for (int piece = 0; piece + 1 < count; ++piece) {
        const double from = cuts[piece];
        const double to = cuts[piece + 1];
        const double middle = 0.5 * (from + to);
        double face[3];
        bool beyond[3];
        double a = 0;
        double b = 0;
        for (int i = 0; i < 3; ++i) {
            const double x = p[i] + d[i] * middle;
            beyond[i] = x > h[i] || x < -h[i];
            face[i] = x > h[i] ? h[i] : -h[i];
            if (beyond[i]) {
                a += d[i] * d[i];
                b += (p[i] - face[i]) * d[i];
            }
        }
        const double t = a > 0 ? std::clamp(-b / a, from, to) : from;
        double distance = 0;
        for (int i = 0; i < 3; ++i) {
            if (beyond[i]) {
                const double gap = p[i] + d[i] * t - face[i];
                distance += gap * gap;
            }
        }
        best = std::min(best, distance);
    }
    return best;
}

// Whether the world boxes lie apart by more than gap along some axis.
bool BoxesApart(const double* lo, const double* hi, const double* otherLo, const double* otherHi,
                double gap) {
    for (int i = 0; i < 3; ++i) {
        if (lo[i] - gap > otherHi[i] || otherLo[i] - gap > hi[i]) {
            return true;
        }
    }
    return false;
}

void SegmentBox(const Vector3& point0, const Vector3& point1, double* lo, double* hi) {
    for (int i = 0; i < 3; ++i) {
        lo[i] = std::min(point0[i], point1[i]);
        hi[i] = std::max(point0[i], point1[i]);
    }
}

}  // namespace

TileSolidBox TileSolidBoxOf(const engine::BoxCollider& collider) {
    // As physics builds the box: its centre through the object's transform, its turn, and its
    // size scaled by the magnitudes of the object's scale.
    const engine::Transform& transform = collider.GetTransform();
    const Vector3 center = transform.TransformPoint(collider.Center());
    const engine::Quaternion q = transform.Rotation();
    const Vector3 scale = transform.LossyScale();
    const Vector3 size = collider.Size();
    TileSolidBox box;
    const double x = q.x;
    const double y = q.y;
    const double z = q.z;
    const double w = q.w;
    const double s = 2.0 / (x * x + y * y + z * z + w * w);
    const double xx = x * x * s, yy = y * y * s, zz = z * z * s;
    const double xy = x * y * s, xz = x * z * s, yz = y * z * s;
    const double wx = w * x * s, wy = w * y * s, wz = w * z * s;
    const double m[3][3] = {{1 - (yy + zz), xy - wz, xz + wy},
                            {xy + wz, 1 - (xx + zz), yz - wx},
                            {xz - wy, yz + wx, 1 - (xx + yy)}};
    for (int i = 0; i < 3; ++i) {
        box.center[i] = center[i];
        box.half[i] = std::fabs(static_cast<double>(size[i]) * std::fabs(scale[i])) * 0.5;
        for (int row = 0; row < 3; ++row) {
            box.axes[i][row] = m[row][i];
        }
    }
    for (int row = 0; row < 3; ++row) {
        double reach = 0;
        for (int i = 0; i < 3; ++i) {
            reach += std::fabs(box.axes[i][row]) * box.half[i];
        }
        box.lo[row] = box.center[row] - reach;
        box.hi[row] = box.center[row] + reach;
    }
    return box;
}

TileContact TileCapsuleContact(const Vector3& point0, const Vector3& point1, float radius,
                               const TileSolidBox& box) {
    const double reach = static_cast<double>(radius) - engine::Physics::OverlapTolerance;
    double lo[3];
    double hi[3];
    SegmentBox(point0, point1, lo, hi);
    if (BoxesApart(lo, hi, box.lo, box.hi, reach + kSure)) {
        return TileContact::Apart;
    }
    double p[3];
    double d[3];
    const double from[3] = {point0.x - box.center[0], point0.y - box.center[1],
                            point0.z - box.center[2]};
    const double along[3] = {static_cast<double>(point1.x) - point0.x,
                             static_cast<double>(point1.y) - point0.y,
                             static_cast<double>(point1.z) - point0.z};
    // In the box's frame: apart when the segment's extent along one of the box's axes stays
    // that far from the box's; overlapping when the segment passes through the box.
    double enter = 0;
    double leave = 1;
    for (int i = 0; i < 3; ++i) {
        p[i] = Dot3(box.axes[i], from);
        d[i] = Dot3(box.axes[i], along);
        const double low = std::min(p[i], p[i] + d[i]);
        const double high = std::max(p[i], p[i] + d[i]);
        if (low - box.half[i] > reach + kSure || -box.half[i] - high > reach + kSure) {
            return TileContact::Apart;
        }
        if (d[i] != 0) {
            const double t0 = (-box.half[i] - p[i]) / d[i];
            const double t1 = (box.half[i] - p[i]) / d[i];
            enter = std::max(enter, std::min(t0, t1));
            leave = std::min(leave, std::max(t0, t1));
        } else if (p[i] < -box.half[i] || p[i] > box.half[i]) {
            leave = -1;
        }
    }
    // A stretch of the segment lies well inside the box: the distance is nought.
    const double inside = std::min(box.half[0], std::min(box.half[1], box.half[2]));
    if (reach > kSure && leave - enter > 0 && inside > kSure) {
        const double t = 0.5 * (enter + leave);
        bool deep = true;
        for (int i = 0; i < 3; ++i) {
            deep = deep && std::fabs(p[i] + d[i] * t) < box.half[i] - kSure;
        }
        if (deep) {
            return TileContact::Overlap;
        }
    }
    const double distanceSqr = SegmentBoxSqr(p, d, box.half);
    const double inner = reach - kSure;
    if (inner > 0 && distanceSqr < inner * inner) {
        return TileContact::Overlap;
    }
    const double outer = reach + kSure;
    if (outer > 0 && distanceSqr > outer * outer) {
        return TileContact::Apart;
    }
    return TileContact::Unsure;
}

TilePieceChecks::TilePieceChecks(TileSurfaceBaker& baker, int layerMask, float tallest)
    : m_baker(baker), m_layerMask(layerMask), m_tallest(tallest) {}

int TilePieceChecks::Added(const engine::SceneObject& piece) {
    Piece entry;
    entry.present = true;
    for (const engine::Collider* collider : piece.GetComponentsInChildren<engine::Collider>(true)) {
        // Only what the checks' queries can find.
        if (!collider->IsActiveAndEnabled() || collider->IsTrigger() ||
            !engine::Physics::LayerInMask(collider->Object().Layer(), m_layerMask)) {
            continue;
        }
        Shape shape;
        if (collider->Shape() == engine::ColliderShape::Box) {
            shape.box = TileSolidBoxOf(*static_cast<const engine::BoxCollider*>(collider));
            shape.exact = true;
        } else {
            engine::Bounds bounds = collider->GetBounds();
            if (collider->Shape() == engine::ColliderShape::Capsule) {
                // Physics widens a capsule to its largest cross scale; the box of the ball that
                // holds every turn and scale of it holds that too.
                bounds.extents =
                    engine::Vector3(bounds.extents.x + bounds.extents.y + bounds.extents.z);
            }
            for (int i = 0; i < 3; ++i) {
                shape.box.center[i] = bounds.center[i];
                shape.box.lo[i] = static_cast<double>(bounds.center[i]) - bounds.extents[i];
                shape.box.hi[i] = static_cast<double>(bounds.center[i]) + bounds.extents[i];
            }
        }
        entry.shapes.push_back(shape);
    }
    const int id = static_cast<int>(m_pieces.size());
    entry.standing = m_events.size();
    m_events.push_back({id, true, entry.shapes});
    m_pieces.push_back(std::move(entry));
    if (!m_buckets.empty()) {
        Piece& added = m_pieces.back();
        int row0 = 0, row1 = -1, col0 = 0, col1 = -1;
        if (SpanOf(added.shapes, row0, row1, col0, col1)) {
            for (int br = row0 / TileGrid::ChunkSize; br <= row1 / TileGrid::ChunkSize; ++br) {
                for (int bc = col0 / TileGrid::ChunkSize; bc <= col1 / TileGrid::ChunkSize; ++bc) {
                    const int bucket = br * m_bucketCols + bc;
                    m_buckets[static_cast<std::size_t>(bucket)].push_back(id);
                    added.buckets.push_back(bucket);
                }
            }
        }
    }
    return id;
}

void TilePieceChecks::Removed(int piece) {
    if (piece < 0 || piece >= static_cast<int>(m_pieces.size())) {
        return;
    }
    Piece& entry = m_pieces[static_cast<std::size_t>(piece)];
    if (!entry.present) {
        return;
    }
    entry.present = false;
    m_events.push_back({piece, false, entry.shapes});
    for (const int bucket : entry.buckets) {
        std::vector<int>& ids = m_buckets[static_cast<std::size_t>(bucket)];
        ids.erase(std::find(ids.begin(), ids.end(), piece));
    }
    entry.buckets.clear();
}

bool TilePieceChecks::SpanOf(const std::vector<Shape>& shapes, int& row0, int& row1, int& col0,
                             int& col1) const {
    const TileGrid& grid = *m_grid;
    if (shapes.empty() || grid.Cells().empty()) {
        return false;
    }
    if (!grid.OnLattice()) {
        row0 = 0;
        col0 = 0;
        row1 = grid.Rows() - 1;
        col1 = grid.Cols() - 1;
        return true;
    }
    double lo[3];
    double hi[3];
    for (int i = 0; i < 3; ++i) {
        lo[i] = shapes.front().box.lo[i];
        hi[i] = shapes.front().box.hi[i];
        for (const Shape& shape : shapes) {
            lo[i] = std::min(lo[i], shape.box.lo[i]);
            hi[i] = std::max(hi[i], shape.box.hi[i]);
        }
    }
    // The rows and columns whose cells' capsules (half a step across, their centres within a
    // hundredth of a step of the lattice) come within the margin of the box across the surface.
    const double step = grid.Step();
    const double reach = step / 2.0 + kClearMargin + step * 0.02;
    const Vector3& first = grid.Cells().front().Center;
    const auto span = [&](const Vector3& axis, int count, int& from, int& to) {
        double middle = 0;
        double half = 0;
        for (int i = 0; i < 3; ++i) {
            middle += ((lo[i] + hi[i]) * 0.5 - first[i]) * axis[i];
            half += (hi[i] - lo[i]) * 0.5 * std::fabs(axis[i]);
        }
        const double low = std::ceil((middle - half - reach) / step);
        const double high = std::floor((middle + half + reach) / step);
        from = static_cast<int>(std::clamp(low, 0.0, static_cast<double>(count)));
        to = static_cast<int>(std::clamp(high, -1.0, static_cast<double>(count - 1)));
    };
    span(grid.XAxis(), grid.Rows(), row0, row1);
    span(grid.ZAxis(), grid.Cols(), col0, col1);
    return row0 <= row1 && col0 <= col1;
}

TileContact TilePieceChecks::ContactWith(const Vector3& p0, const Vector3& p1,
                                         const std::vector<Shape>& shapes) const {
    const float r = m_grid->Step() / 2.0f;
    TileContact result = TileContact::Apart;
    for (const Shape& shape : shapes) {
        TileContact contact = TileContact::Unsure;
        if (shape.exact) {
            contact = TileCapsuleContact(p0, p1, r, shape.box);
        } else {
            double lo[3];
            double hi[3];
            SegmentBox(p0, p1, lo, hi);
            if (BoxesApart(lo, hi, shape.box.lo, shape.box.hi, r + kSure)) {
                contact = TileContact::Apart;
            }
        }
        if (contact == TileContact::Overlap) {
            return contact;
        }
        if (contact == TileContact::Unsure) {
            result = contact;
        }
    }
    return result;
}

TileContact TilePieceChecks::Decide(int cell, const Capsules& capsules) const {
    const TileGrid& grid = *m_grid;
    const int row = cell / grid.Cols();
    const int col = cell % grid.Cols();
    const std::vector<int>& near = m_buckets[static_cast<std::size_t>(
        (row / TileGrid::ChunkSize) * m_bucketCols + col / TileGrid::ChunkSize)];
    if (near.empty()) {
        return TileContact::Apart;
    }
    const TileSurfaceBaker::CellCapsule capsule =
        capsules.Over(grid.Cells()[static_cast<std::size_t>(cell)]);
    TileContact result = TileContact::Apart;
    for (const int id : near) {
        const TileContact contact = ContactWith(capsule.Point0, capsule.Point1,
                                                m_pieces[static_cast<std::size_t>(id)].shapes);
        if (contact == TileContact::Overlap) {
            return contact;
        }
        if (contact == TileContact::Unsure) {
            result = contact;
        }
    }
    return result;
}

bool TilePieceChecks::CapsulesInsideBoxes(float offset) {
    const TileGrid& grid = *m_grid;
    const std::vector<TileChunk>& chunks = grid.Chunks();
    const Vector3 d = m_baker.Direction();
    const int k = d.x != 0.0f ? 0 : (d.y != 0.0f ? 1 : 2);
    const float r = grid.Step() / 2.0f;
    if (m_depths.size() != chunks.size()) {
        // Across the surface a capsule stays over its cell whatever the offset; along the checked
        // space only the least and greatest depth of a chunk's cells need looking at, since
        // both ends of a capsule move with the depth in step.
        m_depths.clear();
        for (const TileChunk& chunk : chunks) {
            const TileSurfaceBaker::ChunkBox box = m_baker.BoxFor(chunk, 0.0f, 0.0f);
            Depths depths;
            bool first = true;
            const int r0 = static_cast<int>(chunk.Rect.x);
            const int c0 = static_cast<int>(chunk.Rect.y);
            for (int row = r0; row < r0 + static_cast<int>(chunk.Rect.z); ++row) {
                for (int col = c0; col < c0 + static_cast<int>(chunk.Rect.w); ++col) {
                    const TileCell& cell = grid.GetCell(row, col);
                    if (!cell.Valid) {
                        continue;
                    }
                    for (int i = 0; i < 3; ++i) {
                        if (i != k &&
                            (cell.Center[i] - r < box.Center[i] - box.Half[i] - kInsideSlack ||
                             cell.Center[i] + r > box.Center[i] + box.Half[i] + kInsideSlack)) {
                            depths.across = false;
                        }
                    }
                    depths.least = first ? cell.Center[k] : std::min(depths.least, cell.Center[k]);
                    depths.most = first ? cell.Center[k] : std::max(depths.most, cell.Center[k]);
                    first = false;
                }
            }
            m_depths.push_back(depths);
        }
    }
    const float farEnd = (m_baker.Bounds().center + m_baker.Bounds().extents - d * offset)[k];
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const Depths& depths = m_depths[i];
        if (!depths.across || (farEnd - depths.least > 0.0f) != (farEnd - depths.most > 0.0f)) {
            return false;
        }
        const TileSurfaceBaker::ChunkBox box = m_baker.BoxFor(chunks[i], 0.0f, offset);
        const float lo = box.Center[k] - box.Half[k] - kInsideSlack;
        const float hi = box.Center[k] + box.Half[k] + kInsideSlack;
        for (const float depth : {depths.least, depths.most}) {
            const float end0 = depth - d[k] * r;
            const float end1 = depth - d[k] * std::fabs(farEnd - depth) + d[k] * r;
            if (std::min(end0, end1) - r < lo || std::max(end0, end1) + r > hi) {
                return false;
            }
        }
    }
    return true;
}

void TilePieceChecks::Prepare(TileGrid& grid, float upTo) {
    const bool first = m_grid == nullptr;
    m_grid = &grid;
    m_clearUpTo = upTo;
    if (grid.OnLattice()) {
        m_clear = m_baker.ClearCells(upTo, m_layerMask, kClearMargin);
    }
    if (m_clear.size() != grid.Cells().size()) {
        m_clear.assign(grid.Cells().size(), 0);
    }
    if (!first || !grid.OnLattice()) {
        return;
    }
    const int size = TileGrid::ChunkSize;
    m_bucketCols = (grid.Cols() + size - 1) / size;
    const int bucketRows = (grid.Rows() + size - 1) / size;
    m_buckets.assign(static_cast<std::size_t>(m_bucketCols * bucketRows), {});
    for (std::size_t id = 0; id < m_pieces.size(); ++id) {
        Piece& piece = m_pieces[id];
        int row0 = 0, row1 = -1, col0 = 0, col1 = -1;
        if (!piece.present || !SpanOf(piece.shapes, row0, row1, col0, col1)) {
            continue;
        }
        for (int br = row0 / size; br <= row1 / size; ++br) {
            for (int bc = col0 / size; bc <= col1 / size; ++bc) {
                const int bucket = br * m_bucketCols + bc;
                m_buckets[static_cast<std::size_t>(bucket)].push_back(static_cast<int>(id));
                piece.buckets.push_back(bucket);
            }
        }
    }
}

TileGrid* TilePieceChecks::Check(float offset) {
    TileGrid* grid = m_baker.GetGrid();
    if (grid == nullptr) {
        return nullptr;
    }
    if (m_grid == nullptr || (offset > m_clearUpTo && grid->OnLattice())) {
        Prepare(*grid, std::max(offset, m_tallest));
    }
    const std::vector<TileCell>& cells = grid->Cells();
    const std::size_t n = cells.size();
    if (m_shown.size() != n) {
        m_shown.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            m_shown[i] = cells[i].Blocked ? 1 : 0;
        }
    }
    // Clear cells settle from the pieces only for the offsets the clear space was found for.
    const bool useClear = offset >= 0.0f && offset <= m_clearUpTo && !m_buckets.empty();
    const auto clear = [&](std::size_t index) { return useClear && m_clear[index] != 0; };
    const Capsules capsules{
        m_baker.Direction(),
        m_baker.Bounds().center + m_baker.Bounds().extents - m_baker.Direction() * offset,
        grid->Step() / 2.0f};
    auto kept = std::find_if(m_kept.begin(), m_kept.end(),
                             [&](const Kept& k) { return k.offset == offset; });
    // Where a capsule reaches out of its chunk's box, a full check leaves it free whenever the
    // box is, whatever stands by the capsule outside it: such offsets are always checked in full.
    const bool inside = kept != m_kept.end() ? kept->inside : CapsulesInsideBoxes(offset);
    if (!inside || (kept == m_kept.end() && !useClear)) {
        // Nothing is known clear for this offset: a full check, kept as any other.
        grid = m_baker.Check(offset, m_layerMask);
        if (grid == nullptr) {
            return nullptr;
        }
        Kept& entry = kept != m_kept.end() ? *kept : m_kept.emplace_back();
        entry.offset = offset;
        entry.inside = inside;
        entry.seen = m_events.size();
        entry.blocked.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            entry.blocked[i] = cells[i].Blocked ? 1 : 0;
            m_cellsAsked += cells[i].Valid ? 1 : 0;
        }
        m_shown = entry.blocked;
        return grid;
    }
    if (m_stamp.size() != n) {
        m_stamp.assign(n, 0);
        m_stampNow = 0;
    }
    // A cell stamped in this check is settled (or left to physics) already.
    ++m_stampNow;
    m_ask.clear();
    // Calls visit(index) for every valid cell a capsule of which may reach the shapes.
    const auto forCells = [&](const std::vector<Shape>& shapes, auto&& visit) {
        int row0 = 0, row1 = -1, col0 = 0, col1 = -1;
        if (!SpanOf(shapes, row0, row1, col0, col1)) {
            return;
        }
        for (int row = row0; row <= row1; ++row) {
            for (int col = col0; col <= col1; ++col) {
                const auto index = static_cast<std::size_t>(row * grid->Cols() + col);
                if (cells[index].Valid && m_stamp[index] != m_stampNow) {
                    visit(index);
                }
            }
        }
    };
    // A free clear cell is blocked where the piece overlaps its capsule; one the piece may
    // touch is asked of physics.
    const auto markUnder = [&](std::vector<char>& blocked, const std::vector<Shape>& shapes) {
        forCells(shapes, [&](std::size_t index) {
            if (!clear(index) || blocked[index] != 0) {
                return;
            }
            const TileSurfaceBaker::CellCapsule capsule = capsules.Over(cells[index]);
            const TileContact contact = ContactWith(capsule.Point0, capsule.Point1, shapes);
            if (contact == TileContact::Overlap) {
                blocked[index] = 1;
            } else if (contact == TileContact::Unsure) {
                m_stamp[index] = m_stampNow;
                m_ask.push_back(static_cast<int>(index));
            }
        });
    };
    if (kept == m_kept.end()) {
        Kept& entry = m_kept.emplace_back();
        entry.offset = offset;
        entry.inside = true;
        entry.blocked.assign(n, 1);
        for (std::size_t i = 0; i < n; ++i) {
            if (!cells[i].Valid) {
                continue;
            }
            if (clear(i)) {
                entry.blocked[i] = 0;
            } else {
                m_stamp[i] = m_stampNow;
                m_ask.push_back(static_cast<int>(i));
            }
        }
        for (const Piece& piece : m_pieces) {
            if (piece.present) {
                markUnder(entry.blocked, piece.shapes);
            }
        }
        kept = m_kept.end() - 1;
    } else {
        std::vector<char>& blocked = kept->blocked;
        // Where a piece was taken from, a blocked clear cell is settled afresh from the pieces
        // standing now; a free one stays free.
        for (std::size_t e = kept->seen; e < m_events.size(); ++e) {
            if (m_events[e].added) {
                continue;
            }
            forCells(m_events[e].shapes, [&](std::size_t index) {
                if (!clear(index) || blocked[index] == 0) {
                    return;
                }
                m_stamp[index] = m_stampNow;
                const TileContact contact = Decide(static_cast<int>(index), capsules);
                if (contact == TileContact::Unsure) {
                    m_ask.push_back(static_cast<int>(index));
                } else {
                    blocked[index] = contact == TileContact::Overlap ? 1 : 0;
                }
            });
        }
        // Where a piece came and still stands, a free clear cell may be blocked by it; a blocked
        // one stays blocked.
        for (std::size_t e = kept->seen; e < m_events.size(); ++e) {
            const Event& event = m_events[e];
            const Piece& piece = m_pieces[static_cast<std::size_t>(event.piece)];
            if (event.added && piece.present && piece.standing == e) {
                markUnder(blocked, piece.shapes);
            }
        }
        // Any other cell is physics' to answer: asked again where a piece that came or went
        // may reach its capsule.
        for (std::size_t e = kept->seen; e < m_events.size(); ++e) {
            const std::vector<Shape>& shapes = m_events[e].shapes;
            forCells(shapes, [&](std::size_t index) {
                if (clear(index)) {
                    return;
                }
                const TileSurfaceBaker::CellCapsule capsule = capsules.Over(cells[index]);
                if (ContactWith(capsule.Point0, capsule.Point1, shapes) != TileContact::Apart) {
                    m_stamp[index] = m_stampNow;
                    m_ask.push_back(static_cast<int>(index));
                }
            });
        }
    }
    // The grid takes this offset's flags, then physics answers for the cells left open. Only
    // the flags that differ from those the grid shows are written, found eight at a time.
    const std::vector<char>& wanted = kept->blocked;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t shown = 0;
        std::uint64_t want = 0;
        std::memcpy(&shown, m_shown.data() + i, sizeof shown);
        std::memcpy(&want, wanted.data() + i, sizeof want);
        if (shown != want) {
            for (std::size_t j = i; j < i + 8; ++j) {
                if (m_shown[j] != wanted[j]) {
                    grid->SetBlocked(static_cast<int>(j), wanted[j] != 0);
                    m_shown[j] = wanted[j];
                }
            }
        }
    }
    for (; i < n; ++i) {
        if (m_shown[i] != wanted[i]) {
            grid->SetBlocked(static_cast<int>(i), wanted[i] != 0);
            m_shown[i] = wanted[i];
        }
    }
    if (!m_ask.empty()) {
        m_cellsAsked += m_ask.size();
        m_baker.CheckCellsAt(offset, m_layerMask, m_ask);
        for (const int index : m_ask) {
            const auto at = static_cast<std::size_t>(index);
            kept->blocked[at] = cells[at].Blocked ? 1 : 0;
            m_shown[at] = kept->blocked[at];
        }
    }
    kept->seen = m_events.size();
    return grid;
}

}  // namespace game
