#include "core/LocalUpdateService.h"

#include <algorithm>

namespace game {

void LocalUpdateService::Register(IUpdatable* updatable) {
    if (updatable == nullptr) {
        return;
    }
    const bool known = std::any_of(m_updatables.begin(), m_updatables.end(),
                                   [&](const auto& entry) { return entry.Get() == updatable; });
    if (!known) {
        m_updatables.emplace_back(updatable);
    }
}

void LocalUpdateService::Unregister(IUpdatable* updatable) {
    // Every entry of that address: a gone object's entry may precede the live one built where
    // it was.
    for (auto& entry : m_updatables) {
        if (entry.SameAs(updatable) && entry.RawTarget() != nullptr) {
            // Cleared rather than erased, so a running walk keeps its indices.
            entry.Reset();
            m_holes = true;
        }
    }
    Compact();
}

void LocalUpdateService::Tick(float dt) {
    ++m_walks;
    const std::size_t count = m_updatables.size();
    for (std::size_t i = count; i-- > 0;) {
        if (i >= m_updatables.size()) {
            continue;  // Cleared during the walk.
        }
        if (IUpdatable* updatable = m_updatables[i].Get()) {
            updatable->Tick(dt);
        } else {
            m_holes = true;
        }
    }
    --m_walks;
    Compact();
}

void LocalUpdateService::Clear() {
    m_updatables.clear();
    m_holes = false;
}

std::size_t LocalUpdateService::Count() const {
    return static_cast<std::size_t>(std::count_if(m_updatables.begin(), m_updatables.end(),
                                                  [](const auto& entry) { return entry.Get(); }));
}

void LocalUpdateService::Compact() {
    if (m_walks != 0 || !m_holes) {
        return;
    }
    std::erase_if(m_updatables, [](const auto& entry) { return entry.Get() == nullptr; });
    m_holes = false;
}

}  // namespace game
