#pragma once

#include <cstddef>

#include "engine/Handle.h"
#include "engine/ListenerList.h"

namespace game {

// The game's listener lists: each listener at most once, held weakly (a destroyed listener is
// skipped and dropped), walked from the last added to the first, with the walk rules of
// engine::ListenerList.
template <class Listener>
class WeakListenerList {
public:
    // Appends the listener unless it is already in the list. Only trackable objects can be held;
    // returns false for anything else (and for nullptr).
    bool Add(Listener* listener) {
        if (listener == nullptr) {
            return false;
        }
        if (Contains(listener)) {
            return true;
        }
        engine::Handle<Listener> handle(listener);
        if (handle.RawTarget() == nullptr) {
            return false;
        }
        m_listeners.Add(std::move(handle));
        return true;
    }

    void Remove(const Listener* listener) {
        if (listener != nullptr) {
            m_listeners.RemoveIf([listener](const auto& held) { return held.SameAs(listener); });
        }
    }

    bool Contains(const Listener* listener) const {
        return m_listeners.AnyOf([listener](const auto& held) { return held.SameAs(listener); });
    }

    // Calls visit(listener) for every live listener present now, last first.
    template <class Visit>
    void ForEachLastToFirst(Visit&& visit) {
        m_listeners.ForEachReverse([&visit](const engine::Handle<Listener>& held) {
            if (Listener* listener = held.Get()) {
                visit(*listener);
            }
        });
    }

    // Takes out removed and destroyed listeners, unless a walk is running.
    void Prune() { m_listeners.Compact(); }
    void Clear() { m_listeners.Clear(); }

    // Entries held, removed and destroyed ones not taken out yet included.
    std::size_t SlotCount() const { return m_listeners.SlotCount(); }
    std::size_t LiveCount() const { return m_listeners.Count(); }

private:
    engine::ListenerList<engine::Handle<Listener>> m_listeners;
};

}  // namespace game
