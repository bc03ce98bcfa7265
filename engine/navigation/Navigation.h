#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Workers.h"

// Navigation meshes of the platform layer: built from colliders (synchronously or on the worker
// pool), queried for paths and nearest points, walked by agents and blocked by obstacles.
//
// Meshes take part in queries while added to the navigation system (NavMesh::AddNavMeshData).
// Areas: 0 walkable, 1 not walkable (left out of the mesh), 2 to NavMesh::MaxArea walkable areas
// of their own; a source with any other area is left out of a build (logged). Area n passes a
// query whose area mask has bit n set.
// An enabled obstacle blocks the mesh polygons its box touches until it is disabled; polygons are
// kept at most about two metres long so that a block stays local.

namespace engine {

struct NavMeshBuildSettings {
    int agentTypeID = 0;
    float agentRadius = 0.3f;
    float agentHeight = 1.8f;
    float agentClimb = 0.3f;
    float agentSlope = 45.0f;  // degrees
    float voxelSize = 0.1f;
    // Cells per tile side: the mesh is built tile by tile, so a large box stays buildable. 0 or
    // less builds one tile for the whole box.
    int tileSize = 256;
};

enum class NavMeshBuildSourceShape { Box, ModifierBox, Mesh };

// One piece of build geometry in world space. A box is a solid box; a modifier box sets the area
// of the walkable surface inside it.
struct NavMeshBuildSource {
    NavMeshBuildSourceShape shape = NavMeshBuildSourceShape::Box;
    Matrix4x4 transform;  // Position and rotation (unit scale) of the shape's centre.
    Vector3 size = Vector3::One();
    int area = 0;
    std::vector<Vector3> vertices;  // Mesh sources: local vertices and triangles.
    std::vector<int> triangles;
    Handle<Component> component;  // The collider it came from, if any.
};

// A per-object override of the collection: applies to root and everything below it.
struct NavMeshBuildMarkup {
    Handle<SceneObject> root;
    bool overrideArea = false;
    int area = 0;
    bool ignoreFromBuild = false;
};

// Built navigation data. Owned by whoever builds it; the navigation system keeps weak handles.
class NavMeshData : public Trackable {
public:
    NavMeshData();
    ~NavMeshData() override;
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    bool IsEmpty() const;
    // The box the data was last built for.
    const Bounds& SourceBounds() const { return m_bounds; }
    int PolygonCount() const;
    int TileCount() const;

    struct Mesh;

private:
    friend class NavMeshBuilder;
    friend class NavMeshDataAccess;
    std::shared_ptr<Mesh> m_mesh;
    Bounds m_bounds;
};

// The handle of data added to the navigation system; 0 is no instance.
struct NavMeshDataInstance {
    std::uint64_t id = 0;
    bool Valid() const { return id != 0; }
};

// A background build: done once its completion has run on the main thread.
class NavMeshBuildOperation {
public:
    bool IsDone() const { return !m_state || m_state->done; }
    bool Succeeded() const { return m_state && m_state->succeeded; }

private:
    friend class NavMeshBuilder;
    struct State {
        bool done = false;
        bool succeeded = false;
    };
    std::shared_ptr<State> m_state;
};

class NavMeshBuilder {
public:
    // Sources of every active, enabled collider on layerMask whose bounds meet the box, with
    // defaultArea unless a markup overrides it; markups with ignoreFromBuild leave objects out.
    static void CollectSources(const Bounds& bounds, int layerMask, int defaultArea,
                               const std::vector<NavMeshBuildMarkup>& markups,
                               std::vector<NavMeshBuildSource>& sources);
    // Rebuilds data from sources inside bounds now. False when no mesh results: a warning when
    // nothing is walkable, an error naming the cause when a step of the build failed.
    static bool UpdateNavMeshData(NavMeshData& data, const NavMeshBuildSettings& settings,
                                  const std::vector<NavMeshBuildSource>& sources,
                                  const Bounds& bounds);
    // The same on the runtime's workers; the data changes when the completion runs on the main
    // thread. Data destroyed meanwhile is left alone.
    static NavMeshBuildOperation UpdateNavMeshDataAsync(
        Runtime& runtime, NavMeshData& data, const NavMeshBuildSettings& settings,
        const std::vector<NavMeshBuildSource>& sources, const Bounds& bounds);
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

class NavMeshPath {
public:
    NavMeshPathStatus Status() const { return m_status; }
    const std::vector<Vector3>& Corners() const { return m_corners; }
    void ClearCorners() {
        m_corners.clear();
        m_status = NavMeshPathStatus::PathInvalid;
    }

private:
    friend class NavMesh;
    NavMeshPathStatus m_status = NavMeshPathStatus::PathInvalid;
    std::vector<Vector3> m_corners;
};

struct NavMeshHit {
    Vector3 position;
    float distance = 0.0f;
    bool hit = false;
};

class NavigationWorld;

// The navigation system of the current runtime (Runtime::Current()): the added data, settings and
// queries over them. Every runtime has its own; with no runtime, queries find nothing.
class NavMesh {
public:
    static constexpr int AllAreas = -1;
    // The highest area a mesh holds: Detour's 16 polygon flags are one per area and a blocked
    // flag.
    static constexpr int MaxArea = 14;

    static NavMeshDataInstance AddNavMeshData(NavMeshData& data);
    static void RemoveNavMeshData(NavMeshDataInstance instance);

    // Agent settings by index; agentTypeID -1 where there is none. Index 0 is the default agent.
    static NavMeshBuildSettings GetSettingsByIndex(int index);

    // The nearest mesh point within maxDistance of point.
    static bool SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance,
                               int areaMask = AllAreas);
    // A path between two points. False when the start is not on a mesh (status invalid).
    static bool CalculatePath(const Vector3& from, const Vector3& to, int areaMask,
                              NavMeshPath& path);

    // The same queries in one runtime's navigation (Runtime::Navigation()).
    static bool SamplePosition(NavigationWorld& world, const Vector3& point, NavMeshHit& hit,
                               float maxDistance, int areaMask = AllAreas);
    static bool CalculatePath(NavigationWorld& world, const Vector3& from, const Vector3& to,
                              int areaMask, NavMeshPath& path);
};

// Blocks the mesh polygons inside its box (centre and size in local space) while enabled.
class NavMeshObstacle : public Component {
public:
    const Vector3& Center() const { return m_center; }
    const Vector3& Size() const { return m_size; }
    void SetCenter(const Vector3& center) { m_center = center; }
    void SetSize(const Vector3& size) { m_size = size; }
    Bounds WorldBounds() const;
    // Fields: "center", "size".
    void ReadFields(const Json& fields) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Vector3 m_center;
    Vector3 m_size = Vector3::One();
};

// Overrides the area of its object and children in collections, or leaves them out.
class NavMeshModifier : public Component {
public:
    bool overrideArea = false;
    int area = 0;
    bool ignoreFromBuild = false;
    bool AffectsAgentType(int agentTypeID) const { return agentTypeID >= 0; }
    // Fields: "overrideArea", "area", "ignoreFromBuild".
    void ReadFields(const Json& fields) override;
};

// Gives the walkable surface inside its box (local centre and size) an area.
class NavMeshModifierVolume : public Component {
public:
    Vector3 center;
    Vector3 size = Vector3::One();
    int area = 0;
    // Fields: "center", "size", "area".
    void ReadFields(const Json& fields) override;
};

// Walks its object along mesh paths towards a destination at Speed, turning at AngularSpeed.
class NavMeshAgent : public Component {
public:
    float speed = 3.5f;
    float angularSpeed = 120.0f;  // degrees per second
    float stoppingDistance = 0.0f;
    bool isStopped = false;

    // Computes a path from the agent's position; false when the agent is not on a mesh.
    bool SetDestination(const Vector3& target);
    const Vector3& Destination() const { return m_destination; }
    void ResetPath();
    // Moves to the nearest mesh point within a small radius of position; false off the mesh.
    bool Warp(const Vector3& position);
    bool IsOnNavMesh() const;
    bool HasPath() const { return !m_corners.empty(); }
    // Paths are computed at once, so no computation is ever pending.
    bool PathPending() const { return false; }
    NavMeshPathStatus PathStatus() const { return m_status; }
    // Distance along the path to its end; 0 without a path.
    float RemainingDistance() const;
    // Fields: "speed", "angularSpeed", "stoppingDistance".
    void ReadFields(const Json& fields) override;

protected:
    void Update(float dt) override;

private:
    Vector3 m_destination;
    std::vector<Vector3> m_corners;  // Still to reach, the last is the path's end.
    NavMeshPathStatus m_status = NavMeshPathStatus::PathInvalid;
};

// Registers "NavMeshAgent", "NavMeshObstacle", "NavMeshModifier" and "NavMeshModifierVolume".
void RegisterNavigationComponents();

}  // namespace engine
