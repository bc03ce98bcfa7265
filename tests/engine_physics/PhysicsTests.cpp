/*
 * Places colliders and bodies in a Runtime and checks what the static Physics queries (rays,
 * overlaps, checks) report about them. Most tests change the scene and query again without a step
 * in between, because a query has to see the scene as it is at that moment. Boxes are laid out so
 * that the expected distances follow from centres and half sizes. Several tests use many
 * colliders, or both short and long rays, to take the query through its different lookup
 * structures. The body tests step the runtime and check where crates come to rest.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {

// Holds one Runtime for each test, to which the static queries answer. Log output is switched off
// only while a fixture lives.
class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() { Log::SetSinkEnabled(false); }
    ~PhysicsTest() override { Log::SetSinkEnabled(true); }

    // The layer is set before the collider is added, so the collider starts out on it; the tests
    // that change a layer later do so on the object.
    BoxCollider* AddBox(const std::string& name, const Vector3& position, const Vector3& size,
                        int layer = 0, bool trigger = false) {
        SceneObject* object = runtime.CreateObject(name);
        object->GetTransform().SetPosition(position);
        object->SetLayer(layer);
        auto* box = object->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return box;
    }
    // A 20 x 1 x 20 floor whose top face is at y = 0.
    BoxCollider* AddFloor(int layer = 9) {
        return AddBox("Floor", {0, -0.5f, 0}, {20, 1, 20}, layer);
    }

    // Looks along +z from the origin, so a box centred at z with depth d is hit at z - d / 2. The
    // reach of 100 is beyond everything these tests place on that line.
    static bool RayForward(RaycastHit& hit, int mask = Physics::AllLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        return Physics::Raycast(Ray({0, 0, 0}, Vector3::Forward()), hit, 100.0f, mask, triggers);
    }

    Runtime runtime;
};

TEST_F(PhysicsTest, RayHitsTheNearerColliderWithPointNormalAndDistance) {
    // The farther box is added first, so returning the first collider created would give the wrong
    // answer.
    AddBox("Far", {0, 0, 10}, {2, 2, 2});
    BoxCollider* nearBox = AddBox("Near", {0, 0, 5}, {2, 2, 2});
    RaycastHit hit;
    ASSERT_TRUE(RayForward(hit));
    EXPECT_EQ(hit.collider, nearBox);
    // The near box is 2 deep around z = 5, so its front face is at 4; the far one is hit at 10 - 1
    // = 9.
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);

    const auto all = Physics::RaycastAll(Ray({0, 0, 0}, Vector3::Forward()), 100.0f);
    ASSERT_EQ(all.size(), 2u);
    // RaycastAll is expected to list the nearer hit first.
    EXPECT_EQ(all[0].collider, nearBox);
    EXPECT_NEAR(all[1].distance, 9.0f, 1e-3f);
}

// Floors and walls are boxes and the grid bake measures their faces to a millimetre: every ray of
// a lattice lands on the face itself, for a box turned about its vertical axis and for one tilted.
TEST_F(PhysicsTest, RaysLandOnBoxFacesExactly) {
    BoxCollider* turned = AddBox("Turned", {0.37f, 1.3f, -0.21f}, {4.2f, 0.6f, 4.2f});
    turned->Object().GetTransform().SetRotation(Quaternion::Euler(0, 30, 0));
    const float top = 1.3f + 0.3f;
    int hits = 0;
    for (int i = 0; i < 17; ++i) {
        for (int j = 0; j < 17; ++j) {
            // The lattice reaches 1.4 from the centre on each axis, so its corners are 1.4 *
            // sqrt(2) = 1.98 away. That is less than the half size of 2.1, so each ray stays over
            // the top face however the box is turned about y.
            const Vector3 origin(0.37f - 1.4f + 0.175f * i, 5.0f, -0.21f - 1.4f + 0.175f * j);
            RaycastHit hit;
            ASSERT_TRUE(Physics::Raycast(Ray(origin, Vector3::Down()), hit, 10.0f))
                << i << "," << j;
            EXPECT_NEAR(hit.point.y, top, 1e-4f) << i << "," << j;
            // The top is at 1.6, so each ray travels 3.4.
            EXPECT_NEAR(hit.distance, 5.0f - top, 1e-4f);
            EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
            // RaycastAll has to be as exact as Raycast, and must list the box only once.
            const auto all = Physics::RaycastAll(Ray(origin, Vector3::Down()), 10.0f);
            ASSERT_EQ(all.size(), 1u);
            EXPECT_NEAR(all[0].point.y, top, 1e-4f);
            ++hits;
        }
    }
    // Guards the loops themselves: all 289 rays were cast and checked.
    EXPECT_EQ(hits, 17 * 17);

    // A wall tilted by 10 degrees about z, hit sideways: the face is the plane x' = -0.1 in the
    // wall's own frame.
    BoxCollider* tilted = AddBox("Tilted", {10, 0, 0}, {0.2f, 3, 3});
    tilted->Object().GetTransform().SetRotation(Quaternion::Euler(0, 0, 10));
    for (float y : {-0.8f, 0.0f, 0.9f}) {
        RaycastHit hit;
        // Starts at x = 5, beyond the turned box, so that only the tilted wall is in the way.
        ASSERT_TRUE(Physics::Raycast(Ray({5, y, 0}, Vector3::Right()), hit, 10.0f));
        EXPECT_EQ(hit.collider, tilted);
        // In the wall's own frame the face is at x = -0.1 at each height, while in world space the
        // x of the hit changes with y because of the tilt.
        const Vector3 local = tilted->Object().GetTransform().InverseTransformPoint(hit.point);
        EXPECT_NEAR(local.x, -0.1f, 1e-4f) << y;
        // The face normal (-1, 0, 0) turned by 10 degrees about z keeps -cos(10) = -0.985 in x.
        EXPECT_NEAR(hit.normal.x, -Mathf::Cos(10 * Mathf::Deg2Rad), 1e-4f);
    }

    // A ray that starts inside a box keeps what the physics reports and never refines to behind
    // its start.
    RaycastHit inside;
    // Whether a ray from inside reports a hit at all is left open; only a negative distance would
    // be wrong.
    if (Physics::Raycast(Ray({0.37f, 1.3f, -0.21f}, Vector3::Down()), inside, 10.0f)) {
        EXPECT_GE(inside.distance, 0.0f);
    }
}

TEST_F(PhysicsTest, RayStopsAtItsDistanceAndFindsNothingWithoutRuntimeColliders) {
    RaycastHit hit;
    EXPECT_FALSE(RayForward(hit));
    AddBox("Box", {0, 0, 5}, {2, 2, 2});
    // The front face is at 5 - 1 = 4, so 3.9 stops just short and 4.1 just reaches it.
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, Vector3::Forward()), hit, 3.9f));
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_TRUE(Physics::Raycast(Ray({0, 0, 0}, Vector3::Forward()), hit, 4.1f));
}

TEST_F(PhysicsTest, RaySkipsMaskedLayersAndTreatsTriggersByMode) {
    // Three boxes in a row along the ray, with nearest faces at 2, 5 and 8, on layers 0, 2 and 10.
    // Whatever a case filters out uncovers the next one behind it, so the collider returned tells
    // which filter applied.
    BoxCollider* trigger = AddBox("Trigger", {0, 0, 3}, {2, 2, 2}, 0, true);
    BoxCollider* moving = AddBox("Moving", {0, 0, 6}, {2, 2, 2}, 2);
    BoxCollider* wall = AddBox("Wall", {0, 0, 9}, {2, 2, 2}, 10);

    struct Case {
        const char* name;
        int mask;
        QueryTriggerInteraction triggers;
        bool globalHitsTriggers;
        Collider* expected;
    };
    // A negative mask is all bits less the cleared ones: -5 is ~4, without bit 2, and -1029 is
    // ~(1024 + 4), without bits 10 and 2. 2048 is bit 11 alone, a layer none of the boxes is on.
    // Ignore and Collide are paired with the opposite global setting, so a query that followed the
    // global one would fail.
    const Case cases[] = {
        {"all layers, global hit", -1, QueryTriggerInteraction::UseGlobal, true, trigger},
        {"all layers, global ignore", -1, QueryTriggerInteraction::UseGlobal, false, moving},
        {"ignore triggers", -1, QueryTriggerInteraction::Ignore, true, moving},
        {"hit triggers", -1, QueryTriggerInteraction::Collide, false, trigger},
        {"all but layer 2", -5, QueryTriggerInteraction::Ignore, true, wall},
        {"all but 2 and 10", -1029, QueryTriggerInteraction::Ignore, true, nullptr},
        {"layer 11 only", 2048, QueryTriggerInteraction::Collide, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Physics::SetQueriesHitTriggers(c.globalHitsTriggers);
        RaycastHit hit;
        EXPECT_EQ(RayForward(hit, c.mask, c.triggers), c.expected != nullptr);
        EXPECT_EQ(hit.collider, c.expected);
    }
    // The setting is global and would carry over into later tests. The loop uses EXPECT, not
    // ASSERT, so a failed case does not return before this line.
    Physics::SetQueriesHitTriggers(true);
}

// Each change is followed directly by a query; the only step comes at the end, after the destroy.
// A world that picked up changes only when stepped would fail here.
TEST_F(PhysicsTest, NextQuerySeesLayerActivationTransformAndNewColliders) {
    BoxCollider* box = AddBox("Box", {0, 0, 5}, {2, 2, 2});
    RaycastHit hit;
    // The mask -5 leaves out layer 2, so moving the object to that layer and back hides it and
    // shows it again.
    ASSERT_TRUE(RayForward(hit, -5));

    box->Object().SetLayer(2);
    EXPECT_FALSE(RayForward(hit, -5)) << "after a layer change";
    box->Object().SetLayer(0);
    ASSERT_TRUE(RayForward(hit, -5));

    box->Object().SetActive(false);
    EXPECT_FALSE(RayForward(hit)) << "after deactivation";
    box->Object().SetActive(true);
    ASSERT_TRUE(RayForward(hit));

    box->SetEnabled(false);
    EXPECT_FALSE(RayForward(hit)) << "with the collider disabled";
    box->SetEnabled(true);

    box->GetTransform().SetPosition({0, 0, 7});
    ASSERT_TRUE(RayForward(hit)) << "after a move";
    // The face is at 7 - 1 = 6; after the resize to a depth of 6 it is at 7 - 3 = 4.
    EXPECT_NEAR(hit.distance, 6.0f, 1e-3f);

    box->SetSize({2, 2, 6});
    ASSERT_TRUE(RayForward(hit)) << "after a resize";
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);

    BoxCollider* nearer = AddBox("Nearer", {0, 0, 2}, {1, 1, 1});
    ASSERT_TRUE(RayForward(hit)) << "with a new collider";
    EXPECT_EQ(hit.collider, nearer);

    // The destroy is only requested here, yet the collider must already be gone for queries. The
    // step afterwards carries it out, and the answer must stay the same. The nearer pointer is not
    // used after this line.
    runtime.Destroy(&nearer->Object());
    ASSERT_TRUE(RayForward(hit)) << "after a destroy request in the same frame";
    EXPECT_EQ(hit.collider, box);
    runtime.Step(0.016f);
    ASSERT_TRUE(RayForward(hit));
    EXPECT_EQ(hit.collider, box);
}

// Queries filter on the layer the world keeps for each collider: a layer change (of the object
// alone, or of a whole hierarchy) reaches it before the next query, with nothing else changed.
// Short rays and small boxes take the grid, long rays the tree, and a collider added after the
// last build is still outside both.
TEST_F(PhysicsTest, QueriesFollowALayerChangeAndItsReturnAtOnce) {
    std::vector<BoxCollider*> boxes;
    for (int i = 0; i < 60; ++i) {  // Enough colliders for the grid.
        boxes.push_back(AddBox(
            "Tile", {static_cast<float>(i % 10) * 2.0f, 0, static_cast<float>(i / 10) * 2.0f},
            {1, 1, 1}, 9));
    }
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({0, 2, 0}, Vector3::Down()), hit, 3.0f));  // Builds.
    // Added after the ray above had the lookup built, so it is not part of it. The child box below
    // comes later still.
    BoxCollider* late = AddBox("Late", {40, 0, 40}, {1, 1, 1}, 9);
    SceneObject* parent = runtime.CreateObject("Parent");
    SceneObject* child = runtime.CreateObject("Child", &parent->GetTransform());
    // Sets the world position, well away from the tiles, which cover x 0 to 18 and z 0 to 10.
    child->GetTransform().SetPosition({-10, 0, -10});
    auto* childBox = child->AddComponent<BoxCollider>();
    childBox->SetSize({1, 1, 1});
    child->SetLayer(9);

    constexpr int kWithoutTwo = -5;
    struct Case {
        const char* name;
        BoxCollider* box;
        SceneObject* relayered;  // Its layer is set (recursively for a parent).
        bool recursive;
    };
    const Case cases[] = {{"grid", boxes[23], &boxes[23]->Object(), false},
                          {"loose", late, &late->Object(), false},
                          {"child of a re-layered parent", childBox, parent, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector3 at = c.box->GetTransform().Position();
        // Asks the same question in five ways that must agree: a short ray, a long ray,
        // RaycastAll, OverlapBox and CheckBox. It returns the short ray's answer for the caller to
        // judge.
        const auto found = [&](int mask) {
            const bool shortRay =
                Physics::Raycast(Ray(at + Vector3(0, 2, 0), Vector3::Down()), hit, 3.0f, mask);
            // Reads as an implication: a miss is allowed at this point, but a hit must be on the
            // box of the case and not on some other collider.
            EXPECT_EQ(shortRay && hit.collider == c.box, shortRay) << "short ray";
            // Starting 200 up makes the ray long enough to take the tree instead of the grid.
            const bool longRay =
                Physics::Raycast(Ray(at + Vector3(0, 200, 0), Vector3::Down()), hit, 300.0f, mask);
            EXPECT_EQ(longRay && hit.collider == c.box, longRay) << "long ray";
            const auto all =
                Physics::RaycastAll(Ray(at + Vector3(0, 2, 0), Vector3::Down()), 3.0f, mask);
            const std::vector<Collider*> overlapped =
                Physics::OverlapBox(at, {0.2f, 0.2f, 0.2f}, Quaternion::Identity(), mask);
            const bool checked =
                Physics::CheckBox(at, {0.2f, 0.2f, 0.2f}, Quaternion::Identity(), mask);
            EXPECT_EQ(shortRay, longRay);
            EXPECT_EQ(all.size(), shortRay ? 1u : 0u);
            EXPECT_EQ(overlapped.size(), shortRay ? 1u : 0u);
            EXPECT_EQ(checked, shortRay);
            return shortRay;
        };
        const auto relayer = [&](int layer) {
            if (c.recursive) {
                // The parent has no collider of its own; the layer has to get through to the
                // child's collider.
                c.relayered->SetLayerRecursively(layer);
            } else {
                c.relayered->SetLayer(layer);
            }
        };
        EXPECT_TRUE(found(kWithoutTwo)) << "before";
        relayer(2);
        EXPECT_FALSE(found(kWithoutTwo)) << "on layer 2";
        EXPECT_TRUE(found(1 << 2)) << "looked for on layer 2";
        relayer(9);
        EXPECT_TRUE(found(kWithoutTwo)) << "back on layer 9";
        // Together with the check before it, this shows the collider moved back and did not stay
        // findable on both layers.
        EXPECT_FALSE(found(1 << 2)) << "looked for on layer 2 after it left";
    }
    // The neighbours kept their layer.
    ASSERT_TRUE(Physics::Raycast(Ray({2, 2, 0}, Vector3::Down()), hit, 3.0f, 1 << 9));
    EXPECT_EQ(hit.collider, boxes[1]);
}

// What another component's disable hook sees of a collider on an object being switched off or
// destroyed: that hook runs before the collider's own one takes it out of the world, and it must
// not find it.
struct SeenOnDisable {
    int disables = 0;
    int raysThatHit = 0;
    int overlapsThatFound = 0;
};
// Repeats several kinds of query from inside its disable hook and adds up what they find. It needs
// from and seen set before the object goes off, since the hook uses both without checking.
class QueryOnDisable : public Component {
public:
    Vector3 from;
    SeenOnDisable* seen = nullptr;  // Outlives the probe, which a destroy takes with it.

protected:
    void OnDisable() override {
        // Counted so that the test can tell that nothing was found from the hook not having run at
        // all.
        ++seen->disables;
        RaycastHit hit;
        const Ray down(from, Vector3::Down());
        seen->raysThatHit += Physics::Raycast(down, hit, 3.0f) ? 1 : 0;
        seen->raysThatHit +=  // Long enough for the tree.
            Physics::Raycast(Ray(from + Vector3(0, 200, 0), Vector3::Down()), hit, 300.0f) ? 1 : 0;
        // Adds the number of hits, so one collider still in the world could raise raysThatHit by
        // up to 3 over the three ray queries.
        seen->raysThatHit += static_cast<int>(Physics::RaycastAll(down, 3.0f).size());
        // The probe looks from 2 above the box, so this is the box's own centre.
        const Vector3 below = from - Vector3(0, 2, 0);
        seen->overlapsThatFound +=
            static_cast<int>(Physics::OverlapBox(below, {0.2f, 0.2f, 0.2f}).size());
        seen->overlapsThatFound += Physics::CheckBox(below, {0.2f, 0.2f, 0.2f}) ? 1 : 0;
    }
};

TEST_F(PhysicsTest, DisableHooksThatQueryMidDeactivationMissTheCollidersGoingOff) {
    for (int i = 0; i < 60; ++i) {  // Enough colliders for the grid.
        AddBox("Tile", {static_cast<float>(i % 10) * 2.0f, 0, static_cast<float>(i / 10) * 2.0f},
               {1, 1, 1});
    }
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "switched off");
        SceneObject* object = runtime.CreateObject("Probe");
        object->GetTransform().SetPosition({30, 0, 30});
        SeenOnDisable seen;
        // It is added before the collider, which is what puts its hook ahead of the collider's.
        // With the order swapped, the collider would already be out of the world and the test
        // would prove nothing.
        auto* probe = object->AddComponent<QueryOnDisable>();  // Its hook runs first.
        probe->from = {30, 2, 30};
        probe->seen = &seen;
        object->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
        RaycastHit hit;
        // Shows that the collider can be found while the object is on, so the zeros below come
        // from the deactivation.
        ASSERT_TRUE(Physics::Raycast(Ray({30, 2, 30}, Vector3::Down()), hit, 3.0f));
        if (destroyed) {
            runtime.Destroy(object);
        } else {
            object->SetActive(false);
        }
        // Completes the destroy, so the probe is gone before seen leaves scope at the end of this
        // round. The switched off object is destroyed below for the same reason.
        runtime.Step(0.016f);
        EXPECT_EQ(seen.disables, 1);
        EXPECT_EQ(seen.raysThatHit, 0);
        EXPECT_EQ(seen.overlapsThatFound, 0);
        EXPECT_FALSE(Physics::Raycast(Ray({30, 2, 30}, Vector3::Down()), hit, 3.0f));
        if (!destroyed) {
            runtime.Destroy(object);
            runtime.Step(0.016f);
        }
    }
}

TEST_F(PhysicsTest, QueriesFindEveryColliderAcrossRebuildsOfTheBroadphase) {
    // A grid of tiles placed at once (the broadphase is rebuilt), then a few moved one at a time
    // (it is not), then most of them moved again (it is rebuilt again).
    std::vector<BoxCollider*> tiles;
    for (int i = 0; i < 400; ++i) {
        // Tiles are 0.8 wide at a spacing of 1, so neighbours are 0.2 apart and a ray or small box
        // at one centre can meet only that tile.
        tiles.push_back(AddBox("Tile", {static_cast<float>(i % 20), 0, static_cast<float>(i / 20)},
                               {0.8f, 0.1f, 0.8f}));
    }
    // Expects all tiles at height lift. The rays start 1 above and are 1.5 long, so a tile left
    // behind at another height of the test is out of reach. An ASSERT in here leaves only the
    // lambda, not the test.
    const auto expectFound = [&](float lift) {
        for (int i = 0; i < 400; ++i) {
            const Vector3 above(static_cast<float>(i % 20), 1 + lift, static_cast<float>(i / 20));
            RaycastHit hit;
            ASSERT_TRUE(Physics::Raycast(Ray(above, Vector3::Down()), hit, 1.5f)) << i;
            EXPECT_EQ(hit.collider, tiles[static_cast<std::size_t>(i)]) << i;
            EXPECT_EQ(Physics::OverlapBox(above - Vector3(0, 1, 0), Vector3(0.1f, 0.1f, 0.1f),
                                          Quaternion::Identity()),
                      std::vector<Collider*>{tiles[static_cast<std::size_t>(i)]})
                << i;
        }
    };
    expectFound(0);
    // Moves 8 of the 400 tiles, querying after each move, so each ray has to find a tile that has
    // just left its old place.
    for (int i = 0; i < 400; i += 50) {
        tiles[static_cast<std::size_t>(i)]->GetTransform().SetPosition(
            {static_cast<float>(i % 20), 5, static_cast<float>(i / 20)});
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(
            Ray({static_cast<float>(i % 20), 6, static_cast<float>(i / 20)}, Vector3::Down()), hit,
            1.5f));
        EXPECT_EQ(hit.collider, tiles[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < 400; ++i) {
        tiles[static_cast<std::size_t>(i)]->GetTransform().SetPosition(
            {static_cast<float>(i % 20), 3, static_cast<float>(i / 20)});
    }
    // All tiles were moved to y = 3, including the 8 that had been raised to 5, so one still
    // recorded at either old height would be missed.
    expectFound(3);
}

TEST_F(PhysicsTest, MovingTheParentMovesChildColliders) {
    SceneObject* parent = runtime.CreateObject("House");
    SceneObject* child = runtime.CreateObject("Wall", &parent->GetTransform());
    // A local position, so it follows the parent: with the parent at the origin the wall is at z =
    // 5.
    child->GetTransform().SetLocalPosition({0, 0, 5});
    child->AddComponent<BoxCollider>()->SetSize({2, 2, 2});
    RaycastHit hit;
    ASSERT_TRUE(RayForward(hit));
    parent->GetTransform().SetPosition({0, 0, 10});
    ASSERT_TRUE(RayForward(hit));
    // The parent at 10 puts the child at 10 + 5 = 15, and its front face at 14.
    EXPECT_NEAR(hit.distance, 14.0f, 1e-3f);
    parent->GetTransform().SetLocalScale({1, 1, 3});
    ASSERT_TRUE(RayForward(hit));
    // The parent's scale stretches both the child's offset, 5 * 3 = 15, and its half depth, 1 * 3
    // = 3, so the face is at 10 + 15 - 3 = 22.
    EXPECT_NEAR(hit.distance, 10.0f + 15.0f - 3.0f, 1e-3f);
}

TEST_F(PhysicsTest, TouchingIsNotOverlapping) {
    AddFloor();
    struct Case {
        const char* name;
        float bottom;  // y of the box's lower face
        bool overlaps;
    };
    const Case cases[] = {
        {"resting exactly on the floor", 0.0f, false},
        {"just above", 0.001f, false},
        {"sunk 1 cm", -0.01f, true},
    };
    // Half extents, as CheckBox and OverlapBox take them, so the box tested is 1 on a side and its
    // centre is 0.5 above its lower face.
    const Vector3 half(0.5f, 0.5f, 0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector3 center(0, c.bottom + 0.5f, 0);
        EXPECT_EQ(Physics::CheckBox(center, half), c.overlaps);
        EXPECT_EQ(Physics::OverlapBox(center, half).size(), c.overlaps ? 1u : 0u);
        // Turned about the vertical axis the lower face stays where it is.
        EXPECT_EQ(Physics::CheckBox(center, half, Quaternion::Euler(0, 30, 0)), c.overlaps);
        // The capsule's lower end is a sphere of radius 0.5 around the same centre, so its lowest
        // point is at the box's lower face and the same answers apply.
        EXPECT_EQ(Physics::CheckCapsule(center, center + Vector3(0, 1, 0), 0.5f), c.overlaps);
    }
}

TEST_F(PhysicsTest, OverlapsFilterLayersTriggersAndOrientation) {
    // The solid wall and the trigger zone share a centre, so the test box overlaps both and only
    // the filters decide which is returned.
    BoxCollider* wall = AddBox("Wall", {0, 1, 0}, {0.2f, 2, 4}, 10);
    BoxCollider* zone = AddBox("Zone", {0, 1, 0}, {1, 1, 1}, 0, true);
    const Vector3 half(0.4f, 0.4f, 0.4f);
    EXPECT_EQ(Physics::OverlapBox({0, 1, 0}, half, Quaternion::Identity(), -1,
                                  QueryTriggerInteraction::Ignore),
              std::vector<Collider*>{wall});
    // -1029 leaves out layers 2 and 10, which removes the wall; Collide lets the trigger on layer
    // 0 through.
    EXPECT_EQ(Physics::OverlapBox({0, 1, 0}, half, Quaternion::Identity(), -1029,
                                  QueryTriggerInteraction::Collide),
              std::vector<Collider*>{zone});
    // A long thin box beside the wall touches it only when turned towards it.
    const Vector3 thin(0.05f, 0.05f, 1.0f);
    // The near face of the wall is at x = 0.1. Unturned, the thin box covers only x 0.75 to 0.85;
    // turned by 90 degrees its length lies along x and covers -0.2 to 1.8.
    EXPECT_FALSE(Physics::CheckBox({0.8f, 1, 0}, thin, Quaternion::Identity(), 1 << 10));
    EXPECT_TRUE(Physics::CheckBox({0.8f, 1, 0}, thin, Quaternion::Euler(0, 90, 0), 1 << 10));
    // Capsules between two points.
    EXPECT_TRUE(Physics::CheckCapsule({-1, 1, 0}, {1, 1, 0}, 0.1f, 1 << 10));
    // An upright capsule at x = 0.3 with radius 0.1 reaches only to 0.2, which leaves 0.1 to the
    // wall.
    EXPECT_FALSE(Physics::CheckCapsule({0.3f, 0, 0}, {0.3f, 2, 0}, 0.1f, 1 << 10));
}

TEST_F(PhysicsTest, RaysHitSpheresCapsulesAndMeshes) {
    SceneObject* sphere = runtime.CreateObject("Sphere");
    sphere->GetTransform().SetPosition({0, 0, 5});
    sphere->AddComponent<SphereCollider>()->SetRadius(1.0f);
    RaycastHit hit;
    ASSERT_TRUE(RayForward(hit));
    EXPECT_NEAR(hit.distance, 4.0f, 2e-3f);

    // Moved behind everything placed next, so it does not hide the capsule.
    sphere->GetTransform().SetPosition({0, 0, 50});
    SceneObject* capsule = runtime.CreateObject("Capsule");
    capsule->GetTransform().SetPosition({0, 0, 8});
    auto* shape = capsule->AddComponent<CapsuleCollider>();
    // Direction 2 lays the capsule along z. Its height of 4 includes the round ends, so the near
    // tip is at 8 - 2 = 6.
    shape->SetDirection(2);
    shape->SetHeight(4.0f);
    shape->SetRadius(0.5f);
    ASSERT_TRUE(RayForward(hit));
    EXPECT_NEAR(hit.distance, 6.0f, 2e-3f);

    // A vertical quad facing the ray, nearer than the capsule.
    SceneObject* quad = runtime.CreateObject("Quad");
    quad->GetTransform().SetPosition({0, 0, 3});
    auto* mesh = quad->AddComponent<MeshCollider>();
    // The winding makes the front face point to -z, towards the ray: for 0, 2, 1 the cross product
    // of (2, 2, 0) and (2, 0, 0) is (0, 0, -4). With the opposite winding the ray would go
    // through.
    mesh->SetMesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 2, 1, 0, 3, 2});
    ASSERT_TRUE(RayForward(hit));
    EXPECT_EQ(hit.collider, mesh);
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);

    mesh->SetMesh({{0, 0, 0}}, {0, 0, 5});  // Refused: index out of range.
    // The refused call leaves the earlier quad in place, two triangles with 6 indices.
    EXPECT_EQ(mesh->Triangles().size(), 6u);
}

// A wall quad at z = 0 whose front faces -z, and rays along z from either side.
TEST_F(PhysicsTest, MeshCollidersAreHitOnTheirFrontFacesUnlessAskedForBoth) {
    SceneObject* wall = runtime.CreateObject("Wall");
    auto* mesh = wall->AddComponent<MeshCollider>();
    mesh->SetMesh({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}}, {0, 1, 2, 0, 2, 3});
    const struct {
        const char* name;
        Vector3 origin;
        Vector3 direction;
        MeshFaces faces;
        bool hits;
    } cases[] = {
        {"front", {0, 0, -5}, Vector3::Forward(), MeshFaces::Front, true},
        {"behind", {0, 0, 5}, Vector3::Back(), MeshFaces::Front, false},
        {"behind, both faces asked", {0, 0, 5}, Vector3::Back(), MeshFaces::Both, true},
        {"front, both faces asked", {0, 0, -5}, Vector3::Forward(), MeshFaces::Both, true},
    };
    // Raycast and RaycastAll are asked the same thing, so the face rule has to hold in both.
    for (const auto& c : cases) {
        const Ray ray(c.origin, c.direction);
        RaycastHit hit;
        EXPECT_EQ(Physics::Raycast(ray, hit, 100.0f, Physics::AllLayers,
                                   QueryTriggerInteraction::UseGlobal, c.faces),
                  c.hits)
            << c.name;
        EXPECT_EQ(Physics::RaycastAll(ray, 100.0f, Physics::AllLayers,
                                      QueryTriggerInteraction::UseGlobal, c.faces)
                      .size(),
                  c.hits ? 1u : 0u)
            << c.name;
        if (c.hits) {
            EXPECT_EQ(hit.collider, mesh) << c.name;
            EXPECT_NEAR(hit.distance, 5.0f, 1e-3f) << c.name;
        }
    }

    // A box behind the wall is what a ray from behind finds.
    AddBox("Behind", {0, 0, -3}, {1, 1, 1});
    RaycastHit hit;
    // No faces are given here, so this also checks that the default is front faces only: the ray
    // passes the wall at z = 0 and goes on to the box, whose near side is at z = -2.5.
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 5}, Vector3::Back()), hit));
    EXPECT_EQ(hit.collider->Name(), "Behind");
}

TEST_F(PhysicsTest, BodyFallsOntoTheFloorAndRests) {
    AddFloor();
    BoxCollider* crate = AddBox("Crate", {0, 3, 0}, {0.5f, 0.5f, 0.5f});
    auto* body = crate->Object().AddComponent<Rigidbody>();
    // A short step first, to see the crate already moving down before it is left to settle.
    runtime.Step(0.1f);
    EXPECT_LT(crate->GetTransform().Position().y, 3.0f);
    for (int frame = 0; frame < 180; ++frame) {
        runtime.Step(1.0f / 60.0f);
    }
    // After three simulated seconds the crate, 0.5 high, rests with its centre 0.25 above the
    // floor's top at y = 0.
    EXPECT_NEAR(crate->GetTransform().Position().y, 0.25f, 0.02f);
    EXPECT_LT(body->Velocity().Magnitude(), 0.05f);

    // A body switched off stays where it is.
    body->SetEnabled(false);
    crate->GetTransform().SetPosition({0, 2, 0});
    for (int frame = 0; frame < 10; ++frame) {
        runtime.Step(1.0f / 60.0f);
    }
    EXPECT_FLOAT_EQ(crate->GetTransform().Position().y, 2.0f);
}

// More resting contacts than the world keeps pooled: the rest are made as needed and every
// crate still lands and rests.
TEST_F(PhysicsTest, MoreContactsThanThePoolsHoldStillSettle) {
    AddFloor();
    std::vector<BoxCollider*> crates;
    for (int x = 0; x < 20; ++x) {
        for (int z = 0; z < 20; ++z) {
            BoxCollider* crate =
                AddBox("Crate", {x * 0.6f - 6.0f, 0.5f, z * 0.6f - 6.0f}, {0.5f, 0.5f, 0.5f});
            crate->Object().AddComponent<Rigidbody>();
            crates.push_back(crate);
        }
    }
    for (int frame = 0; frame < 120; ++frame) {
        runtime.Step(1.0f / 60.0f);
    }
    for (BoxCollider* crate : crates) {
        // ASSERT stops at the first crate out of place instead of reporting up to 400 of them.
        ASSERT_NEAR(crate->GetTransform().Position().y, 0.25f, 0.02f);
    }
}

TEST_F(PhysicsTest, RuntimeTeardownWithLiveCollidersAndBodies) {
    // A second runtime lives beside the fixture's own, with its collider and body still attached
    // when it is torn down.
    auto other = std::make_unique<Runtime>();
    SceneObject* object = other->CreateObject("Crate");
    object->AddComponent<BoxCollider>();
    object->AddComponent<Rigidbody>();
    // Stepped once so that the collider and body have been through a simulated frame before the
    // teardown.
    other->Step(0.016f);
    other.reset();
    // The remaining runtime's world is unaffected.
    AddBox("Box", {0, 0, 5}, {2, 2, 2});
    RaycastHit hit;
    // The static query must answer from the fixture's runtime again, even though the other one was
    // created later and is now gone.
    EXPECT_TRUE(RayForward(hit));
}

}  // namespace
