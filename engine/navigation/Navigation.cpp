/*
 * Builds walkable navigation meshes from scene geometry with Recast, answers nearest-point and
 * path queries on them with Detour, and moves agents along the paths found. A build copies its
 * sources into plain arrays, voxelises them tile by tile and hands the finished mesh to a
 * NavMeshData. Data added to a runtime's NavigationWorld is searched by each query, which first
 * stamps the enabled obstacles onto the polygon flags. Area numbers link the two halves: they
 * become polygon areas and flags at build time and are matched against the caller's area mask at
 * query time.
 */
#include "engine/navigation/Navigation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#pragma GCC diagnostic pop

#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/physics/Physics.h"

namespace engine {

namespace {

constexpr unsigned short BlockedFlag = 0x8000;
// Sizes the stack arrays in CalculatePath. A longer route is cut off at this many polygons, so it
// doesn't end on the goal's polygon and is reported as partial.
constexpr int MaxPathPolys = 512;
constexpr float MaxPolyEdge = 2.0f;  // metres

// Our area n is Recast area n, except that 0 (walkable) is Recast's plain walkable area and 1
// (not walkable) its null area. Area n passes a query whose mask has bit n set; bit 15 marks
// blocked polygons, so Detour's 16 polygon flags hold areas 0 to 14.
unsigned char RecastArea(int area) {
    // Area 1 must map to the null area, so that its surfaces still rasterise as solid matter but
    // carry no polygons. Passing the number through would give Recast an ordinary walkable area 1.
    if (area == 1) {
        return RC_NULL_AREA;
    }
    return area == 0 ? RC_WALKABLE_AREA : static_cast<unsigned char>(area);
}
// Undoes RecastArea before shifting: Recast's walkable value becomes area 0 and gives flag 1,
// while area 3 stays 3 and gives flag 8. Shifting by the raw walkable value would run past the 16
// flag bits.
unsigned short AreaFlag(unsigned char recastArea) {
    const int area = recastArea == RC_WALKABLE_AREA ? 0 : recastArea;
    return static_cast<unsigned short>(1u << area);
}
bool AreaInRange(int area) {
    return area >= 0 && area <= NavMesh::MaxArea;
}

struct NavMeshDeleter {
    void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
};
struct QueryDeleter {
    void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
};

// Geometry for one build, copied out of the scene so that a worker can use it.
struct BuildInput {
    // Three floats per vertex in world space. All sources share this array, so each source's
    // indices are shifted by the number of vertices already present.
    std::vector<float> vertices;
    std::vector<int> triangles;
    std::vector<unsigned char> areas;  // per triangle, as given by its source
    struct Volume {
        std::vector<float> corners;  // four xz-corners, y = minimum
        float minY = 0;
        float maxY = 0;
        unsigned char area = 0;
    };
    std::vector<Volume> volumes;
    NavMeshBuildSettings settings;
    Bounds bounds;
};

// The bits of the corner number pick the signs: bit 0 is x, bit 1 is y, bit 2 is z. Corner 5
// (binary 101) is therefore (+x, -y, +z). The index tables in AddBox and AddVolume depend on this
// numbering.
Vector3 BoxCorner(const Vector3& half, int corner) {
    return {corner & 1 ? half.x : -half.x, corner & 2 ? half.y : -half.y,
            corner & 4 ? half.z : -half.z};
}

// Writes the box as eight shared corners and twelve triangles. The first two triangles form the
// top face; with corners 2, 6 and 7 the cross product points to +y, which is what lets the slope
// test accept the top as floor.
void AddBox(BuildInput& input, const NavMeshBuildSource& source) {
    const int base = static_cast<int>(input.vertices.size() / 3);
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 p = source.transform.MultiplyPoint3x4(BoxCorner(source.size * 0.5f, corner));
        input.vertices.insert(input.vertices.end(), {p.x, p.y, p.z});
    }
    // Counter-clockwise seen from outside in Recast's winding (normals from (b-a)x(c-a)).
    static constexpr int faces[12][3] = {{2, 6, 7}, {2, 7, 3}, {0, 1, 5}, {0, 5, 4},
                                         {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5},
                                         {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}};
    for (const auto& face : faces) {
        input.triangles.insert(input.triangles.end(),
                               {base + face[0], base + face[1], base + face[2]});
        input.areas.push_back(RecastArea(source.area));
    }
}

void AddMesh(BuildInput& input, const NavMeshBuildSource& source) {
    const int base = static_cast<int>(input.vertices.size() / 3);
    for (const Vector3& v : source.vertices) {
        const Vector3 p = source.transform.MultiplyPoint3x4(v);
        input.vertices.insert(input.vertices.end(), {p.x, p.y, p.z});
    }
    // Testing i + 2 rather than subtracting from the size keeps an empty list from wrapping round,
    // and drops an incomplete triangle at the end: seven indices give two triangles.
    for (std::size_t i = 0; i + 2 < source.triangles.size(); i += 3) {
        // A triangle's front is the side Cross(b - a, c - a) points to, for rays and for Recast
        // alike, so a floor whose front faces up is walkable as it is wound.
        input.triangles.insert(input.triangles.end(),
                               {base + source.triangles[i], base + source.triangles[i + 1],
                                base + source.triangles[i + 2]});
        input.areas.push_back(RecastArea(source.area));
    }
}

// Turns a modifier box into an upright prism, the form rcMarkConvexPolyArea takes. The height
// range covers all eight transformed corners, while the footprint comes from the bottom face
// alone, so a tilted box is marked by the outline of that face.
void AddVolume(BuildInput& input, const NavMeshBuildSource& source) {
    BuildInput::Volume volume;
    volume.minY = Mathf::Infinity;
    volume.maxY = Mathf::NegativeInfinity;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 p = source.transform.MultiplyPoint3x4(BoxCorner(source.size * 0.5f, corner));
        volume.minY = Mathf::Min(volume.minY, p.y);
        volume.maxY = Mathf::Max(volume.maxY, p.y);
    }
    for (int corner : {0, 4, 5, 1}) {  // The bottom face, counter-clockwise from above.
        const Vector3 p = source.transform.MultiplyPoint3x4(BoxCorner(source.size * 0.5f, corner));
        volume.corners.insert(volume.corners.end(), {p.x, volume.minY, p.z});
    }
    volume.area = RecastArea(source.area);
    input.volumes.push_back(std::move(volume));
}

// Copies everything the build needs before it starts, so BuildMesh reads neither the scene nor the
// caller's sources. Sources with an area outside the range are skipped here because AreaFlag has
// no polygon flag for them.
BuildInput MakeInput(const NavMeshBuildSettings& settings,
                     const std::vector<NavMeshBuildSource>& sources, const Bounds& bounds) {
    BuildInput input;
    input.settings = settings;
    input.bounds = bounds;
    for (const auto& source : sources) {
        if (!AreaInRange(source.area)) {
            Log::Error("Navigation area " + std::to_string(source.area) + " is outside 0 to " +
                       std::to_string(NavMesh::MaxArea) + ": its build source is left out");
            continue;
        }
        switch (source.shape) {
            case NavMeshBuildSourceShape::Box:
                AddBox(input, source);
                break;
            case NavMeshBuildSourceShape::Mesh:
                AddMesh(input, source);
                break;
            case NavMeshBuildSourceShape::ModifierBox:
                AddVolume(input, source);
                break;
        }
    }
    return input;
}

}  // namespace

// The query keeps a raw pointer to navMesh. Members are destroyed in reverse order, so navMesh has
// to stay declared before query for the query to go first.
struct NavMeshData::Mesh {
    std::unique_ptr<dtNavMesh, NavMeshDeleter> navMesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    // The obstacle boxes last written into the polygon flags. It starts empty, which matches a new
    // mesh, where BuildTile has set no blocked flag.
    std::vector<Bounds> appliedObstacles;
};

class NavMeshDataAccess {
public:
    // Returns nullptr for data that holds no built mesh, so callers must test the result. The data
    // keeps ownership.
    static NavMeshData::Mesh* Of(NavMeshData& data) { return data.m_mesh.get(); }
};

namespace {

// Keeps the last error Recast logs, so that a failed build can say why.
class BuildContext : public rcContext {
public:
    // The base constructor switches on both logging and timing; logging has to stay on for doLog
    // to be called, while the timers aren't needed.
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string lastError;

protected:
    void doLog(const rcLogCategory category, const char* message, const int length) override {
        if (category == RC_LOG_ERROR) {
            lastError.assign(message, static_cast<std::size_t>(std::max(0, length)));
        }
    }
};

// A build's mesh, or why there is none: failure is empty when the sources hold no walkable
// surface, and otherwise names the step that failed.
struct BuildResult {
    std::shared_ptr<NavMeshData::Mesh> mesh;
    std::string failure;
};

// Detour's 32-bit polygon references share 22 bits between tile and polygon indices.
constexpr int MaxTileBits = 14;
// The remaining 10 bits of a reference are Detour's salt, and its init refuses a mesh that leaves
// fewer. At the limit of 14 tile bits, 8 bits remain, which is 256 polygons in a tile.
constexpr int TileAndPolyBits = 22;
// Vertex indices of a tile are 16 bits, one value of which means "none".
constexpr int MaxTileVertices = 0xfffe;

std::string Failed(const BuildContext& context, const std::string& step) {
    return context.lastError.empty() ? step : step + " (" + context.lastError + ")";
}

// One tile's Detour data, built by the Recast pipeline over the tile's box and a border around
// it. Empty data with no failure: nothing walkable in the tile.
struct TileData {
    // Allocated by Detour and held as a raw pointer, so whoever receives the TileData must either
    // pass it to a mesh that frees it or call dtFree.
    unsigned char* data = nullptr;
    int size = 0;
    std::string failure;
};

// Takes the config by value because it rewrites the bounds and grid size for this tile; the
// caller's copy must keep describing the whole box for the next one. Each step frees its
// intermediates through the unique_ptr deleters, on early returns too.
TileData BuildTile(const BuildInput& input, rcConfig config, int tileX, int tileY,
                   BuildContext& context) {
    const NavMeshBuildSettings& s = input.settings;
    const float tileWidth = static_cast<float>(config.tileSize) * config.cs;
    const float border = static_cast<float>(config.borderSize) * config.cs;
    // Moves the box to this tile and widens it by the border on each side. With 64 voxels of 0.1
    // and a border of 5, tile 2 covers 12.8 to 19.2 from the origin and is sampled from 12.3 to
    // 19.7. The maximum is derived from the shifted minimum, so the minimum has to be set first.
    config.bmin[0] += static_cast<float>(tileX) * tileWidth - border;
    config.bmin[2] += static_cast<float>(tileY) * tileWidth - border;
    config.bmax[0] = config.bmin[0] + tileWidth + 2.0f * border;
    config.bmax[2] = config.bmin[2] + tileWidth + 2.0f * border;
    config.width = config.tileSize + 2 * config.borderSize;
    config.height = config.width;
    const std::string where = "tile (" + std::to_string(tileX) + ", " + std::to_string(tileY) + ")";
    TileData tile;

    const int vertexCount = static_cast<int>(input.vertices.size() / 3);
    const int triangleCount = static_cast<int>(input.triangles.size() / 3);
    std::unique_ptr<rcHeightfield, void (*)(rcHeightfield*)> solid(rcAllocHeightfield(),
                                                                   rcFreeHeightField);
    if (!solid || !rcCreateHeightfield(&context, *solid, config.width, config.height, config.bmin,
                                       config.bmax, config.cs, config.ch)) {
        tile.failure = Failed(context, "the height field of " + where + " could not be made");
        return tile;
    }
    // Recast first marks the triangles whose slope is within the limit, and only those then take
    // their source's area. Triangles that are too steep keep the null area: they are rasterised as
    // solid matter but can't be walked on.
    std::vector<unsigned char> areas(static_cast<std::size_t>(triangleCount), RC_NULL_AREA);
    rcMarkWalkableTriangles(&context, config.walkableSlopeAngle, input.vertices.data(), vertexCount,
                            input.triangles.data(), triangleCount, areas.data());
    for (int i = 0; i < triangleCount; ++i) {
        if (areas[i] != RC_NULL_AREA) {
            areas[i] = input.areas[i];
        }
    }
    if (!rcRasterizeTriangles(&context, input.vertices.data(), vertexCount, input.triangles.data(),
                              areas.data(), triangleCount, *solid, config.walkableClimb)) {
        tile.failure = Failed(context, "the geometry of " + where + " could not be rasterised");
        return tile;
    }
    // The order matters. The first filter makes low steps walkable again, and the next two may
    // then clear spans at ledges or under low ceilings. Run after the ledge filter, it could undo
    // that filter's work.
    rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *solid);
    rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, void (*)(rcCompactHeightfield*)> compact(
        rcAllocCompactHeightfield(), rcFreeCompactHeightfield);
    // Erosion takes the agent's radius off the edges of the walkable area, so that a path can
    // treat the agent as a point.
    if (!compact ||
        !rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, *solid,
                                   *compact) ||
        !rcErodeWalkableArea(&context, config.walkableRadius, *compact)) {
        tile.failure = Failed(context, "the walkable area of " + where + " could not be made");
        return tile;
    }
    // The compact field holds its own copy of the open space, so the larger solid field can be
    // released before the remaining steps allocate.
    solid.reset();
    // Volumes are applied after erosion, so their outlines aren't widened by the agent's radius,
    // and before the regions, which are split where areas differ. Where volumes overlap, the later
    // one wins. Spans that are already unwalkable stay so, whatever area the volume has.
    for (const auto& volume : input.volumes) {
        rcMarkConvexPolyArea(&context, volume.corners.data(), 4, volume.minY, volume.maxY,
                             volume.area, *compact);
    }
    // Regions grow from the distance field, so it has to be built first.
    if (!rcBuildDistanceField(&context, *compact) ||
        !rcBuildRegions(&context, *compact, config.borderSize, config.minRegionArea,
                        config.mergeRegionArea)) {
        tile.failure = Failed(context, "the regions of " + where + " could not be made");
        return tile;
    }
    std::unique_ptr<rcContourSet, void (*)(rcContourSet*)> contours(rcAllocContourSet(),
                                                                    rcFreeContourSet);
    std::unique_ptr<rcPolyMesh, void (*)(rcPolyMesh*)> polys(rcAllocPolyMesh(), rcFreePolyMesh);
    std::unique_ptr<rcPolyMeshDetail, void (*)(rcPolyMeshDetail*)> detail(rcAllocPolyMeshDetail(),
                                                                          rcFreePolyMeshDetail);
    if (!contours || !polys || !detail ||
        !rcBuildContours(&context, *compact, config.maxSimplificationError, config.maxEdgeLen,
                         *contours)) {
        tile.failure = Failed(context, "the outlines of " + where + " could not be made");
        return tile;
    }
    // No outlines means no walkable ground in this tile. Returning without data or a failure tells
    // BuildMesh to skip the tile and carry on.
    if (contours->nconts == 0) {
        return tile;
    }
    if (!rcBuildPolyMesh(&context, *contours, config.maxVertsPerPoly, *polys) ||
        !rcBuildPolyMeshDetail(&context, *polys, *compact, config.detailSampleDist,
                               config.detailSampleMaxError, *detail)) {
        tile.failure = Failed(context, "the polygons of " + where + " could not be made");
        return tile;
    }
    if (polys->npolys == 0) {
        return tile;
    }
    // Detour would refuse the tile as well; checking here gives a message that names the count and
    // the remedy.
    if (polys->nverts > MaxTileVertices) {
        tile.failure = where + " has " + std::to_string(polys->nverts) +
                       " vertices, more than a tile holds (" + std::to_string(MaxTileVertices) +
                       "); use a smaller tile size";
        return tile;
    }
    // Recast leaves the polygon flags at zero, and a polygon without flags passes no filter, so
    // without this loop every query on the tile would find nothing.
    for (int i = 0; i < polys->npolys; ++i) {
        polys->flags[i] = AreaFlag(polys->areas[i]);
    }

    // Zeroed first, so the fields not set below, such as those for off-mesh connections, stay
    // empty.
    dtNavMeshCreateParams params{};
    params.verts = polys->verts;
    params.vertCount = polys->nverts;
    params.polys = polys->polys;
    params.polyAreas = polys->areas;
    params.polyFlags = polys->flags;
    params.polyCount = polys->npolys;
    params.nvp = polys->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // These three are in world units, unlike the voxel counts of the same names in the config.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    params.tileX = tileX;
    params.tileY = tileY;
    // Recast has already taken the border off these bounds, so they match the tile's place in the
    // grid. The bounds in config still include the border and would misplace the tile.
    rcVcopy(params.bmin, polys->bmin);
    rcVcopy(params.bmax, polys->bmax);
    params.cs = config.cs;
    params.ch = config.ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &tile.data, &tile.size)) {
        tile.failure = "the navigation data of " + where + " could not be made";
    }
    return tile;
}

// The Recast pipeline over the input box, tile by tile (one tile for the whole box when the
// settings give no tile size). Runs on any thread.
BuildResult BuildMesh(const BuildInput& input, const CancelToken& cancel) {
    // A result without a mesh or a failure has two causes here: nothing walkable, or a cancelled
    // build. The caller tells them apart by the job's status.
    const NavMeshBuildSettings& s = input.settings;
    BuildResult result;
    if (input.triangles.empty()) {
        return result;
    }
    rcConfig config{};
    // The floor on the voxel size keeps the divisions below away from zero. Cells are half as tall
    // as they are wide.
    config.cs = Mathf::Max(0.01f, s.voxelSize);
    config.ch = config.cs * 0.5f;
    config.walkableSlopeAngle = s.agentSlope;
    // Rounding goes against the agent: height and radius up, climb down. With cells 0.2 wide and
    // 0.1 tall, a height of 1.75 becomes 18 cells, a climb of 0.45 becomes 4 and a radius of 0.5
    // becomes 3, so the mesh doesn't promise room that isn't there.
    config.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / config.ch));
    config.walkableClimb = static_cast<int>(std::floor(s.agentClimb / config.ch));
    config.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / config.cs));
    // Converted from metres to voxels: 8 at a voxel size of 0.25.
    config.maxEdgeLen = static_cast<int>(MaxPolyEdge / config.cs);
    config.maxSimplificationError = 1.3f;
    config.minRegionArea = 4;
    config.mergeRegionArea = 20;
    config.maxVertsPerPoly = 6;
    config.detailSampleDist = config.cs * 6.0f;
    config.detailSampleMaxError = config.ch;
    // Erosion treats the edge of a tile's field as a wall. A border wider than the radius keeps
    // that loss outside the tile itself, so neighbouring tiles still meet. A radius of 3 voxels
    // gives a border of 6.
    config.borderSize = config.walkableRadius + 3;
    const Vector3 min = input.bounds.Min();
    const Vector3 max = input.bounds.Max();
    const float bmin[3] = {min.x, min.y, min.z};
    const float bmax[3] = {max.x, max.y, max.z};
    rcVcopy(config.bmin, bmin);
    rcVcopy(config.bmax, bmax);
    int gridWidth = 0;
    int gridHeight = 0;
    rcCalcGridSize(config.bmin, config.bmax, config.cs, &gridWidth, &gridHeight);
    // The 1 in the maximum keeps the tile size above zero for bounds that are less than a voxel
    // wide, since the next lines divide by it.
    config.tileSize = s.tileSize > 0 ? s.tileSize : std::max({gridWidth, gridHeight, 1});
    // Rounds up so that the last, partly filled tile is counted: 130 voxels at 64 per tile give
    // 193 / 64 = 3 tiles. Even a flat box gets one.
    const int tilesX = std::max(1, (gridWidth + config.tileSize - 1) / config.tileSize);
    const int tilesY = std::max(1, (gridHeight + config.tileSize - 1) / config.tileSize);
    // Multiplied as long long, because two large tile counts could overflow an int before the
    // limit is checked.
    const long long tileCount = static_cast<long long>(tilesX) * tilesY;
    if (tileCount > (1ll << MaxTileBits)) {
        result.failure = std::to_string(tilesX) + " x " + std::to_string(tilesY) +
                         " tiles are more than one mesh holds (" +
                         std::to_string(1 << MaxTileBits) + "); use a larger tile size";
        return result;
    }
    // Gives the tile index as few bits as it needs and leaves the rest to polygons. Nine tiles
    // round up to 16 slots, so 4 bits go to tiles and 18 to polygons, or 262144 polygons per tile.
    const int tileBits =
        static_cast<int>(dtIlog2(dtNextPow2(static_cast<unsigned int>(tileCount))));
    const int polyBits = TileAndPolyBits - tileBits;

    auto mesh = std::make_shared<NavMeshData::Mesh>();
    mesh->navMesh.reset(dtAllocNavMesh());
    dtNavMeshParams meshParams{};
    // The origin is the corner of the whole box without the border. BuildTile offsets its tiles
    // from the same corner, which is what makes tile coordinates and positions agree.
    rcVcopy(meshParams.orig, config.bmin);
    meshParams.tileWidth = static_cast<float>(config.tileSize) * config.cs;
    meshParams.tileHeight = meshParams.tileWidth;
    meshParams.maxTiles = 1 << tileBits;
    meshParams.maxPolys = 1 << polyBits;
    if (!mesh->navMesh || dtStatusFailed(mesh->navMesh->init(&meshParams))) {
        result.failure = "the navigation mesh could not be made";
        return result;
    }
    BuildContext context;
    int tilesAdded = 0;
    for (int y = 0; y < tilesY; ++y) {
        for (int x = 0; x < tilesX; ++x) {
            // Cancellation is looked at between tiles, so a build made as a single tile runs to
            // its end once that tile has begun.
            if (cancel.IsCancellationRequested()) {
                return result;
            }
            TileData tile = BuildTile(input, config, x, y, context);
            if (!tile.failure.empty()) {
                result.failure = std::move(tile.failure);
                return result;
            }
            if (tile.data == nullptr) {
                continue;
            }
            // With DT_TILE_FREE_DATA the mesh takes over the buffer, but only when the call
            // succeeds; after a failure it is still ours and has to be freed here.
            if (dtStatusFailed(
                    mesh->navMesh->addTile(tile.data, tile.size, DT_TILE_FREE_DATA, 0, nullptr))) {
                dtFree(tile.data);
                result.failure = "tile (" + std::to_string(x) + ", " + std::to_string(y) +
                                 ") could not be added to the mesh";
                return result;
            }
            ++tilesAdded;
        }
    }
    if (tilesAdded == 0) {
        return result;
    }
    mesh->query.reset(dtAllocNavMeshQuery());
    if (!mesh->query || dtStatusFailed(mesh->query->init(mesh->navMesh.get(), 2048))) {
        result.failure = "the mesh's path query could not be made";
        return result;
    }
    // The mesh is handed out only once its tiles and query are complete; each earlier return drops
    // the partly built one.
    result.mesh = std::move(mesh);
    return result;
}

// The log line of a build that made no mesh.
void LogBuildFailure(const std::string& failure) {
    if (failure.empty()) {
        Log::Warning("Navigation mesh build produced no walkable surface");
    } else {
        Log::Error("Navigation mesh build failed: " + failure);
    }
}

}  // namespace

// The navigation system of one runtime: the data added to it and its enabled obstacles.
class NavigationWorld {
public:
    // Ties the id given out by AddNavMeshData to its data. The handle can become empty while the
    // entry is still listed; LiveMeshes clears such entries out.
    struct AddedData {
        std::uint64_t id;
        Handle<NavMeshData> data;
    };
    std::vector<Handle<NavMeshObstacle>> obstacles;
    std::vector<AddedData> added;
    std::uint64_t nextId = 1;
};

// Creates the world on first use, so a runtime that never touches navigation has none. There is no
// lock around the creation.
NavigationWorld& Runtime::Navigation() {
    if (!m_navigation) {
        m_navigation.reset(new NavigationWorld);
    }
    return *m_navigation;
}

// Defined here because delete needs the complete type, and NavigationWorld is complete only in
// this source file.
void Runtime::WorldDeleter::operator()(NavigationWorld* world) const {
    delete world;
}

namespace {

// The current runtime's navigation; nullptr without a runtime.
NavigationWorld* CurrentNavigation() {
    Runtime* runtime = Runtime::Current();
    return runtime != nullptr ? &runtime->Navigation() : nullptr;
}

// Compares exactly, without a tolerance, so even a tiny movement of an obstacle counts as a
// change.
bool SameBounds(const Bounds& a, const Bounds& b) {
    return glm::vec3(a.center) == glm::vec3(b.center) &&
           glm::vec3(a.extents) == glm::vec3(b.extents);
}

// Marks the polygons under enabled obstacles as blocked when the obstacles have changed.
void ApplyObstacles(NavMeshData::Mesh& mesh, const NavigationWorld& world) {
    std::vector<Bounds> current;
    for (const auto& obstacle : world.obstacles) {
        if (obstacle && obstacle->IsActiveAndEnabled()) {
            current.push_back(obstacle->WorldBounds());
        }
    }
    // The comparison goes by position in the list. The same boxes in another order count as a
    // change, which costs another pass but gives the same flags.
    if (current.size() == mesh.appliedObstacles.size() &&
        std::equal(current.begin(), current.end(), mesh.appliedObstacles.begin(), SameBounds)) {
        return;
    }
    mesh.appliedObstacles = current;
    const dtNavMesh& navMesh = *mesh.navMesh;
    for (int t = 0; t < navMesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = navMesh.getTile(t);
        if (tile == nullptr || tile->header == nullptr) {
            continue;
        }
        // The base reference has zero in its polygon bits, so combining it with an index gives
        // that polygon's full reference.
        const dtPolyRef base = navMesh.getPolyRefBase(tile);
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            Bounds box;
            for (int v = 0; v < poly.vertCount; ++v) {
                const float* vertex = &tile->verts[poly.verts[v] * 3];
                const Vector3 point(vertex[0], vertex[1], vertex[2]);
                if (v == 0) {
                    box = Bounds(point, Vector3::Zero());
                } else {
                    box.Encapsulate(point);
                }
            }
            box.Expand(Vector3(0, 0.5f, 0));  // Polygons lie a little above or below the floor.
            bool blocked = false;
            for (const Bounds& obstacle : current) {
                const Vector3 a = box.Min();
                const Vector3 b = box.Max();
                const Vector3 c = obstacle.Min();
                const Vector3 d = obstacle.Max();
                // Boxes overlap when they do so on all three axes. The comparisons are strict, so
                // a polygon box ending at x = 2 isn't blocked by an obstacle starting at x = 2.
                blocked = blocked || (a.x < d.x && c.x < b.x && a.y < d.y && c.y < b.y &&
                                      a.z < d.z && c.z < b.z);
            }
            // The flags are rebuilt from the area each time instead of edited, so a polygon whose
            // obstacle has gone becomes passable again.
            unsigned short flags = AreaFlag(poly.getArea());
            mesh.navMesh->setPolyFlags(
                base | static_cast<dtPolyRef>(p),
                blocked ? static_cast<unsigned short>(flags | BlockedFlag) : flags);
        }
    }
}

// Cutting the mask to 15 bits keeps the blocked bit out of the included flags: a mask of -1
// becomes 0x7fff, and a mask of 9 admits areas 0 and 3. Detour's default area costs are equal, so
// areas decide where a path may go, not which way it prefers.
dtQueryFilter MakeFilter(int areaMask) {
    dtQueryFilter filter;
    filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0x7fff));
    filter.setExcludeFlags(BlockedFlag);
    return filter;
}

// Every mesh added to the world, its obstacles applied.
std::vector<NavMeshData::Mesh*> LiveMeshes(NavigationWorld& world) {
    std::vector<NavMeshData::Mesh*> meshes;
    std::erase_if(world.added, [](const NavigationWorld::AddedData& added) { return !added.data; });
    for (auto& added : world.added) {
        if (NavMeshData::Mesh* mesh = NavMeshDataAccess::Of(*added.data)) {
            ApplyObstacles(*mesh, world);
            meshes.push_back(mesh);
        }
    }
    return meshes;
}

// A null mesh means that nothing was found. The infinite starting distance lets the first
// candidate win.
struct Nearest {
    NavMeshData::Mesh* mesh = nullptr;
    dtPolyRef poly = 0;
    Vector3 point;
    float distance = Mathf::Infinity;
};

}  // namespace

// The constructor and destructor are defined here, where Mesh is a complete type, because
// destroying m_mesh needs that.
NavMeshData::NavMeshData() = default;
NavMeshData::~NavMeshData() = default;
bool NavMeshData::IsEmpty() const {
    return m_mesh == nullptr;
}
int NavMeshData::TileCount() const {
    if (!m_mesh) {
        return 0;
    }
    int count = 0;
    const dtNavMesh& navMesh = *m_mesh->navMesh;
    // The loop runs over slots, whose number was rounded up to a power of two. Nine tiles sit
    // among 16 slots, and a slot without a header holds none.
    for (int t = 0; t < navMesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = navMesh.getTile(t);
        count += tile != nullptr && tile->header != nullptr ? 1 : 0;
    }
    return count;
}
int NavMeshData::PolygonCount() const {
    if (!m_mesh) {
        return 0;
    }
    int count = 0;
    const dtNavMesh& navMesh = *m_mesh->navMesh;
    for (int t = 0; t < navMesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = navMesh.getTile(t);
        count += tile != nullptr && tile->header != nullptr ? tile->header->polyCount : 0;
    }
    return count;
}

// The data may be added before it is built. Adding the same data twice makes two entries with
// separate ids, and each has to be removed by its own instance.
NavMeshDataInstance NavMesh::AddNavMeshData(NavMeshData& data) {
    NavigationWorld* world = CurrentNavigation();
    if (world == nullptr) {
        Log::Error("Navigation mesh data can't be added without a running runtime");
        return {};
    }
    const NavMeshDataInstance instance{world->nextId++};
    world->added.push_back({instance.id, &data});
    return instance;
}

void NavMesh::RemoveNavMeshData(NavMeshDataInstance instance) {
    if (NavigationWorld* world = CurrentNavigation()) {
        std::erase_if(world->added, [&](const NavigationWorld::AddedData& added) {
            return added.id == instance.id;
        });
    }
}

NavMeshBuildSettings NavMesh::GetSettingsByIndex(int index) {
    NavMeshBuildSettings settings;
    if (index != 0) {
        settings.agentTypeID = -1;  // One agent type only.
    }
    return settings;
}

namespace {

// The extents are half sizes of the search box around the point. Each mesh offers its nearest
// polygon that passes the filter, and the closest of these wins; on equal distances the data added
// first is kept.
Nearest FindNearest(NavigationWorld& world, const Vector3& point, const Vector3& extents,
                    int areaMask) {
    Nearest best;
    const dtQueryFilter filter = MakeFilter(areaMask);
    const float center[3] = {point.x, point.y, point.z};
    const float half[3] = {extents.x, extents.y, extents.z};
    for (NavMeshData::Mesh* mesh : LiveMeshes(world)) {
        dtPolyRef ref = 0;
        float nearest[3];
        // Detour can succeed without finding a polygon, in which case ref stays 0 and nearest
        // holds nothing to read.
        if (dtStatusSucceed(mesh->query->findNearestPoly(center, half, &filter, &ref, nearest)) &&
            ref != 0) {
            const Vector3 found(nearest[0], nearest[1], nearest[2]);
            const float distance = Vector3::Distance(found, point);
            if (distance < best.distance) {
                best = {mesh, ref, found, distance};
            }
        }
    }
    return best;
}

}  // namespace

bool NavMesh::SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance,
                             int areaMask) {
    NavigationWorld* world = CurrentNavigation();
    if (world == nullptr) {
        hit = {};
        return false;
    }
    return SamplePosition(*world, point, hit, maxDistance, areaMask);
}

bool NavMesh::CalculatePath(const Vector3& from, const Vector3& to, int areaMask,
                            NavMeshPath& path) {
    NavigationWorld* world = CurrentNavigation();
    if (world == nullptr) {
        path.ClearCorners();
        return false;
    }
    return CalculatePath(*world, from, to, areaMask, path);
}

bool NavMesh::SamplePosition(NavigationWorld& world, const Vector3& point, NavMeshHit& hit,
                             float maxDistance, int areaMask) {
    hit = {};
    // Written as a negation so that NaN is refused along with zero and negative distances.
    if (!(maxDistance > 0.0f)) {
        return false;
    }
    const Nearest nearest = FindNearest(world, point, Vector3(maxDistance), areaMask);
    // The search covers a box, while the limit is a radius. With a limit of 1, a point 0.9 away on
    // both x and z is inside the box but about 1.27 away, so it is turned down.
    if (nearest.mesh == nullptr || nearest.distance > maxDistance) {
        return false;
    }
    hit = {nearest.point, nearest.distance, true};
    return true;
}

// Returns false when there is no mesh near the start. A true result doesn't promise a route, so
// callers must check the path's status too, as SetDestination does. The search stays on the mesh
// where the start was found; meshes added separately aren't joined.
bool NavMesh::CalculatePath(NavigationWorld& world, const Vector3& from, const Vector3& to,
                            int areaMask, NavMeshPath& path) {
    path.ClearCorners();
    const Nearest start = FindNearest(world, from, {1.0f, 2.0f, 1.0f}, areaMask);
    if (start.mesh == nullptr) {
        return false;
    }
    dtNavMeshQuery& query = *start.mesh->query;
    const dtQueryFilter filter = MakeFilter(areaMask);
    const float startPos[3] = {start.point.x, start.point.y, start.point.z};
    const float goal[3] = {to.x, to.y, to.z};
    const float extents[3] = {1.0f, 2.0f, 1.0f};
    dtPolyRef endRef = 0;
    float endPos[3] = {to.x, to.y, to.z};
    query.findNearestPoly(goal, extents, &filter, &endRef, endPos);
    if (endRef == 0) {
        // No mesh near the goal: head for the mesh point nearest to it, as a partial path.
        const float wide[3] = {50.0f, 50.0f, 50.0f};
        query.findNearestPoly(goal, wide, &filter, &endRef, endPos);
        if (endRef == 0) {
            return true;  // Invalid.
        }
    }
    dtPolyRef polys[MaxPathPolys];
    int count = 0;
    const dtStatus status =
        query.findPath(start.poly, endRef, startPos, endPos, &filter, polys, &count, MaxPathPolys);
    if (dtStatusFailed(status) || count == 0) {
        return true;
    }
    float target[3];
    rcVcopy(target, endPos);
    // Complete when the path ends on the goal's polygon and that lies at the goal.
    const bool reached = polys[count - 1] == endRef &&
                         Vector3::Distance(Vector3(endPos[0], endPos[1], endPos[2]), to) < 0.5f;
    // When the route stops short of the goal's polygon, the target moves to the point of the last
    // polygon reached that is closest to the goal, so the corners end where the agent can get to.
    if (polys[count - 1] != endRef) {
        query.closestPointOnPoly(polys[count - 1], endPos, target, nullptr);
    }
    float corners[MaxPathPolys * 3];
    int cornerCount = 0;
    query.findStraightPath(startPos, target, polys, count, corners, nullptr, nullptr, &cornerCount,
                           MaxPathPolys);
    // The first corner is the start itself and the last is the target, so a straight walk has two.
    // SetDestination relies on that first entry.
    for (int i = 0; i < cornerCount; ++i) {
        path.m_corners.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
    }
    path.m_status = path.m_corners.empty() ? NavMeshPathStatus::PathInvalid
                    : reached              ? NavMeshPathStatus::PathComplete
                                           : NavMeshPathStatus::PathPartial;
    return true;
}

// Appends to sources without clearing it, so results of several calls can be gathered in one list.
// A collider that only partly touches the bounds is taken whole.
void NavMeshBuilder::CollectSources(const Bounds& bounds, int layerMask, int defaultArea,
                                    const std::vector<NavMeshBuildMarkup>& markups,
                                    std::vector<NavMeshBuildSource>& sources) {
    Runtime* runtime = Runtime::Current();
    if (runtime == nullptr) {
        return;
    }
    for (Collider* collider : runtime->FindObjectsOfType<Collider>()) {
        if (!collider->IsActiveAndEnabled() ||
            !Physics::LayerInMask(collider->Object().Layer(), layerMask) ||
            !collider->GetBounds().Intersects(bounds)) {
            continue;
        }
        NavMeshBuildSource source;
        source.area = defaultArea;
        bool ignored = false;
        // An ignoring markup settles the matter wherever it stands in the list. Among those that
        // override the area, the last matching one wins.
        for (const auto& markup : markups) {
            if (markup.root && (collider->GetTransform().IsChildOf(markup.root->GetTransform()))) {
                ignored = ignored || markup.ignoreFromBuild;
                if (markup.overrideArea) {
                    source.area = markup.area;
                }
            }
        }
        if (ignored) {
            continue;
        }
        const Transform& transform = collider->GetTransform();
        source.component = collider;
        if (collider->Shape() == ColliderShape::Mesh) {
            const auto* mesh = static_cast<const MeshCollider*>(collider);
            source.shape = NavMeshBuildSourceShape::Mesh;
            source.transform = transform.LocalToWorldMatrix();
            source.vertices = mesh->Vertices();
            source.triangles = mesh->Triangles();
        } else {
            // Boxes as they are; spheres and capsules by their world box, which is close enough
            // for walkable surfaces.
            source.shape = NavMeshBuildSourceShape::Box;
            if (collider->Shape() == ColliderShape::Box) {
                const auto* box = static_cast<const BoxCollider*>(collider);
                // The matrix carries no scale, because the size below already does. A unit box
                // under a scale of (4, 1, 2) gets the size (4, 1, 2); scaling in both places would
                // apply it twice.
                source.transform = Matrix4x4::TRS(transform.TransformPoint(box->Center()),
                                                  transform.Rotation(), Vector3::One());
                source.size = Vector3::Scale(box->Size(), transform.LossyScale());
            } else {
                const Bounds world = collider->GetBounds();
                // The bounds are already in world axes, so a translation is enough and the
                // collider's rotation must not be applied again.
                source.transform = Matrix4x4::Translate(world.center);
                source.size = world.Size();
            }
        }
        sources.push_back(std::move(source));
    }
}

// Builds on the calling thread and returns when done. The old mesh is replaced even if the build
// fails, which leaves the data empty.
bool NavMeshBuilder::UpdateNavMeshData(NavMeshData& data, const NavMeshBuildSettings& settings,
                                       const std::vector<NavMeshBuildSource>& sources,
                                       const Bounds& bounds) {
    BuildResult result = BuildMesh(MakeInput(settings, sources, bounds), CancelToken());
    data.m_bounds = bounds;
    data.m_mesh = std::move(result.mesh);
    if (!data.m_mesh) {
        LogBuildFailure(result.failure);
    }
    return data.m_mesh != nullptr;
}

// Copies the geometry before the job is queued, so the caller's sources and the scene may change
// while it runs. Queries go on using the old mesh until the completion callback swaps in the new
// one.
NavMeshBuildOperation NavMeshBuilder::UpdateNavMeshDataAsync(
    Runtime& runtime, NavMeshData& data, const NavMeshBuildSettings& settings,
    const std::vector<NavMeshBuildSource>& sources, const Bounds& bounds) {
    NavMeshBuildOperation operation;
    operation.m_state = std::make_shared<NavMeshBuildOperation::State>();
    auto input = std::make_shared<BuildInput>(MakeInput(settings, sources, bounds));
    runtime.Workers().Run([input](const CancelToken& cancel) { return BuildMesh(*input, cancel); },
                          [state = operation.m_state, target = Handle<NavMeshData>(&data), bounds](
                              JobStatus status, BuildResult result) {
                              // Set before the early return, so that whoever waits on the
                              // operation sees it end even when the job was cancelled or the data
                              // has gone. In those cases no mesh is exchanged.
                              state->done = true;
                              if (status != JobStatus::Completed || !target) {
                                  return;
                              }
                              target->m_bounds = bounds;
                              target->m_mesh = std::move(result.mesh);
                              state->succeeded = target->m_mesh != nullptr;
                              if (!state->succeeded) {
                                  LogBuildFailure(result.failure);
                              }
                          });
    return operation;
}

// Gives the axis-aligned box around the transformed corners, so a turned obstacle covers more than
// its own shape: a unit square turned by 45 degrees is about 1.41 wide. Starting from the centre
// with zero size is harmless, as the centre lies inside the box.
Bounds NavMeshObstacle::WorldBounds() const {
    const Transform& transform = GetTransform();
    Bounds bounds(transform.TransformPoint(m_center), Vector3::Zero());
    for (int corner = 0; corner < 8; ++corner) {
        bounds.Encapsulate(transform.TransformPoint(m_center + BoxCorner(m_size * 0.5f, corner)));
    }
    return bounds;
}

void NavMeshObstacle::ReadFields(const Json& fields) {
    m_center = fields::Vector3Or(fields, "center", m_center);
    m_size = fields::Vector3Or(fields, "size", m_size);
}
void NavMeshObstacle::OnEnable() {
    // Only registers the obstacle; its polygons are marked at the next query.
    GetRuntime().Navigation().obstacles.push_back(this);
}
void NavMeshObstacle::OnDisable() {
    std::erase_if(GetRuntime().Navigation().obstacles, [this](const Handle<NavMeshObstacle>& held) {
        // Also sweeps out handles that have become empty, besides this obstacle's own entry.
        return held.SameAs(this) || !held;
    });
}

void NavMeshModifier::ReadFields(const Json& fields) {
    overrideArea = fields::ValueOr(fields, "overrideArea", overrideArea);
    area = fields::ValueOr(fields, "area", area);
    ignoreFromBuild = fields::ValueOr(fields, "ignoreFromBuild", ignoreFromBuild);
}

void NavMeshModifierVolume::ReadFields(const Json& fields) {
    center = fields::Vector3Or(fields, "center", center);
    size = fields::Vector3Or(fields, "size", size);
    area = fields::ValueOr(fields, "area", area);
}

// Plans once from the current position. The corners stay fixed afterwards, so obstacles that
// appear later don't change the route until this is called again. A partial path counts as success
// and leads towards the goal as far as it can.
bool NavMeshAgent::SetDestination(const Vector3& target) {
    m_destination = target;
    NavMeshPath path;
    m_corners.clear();
    if (!NavMesh::CalculatePath(GetRuntime().Navigation(), GetTransform().Position(), target,
                                NavMesh::AllAreas, path) ||
        path.Status() == NavMeshPathStatus::PathInvalid) {
        m_status = NavMeshPathStatus::PathInvalid;
        return false;
    }
    m_status = path.Status();
    // Skips the first corner, which is where the agent already stands. Taking begin() + 1 relies
    // on CalculatePath marking a path without corners as invalid, which has returned above.
    m_corners.assign(path.Corners().begin() + 1, path.Corners().end());
    if (m_corners.empty()) {
        m_corners.push_back(path.Corners().front());  // Already there.
    }
    return true;
}

// Stops the agent by dropping its corners; the stored destination and status stay as they were.
void NavMeshAgent::ResetPath() {
    m_corners.clear();
}

// Moves the agent to the nearest mesh point within 1 metre and drops its path, which began at the
// old place. If there is none, position and path are left alone.
bool NavMeshAgent::Warp(const Vector3& position) {
    NavMeshHit hit;
    if (!NavMesh::SamplePosition(GetRuntime().Navigation(), position, hit, 1.0f)) {
        return false;
    }
    GetTransform().SetPosition(hit.position);
    m_corners.clear();
    return true;
}

bool NavMeshAgent::IsOnNavMesh() const {
    NavMeshHit hit;
    return NavMesh::SamplePosition(GetRuntime().Navigation(), GetTransform().Position(), hit, 0.5f);
}

// Measured along the corners, not straight to the goal: from (0, 0, 0) through (3, 0, 0) to (3, 0,
// 4) it is 3 + 4 = 7. Without a path it is 0, so 0 alone doesn't prove arrival.
float NavMeshAgent::RemainingDistance() const {
    if (m_corners.empty()) {
        return 0.0f;
    }
    float distance = Vector3::Distance(GetTransform().Position(), m_corners.front());
    for (std::size_t i = 1; i < m_corners.size(); ++i) {
        distance += Vector3::Distance(m_corners[i - 1], m_corners[i]);
    }
    return distance;
}

void NavMeshAgent::ReadFields(const Json& fields) {
    speed = fields::ValueOr(fields, "speed", speed);
    angularSpeed = fields::ValueOr(fields, "angularSpeed", angularSpeed);
    stoppingDistance = fields::ValueOr(fields, "stoppingDistance", stoppingDistance);
}

void NavMeshAgent::Update(float dt) {
    if (isStopped || m_corners.empty() || dt <= 0.0f) {
        return;
    }
    if (RemainingDistance() <= stoppingDistance) {
        m_corners.clear();
        return;
    }
    Transform& transform = GetTransform();
    Vector3 position = transform.Position();
    // The distance for this step is spent across corners, so the agent doesn't pause at them. At
    // speed 4 and dt 0.5 it has 2: with a corner 0.5 away it gets there and covers 1.5 of the next
    // leg.
    float budget = speed * dt;
    Vector3 heading;
    while (budget > 0.0f && !m_corners.empty()) {
        const Vector3 toCorner = m_corners.front() - position;
        const float length = toCorner.Magnitude();
        // A corner at the agent's own position has no direction, so the last usable heading is
        // kept.
        if (length > 1e-5f) {
            heading = toCorner;
        }
        if (length <= budget) {
            position = m_corners.front();
            budget -= length;
            m_corners.erase(m_corners.begin());
        } else {
            // This branch has length above budget and budget above zero, so the division can't be
            // by zero.
            position += toCorner * (budget / length);
            budget = 0.0f;
        }
    }
    // The position follows the straight line between corners, height included, and isn't sampled
    // against the mesh again.
    transform.SetPosition(position);
    // Dropping the height keeps the agent upright on slopes. If almost nothing is left, as on a
    // vertical move, the rotation stays as it is.
    heading.y = 0.0f;
    if (heading.SqrMagnitude() > 1e-8f) {
        transform.SetRotation(Quaternion::RotateTowards(
            transform.Rotation(), Quaternion::LookRotation(heading), angularSpeed * dt));
    }
}

// The strings are independent of the C++ names: renaming a class leaves its registered name
// unchanged unless the string is edited too.
void RegisterNavigationComponents() {
    ComponentRegistry::Register<NavMeshAgent>("NavMeshAgent");
    ComponentRegistry::Register<NavMeshObstacle>("NavMeshObstacle");
    ComponentRegistry::Register<NavMeshModifier>("NavMeshModifier");
    ComponentRegistry::Register<NavMeshModifierVolume>("NavMeshModifierVolume");
}

}  // namespace engine
