#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/Random.h"

namespace game {

// Items with float weights, drawn at random with probability proportional to their weight,
// optionally removing the drawn item so that repeated draws give distinct items.
template <class T>
class WeightedRandomCollection {
public:
    struct Entry {
        float Weight = 0.0f;
        float RunningTotal = 0.0f;  // Sum of the weights of this entry and all before it.
        T Item{};

        bool operator==(const Entry&) const = default;
    };

    // Draws from the process-wide random source.
    WeightedRandomCollection() : m_drawUnit([] { return engine::Random::Value(); }) {}
    // Draws from the given source, which must outlive the collection.
    explicit WeightedRandomCollection(engine::RandomSource& source)
        : m_drawUnit([&source] { return source.Value(); }) {}
    // Draws with a function giving a value in [0, 1].
    explicit WeightedRandomCollection(std::function<float()> drawUnit)
        : m_drawUnit(std::move(drawUnit)) {}

    void AddWeighted(T item, float weight) {
        m_total += weight;
        m_entries.push_back(Entry{weight, m_total, std::move(item)});
    }

    // One weighted draw: the first entry whose running total reaches Value() x Total.
    std::optional<T> Pick(bool remove) {
        const float r = m_drawUnit() * m_total;
        for (const Entry& entry : m_entries) {
            if (entry.RunningTotal >= r) {
                T item = entry.Item;
                if (remove) {
                    Remove(Entry(entry));
                }
                return item;
            }
        }
        return std::nullopt;
    }

    // count draws without removal, in draw order.
    std::vector<std::optional<T>> PickMany(int count) {
        std::vector<std::optional<T>> picks;
        for (int i = 0; i < count; ++i) {
            picks.push_back(Pick(false));
        }
        return picks;
    }

    std::size_t Count() const { return m_entries.size(); }
    bool IsReadOnly() const { return false; }
    float Total() const { return m_total; }

    // Appends the entry exactly as given; Total is not changed.
    void Add(Entry entry) { m_entries.push_back(std::move(entry)); }
    void Clear() {
        m_entries.clear();
        m_total = 0.0f;
    }
    bool Contains(const Entry& entry) const {
        return std::find(m_entries.begin(), m_entries.end(), entry) != m_entries.end();
    }
    // Copies the entries in order from startIndex on; nothing when they don't fit.
    void CopyTo(std::span<Entry> array, std::size_t startIndex) const {
        if (startIndex > array.size() || array.size() - startIndex < m_entries.size()) {
            return;
        }
        std::copy(m_entries.begin(), m_entries.end(), array.begin() + startIndex);
    }

    // Removes the first entry equal in all fields and recomputes the running totals.
    bool Remove(const Entry& entry) {
        auto found = std::find(m_entries.begin(), m_entries.end(), entry);
        if (found == m_entries.end()) {
            return false;
        }
        m_entries.erase(found);
        m_total = 0.0f;
        for (Entry& remaining : m_entries) {
            m_total += remaining.Weight;
            remaining.RunningTotal = m_total;
        }
        return true;
    }

    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

private:
    std::vector<Entry> m_entries;
    float m_total = 0.0f;
    std::function<float()> m_drawUnit;
};

}  // namespace game
