#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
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
#include "engine/physics/QueryGrid.h"
#include "engine/physics/QueryTree.h"

namespace engine {

using physics_detail::Aabb;

namespace {

// Contact pools of a few hundred entries: the library's default of 4,096 each is several
// megabytes cleared for every world made, while a level has few moving bodies; past the pools
// the library allocates the rest as it goes.
btDefaultCollisionConstructionInfo SmallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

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

enum class Kind : std::uint8_t { Box, Sphere, Capsule, Mesh, Other };

using TriangleTree = physics_detail::QueryTree<std::uint32_t>;  // The payload is the triangle.

// Whether the triangle's normal n = (b - a) x (c - a) is too short against its edges to give a
// direction: a triangle whose corners (nearly) lie on one line, which is its three edges.
bool Degenerate(const btVector3& n, const btVector3& e0, const btVector3& e1) {
    return n.length2() <= btScalar(1e-8) * e0.length2() * e1.length2();
}

// One triangle of a mesh with its unit normal (zero for a degenerate triangle).
struct Triangle {
    btVector3 a;
    btVector3 b;
    btVector3 c;
    btVector3 normal;

    Triangle(const btVector3& a0, const btVector3& b0, const btVector3& c0)
        : a(a0), b(b0), c(c0), normal((b0 - a0).cross(c0 - a0)) {
        normal = Degenerate(normal, b - a, c - a) ? btVector3(0, 0, 0) : normal.normalized();
    }
    bool IsDegenerate() const { return normal.isZero(); }
};

// A mesh collider's triangles as given to Bullet (relative to the collider's centre, scaled) with
// Bullet's shape over them, and, made on the first overlap query that reaches them, a tree over
// the triangles' boxes for the exact overlap tests.
//
// Colliders whose built triangles are the same (the same mesh at the same scale and centre) share
// one: the world keeps it while one of them uses it.
struct MeshData {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::size_t hash = 0;  // Of vertices and indices, to find an equal one.
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;

    const TriangleTree& Tree() const {
        if (!m_indexed) {
            Index();
        }
        return m_tree;
    }
    const Triangle& At(std::uint32_t slot) const { return m_triangles[slot]; }

private:
    btVector3 Vertex(int index) const {
        const auto at = static_cast<std::size_t>(index) * 3;
        return {vertices[at], vertices[at + 1], vertices[at + 2]};
    }
    void Index() const {
        std::vector<TriangleTree::Item> items;
        items.reserve(indices.size() / 3);
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
            physics_detail::Aabb box;
            for (std::size_t k = 0; k < 3; ++k) {
                const btVector3 corner = Vertex(indices[t + k]);
                for (int i = 0; i < 3; ++i) {
                    box.lo[i] = std::min(box.lo[i], corner[i]);
                    box.hi[i] = std::max(box.hi[i], corner[i]);
                }
            }
            items.push_back({box, static_cast<std::uint32_t>(t / 3)});
        }
        m_tree.Build(std::move(items));
        m_triangles.clear();
        m_triangles.reserve(m_tree.Size());
        for (const TriangleTree::Item& item : m_tree.Items()) {
            const std::size_t t = 3 * static_cast<std::size_t>(item.payload);
            m_triangles.emplace_back(Vertex(indices[t]), Vertex(indices[t + 1]),
                                     Vertex(indices[t + 2]));
        }
        m_indexed = true;
    }

    mutable bool m_indexed = false;
    mutable TriangleTree m_tree;
    mutable std::vector<Triangle> m_triangles;  // Per tree slot.
};

// What a query reads of a collider's Bullet object, kept in the query tree's own array so that a
// query reads a collider (and Bullet) only for the candidates whose shapes it meets. Two whole
// cache lines: the shape, trigger flag and layer in the first, so that the layer mask rejects a
// candidate without reading its collider or object; the pointers the filter follows in the second.
struct alignas(64) Record {
    float basis[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // Rows.
    float origin[3] = {0, 0, 0};
    // Box: half extents. Sphere: radius. Capsule: radius, half height, axis.
    float size[3] = {0, 0, 0};
    Kind kind = Kind::Other;
    bool trigger = false;
    bool axisAligned = false;  // The basis is the identity: a box is its own world box.
    // The object's layer, kept current by SceneObject::SetLayer through LayerChanged.
    std::uint8_t layer = 0;
    Collider* collider = nullptr;
    const SceneObject* sceneObject = nullptr;  // The collider's, which it keeps for its life.
    btCollisionObject* object = nullptr;
    const MeshData* mesh = nullptr;  // The triangles of a mesh.

    const LifeToken* colliderLife = nullptr;
    const LifeToken* objectLife = nullptr;

    // What the filter reads of a candidate (its collider, object and their life tokens) is read
    // only after its shape test: loaded meanwhile, all at once.
    void Prefetch() const {
        __builtin_prefetch(collider);
        __builtin_prefetch(sceneObject);
        __builtin_prefetch(colliderLife);
        __builtin_prefetch(objectLife);
    }

    // Both of the record's lines are loaded before it is read.
    void Touch() const {
        __builtin_prefetch(this);
        __builtin_prefetch(reinterpret_cast<const char*>(this) + 64);
    }

    btTransform Pose() const {
        return btTransform(btMatrix3x3(basis[0], basis[1], basis[2], basis[3], basis[4], basis[5],
                                       basis[6], basis[7], basis[8]),
                           btVector3(origin[0], origin[1], origin[2]));
    }
    btVector3 Size() const { return {size[0], size[1], size[2]}; }
};

// The shape, trigger flag and layer share the first line.
static_assert(offsetof(Record, collider) == 64 && sizeof(Record) == 128);

using QueryTree = physics_detail::QueryTree<void*>;  // The payload is the world's entry.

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
        std::shared_ptr<btCollisionShape> shape;  // For a mesh, the one of its mesh data.
        std::shared_ptr<const MeshData> mesh;
        std::unique_ptr<btCollisionObject> object;
        std::vector<Pose> chain;
        std::uint32_t shapeVersion = 0;
        Vector3 builtScale;
        bool trigger = false;
        bool dynamic = false;
        // Where the entry is in the query tree, or in the list of entries not yet in it.
        Aabb box;
        Record record;
        std::uint32_t treeSlot = QueryTree::None;
        std::uint32_t looseIndex = QueryTree::None;
    };

    explicit PhysicsWorld(Runtime& runtime) : m_runtime(runtime) {
        m_world = std::make_unique<btDiscreteDynamicsWorld>(&m_dispatcher, &m_broadphase, &m_solver,
                                                            &m_configuration);
        m_world->setGravity(ToBt(m_gravity));
        // Pairs for a new proxy are found at the next simulation step rather than by a search of
        // the broadphase at every insert: queries walk the broadphase trees, not its pairs.
        m_broadphase.m_deferedcollide = true;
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
            world->Untrack(*world->m_entries[index]);
            world->RemoveObject(*world->m_entries[index]);
            if (index + 1 != world->m_entries.size()) {
                world->m_entries[index] = std::move(world->m_entries.back());
                world->m_index[world->m_entries[index]->collider] = index;
            }
            world->m_entries.pop_back();
        }
    }

    // The object's layer changed: the records of its colliders follow.
    void LayerChanged(const SceneObject& object) {
        for (Collider* collider : object.GetComponents<Collider>()) {
            const auto it = m_index.find(collider);
            if (it == m_index.end()) {
                continue;
            }
            Entry& entry = *m_entries[it->second];
            entry.record.layer = static_cast<std::uint8_t>(object.Layer());
            if (entry.treeSlot != QueryTree::None) {
                m_records[entry.treeSlot].layer = entry.record.layer;
            }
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
            // Top-down all the way to small groups: the default hands groups of up to 128 proxies
            // to a bottom-up pass that is cubic in the group's size.
            m_broadphase.m_sets[0].optimizeTopDown(kBottomUpGroup);
            m_broadphase.m_sets[1].optimizeTopDown(kBottomUpGroup);
            m_placedSinceRebuild = 0;
        }
    }

    // Whether a query accepts the object behind a broadphase proxy.
    static bool Accepts(const btCollisionObject* object, const Filter& filter) {
        const auto* entry = static_cast<const Entry*>(object->getUserPointer());
        return entry != nullptr && Accepts(*entry, filter);
    }
    static bool Accepts(const Entry& entry, const Filter& filter) {
        const Collider& collider = *entry.collider;
        return collider.IsActiveAndEnabled() &&
               Physics::LayerInMask(collider.Object().Layer(), filter.layerMask) &&
               (filter.hitTriggers || !collider.IsTrigger()) &&
               &collider.Object() != filter.ignoreObject;
    }
    // The same for a candidate of the query tree, whose trigger flag and layer the record holds:
    // only a candidate that passes those reads its collider and object. A collider switched off
    // is taken out of the world by its own hook, but another component's hook may query before
    // that one ran, so the collider's state is still asked.
    static bool Accepts(const Record& record, const Filter& filter) {
        if (!(filter.hitTriggers || !record.trigger) ||
            !Physics::LayerInMask(record.layer, filter.layerMask)) {
            return false;
        }
        return record.sceneObject != filter.ignoreObject && record.collider->IsActiveAndEnabled();
    }
    static Collider* ColliderOf(const btCollisionObject* object) {
        const auto* entry = static_cast<const Entry*>(object->getUserPointer());
        return entry != nullptr ? entry->collider : nullptr;
    }

    btDiscreteDynamicsWorld& World() { return *m_world; }
    std::size_t Count() const { return m_entries.size(); }

    // The query tree, rebuilt first when enough entries were added, moved or removed since the
    // last build, and the entries not in it yet.
    const QueryTree& Tree() {
        const std::size_t slots = m_tree.Size();
        if (m_loose.size() > 8 + slots / 32 || 4 * m_treeCleared > slots + 16 ||
            4 * m_treeRefits > slots + 64) {
            RebuildTree();
        } else if (m_grid.NeedsRebuild()) {
            RebuildGrid();
        }
        return m_tree;
    }
    // The grid over the tree's items; current once Tree() was called.
    const physics_detail::QueryGrid& Grid() const { return m_grid; }
    const std::vector<Entry*>& Loose() const { return m_loose; }
    const Record& RecordAt(std::uint32_t slot) const { return m_records[slot]; }

    const Vector3& Gravity() const { return m_gravity; }
    void SetGravity(const Vector3& gravity) { m_gravity = gravity; }
    bool QueriesHitTriggers() const { return m_queriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { m_queriesHitTriggers = hit; }
    bool HitsTriggers(QueryTriggerInteraction mode) const {
        return engine::HitsTriggers(mode, m_queriesHitTriggers);
    }

private:
    // The box Bullet's broadphase keeps for the entry's object: the tree offers a query the same
    // candidates as the broadphase would.
    static Aabb BoxOf(const Entry& entry) {
        btVector3 lo;
        btVector3 hi;
        if (const btBroadphaseProxy* proxy = entry.object->getBroadphaseHandle()) {
            lo = proxy->m_aabbMin;
            hi = proxy->m_aabbMax;
        } else {
            entry.object->getCollisionShape()->getAabb(entry.object->getWorldTransform(), lo, hi);
        }
        Aabb box;
        for (int i = 0; i < 3; ++i) {
            box.lo[i] = lo[i];
            box.hi[i] = hi[i];
        }
        return box;
    }

    static Record RecordOf(Entry& entry) {
        Record record;
        record.collider = entry.collider;
        record.sceneObject = &entry.collider->Object();
        record.colliderLife = entry.collider->Life().get();
        record.objectLife = record.sceneObject->Life().get();
        record.object = entry.object.get();
        record.trigger = entry.trigger;
        record.layer = static_cast<std::uint8_t>(record.sceneObject->Layer());
        const btTransform& pose = entry.object->getWorldTransform();
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                record.basis[row * 3 + column] = pose.getBasis()[row][column];
            }
            record.origin[row] = pose.getOrigin()[row];
        }
        btVector3 size(0, 0, 0);
        const btCollisionShape* shape = entry.object->getCollisionShape();
        switch (shape->getShapeType()) {
            case BOX_SHAPE_PROXYTYPE:
                record.kind = Kind::Box;
                size = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
                break;
            case SPHERE_SHAPE_PROXYTYPE:
                record.kind = Kind::Sphere;
                size = {static_cast<const btSphereShape*>(shape)->getRadius(), 0, 0};
                break;
            case CAPSULE_SHAPE_PROXYTYPE: {
                const auto* capsule = static_cast<const btCapsuleShape*>(shape);
                record.kind = Kind::Capsule;
                size = {capsule->getRadius(), capsule->getHalfHeight(),
                        static_cast<btScalar>(capsule->getUpAxis())};
                break;
            }
            case TRIANGLE_MESH_SHAPE_PROXYTYPE:
                record.kind = entry.mesh ? Kind::Mesh : Kind::Other;
                record.mesh = entry.mesh.get();
                break;
            default:
                record.kind = Kind::Other;
                break;
        }
        for (int i = 0; i < 3; ++i) {
            record.size[i] = size[i];
        }
        const btMatrix3x3& basis = pose.getBasis();
        record.axisAligned = basis[0][0] == 1 && basis[1][1] == 1 && basis[2][2] == 1 &&
                             basis[0][1] == 0 && basis[0][2] == 0 && basis[1][0] == 0 &&
                             basis[1][2] == 0 && basis[2][0] == 0 && basis[2][1] == 0;
        return record;
    }

    static bool SameBox(const Aabb& a, const Aabb& b) {
        for (int i = 0; i < 3; ++i) {
            if (a.lo[i] != b.lo[i] || a.hi[i] != b.hi[i]) {
                return false;
            }
        }
        return true;
    }

    // A simulation step updates the broadphase boxes of every object: the tree follows.
    void RefreshBoxes() {
        for (auto& entry : m_entries) {
            if (!entry->object) {
                continue;
            }
            const Aabb box = BoxOf(*entry);
            const bool moved = !SameBox(box, entry->box);
            entry->box = box;
            entry->record = RecordOf(*entry);
            if (entry->treeSlot != QueryTree::None) {
                m_tree.Set(entry->treeSlot, entry->box, entry.get());
                if (moved) {
                    m_grid.Move(entry->treeSlot, entry->box);
                }
                m_records[entry->treeSlot] = entry->record;
            }
        }
        m_tree.RefitAll();
    }

    // Brings the entry's place in the query tree up to date after its object was built or moved.
    void Track(Entry& entry) {
        if (!entry.object) {
            Untrack(entry);
            return;
        }
        entry.box = BoxOf(entry);
        entry.record = RecordOf(entry);
        if (entry.treeSlot != QueryTree::None) {
            m_tree.Update(entry.treeSlot, entry.box, &entry);
            m_grid.Move(entry.treeSlot, entry.box);
            m_records[entry.treeSlot] = entry.record;
            ++m_treeRefits;
        } else if (entry.looseIndex == QueryTree::None) {
            entry.looseIndex = static_cast<std::uint32_t>(m_loose.size());
            m_loose.push_back(&entry);
        }
    }

public:
    // Takes the entry out of the query tree and the loose list: no query reaches it afterwards.
    void Untrack(Entry& entry) {
        if (entry.treeSlot != QueryTree::None) {
            m_tree.Clear(entry.treeSlot);
            m_grid.Move(entry.treeSlot, Aabb{});
            m_records[entry.treeSlot] = Record{};
            entry.treeSlot = QueryTree::None;
            ++m_treeCleared;
        }
        if (entry.looseIndex != QueryTree::None) {
            Entry* last = m_loose.back();
            m_loose[entry.looseIndex] = last;
            last->looseIndex = entry.looseIndex;
            m_loose.pop_back();
            entry.looseIndex = QueryTree::None;
        }
    }

private:
    void RebuildTree() {
        std::vector<QueryTree::Item> items;
        items.reserve(m_entries.size());
        for (auto& entry : m_entries) {
            entry->treeSlot = QueryTree::None;
            entry->looseIndex = QueryTree::None;
            if (entry->object) {
                items.push_back({entry->box, entry.get()});
            }
        }
        m_loose.clear();
        m_tree.Build(std::move(items));
        const auto& built = m_tree.Items();
        m_records.resize(built.size());
        for (std::size_t slot = 0; slot < built.size(); ++slot) {
            auto* entry = static_cast<Entry*>(built[slot].payload);
            entry->treeSlot = static_cast<std::uint32_t>(slot);
            m_records[slot] = entry->record;
        }
        m_treeCleared = 0;
        m_treeRefits = 0;
        RebuildGrid();
    }
    void RebuildGrid() {
        std::vector<Aabb> boxes;
        boxes.reserve(m_tree.Size());
        for (const auto& item : m_tree.Items()) {
            boxes.push_back(item.box);
        }
        m_grid.Build(boxes);
    }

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
        Track(entry);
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

    std::shared_ptr<btCollisionShape> MakeShape(Entry& entry, const Vector3& scale) {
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
                std::vector<btScalar> vertices;
                vertices.reserve(mesh.Vertices().size() * 3);
                for (const Vector3& v : mesh.Vertices()) {
                    const Vector3 scaled = Vector3::Scale(v - collider.Center(), scale);
                    vertices.insert(vertices.end(), {scaled.x, scaled.y, scaled.z});
                }
                std::shared_ptr<MeshData> data = SharedMesh(std::move(vertices), mesh.Triangles());
                entry.mesh = data;
                return {data, data->shape.get()};
            }
        }
        return nullptr;
    }

    static std::size_t HashOf(const std::vector<btScalar>& vertices,
                              const std::vector<int>& indices) {
        std::size_t hash = vertices.size() * 31 + indices.size();
        const auto mix = [&hash](std::uint32_t bits) { hash = (hash ^ bits) * 0x100000001b3ull; };
        for (const btScalar v : vertices) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            mix(bits);
        }
        for (const int index : indices) {
            mix(static_cast<std::uint32_t>(index));
        }
        return hash;
    }

    // The built mesh of these triangles: one that another collider uses when its vertices (to
    // the bit) and indices are the same, else a new one. Shared builds are the same as a new
    // one would be, so every query answers as it would with a build of its own.
    std::shared_ptr<MeshData> SharedMesh(std::vector<btScalar> vertices,
                                         const std::vector<int>& indices) {
        const std::size_t hash = HashOf(vertices, indices);
        const auto [first, last] = m_meshes.equal_range(hash);
        for (auto it = first; it != last; ++it) {
            MeshData& data = *it->second.data;
            if (data.indices == indices && (data.vertices.size() == vertices.size() &&
                                            std::memcmp(data.vertices.data(), vertices.data(),
                                                        vertices.size() * sizeof(btScalar)) == 0)) {
                if (std::shared_ptr<MeshData> user = it->second.user.lock()) {
                    return user;
                }
            }
        }
        auto* data = new MeshData;
        data->vertices = std::move(vertices);
        data->indices = indices;
        data->hash = hash;
        data->array = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(data->indices.size() / 3), data->indices.data(),
            static_cast<int>(3 * sizeof(int)), static_cast<int>(data->vertices.size() / 3),
            data->vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
        data->shape = std::make_unique<btBvhTriangleMeshShape>(data->array.get(), true);
        // The last user's release takes the mesh out of the world's list and frees it.
        std::shared_ptr<MeshData> shared(data, [this](MeshData* gone) {
            const auto [from, to] = m_meshes.equal_range(gone->hash);
            for (auto it = from; it != to; ++it) {
                if (it->second.data == gone) {
                    m_meshes.erase(it);
                    break;
                }
            }
            delete gone;
        });
        m_meshes.emplace(hash, SharedMeshSlot{data, shared});
        return shared;
    }

    // (Re)creates the Bullet object of an entry from its collider and the body on its object.
    void Build(Entry& entry) {
        BuildObject(entry);
        Track(entry);
    }
    void BuildObject(Entry& entry) {
        RemoveObject(entry);
        ++m_placedSinceRebuild;
        Collider& collider = *entry.collider;
        entry.shapeVersion = collider.ShapeVersion();
        entry.trigger = collider.IsTrigger();
        entry.mesh.reset();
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
            // In the static group, as Bullet puts fixed bodies: the broadphase keeps no pairs of
            // two colliders that never move, which the simulation would skip anyway.
            m_world->addCollisionObject(
                entry.object.get(), btBroadphaseProxy::StaticFilter,
                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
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
        RefreshBoxes();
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
    btDefaultCollisionConfiguration m_configuration{SmallPools()};
    btCollisionDispatcher m_dispatcher{&m_configuration};
    btDbvtBroadphase m_broadphase;
    btSequentialImpulseConstraintSolver m_solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_world;
    struct SharedMeshSlot {
        MeshData* data = nullptr;
        std::weak_ptr<MeshData> user;
    };
    // Built meshes by the hash of their triangles; declared before the entries that use them.
    std::unordered_multimap<std::size_t, SharedMeshSlot> m_meshes;
    std::vector<std::unique_ptr<Entry>> m_entries;
    bool m_synced = false;
    static constexpr int kBottomUpGroup = 4;
    std::size_t m_placedSinceRebuild = 0;  // Proxies inserted or moved since the tree was rebuilt.
    std::uint64_t m_syncedPoseEpoch = 0;
    std::uint64_t m_syncedColliderEpoch = 0;
    std::unordered_map<const Collider*, std::size_t> m_index;
    QueryTree m_tree;
    physics_detail::QueryGrid m_grid;  // Over the tree's slots, for small queries.
    std::vector<Record> m_records;     // Per tree slot.
    std::vector<Entry*> m_loose;       // Entries with an object that are not in the tree.
    std::size_t m_treeCleared = 0;     // Tree items cleared since the last build.
    std::size_t m_treeRefits = 0;      // Tree items moved since the last build.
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

enum class Slab { Miss, Inside, Hit };

// The ray from start along delta (fractions 0 to 1) against the three slabs of a box of the given
// half extents centred at the origin: where it enters and through which axis's face. fraction(i,
// d) turns a distance d along axis i into a fraction of delta.
template <typename Fraction>
Slab Slabs(const btVector3& start, const btVector3& delta, const btVector3& half, Fraction fraction,
           btScalar& enter, int& axis) {
    enter = 0;
    btScalar exit = 1;
    axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (btFabs(delta[i]) < SIMD_EPSILON) {
            if (btFabs(start[i]) > half[i]) {
                return Slab::Miss;
            }
            continue;
        }
        btScalar nearT = fraction(i, -half[i] - start[i]);
        btScalar farT = fraction(i, half[i] - start[i]);
        if (nearT > farT) {
            std::swap(nearT, farT);
        }
        if (nearT > enter) {
            enter = nearT;
            axis = i;
        }
        exit = std::min(exit, farT);
    }
    if (enter > exit) {
        return Slab::Miss;
    }
    return axis < 0 ? Slab::Inside : Slab::Hit;
}

Slab SlabTest(const btVector3& start, const btVector3& delta, const btVector3& half,
              btScalar& enter, int& axis) {
    return Slabs(
        start, delta, half, [&](int i, btScalar d) { return d / delta[i]; }, enter, axis);
}

// The same decision as SlabTest by multiplying with the reciprocals of delta, for boxes where a
// rounding step either way makes no difference.
Slab SideOfSlabs(const btVector3& start, const btVector3& delta, const btVector3& inverse,
                 const btVector3& half) {
    btScalar enter = 0;
    int axis = -1;
    return Slabs(
        start, delta, half, [&](int i, btScalar d) { return d * inverse[i]; }, enter, axis);
}

btVector3 FaceNormal(const btVector3& delta, int axis) {
    btVector3 normal(0, 0, 0);
    normal[axis] = delta[axis] > 0 ? btScalar(-1) : btScalar(1);
    return normal;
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
    const btTransform inverse = object->getWorldTransform().inverse();
    const btVector3 start = inverse * from;
    const btVector3 delta = inverse * to - start;
    btScalar enter = 0;
    int axis = -1;
    if (SlabTest(start, delta, box->getHalfExtentsWithMargin(), enter, axis) != Slab::Hit) {
        return;
    }
    result.m_hitFraction = enter;
    result.m_hitNormalLocal = FaceNormal(delta, axis);
    normalInWorldSpace = false;
}

// Bullet's convex ray test ends once the ray is within a centimetre of a surface, so it may
// report a hit for a ray that passes, ends or starts that close outside a box. Outside that band
// the slab test alone decides, with the same answer as the refined Bullet hit; inside it (and for
// rays starting in the box) Bullet's own test decides.
constexpr btScalar kRaySlack = 0.011f;

enum class BoxRay { Miss, Hit, Unsure };

BoxRay RayAgainstBox(const btTransform& pose, const btVector3& half, const btVector3& from,
                     const btVector3& to, btScalar& fraction, btVector3& normalLocal) {
    const btTransform inverse = pose.inverse();
    const btVector3 start = inverse * from;
    const btVector3 delta = inverse * to - start;
    const btVector3 slack(kRaySlack, kRaySlack, kRaySlack);
    const btVector3 reciprocal(1 / delta.x(), 1 / delta.y(), 1 / delta.z());
    const Slab outer = SideOfSlabs(start, delta, reciprocal, half + slack);
    if (outer == Slab::Miss) {
        return BoxRay::Miss;
    }
    const btVector3 inner = half - slack;
    btScalar enter = 0;
    int axis = -1;
    if (outer == Slab::Inside || inner.x() <= 0 || inner.y() <= 0 || inner.z() <= 0 ||
        SideOfSlabs(start, delta, reciprocal, inner) != Slab::Hit ||
        SlabTest(start, delta, half, enter, axis) != Slab::Hit) {
        return BoxRay::Unsure;
    }
    fraction = enter;
    normalLocal = FaceNormal(delta, axis);
    return BoxRay::Hit;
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
    // A hit found without Bullet's ray test (exact, its normal in world space), taken when it is
    // the nearest yet.
    void AddExact(const btCollisionObject* object, btScalar fraction, const btVector3& normal) {
        if (fraction < m_closestHitFraction) {
            btCollisionWorld::LocalRayResult result(object, nullptr, normal, fraction);
            ClosestRayResultCallback::addSingleResult(result, true);
        }
    }
    const btVector3& From() const { return m_rayFromWorld; }
    const btVector3& To() const { return m_rayToWorld; }
    // Whether a hit this far along could still be taken (before the filter is asked).
    bool Wants(btScalar fraction) const { return fraction < m_closestHitFraction; }
    Filter filter;
};

// Every hit of the ray, nearest per collider. Bullet reports one collider's hits together.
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
        Add(object, result.m_hitFraction,
            normalInWorldSpace ? result.m_hitNormalLocal
                               : object->getWorldTransform().getBasis() * result.m_hitNormalLocal);
        return m_closestHitFraction;  // Keep looking along the whole ray.
    }
    void Add(const btCollisionObject* object, btScalar fraction, const btVector3& normal) {
        if (!hits.empty() && hits.back().object == object) {
            if (fraction < hits.back().fraction) {
                hits.back() = {object, fraction, normal};
            }
            return;
        }
        hits.push_back({object, fraction, normal});
    }
    void AddExact(const btCollisionObject* object, btScalar fraction, const btVector3& normal) {
        Add(object, fraction, normal);
    }
    const btVector3& From() const { return from; }
    const btVector3& To() const { return to; }
    static bool Wants(btScalar /*fraction*/) { return true; }
    struct Hit {
        const btCollisionObject* object = nullptr;
        btScalar fraction = 1;
        btVector3 normal;
    };
    btVector3 from;
    btVector3 to;
    Filter filter;
    std::vector<Hit> hits;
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

// ---- Queries through the query tree ----------------------------------------------------------

using Entry = PhysicsWorld::Entry;

// Visits the records whose boxes the segment from..to meets, nearer subtrees first; test(record)
// returns the fraction of the ray still worth looking at (negative: stop).
template <class Test>
void CastThroughTree(PhysicsWorld& world, const btVector3& from, const btVector3& to, Test&& test) {
    const QueryTree& tree = world.Tree();
    const float origin[3] = {from.x(), from.y(), from.z()};
    const float delta[3] = {to.x() - from.x(), to.y() - from.y(), to.z() - from.z()};
    const physics_detail::TreeRay ray(origin, delta);
    float limit = 1.0f;
    const auto visit = [&](std::uint32_t slot) {
        const Record& record = world.RecordAt(slot);
        record.Prefetch();
        return limit = test(record);
    };
    if (world.Grid().Takes(delta, limit)) {
        world.Grid().Raycast(
            ray, delta, limit, [&](std::uint32_t slot) { world.RecordAt(slot).Touch(); }, visit);
    } else {
        tree.Raycast(ray, limit, visit);
    }
    for (const Entry* entry : world.Loose()) {
        if (limit < 0.0f) {
            return;
        }
        if (ray.Hits(entry->box, limit)) {
            limit = test(entry->record);
        }
    }
}

btTransform At(const btVector3& point) {
    return btTransform(btQuaternion::getIdentity(), point);
}

// The ray's hit on the record's collider joins the callback (ClosestRay: when it is nearer than
// what the callback holds; AllRays: always). Sure box hits are taken from the slab test; the rest
// from Bullet.
template <class Callback>
void RayAgainstRecord(const Record& record, Callback& callback) {
    if (!callback.filter.hitTriggers && record.trigger) {
        return;
    }
    btCollisionObject* object = record.object;
    if (record.kind == Kind::Box) {
        btScalar fraction = 0;
        btVector3 normal;
        const btTransform pose = record.Pose();
        switch (
            RayAgainstBox(pose, record.Size(), callback.From(), callback.To(), fraction, normal)) {
            case BoxRay::Miss:
                return;
            case BoxRay::Hit:
                if (callback.Wants(fraction) && PhysicsWorld::Accepts(record, callback.filter)) {
                    callback.AddExact(object, fraction, pose.getBasis() * normal);
                }
                return;
            case BoxRay::Unsure:
                break;
        }
    }
    if (PhysicsWorld::Accepts(record, callback.filter)) {
        btCollisionWorld::rayTestSingle(At(callback.From()), At(callback.To()), object,
                                        object->getCollisionShape(), object->getWorldTransform(),
                                        callback);
    }
}

std::vector<RaycastHit> HitsOf(const AllRays& callback, const Ray& ray, float length) {
    std::vector<RaycastHit> hits;
    hits.reserve(callback.hits.size());
    for (const AllRays::Hit& found : callback.hits) {
        RaycastHit hit;
        hit.distance = found.fraction * length;
        hit.point = ray.GetPoint(hit.distance);
        hit.normal = FromBt(found.normal).Normalized();
        hit.collider = PhysicsWorld::ColliderOf(found.object);
        hits.push_back(hit);
    }
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

// The squared distance between the segments p0..q0 and p1..q1.
btScalar SegmentSegmentSqr(const btVector3& p0, const btVector3& q0, const btVector3& p1,
                           const btVector3& q1) {
    const btVector3 d0 = q0 - p0;
    const btVector3 d1 = q1 - p1;
    const btVector3 r = p0 - p1;
    const btScalar a = d0.dot(d0);
    const btScalar e = d1.dot(d1);
    const btScalar f = d1.dot(r);
    constexpr btScalar kTiny = 1e-12f;
    btScalar s = 0;
    btScalar t = 0;
    if (a <= kTiny && e <= kTiny) {
        return r.dot(r);
    }
    if (a <= kTiny) {
        t = btClamped(f / e, btScalar(0), btScalar(1));
    } else {
        const btScalar c = d0.dot(r);
        if (e <= kTiny) {
            s = btClamped(-c / a, btScalar(0), btScalar(1));
        } else {
            const btScalar b = d0.dot(d1);
            const btScalar denominator = a * e - b * b;
            s = denominator > 0 ? btClamped((b * f - c * e) / denominator, btScalar(0), btScalar(1))
                                : btScalar(0);
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = btClamped(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = btClamped((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    return ((p0 + d0 * s) - (p1 + d1 * t)).length2();
}

// The squared distance from the segment p + t d (t from 0 to 1) to the box of half extents h
// centred at the origin. Between the fractions where the segment crosses a face plane the
// squared distance is one quadratic, minimised exactly on each piece; 0 when they meet.
btScalar SegmentBoxSqr(const btVector3& p, const btVector3& d, const btVector3& h) {
    btScalar cuts[8] = {0, 1};
    int count = 2;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) {
            continue;
        }
        for (const btScalar plane : {-h[i], h[i]}) {
            const btScalar t = (plane - p[i]) / d[i];
            if (t > 0 && t < 1) {
                cuts[count++] = t;
            }
        }
    }
    for (int i = 1; i < count; ++i) {  // At most eight: insertion order.
        for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) {
            std::swap(cuts[j], cuts[j - 1]);
        }
    }
    btScalar best = BT_LARGE_FLOAT;
    for (int piece = 0; piece + 1 < count; ++piece) {
        const btScalar from = cuts[piece];
        const btScalar to = cuts[piece + 1];
        const btScalar middle = 0.5f * (from + to);
        btScalar face[3];  // The face plane the piece lies beyond on each axis, if any.
        bool beyond[3];
        btScalar a = 0;
        btScalar b = 0;
        for (int i = 0; i < 3; ++i) {
            const btScalar x = p[i] + d[i] * middle;
            beyond[i] = x > h[i] || x < -h[i];
            face[i] = x > h[i] ? h[i] : -h[i];
            if (beyond[i]) {
                a += d[i] * d[i];
                b += (p[i] - face[i]) * d[i];
            }
        }
        const btScalar t = a > 0 ? btClamped(-b / a, from, to) : from;
        btScalar distance = 0;
        for (int i = 0; i < 3; ++i) {
            if (beyond[i]) {
                const btScalar gap = p[i] + d[i] * t - face[i];
                distance += gap * gap;
            }
        }
        best = std::min(best, distance);
    }
    return best;
}

enum class Pair { Apart, Overlap, Unsure };

constexpr btScalar kTolerance = Physics::OverlapTolerance;

// Whether SegmentBoxPair may decide before SegmentBoxSqr (physics_detail::SetEarlyPairDecisions).
bool g_earlyPairs = true;

// Two boxes by their fifteen separating axes: they overlap when the boxes overlap by more than
// the tolerance along every axis, which is when the depth needed to part them exceeds it.
Pair BoxBox(const btVector3& ca, const btMatrix3x3& a, const btVector3& ha, const btVector3& cb,
            const btMatrix3x3& b, const btVector3& hb) {
    const btVector3 offset = cb - ca;
    btScalar r[3][3];
    btScalar absR[3][3];
    btScalar t[3];
    for (int i = 0; i < 3; ++i) {
        const btVector3 axis = a.getColumn(i);
        t[i] = axis.dot(offset);
        for (int j = 0; j < 3; ++j) {
            r[i][j] = axis.dot(b.getColumn(j));
            absR[i][j] = btFabs(r[i][j]);
        }
    }
    for (int i = 0; i < 3; ++i) {
        const btScalar rb = hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
        if (ha[i] + rb - btFabs(t[i]) <= kTolerance) {
            return Pair::Apart;
        }
    }
    for (int j = 0; j < 3; ++j) {
        const btScalar ra = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j];
        const btScalar tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (ra + hb[j] - btFabs(tj) <= kTolerance) {
            return Pair::Apart;
        }
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const btScalar length = btSqrt(std::max(btScalar(0), 1 - r[i][j] * r[i][j]));
            if (length < 1e-4f) {
                continue;  // Parallel edges: the face axes already decide.
            }
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const btScalar ra = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
            const btScalar rb = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
            const btScalar tt = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (ra + rb - btFabs(tt) <= kTolerance * length) {
                return Pair::Apart;
            }
        }
    }
    return Pair::Overlap;
}

// A round shape (sphere or capsule, radius round) whose core is the squared distance distanceSqr
// from the other shape. A core that touches or enters it is left to Bullet when the radius
// alone is within the tolerance.
Pair RoundPair(btScalar distanceSqr, btScalar radius) {
    if (distanceSqr <= 0) {
        return radius > kTolerance ? Pair::Overlap : Pair::Unsure;
    }
    const btScalar reach = radius - kTolerance;
    return reach > 0 && distanceSqr < reach * reach ? Pair::Overlap : Pair::Apart;
}

// RoundPair of the segment p + t d (t from 0 to 1) against the box of half extents h centred at
// the origin, with the radius round the segment: the answer of SegmentBoxSqr, found without it
// when one axis decides.
// - Both ends beyond one face by at least the reach: every piece SegmentBoxSqr weighs lies beyond
//   that face, so its distance is at least the reach (the same rounded values, compared the same
//   way) and the pair is apart.
// - A point of the segment inside the box and clear of its faces by some margin m: SegmentBoxSqr's
//   piece that holds it is inside the box throughout, and the middle of the piece (which it
//   weighs) is clear of the faces by at least m / 2, beyond the rounding of the coordinates, so
//   its distance is 0.
Pair SegmentBoxPair(const btVector3& p, const btVector3& d, const btVector3& h, btScalar radius) {
    if (g_earlyPairs) {
        const btScalar reach = radius - kTolerance;
        if (reach > btScalar(1e-6)) {
            for (int i = 0; i < 3; ++i) {
                const btScalar end = p[i] + d[i];
                if (std::min(p[i], end) - h[i] >= reach || -h[i] - std::max(p[i], end) >= reach) {
                    return Pair::Apart;
                }
            }
        }
        if (radius > kTolerance) {
            // The point of the segment nearest the box's centre.
            const btScalar length = d.length2();
            const btScalar t =
                length > 0 ? btClamped(-p.dot(d) / length, btScalar(0), btScalar(1)) : btScalar(0);
            const btVector3 point = p + d * t;
            bool inside = true;
            for (int i = 0; inside && i < 3; ++i) {
                const btScalar clear =
                    btScalar(4e-6) * (h[i] + btFabs(p[i]) + btFabs(d[i])) + btScalar(2e-6);
                inside = btFabs(point[i]) < h[i] - clear;
            }
            if (inside) {
                return Pair::Overlap;
            }
        }
    }
    return RoundPair(SegmentBoxSqr(p, d, h), radius);
}

// The shape of one overlap query: a box, or a capsule between two points (a sphere when they
// coincide), with its world box and, when a pair needs it, the same shape as a Bullet object.
struct QueryShape {
    bool isCapsule = false;
    btVector3 center;
    btMatrix3x3 basis;
    btVector3 half;
    btVector3 point0;
    btVector3 point1;
    btScalar radius = 0;
    Aabb bounds;
    bool axisAligned = false;  // A box query with the identity orientation.

    std::unique_ptr<btConvexShape> shape;
    std::unique_ptr<btCollisionObject> object;

    static QueryShape Box(const Vector3& centre, const Vector3& halfExtents,
                          const Quaternion& orientation) {
        QueryShape query;
        query.center = ToBt(centre);
        // The identity (most queries) is what the quaternion turns into, without the arithmetic.
        const bool identity = orientation.x == 0.0f && orientation.y == 0.0f &&
                              orientation.z == 0.0f && orientation.w == 1.0f;
        query.basis = identity ? btMatrix3x3::getIdentity() : btMatrix3x3(ToBt(orientation));
        query.half = ToBt(AbsScale(halfExtents));
        query.axisAligned = query.basis == btMatrix3x3::getIdentity();
        for (int i = 0; i < 3; ++i) {
            const btVector3 row = query.basis[i].absolute();
            const btScalar extent = row.dot(query.half);
            query.bounds.lo[i] = query.center[i] - extent;
            query.bounds.hi[i] = query.center[i] + extent;
        }
        return query;
    }
    static QueryShape Capsule(const Vector3& p0, const Vector3& p1, float radius) {
        QueryShape query;
        query.isCapsule = true;
        query.point0 = ToBt(p0);
        query.point1 = ToBt(p1);
        query.radius = radius;
        for (int i = 0; i < 3; ++i) {
            query.bounds.lo[i] = std::min(p0[i], p1[i]) - radius;
            query.bounds.hi[i] = std::max(p0[i], p1[i]) + radius;
        }
        return query;
    }

    // The query as a Bullet object, built the way the general overlap test builds it.
    btCollisionObject& Object() {
        if (object) {
            return *object;
        }
        btTransform pose;
        if (!isCapsule) {
            auto box = std::make_unique<btBoxShape>(half);
            box->setMargin(0.0f);
            shape = std::move(box);
            pose = btTransform(basis, center);
        } else {
            const btVector3 axis = point1 - point0;
            const float length = axis.length();
            const Quaternion rotation =
                length > 1e-6f ? Quaternion::FromToRotation(Vector3::Up(), FromBt(axis))
                               : Quaternion::Identity();
            if (length <= 1e-6f) {
                shape = std::make_unique<btSphereShape>(radius);
                pose = ToBt(FromBt(point0), rotation);
            } else {
                shape = std::make_unique<btCapsuleShape>(radius, length);
                pose = ToBt(FromBt((point0 + point1) * 0.5f), rotation);
            }
        }
        object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape.get());
        object->setWorldTransform(pose);
        return *object;
    }
};

// The segment of a capsule record in the world.
void CapsuleSegment(const Record& record, const btTransform& pose, btVector3& p0, btVector3& p1) {
    const int axis = static_cast<int>(record.size[2]);
    const btVector3 offset = pose.getBasis().getColumn(axis) * record.size[1];
    p0 = pose.getOrigin() - offset;
    p1 = pose.getOrigin() + offset;
}

// Whether the point lies within the prism over the triangle abc (normal n = (b - a) x (c - a)).
bool AboveTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c,
                   const btVector3& n) {
    return (b - a).cross(p - a).dot(n) >= 0 && (c - b).cross(p - b).dot(n) >= 0 &&
           (a - c).cross(p - c).dot(n) >= 0;
}

// Bullet's test of a convex shape against a triangle is iterative and finds depths short of the
// true ones (by a few tenths of a millimetre for a capsule along a face, by millimetres for a box's
// corner), never beyond them; and placements rest things on mesh surfaces that lie a millimetre
// off the faces below them. A triangle the shape enters by more than the tolerance but by no more
// than this beyond it is left to Bullet, so that those placements come out as they always have.
constexpr btScalar kMeshSlack = 0.001f;

// A round shape (radius round a core the squared distance distanceSqr from a triangle) by the
// depth it enters the triangle: radius less the distance, against the tolerance and the slack.
Pair RoundTriangle(btScalar distanceSqr, btScalar radius) {
    const btScalar inner = radius - kTolerance - kMeshSlack;
    if (distanceSqr <= 0) {
        return inner > 0 ? Pair::Overlap : Pair::Unsure;
    }
    if (inner > 0 && distanceSqr < inner * inner) {
        return Pair::Overlap;
    }
    const btScalar outer = radius - kTolerance;
    return outer <= 0 || distanceSqr >= outer * outer ? Pair::Apart : Pair::Unsure;
}

// The segment p0..p1, with the radius round it, against a triangle: RoundTriangle of their
// squared distance, which is 0 where they meet, else the least of the distances to the three
// edges and, for an end whose foot lies inside the triangle, to its plane. A segment wholly on
// one side of the plane and farther from it than the radius reaches is apart at once; one whose
// nearer end stands over the triangle is as far from it as from the plane.
Pair SegmentTriangle(const btVector3& p0, const btVector3& p1, btScalar radius, const Triangle& t) {
    const auto edges = [&] {
        return std::min({SegmentSegmentSqr(p0, p1, t.a, t.b), SegmentSegmentSqr(p0, p1, t.b, t.c),
                         SegmentSegmentSqr(p0, p1, t.c, t.a)});
    };
    if (t.IsDegenerate()) {
        return RoundTriangle(edges(), radius);
    }
    const btVector3& n = t.normal;
    const btScalar s0 = n.dot(p0 - t.a);
    const btScalar s1 = n.dot(p1 - t.a);
    if ((s0 > 0 && s1 > 0) || (s0 < 0 && s1 < 0)) {
        const bool firstNearer = btFabs(s0) <= btFabs(s1);
        const btScalar nearGap = firstNearer ? btFabs(s0) : btFabs(s1);
        if (nearGap >= radius - kTolerance) {
            return Pair::Apart;
        }
        if (AboveTriangle(firstNearer ? p0 : p1, t.a, t.b, t.c, n)) {
            return RoundTriangle(nearGap * nearGap, radius);
        }
        btScalar best = edges();
        if (AboveTriangle(firstNearer ? p1 : p0, t.a, t.b, t.c, n)) {
            best = std::min(best, s0 * s0 + s1 * s1 - nearGap * nearGap);
        }
        return RoundTriangle(best, radius);
    }
    // The segment meets the plane (or lies in it).
    const btVector3 crossing = s0 != s1 ? p0 + (p1 - p0) * (s0 / (s0 - s1)) : p0;
    if (AboveTriangle(crossing, t.a, t.b, t.c, n) ||
        (s0 == s1 && AboveTriangle(p1, t.a, t.b, t.c, n))) {
        return RoundTriangle(0, radius);
    }
    btScalar best = edges();
    if (AboveTriangle(p0, t.a, t.b, t.c, n)) {
        best = std::min(best, s0 * s0);
    }
    if (AboveTriangle(p1, t.a, t.b, t.c, n)) {
        best = std::min(best, s1 * s1);
    }
    return RoundTriangle(best, radius);
}

// A box of half extents h centred at the origin against the triangle v0 v1 v2 in the box's frame,
// by their separating axes (the box's three, the triangle's normal and the nine crosses of their
// edges): the depth needed to part them is the least overlap along those axes, weighed like a
// round shape's against the tolerance and the slack.
Pair BoxTriangle(const btVector3& h, const btVector3& v0, const btVector3& v1,
                 const btVector3& v2) {
    btScalar depth = BT_LARGE_FLOAT;
    // How far the triangle's span [lo, hi] along an axis enters [-r, r] from the nearer side,
    // per unit of the axis's length; false once that alone parts them.
    const auto enters = [&depth](btScalar lo, btScalar hi, btScalar r, btScalar length) {
        const btScalar along = std::min(r - lo, hi + r);
        depth = std::min(depth, along / length);
        return along > kTolerance * length;
    };
    for (int i = 0; i < 3; ++i) {
        if (!enters(std::min({v0[i], v1[i], v2[i]}), std::max({v0[i], v1[i], v2[i]}), h[i], 1)) {
            return Pair::Apart;
        }
    }
    const btVector3 edges[3] = {v1 - v0, v2 - v1, v0 - v2};
    const auto entersAlong = [&](const btVector3& axis, btScalar length) {
        const btScalar p0 = axis.dot(v0);
        const btScalar p1 = axis.dot(v1);
        const btScalar p2 = axis.dot(v2);
        return enters(std::min({p0, p1, p2}), std::max({p0, p1, p2}), h.dot(axis.absolute()),
                      length);
    };
    const btVector3 normal = edges[0].cross(edges[1]);
    if (!Degenerate(normal, edges[0], edges[1]) && !entersAlong(normal, normal.length())) {
        return Pair::Apart;
    }
    for (const btVector3& edge : edges) {
        const btScalar edgeLength = edge.length();
        for (int i = 0; i < 3; ++i) {
            btVector3 axis(0, 0, 0);  // Box axis i crossed with the edge.
            axis[(i + 1) % 3] = -edge[(i + 2) % 3];
            axis[(i + 2) % 3] = edge[(i + 1) % 3];
            const btScalar length = axis.length();
            if (length <= btScalar(1e-4) * edgeLength) {
                continue;  // Parallel to the box's edge: the face axes already decide.
            }
            if (!entersAlong(axis, length)) {
                return Pair::Apart;
            }
        }
    }
    return depth > kTolerance + kMeshSlack ? Pair::Overlap : Pair::Unsure;
}

// The query shape against the triangles of a mesh (in the mesh's frame, given by pose) whose
// boxes meet the query's box there: overlapping when one triangle overlaps it by more than the
// tolerance, as the general test decides triangle by triangle.
struct MeshTriangles {
    bool isCapsule = false;
    // Capsule: its segment and radius in the mesh's frame.
    btVector3 point0{0, 0, 0};
    btVector3 point1{0, 0, 0};
    btScalar radius = 0;
    // Box: from the mesh's frame to the box's, and the half extents.
    btMatrix3x3 toBox = btMatrix3x3::getIdentity();
    btVector3 boxCenter{0, 0, 0};
    btVector3 half{0, 0, 0};

    bool overlap = false;
    bool unsure = false;

    void Test(const Triangle& triangle) {
        Pair pair = Pair::Apart;
        if (isCapsule) {
            pair = SegmentTriangle(point0, point1, radius, triangle);
        } else {
            pair = BoxTriangle(half, toBox * (triangle.a - boxCenter),
                               toBox * (triangle.b - boxCenter), toBox * (triangle.c - boxCenter));
        }
        overlap = pair == Pair::Overlap;
        unsure = unsure || pair == Pair::Unsure;
    }
};

Pair MeshPair(const QueryShape& query, const MeshData& mesh, const btTransform& pose) {
    const btMatrix3x3 toLocal = pose.getBasis().transpose();
    const btVector3& origin = pose.getOrigin();
    MeshTriangles triangles;
    triangles.isCapsule = query.isCapsule;
    btVector3 lo;
    btVector3 hi;
    if (query.isCapsule) {
        triangles.point0 = toLocal * (query.point0 - origin);
        triangles.point1 = toLocal * (query.point1 - origin);
        triangles.radius = query.radius;
        const btVector3 reach(query.radius, query.radius, query.radius);
        lo = triangles.point0;
        lo.setMin(triangles.point1);
        hi = triangles.point0;
        hi.setMax(triangles.point1);
        lo -= reach;
        hi += reach;
    } else {
        const btMatrix3x3 basis = toLocal * query.basis;  // The box's axes in the mesh's frame.
        triangles.boxCenter = toLocal * (query.center - origin);
        triangles.toBox = basis.transpose();
        triangles.half = query.half;
        btVector3 reach;
        for (int i = 0; i < 3; ++i) {
            reach[i] = basis[i].absolute().dot(query.half);
        }
        lo = triangles.boxCenter - reach;
        hi = triangles.boxCenter + reach;
    }
    Aabb box;
    for (int i = 0; i < 3; ++i) {
        box.lo[i] = lo[i];
        box.hi[i] = hi[i];
    }
    mesh.Tree().Overlap(box, [&](std::uint32_t slot) {
        triangles.Test(mesh.At(slot));
        return !triangles.overlap;
    });
    if (triangles.overlap) {
        return Pair::Overlap;
    }
    return triangles.unsure ? Pair::Unsure : Pair::Apart;
}

// Whether the query shape overlaps the record's shape by more than the tolerance, decided here
// for boxes, spheres, capsules and meshes; Unsure for every other pair.
Pair QueryPair(const QueryShape& query, const Record& record) {
    const btTransform pose = record.Pose();
    switch (record.kind) {
        case Kind::Box: {
            if (query.axisAligned && record.axisAligned) {
                // Two world boxes: the three face axes are all the separating axes there are.
                for (int i = 0; i < 3; ++i) {
                    const btScalar reach =
                        query.half[i] + record.size[i] - btFabs(record.origin[i] - query.center[i]);
                    if (reach <= kTolerance) {
                        return Pair::Apart;
                    }
                }
                return Pair::Overlap;
            }
            if (!query.isCapsule) {
                return BoxBox(query.center, query.basis, query.half, pose.getOrigin(),
                              pose.getBasis(), record.Size());
            }
            const btMatrix3x3 toLocal = pose.getBasis().transpose();
            return SegmentBoxPair(toLocal * (query.point0 - pose.getOrigin()),
                                  toLocal * (query.point1 - query.point0), record.Size(),
                                  query.radius);
        }
        case Kind::Sphere:
        case Kind::Capsule: {
            btVector3 p0 = pose.getOrigin();
            btVector3 p1 = p0;
            if (record.kind == Kind::Capsule) {
                CapsuleSegment(record, pose, p0, p1);
            }
            const btScalar radius = record.size[0];
            if (query.isCapsule) {
                return RoundPair(SegmentSegmentSqr(query.point0, query.point1, p0, p1),
                                 query.radius + radius);
            }
            const btMatrix3x3 toLocal = query.basis.transpose();
            return SegmentBoxPair(toLocal * (p0 - query.center), toLocal * (p1 - p0), query.half,
                                  radius);
        }
        case Kind::Mesh:
            return MeshPair(query, *record.mesh, pose);
        case Kind::Other:
            break;
    }
    return Pair::Unsure;
}

// Calls found(collider) for every accepted collider the query shape overlaps, until it returns
// false.
template <class Found>
void OverlapThroughTree(PhysicsWorld& world, QueryShape& query, const Filter& filter,
                        Found&& found) {
    const auto visit = [&](const Record& record) {
        // The record's trigger flag and layer settle most refusals before any shape test: a
        // grid's checks ask past its own surface, which lies on a layer their mask leaves out.
        if ((!filter.hitTriggers && record.trigger) ||
            !Physics::LayerInMask(record.layer, filter.layerMask)) {
            return true;
        }
        record.Prefetch();
        const Pair pair = QueryPair(query, record);
        if (pair == Pair::Apart || !PhysicsWorld::Accepts(record, filter)) {
            return true;
        }
        if (pair == Pair::Unsure) {
            btCollisionObject& queried = query.Object();
            Overlaps callback(&queried, filter, true);
            world.World().contactPairTest(&queried, record.object, callback);
            if (callback.found.empty()) {
                return true;
            }
        }
        return found(record.collider);
    };
    const QueryTree& tree = world.Tree();
    const auto visitSlot = [&](std::uint32_t slot) { return visit(world.RecordAt(slot)); };
    if (world.Grid().Takes(query.bounds) ? !world.Grid().Overlap(query.bounds, visitSlot)
                                         : !tree.Overlap(query.bounds, visitSlot)) {
        return;
    }
    for (const Entry* entry : world.Loose()) {
        if (entry->box.Overlaps(query.bounds) && !visit(entry->record)) {
            return;
        }
    }
}

std::vector<Collider*> OverlapAll(QueryShape query, int layerMask,
                                  QueryTriggerInteraction triggers) {
    std::vector<Collider*> found;
    if (PhysicsWorld* world = PhysicsWorld::ForQuery()) {
        OverlapThroughTree(*world, query, {layerMask, world->HitsTriggers(triggers), nullptr},
                           [&](Collider* collider) {
                               found.push_back(collider);
                               return true;
                           });
    }
    return found;
}

bool OverlapAny(QueryShape query, int layerMask, QueryTriggerInteraction triggers) {
    bool any = false;
    if (PhysicsWorld* world = PhysicsWorld::ForQuery()) {
        OverlapThroughTree(*world, query, {layerMask, world->HitsTriggers(triggers), nullptr},
                           [&](Collider*) {
                               any = true;
                               return false;
                           });
    }
    return any;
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
void LayerChanged(const SceneObject& object) {
    if (PhysicsWorld* world = PhysicsWorld::Find(&object.GetRuntime())) {
        world->LayerChanged(object);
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
    // The nearest hit's collider, taken from its record as it is found: reading it back through
    // the Bullet object would cost two more cache misses per query.
    Collider* nearest = nullptr;
    CastThroughTree(*world, from, to, [&](const Record& record) {
        const btScalar before = callback.m_closestHitFraction;
        RayAgainstRecord(record, callback);
        if (callback.m_closestHitFraction < before) {
            nearest = record.collider;
        }
        return static_cast<float>(callback.m_closestHitFraction);
    });
    if (!callback.hasHit()) {
        return false;
    }
    hit.distance = callback.m_closestHitFraction * length;
    hit.point = ray.GetPoint(hit.distance);
    hit.normal = FromBt(callback.m_hitNormalWorld).Normalized();
    hit.collider = nearest;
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
    CastThroughTree(*world, from, to, [&](const Record& record) {
        RayAgainstRecord(record, callback);
        return 1.0f;
    });
    return HitsOf(callback, ray, length);
}

std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation, int layerMask,
                                           QueryTriggerInteraction triggers) {
    return OverlapAll(QueryShape::Box(center, halfExtents, orientation), layerMask, triggers);
}
bool Physics::CheckBox(const Vector3& center, const Vector3& halfExtents,
                       const Quaternion& orientation, int layerMask,
                       QueryTriggerInteraction triggers) {
    return OverlapAny(QueryShape::Box(center, halfExtents, orientation), layerMask, triggers);
}
std::vector<Collider*> Physics::OverlapCapsule(const Vector3& point0, const Vector3& point1,
                                               float radius, int layerMask,
                                               QueryTriggerInteraction triggers) {
    return OverlapAll(QueryShape::Capsule(point0, point1, radius), layerMask, triggers);
}
bool Physics::CheckCapsule(const Vector3& point0, const Vector3& point1, float radius,
                           int layerMask, QueryTriggerInteraction triggers) {
    return OverlapAny(QueryShape::Capsule(point0, point1, radius), layerMask, triggers);
}

namespace physics_detail {

bool GeneralRaycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                    QueryTriggerInteraction triggers, MeshFaces faces) {
    hit = {};
    PhysicsWorld* world = PhysicsWorld::ForQuery();
    const float length = Mathf::Min(maxDistance, Physics::MaxRayDistance);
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

std::vector<RaycastHit> GeneralRaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                          QueryTriggerInteraction triggers, MeshFaces faces) {
    PhysicsWorld* world = PhysicsWorld::ForQuery();
    const float length = Mathf::Min(maxDistance, Physics::MaxRayDistance);
    if (world == nullptr || !(length > 0.0f)) {
        return {};
    }
    const btVector3 from = ToBt(ray.origin);
    const btVector3 to = ToBt(ray.GetPoint(length));
    AllRays callback(from, to, {layerMask, world->HitsTriggers(triggers), nullptr}, faces);
    world->World().rayTest(from, to, callback);
    return HitsOf(callback, ray, length);
}

std::vector<Collider*> GeneralOverlapBox(const Vector3& center, const Vector3& halfExtents,
                                         const Quaternion& orientation, int layerMask,
                                         QueryTriggerInteraction triggers) {
    return OverlapBoxShape(center, halfExtents, orientation, layerMask, triggers, false);
}

std::vector<Collider*> GeneralOverlapCapsule(const Vector3& point0, const Vector3& point1,
                                             float radius, int layerMask,
                                             QueryTriggerInteraction triggers) {
    return OverlapCapsuleShape(point0, point1, radius, layerMask, triggers, false);
}

void SetEarlyPairDecisions(bool early) {
    g_earlyPairs = early;
}

}  // namespace physics_detail

}  // namespace engine
