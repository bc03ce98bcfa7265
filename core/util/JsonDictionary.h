#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace game {

// A map from text key to value that keeps the order in which keys were first added (a
// document's order when read from JSON). It offers the usual map operations; lookups go through
// an index, enumeration yields (key, value) pairs in order. Keys must not be changed through
// the iterators.
template <class T>
class JsonDictionary {
public:
    using key_type = std::string;
    using mapped_type = T;
    using value_type = std::pair<std::string, T>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void clear() {
        m_entries.clear();
        m_index.clear();
    }

    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

    iterator find(std::string_view key) {
        auto found = m_index.find(key);
        return found == m_index.end() ? end()
                                      : begin() + static_cast<std::ptrdiff_t>(found->second);
    }
    const_iterator find(std::string_view key) const {
        auto found = m_index.find(key);
        return found == m_index.end() ? end()
                                      : begin() + static_cast<std::ptrdiff_t>(found->second);
    }
    bool contains(std::string_view key) const { return m_index.find(key) != m_index.end(); }
    std::size_t count(std::string_view key) const { return contains(key) ? 1 : 0; }

    // Throws std::out_of_range for a missing key, as std::map does.
    T& at(std::string_view key) { return const_cast<T&>(std::as_const(*this).at(key)); }
    const T& at(std::string_view key) const {
        auto found = find(key);
        if (found == end()) {
            throw std::out_of_range("JsonDictionary: no key " + std::string(key));
        }
        return found->second;
    }

    // The value under key, added (default-constructed) at the end when missing.
    T& operator[](std::string_view key) { return try_emplace(key).first->second; }

    // Adds (key, value) at the end unless the key exists; the existing entry is returned then.
    template <class... Args>
    std::pair<iterator, bool> try_emplace(std::string_view key, Args&&... args) {
        if (auto found = find(key); found != end()) {
            return {found, false};
        }
        m_index.emplace(std::string(key), m_entries.size());
        m_entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                               std::forward_as_tuple(std::forward<Args>(args)...));
        return {std::prev(end()), true};
    }
    template <class Value>
    std::pair<iterator, bool> emplace(std::string_view key, Value&& value) {
        return try_emplace(key, std::forward<Value>(value));
    }
    std::pair<iterator, bool> insert(value_type entry) {
        return try_emplace(entry.first, std::move(entry.second));
    }
    template <class Value>
    std::pair<iterator, bool> insert_or_assign(std::string_view key, Value&& value) {
        auto result = try_emplace(key);
        result.first->second = std::forward<Value>(value);
        return result;
    }

    // Removes the key; later entries keep their order.
    std::size_t erase(std::string_view key) {
        auto found = m_index.find(key);
        if (found == m_index.end()) {
            return 0;
        }
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(found->second));
        m_index.clear();
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            m_index.emplace(m_entries[i].first, i);
        }
        return 1;
    }

    bool operator==(const JsonDictionary& other) const { return m_entries == other.m_entries; }

private:
    std::vector<value_type> m_entries;
    std::map<std::string, std::size_t, std::less<>> m_index;
};

}  // namespace game
