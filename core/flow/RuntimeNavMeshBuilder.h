#pragma once

#include <optional>
#include <vector>

#include "core/flow/ObjectPoolController.h"
#include "engine/Object.h"
#include "engine/navigation/Navigation.h"

namespace game {

// Owns one navigation mesh and rebuilds it on the workers, after a delay, for a box of the world.
// The geometry is the colliders of LayerMask inside the box (triggers and objects that carry a
// navigation agent left out), the modifiers' area overrides, and the modifier volumes' boxes.
// Modifier markups and volume boxes are collected once and shared by every builder of the runtime
// until ResetSharedSources. There is no terrain in the platform layer, so no tree boxes are added.
class RuntimeNavMeshBuilder : public engine::Component, public IPoolable {
public:
    int LayerMask = -1;
    engine::Transform* CachedTransform = nullptr;

    // Keeps the own transform, makes empty data and adds it to the navigation system.
    void Init();
    // Adds the data to the navigation system again.
    void Register();
    // Removes the data from the navigation system and destroys the builder's object.
    void Destroy();

    void OnReturnedToPool() override;
    void OnTakenFromPool() override;
    // The pool's view of the builder's transform is the component's own, valid before Init too.
    using engine::Component::GetTransform;
    engine::Transform& GetTransform() override { return Component::GetTransform(); }

    // Waits delay seconds, then rebuilds the mesh for bounds.
    void StartBuild(const engine::Bounds& bounds, float delay);
    engine::NavMeshBuildOperation UpdateNavMesh(const engine::Bounds& bounds);

    // Drops the current runtime's shared markups and volume boxes: the next build collects them.
    static void ResetSharedSources();

    const engine::NavMeshData& Data() const { return m_data; }
    const std::vector<engine::NavMeshBuildSource>& Sources() const { return m_sources; }

protected:
    void OnDestroy() override;

private:
    engine::Routine BuildNavMesh(engine::Bounds bounds, float delay);
    void CollectSources(const engine::Bounds& bounds);

    bool m_settingsMade = false;
    engine::NavMeshBuildSettings m_settings;
    engine::NavMeshData m_data;
    engine::NavMeshDataInstance m_instance;
    std::vector<engine::NavMeshBuildSource> m_sources;
};

}  // namespace game
