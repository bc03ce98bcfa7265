/*
 * Implements the scene tree. Ownership runs downwards: a parent's transform holds its child
 * objects, a scene holds the roots, and each object holds its components. World poses are not
 * stored but worked out from local values by walking up the parents. The active state is the
 * opposite: each object caches it, and a change is pushed down the tree, telling the runtime about
 * the components on the way. Destruction first marks a whole subtree dead, and the memory is
 * released later by the destructors, which also clear entries the runtime still holds.
 */
#include "engine/Object.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Transform

Transform& Transform::Root() {
    Transform* node = this;
    while (node->m_parent != nullptr) {
        node = node->m_parent;
    }
    return *node;
}

// Returns null past the end. Dead children still count here, while Find skips them.
Transform* Transform::GetChild(std::size_t index) const {
    return index < m_children.size() ? &m_children[index]->m_transform : nullptr;
}

// The walk starts at this node, so a transform counts as a child of itself. SetParent relies on
// that to refuse both self-parenting and cycles with one test.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* node = this; node != nullptr; node = node->m_parent) {
        if (node == &ancestor) {
            return true;
        }
    }
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // A null parent is a no-op only for a root that already has a scene. A parentless object
    // without one carries on and is placed in the active scene below.
    if (parent == m_parent && (parent != nullptr || m_owner.m_scene != nullptr)) {
        return;
    }
    if (parent != nullptr && parent->IsChildOf(*this)) {
        Log::Error("Can't parent '" + m_owner.Name() + "' under itself or its own child");
        return;
    }
    if (m_owner.IsDestroyed() || (parent != nullptr && parent->m_owner.IsDestroyed())) {
        Log::Warning("Can't re-parent a destroyed object: " + m_owner.Name());
        return;
    }
    if (!m_owner.m_inWorld) {
        Log::Error("Can't re-parent an object that is not in a scene: " + m_owner.Name());
        return;
    }
    // The world pose and the scene are both found through m_parent, so they must be read before
    // Detach takes the object out of its old place.
    const Vector3 position = Position();
    const Quaternion rotation = Rotation();
    const Vector3 scale = LossyScale();
    Scene* scene = m_owner.GetScene();

    PoseChanged();
    // From here until the push_back, this local is the object's only owner, so every path below
    // has to hand it to a list.
    std::unique_ptr<SceneObject> self = m_owner.m_runtime.Detach(m_owner);
    if (parent != nullptr) {
        m_parent = parent;
        parent->m_children.push_back(std::move(self));
    } else {
        Scene* target = scene != nullptr ? scene : &m_owner.m_runtime.Scenes().ActiveScene();
        m_owner.m_scene = target;
        target->m_roots.push_back(std::move(self));
    }
    if (worldPositionStays) {
        SetPosition(position);
        SetRotation(rotation);
        // Local scale is world scale divided by the parent's, per axis: world 6 under a parent of
        // 2 gives 3. An axis where the parent is 0 can't be divided and takes the world value
        // unchanged.
        const Vector3 parentScale = m_parent != nullptr ? m_parent->LossyScale() : Vector3::One();
        auto divide = [](float value, float by) { return by != 0.0f ? value / by : value; };
        SetLocalScale(Vector3(divide(scale.x, parentScale.x), divide(scale.y, parentScale.y),
                              divide(scale.z, parentScale.z)));
    }
    // The new parent may differ in active state. This comes last because it can run hooks, which
    // then see the final parent and pose.
    m_owner.RefreshActiveInHierarchy();
}

// Walks one name per step: "a/b" looks for child "a", then for "b" below it. The first live match
// is taken with no backtracking, so a second sibling called "a" is not tried when the first has no
// "b". A trailing slash is harmless, since the rest is then empty and the loop ends.
Transform* Transform::Find(std::string_view path) const {
    const Transform* node = this;
    while (!path.empty() && node != nullptr) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const auto& child : node->m_children) {
            if (child->IsAlive() && child->Name() == name) {
                next = &child->m_transform;
                break;
            }
        }
        node = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    // The node is still this one only if the path was empty, which counts as not found.
    return const_cast<Transform*>(node == this ? nullptr : node);
}

namespace {
template <class List>
int IndexIn(const List& list, const SceneObject& object) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == &object) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The target is the index in the finished list, because the insert follows the erase. Moving A
// from 0 to 2 in A B C D leaves B C D, then gives B C A D. A negative source means IndexIn found
// nothing; past that check the list has at least one item, so the clamp bounds are valid.
template <class List>
void MoveTo(List& list, int from, int to) {
    if (from < 0) {
        return;
    }
    to = std::clamp(to, 0, static_cast<int>(list.size()) - 1);
    auto item = std::move(list[static_cast<std::size_t>(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(item));
}
}  // namespace

int Transform::GetSiblingIndex() const {
    if (m_parent != nullptr) {
        return IndexIn(m_parent->m_children, m_owner);
    }
    return m_owner.m_scene != nullptr ? IndexIn(m_owner.m_scene->m_roots, m_owner) : 0;
}

void Transform::SetSiblingIndex(int index) {
    if (m_parent != nullptr) {
        MoveTo(m_parent->m_children, GetSiblingIndex(), index);
    } else if (m_owner.m_scene != nullptr) {
        MoveTo(m_owner.m_scene->m_roots, GetSiblingIndex(), index);
    }
}

void Transform::SetAsLastSibling() {
    // Any index beyond the end works, as MoveTo clamps it to the last place.
    SetSiblingIndex(1 << 30);
}

// Only the parent's matrix is needed, since an object's own rotation and scale don't move its
// origin.
Vector3 Transform::Position() const {
    return m_parent != nullptr ? m_parent->LocalToWorldMatrix().MultiplyPoint(m_localPosition)
                               : m_localPosition;
}

Quaternion Transform::Rotation() const {
    return m_parent != nullptr ? m_parent->Rotation() * m_localRotation : m_localRotation;
}

// A plain per-axis product that ignores rotation, so under a rotated parent with uneven scale it
// only approximates what the matrix does.
Vector3 Transform::LossyScale() const {
    if (m_parent == nullptr) {
        return m_localScale;
    }
    return Vector3::Scale(m_parent->LossyScale(), m_localScale);
}

void Transform::SetPosition(const Vector3& position) {
    SetLocalPosition(m_parent != nullptr ? m_parent->InverseTransformPoint(position) : position);
}

void Transform::SetRotation(const Quaternion& rotation) {
    // World rotation is parent times local, so the parent's inverse goes on the left to solve for
    // local.
    SetLocalRotation(m_parent != nullptr ? Quaternion::Inverse(m_parent->Rotation()) * rotation
                                         : rotation);
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

// Rebuilt up to the root on every call, so the cost grows with depth. The local matrix stands on
// the right and is applied first.
Matrix4x4 Transform::LocalToWorldMatrix() const {
    const Matrix4x4 local = Matrix4x4::TRS(m_localPosition, m_localRotation, m_localScale);
    return m_parent != nullptr ? m_parent->LocalToWorldMatrix() * local : local;
}

Vector3 Transform::TransformPoint(const Vector3& point) const {
    return LocalToWorldMatrix().MultiplyPoint(point);
}

Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
    return WorldToLocalMatrix().MultiplyPoint(point);
}

// Undoes rotation only, so scale does not change the length, unlike TransformVector, which uses
// the full matrix.
Vector3 Transform::InverseTransformDirection(const Vector3& direction) const {
    return Quaternion::Inverse(Rotation()) * direction;
}

Vector3 Transform::TransformVector(const Vector3& vector) const {
    return LocalToWorldMatrix().MultiplyVector(vector);
}

void Transform::Translate(const Vector3& delta, bool worldSpace) {
    SetPosition(Position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vector3& eulerDegrees, bool worldSpace) {
    const Quaternion turn = Quaternion::Euler(eulerDegrees);
    if (worldSpace) {
        // Multiplying on the left turns about the world axes; on the right, as below, about the
        // object's own axes.
        SetRotation(turn * Rotation());
    } else {
        SetLocalRotation(m_localRotation * turn);  // Normalises and counts the change.
    }
}

void Transform::LookAt(const Vector3& target, const Vector3& up) {
    const Vector3 forward = target - Position();
    // A target at the object's own position gives no direction, so the rotation is kept.
    if (forward.SqrMagnitude() > 0.0f) {
        SetRotation(Quaternion::LookRotation(forward, up));
    }
}

// ---------------------------------------------------------------------------------------------
// SceneObject

SceneObject::SceneObject(Runtime& runtime, std::string name)
    : m_runtime(runtime), m_name(std::move(name)) {}

SceneObject::~SceneObject() {
    if (m_destroySlot != kNoDestroySlot) {
        m_runtime.ForgetPendingDestroy(*this);
    }
    // Children first, then the components, so no component outlives its object.
    m_transform.m_children.clear();
    // Must happen while the object is still intact, because a component's destructor reaches the
    // runtime through its m_object pointer.
    m_components.clear();
}

void SceneObject::SetActive(bool active) {
    if (m_activeSelf == active) {
        return;
    }
    m_activeSelf = active;
    RefreshActiveInHierarchy();
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("A layer must be from 0 to 31: " + std::to_string(layer));
        return;
    }
    if (m_layer == layer) {
        return;
    }
    m_layer = layer;
    physics_detail::LayerChanged(*this);  // Queries filter on the layer the world keeps.
}

void SceneObject::SetLayerRecursively(int layer) {
    SetLayer(layer);
    // Children are visited even when this object already had the layer, as theirs may differ.
    for (const auto& child : m_transform.m_children) {
        child->SetLayerRecursively(layer);
    }
}

void SceneObject::SetSurvivesLoads(bool survives) {
    SceneObject& root = m_transform.Root().m_owner;
    if (&root != this) {
        Log::Warning("Only root objects survive loads; marking the root of " + m_name);
    }
    root.m_survivesLoads = survives;
}

SceneObject* SceneObject::Parent() const {
    return m_transform.m_parent != nullptr ? &m_transform.m_parent->m_owner : nullptr;
}

// SetParent stores a scene only on objects without a parent, so the answer comes from the root. It
// can be null.
Scene* SceneObject::GetScene() const {
    const Transform& root = const_cast<Transform&>(m_transform).Root();
    return root.m_owner.m_scene;
}

// The component is linked and stored before activation, so hooks find it in place. The reference
// survives growth of the list because the component itself lives on the heap. On an inactive
// object nothing is reported now; RefreshActiveInHierarchy does it later.
void SceneObject::AttachComponent(std::unique_ptr<Component> component) {
    Component& ref = *component;
    ref.m_object = this;
    m_components.push_back(std::move(component));
    if (IsDestroyed()) {
        ref.MarkDead();  // Freed together with its object.
        return;
    }
    if (ActiveInHierarchy()) {
        m_runtime.OnComponentActivated(ref);
    }
}

// Works from the parent's cached flag, so parents must be refreshed before children. An unchanged
// result ends the walk, since nothing below can change through this object: a child switched off
// itself stays inactive when its parent wakes, and its subtree is skipped.
void SceneObject::RefreshActiveInHierarchy() {
    const SceneObject* parent = Parent();
    const bool active = m_inWorld && m_activeSelf && !IsDestroyed() &&
                        (parent == nullptr || parent->m_activeInHierarchy);
    if (active == m_activeInHierarchy) {
        return;
    }
    // Stored before any hook runs, so a nested call compares against the new state.
    m_activeInHierarchy = active;
    // Index walks: hooks may add components or children; new ones are handled as they attach.
    for (std::size_t i = 0; i < m_components.size(); ++i) {
        Component& component = *m_components[i];
        if (m_activeInHierarchy != active) {
            return;  // A hook changed this object's state again; that change finished the work.
        }
        if (active) {
            // Disabled components are passed too; m_enabled is not checked here.
            m_runtime.OnComponentActivated(component);
        } else {
            m_runtime.OnComponentDeactivated(component);
        }
    }
    // Also reached when the last component's hook changed the state again. Each child compares
    // with the current flag, so a repeated refresh does nothing.
    for (std::size_t i = 0; i < m_transform.m_children.size(); ++i) {
        m_transform.m_children[i]->RefreshActiveInHierarchy();
    }
}

// Only marks; nothing is freed, so pointers into the subtree stay valid for now. Components
// already dead are skipped and not forgotten twice.
void SceneObject::MarkDestroyedRecursively() {
    MarkDead();
    for (const auto& component : m_components) {
        if (component->IsAlive()) {
            component->MarkDead();
            m_runtime.ForgetComponent(*component);
        }
    }
    for (const auto& child : m_transform.m_children) {
        // Counts queued descendants only, not the object the call started on: destroying a parent
        // with one queued child adds 1.
        if (child->m_destroyQueued) {
            ++m_runtime.m_coveredDestroys;  // Its entry now waits for this subtree's.
        }
        child->MarkDestroyedRecursively();
    }
}

// ---------------------------------------------------------------------------------------------
// Component

Component::~Component() {
    if (m_object == nullptr) {
        return;  // Never attached.
    }
    // Normally left with the destroy hooks; a component freed any other way leaves here.
    if (m_updateEntry != 0 || m_lateUpdateEntry != 0) {
        m_object->GetRuntime().RemoveFromUpdates(*this);
    }
    if (m_destroySlot != kNoDestroySlot) {
        m_object->GetRuntime().ForgetPendingDestroy(*this);
    }
}

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) {
        return;
    }
    // Kept even if the object is inactive or dead. The runtime hears of it only when the component
    // is alive on an active object.
    m_enabled = enabled;
    if (!IsAlive() || m_object == nullptr || !m_object->ActiveInHierarchy()) {
        return;
    }
    if (enabled) {
        GetRuntime().OnComponentActivated(*this);
    } else {
        GetRuntime().OnComponentDeactivated(*this);
    }
}

RoutineId Component::StartRoutine(Routine routine) {
    // Passing this component as owner is what lets StopAllRoutines find the routine later.
    return GetRuntime().Routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
    GetRuntime().Routines().Stop(id);
}

void Component::StopAllRoutines() {
    GetRuntime().Routines().StopAllOf(this);
}

}  // namespace engine
