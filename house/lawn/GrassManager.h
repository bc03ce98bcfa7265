#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "house/lawn/LawnGrass.h"

#include "core/flow/GameModules.h"
#include "core/save/SaveLoadManager.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Rendering.h"
#include "engine/Routine.h"
#include "house/lawn/GrassStates.h"

// The lawn of a backyard: square tiles of 0.4 m, each bare, grown or overgrown, drawn with
// pooled grass instances near the player and saved per location under "grass_manager".
//
// Scene set-up (component "GrassManager" on the lawn's object, whose position is the corner of
// tile 0; tile index = ix x Size.y + iz, ix counted along +x, iz along +z):
//   "Size": [rows along x, tiles per row along z]
//   "_grassTiles" (optional): one object per tile, in index order: {"center": [x, y, z],
//       "grass_position": [x, y, z], "normal": [x, y, z], "valid": bool}, world positions.
//       Without it the tiles are baked at Init: a ray straight down through each tile centre
//       finds the ground; a tile is on the lawn when the nearest collider hit carries the
//       component "SceneMarker2" (the lawn ground's marker, which the lawn tools test too).
//   "_sqrDistanceToEnableGrass" (default 49), "GrassMaterial", "OvergrownGrassMaterial"
//       (material resource names; a plain material is made when none is named).
// Objects that keep grass off the ground carry "GrassModifier" and colliders; they sit on
// layer 12 and are switched on only while the lawn rescans its tiles.
// Grass instances are the resource objects "GrassPrefab" and "GrassLowPrefab"; their
// MeshRenderer, when they have one, gets the grass material.

namespace engine {
class Material;
class Transform;
}  // namespace engine

namespace game {

// One lawn tile as the scene prepared it; never changed at run time.
struct GrassTileInfo {
    engine::Vector3 Center;         // Tile centre on the ground.
    engine::Vector3 GrassPosition;  // Where a grass instance stands.
    engine::Vector3 Normal = engine::Vector3::Up();
    bool Valid = false;  // The tile lies on the lawn.
};

// Marks the colliders of lawn ground.
class SceneMarker2 final : public engine::Component {};

// A blocker that keeps grass off the tiles under it. When first active it moves its object and
// all children to layer 12 and switches its object off; the lawn switches every blocker of the
// level on for a rescan and off again afterwards.
class GrassModifier final : public engine::Component {
public:
    static constexpr int kLayer = 12;
    static constexpr int kLayerMask = 1 << kLayer;

    // Every blocker of the runtime's scenes, active or not.
    static std::vector<GrassModifier*> AllModifiers(engine::Runtime& runtime);
    static void EnableAll(engine::Runtime& runtime);
    static void DisableAll(engine::Runtime& runtime);

protected:
    void Awake() override;
};

class GrassManager : public engine::Component, public ISaveableSceneComponent, public ILawnGrass {
public:
    static constexpr float Step = 0.4f;
    static constexpr float kVisibilityPeriod = 0.25f;
    // The longest stretch of a spread rescan before it waits for the end of the frame.
    static constexpr double kRescanSliceSeconds = 0.004;
    static constexpr const char* kGrassResource = "GrassPrefab";
    static constexpr const char* kLowGrassResource = "GrassLowPrefab";
    static constexpr const char* kMaxDrawDistanceProperty = "_MaxDrawSqrDistance";
    // Local scales of a shown instance: normal and overgrown grass.
    static constexpr float kGrassWidth = 7.0f;
    static constexpr float kNormalHeight = 7.0f;
    static constexpr float kOvergrownHeight = 14.0f;

    using TargetProvider = std::function<engine::Transform*()>;

    // Size.y is the row stride; the tile count is tiles.size(). Replaces the tiles and resets
    // the states to match (all 0 until a load or a new lawn).
    void SetTiles(const engine::Vector2& size, std::vector<GrassTileInfo> tiles);
    // Tiles on a Size.x by Size.y raster from the component's position, found on the ground
    // marked with SceneMarker2 (see above).
    void BakeTiles();

    // target gives the player's transform (asked again while it gives none); workLocation: the
    // player is on a paid job, so a new lawn starts as normal grass. Registers with the scene
    // saver.
    void Init(TargetProvider target, bool workLocation);
    // The stored states when their count is the tile count, else a new lawn. A stored record
    // that exists but can't be used (unreadable, not JSON, keys of the wrong kind, a count that
    // is not this lawn's, states that can't be decoded) is kept byte for byte, reported, and
    // never written over: the lawn starts fresh for this visit and is not saved.
    void Load();
    // Stops a running rescan (blockers go off again) and leaves the scene saver.
    void Teardown();
    void Tick(float dt);
    // 0..4: drawing distance and low or normal grass; other values change nothing.
    void SetQuality(int level);

    // Trims the overgrown tiles of the 3 x 3 block around the point's tile; true when any tile
    // changed. Tiles off the lawn's edges are left out (the block never runs on into the next
    // row), and a point whose own tile is off the lawn changes nothing.
    bool TryTrimGrass(const engine::Vector3& point) override;
    // Sows the bare tiles of the same block.
    void Regrow(const engine::Vector3& point) override;
    // The object carries the lawn-ground marker.
    bool IsLawnGround(const engine::SceneObject& object) const override;
    // Restarts the rescan spread over frames in slices of kRescanSliceSeconds.
    void RescanTiles();
    // Rescans every tile at once.
    void RescanAllTiles();
    // Tiles in state 1 or 3.
    int GrassWorkCount() const;
    // Every tile in state 1 or 3 becomes normal grass.
    void FinishAllGrass();
    void NewLawn();
    void RefreshVisibleGrass();

    std::string SaveKey() const override { return "grass_manager"; }
    std::string Serialize() override;
    bool IsDirty() const override { return m_isDirty && m_usable; }
    void SetDirty(bool dirty) override { m_isDirty = dirty; }

    void ReadFields(const engine::Json& fields) override;

    engine::Vector2 Size;
    std::shared_ptr<engine::Material> GrassMaterial;
    std::shared_ptr<engine::Material> OvergrownGrassMaterial;

    std::size_t TileCount() const { return m_tiles.size(); }
    const std::vector<GrassTileInfo>& Tiles() const { return m_tiles; }
    const std::vector<std::uint8_t>& States() const { return m_states; }
    // Rows along x: the tile count divided by the row stride.
    int RowCount() const;
    int RowStride() const;
    // The tile holding the point, if it is on the lawn's raster.
    std::optional<int> TileAt(const engine::Vector3& point) const;
    // The grass instance shown on the tile, or nullptr.
    engine::SceneObject* InstanceAt(int tile) const;
    std::size_t ActiveGrassCount() const { return m_activeGrass.size(); }
    std::size_t PooledGrassCount() const { return m_inactiveGrass.size(); }
    float SqrDistanceToEnableGrass() const { return m_sqrDistanceToEnableGrass; }
    bool UseLowGrass() const { return m_useLowGrass; }
    bool IsRescanning() const { return m_asyncTileUpdate.has_value(); }
    // False once a stored record proved unusable: the lawn then writes nothing.
    bool RecordUsable() const { return m_usable; }

private:
    void UpdateTileState(int index);
    engine::Routine UpdateTileInfoRoutine();
    void StopRescan();
    engine::SceneObject* TakeGrassInstance();
    void ReturnGrassInstance(engine::SceneObject* instance);
    void ReturnTileInstance(int index);
    // Places a taken instance on the tile, turned about its normal at random.
    void PlaceInstance(engine::SceneObject& instance, int index, float height,
                       const std::shared_ptr<engine::Material>& material);
    static void SetMaterial(engine::SceneObject& instance,
                            const std::shared_ptr<engine::Material>& material);
    void DestroyAllInstances();
    // The block's tiles around the point, cut to the lawn.
    std::vector<int> BlockAt(const engine::Vector3& point) const;
    engine::Transform* Target();
    void RefuseRecord(const std::string& problem, bool keepCopy);
    void EnsureMaterials();

    std::vector<GrassTileInfo> m_tiles;
    std::vector<std::uint8_t> m_states;
    TargetProvider m_targetProvider;
    engine::Handle<engine::SceneObject> m_target;
    float m_sqrDistanceToEnableGrass = 49.0f;
    float m_timer = 0.0f;
    std::optional<engine::Vector3> m_lastCheckPosition;
    bool m_isDirty = false;
    bool m_usable = true;
    bool m_registered = false;
    bool m_workLocation = false;
    bool m_useLowGrass = false;
    bool m_bakeAtInit = false;
    std::optional<engine::RoutineId> m_asyncTileUpdate;
    std::map<int, engine::Handle<engine::SceneObject>> m_activeGrass;
    std::vector<engine::Handle<engine::SceneObject>> m_inactiveGrass;
};

class OutsideSpaceManager;

// The level's lawn and yard as its environment holds them. The environment manager implements
// it, so that code below the world (the lawn tools) reaches them from the gameplay manager's
// environment.
class ILevelLawn {
public:
    virtual ~ILevelLawn() = default;
    // None in a level without a lawn (or without a yard).
    virtual GrassManager* LevelGrassManager() const = 0;
    virtual OutsideSpaceManager* LevelOutsideSpace() const = 0;
};

// The lawn of the level whose environment this is; nullptr without one.
GrassManager* LevelGrassManager(const IEnvironmentManager* environment);

// Registers "GrassManager", "GrassModifier", "SceneMarker2" and "OutsideSpaceManager".
void RegisterLawnComponents();

}  // namespace game
