#pragma once

#include <cstddef>
#include <vector>

#include "engine/Handle.h"

namespace game {

// An ordered list of weakly held listeners, walked from the last to the first.
//
// Removing a listener empties its slot; empty slots and listeners that were destroyed are taken
// out of the list by the walk that passes them. While any walk of the list is running (walks may
// nest: a listener may dispatch again), slots are only skipped, never taken out, so the list
// never shrinks under a walk and no walk indexes past its end. A listener added during a walk is
// appended and is not visited by that walk.
template <class Listener>
class ListenerList {
public:
    // Appends the listener unless it is already in the list. Only trackable objects can be held;
    // returns false for anything else (and for nullptr).
    bool Add(Listener* listener) {
        if (listener == nullptr || Contains(listener)) {
            return listener != nullptr;
        }
        engine::Handle<Listener> handle(listener);
        if (handle.RawTarget() == nullptr) {
            return false;
        }
        m_slots.push_back(std::move(handle));
        return true;
    }

    // Empties every slot that holds the listener; the list keeps its length.
    void Remove(const Listener* listener) {
        for (auto& slot : m_slots) {
            if (listener != nullptr && slot.SameAs(listener)) {
                slot.Reset();
            }
        }
    }

    // Live listeners only: a destroyed one's slot may linger until a walk passes it, and a new
    // listener can be built at its address.
    bool Contains(const Listener* listener) const {
        for (const auto& slot : m_slots) {
            if (slot.Get() != nullptr && slot.SameAs(listener)) {
                return true;
            }
        }
        return false;
    }

    // Calls visit(listener) for every live listener, last first, over the slots present when the
    // walk started.
    template <class Visit>
    void ForEachLastToFirst(Visit&& visit) {
        WalkScope scope(m_walks);
        for (std::size_t i = m_slots.size(); i-- > 0;) {
            if (i >= m_slots.size()) {
                continue;  // Defensive: the list cannot shrink during a walk.
            }
            Listener* listener = m_slots[i].Get();
            if (listener == nullptr) {
                if (m_walks == 1) {
                    m_slots.erase(m_slots.begin() + static_cast<std::ptrdiff_t>(i));
                }
                continue;
            }
            visit(*listener);
        }
    }

    // Takes out empty slots and destroyed listeners, unless a walk is running.
    void Prune() {
        if (m_walks != 0) {
            return;
        }
        std::erase_if(m_slots, [](const engine::Handle<Listener>& slot) { return !slot; });
    }

    // Empties the list; during a walk the slots are only emptied, so the walk stops visiting.
    void Clear() {
        if (m_walks == 0) {
            m_slots.clear();
            return;
        }
        for (auto& slot : m_slots) {
            slot.Reset();
        }
    }

    // Slots, empty ones included.
    std::size_t SlotCount() const { return m_slots.size(); }
    // Live listeners.
    std::size_t LiveCount() const {
        std::size_t count = 0;
        for (const auto& slot : m_slots) {
            count += slot.Get() != nullptr ? 1 : 0;
        }
        return count;
    }

private:
    struct WalkScope {
        explicit WalkScope(int& walks) : walks(walks) { ++walks; }
        ~WalkScope() { --walks; }
        WalkScope(const WalkScope&) = delete;
        WalkScope& operator=(const WalkScope&) = delete;
        int& walks;
    };

    std::vector<engine::Handle<Listener>> m_slots;
    int m_walks = 0;
};

}  // namespace game
