/*
 * Parks scene objects under a resource name and hands them out again later. Return files a weak
 * handle in m_pools and Take pops the newest one whose object is still alive. The handles own
 * nothing: objects live in the scene, and Clear destroys those it finds under the pool root before
 * dropping the entries.
 */
#include "core/flow/ObjectPoolController.h"

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace game {

ObjectPoolController::ObjectPoolController(engine::Runtime& runtime)
    : m_runtime(runtime), m_root(runtime.CreateObject("ObjectsPoolRoot")) {}

IPoolable* ObjectPoolController::Take(const std::string& resourceName) {
    const auto pool = m_pools.find(resourceName);
    if (pool == m_pools.end()) {
        return nullptr;
    }
    // Entries whose object was destroyed meanwhile are skipped.
    while (!pool->second.empty()) {
        IPoolable* poolable = pool->second.back().Get();
        pool->second.pop_back();
        if (poolable != nullptr) {
            // The hook runs before activation, just as Return calls its hook before deactivation.
            poolable->OnTakenFromPool();
            poolable->GetTransform().Object().SetActive(true);
            return poolable;
        }
    }
    return nullptr;
}

bool ObjectPoolController::IsParked(const IPoolable* poolable) const {
    for (const auto& [name, entries] : m_pools) {
        for (const auto& entry : entries) {
            if (entry.Get() == poolable) {
                return true;
            }
        }
    }
    return false;
}

void ObjectPoolController::Return(const std::string& resourceName, IPoolable* poolable,
                                  bool reparent) {
    const engine::Handle<IPoolable> handle(poolable);
    // A non-null pointer with no raw target means the handle can't track the object. A null
    // pointer skips this branch and ends in the warning below.
    if (poolable != nullptr && handle.RawTarget() == nullptr) {
        engine::Log::Error("Pooled object is not trackable and can't be kept: " + resourceName);
        return;
    }
    if (!handle) {
        engine::Log::Warning("Can't return a destroyed object to the pool: " + resourceName);
        return;
    }
    // The search covers every name, so an object parked under one name is refused under another
    // too.
    if (IsParked(poolable)) {
        engine::Log::Warning("Object is already in the pool: " + resourceName);
        return;
    }
    m_pools[resourceName].push_back(handle);
    if (reparent && m_root) {
        poolable->GetTransform().SetParent(&m_root->GetTransform(), true);
    }
    poolable->OnReturnedToPool();
    poolable->GetTransform().Object().SetActive(false);
}

void ObjectPoolController::Clear() {
    if (engine::SceneObject* root = m_root.Get()) {
        engine::Transform& transform = root->GetTransform();
        // Counting down keeps the remaining indices valid even if a destroyed child leaves the
        // list at once.
        for (std::size_t i = transform.ChildCount(); i-- > 0;) {
            m_runtime.Destroy(&transform.GetChild(i)->Object());
        }
    }
    m_pools.clear();
}

}  // namespace game
