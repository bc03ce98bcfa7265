#pragma once

#include <cstddef>

#include "core/events/WeakListenerList.h"
#include "engine/Log.h"

namespace game {

// Something the level ticks once per gameplay frame. Implementers are engine::Trackable
// (components are), so the service can hold them weakly.
class IUpdatable {
public:
    virtual ~IUpdatable() = default;
    virtual void Tick(float dt) = 0;
};

// Ticks the level's updatable objects, the most recently registered first.
class LocalUpdateService {
public:
    // Appends the object unless it is already registered. One that can't be tracked (nullptr,
    // or not trackable) is refused with an error.
    void Register(IUpdatable* updatable) {
        if (!m_updatables.Add(updatable)) {
            engine::Log::Error("Updatable object is not trackable and can't be registered");
        }
    }
    // Removes the object; safe during a tick (also for objects not yet ticked in that walk).
    void Unregister(IUpdatable* updatable) { m_updatables.Remove(updatable); }
    // Ticks from the last registered to the first. Objects registered during the walk wait for
    // the next frame; destroyed objects are dropped.
    void Tick(float dt) {
        m_updatables.ForEachLastToFirst([dt](IUpdatable& updatable) { updatable.Tick(dt); });
    }
    void Clear() { m_updatables.Clear(); }

    std::size_t Count() const { return m_updatables.LiveCount(); }

private:
    WeakListenerList<IUpdatable> m_updatables;
};

}  // namespace game
