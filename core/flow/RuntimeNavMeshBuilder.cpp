/*
 * Keeps one navigation mesh registered while its builder is in use and rebuilds it from the
 * colliders in a box. Init, Register and OnTakenFromPool add m_data and remember the result in
 * m_instance, which the pool return and both destroy paths remove and reset. StartBuild waits,
 * then UpdateNavMesh gathers the sources, prepares the settings on first use and starts the
 * asynchronous update. Markups and volume boxes come from a service that belongs to the runtime,
 * not to the builder.
 */
#include "core/flow/RuntimeNavMeshBuilder.h"

#include <algorithm>
#include <utility>

#include "engine/Runtime.h"
#include "engine/physics/Physics.h"

namespace game {

using engine::NavMesh;
using engine::NavMeshBuildSource;

namespace {
// The markups and volume boxes every builder of one runtime shares.
struct SharedNavMeshSources {
    // An unset optional means not collected yet; an empty vector means collected with nothing
    // found. A scene without volumes is therefore searched once, not at every build.
    std::optional<std::vector<NavMeshBuildSource>> extraSources;
    std::optional<std::vector<engine::NavMeshBuildMarkup>> markups;
};
}  // namespace

namespace {

constexpr int DefaultArea = 3;
constexpr float VoxelSize = 0.25f;
constexpr int TileSize = 64;

engine::Vector3 Abs(const engine::Vector3& v) {
    return {engine::Mathf::Abs(v.x), engine::Mathf::Abs(v.y), engine::Mathf::Abs(v.z)};
}

}  // namespace

void RuntimeNavMeshBuilder::Init() {
    CachedTransform = &Component::GetTransform();
    m_instance = NavMesh::AddNavMeshData(m_data);
}

void RuntimeNavMeshBuilder::Register() {
    m_instance = NavMesh::AddNavMeshData(m_data);
}

void RuntimeNavMeshBuilder::Destroy() {
    NavMesh::RemoveNavMeshData(m_instance);
    // OnDestroy removes m_instance as well; the reset leaves it an empty instance instead of the
    // one already removed.
    m_instance = {};
    GetRuntime().Destroy(&Object());
}

void RuntimeNavMeshBuilder::OnReturnedToPool() {
    NavMesh::RemoveNavMeshData(m_instance);
    m_instance = {};
}

void RuntimeNavMeshBuilder::OnTakenFromPool() {
    m_instance = NavMesh::AddNavMeshData(m_data);
}

void RuntimeNavMeshBuilder::OnDestroy() {
    NavMesh::RemoveNavMeshData(m_instance);  // The data dies with the builder.
    m_instance = {};
}

void RuntimeNavMeshBuilder::StartBuild(const engine::Bounds& bounds, float delay) {
    StartRoutine(BuildNavMesh(bounds, delay));
}

// The box is taken by value because the coroutine runs on after StartBuild returns, when a
// reference to the caller's box could dangle.
engine::Routine RuntimeNavMeshBuilder::BuildNavMesh(engine::Bounds bounds, float delay) {
    // Sources are gathered after this wait, so the mesh reflects the colliders as they stand then,
    // not at the time of StartBuild.
    co_await engine::WaitSeconds{delay};
    // A named wait: g++ 12 destroys a lambda capture of a temporary awaited operand twice.
    engine::WaitUntil built{[operation = UpdateNavMesh(bounds)] { return operation.IsDone(); }};
    co_await std::move(built);
}

engine::NavMeshBuildOperation RuntimeNavMeshBuilder::UpdateNavMesh(const engine::Bounds& bounds) {
    CollectSources(bounds);
    // The settings are fetched once and kept for later builds. An agent type of -1 becomes 0, the
    // type CollectSources asks the modifiers about.
    if (!m_settingsMade) {
        m_settings = NavMesh::GetSettingsByIndex(1);
        if (m_settings.agentTypeID == -1) {
            m_settings.agentTypeID = 0;
        }
        m_settings.voxelSize = VoxelSize;
        m_settings.tileSize = TileSize;
        m_settingsMade = true;
    }
    return engine::NavMeshBuilder::UpdateNavMeshDataAsync(GetRuntime(), m_data, m_settings,
                                                          m_sources, bounds);
}

void RuntimeNavMeshBuilder::ResetSharedSources() {
    if (engine::ServiceRegistry* services = engine::ServiceRegistry::OfCurrentRuntime()) {
        services->Destroy<SharedNavMeshSources>();
    }
}

void RuntimeNavMeshBuilder::CollectSources(const engine::Bounds& bounds) {
    engine::Runtime& runtime = GetRuntime();
    auto& shared = runtime.Services().GetOrCreate<SharedNavMeshSources>();
    auto& markups = shared.markups;
    auto& extraSources = shared.extraSources;
    // The list is filtered with the LayerMask of the builder that collects first, and later
    // builders reuse it as it is.
    if (!markups) {
        markups.emplace();
        for (auto* modifier : runtime.FindObjectsOfType<engine::NavMeshModifier>()) {
            if (modifier->IsActiveAndEnabled() &&
                engine::Physics::LayerInMask(modifier->Object().Layer(), LayerMask) &&
                modifier->AffectsAgentType(0)) {
                markups->push_back({&modifier->Object(), modifier->overrideArea, modifier->area,
                                    modifier->ignoreFromBuild});
            }
        }
    }
    if (!extraSources) {
        extraSources.emplace();
        for (auto* volume : runtime.FindObjectsOfType<engine::NavMeshModifierVolume>()) {
            if (!volume->IsActiveAndEnabled()) {
                continue;
            }
            const engine::Transform& transform = volume->Object().GetTransform();
            NavMeshBuildSource source;
            source.shape = engine::NavMeshBuildSourceShape::ModifierBox;
            // The matrix carries position and rotation with a scale of one. The object's scale
            // goes into the size below; putting it in both would apply it twice.
            source.transform = engine::Matrix4x4::TRS(transform.TransformPoint(volume->center),
                                                      transform.Rotation(), engine::Vector3::One());
            // Abs keeps mirrored objects from giving negative extents: a size of (4, 2, 4) under a
            // scale of (-2, 1, 1) becomes (8, 2, 4).
            source.size = engine::Vector3::Scale(volume->size, Abs(transform.LossyScale()));
            source.area = volume->area;
            extraSources->push_back(std::move(source));
        }
    }
    m_sources.clear();
    engine::NavMeshBuilder::CollectSources(bounds, LayerMask, DefaultArea, *markups, m_sources);
    // Sources without a living component are kept, as there is nothing to test them by.
    std::erase_if(m_sources, [](const NavMeshBuildSource& source) {
        engine::Component* component = source.component.Get();
        if (component == nullptr) {
            return false;
        }
        const auto* collider = dynamic_cast<const engine::Collider*>(component);
        return component->Object().GetComponent<engine::NavMeshAgent>() != nullptr ||
               (collider != nullptr && collider->IsTrigger());
    });
    // The volume boxes join after the filter and are not tested against bounds here.
    m_sources.insert(m_sources.end(), extraSources->begin(), extraSources->end());
}

}  // namespace game
