#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// A list of callbacks raised together. Callbacks may add or remove callbacks while the signal is
// being raised: removed ones are not called any more, added ones are called from the next raise.
template <class... Args>
class Signal {
public:
    using Id = std::uint64_t;
    using Callback = std::function<void(Args...)>;

    // Ids start at 1; an empty callback is not added and gets 0.
    Id Add(Callback callback) {
        if (!callback) {
            return 0;
        }
        const Id id = m_nextId++;
        m_slots.push_back({id, std::make_shared<const Callback>(std::move(callback))});
        return id;
    }

    void Remove(Id id) {
        for (Slot& slot : m_slots) {
            if (slot.id == id) {
                slot.callback.reset();
            }
        }
        Compact();
    }

    void Clear() {
        for (Slot& slot : m_slots) {
            slot.callback.reset();
        }
        Compact();
    }

    bool Empty() const {
        for (const Slot& slot : m_slots) {
            if (slot.callback) {
                return false;
            }
        }
        return true;
    }

    void Raise(Args... args) {
        ++m_raising;
        const std::size_t count = m_slots.size();
        for (std::size_t i = 0; i < count && i < m_slots.size(); ++i) {
            // A copy of the pointer keeps the callback alive even if it removes itself.
            const std::shared_ptr<const Callback> callback = m_slots[i].callback;
            if (callback) {
                (*callback)(args...);
            }
        }
        --m_raising;
        Compact();
    }

private:
    struct Slot {
        Id id;
        std::shared_ptr<const Callback> callback;
    };

    void Compact() {
        if (m_raising > 0) {
            return;
        }
        std::erase_if(m_slots, [](const Slot& slot) { return !slot.callback; });
    }

    std::vector<Slot> m_slots;
    Id m_nextId = 1;
    int m_raising = 0;
};

}  // namespace engine
