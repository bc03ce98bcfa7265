#pragma once

#include <any>
#include <optional>
#include <string>
#include <string_view>

#include "core/events/EventMessages.h"
#include "engine/Handle.h"
#include "engine/Json.h"
#include "engine/Object.h"

namespace game {

// A scene object, or a component on one, that a view names in its blueprint by a path below
// its own object ("." is the view's own object). Blueprint fields are read before the children
// exist, so the path is resolved on first use; code may also set the target directly.
template <class T>
class ViewRef {
public:
    void SetPath(std::string path) {
        m_path = std::move(path);
        m_cache.Reset();
    }
    void Set(T* target) {
        m_path.clear();
        m_cache.Reset(target);
    }
    // Reads the path from fields[name] when present.
    void Read(const engine::Json& fields, std::string_view name) {
        const auto it = fields.find(name);
        if (it != fields.end() && it->is_string()) {
            SetPath(it->template get<std::string>());
        }
    }

    T* Get(const engine::Component& owner) const {
        if (!m_cache && !m_path.empty()) {
            engine::Transform& own = owner.Object().GetTransform();
            engine::Transform* found = m_path == "." ? &own : own.Find(m_path);
            if (found != nullptr) {
                if constexpr (std::is_same_v<T, engine::SceneObject>) {
                    m_cache.Reset(&found->Object());
                } else {
                    m_cache.Reset(found->Object().template GetComponent<T>());
                }
            }
        }
        return m_cache.Get();
    }

private:
    std::string m_path;
    mutable engine::Handle<T> m_cache;
};

// Typed reads of view parameters; nothing when the key is missing or of another type.
std::optional<int> ParamInt(const ViewParameters* params, std::string_view key);
std::optional<std::string> ParamText(const ViewParameters* params, std::string_view key);

}  // namespace game
