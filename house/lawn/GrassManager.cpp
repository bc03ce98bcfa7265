/*
 * Keeps a lawn as a raster of tiles, each with a state for covered, bare, normal or overgrown
 * ground, and shows grass objects only on tiles near the player. Tiles come from scene data or
 * from rays cast at Init. Load then takes the stored states or makes a new lawn, and a rescan
 * matches them to the blockers standing on it. Init has to come before Load, because the tile
 * count and the work flag it sets decide what Load accepts and grows. m_tiles and m_states share
 * one index and one length, and m_activeGrass uses the same index as its key.
 */
#include "house/lawn/GrassManager.h"

#include <chrono>
#include <cmath>

#include "core/data/AssetManager.h"
#include "core/util/JsonExtensions.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"
#include "engine/physics/Physics.h"
#include "house/lawn/OutsideSpaceManager.h"
#include "house/records/RecordFields.h"
#include "house/surfaces/SurfaceMaterials.h"

namespace game {

namespace {

// Null when there is no save manager. The lawn then still works, so each caller tests the result.
SceneComponentSaver* Saver() {
    SaveLoadManager* saves = SaveLoadManager::Instance();
    return saves != nullptr ? &saves->GetSceneComponentSaver() : nullptr;
}

// Rays that bake the tiles start this far above the lawn's object and reach as far below it.
constexpr float kBakeRayHeight = 20.0f;
// Every layer but 2 (objects being moved or probed) and the blockers' layer 12.
constexpr int kGroundMask = ~((1 << 2) | GrassModifier::kLayerMask);

engine::Vector3 ReadVector(const engine::Json& node, const char* key, engine::Vector3 fallback) {
    return JsonExtensions::HasValue(node, key) ? JsonExtensions::GetVector3(node, key) : fallback;
}

}  // namespace

// --- GrassModifier ---

std::vector<GrassModifier*> GrassModifier::AllModifiers(engine::Runtime& runtime) {
    // The true argument takes in inactive objects. Blockers stay switched off between rescans, so
    // a search of active ones alone would miss them.
    return runtime.FindObjectsOfType<GrassModifier>(true);
}

void GrassModifier::EnableAll(engine::Runtime& runtime) {
    for (GrassModifier* modifier : AllModifiers(runtime)) {
        modifier->Object().SetActive(true);
    }
}

void GrassModifier::DisableAll(engine::Runtime& runtime) {
    for (GrassModifier* modifier : AllModifiers(runtime)) {
        modifier->Object().SetActive(false);
    }
}

void GrassModifier::Awake() {
    Object().SetLayerRecursively(kLayer);
    Object().SetActive(false);
}

// --- GrassManager: tiles ---

void GrassManager::SetTiles(const engine::Vector2& size, std::vector<GrassTileInfo> tiles) {
    // The rescan goes first because its routine walks m_tiles across frames. The instances go too,
    // since they are keyed by indices of the old raster.
    StopRescan();
    DestroyAllInstances();
    Size = size;
    m_tiles = std::move(tiles);
    // Other methods index m_states with tile indices and make no range check, so both vectors must
    // change length together.
    m_states.assign(m_tiles.size(), GrassTileState::InvalidTile);
    // Tiles are now set, so a later Init doesn't bake over them.
    m_bakeAtInit = false;
}

namespace {

// A raster dimension from scene data: 0 unless it is a whole-number count a lawn can have.
int RasterCount(float value) {
    // Fractions are dropped, so 12.6 gives 12. NaN fails both comparisons and gives 0, and the
    // upper bound keeps the cast within range.
    return value >= 1.0f && value <= static_cast<float>(kMaxGrassTiles) ? static_cast<int>(value)
                                                                        : 0;
}

}  // namespace

int GrassManager::RowStride() const {
    return RasterCount(Size.y);
}

int GrassManager::RowCount() const {
    const int stride = RowStride();
    // Whole rows only: 25 tiles with a stride of 10 give 2 rows, and the last 5 tiles lie outside
    // what TileAt can reach. A stride of 0 gives 0 rows instead of a division by zero.
    return stride > 0 ? static_cast<int>(m_tiles.size()) / stride : 0;
}

void GrassManager::BakeTiles() {
    const int rows = RasterCount(Size.x);
    const int stride = RowStride();
    // Each side is within the limit on its own, but the product may not be. It is formed in size_t
    // so that it can't overflow an int before the comparison.
    if (static_cast<std::size_t>(rows) * static_cast<std::size_t>(stride) > kMaxGrassTiles) {
        engine::Log::Error("Lawn " + Name() + " of " + std::to_string(rows) + " x " +
                           std::to_string(stride) + " tiles is too large; it has no tiles");
        SetTiles(Size, {});
        return;
    }
    std::vector<GrassTileInfo> tiles(static_cast<std::size_t>(rows) * stride);
    const engine::Vector3 origin = GetTransform().Position();
    // Most rays end on the same ground collider: its marker is looked up once. Rays run no
    // hooks, so no component comes or goes during the bake.
    const engine::Collider* lastCollider = nullptr;
    bool lastIsLawn = false;
    const auto isLawn = [&](const engine::Collider& collider) {
        if (&collider != lastCollider) {
            lastCollider = &collider;
            lastIsLawn = collider.GetComponent<SceneMarker2>() != nullptr;
        }
        return lastIsLawn;
    };
    for (int ix = 0; ix < rows; ++ix) {
        for (int iz = 0; iz < stride; ++iz) {
            GrassTileInfo& tile = tiles[static_cast<std::size_t>(ix) * stride + iz];
            // The half step moves from a tile's corner to its centre: ix 2 and iz 3 lie 1.0 m and
            // 1.4 m from the origin.
            const engine::Vector3 centre =
                origin + engine::Vector3((ix + 0.5f) * Step, 0.0f, (iz + 0.5f) * Step);
            // A tile whose ray finds no lawn keeps this raster position and stays invalid.
            tile.Center = tile.GrassPosition = centre;
            engine::RaycastHit hit;
            const engine::Ray ray(centre + engine::Vector3(0, kBakeRayHeight, 0),
                                  engine::Vector3(0, -1, 0));
            // The nearest solid collider decides. Anything unmarked lying over the lawn makes the
            // tile invalid, even with marked ground beneath it.
            if (engine::Physics::Raycast(ray, hit, 2 * kBakeRayHeight, kGroundMask,
                                         engine::QueryTriggerInteraction::Ignore) &&
                hit.collider != nullptr && isLawn(*hit.collider)) {
                tile.Center = tile.GrassPosition = hit.point;
                tile.Normal = hit.normal;
                tile.Valid = true;
            }
        }
    }
    SetTiles(Size, std::move(tiles));
}

std::optional<int> GrassManager::TileAt(const engine::Vector3& point) const {
    // Only the position is subtracted, so the raster follows the world axes whatever the object's
    // rotation, and height plays no part. With a stride of 10, a local point at x 1.0 and z 0.5
    // gives row 2, column 1 and so index 21.
    const engine::Vector3 local = point - GetTransform().Position();
    const float fx = std::floor(local.x / Step);
    const float fz = std::floor(local.z / Step);
    // The test is done on floats and negated, so NaN and huge values are refused before they reach
    // the int casts below.
    if (!(fx >= 0 && fz >= 0 && fx < static_cast<float>(RowCount()) &&
          fz < static_cast<float>(RowStride()))) {
        return std::nullopt;
    }
    return static_cast<int>(fx) * RowStride() + static_cast<int>(fz);
}

std::vector<int> GrassManager::BlockAt(const engine::Vector3& point) const {
    std::vector<int> block;
    const std::optional<int> centre = TileAt(point);
    if (!centre) {
        return block;
    }
    // The stride can't be 0 here, because TileAt finds no tile on a raster without columns.
    const int stride = RowStride();
    const int cx = *centre / stride;
    const int cz = *centre % stride;
    // Row and column are clamped separately. With a stride of 10 and at least 4 rows, tile 20
    // gives 10, 11, 20, 21, 30 and 31. Plain index arithmetic would also take in 19, at the far
    // end of the row before.
    for (int ix = std::max(0, cx - 1); ix <= std::min(RowCount() - 1, cx + 1); ++ix) {
        for (int iz = std::max(0, cz - 1); iz <= std::min(stride - 1, cz + 1); ++iz) {
            block.push_back(ix * stride + iz);
        }
    }
    return block;
}

// --- GrassManager: life cycle ---

void GrassManager::Init(TargetProvider target, bool workLocation) {
    m_targetProvider = std::move(target);
    m_workLocation = workLocation;
    // Forgets the target of an earlier Init, so that the new provider is asked.
    m_target.Reset();
    Target();
    if (m_bakeAtInit) {
        BakeTiles();
    }
    EnsureMaterials();
    // Init may run again, and the flag keeps the lawn from registering twice.
    if (SceneComponentSaver* saver = Saver(); saver != nullptr && !m_registered) {
        saver->Register(this);
        m_registered = true;
    }
}

void GrassManager::RefuseRecord(const std::string& problem, bool keepCopy) {
    // IsDirty needs m_usable, so the new lawn that follows can mark itself dirty without being
    // written over the stored record.
    m_usable = false;
    if (SceneComponentSaver* saver = Saver(); saver != nullptr && keepCopy) {
        saver->KeepUnparsable(*this);
    }
    engine::Log::Error("Lawn record " + SaveKey() + " can't be used (" + problem +
                       "); it is kept as it is and a new lawn is shown");
    if (SaveLoadManager* saves = SaveLoadManager::Instance()) {
        saves->ReportDamagedSave();
    }
}

void GrassManager::Load() {
    // A refusal from an earlier load must not keep this one from being saved.
    m_usable = true;
    SceneComponentSaver* saver = Saver();
    const RecordLoad record = saver != nullptr ? saver->LoadRecord(*this) : RecordLoad{};
    // Tested before the empty text below. An unreadable record that also had no text would
    // otherwise pass for an absent one, and the new lawn could be saved in its place.
    if (record.status == RecordStatus::Unreadable) {
        RefuseRecord("it can't be read", false);
        NewLawn();
        return;
    }
    if (record.status == RecordStatus::Absent || record.text.empty()) {
        NewLawn();
        return;
    }
    const std::optional<engine::Json> json = ParseRecordText(record.text);
    if (!json) {
        RefuseRecord("it is not a JSON object", true);
        NewLawn();
        return;
    }
    // The tile count is passed in because states are stored by index and mean nothing on a raster
    // of another size.
    GrassRecordRead read = ReadGrassRecord(*json, m_tiles.size());
    switch (read.outcome) {
        case GrassRecordRead::Outcome::States:
            m_states = std::move(read.states);
            // Blockers may stand elsewhere than when the states were stored. The rescan clears
            // tiles that are now covered and turns uncovered ones bare.
            RescanAllTiles();
            return;
        case GrassRecordRead::Outcome::Damaged:
            RefuseRecord(read.problem, true);
            break;
        // An empty record is no damage: a new lawn follows, and it may be saved.
        case GrassRecordRead::Outcome::Empty:
            break;
    }
    NewLawn();
}

void GrassManager::Teardown() {
    StopRescan();
    if (SceneComponentSaver* saver = Saver(); saver != nullptr && m_registered) {
        saver->Unregister(this);
    }
    m_registered = false;
}

std::string GrassManager::Serialize() {
    return GrassStatesSaveModel(m_states).ToJson().dump();
}

engine::Transform* GrassManager::Target() {
    // The handle yields null once the object is gone, and the provider is then asked again. Until
    // then the cached target is used.
    if (engine::SceneObject* target = m_target.Get()) {
        return &target->GetTransform();
    }
    engine::Transform* found = m_targetProvider ? m_targetProvider() : nullptr;
    m_target.Reset(found != nullptr ? &found->Object() : nullptr);
    return found;
}

void GrassManager::Tick(float dt) {
    // The timer starts at 0, so the first Tick refreshes at once. It is set to the period, not
    // increased by it, so a long frame causes one refresh and no backlog.
    m_timer -= dt;
    if (m_timer > 0.0f) {
        return;
    }
    m_timer = kVisibilityPeriod;
    // RefreshVisibleGrass reads only m_target and never asks the provider, so the target has to be
    // renewed first.
    Target();
    RefreshVisibleGrass();
}

void GrassManager::EnsureMaterials() {
    // Fills only the gaps, so materials named in the scene data are kept.
    if (!GrassMaterial) {
        GrassMaterial = std::make_shared<engine::Material>("Grass");
        GrassMaterial->name = "GrassMaterial";
    }
    if (!OvergrownGrassMaterial) {
        OvergrownGrassMaterial = std::make_shared<engine::Material>("Grass");
        OvergrownGrassMaterial->name = "OvergrownGrassMaterial";
    }
}

void GrassManager::SetQuality(int level) {
    struct Quality {
        float sqrDistance;
        bool lowGrass;
    };
    // Distances are squared: 9, 49, 196 and 256 stand for 3, 7, 14 and 16 m. The index is the
    // quality level.
    static constexpr Quality kLevels[] = {
        {9, true}, {49, true}, {49, false}, {196, true}, {256, false}};
    if (level < 0 || level >= static_cast<int>(std::size(kLevels))) {
        return;
    }
    m_sqrDistanceToEnableGrass = kLevels[level].sqrDistance;
    EnsureMaterials();
    GrassMaterial->SetFloat(kMaxDrawDistanceProperty, m_sqrDistanceToEnableGrass);
    OvergrownGrassMaterial->SetFloat(kMaxDrawDistanceProperty, m_sqrDistanceToEnableGrass);
    // Shown and pooled instances were both made from the other grass resource, so neither can be
    // reused. Without the reset below, a player standing still would see no grass, as the refresh
    // skips an unchanged position.
    if (kLevels[level].lowGrass != m_useLowGrass) {
        m_useLowGrass = kLevels[level].lowGrass;
        DestroyAllInstances();
        m_lastCheckPosition.reset();
    }
}

// --- GrassManager: tile states ---

bool GrassManager::TryTrimGrass(const engine::Vector3& point) {
    bool trimmed = false;
    for (const int index : BlockAt(point)) {
        if (m_states[index] != GrassTileState::Overgrown) {
            continue;
        }
        // The state changes at once and the shrinking only follows it, so a save or a second trim
        // during the tween already sees normal grass.
        m_states[index] = GrassTileState::NormalGrass;
        if (engine::SceneObject* instance = InstanceAt(index)) {
            engine::TweenManager::Of(GetRuntime()).KillLinked(*instance);
            // The callback runs later, so it holds the material by shared pointer and the instance
            // by handle. An instance destroyed in the meantime is skipped.
            std::shared_ptr<engine::Material> material = GrassMaterial;
            engine::Handle<engine::SceneObject> handle(instance);
            engine::Tweens::Scale(instance->GetTransform(),
                                  engine::Vector3(kGrassWidth, kNormalHeight, kGrassWidth), 0.25f)
                .OnComplete([handle, material] {
                    // The overgrown material stays on until the height has gone from 14 to 7.
                    if (engine::SceneObject* target = handle.Get()) {
                        SetMaterial(*target, material);
                    }
                });
        }
        m_isDirty = true;
        trimmed = true;
    }
    return trimmed;
}

void GrassManager::Regrow(const engine::Vector3& point) {
    for (const int index : BlockAt(point)) {
        if (m_states[index] != GrassTileState::CanGrowUp) {
            continue;
        }
        m_states[index] = GrassTileState::NormalGrass;
        if (InstanceAt(index) == nullptr) {
            if (engine::SceneObject* instance = TakeGrassInstance()) {
                PlaceInstance(*instance, index, kNormalHeight, GrassMaterial);
                // PlaceInstance sets the full height. It is put back to 0 here so that the tween
                // can raise the grass from the ground.
                instance->GetTransform().SetLocalScale(
                    engine::Vector3(kGrassWidth, 0.0f, kGrassWidth));
                engine::Tweens::Scale(instance->GetTransform(),
                                      engine::Vector3(kGrassWidth, kNormalHeight, kGrassWidth),
                                      0.4f)
                    .SetEase(engine::Ease::OutSine);
                // The entry keeps the next refresh from putting a second instance on this tile.
                m_activeGrass[index] = engine::Handle<engine::SceneObject>(instance);
            }
        }
        m_isDirty = true;
    }
}

void GrassManager::NewLawn() {
    m_states.assign(m_tiles.size(), GrassTileState::InvalidTile);
    const std::uint8_t grown =
        m_workLocation ? GrassTileState::NormalGrass : GrassTileState::Overgrown;
    // The unsigned index is tested before it is decremented: three tiles run as 2, 1, 0, and an
    // empty lawn runs no step.
    for (std::size_t i = m_tiles.size(); i-- > 0;) {
        m_states[i] = m_tiles[i].Valid ? grown : GrassTileState::InvalidTile;
    }
    // Every valid tile was set as grown, including those under blockers. The rescan takes the
    // covered ones out again.
    RescanAllTiles();
    m_isDirty = true;
}

// Needs the blockers switched on, as otherwise every tile looks free. A covered tile loses its
// state, and once uncovered it comes back bare, not with its earlier grass. Other tiles keep their
// state.
void GrassManager::UpdateTileState(int index) {
    const GrassTileInfo& tile = m_tiles[index];
    if (!tile.Valid) {
        return;
    }
    // The capsule runs 0.4 m along the normal with a radius of 0.4 m, so it reaches about 0.8 m
    // above the ground. It is wider than the tile, whose half width is 0.2 m, so a blocker just
    // beside the tile counts too. Trigger colliders also block.
    const bool blocked = engine::Physics::CheckCapsule(
        tile.Center, tile.Center + tile.Normal * Step, Step, GrassModifier::kLayerMask,
        engine::QueryTriggerInteraction::Collide);
    std::uint8_t& state = m_states[index];
    if (state != GrassTileState::InvalidTile && blocked) {
        state = GrassTileState::InvalidTile;
        ReturnTileInstance(index);
    } else if (state == GrassTileState::InvalidTile && !blocked) {
        state = GrassTileState::CanGrowUp;
        ReturnTileInstance(index);
    }
}

void GrassManager::StopRescan() {
    if (m_asyncTileUpdate) {
        // A routine stopped midway never gets to its own DisableAll, so the blockers it switched
        // on are switched off here.
        StopRoutine(*m_asyncTileUpdate);
        m_asyncTileUpdate.reset();
        if (IsAlive()) {
            GrassModifier::DisableAll(GetRuntime());
        }
    }
}

void GrassManager::RescanAllTiles() {
    StopRescan();
    // Nothing makes or removes a blocker while the tiles are tested, so the blockers found once
    // are the ones switched on and off again (the scene is walked once instead of twice).
    std::vector<engine::Handle<GrassModifier>> blockers;
    // Held as handles because switching objects on and off can run component hooks. A blocker that
    // has gone by then is skipped.
    for (GrassModifier* modifier : GrassModifier::AllModifiers(GetRuntime())) {
        blockers.emplace_back(modifier);
    }
    for (const engine::Handle<GrassModifier>& blocker : blockers) {
        if (GrassModifier* modifier = blocker.Get()) {
            modifier->Object().SetActive(true);
        }
    }
    for (std::size_t i = m_tiles.size(); i-- > 0;) {
        UpdateTileState(static_cast<int>(i));
    }
    for (const engine::Handle<GrassModifier>& blocker : blockers) {
        if (GrassModifier* modifier = blocker.Get()) {
            modifier->Object().SetActive(false);
        }
    }
    m_isDirty = true;
}

void GrassManager::RescanTiles() {
    StopRescan();
    if (!IsActiveAndEnabled()) {
        // A routine can't run on an inactive object: the rescan happens at once.
        RescanAllTiles();
        return;
    }
    // The placeholder marks the rescan as running before the routine starts. The routine clears it
    // when it ends, so if it ended inside StartRoutine the id is not stored, and IsRescanning
    // doesn't stay true for a finished routine.
    m_asyncTileUpdate.emplace(0);
    const engine::RoutineId id = StartRoutine(UpdateTileInfoRoutine());
    if (m_asyncTileUpdate) {
        m_asyncTileUpdate = id;
    }
}

engine::Routine GrassManager::UpdateTileInfoRoutine() {
    using Clock = std::chrono::steady_clock;
    GrassModifier::EnableAll(GetRuntime());
    co_await engine::WaitEndOfFrame{};
    // Taken after the wait, so that time spent between frames doesn't count against the slice.
    Clock::time_point sliceStart = Clock::now();
    for (std::size_t i = m_tiles.size(); i-- > 0;) {
        UpdateTileState(static_cast<int>(i));
        // The clock is read after a tile, so each slice handles at least one however slow it is.
        // Other calls may change states between slices, and the blockers stay on until the last
        // tile is done.
        if (std::chrono::duration<double>(Clock::now() - sliceStart).count() >=
            kRescanSliceSeconds) {
            co_await engine::WaitEndOfFrame{};
            sliceStart = Clock::now();
        }
    }
    GrassModifier::DisableAll(GetRuntime());
    m_isDirty = true;
    m_asyncTileUpdate.reset();
}

int GrassManager::GrassWorkCount() const {
    int count = 0;
    for (const std::uint8_t state : m_states) {
        count += state == GrassTileState::CanGrowUp || state == GrassTileState::Overgrown;
    }
    return count;
}

void GrassManager::FinishAllGrass() {
    for (std::size_t i = 0; i < m_states.size(); ++i) {
        if (m_states[i] == GrassTileState::CanGrowUp || m_states[i] == GrassTileState::Overgrown) {
            m_states[i] = GrassTileState::NormalGrass;
            // The old instance may have the overgrown height and material. It goes back to the
            // pool, and the refresh below places a new one with the normal look where the tile is
            // in range.
            ReturnTileInstance(static_cast<int>(i));
        }
    }
    // Without this the refresh would return early for a player who hasn't moved.
    m_lastCheckPosition.reset();
    RefreshVisibleGrass();
    m_isDirty = true;
}

// --- GrassManager: grass instances ---

engine::SceneObject* GrassManager::InstanceAt(int tile) const {
    const auto found = m_activeGrass.find(tile);
    // An entry whose object has been destroyed counts as no instance, and callers then put a new
    // one in its place.
    return found != m_activeGrass.end() ? found->second.Get() : nullptr;
}

void GrassManager::RefreshVisibleGrass() {
    engine::Transform* target = m_target ? &m_target->GetTransform() : nullptr;
    if (target == nullptr) {
        return;
    }
    const engine::Vector3 position = target->Position();
    // Code that changes what should be shown without the player moving has to clear
    // m_lastCheckPosition, or the change waits for the next step.
    if (m_lastCheckPosition && *m_lastCheckPosition == position) {
        return;
    }
    m_lastCheckPosition = position;
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        const std::uint8_t state = m_states[i];
        const GrassTileInfo& tile = m_tiles[i];
        if (!tile.Valid ||
            (state != GrassTileState::NormalGrass && state != GrassTileState::Overgrown)) {
            continue;
        }
        const float dx = tile.Center.x - position.x;
        const float dz = tile.Center.z - position.z;
        const int index = static_cast<int>(i);
        engine::SceneObject* shown = InstanceAt(index);
        // Compares squared distances on the ground plane, so no root is needed. With a range of
        // 49, a tile 3 m and 6 m away gives 45 and is shown, while 5 m and 5 m give 50 and is not.
        if ((dx * dx + dz * dz) / m_sqrDistanceToEnableGrass <= 1.0f) {
            if (shown == nullptr) {
                if (engine::SceneObject* instance = TakeGrassInstance()) {
                    const bool overgrown = state == GrassTileState::Overgrown;
                    PlaceInstance(*instance, index, overgrown ? kOvergrownHeight : kNormalHeight,
                                  overgrown ? OvergrownGrassMaterial : GrassMaterial);
                    m_activeGrass[index] = engine::Handle<engine::SceneObject>(instance);
                }
            }
        } else if (shown != nullptr) {
            ReturnTileInstance(index);
        }
    }
}

void GrassManager::PlaceInstance(engine::SceneObject& instance, int index, float height,
                                 const std::shared_ptr<engine::Material>& material) {
    const GrassTileInfo& tile = m_tiles[index];
    const engine::Quaternion standing =
        engine::Quaternion::FromToRotation(engine::Vector3::Up(), tile.Normal);
    const float angle = static_cast<float>(engine::Random::Range(0, 360));
    engine::Transform& transform = instance.GetTransform();
    transform.SetPositionAndRotation(tile.GrassPosition,
                                     engine::Quaternion::AngleAxis(angle, tile.Normal) * standing);
    transform.SetLocalScale(engine::Vector3(kGrassWidth, height, kGrassWidth));
    SetMaterial(instance, material);
}

void GrassManager::SetMaterial(engine::SceneObject& instance,
                               const std::shared_ptr<engine::Material>& material) {
    if (auto* renderer = instance.GetComponent<engine::MeshRenderer>()) {
        renderer->SetSharedMaterial(material);
    }
}

engine::SceneObject* GrassManager::TakeGrassInstance() {
    // Pooled handles whose objects are gone are dropped on the way. A new object is made only when
    // no live one is left.
    while (!m_inactiveGrass.empty()) {
        engine::Handle<engine::SceneObject> pooled = m_inactiveGrass.back();
        m_inactiveGrass.pop_back();
        if (engine::SceneObject* instance = pooled.Get()) {
            instance->SetActive(true);
            return instance;
        }
    }
    const char* name = m_useLowGrass ? kLowGrassResource : kGrassResource;
    engine::SceneObject* instance = AssetManager::InstantiateWithReset(name, &GetTransform(), true);
    if (instance == nullptr) {
        // Without the art the lawn still keeps its instances, as bare objects.
        instance = AssetManager::CreateChildObject(name, &GetTransform());
    }
    instance->SetActive(true);
    return instance;
}

void GrassManager::ReturnGrassInstance(engine::SceneObject* instance) {
    if (instance == nullptr) {
        return;
    }
    // A trim or sowing tween still running must not reshape the instance after it is reused.
    engine::TweenManager::Of(GetRuntime()).KillLinked(*instance);
    instance->SetActive(false);
    m_inactiveGrass.emplace_back(instance);
}

void GrassManager::ReturnTileInstance(int index) {
    const auto found = m_activeGrass.find(index);
    if (found == m_activeGrass.end()) {
        return;
    }
    // The instance is read before the erase, which destroys the handle it comes from.
    engine::SceneObject* instance = found->second.Get();
    m_activeGrass.erase(found);
    ReturnGrassInstance(instance);
}

void GrassManager::DestroyAllInstances() {
    if (!IsAlive()) {
        return;
    }
    for (auto& [index, handle] : m_activeGrass) {
        if (engine::SceneObject* instance = handle.Get()) {
            GetRuntime().Destroy(instance);
        }
    }
    for (auto& handle : m_inactiveGrass) {
        if (engine::SceneObject* instance = handle.Get()) {
            GetRuntime().Destroy(instance);
        }
    }
    m_activeGrass.clear();
    m_inactiveGrass.clear();
}

void GrassManager::ReadFields(const engine::Json& fields) {
    const std::vector<float> size = JsonExtensions::GetFloatList(fields, "Size");
    // Fewer than two numbers leave Size as it was.
    Size = size.size() >= 2 ? engine::Vector2(size[0], size[1]) : Size;
    m_sqrDistanceToEnableGrass =
        JsonExtensions::GetFloat(fields, "_sqrDistanceToEnableGrass", m_sqrDistanceToEnableGrass);
    for (auto [key, material] : {std::pair{"GrassMaterial", &GrassMaterial},
                                 std::pair{"OvergrownGrassMaterial", &OvergrownGrassMaterial}}) {
        const std::string name = JsonExtensions::GetString(fields, key, "");
        if (!name.empty()) {
            *material = LoadSurfaceMaterial(name);
        }
    }
    const engine::Json& tiles = JsonExtensions::GetArray(fields, "_grassTiles");
    if (!tiles.is_array() || tiles.empty()) {
        // No tiles are listed, so only the wish to bake is noted here, and only for a raster of at
        // least one tile. Init casts the rays.
        m_bakeAtInit = Size.x >= 1 && Size.y >= 1;
        return;
    }
    std::vector<GrassTileInfo> read;
    read.reserve(tiles.size());
    for (const engine::Json& node : tiles) {
        GrassTileInfo tile;
        tile.Center = ReadVector(node, "center", {});
        // Left out, the grass stands on the tile centre. A tile without "valid" counts as off the
        // lawn.
        tile.GrassPosition = ReadVector(node, "grass_position", tile.Center);
        tile.Normal = ReadVector(node, "normal", engine::Vector3::Up());
        tile.Valid = JsonExtensions::GetBool(node, "valid", false);
        read.push_back(tile);
    }
    SetTiles(Size, std::move(read));
}

GrassManager* LevelGrassManager(const IEnvironmentManager* environment) {
    // The cast gives null both for a null environment and for one that doesn't implement
    // ILevelLawn.
    const auto* lawn = dynamic_cast<const ILevelLawn*>(environment);
    return lawn != nullptr ? lawn->LevelGrassManager() : nullptr;
}

void RegisterLawnComponents() {
    using engine::ComponentRegistry;
    // Scene data refers to components by these strings, so changing one cuts off the scenes that
    // use it.
    ComponentRegistry::Register<GrassManager>("GrassManager");
    ComponentRegistry::Register<GrassModifier>("GrassModifier");
    ComponentRegistry::Register<SceneMarker2>("SceneMarker2");
    ComponentRegistry::Register<OutsideSpaceManager>("OutsideSpaceManager");
}

bool GrassManager::IsLawnGround(const engine::SceneObject& object) const {
    // Tests the same marker as the bake, and only on the object itself, not on its parents.
    return object.GetComponent<SceneMarker2>() != nullptr;
}

}  // namespace game
