#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/Object.h"

namespace game {

// A scene object that can be parked in the object pool and handed out again. Implementers are
// components (engine::Trackable), so the pool holds them weakly.
class IPoolable {
public:
    virtual ~IPoolable() = default;
    virtual void OnReturnedToPool() = 0;
    virtual void OnTakenFromPool() = 0;
    virtual engine::Transform& GetTransform() = 0;
};

// Inactive scene objects kept for reuse, by resource name; the last returned is taken first.
class ObjectPoolController {
public:
    // Creates the pool root "ObjectsPoolRoot" at the scene root of the active scene.
    explicit ObjectPoolController(engine::Runtime& runtime);

    // The pooled object, activated, or nullptr when none is parked under the name.
    IPoolable* Take(const std::string& resourceName);
    // Parks the object under the name and deactivates it; with reparent it moves under the
    // pool root, keeping its world placement. An object already parked or already destroyed is
    // refused with a warning.
    void Return(const std::string& resourceName, IPoolable* poolable, bool reparent);
    // Destroys the objects parked under the pool root and forgets every entry.
    void Clear();

    engine::SceneObject* PoolRoot() const { return m_root.Get(); }

private:
    bool IsParked(const IPoolable* poolable) const;

    engine::Runtime& m_runtime;
    engine::Handle<engine::SceneObject> m_root;
    std::map<std::string, std::vector<engine::Handle<IPoolable>>> m_pools;
};

}  // namespace game
