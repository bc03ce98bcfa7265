#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wdeprecated-copy"
#pragma GCC diagnostic ignored "-Wclass-memaccess"
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {

namespace {

btVector3 ToBt(const Vector3& v) {
    return {v.x, v.y, v.z};
}
Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
Quaternion FromBt(const btQuaternion& q) {
    return Quaternion::FromXYZW(q.x(), q.y(), q.z(), q.w());
}
btTransform ToBt(const Vector3& position, const Quaternion& rotation) {
    return btTransform(ToBt(rotation), ToBt(position));
}

Vector3 AbsScale(const Vector3& scale) {
    return {Mathf::Abs(scale.x), Mathf::Abs(scale.y), Mathf::Abs(scale.z)};
}

const Vector3 kDefaultGravity{0.0f, -9.81f, 0.0f};

// The local pose of one level of a collider's transform chain, as last given to the world.
struct Pose {
    const Transform* parent = nullptr;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;

    static Pose Of(const Transform& t) {
        return {t.Parent(), t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
    }
    bool Same(const Transform& t) const {
        const Vector3& p = t.LocalPosition();
        const Quaternion& r = t.LocalRotation();
        const Vector3& s = t.LocalScale();
        return parent == t.Parent() && position.x == p.x && position.y == p.y &&
               position.z == p.z && rotation.x == r.x && rotation.y == r.y && rotation.z == r.z &&
               rotation.w == r.w && scale.x == s.x && scale.y == s.y && scale.z == s.z;
    }
};

// What a query lets through.
struct Filter {
    int layerMask = Physics::AllLayers;
    bool hitTriggers = true;
    const SceneObject* ignoreObject = nullptr;
};

bool HitsTriggers(QueryTriggerInteraction mode, bool globalRule) {
    switch (mode) {
        case QueryTriggerInteraction::Ignore:
            return false;
        case QueryTriggerInteraction::Collide:
            return true;
        case QueryTriggerInteraction::UseGlobal:
            break;
    }
    return globalRule;
}

}  // namespace

// The Bullet world of one runtime with one entry per registered collider, and the runtime's
// gravity and trigger rule.
class PhysicsWorld {
public:
    struct Entry {
        Collider* collider = nullptr;
        Handle<Rigidbody> body;
        std::unique_ptr<btCollisionShape> shape;
        std::vector<btScalar> meshVertices;
        std::vector<int> meshIndices;
        std::unique_ptr<btTriangleIndexVertexArray> meshArray;
        std::unique_ptr<btCollisionObject> object;
        std::vector<Pose> chain;
        std::uint32_t shapeVersion = 0;
        Vector3 builtScale;
        bool trigger = false;
        bool dynamic = false;
    };

    explicit PhysicsWorld(Runtime& runtime) : m_runtime(runtime) {
        m_world = std::make_unique<btDiscreteDynamicsWorld>(&m_dispatcher, &m_broadphase, &m_solver,
                                                            &m_configuration);
        m_world->setGravity(ToBt(m_gravity));
        m_hook = runtime.AddPhaseHook(FramePhase::PreUpdate, [this](float dt) { Step(dt); });
    }
    ~PhysicsWorld() {
        m_runtime.RemovePhaseHook(m_hook);
        for (auto& entry : m_entries) {
            RemoveObject(*entry);
        }
    }
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static PhysicsWorld* Find(const Runtime* runtime) {
        return runtime != nullptr ? runtime->FindPhysics() : nullptr;
    }
    // The current runtime's world, synchronised with its colliders; nullptr when it has none.
    static PhysicsWorld* ForQuery() {
        PhysicsWorld* world = Find(Runtime::Current());
        if (world != nullptr) {
            world->Sync();
        }
        return world;
    }

    static void Add(Collider& collider) {
        if (collider.m_registeredIn != nullptr) {
            return;
        }
        Runtime& runtime = collider.GetRuntime();
        PhysicsWorld& world = runtime.Physics();
        collider.m_registeredIn = &runtime;
        auto entry = std::make_unique<Entry>();
        entry->collider = &collider;
        world.Build(*entry);
        world.m_index[&collider] = world.m_entries.size();
        world.m_entries.push_back(std::move(entry));
    }

    static void Remove(Collider& collider) {
        const Runtime* key = collider.m_registeredIn;
        collider.m_registeredIn = nullptr;
        PhysicsWorld* world = Find(key);
        if (world == nullptr) {
            return;
        }
        auto it = world->m_index.find(&collider);
        if (it != world->m_index.end()) {
            const std::size_t index = it->second;
            world->m_index.erase(it);
            world->RemoveObject(*world->m_entries[index]);
            if (index + 1 != world->m_entries.size()) {
                world->m_entries[index] = std::move(world->m_entries.back());
                world->m_index[world->m_entries[index]->collider] = index;
            }
            world->m_entries.pop_back();
        }
    }

    void RefreshBodies(const SceneObject& object) {
        for (auto& entry : m_entries) {
            if (&entry->collider->Object() == &object) {
                Build(*entry);
            }
        }
    }

    Entry* EntryOf(const SceneObject& object) {
        for (auto& entry : m_entries) {
            if (&entry->collider->Object() == &object && entry->dynamic) {
                return entry.get();
            }
        }
        return nullptr;
    }

    // Brings every Bullet object up to date with its collider: shape, trigger flag and pose.
    // Skipped at once when no transform and no collider changed since the last pass.
    void Sync() {
        const std::uint64_t poseEpoch = Transform::PoseEpoch();
        const std::uint64_t colliderEpoch = Collider::ChangeEpoch();
        if (m_synced && poseEpoch == m_syncedPoseEpoch && colliderEpoch == m_syncedColliderEpoch) {
            return;
        }
        m_synced = true;
        m_syncedPoseEpoch = poseEpoch;
        m_syncedColliderEpoch = colliderEpoch;
        for (auto& entry : m_entries) {
            Collider& collider = *entry->collider;
            if (!collider.IsAlive()) {
                continue;  // Destroyed: filtered out of queries until its hooks remove it.
            }
            if (entry->shapeVersion != collider.ShapeVersion() ||
                entry->trigger != collider.IsTrigger()) {
                Build(*entry);
            } else if (!ChainUnchanged(*entry)) {
                if (!(AbsScale(collider.GetTransform().LossyScale()) == entry->builtScale)) {
                    Build(*entry);
                } else {
                    Place(*entry);
                }
            }
        }
        // Proxies inserted or moved one at a time leave the broadphase tree unbalanced, and a
        // query's cost grows with its depth. Once a quarter of the proxies were placed since the
        // last rebuild (a level's colliders all at once, say), the tree is rebuilt balanced.
        if (m_placedSinceRebuild > 0 && m_placedSinceRebuild * 4 >= m_entries.size()) {
            m_broadphase.optimize();
            m_placedSinceRebuild = 0;
        }
    }

    // Whether a query accepts the object behind a broadphase proxy.
    static bool Accepts(const btCollisionObject* object, const Filter& filter) {
        const auto* entry = static_cast<const Entry*>(object->getUserPointer());
        if (entry == nullptr) {
            return false;
        }
        const Collider& collider = *entry->collider;
        return collider.IsActiveAndEnabled() &&
               Physics::LayerInMask(collider.Object().Layer(), filter.layerMask) &&
               (filter.hitTriggers || !collider.IsTrigger()) &&
               &collider.Object() != filter.ignoreObject;
    }
    static Collider* ColliderOf(const btCollisionObject* object) {
        const auto* entry = static_cast<const Entry*>(object->getUserPointer());
        return entry != nullptr ? entry->collider : nullptr;
    }

    btDiscreteDynamicsWorld& World() { return *m_world; }
    std::size_t Count() const { return m_entries.size(); }

    const Vector3& Gravity() const { return m_gravity; }
    void SetGravity(const Vector3& gravity) { m_gravity = gravity; }
    bool QueriesHitTriggers() const { return m_queriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { m_queriesHitTriggers = hit; }
    bool HitsTriggers(QueryTriggerInteraction mode) const {
        return engine::HitsTriggers(mode, m_queriesHitTriggers);
    }

private:
    bool ChainUnchanged(const Entry& entry) const {
        std::size_t level = 0;
        for (const Transform* t = &entry.collider->GetTransform(); t != nullptr;
             t = t->Parent(), ++level) {
            if (level >= entry.chain.size() || !entry.chain[level].Same(*t)) {
                return false;
            }
        }
        return level == entry.chain.size();
    }
    static void CacheChain(Entry& entry) {
        entry.chain.clear();
        for (const Transform* t = &entry.collider->GetTransform(); t != nullptr; t = t->Parent()) {
            entry.chain.push_back(Pose::Of(*t));
        }
    }

    // Where the shape's centre is in the world.
    static btTransform ShapePose(const Collider& collider) {
        const Transform& t = collider.GetTransform();
        return ToBt(t.TransformPoint(collider.Center()), t.Rotation());
    }

    void Place(Entry& entry) {
        entry.object->setWorldTransform(ShapePose(*entry.collider));
        if (auto* body = btRigidBody::upcast(entry.object.get())) {
            body->setInterpolationWorldTransform(entry.object->getWorldTransform());
            body->activate(true);
        }
        m_world->updateSingleAabb(entry.object.get());
        CacheChain(entry);
        ++m_placedSinceRebuild;
    }

    void RemoveObject(Entry& entry) {
        if (!entry.object) {
            return;
        }
        if (auto* body = btRigidBody::upcast(entry.object.get())) {
            m_world->removeRigidBody(body);
        } else {
            m_world->removeCollisionObject(entry.object.get());
        }
        entry.object.reset();
    }

    std::unique_ptr<btCollisionShape> MakeShape(Entry& entry, const Vector3& scale) {
        const Collider& collider = *entry.collider;
        const float largest = Mathf::Max(scale.x, Mathf::Max(scale.y, scale.z));
        switch (collider.Shape()) {
            case ColliderShape::Box: {
                const auto& box = static_cast<const BoxCollider&>(collider);
                auto shape = std::make_unique<btBoxShape>(
                    ToBt(AbsScale(Vector3::Scale(box.Size(), scale)) * 0.5f));
                shape->setMargin(0.0f);  // The box is exactly as large as it says.
                return shape;
            }
            case ColliderShape::Sphere: {
                const auto& sphere = static_cast<const SphereCollider&>(collider);
                return std::make_unique<btSphereShape>(sphere.Radius() * largest);
            }
            case ColliderShape::Capsule: {
                if (const auto* controller = dynamic_cast<const CharacterController*>(&collider)) {
                    const float radius = controller->Radius() * Mathf::Max(scale.x, scale.z);
                    const float height = Mathf::Max(controller->Height() * scale.y, 2 * radius);
                    return std::make_unique<btCapsuleShape>(radius, height - 2 * radius);
                }
                const auto& capsule = static_cast<const CapsuleCollider&>(collider);
                const int axis = capsule.Direction();
                const float axisScale = axis == 0 ? scale.x : (axis == 1 ? scale.y : scale.z);
                const float otherScale = axis == 0   ? Mathf::Max(scale.y, scale.z)
                                         : axis == 1 ? Mathf::Max(scale.x, scale.z)
                                                     : Mathf::Max(scale.x, scale.y);
                const float radius = capsule.Radius() * otherScale;
                const float cylinder =
                    Mathf::Max(capsule.Height() * axisScale, 2 * radius) - 2 * radius;
                if (axis == 0) {
                    return std::make_unique<btCapsuleShapeX>(radius, cylinder);
                }
                if (axis == 2) {
                    return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
                }
                return std::make_unique<btCapsuleShape>(radius, cylinder);
            }
            case ColliderShape::Mesh: {
                const auto& mesh = static_cast<const MeshCollider&>(collider);
                if (mesh.Triangles().empty()) {
                    return nullptr;
                }
                entry.meshVertices.clear();
                for (const Vector3& v : mesh.Vertices()) {
                    const Vector3 scaled = Vector3::Scale(v - collider.Center(), scale);
                    entry.meshVertices.insert(entry.meshVertices.end(),
                                              {scaled.x, scaled.y, scaled.z});
                }
                entry.meshIndices = mesh.Triangles();
                entry.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                    static_cast<int>(entry.meshIndices.size() / 3), entry.meshIndices.data(),
                    static_cast<int>(3 * sizeof(int)),
                    static_cast<int>(entry.meshVertices.size() / 3), entry.meshVertices.data(),
                    static_cast<int>(3 * sizeof(btScalar)));
                return std::make_unique<btBvhTriangleMeshShape>(entry.meshArray.get(), true);
            }
        }
        return nullptr;
    }

    // (Re)creates the Bullet object of an entry from its collider and the body on its object.
    void Build(Entry& entry) {
        RemoveObject(entry);
        ++m_placedSinceRebuild;
        Collider& collider = *entry.collider;
        entry.shapeVersion = collider.ShapeVersion();
        entry.trigger = collider.IsTrigger();
        entry.builtScale = AbsScale(collider.GetTransform().LossyScale());
        // Mesh vertices are stored relative to the centre so that one pose serves every shape.
        entry.shape = MakeShape(entry, collider.Shape() == ColliderShape::Mesh
                                           ? collider.GetTransform().LossyScale()
                                           : entry.builtScale);
        CacheChain(entry);
        if (!entry.shape) {
            entry.dynamic = false;
            return;
        }
        auto* rigidbody = collider.Object().GetComponent<Rigidbody>();
        const bool usesBody = rigidbody != nullptr && rigidbody->IsActiveAndEnabled() &&
                              collider.Shape() != ColliderShape::Mesh && !collider.IsTrigger() &&
                              dynamic_cast<CharacterController*>(&collider) == nullptr &&
                              EntryOfOtherBody(collider) == nullptr;
        entry.body = usesBody ? rigidbody : nullptr;
        entry.dynamic = usesBody && !rigidbody->IsKinematic() && rigidbody->Mass() > 0.0f;
        const btTransform pose = ShapePose(collider);
        if (usesBody) {
            const float mass = entry.dynamic ? rigidbody->Mass() : 0.0f;
            btVector3 inertia(0, 0, 0);
            if (entry.dynamic) {
                entry.shape->calculateLocalInertia(mass, inertia);
            }
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, entry.shape.get(),
                                                          inertia);
            info.m_startWorldTransform = pose;
            auto body = std::make_unique<btRigidBody>(info);
            if (!entry.dynamic) {
                body->setCollisionFlags(body->getCollisionFlags() |
                                        btCollisionObject::CF_KINEMATIC_OBJECT);
                body->setActivationState(DISABLE_DEACTIVATION);
            }
            body->setUserPointer(&entry);
            m_world->addRigidBody(body.get());
            if (entry.dynamic && !rigidbody->UseGravity()) {
                body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
                body->setGravity(btVector3(0, 0, 0));
            }
            entry.object = std::move(body);
        } else {
            entry.object = std::make_unique<btCollisionObject>();
            entry.object->setCollisionShape(entry.shape.get());
            entry.object->setWorldTransform(pose);
            if (entry.trigger) {
                entry.object->setCollisionFlags(entry.object->getCollisionFlags() |
                                                btCollisionObject::CF_NO_CONTACT_RESPONSE);
            }
            entry.object->setUserPointer(&entry);
            m_world->addCollisionObject(entry.object.get());
        }
    }

    // A body drives only the first of its object's colliders.
    const Entry* EntryOfOtherBody(const Collider& collider) const {
        for (const auto& entry : m_entries) {
            if (entry->collider != &collider && &entry->collider->Object() == &collider.Object() &&
                entry->body) {
                return entry.get();
            }
        }
        return nullptr;
    }

    void Step(float dt) {
        if (dt <= 0.0f) {
            return;
        }
        const bool anyDynamic = std::any_of(m_entries.begin(), m_entries.end(),
                                            [](const auto& entry) { return entry->dynamic; });
        if (!anyDynamic) {
            return;
        }
        Sync();
        m_world->setGravity(ToBt(m_gravity));
        m_world->stepSimulation(dt, 8, 1.0f / 60.0f);
        for (auto& entry : m_entries) {
            if (!entry->dynamic || !entry->collider->IsActiveAndEnabled()) {
                continue;
            }
            const btTransform& pose = entry->object->getWorldTransform();
            const Quaternion rotation = FromBt(pose.getRotation());
            Transform& transform = entry->collider->GetTransform();
            const Vector3 offset =
                rotation * Vector3::Scale(entry->collider->Center(), transform.LossyScale());
            transform.SetPositionAndRotation(FromBt(pose.getOrigin()) - offset, rotation);
            CacheChain(*entry);
        }
    }

    Runtime& m_runtime;
    btDefaultCollisionConfiguration m_configuration;
    btCollisionDispatcher m_dispatcher{&m_configuration};
    btDbvtBroadphase m_broadphase;
    btSequentialImpulseConstraintSolver m_solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_world;
    std::vector<std::unique_ptr<Entry>> m_entries;
    bool m_synced = false;
    std::size_t m_placedSinceRebuild = 0;  // Proxies inserted or moved since the tree was rebuilt.
    std::uint64_t m_syncedPoseEpoch = 0;
    std::uint64_t m_syncedColliderEpoch = 0;
    std::unordered_map<const Collider*, std::size_t> m_index;
    Runtime::HookId m_hook = 0;
    Vector3 m_gravity = kDefaultGravity;
    bool m_queriesHitTriggers = true;
};

PhysicsWorld& Runtime::Physics() {
    if (!m_physics) {
        m_physics.reset(new PhysicsWorld(*this));
    }
    return *m_physics;
}

void Runtime::WorldDeleter::operator()(PhysicsWorld* world) const {
    delete world;
}

namespace {

// Bullet's triangle-ray flags for the faces a ray may hit.
unsigned int RayFlags(MeshFaces faces) {
    return faces == MeshFaces::Both ? 0u : btTriangleRaycastCallback::kF_FilterBackfaces;
}

// Bullet's convex ray test converges to within millimetres short of a box's face. A box is hit
// exactly by intersecting the ray with its three slabs in the box's own frame; the result is
// left as Bullet found it when the ray starts inside the box or only grazes it.
void RefineBoxHit(const btVector3& from, const btVector3& to,
                  btCollisionWorld::LocalRayResult& result, bool& normalInWorldSpace) {
    const btCollisionObject* object = result.m_collisionObject;
    if (object->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) {
        return;
    }
    const auto* box = static_cast<const btBoxShape*>(object->getCollisionShape());
    const btVector3 half = box->getHalfExtentsWithMargin();
    const btTransform inverse = object->getWorldTransform().inverse();
    const btVector3 start = inverse * from;
    const btVector3 delta = inverse * to - start;
    btScalar enter = 0;
    btScalar exit = 1;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (btFabs(delta[i]) < SIMD_EPSILON) {
            if (btFabs(start[i]) > half[i]) {
                return;
            }
            continue;
        }
        btScalar nearT = (-half[i] - start[i]) / delta[i];
        btScalar farT = (half[i] - start[i]) / delta[i];
        if (nearT > farT) {
            std::swap(nearT, farT);
        }
        if (nearT > enter) {
            enter = nearT;
            axis = i;
        }
        exit = std::min(exit, farT);
    }
    if (axis < 0 || enter > exit) {
        return;
    }
    btVector3 normal(0, 0, 0);
    normal[axis] = delta[axis] > 0 ? btScalar(-1) : btScalar(1);
    result.m_hitFraction = enter;
    result.m_hitNormalLocal = normal;
    normalInWorldSpace = false;
}

struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    ClosestRay(const btVector3& from, const btVector3& to, Filter accepts,
               MeshFaces faces = MeshFaces::Front)
        : ClosestRayResultCallback(from, to), filter(accepts) {
        m_flags = RayFlags(faces);
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return PhysicsWorld::Accepts(static_cast<btCollisionObject*>(proxy->m_clientObject),
                                     filter);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
        RefineBoxHit(m_rayFromWorld, m_rayToWorld, result, normalInWorldSpace);
        if (result.m_hitFraction >= m_closestHitFraction) {
            return m_closestHitFraction;  // The refined hit lies behind one already found.
        }
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    Filter filter;
};

// Every hit of the ray, nearest per collider.
struct AllRays : btCollisionWorld::RayResultCallback {
    AllRays(const btVector3& rayFrom, const btVector3& rayTo, Filter accepts, MeshFaces faces)
        : from(rayFrom), to(rayTo), filter(accepts) {
        m_flags = RayFlags(faces);
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return PhysicsWorld::Accepts(static_cast<btCollisionObject*>(proxy->m_clientObject),
                                     filter);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
        RefineBoxHit(from, to, result, normalInWorldSpace);
        const btCollisionObject* object = result.m_collisionObject;
        btVector3 normal = normalInWorldSpace
                               ? result.m_hitNormalLocal
                               : object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        auto& hit = nearest[object];
        if (hit.object == nullptr || result.m_hitFraction < hit.fraction) {
            hit = {object, result.m_hitFraction, normal};
        }
        return m_closestHitFraction;  // Keep looking along the whole ray.
    }
    struct Hit {
        const btCollisionObject* object = nullptr;
        btScalar fraction = 1;
        btVector3 normal;
    };
    btVector3 from;
    btVector3 to;
    Filter filter;
    std::unordered_map<const btCollisionObject*, Hit> nearest;
};

struct Overlaps : btCollisionWorld::ContactResultCallback {
    Overlaps(const btCollisionObject* queried, Filter accepts, bool onlyFirst)
        : query(queried), filter(accepts), firstOnly(onlyFirst) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return !(firstOnly && !found.empty()) &&
               PhysicsWorld::Accepts(static_cast<btCollisionObject*>(proxy->m_clientObject),
                                     filter);
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        if (point.getDistance() >= -Physics::OverlapTolerance) {
            return 0;  // Touching, or a contact predicted just outside.
        }
        const btCollisionObject* other =
            a->getCollisionObject() == query ? b->getCollisionObject() : a->getCollisionObject();
        Collider* collider = PhysicsWorld::ColliderOf(other);
        if (collider != nullptr && std::find(found.begin(), found.end(), collider) == found.end()) {
            found.push_back(collider);
        }
        return 0;
    }
    const btCollisionObject* query;
    Filter filter;
    bool firstOnly;
    std::vector<Collider*> found;
};

struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
    Sweep(const btVector3& from, const btVector3& to, Filter accepts)
        : ClosestConvexResultCallback(from, to), filter(accepts), direction((to - from)) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return PhysicsWorld::Accepts(static_cast<btCollisionObject*>(proxy->m_clientObject),
                                     filter);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool normalInWorldSpace) override {
        const btVector3 normal = normalInWorldSpace
                                     ? result.m_hitNormalLocal
                                     : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                           result.m_hitNormalLocal;
        if (normal.dot(direction) >= 0) {
            return m_closestHitFraction;  // A surface the motion leaves does not stop it.
        }
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    Filter filter;
    btVector3 direction;
};

std::vector<Collider*> OverlapShape(btConvexShape& shape, const btTransform& pose, int layerMask,
                                    QueryTriggerInteraction triggers, bool firstOnly) {
    PhysicsWorld* world = PhysicsWorld::ForQuery();
    if (world == nullptr) {
        return {};
    }
    btCollisionObject query;
    query.setCollisionShape(&shape);
    query.setWorldTransform(pose);
    Overlaps callback(&query, {layerMask, world->HitsTriggers(triggers), nullptr}, firstOnly);
    world->World().contactTest(&query, callback);
    return callback.found;
}

std::vector<Collider*> OverlapBoxShape(const Vector3& center, const Vector3& halfExtents,
                                       const Quaternion& orientation, int layerMask,
                                       QueryTriggerInteraction triggers, bool firstOnly) {
    btBoxShape box(ToBt(AbsScale(halfExtents)));
    box.setMargin(0.0f);
    return OverlapShape(box, ToBt(center, orientation), layerMask, triggers, firstOnly);
}

std::vector<Collider*> OverlapCapsuleShape(const Vector3& point0, const Vector3& point1,
                                           float radius, int layerMask,
                                           QueryTriggerInteraction triggers, bool firstOnly) {
    const Vector3 axis = point1 - point0;
    const float length = axis.Magnitude();
    const Quaternion rotation =
        length > 1e-6f ? Quaternion::FromToRotation(Vector3::Up(), axis) : Quaternion::Identity();
    if (length <= 1e-6f) {
        btSphereShape sphere(radius);
        return OverlapShape(sphere, ToBt(point0, rotation), layerMask, triggers, firstOnly);
    }
    btCapsuleShape capsule(radius, length);
    return OverlapShape(capsule, ToBt((point0 + point1) * 0.5f, rotation), layerMask, triggers,
                        firstOnly);
}

}  // namespace

namespace physics_detail {

void AddCollider(Collider& collider) {
    PhysicsWorld::Add(collider);
}
void RemoveCollider(Collider& collider) {
    PhysicsWorld::Remove(collider);
}
void RefreshBodies(SceneObject& object) {
    if (PhysicsWorld* world = PhysicsWorld::Find(&object.GetRuntime())) {
        world->RefreshBodies(object);
    }
}
Vector3 BodyVelocity(const Rigidbody& body) {
    PhysicsWorld* world = PhysicsWorld::Find(&body.GetRuntime());
    PhysicsWorld::Entry* entry = world != nullptr ? world->EntryOf(body.Object()) : nullptr;
    if (entry == nullptr) {
        return {};
    }
    return FromBt(btRigidBody::upcast(entry->object.get())->getLinearVelocity());
}
void SetBodyVelocity(const Rigidbody& body, const Vector3& velocity) {
    PhysicsWorld* world = PhysicsWorld::Find(&body.GetRuntime());
    PhysicsWorld::Entry* entry = world != nullptr ? world->EntryOf(body.Object()) : nullptr;
    if (entry != nullptr) {
        auto* rigid = btRigidBody::upcast(entry->object.get());
        rigid->setLinearVelocity(ToBt(velocity));
        rigid->activate(true);
    }
}

SweepHit SweepCapsule(const CharacterController& self, float radius, float halfHeight,
                      const Vector3& from, const Vector3& to) {
    PhysicsWorld* world = PhysicsWorld::Find(&self.GetRuntime());
    if (world == nullptr || Vector3(to - from).SqrMagnitude() < 1e-12f) {
        return {};
    }
    world->Sync();
    btCapsuleShape capsule(radius, 2 * halfHeight);
    const btTransform start(btQuaternion::getIdentity(), ToBt(from));
    const btTransform end(btQuaternion::getIdentity(), ToBt(to));
    Sweep callback(start.getOrigin(), end.getOrigin(), {Physics::AllLayers, false, &self.Object()});
    world->World().convexSweepTest(&capsule, start, end, callback, 0.0f);
    if (!callback.hasHit()) {
        return {};
    }
    return {true, callback.m_closestHitFraction * Vector3::Distance(from, to),
            FromBt(callback.m_hitNormalWorld).Normalized(), FromBt(callback.m_hitPointWorld)};
}

SweepHit RaycastSolid(const CharacterController& self, const Ray& ray, float length) {
    PhysicsWorld* world = PhysicsWorld::Find(&self.GetRuntime());
    if (world == nullptr) {
        return {};
    }
    world->Sync();
    const btVector3 from = ToBt(ray.origin);
    const btVector3 to = ToBt(ray.GetPoint(length));
    ClosestRay callback(from, to, {Physics::AllLayers, false, &self.Object()});
    world->World().rayTest(from, to, callback);
    if (!callback.hasHit()) {
        return {};
    }
    return {true, callback.m_closestHitFraction * length,
            FromBt(callback.m_hitNormalWorld).Normalized(), FromBt(callback.m_hitPointWorld)};
}

}  // namespace physics_detail

namespace {
// The current runtime's world for a setting; nullptr (logged) without a runtime.
PhysicsWorld* ForSetting(const char* setting) {
    Runtime* runtime = Runtime::Current();
    if (runtime == nullptr) {
        Log::Warning(std::string("Physics setting ") + setting + " ignored: no running runtime");
        return nullptr;
    }
    return &runtime->Physics();
}
}  // namespace

Vector3 Physics::Gravity() {
    const PhysicsWorld* world = PhysicsWorld::Find(Runtime::Current());
    return world != nullptr ? world->Gravity() : kDefaultGravity;
}
void Physics::SetGravity(const Vector3& gravity) {
    if (PhysicsWorld* world = ForSetting("gravity")) {
        world->SetGravity(gravity);
    }
}
bool Physics::QueriesHitTriggers() {
    const PhysicsWorld* world = PhysicsWorld::Find(Runtime::Current());
    return world == nullptr || world->QueriesHitTriggers();
}
void Physics::SetQueriesHitTriggers(bool hit) {
    if (PhysicsWorld* world = ForSetting("queriesHitTriggers")) {
        world->SetQueriesHitTriggers(hit);
    }
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers, MeshFaces faces) {
    hit = {};
    PhysicsWorld* world = PhysicsWorld::ForQuery();
    const float length = Mathf::Min(maxDistance, MaxRayDistance);
    if (world == nullptr || !(length > 0.0f)) {
        return false;
    }
    const btVector3 from = ToBt(ray.origin);
    const btVector3 to = ToBt(ray.GetPoint(length));
    ClosestRay callback(from, to, {layerMask, world->HitsTriggers(triggers), nullptr}, faces);
    world->World().rayTest(from, to, callback);
    if (!callback.hasHit()) {
        return false;
    }
    hit.distance = callback.m_closestHitFraction * length;
    hit.point = ray.GetPoint(hit.distance);
    hit.normal = FromBt(callback.m_hitNormalWorld).Normalized();
    hit.collider = PhysicsWorld::ColliderOf(callback.m_collisionObject);
    return true;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers, MeshFaces faces) {
    PhysicsWorld* world = PhysicsWorld::ForQuery();
    const float length = Mathf::Min(maxDistance, MaxRayDistance);
    if (world == nullptr || !(length > 0.0f)) {
        return {};
    }
    const btVector3 from = ToBt(ray.origin);
    const btVector3 to = ToBt(ray.GetPoint(length));
    AllRays callback(from, to, {layerMask, world->HitsTriggers(triggers), nullptr}, faces);
    world->World().rayTest(from, to, callback);
    std::vector<RaycastHit> hits;
    for (const auto& [object, found] : callback.nearest) {
        RaycastHit hit;
        hit.distance = found.fraction * length;
        hit.point = ray.GetPoint(hit.distance);
        hit.normal = FromBt(found.normal).Normalized();
        hit.collider = PhysicsWorld::ColliderOf(object);
        hits.push_back(hit);
    }
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation, int layerMask,
                                           QueryTriggerInteraction triggers) {
    return OverlapBoxShape(center, halfExtents, orientation, layerMask, triggers, false);
}
bool Physics::CheckBox(const Vector3& center, const Vector3& halfExtents,
                       const Quaternion& orientation, int layerMask,
                       QueryTriggerInteraction triggers) {
    return !OverlapBoxShape(center, halfExtents, orientation, layerMask, triggers, true).empty();
}
std::vector<Collider*> Physics::OverlapCapsule(const Vector3& point0, const Vector3& point1,
                                               float radius, int layerMask,
                                               QueryTriggerInteraction triggers) {
    return OverlapCapsuleShape(point0, point1, radius, layerMask, triggers, false);
}
bool Physics::CheckCapsule(const Vector3& point0, const Vector3& point1, float radius,
                           int layerMask, QueryTriggerInteraction triggers) {
    return !OverlapCapsuleShape(point0, point1, radius, layerMask, triggers, true).empty();
}

}  // namespace engine
