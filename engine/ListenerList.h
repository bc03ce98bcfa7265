#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

// An ordered list of listeners (callbacks, weak handles, pointers, owned records) that may change
// while it is being walked.
//
// A walk visits the entries present when it started, in order (or in reverse), and never indexes
// past the end: an entry removed during a walk is not visited any more, one added during a walk
// is visited from the next walk on. Walks may nest (a listener may raise the list again). Entries
// are only marked while any walk runs; they are taken out, in one pass, when the outermost walk
// ends, or outside walks once removed entries outnumber the rest. A listener is therefore never
// destroyed while it runs.
//
// An entry that can read empty (a weak handle whose target died, an empty callback or pointer)
// is skipped by walks and taken out like a removed one.
//
// Entries are removed by the Connection returned by Connect (on its destruction), by id (Add,
// Remove), or by a predicate (RemoveIf). Ids are unique per list, start at 1 and grow.
//
// Predicates (RemoveIf, AnyOf, CountIf) run under the list's lock and must not use the list.
//
// Lock = NoLock: one thread. With a mutex, every operation may be called from any thread; a walk
// holds the lock only between visits, so listeners run unlocked and may use the list.

using ListenerId = std::uint64_t;

namespace detail {
// The side of a list that its connections see.
class ListenerSlots {
public:
    virtual ~ListenerSlots() = default;
    virtual void RemoveEntry(ListenerId id) = 0;
    virtual bool HoldsEntry(ListenerId id) const = 0;
};
}  // namespace detail

// Takes its entry out of its list when destroyed or disconnected. Outliving the list is harmless.
class [[nodiscard]] Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<detail::ListenerSlots> slots, ListenerId id)
        : m_slots(std::move(slots)), m_id(id) {}
    Connection(Connection&& other) noexcept
        : m_slots(std::move(other.m_slots)), m_id(std::exchange(other.m_id, 0)) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            Disconnect();
            m_slots = std::move(other.m_slots);
            m_id = std::exchange(other.m_id, 0);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Disconnect(); }

    void Disconnect() {
        if (auto slots = m_slots.lock()) {
            slots->RemoveEntry(m_id);
        }
        m_slots.reset();
        m_id = 0;
    }
    // True while the entry is in a list that still exists.
    bool Connected() const {
        auto slots = m_slots.lock();
        return slots != nullptr && slots->HoldsEntry(m_id);
    }

private:
    std::weak_ptr<detail::ListenerSlots> m_slots;
    ListenerId m_id = 0;
};

namespace detail {
// Storage whose elements never move when elements are appended: fixed-size blocks, so an
// element found by index is one shift and two loads away.
template <class Element>
class StableSegments {
public:
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    Element& operator[](std::size_t index) { return m_blocks[index >> kShift][index & kMask]; }
    const Element& operator[](std::size_t index) const {
        return m_blocks[index >> kShift][index & kMask];
    }
    void push_back(Element element) {
        if ((m_size >> kShift) == m_blocks.size()) {
            m_blocks.push_back(std::make_unique<Element[]>(std::size_t{1} << kShift));
        }
        (*this)[m_size] = std::move(element);
        ++m_size;
    }
    // Keeps the order of the elements left; frees the blocks no longer used.
    template <class Match>
    void EraseIf(Match&& match) {
        std::size_t write = 0;
        for (std::size_t read = 0; read < m_size; ++read) {
            if (!match((*this)[read])) {
                if (write != read) {
                    (*this)[write] = std::move((*this)[read]);
                }
                ++write;
            }
        }
        for (std::size_t i = write; i < m_size; ++i) {
            (*this)[i] = Element();
        }
        m_size = write;
        m_blocks.resize((m_size + kMask) >> kShift);
    }

private:
    static constexpr std::size_t kShift = 6;
    static constexpr std::size_t kMask = (std::size_t{1} << kShift) - 1;
    std::vector<std::unique_ptr<Element[]>> m_blocks;
    std::size_t m_size = 0;
};
}  // namespace detail

struct NoLock {
    void lock() {}
    void unlock() {}
};

// Whether an entry can still be visited: values that convert to bool must read true.
template <class T>
bool IsLiveListener(const T& value) {
    if constexpr (std::is_constructible_v<bool, const T&>) {
        return static_cast<bool>(value);
    } else {
        return true;
    }
}

template <class T, class Lock = NoLock>
class ListenerList {
public:
    ListenerList() = default;
    ListenerList(ListenerList&&) noexcept = default;
    ListenerList& operator=(ListenerList&&) noexcept = default;
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;
    ~ListenerList() {
        if (m_slots) {
            m_slots->Clear();
        }
    }

    // Appends the entry; it stays until the connection is disconnected or destroyed.
    Connection Connect(T value) {
        const ListenerId id = Add(std::move(value));
        return Connection(m_slots, id);
    }
    // Appends the entry for the life of the list, or until Remove(id) or RemoveIf takes it out.
    ListenerId Add(T value) { return Slots().Append(std::move(value)); }
    void Remove(ListenerId id) {
        if (m_slots) {
            m_slots->RemoveEntry(id);
        }
    }
    // Removes every entry for which match(entry) is true; returns how many.
    template <class Match>
    std::size_t RemoveIf(Match&& match) {
        return m_slots ? m_slots->RemoveMatching(match) : 0;
    }
    // Removes every entry.
    void Clear() {
        if (m_slots) {
            m_slots->Clear();
        }
    }

    // Calls visit(entry) for the live entries present now, first to last (ForEach) or last to
    // first (ForEachReverse).
    template <class Visit>
    void ForEach(Visit&& visit) {
        Walk(false, visit);
    }
    template <class Visit>
    void ForEachReverse(Visit&& visit) {
        Walk(true, visit);
    }

    // The live entry with this id, or nullptr. The pointer is valid until the list changes
    // outside a walk.
    T* Find(ListenerId id) { return m_slots ? m_slots->FindEntry(id) : nullptr; }
    template <class Match>
    bool AnyOf(Match&& match) const {
        return m_slots && m_slots->AnyMatching(match);
    }

    // Live entries, and those of them for which match(entry) is true.
    std::size_t Count() const {
        return CountIf([](const T&) { return true; });
    }
    template <class Match>
    std::size_t CountIf(Match&& match) const {
        return m_slots ? m_slots->CountMatching(match) : 0;
    }
    bool Empty() const { return Count() == 0; }
    // Entries held, including removed and dead ones not taken out yet.
    std::size_t SlotCount() const { return m_slots ? m_slots->SlotCount() : 0; }
    // Takes out removed and dead entries now, unless a walk is running.
    void Compact() {
        if (m_slots) {
            m_slots->CompactUnlessWalking();
        }
    }

private:
    class State : public detail::ListenerSlots {
    public:
        ListenerId Append(T value) {
            std::lock_guard lock(m_lock);
            const ListenerId id = m_nextId++;
            m_entries.push_back(Entry{id, std::optional<T>(std::move(value)), false});
            return id;
        }

        void RemoveEntry(ListenerId id) override {
            std::unique_lock lock(m_lock);
            Entry* entry = Locate(m_entries, id);
            if (entry == nullptr || entry->removed) {
                return;
            }
            MarkRemoved(*entry, lock);
            if (m_walks == 0 && m_removed * 2 > m_entries.size()) {
                CompactLocked(lock);
            }
        }

        bool HoldsEntry(ListenerId id) const override {
            std::lock_guard lock(m_lock);
            const Entry* entry = Locate(m_entries, id);
            return entry != nullptr && !entry->removed;
        }

        template <class Match>
        std::size_t RemoveMatching(Match& match) {
            std::unique_lock lock(m_lock);
            std::size_t count = 0;
            ++m_walks;  // Nothing is erased while matching.
            for (std::size_t i = 0; i < m_entries.size(); ++i) {
                Entry& entry = m_entries[i];
                if (!entry.removed && match(static_cast<const T&>(*entry.value))) {
                    entry.removed = true;
                    ++m_removed;
                    ++count;
                }
            }
            --m_walks;
            if (m_walks == 0 && count > 0) {
                CompactLocked(lock);
            }
            return count;
        }

        void Clear() {
            std::unique_lock lock(m_lock);
            for (std::size_t i = 0; i < m_entries.size(); ++i) {
                Entry& entry = m_entries[i];
                if (!entry.removed) {
                    entry.removed = true;
                    ++m_removed;
                }
            }
            if (m_walks == 0) {
                CompactLocked(lock);
            }
        }

        T* FindEntry(ListenerId id) {
            std::lock_guard lock(m_lock);
            Entry* entry = Locate(m_entries, id);
            return entry != nullptr && !entry->removed && IsLiveListener(*entry->value)
                       ? &*entry->value
                       : nullptr;
        }

        template <class Match>
        bool AnyMatching(Match& match) const {
            std::lock_guard lock(m_lock);
            for (std::size_t i = 0; i < m_entries.size(); ++i) {
                const Entry& entry = m_entries[i];
                if (IsVisitable(entry) && match(static_cast<const T&>(*entry.value))) {
                    return true;
                }
            }
            return false;
        }

        template <class Match>
        std::size_t CountMatching(Match& match) const {
            std::lock_guard lock(m_lock);
            std::size_t count = 0;
            for (std::size_t i = 0; i < m_entries.size(); ++i) {
                const Entry& entry = m_entries[i];
                count += IsVisitable(entry) && match(static_cast<const T&>(*entry.value)) ? 1 : 0;
            }
            return count;
        }

        std::size_t SlotCount() const {
            std::lock_guard lock(m_lock);
            return m_entries.size();
        }

        void CompactUnlessWalking() {
            std::unique_lock lock(m_lock);
            if (m_walks == 0) {
                CompactLocked(lock);
            }
        }

        // One walk. Entries don't move when others are appended, and nothing is erased while
        // m_walks > 0, so a visited entry stays put.
        template <class Visit>
        void Walk(bool reverse, Visit& visit) {
            std::size_t count = 0;
            {
                std::lock_guard lock(m_lock);
                ++m_walks;
                count = m_entries.size();
            }
            WalkEnd end{*this};
            for (std::size_t step = 0; step < count; ++step) {
                const std::size_t index = reverse ? count - 1 - step : step;
                T* value = nullptr;
                {
                    std::lock_guard lock(m_lock);
                    if (index >= m_entries.size()) {
                        continue;  // Defensive: entries are not erased during a walk.
                    }
                    Entry& entry = m_entries[index];
                    if (IsVisitable(entry)) {
                        value = &*entry.value;
                    } else {
                        m_sawDead = m_sawDead || !entry.removed;
                    }
                }
                if (value != nullptr) {
                    visit(*value);
                }
            }
        }

    private:
        struct Entry {
            ListenerId id = 0;
            std::optional<T> value;
            bool removed = true;
        };

        struct WalkEnd {
            explicit WalkEnd(State& walked) : state(walked) {}
            WalkEnd(const WalkEnd&) = delete;
            WalkEnd& operator=(const WalkEnd&) = delete;
            ~WalkEnd() {
                std::unique_lock lock(state.m_lock);
                if (--state.m_walks == 0 && (state.m_removed > 0 || state.m_sawDead)) {
                    state.CompactLocked(lock);
                }
            }
            State& state;
        };

        static void Drop(T value) { (void)value; }

        static bool IsVisitable(const Entry& entry) {
            return !entry.removed && entry.value.has_value() && IsLiveListener(*entry.value);
        }

        // Entries are in id order: appended with growing ids, and compaction keeps the order.
        template <class Entries>
        static auto Locate(Entries& entries, ListenerId id) -> decltype(&entries[0]) {
            std::size_t low = 0;
            std::size_t high = entries.size();
            while (low < high) {
                const std::size_t middle = low + (high - low) / 2;
                if (entries[middle].id < id) {
                    low = middle + 1;
                } else {
                    high = middle;
                }
            }
            return low < entries.size() && entries[low].id == id ? &entries[low] : nullptr;
        }

        // Outside walks the value goes at once; during one it waits: it may be running.
        void MarkRemoved(Entry& entry, std::unique_lock<Lock>& lock) {
            entry.removed = true;
            ++m_removed;
            if (m_walks == 0) {
                T value(std::move(*entry.value));
                entry.value.reset();
                ++m_walks;  // Its destructor may use the list; nothing is erased meanwhile.
                lock.unlock();
                Drop(std::move(value));
                lock.lock();
                --m_walks;
            }
        }

        // Destroys the values of removed and dead entries (their destructors may use the list,
        // which then only marks), then erases those entries.
        void CompactLocked(std::unique_lock<Lock>& lock) {
            std::vector<T> dropped;
            for (std::size_t i = 0; i < m_entries.size(); ++i) {
                Entry& entry = m_entries[i];
                if (!IsVisitable(entry) && entry.value.has_value()) {
                    dropped.push_back(std::move(*entry.value));
                    entry.value.reset();
                }
                if (!entry.removed && !entry.value.has_value()) {
                    entry.removed = true;
                    ++m_removed;
                }
            }
            m_entries.EraseIf([](const Entry& entry) { return entry.removed; });
            m_removed = 0;
            m_sawDead = false;
            if (!dropped.empty()) {
                ++m_walks;
                lock.unlock();
                dropped.clear();
                lock.lock();
                if (--m_walks == 0 && m_removed > 0) {
                    CompactLocked(lock);  // Entries removed by those destructors.
                }
            }
        }

        mutable Lock m_lock;
        detail::StableSegments<Entry> m_entries;
        ListenerId m_nextId = 1;
        std::size_t m_removed = 0;
        int m_walks = 0;
        bool m_sawDead = false;
    };

    State& Slots() {
        if (!m_slots) {
            m_slots = std::make_shared<State>();
        }
        return *m_slots;
    }

    template <class Visit>
    void Walk(bool reverse, Visit& visit) {
        if (!m_slots) {
            return;
        }
        // Kept alive for the walk even if a listener destroys the list's owner.
        std::shared_ptr<State> slots = m_slots;
        slots->Walk(reverse, visit);
    }

    std::shared_ptr<State> m_slots;
};

}  // namespace engine
