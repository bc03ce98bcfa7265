#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/Handle.h"
#include "engine/JsonFwd.h"
#include "engine/ListenerList.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace engine {

class Component;
class Runtime;
class Scene;
class SceneObject;

// The destroy slot of an object or component that waits for no destroy.
inline constexpr std::uint32_t kNoDestroySlot = ~std::uint32_t{0};

// The pose of a scene object and its place in the hierarchy. Children are owned by their parent
// in sibling order; root objects are owned by their scene.
class Transform {
public:
    explicit Transform(SceneObject& owner) : m_owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Object() const { return m_owner; }

    // Hierarchy.
    Transform* Parent() const { return m_parent; }
    Transform& Root();
    std::size_t ChildCount() const { return m_children.size(); }
    Transform* GetChild(std::size_t index) const;
    // Moves this object under parent (nullptr: a root of the parent's scene, or of its own scene).
    // With worldPositionStays the world pose is kept, otherwise the local pose is.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    // Finds a descendant by a "/"-separated path of names, inactive ones included.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();

    // Local pose.
    const Vector3& LocalPosition() const { return m_localPosition; }
    const Quaternion& LocalRotation() const { return m_localRotation; }
    const Vector3& LocalScale() const { return m_localScale; }
    Vector3 LocalEulerAngles() const { return m_localRotation.EulerAngles(); }
    void SetLocalPosition(const Vector3& position) {
        m_localPosition = position;
        PoseChanged();
    }
    void SetLocalRotation(const Quaternion& rotation) {
        m_localRotation = rotation.Normalized();
        PoseChanged();
    }
    void SetLocalScale(const Vector3& scale) {
        m_localScale = scale;
        PoseChanged();
    }
    void SetLocalEulerAngles(const Vector3& euler) { SetLocalRotation(Quaternion::Euler(euler)); }

    // Counts every change of any transform's local pose or parent, so caches of world poses
    // (physics, navigation) can tell in O(1) that nothing moved since they last looked.
    static std::uint64_t PoseEpoch() { return s_poseEpoch; }

    // World pose.
    Vector3 Position() const;
    Quaternion Rotation() const;
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    Vector3 LossyScale() const;
    void SetPosition(const Vector3& position);
    void SetRotation(const Quaternion& rotation);
    void SetEulerAngles(const Vector3& euler) { SetRotation(Quaternion::Euler(euler)); }
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);

    Matrix4x4 LocalToWorldMatrix() const;
    Matrix4x4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }
    Vector3 TransformPoint(const Vector3& point) const;
    Vector3 InverseTransformPoint(const Vector3& point) const;
    Vector3 TransformDirection(const Vector3& direction) const { return Rotation() * direction; }
    Vector3 InverseTransformDirection(const Vector3& direction) const;
    Vector3 TransformVector(const Vector3& vector) const;

    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }

    void Translate(const Vector3& delta, bool worldSpace = false);
    void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
    void LookAt(const Vector3& target, const Vector3& up = Vector3::Up());

private:
    friend class SceneObject;
    friend class Runtime;
    friend class Scene;
    friend class Resources;

    static void PoseChanged() { ++s_poseEpoch; }
    static inline std::uint64_t s_poseEpoch = 0;

    SceneObject& m_owner;
    Transform* m_parent = nullptr;
    std::vector<std::unique_ptr<SceneObject>> m_children;
    Vector3 m_localPosition;
    Quaternion m_localRotation = Quaternion::Identity();
    Vector3 m_localScale = Vector3::One();
};

// Behaviour attached to a scene object. The object owns it; others keep Handle<T>.
class Component : public Trackable {
public:
    Component() = default;
    ~Component() override;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& Object() const { return *m_object; }
    Transform& GetTransform() const;
    Runtime& GetRuntime() const;
    const std::string& Name() const;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Timed routines run until they finish, are stopped, or this object is deactivated or
    // destroyed. The routine runs at once up to its first wait.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // Reads the fields given to this component by a scene or blueprint file.
    virtual void ReadFields(const Json& fields) { (void)fields; }

protected:
    // Called once, when the object is first active in a world.
    virtual void Awake() {}
    virtual void OnEnable() {}
    // Called once before the first update.
    virtual void Start() {}
    virtual void Update(float dt) { (void)dt; }
    virtual void LateUpdate(float dt) { (void)dt; }
    virtual void OnDisable() {}
    // Called at the end of the frame in which destruction was requested.
    virtual void OnDestroy() {}

private:
    friend class Runtime;
    friend class SceneObject;
    friend class Resources;

    // Kept small: a component's own fields follow these, and the update walks read both.
    SceneObject* m_object = nullptr;
    // Entries in the runtime's update and late-update walks while enabled and active (0: none).
    ListenerId m_updateEntry = 0;
    ListenerId m_lateUpdateEntry = 0;
    bool m_enabled : 1 = true;
    bool m_awake : 1 = false;
    bool m_started : 1 = false;
    bool m_startQueued : 1 = false;
    bool m_enabledHookRan : 1 = false;  // OnEnable ran without a matching OnDisable yet.
    bool m_destroyHookRan : 1 = false;
    bool m_freeQueued : 1 = false;  // Freed by the destroy pass now running.
    // Whether the component's class overrides Update / LateUpdate (set by AddComponent; a
    // component attached otherwise is assumed to).
    bool m_hasUpdate : 1 = true;
    bool m_hasLateUpdate : 1 = true;
    // The index of its entry in the runtime's list of requested destroys, or kNoDestroySlot.
    std::uint32_t m_destroySlot = kNoDestroySlot;
};

namespace detail {
// Names T's hooks from a class derived from T, where protected members of T can be named. The
// type of &Probe::Update says which class declared the Update that T uses.
template <class T>
struct HookProbe : T {
    static constexpr bool OverridesUpdate() {
        if constexpr (requires { &HookProbe::Update; }) {
            return !std::is_same_v<decltype(&HookProbe::Update), void (Component::*)(float)>;
        } else {
            return true;  // Not nameable (private or overloaded): assume it does.
        }
    }
    static constexpr bool OverridesLateUpdate() {
        if constexpr (requires { &HookProbe::LateUpdate; }) {
            return !std::is_same_v<decltype(&HookProbe::LateUpdate), void (Component::*)(float)>;
        } else {
            return true;
        }
    }
};
}  // namespace detail

// Whether the component class T overrides Update / LateUpdate. Only components that do are
// walked every frame. A final class can't be probed and counts as overriding both.
template <class T>
constexpr bool OverridesUpdate() {
    if constexpr (std::is_final_v<T>) {
        return true;
    } else {
        return detail::HookProbe<T>::OverridesUpdate();
    }
}
template <class T>
constexpr bool OverridesLateUpdate() {
    if constexpr (std::is_final_v<T>) {
        return true;
    } else {
        return detail::HookProbe<T>::OverridesLateUpdate();
    }
}

// A named object of a scene: active state, layer, transform and the components it owns.
class SceneObject final : public Trackable {
public:
    SceneObject(Runtime& runtime, std::string name);
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    Runtime& GetRuntime() const { return m_runtime; }
    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const { return m_activeInHierarchy && !IsDestroyed(); }
    void SetActive(bool active);

    int Layer() const { return m_layer; }
    // Layers are 0 to 31; anything else is refused with an error.
    void SetLayer(int layer);
    void SetLayerRecursively(int layer);

    // Root objects marked so are kept by single-mode scene loads.
    bool SurvivesLoads() const { return m_survivesLoads; }
    void SetSurvivesLoads(bool survives);

    Transform& GetTransform() { return m_transform; }
    const Transform& GetTransform() const { return m_transform; }
    SceneObject* Parent() const;
    Scene* GetScene() const;

    // True from the moment destruction was requested (for this object or an ancestor).
    bool IsDestroyed() const { return !IsAlive(); }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Component& base = *raw;
        base.m_hasUpdate = OverridesUpdate<T>();
        base.m_hasLateUpdate = OverridesLateUpdate<T>();
        AttachComponent(std::move(component));
        return raw;
    }

    // Components, also by interface. Destroyed components are never returned.
    template <class T>
    T* GetComponent() const {
        for (const auto& component : m_components) {
            if (component->IsAlive()) {
                if (auto* match = ComponentAs<T>(component.get())) {
                    return match;
                }
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> result;
        CollectComponents(result, false, true);
        return result;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) {
            return nullptr;
        }
        if (T* own = GetComponent<T>()) {
            return own;
        }
        for (const auto& child : m_transform.m_children) {
            if (child->IsAlive()) {
                if (T* found = child->template GetComponentInChildren<T>(includeInactive)) {
                    return found;
                }
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> result;
        CollectComponents(result, includeInactive, false);
        return result;
    }
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const SceneObject* object = this; object != nullptr; object = object->Parent()) {
            if (includeInactive || object->ActiveInHierarchy()) {
                if (T* found = object->GetComponent<T>()) {
                    return found;
                }
            }
        }
        return nullptr;
    }

    std::size_t ComponentCount() const { return m_components.size(); }

private:
    friend class Runtime;
    friend class Transform;
    friend class Scene;
    friend class SceneManager;
    friend class Resources;

    // The component as a T, or nullptr. A final component type has no subclasses, so the cast
    // succeeds exactly when the component is of that type: that is tested without walking the
    // class hierarchy.
    template <class T>
    static T* ComponentAs(Component* component) {
        if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>) {
            return typeid(*component) == typeid(T) ? static_cast<T*>(component) : nullptr;
        } else {
            return dynamic_cast<T*>(component);
        }
    }

    template <class T>
    void CollectComponents(std::vector<T*>& out, bool includeInactive, bool selfOnly) const {
        if (IsDestroyed() || (!selfOnly && !includeInactive && !ActiveInHierarchy())) {
            return;
        }
        for (const auto& component : m_components) {
            if (component->IsAlive()) {
                if (auto* match = ComponentAs<T>(component.get())) {
                    out.push_back(match);
                }
            }
        }
        if (selfOnly) {
            return;
        }
        for (const auto& child : m_transform.m_children) {
            child->CollectComponents(out, includeInactive, false);
        }
    }

    void AttachComponent(std::unique_ptr<Component> component);
    // Recomputes the inherited active state below this object and runs the enable and disable
    // hooks of components whose state changed.
    void RefreshActiveInHierarchy();
    void MarkDestroyedRecursively();

    Runtime& m_runtime;
    std::string m_name;
    Transform m_transform{*this};
    std::vector<std::unique_ptr<Component>> m_components;
    Scene* m_scene = nullptr;  // Set on root objects only.
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_inWorld = false;  // False while a blueprint is still being assembled.
    bool m_survivesLoads = false;
    bool m_destroyQueued = false;
    bool m_freeQueued = false;                     // Freed by the destroy pass now running.
    std::uint32_t m_destroySlot = kNoDestroySlot;  // As for components.
};

// Component members that need the complete SceneObject.
inline Transform& Component::GetTransform() const {
    return m_object->GetTransform();
}
inline Runtime& Component::GetRuntime() const {
    return m_object->GetRuntime();
}
inline const std::string& Component::Name() const {
    return m_object->Name();
}
inline bool Component::IsActiveAndEnabled() const {
    return m_enabled && IsAlive() && m_object->ActiveInHierarchy();
}
template <class T>
T* Component::GetComponent() const {
    return m_object->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_object->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return m_object->GetComponentInParent<T>(includeInactive);
}

}  // namespace engine
