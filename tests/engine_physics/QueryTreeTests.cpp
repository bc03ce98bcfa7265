/*
 * Checks the fast physics queries against slower reference answers: the bare tree and grid against
 * a plain loop over boxes, and the Physics rays and overlaps against the general tests in
 * physics_detail. The container tests keep their own array of boxes beside the structure, apply
 * each change to both, and then fire seeded random queries at the two. The world tests share a
 * fixture that owns a Runtime, builds scenes of colliders in it and offers comparison helpers for
 * rays and overlaps. Those helpers leave out cases where the reference is unreliable, so they
 * count what they compared or hit, and the tests demand minimum counts. Changes to a scene come in
 * stages, with a round of comparisons after each, so a stale entry left by one stage shows up in
 * the next round.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/QueryGrid.h"
#include "engine/physics/QueryTree.h"

using namespace engine;
using engine::physics_detail::Aabb;
using engine::physics_detail::QueryGrid;
using engine::physics_detail::TreeRay;

namespace {

// ---- The tree on its own, against a loop over every box -----------------------------------------

using Tree = physics_detail::QueryTree<int>;

// Centres lie within spread of the origin on each axis, but a box may stick out by up to 1.5 more.
// The half extent is at least 0.01, so lo stays below hi and the result is not mistaken for an
// empty box.
Aabb RandomBox(RandomSource& random, float spread) {
    Aabb box;
    for (int i = 0; i < 3; ++i) {
        const float centre = random.Range(-spread, spread);
        const float half = random.Range(0.01f, 1.5f);
        box.lo[i] = centre - half;
        box.hi[i] = centre + half;
    }
    return box;
}

// Returns payloads rather than slots, because the tree orders its slots as it likes while callers
// count by id. The visitor returns true to keep the walk going. Sorting makes the result
// comparable with a list built in rising id order, and as duplicates are kept, an item visited
// twice fails the comparison.
std::vector<int> TreeOverlaps(const Tree& tree, const Aabb& query) {
    std::vector<int> found;
    tree.Overlap(query, [&](std::uint32_t slot) {
        found.push_back(tree.Items()[slot].payload);
        return true;
    });
    std::sort(found.begin(), found.end());
    return found;
}

// The visitor's return value is the fraction of the ray that still matters. Returning the starting
// limit of 1 each time leaves the ray at full length, so the result holds every box met and not
// just the nearest ones.
std::vector<int> TreeRayHits(const Tree& tree, const TreeRay& ray) {
    std::vector<int> found;
    tree.Raycast(ray, 1.0f, [&](std::uint32_t slot) {
        found.push_back(tree.Items()[slot].payload);
        return 1.0f;
    });
    std::sort(found.begin(), found.end());
    return found;
}

// The boxes vector is the reference and the tree is under test, so each change below is made to
// both. An id indexes boxes, while the tree is addressed by slot, and slotOf translates between
// the two.
TEST(QueryTree, FindsWhatALoopOverEveryBoxFindsAcrossMovesClearsAndRefits) {
    RandomSource random(11);
    std::vector<Aabb> boxes;  // By id; an empty box for a cleared item.
    std::vector<Tree::Item> items;
    for (int id = 0; id < 700; ++id) {
        boxes.push_back(RandomBox(random, 30.0f));
        items.push_back({boxes.back(), id});
    }
    Tree tree;
    tree.Build(items);
    // Inverts the slot to payload mapping once, right after Build. The later Update, Clear and Set
    // calls use these slots, so the test relies on an item keeping its slot for as long as the
    // tree is not built again.
    std::vector<std::uint32_t> slotOf(boxes.size());
    for (std::uint32_t slot = 0; slot < tree.Size(); ++slot) {
        slotOf[static_cast<std::size_t>(tree.Items()[slot].payload)] = slot;
    }

    // Captures by reference, so each call sees boxes and tree as the latest stage left them. The
    // ASSERT macros inside return from this lambda only: a failure ends the current stage, and the
    // test goes on with the next one.
    const auto expectAgreement = [&](const char* stage) {
        for (int query = 0; query < 200; ++query) {
            // The spread is a little wider than the 30 used for the boxes, so that some queries
            // fall at or beyond the edge of the populated space.
            const Aabb box = RandomBox(random, 32.0f);
            std::vector<int> expected;
            for (int id = 0; id < static_cast<int>(boxes.size()); ++id) {
                if (boxes[static_cast<std::size_t>(id)].Overlaps(box)) {
                    expected.push_back(id);
                }
            }
            // The ids in expected are already ascending because the loop counts up, so only the
            // tree's answer needs sorting.
            ASSERT_EQ(TreeOverlaps(tree, box), expected) << stage << " box " << query;

            const float from[3] = {random.Range(-30.0f, 30.0f), random.Range(-30.0f, 30.0f),
                                   random.Range(-30.0f, 30.0f)};
            // Every third ray runs along an axis, where the slab test divides by zero.
            const float delta[3] = {query % 3 == 0 ? 0.0f : random.Range(-20.0f, 20.0f),
                                    random.Range(-20.0f, 20.0f),
                                    query % 3 == 0 ? 0.0f : random.Range(-20.0f, 20.0f)};
            // The ray is the segment from the start to start plus delta, and hits are measured as
            // fractions of delta. That is why 1.0f is passed as the limit both here and in
            // TreeRayHits.
            const TreeRay ray(from, delta);
            expected.clear();
            for (int id = 0; id < static_cast<int>(boxes.size()); ++id) {
                // Uses the ray's own box test for the reference, so what is compared is which
                // boxes the tree reaches, not the arithmetic of the slab test.
                if (ray.Hits(boxes[static_cast<std::size_t>(id)], 1.0f)) {
                    expected.push_back(id);
                }
            }
            ASSERT_EQ(TreeRayHits(tree, ray), expected) << stage << " ray " << query;
        }
    };
    expectAgreement("built");

    for (int id = 0; id < 700; id += 7) {  // Moved far: the ancestors grow to follow.
        // The spread is twice that of the first build, so many items leave the region their
        // subtree covered. If the ancestors' boxes did not follow, queries would skip the subtree
        // and miss the item.
        boxes[static_cast<std::size_t>(id)] = RandomBox(random, 60.0f);
        tree.Update(slotOf[static_cast<std::size_t>(id)], boxes[static_cast<std::size_t>(id)], id);
    }
    // Steps of 11 from 3 cross the multiples of 7 moved above: id 14, for one, is first moved and
    // then cleared. This covers clearing a slot whose box has already changed.
    for (int id = 3; id < 700; id += 11) {  // Cleared: never found again.
        // A default Aabb is the empty box, which the reference loop never matches, so clearing a
        // slot and storing an empty box must look the same to a query.
        boxes[static_cast<std::size_t>(id)] = Aabb{};
        tree.Clear(slotOf[static_cast<std::size_t>(id)]);
    }
    expectAgreement("moved and cleared");

    for (int id = 1; id < 700; id += 5) {  // Shrunk in place, refitted all at once.
        Aabb& box = boxes[static_cast<std::size_t>(id)];
        // Leaves cleared items empty. Without this test, id 36 (3 + 3 * 11, and also 1 + 7 * 5)
        // would get hi = lo + 0.01 from its empty box and could come back to life. It is still
        // passed to Set below, which checks that storing an empty box keeps it unfindable.
        if (box.lo[0] <= box.hi[0]) {
            for (int i = 0; i < 3; ++i) {
                box.hi[i] = box.lo[i] + 0.01f;
            }
        }
        tree.Set(slotOf[static_cast<std::size_t>(id)], box, id);
    }
    // Set is used for a batch of changes, with this one refit before the next query. Keep that
    // order: the stage below queries only after the refit.
    tree.RefitAll();
    expectAgreement("refitted");

    // A tree built from nothing must answer queries with an empty result instead of reading a root
    // it does not have.
    Tree empty;
    empty.Build({});
    EXPECT_TRUE(TreeOverlaps(empty, RandomBox(random, 1.0f)).empty());
}

// Box id covers x from 2 * id to 2 * id + 1, and the ray runs along the row from x = -1 over 200
// units, so it would meet all fifty if it were never shortened.
TEST(QueryTree, RayStopsWhereTheVisitorSaysAndNeverMeetsAnEmptyBox) {
    std::vector<Tree::Item> items;
    for (int id = 0; id < 50; ++id) {  // A row of unit boxes along x.
        Aabb box;
        box.lo[0] = static_cast<float>(id) * 2.0f;
        box.hi[0] = box.lo[0] + 1.0f;
        box.lo[1] = box.lo[2] = -0.5f;
        box.hi[1] = box.hi[2] = 0.5f;
        items.push_back({box, id});
    }
    // The row's ids end at 49, so 99 can only stand for the empty item. It is part of the build,
    // which checks that an empty box is left out even when it was there from the start.
    items.push_back({Aabb{}, 99});
    Tree tree;
    tree.Build(items);
    const float from[3] = {-1, 0, 0};
    const float delta[3] = {200, 0, 0};
    std::vector<int> visited;
    tree.Raycast(TreeRay(from, delta), 1.0f, [&](std::uint32_t slot) {
        const int id = tree.Items()[slot].payload;
        visited.push_back(id);
        // Box 10 begins at x = 20, which is 21 units from the start, so its entry is 21 / 200 =
        // 0.105. Box 11 begins at x = 22, at 23 / 200 = 0.115, beyond the new limit. For the other
        // boxes the visitor returns the full length.
        return id == 10 ? (1.0f + 20.0f) / 200.0f : 1.0f;  // Nothing beyond box 10 matters.
    });
    ASSERT_FALSE(visited.empty());
    EXPECT_EQ(std::count(visited.begin(), visited.end(), 99), 0);
    EXPECT_EQ(visited.front(), 0) << "nearer subtrees first";
    // Holds only if box 10 is reached before the boxes behind it. A walk that took a far subtree
    // first would visit ids above 10 before the limit came down.
    for (int id : visited) {
        EXPECT_LE(id, 10);
    }
}

// ---- The grid on its own, against a loop over every box ----------------------------------------

// The slab entry of a ray into a box, or a negative value when it misses (within t in [0, 1]).
float EntryOf(const TreeRay& ray, const Aabb& box) {
    if (!ray.Hits(box, 1.0f)) {
        return -1.0f;
    }
    // Starting at zero makes a ray that begins inside a box enter it at 0, which callers count as
    // a hit, since only negative values mean a miss.
    float enter = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float a = (box.lo[i] - ray.origin[i]) * ray.inverse[i];
        const float b = (box.hi[i] - ray.origin[i]) * ray.inverse[i];
        // The nearer plane on each axis is the smaller product whichever way the ray points, and
        // the latest of the three entries is where the ray is inside all slabs. The argument order
        // matters: std::max returns its first argument when the second is NaN, so an axis where
        // zero meets an infinite inverse leaves enter as it was.
        enter = std::max(enter, std::min(a, b));
    }
    return enter;
}

// One set of parameters for the grid test. Values are given in this field order in the
// instantiation below, and the test overwrites boxes 0 to 2, so a scene needs at least three
// boxes.
struct GridCase {
    const char* name;
    float spread;   // Box centres within +-spread on every axis.
    float maxHalf;  // Half extents up to this.
    int boxes;
    bool outlier;  // One box far from the rest, stretching the grid.
};

// GoogleTest finds this function through the argument's type, so it must stay in the same
// namespace as GridCase. It makes failures show the scene's name instead of the raw bytes of the
// struct.
void PrintTo(const GridCase& c, std::ostream* out) {
    *out << c.name;
}

class QueryGridAgreement : public ::testing::TestWithParam<GridCase> {};

// Every ray visits each box it meets exactly once, a ray that keeps only its nearest hit ends
// with the nearest box, and every overlap finds exactly the boxes a loop finds, after moves
// within cells, moves across the grid and out of it, clears and a rebuild.
TEST_P(QueryGridAgreement, FindsWhatALoopOverEveryBoxFinds) {
    const GridCase& c = GetParam();
    RandomSource random(23);
    std::vector<Aabb> boxes;
    for (int id = 0; id < c.boxes; ++id) {
        Aabb box;
        for (int i = 0; i < 3; ++i) {
            const float centre = random.Range(-c.spread, c.spread);
            const float half = random.Range(0.01f, c.maxHalf);
            box.lo[i] = centre - half;
            box.hi[i] = centre + half;
        }
        boxes.push_back(box);
    }
    // Special boxes replace random ones after all have been drawn, so the sequence of random
    // numbers, and with it the other boxes, does not depend on them.
    if (c.outlier) {
        boxes[0] = {{5000, 5000, 5000}, {5001, 5001, 5001}};
    }
    boxes[1] = {{0, 0, 0}, {INFINITY, 1, 1}};  // Not finite: in no cell, still found.
    boxes[2] = Aabb{};                         // Empty: never found.
    QueryGrid grid;
    // The grid takes the boxes alone, with no payload: a slot is the index in this vector, so the
    // grid's answers are compared with indices directly and Move is called with the same index.
    grid.Build(boxes);

    const auto expectAgreement = [&](const char* stage) {
        for (int query = 0; query < 300; ++query) {
            SCOPED_TRACE(std::string(stage) + ", query " + std::to_string(query));
            // Even queries are short, at most 3 units along an axis, and odd ones may cross the
            // whole scene, so both walks over a few cells and walks over many are covered.
            const float reach = query % 2 == 0 ? 3.0f : 2.0f * c.spread;
            const float from[3] = {random.Range(-c.spread, c.spread),
                                   random.Range(-c.spread, c.spread),
                                   random.Range(-c.spread, c.spread)};
            // Every third ray runs along an axis.
            const float delta[3] = {query % 3 == 0 ? 0.0f : random.Range(-reach, reach),
                                    random.Range(-reach, reach),
                                    query % 3 == 0 ? 0.0f : random.Range(-reach, reach)};
            const TreeRay ray(from, delta);
            std::vector<std::uint32_t> expected;
            // Entries lie between 0 and 1, so 2 stands for no hit. The found variable below starts
            // at the same value, which makes a ray that meets nothing compare equal without a
            // special case.
            float nearest = 2.0f;
            for (std::uint32_t slot = 0; slot < boxes.size(); ++slot) {
                const float entry = EntryOf(ray, boxes[slot]);
                if (entry >= 0.0f) {
                    expected.push_back(slot);
                    nearest = std::min(nearest, entry);
                }
            }
            std::vector<std::uint32_t> visited;
            // Only the second callback matters to this test. It returns the full length, so the
            // ray is not cut short and each box it meets has to be reported.
            grid.Raycast(
                ray, delta, 1.0f, [](std::uint32_t) {},
                [&](std::uint32_t slot) {
                    visited.push_back(slot);
                    return 1.0f;
                });
            std::sort(visited.begin(), visited.end());
            // Both are vectors, not sets: a box that spans several cells and is reported from two
            // of them appears twice in visited and fails here.
            ASSERT_EQ(visited, expected);

            float found = 2.0f;
            // The same ray again, now shortened to the nearest entry found so far, as a nearest
            // hit query does. A walk that stopped before a nearer box in a later cell would end
            // with too large a value. A reported box that the ray misses makes found negative and
            // fails as well.
            grid.Raycast(
                ray, delta, 1.0f, [](std::uint32_t) {},
                [&](std::uint32_t slot) {
                    found = std::min(found, EntryOf(ray, boxes[slot]));
                    return std::min(found, 1.0f);
                });
            // Exact equality of floats is right here, since both values come from EntryOf with the
            // same ray and box.
            ASSERT_EQ(found, nearest);

            Aabb box;
            for (int i = 0; i < 3; ++i) {
                const float centre = random.Range(-c.spread, c.spread);
                // The half extent may be as small as zero, so nearly flat query boxes occur. On
                // odd queries it reaches up to the spread, which makes the query cover much of the
                // scene.
                const float half = random.Range(0.0f, query % 2 == 0 ? 1.0f : c.spread);
                box.lo[i] = centre - half;
                box.hi[i] = centre + half;
            }
            expected.clear();
            for (std::uint32_t slot = 0; slot < boxes.size(); ++slot) {
                if (boxes[slot].Overlaps(box)) {
                    expected.push_back(slot);
                }
            }
            visited.clear();
            // Overlap returns true when the walk ran to its end, which it must here as the visitor
            // never asks to stop.
            EXPECT_TRUE(grid.Overlap(box, [&](std::uint32_t slot) {
                visited.push_back(slot);
                return true;
            }));
            std::sort(visited.begin(), visited.end());
            ASSERT_EQ(visited, expected);
            if (!expected.empty()) {
                int calls = 0;
                // The first call makes calls equal 1, and 1 < 1 is false, so the visitor stops the
                // walk at once. Overlap must then return false and must not call again. This is
                // only asked when something is there to be found, otherwise the visitor would not
                // be called at all.
                EXPECT_FALSE(grid.Overlap(box, [&](std::uint32_t) { return ++calls < 1; }));
                EXPECT_EQ(calls, 1);
            }
        }
    };
    expectAgreement("built");

    // Starts at 3 so that the outlier, the infinite box and the empty box in slots 0 to 2 stay as
    // they are.
    for (std::uint32_t slot = 3; slot < boxes.size(); slot += 3) {  // Nudged: mostly same cells.
        for (int i = 0; i < 3; ++i) {
            // One shift per axis for both sides, so the box moves without changing its size.
            // Drawing separate shifts could turn a thin box inside out.
            const float shift = random.Range(-0.01f, 0.01f);
            boxes[slot].lo[i] += shift;
            boxes[slot].hi[i] += shift;
        }
        // The grid does not watch the vector, so each change has to be passed on before the next
        // query.
        grid.Move(slot, boxes[slot]);
    }
    expectAgreement("nudged");
    for (std::uint32_t slot = 4; slot < boxes.size(); slot += 29) {  // Far, and out of the grid.
        // Even slots stay near, odd ones leave. With a spread of 20, slot 33 moves by 60 on each
        // axis, so its centre ends between 40 and 80, outside the space the grid was built over
        // unless the outlier has stretched it.
        const float shift = slot % 2 == 0 ? 0.5f * c.spread : 3.0f * c.spread;
        for (int i = 0; i < 3; ++i) {
            boxes[slot].lo[i] += shift;
            boxes[slot].hi[i] += shift;
        }
        grid.Move(slot, boxes[slot]);
    }
    for (std::uint32_t slot = 5; slot < boxes.size(); slot += 13) {  // Cleared.
        boxes[slot] = Aabb{};
        grid.Move(slot, boxes[slot]);
    }
    // The assignment yields the stored box, so the vector and the grid get the same empty box in
    // one statement. Slot 1 held the infinite box, the item kept outside the cells, and the next
    // stage checks that it is no longer found.
    grid.Move(1, boxes[1] = Aabb{});  // The side list loses one.
    expectAgreement("moved and cleared");
    // Builds again over the same object with moved and empty boxes among the input. Whatever the
    // earlier build and the moves left behind must be gone, and slots still equal indices.
    grid.Build(boxes);
    expectAgreement("rebuilt");
}

// The scenes differ in box size against spread: halves up to 1.5 in a spread of 20, up to 6 in a
// spread of 10, and small boxes with one far outlier. The names become part of the test names, so
// they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scenes, QueryGridAgreement,
                         ::testing::Values(GridCase{"SmallBoxes", 20.0f, 1.5f, 900, false},
                                           GridCase{"MixedWithLargeBoxes", 10.0f, 6.0f, 400, false},
                                           GridCase{"FarOutlier", 20.0f, 1.0f, 300, true}),
                         [](const ::testing::TestParamInfo<GridCase>& param) {
                             return std::string(param.param.name);
                         });

// Covers the grid's advice to its caller rather than its answers: whether it can be used, which
// queries it accepts and when it wants to be built again.
TEST(QueryGrid, AsksForARebuildOnceManyItemsLeftTheirCellsAndTakesOnlySmallQueries) {
    std::vector<Aabb> boxes;
    for (int x = 0; x < 40; ++x) {
        for (int z = 0; z < 40; ++z) {
            const float lo[3] = {static_cast<float>(x), 0, static_cast<float>(z)};
            // One flat layer of 1600 boxes, 0.9 wide at a pitch of 1, so neighbours leave a gap of
            // 0.1 and do not touch.
            boxes.push_back({{lo[0], lo[1], lo[2]}, {lo[0] + 0.9f, 0.9f, lo[2] + 0.9f}});
        }
    }
    QueryGrid grid;
    grid.Build(boxes);
    ASSERT_TRUE(grid.Usable());
    const float shortRay[3] = {2, -1, 0};
    const float longRay[3] = {200, 0, 0};
    // Takes is asked with the same delta and limit as a ray query. The ray of about 2.2 units is
    // accepted and the one of 200 refused, which leaves the long one to another structure.
    EXPECT_TRUE(grid.Takes(shortRay, 1.0f));
    EXPECT_FALSE(grid.Takes(longRay, 1.0f));
    const float notFinite[3] = {NAN, 0, 0};
    // A comparison with NaN is false, so a length check written the wrong way round would let this
    // ray through.
    EXPECT_FALSE(grid.Takes(notFinite, 1.0f));
    EXPECT_TRUE(grid.Takes(Aabb{{0, 0, 0}, {1, 1, 1}}));
    EXPECT_FALSE(grid.Takes(Aabb{{0, 0, 0}, {30, 1, 30}}));

    std::uint32_t slot = 0;
    // Lifts boxes out of their layer one by one until the grid asks for a rebuild. At the end,
    // slot holds the number of boxes moved.
    while (!grid.NeedsRebuild()) {
        // Ends the test if the grid never asks, instead of running past the end of boxes.
        ASSERT_LT(slot, boxes.size());
        Aabb& box = boxes[slot];
        box.lo[1] += 5.0f;  // Other cells.
        box.hi[1] += 5.0f;
        grid.Move(slot++, box);
    }
    // Fewer than 64 moves out of 1600 must be enough, which bounds how many items queries have to
    // look at outside the cells.
    EXPECT_LT(slot, 64u) << "a short side list";
    // The changed boxes go into the build, after which the request must be gone; otherwise a
    // caller would rebuild again and again.
    grid.Build(boxes);
    EXPECT_TRUE(grid.Usable());
    EXPECT_FALSE(grid.NeedsRebuild());

    // Items too large for cells are in the side list from the start: one item leaving its
    // cells is no reason to build the grid again.
    std::vector<Aabb> withLarge = boxes;
    for (std::size_t i = 0; i < 20; ++i) {
        // Twenty boxes of 40 by 40 cover the whole layer.
        withLarge[i] = {{0, 0, 0}, {40, 1, 40}};
    }
    QueryGrid crowded;
    crowded.Build(withLarge);
    // A copy of one ordinary box, lifted out of its cells. With twenty large items already outside
    // the cells, counting all of those as displaced could trigger a rebuild that would not put
    // them back.
    Aabb moved = withLarge[500];
    moved.lo[1] += 5.0f;
    moved.hi[1] += 5.0f;
    crowded.Move(500, moved);
    EXPECT_FALSE(crowded.NeedsRebuild());

    QueryGrid empty;
    empty.Build({});
    EXPECT_FALSE(empty.Usable());
    // The same short ray that the filled grid accepted, so the refusal comes from the grid being
    // empty and not from the ray.
    EXPECT_FALSE(empty.Takes(shortRay, 1.0f));
}

// ---- The queries against the same queries answered by Bullet's general tests --------------------

class QueryAgreement : public ::testing::Test {
protected:
    // The switch is static and outlives the fixture, so the destructor has to turn it back on for
    // tests that run later. The members lie outside this span: runtime is constructed before this
    // body runs and destroyed after the destructor's.
    QueryAgreement() { Log::SetSinkEnabled(false); }
    ~QueryAgreement() override { Log::SetSinkEnabled(true); }

    // Creates an object with its transform set but no collider, and callers add that next. The
    // runtime owns the object, so it is removed with runtime.Destroy and not deleted.
    SceneObject* Place(const std::string& name, const Vector3& position,
                       const Quaternion& rotation = Quaternion::Identity(),
                       const Vector3& scale = Vector3::One()) {
        SceneObject* object = runtime.CreateObject(name);
        object->GetTransform().SetPosition(position);
        object->GetTransform().SetRotation(rotation);
        object->GetTransform().SetLocalScale(scale);
        return object;
    }

    // Turned, tilted and scaled boxes, spheres, capsules along each axis, a character capsule
    // and a mesh (a tilted quad and a tetrahedron), around the origin.
    void BuildShapeZoo() {
        const Quaternion turns[] = {Quaternion::Identity(), Quaternion::Euler(0, 30, 0),
                                    Quaternion::Euler(10, 0, 25), Quaternion::Euler(45, 45, 0)};
        // Four turns and a scale on every third box, over twelve boxes: as 4 and 3 share no
        // factor, each turn occurs once with the uneven scale and twice without. Positions run
        // from -4.5 to 4.5 in x and from 0 to 6 in z.
        for (int i = 0; i < 12; ++i) {
            SceneObject* object = Place(
                "Box",
                {static_cast<float>(i % 4) * 3.0f - 4.5f, 0, static_cast<float>(i / 4) * 3.0f},
                turns[i % 4], i % 3 == 2 ? Vector3(1.5f, 0.5f, 2.0f) : Vector3::One());
            // Layers 0 to 4 give the ray and overlap masks something to leave out. Layer 2, for
            // example, is dropped by the mask -5.
            object->SetLayer(i % 5);
            auto* box = object->AddComponent<BoxCollider>();
            box->SetSize({1.0f + 0.2f * static_cast<float>(i % 3),
                          0.4f + 0.3f * static_cast<float>(i % 2), 1.2f});
            // Every fourth box has its centre off the origin. These are also the ones turned by
            // (45, 45, 0), so the offset has to be rotated with the box to land in the right
            // place.
            box->SetCenter(i % 4 == 3 ? Vector3(0.2f, 0.1f, 0) : Vector3::Zero());
            // One trigger among solid boxes, so that queries which collect triggers and queries
            // which ignore them have different answers.
            box->SetIsTrigger(i == 5);
        }
        for (int i = 0; i < 3; ++i) {
            SceneObject* object =
                Place("Sphere", {static_cast<float>(i) * 3.0f - 3.0f, 0, -3.5f},
                      Quaternion::Identity(), i == 2 ? Vector3(2, 1, 1) : Vector3::One());
            object->AddComponent<SphereCollider>()->SetRadius(0.4f + 0.2f * static_cast<float>(i));
        }
        for (int axis = 0; axis < 3; ++axis) {
            SceneObject* object =
                Place("Capsule", {static_cast<float>(axis) * 3.0f - 3.0f, 0, 9.5f},
                      Quaternion::Euler(0, 20.0f * static_cast<float>(axis), 15));
            auto* capsule = object->AddComponent<CapsuleCollider>();
            // Radius, turn and direction change together, so each of the three axes is tested with
            // its own radius and not just as a rotated copy of another.
            capsule->SetDirection(axis);
            capsule->SetRadius(0.3f + 0.1f * static_cast<float>(axis));
            capsule->SetHeight(2.0f);
        }
        SceneObject* character = Place("Character", {6.0f, 0, -3.5f});
        character->AddComponent<CharacterController>();

        SceneObject* quad = Place("Quad", {6.0f, 0, 3.0f}, Quaternion::Euler(20, 0, 0));
        // An open surface of two triangles, unlike the closed tetrahedron below: a ray can reach
        // it from behind, so asking for front faces or for both can give different answers.
        quad->AddComponent<MeshCollider>()->SetMesh(
            {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 2, 1, 0, 3, 2});
        SceneObject* tetrahedron = Place("Tetrahedron", {6.0f, 0, 6.5f});
        tetrahedron->AddComponent<MeshCollider>()->SetMesh(
            {{0, 1, 0}, {-1, -0.5f, -0.8f}, {1, -0.5f, -0.8f}, {0, -0.5f, 1}},
            {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3});
    }

    // Rooms of floor tiles and wall pieces around the origin, as the game's houses are built,
    // with a few turned pieces, round props and pieces on a masked layer.
    std::vector<Collider*> BuildHouse(int columns, int rows) {
        // Holds the floor and wall boxes only. The balls and posts are left out, so a test that
        // changes the returned pieces never touches those.
        std::vector<Collider*> pieces;
        // Rooms stand 6 units apart and are centred on the origin. Four columns give corners at x
        // = -12, -6, 0 and 6; three rows give z = -9, -3 and 3.
        for (int room = 0; room < columns * rows; ++room) {
            const Vector3 corner(static_cast<float>(room % columns) * 6.0f - 3.0f * columns, 0,
                                 static_cast<float>(room / columns) * 6.0f - 3.0f * rows);
            for (int piece = 0; piece < 50; ++piece) {
                const float x = static_cast<float>(piece % 5);
                const float z = static_cast<float>(piece / 5 % 5);
                // Pieces 0 to 24 are a 5 by 5 floor and 25 to 49 the walls over the same cells.
                // Floor tiles are 0.1 thick around y = -0.05, so their tops lie at 0, and
                // neighbours share edges, which produces hits at equal distance.
                const bool wall = piece >= 25;
                SceneObject* object =
                    Place("Piece",
                          corner + (wall ? Vector3(x, 1.2f, z + 0.5f)
                                         : Vector3(x + 0.5f, -0.05f, z + 0.5f)),
                          piece % 17 == 3 ? Quaternion::Euler(0, 30, 0) : Quaternion::Identity());
                // Pieces 7, 26 and 45 of each room go to layer 2, which the mask -5 hides. The
                // rest are on 9 for the floor and 10 for the walls, so the mask 1 << 9 sees floor
                // tiles alone.
                object->SetLayer(piece % 19 == 7 ? 2 : (wall ? 10 : 9));
                auto* box = object->AddComponent<BoxCollider>();
                box->SetSize(wall ? Vector3(0.9f, 2.4f, 0.1f) : Vector3(1, 0.1f, 1));
                pieces.push_back(box);
            }
            SceneObject* ball = Place("Ball", corner + Vector3(2.2f, 0.3f, 2.7f));
            ball->AddComponent<SphereCollider>()->SetRadius(0.3f);
            SceneObject* post = Place("Post", corner + Vector3(3.6f, 1.0f, 1.4f));
            post->AddComponent<CapsuleCollider>()->SetHeight(2.0f);
        }
        return pieces;
    }

    // The game's own rays in a house: the interaction ray from eye height and the floor ray.
    void ExpectGameRaysAgree(RandomSource& random, int count, float halfWidth, float halfDepth,
                             const char* stage) {
        // The mask -5 has every bit set but bit 2, so it takes all layers except layer 2. Filters
        // go by i % 3 and the kind of ray by i % 2, so within six rays each kind meets each
        // filter.
        const RayFilter filters[] = {
            {-5, QueryTriggerInteraction::Ignore, MeshFaces::Front},
            {Physics::AllLayers, QueryTriggerInteraction::UseGlobal, MeshFaces::Front},
            {1 << 9, QueryTriggerInteraction::Ignore, MeshFaces::Front}};
        int hits = 0;
        int offShape = 0;
        for (int i = 0; i < count; ++i) {
            // Odd rays start 1 above the floor and point straight down for 3 units; even ones
            // start at 1.6 and reach 2 units in a mostly level or downward direction.
            const bool floor = i % 2 == 1;
            const Vector3 origin(random.Range(-halfWidth, halfWidth), floor ? 1.0f : 1.6f,
                                 random.Range(-halfDepth, halfDepth));
            const Vector3 direction =
                floor ? Vector3::Down()
                      : Vector3(random.Range(-1.0f, 1.0f), random.Range(-0.6f, 0.1f),
                                random.Range(-1.0f, 1.0f));
            SCOPED_TRACE(std::string(stage) + ", game ray " + std::to_string(i));
            const RayOutcome outcome =
                ExpectRayAgrees(Ray(origin, direction), floor ? 3.0f : 2.0f, filters[i % 3]);
            // Off-shape rays count neither as hits nor as misses, so they cannot help to reach the
            // minimum below.
            offShape += outcome == RayOutcome::OffShape ? 1 : 0;
            hits += outcome == RayOutcome::Hit ? 1 : 0;
        }
        // At most one ray in fifty may be left out, 8 of 400 for example. Without this limit a
        // broken reference could silence the comparison and the test would still pass.
        EXPECT_LE(offShape, count / 50) << stage;
        EXPECT_GT(hits, count / 4) << stage;
    }

    // The range is uneven to cover the shape zoo, which reaches to about 9.5 in z but only -3.5
    // the other way. With a spread of 3, x runs from -7 to 7, y from -3 to 3 and z from -7 to 11.
    static Vector3 RandomPoint(RandomSource& random, float spread) {
        return {random.Range(-spread - 4.0f, spread + 4.0f), random.Range(-spread, spread),
                random.Range(-spread - 4.0f, spread + 8.0f)};
    }

    // Whether a hit lies on its collider's bounds (to a centimetre).
    static bool OnItsCollider(const RaycastHit& hit) {
        // The check is against the bounds and not the shape itself, so a wrong hit inside the
        // bounds is still compared and can fail the test.
        Bounds bounds = hit.collider->GetBounds();
        bounds.Expand(0.02f);
        return bounds.Contains(hit.point);
    }

    // The settings that narrow a ray query, kept together so that both paths and both forms of the
    // query get the same ones.
    struct RayFilter {
        int mask;
        QueryTriggerInteraction triggers;
        MeshFaces faces;
    };
    // OffShape means the ray was not compared at all, and the callers limit how often that may
    // happen.
    enum class RayOutcome { Hit, Miss, OffShape };

    // One ray, nearest hit and all hits, against the general test.
    static RayOutcome ExpectRayAgrees(const Ray& ray, float length, const RayFilter& filter) {
        RaycastHit fast;
        RaycastHit general;
        const bool fastHit =
            Physics::Raycast(ray, fast, length, filter.mask, filter.triggers, filter.faces);
        const bool generalHit = physics_detail::GeneralRaycast(ray, general, length, filter.mask,
                                                               filter.triggers, filter.faces);
        // Fetched before anything is compared: this list decides whether the ray can be used, and
        // later whether two different colliders are a tie.
        const auto allGeneral = physics_detail::GeneralRaycastAll(ray, length, filter.mask,
                                                                  filter.triggers, filter.faces);
        // Bullet's convex ray test now and then reports a hit well away from the shape (for
        // a ray passing close to a box); the fast path does not, and such rays are left out.
        if (std::any_of(allGeneral.begin(), allGeneral.end(),
                        [](const RaycastHit& h) { return !OnItsCollider(h); })) {
            return RayOutcome::OffShape;
        }
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and
        // this function has to return an outcome.
        EXPECT_EQ(fastHit, generalHit);
        // Colliders hit at the same distance (adjacent floor boards under a ray along their
        // seam) are a tie, and each path may name either of them.
        const auto tiedInGeneral = [&allGeneral](const RaycastHit& hit) {
            return std::any_of(allGeneral.begin(), allGeneral.end(), [&hit](const RaycastHit& h) {
                return h.collider == hit.collider && std::abs(h.distance - hit.distance) < 1e-4f;
            });
        };
        if (fast.collider != general.collider) {
            // Different colliders are accepted only when the distances match within 1e-4 and the
            // general list holds the fast path's collider at that distance too. Equal distance
            // alone would let a collider pass that the general test never hit.
            EXPECT_NEAR(fast.distance, general.distance, 1e-4f) << "not a tie";
            EXPECT_TRUE(tiedInGeneral(fast)) << "not a tie";
        }
        // Point and normal are compared only for the same collider, since two tied colliders may
        // well have different normals.
        if (fastHit && generalHit && fast.collider == general.collider) {
            EXPECT_NEAR(fast.distance, general.distance, 1e-4f);
            EXPECT_NEAR(Vector3::Distance(fast.point, general.point), 0.0f, 1e-4f);
            EXPECT_NEAR(Vector3::Distance(fast.normal, general.normal), 0.0f, 1e-3f);
        }
        const auto all =
            Physics::RaycastAll(ray, length, filter.mask, filter.triggers, filter.faces);
        EXPECT_EQ(all.size(), allGeneral.size());
        // Guards the indexing below when the sizes differ. Entries are compared position by
        // position, so both lists have to come in the same order of distance, apart from ties.
        if (all.size() == allGeneral.size()) {
            for (std::size_t h = 0; h < all.size(); ++h) {
                EXPECT_NEAR(all[h].distance, allGeneral[h].distance, 1e-4f) << h;
                if (all[h].collider != allGeneral[h].collider) {
                    EXPECT_TRUE(tiedInGeneral(all[h])) << h << " is not a tie";
                }
            }
            // Catches what the tie check alone would accept: of two boards at one distance, a list
            // naming the first twice passes entry by entry but differs here from a list naming
            // each once.
            const auto colliders = [](const std::vector<RaycastHit>& hits) {
                std::vector<const Collider*> list;
                for (const RaycastHit& hit : hits) {
                    list.push_back(hit.collider);
                }
                std::sort(list.begin(), list.end());
                return list;
            };
            EXPECT_EQ(colliders(all), colliders(allGeneral));
        }
        return fastHit ? RayOutcome::Hit : RayOutcome::Miss;
    }

    // Rays, nearest hits and all hits; returns how many rays hit something.
    int ExpectRaysAgree(RandomSource& random, int count, const char* stage) {
        int hits = 0;
        int offShape = 0;
        // The mask 0b10011 selects layers 0, 1 and 4, and -5 leaves out layer 2. Together with the
        // trigger and face settings, the three filters give one ray quite different sets of
        // colliders to choose from.
        const RayFilter filters[] = {
            {Physics::AllLayers, QueryTriggerInteraction::UseGlobal, MeshFaces::Front},
            {-5, QueryTriggerInteraction::Ignore, MeshFaces::Both},
            {0b10011, QueryTriggerInteraction::Collide, MeshFaces::Front}};
        for (int i = 0; i < count; ++i) {
            const Vector3 origin = RandomPoint(random, 3.0f);
            // Many rays aim at a point near a collider, some straight down like the floor rays.
            Vector3 direction = i % 4 == 0 ? Vector3::Down() : RandomPoint(random, 2.0f) - origin;
            // The two random points may nearly coincide, and such a difference gives no usable
            // direction, so a fixed one takes its place.
            if (direction.SqrMagnitude() < 1e-6f) {
                direction = Vector3::Forward();
            }
            const Ray ray(origin, direction);
            // Every third ray has the same short length, while the others vary between 0.5 and 25,
            // which mixes short and long queries.
            const float length = i % 3 == 0 ? 2.0f : random.Range(0.5f, 25.0f);
            SCOPED_TRACE(std::string(stage) + ", ray " + std::to_string(i));
            const RayOutcome outcome = ExpectRayAgrees(ray, length, filters[i % 3]);
            offShape += outcome == RayOutcome::OffShape ? 1 : 0;
            hits += outcome == RayOutcome::Hit ? 1 : 0;
        }
        EXPECT_LE(offShape, count / 50) << stage;
        // The count is left to the caller to judge, since how many rays should hit depends on the
        // scene.
        return hits;
    }

    // Orders by address. The order itself means nothing, but it is the same for two lists of the
    // same colliders within one run, which is enough to compare them. The list is taken by value
    // so that a query result can be passed in directly.
    static std::vector<Collider*> Sorted(std::vector<Collider*> colliders) {
        std::sort(colliders.begin(), colliders.end());
        return colliders;
    }

    // Boxes and capsules of every orientation. Bullet's general test is iterative and decides
    // within a few millimetres of touching either way, so a case is compared only when its answer
    // stays the same with the query shape 3 mm smaller and 3 mm larger.
    // With bandFromBoth, a case is also left out when the fast path's answer changes within those
    // 3 mm: Bullet's test misses a box's corner or edge entering a triangle by a few millimetres,
    // so near the tolerance it is no reference for meshes.
    int ExpectOverlapsAgree(RandomSource& random, int count, const char* stage,
                            bool bandFromBoth = false) {
        int compared = 0;
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(std::string(stage) + ", overlap " + std::to_string(i));
            // i % 4 == 3 occurs only for odd i, so the mask applies to capsule queries. Box
            // queries, the even ones, see all layers and collect triggers.
            const int mask = i % 4 == 3 ? -5 : Physics::AllLayers;
            const auto triggers =
                i % 2 == 0 ? QueryTriggerInteraction::Collide : QueryTriggerInteraction::Ignore;
            const Vector3 centre = RandomPoint(random, 2.0f);
            if (i % 2 == 0) {
                // The smallest half extent is 0.05, so it stays positive, at 0.047, when the 3 mm
                // margin is taken off below. The same holds for the capsule radius.
                const Vector3 half(random.Range(0.05f, 1.0f), random.Range(0.05f, 1.0f),
                                   random.Range(0.05f, 1.0f));
                const Quaternion turn = i % 3 == 0 ? Quaternion::Identity()
                                                   : Quaternion::Euler(random.Range(0.0f, 90.0f),
                                                                       random.Range(0.0f, 90.0f),
                                                                       random.Range(0.0f, 90.0f));
                const auto general =
                    Sorted(physics_detail::GeneralOverlapBox(centre, half, turn, mask, triggers));
                const Vector3 margin(0.003f, 0.003f, 0.003f);
                // If growing or shrinking the box by the margin changes which colliders the
                // general test reports, the case is too close to call and is skipped. The list is
                // compared, not its size, as one collider may leave while another enters.
                if (Sorted(physics_detail::GeneralOverlapBox(centre, half - margin, turn, mask,
                                                             triggers)) != general ||
                    Sorted(physics_detail::GeneralOverlapBox(centre, half + margin, turn, mask,
                                                             triggers)) != general) {
                    continue;
                }
                // Compares the fast path's yes or no at both sizes with the general answer, and
                // skips the case on any difference. A fast path that was wrong everywhere would be
                // skipped too, so callers that pass bandFromBoth must check the returned count.
                if (bandFromBoth && (Physics::CheckBox(centre, half - margin, turn, mask,
                                                       triggers) != !general.empty() ||
                                     Physics::CheckBox(centre, half + margin, turn, mask,
                                                       triggers) != !general.empty())) {
                    continue;
                }
                // Two counts: every case compared, and in overlapsCompared those that found
                // something. A high first count could otherwise come from empty queries alone.
                ++compared;
                overlapsCompared += general.empty() ? 0 : 1;
                EXPECT_EQ(Sorted(Physics::OverlapBox(centre, half, turn, mask, triggers)), general);
                EXPECT_EQ(Physics::CheckBox(centre, half, turn, mask, triggers), !general.empty());
            } else {
                // When both ends are the same point the capsule is a sphere. This happens for i =
                // 1, 11, 21 and so on, as only odd i get here.
                const Vector3 end = i % 5 == 1 ? centre : RandomPoint(random, 2.0f);
                const float radius = random.Range(0.05f, 0.8f);
                const auto general = Sorted(
                    physics_detail::GeneralOverlapCapsule(centre, end, radius, mask, triggers));
                if (Sorted(physics_detail::GeneralOverlapCapsule(centre, end, radius - 0.003f, mask,
                                                                 triggers)) != general ||
                    Sorted(physics_detail::GeneralOverlapCapsule(centre, end, radius + 0.003f, mask,
                                                                 triggers)) != general) {
                    continue;
                }
                if (bandFromBoth && (Physics::CheckCapsule(centre, end, radius - 0.003f, mask,
                                                           triggers) != !general.empty() ||
                                     Physics::CheckCapsule(centre, end, radius + 0.003f, mask,
                                                           triggers) != !general.empty())) {
                    continue;
                }
                ++compared;
                overlapsCompared += general.empty() ? 0 : 1;
                EXPECT_EQ(Sorted(Physics::OverlapCapsule(centre, end, radius, mask, triggers)),
                          general);
                // Check is compared with the general result as well, as it may stop at the first
                // collider and so take another way through the code than the full list.
                EXPECT_EQ(Physics::CheckCapsule(centre, end, radius, mask, triggers),
                          !general.empty());
            }
        }
        // The caller compares this with the number asked for, to make sure that skipping did not
        // leave too little.
        return compared;
    }

    // Mesh colliders as the game has them: a floor of quads, a closed room shell, a soup of
    // random triangles with degenerate ones among them.
    SceneObject* AddMesh(const std::string& name, const Vector3& position,
                         const Quaternion& rotation, const Vector3& scale,
                         std::vector<Vector3> vertices, std::vector<int> triangles,
                         const Vector3& centre = Vector3::Zero()) {
        SceneObject* object = Place(name, position, rotation, scale);
        auto* mesh = object->AddComponent<MeshCollider>();
        mesh->SetMesh(std::move(vertices), std::move(triangles));
        mesh->SetCenter(centre);
        // Remembered in the order added, so tests can address a mesh by its index and destroy it
        // later. The entry does not remove itself when the object is destroyed.
        meshObjects.push_back(object);
        return object;
    }
    // Appends four new corners and two triangles that share the diagonal from a to c. Corners are
    // not shared with earlier quads: the second quad starts at index 4 and adds 4, 5, 6 and 4, 6,
    // 7. The order of a, b, c, d sets which side is the front.
    static void AddQuad(std::vector<Vector3>& vertices, std::vector<int>& triangles,
                        const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
        const int first = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), {a, b, c, d});
        triangles.insert(triangles.end(),
                         {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    // Quads of one metre over [-half, half] in x and z at height 0.
    void AddFloor(const std::string& name, int half, const Vector3& position,
                  const Quaternion& rotation = Quaternion::Identity(),
                  const Vector3& scale = Vector3::One()) {
        // Makes (2 * half) squared quads: 4 for a half of 1, and 144 quads or 288 triangles for a
        // half of 6. Neighbours repeat their common corners.
        std::vector<Vector3> vertices;
        std::vector<int> triangles;
        for (int x = -half; x < half; ++x) {
            for (int z = -half; z < half; ++z) {
                const auto fx = static_cast<float>(x);
                const auto fz = static_cast<float>(z);
                AddQuad(vertices, triangles, {fx, 0, fz}, {fx, 0, fz + 1}, {fx + 1, 0, fz + 1},
                        {fx + 1, 0, fz});
            }
        }
        AddMesh(name, position, rotation, scale, std::move(vertices), std::move(triangles));
    }
    // The six faces of a box of half extents h around the origin, facing inwards.
    void AddShell(const std::string& name, const Vector3& h, const Vector3& position,
                  const Quaternion& rotation = Quaternion::Identity(),
                  const Vector3& scale = Vector3::One(), const Vector3& centre = Vector3::Zero()) {
        std::vector<Vector3> v;
        // The bits of the corner number choose the signs: bit 0 for x, bit 1 for y, bit 2 for z.
        // Corner 5, which is 4 + 1, is (h.x, -h.y, h.z). So the -z face below uses corners 0 to 3,
        // where bit 2 is clear, and the +x face uses the odd ones.
        for (int corner = 0; corner < 8; ++corner) {
            v.push_back(
                {corner & 1 ? h.x : -h.x, corner & 2 ? h.y : -h.y, corner & 4 ? h.z : -h.z});
        }
        std::vector<Vector3> vertices;
        std::vector<int> triangles;
        AddQuad(vertices, triangles, v[0], v[2], v[3], v[1]);  // -z
        AddQuad(vertices, triangles, v[4], v[5], v[7], v[6]);  // +z
        AddQuad(vertices, triangles, v[0], v[1], v[5], v[4]);  // -y
        AddQuad(vertices, triangles, v[2], v[6], v[7], v[3]);  // +y
        AddQuad(vertices, triangles, v[0], v[4], v[6], v[2]);  // -x
        AddQuad(vertices, triangles, v[1], v[3], v[7], v[5]);  // +x
        AddMesh(name, position, rotation, scale, std::move(vertices), std::move(triangles), centre);
    }
    // Scatters triangles whose corners lie within 1 of a random middle on each axis. Of 60
    // triangles, 6 have their corners in a row and 6 have two corners at the same point, so these
    // zero-area cases are always present.
    void AddSoup(RandomSource& random, int count, const Vector3& position,
                 const Quaternion& rotation = Quaternion::Identity(),
                 const Vector3& scale = Vector3::One()) {
        std::vector<Vector3> vertices;
        std::vector<int> triangles;
        for (int i = 0; i < count; ++i) {
            const Vector3 middle = RandomPoint(random, 1.5f);
            const auto corner = [&] {
                return middle + Vector3(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f),
                                        random.Range(-1.0f, 1.0f));
            };
            const Vector3 a = corner();
            const Vector3 b = corner();
            // Every tenth triangle is a line (its corners in a row), every tenth a doubled corner.
            const Vector3 c = i % 10 == 3 ? a + (b - a) * 0.3f : (i % 10 == 7 ? b : corner());
            // Each triangle gets its own three vertices, so the doubled corner is two entries with
            // equal positions and not one index used twice. The test with hand-made cases covers
            // the repeated index.
            const int first = static_cast<int>(vertices.size());
            vertices.insert(vertices.end(), {a, b, c});
            triangles.insert(triangles.end(), {first, first + 1, first + 2});
        }
        AddMesh("Soup", position, rotation, scale, std::move(vertices), std::move(triangles));
    }

    // Every test gets its own fixture and so its own runtime, with no colliders left from other
    // tests.
    Runtime runtime;
    // Adds up over calls and is not reset by the helper, so a test that judges it per scene has to
    // set it to zero first.
    int overlapsCompared = 0;  // Compared overlap queries that found something.
    // Plain pointers that become stale once the runtime has removed an object, so tests clear the
    // list or stop using those entries.
    std::vector<SceneObject*> meshObjects;
};

TEST_F(QueryAgreement, RaysAndOverlapsMatchTheGeneralTestsOnEveryShape) {
    BuildShapeZoo();
    RandomSource random(3);
    EXPECT_GT(ExpectRaysAgree(random, 1500, "zoo"), 200);
    // At most a third of the overlaps may be skipped as too close to call, and more than 200 of
    // the 1500 rays must hit something.
    EXPECT_GT(ExpectOverlapsAgree(random, 1500, "zoo"), 1000);
}

TEST_F(QueryAgreement, RaysGrazingEdgesAndStartingInsideBoxesMatchTheGeneralTest) {
    SceneObject* object = Place("Tilted", {0.3f, 1.0f, -0.2f}, Quaternion::Euler(8, 30, 5));
    object->AddComponent<BoxCollider>()->SetSize({2.0f, 0.5f, 1.5f});
    // Covers x from 3.5 to 4.5 and -0.5 to 0.5 in y and z, which is where the fixed starting
    // points below come from: x = 4.5 lies on its far face and y = 0.5 in the plane of its top.
    SceneObject* flat = Place("Flat", {4, 0, 0});
    flat->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
    struct Case {
        const char* name;
        Vector3 origin;
        Vector3 direction;
    };
    std::vector<Case> cases = {
        {"inside, down", {0.3f, 1.0f, -0.2f}, Vector3::Down()},
        {"inside, sideways", {0.3f, 1.0f, -0.2f}, Vector3::Right()},
        {"inside near a face", {0.3f, 1.2f, -0.2f}, {0.3f, 1, 0.1f}},
        {"on the face", {4.5f, 0, 0}, Vector3::Right()},
        {"along the face", {3.0f, 0.5f, 0}, Vector3::Right()},
        {"along an edge", {3.0f, 0.5f, 0.5f}, Vector3::Right()},
    };
    // Rays passing the flat box's top edge from 2 cm above to 2 cm inside, and ending from 2 cm
    // short of its face to 2 cm past it.
    for (int step = -8; step <= 8; ++step) {
        // Seventeen steps of 2.5 mm, from -0.02 to 0.02, with 0 among them for the exact position.
        const float offset = 0.0025f * static_cast<float>(step);
        cases.push_back({"past the edge", {2.0f, 0.5f + offset, -0.2f}, Vector3::Right()});
        // With a length of 1 this ray ends at x = 3.5 - offset. At step -8 that is 3.52, two
        // centimetres past the face, and at step 8 it is 3.48, two centimetres short of it.
        cases.push_back({"up to the face", {3.5f - 1.0f - offset, 0.1f, 0.1f}, Vector3::Right()});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ray ray(c.origin, c.direction);
        RaycastHit fast;
        RaycastHit general;
        const float length = 1.0f;
        EXPECT_EQ(
            Physics::Raycast(ray, fast, length),
            physics_detail::GeneralRaycast(ray, general, length, Physics::AllLayers,
                                           QueryTriggerInteraction::UseGlobal, MeshFaces::Front));
        // Colliders are compared directly, with no allowance for ties: the two boxes stand apart,
        // so a ray has no second collider at the same distance to choose from.
        EXPECT_EQ(fast.collider, general.collider);
        EXPECT_NEAR(fast.distance, general.distance, 1e-4f);
        EXPECT_GE(fast.distance, 0.0f);
        EXPECT_EQ(
            Physics::RaycastAll(ray, length).size(),
            physics_detail::GeneralRaycastAll(ray, length, Physics::AllLayers,
                                              QueryTriggerInteraction::UseGlobal, MeshFaces::Front)
                .size());
    }
}

// Boxes, spheres and capsules against the triangles of mesh colliders, turned, scaled (one of
// them mirrored, with its centre off the origin) and in a soup with degenerate triangles.
TEST_F(QueryAgreement, OverlapsOfMeshesMatchTheGeneralTest) {
    // Shared by the scene builders and the queries, so adding or reordering scenes changes the
    // random numbers of those after it.
    RandomSource random(23);
    struct Scene {
        const char* name;
        // The builder is stored and run later, so that only one scene is in the world at a time.
        std::function<void()> build;
    };
    const Scene scenes[] = {
        {"floor",
         [&] {
             AddFloor("Floor", 6, {0, 0, 2}, Quaternion::Euler(0, 15, 0));
         }},
        {"tilted floor",
         [&] {
             AddFloor("Floor", 6, {0, 0.3f, 2}, Quaternion::Euler(12, 0, 7));
         }},
        {"room shell",
         [&] {
             AddShell("Room", {2.0f, 1.25f, 2.5f}, {1, 0.5f, 2}, Quaternion::Euler(0, 30, 5));
         }},
        {"triangle soup",
         [&] {
             AddSoup(random, 60, {0, 0, 0});
         }},
        {"scaled shell",
         [&] {
             AddShell("Scaled", {2.0f, 1.5f, 2.0f}, {0.5f, 0, 2}, Quaternion::Euler(10, 40, 0),
                      {1.5f, 0.6f, -1.2f}, {0.2f, 0, -0.1f});
         }},
        {"scaled soup",
         [&] {
             AddSoup(random, 60, {0, 0, 2}, Quaternion::Euler(0, 0, 20), {0.7f, 1.8f, 1.1f});
         }},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        scene.build();
        // The counter belongs to the fixture and would otherwise carry the previous scene's finds
        // into the bounds below.
        overlapsCompared = 0;
        const int compared = ExpectOverlapsAgree(random, 600, scene.name, true);
        // At least three quarters of the 600 queries must survive the skipping. The two bounds
        // after it ask for a mix: more than a tenth must find the mesh and fewer than nine tenths,
        // so a path that always gave one answer could not pass.
        EXPECT_GT(compared, 450);
        EXPECT_GT(overlapsCompared, compared / 10);
        EXPECT_LT(overlapsCompared, compared * 9 / 10);
        for (SceneObject* object : meshObjects) {
            runtime.Destroy(object);
        }
        meshObjects.clear();
        // Destroy only requests the removal, and the objects leave at the end of a frame. Without
        // this step the old meshes would still be there when the next scene is built.
        runtime.Step(0.016f);
    }
}

// Colliders of one mesh share its build (those at the same scale and centre): rays and overlaps
// agree with the general tests while some of them are destroyed, one changes its mesh, and a
// new one takes the mesh up again after the last user went.
TEST_F(QueryAgreement, CollidersOfOneMeshAnswerAsTheirOwnWhileOthersComeAndGo) {
    RandomSource random(29);
    const Vector3 half(0.9f, 0.7f, 1.1f);
    for (int i = 0; i < 16; ++i) {
        const Vector3 position(static_cast<float>(i % 4) * 3.0f - 4.5f, 0,
                               static_cast<float>(i / 4) * 3.5f - 4.0f);
        // Makes groups that can share a build: shells 1 and 11 are stretched, 2 and 9 mirrored,
        // and eleven are plain. Shell 6 is stretched as well but has its own centre, so it stands
        // alone.
        const Vector3 scale = i % 5 == 1   ? Vector3(1.3f, 1, 1)
                              : i % 7 == 2 ? Vector3(-1, 1, 1)
                                           : Vector3::One();
        AddShell("Shell", half, position, Quaternion::Euler(0, 25.0f * static_cast<float>(i), 0),
                 scale, i == 6 ? Vector3(0.1f, 0, 0) : Vector3::Zero());
    }
    // One random source runs through all stages, so each stage asks different questions of the
    // scene.
    const auto expectAgreement = [&](const char* stage) {
        ExpectRaysAgree(random, 300, stage);
        EXPECT_GT(ExpectOverlapsAgree(random, 300, stage, true), 200) << stage;
    };
    expectAgreement("built");

    // Removes the even indices. Their pointers stay in the list but are stale after the step, so
    // everything below uses odd indices only.
    for (std::size_t i = 0; i < meshObjects.size(); i += 2) {
        runtime.Destroy(meshObjects[i]);
    }
    runtime.Step(0.016f);
    expectAgreement("half destroyed");

    // Shell 3 is a plain one, so its old mesh is still used by other plain shells. They must keep
    // answering with the shell, while this collider answers with its single new triangle.
    meshObjects[3]->GetComponent<MeshCollider>()->SetMesh({{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}},
                                                          {0, 1, 2});
    expectAgreement("one mesh changed");

    // Removes the remaining shells, so no collider uses the old meshes when the next one is made.
    for (std::size_t i = 1; i < meshObjects.size(); i += 2) {
        runtime.Destroy(meshObjects[i]);
    }
    runtime.Step(0.016f);
    meshObjects.clear();
    // The same half extents, scale and centre as the plain shells give the same mesh data, now
    // with no earlier user left to share it with.
    AddShell("Again", half, {0, 0, 0});
    expectAgreement("built again");
    RaycastHit hit;
    // Starts in the middle of the new shell, whose +x wall is 0.9 away. Asking for both faces
    // makes the result independent of which way the wall is wound. The collider must be the new
    // one, not one that used the mesh before.
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, Vector3::Right()), hit, 5.0f, Physics::AllLayers,
                                 QueryTriggerInteraction::UseGlobal, MeshFaces::Both));
    EXPECT_EQ(hit.collider, meshObjects[0]->GetComponent<MeshCollider>());
    EXPECT_NEAR(hit.distance, 0.9f, 1e-4f);
}

// Hand-made cases at the tolerance: resting on a face, lying in its plane, across and past a
// mesh's outer edge, inside a closed mesh clear of its walls, through a wall, and against
// triangles that are a line or have a doubled corner.
TEST_F(QueryAgreement, MeshOverlapsAtFacesEdgesInsidesAndDegenerateTriangles) {
    // The floor covers -1 to 1 in x and z at height 0. The four meshes stand ten units apart, so a
    // case can touch only one of them.
    AddFloor("Floor", 1, {0, 0, 0});
    AddShell("Shell", {1, 1, 1}, {10, 0, 0});
    // The first triangle uses corners 0, 1 and 2, which lie on a line from x = 20 to 22. The
    // second uses corner 3 twice, leaving the segment from (20, 0, 1) to (20, 1, 1).
    AddMesh("Degenerate", {20, 0, 0}, Quaternion::Identity(), Vector3::One(),
            {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}, {0, 1, 1}}, {0, 1, 2, 3, 3, 4});
    // The scale turns the two by two floor into one from x = 28 to 32 and z = -0.5 to 0.5. A test
    // that forgot the scale would put both of its cases on the wrong side.
    AddFloor("Stretched", 1, {30, 0, 0}, Quaternion::Identity(), {2, 1, 0.5f});
    // One query with its expected answer. A box leaves radius unused and a capsule leaves turn
    // unused, so those entries are only placeholders in the table.
    struct Case {
        const char* name;
        bool capsule;
        Vector3 a;  // Box: centre. Capsule: first point.
        Vector3 b;  // Box: half extents. Capsule: second point.
        float radius;
        Quaternion turn;
        bool overlaps;
        bool generalAgrees;  // Bullet's test on degenerate triangles is not what is compared.
    };
    const Quaternion none = Quaternion::Identity();
    const Vector3 cube(0.1f, 0.1f, 0.1f);
    // Touching does not count, and neither does half a millimetre of depth, while 5 mm does. The
    // tipped cube reaches 0.1 * sqrt(2) = 0.1414 down from 0.138, so its edge is 3.4 mm in. A
    // closed shell is only its walls: shapes wholly inside it do not overlap. Past the squeezed
    // side, the box begins at 0.6 - 0.05 = 0.55, beyond the edge at 0.5.
    const Case cases[] = {
        {"box resting on the floor", false, {0, 0.1f, 0}, cube, 0, none, false, true},
        {"box half a millimetre in", false, {0, 0.0995f, 0}, cube, 0, none, false, true},
        {"box five millimetres in", false, {0, 0.095f, 0}, cube, 0, none, true, true},
        {"flat box in the plane", false, {0.2f, 0, 0.3f}, {0.3f, 0.05f, 0.3f}, 0, none, true, true},
        {"turned box in the plane",
         false,
         {0, 0, 0},
         {0.3f, 0.05f, 0.3f},
         0,
         Quaternion::Euler(0, 45, 0),
         true,
         true},
        {"box tipped onto the floor",
         false,
         {0.3f, 0.138f, 0},
         cube,
         0,
         Quaternion::Euler(0, 0, 45),
         true,
         true},
        {"box across the outer edge", false, {1.0f, 0, 0}, cube, 0, none, true, true},
        {"box touching the outer edge", false, {1.1f, 0, 0}, cube, 0, none, false, true},
        {"box past the outer edge", false, {1.2f, 0, 0}, cube, 0, none, false, true},
        {"sphere resting on the floor",
         true,
         {0.3f, 0.2f, 0.3f},
         {0.3f, 0.2f, 0.3f},
         0.2f,
         none,
         false,
         true},
        {"sphere two centimetres in",
         true,
         {0.3f, 0.18f, 0.3f},
         {0.3f, 0.18f, 0.3f},
         0.2f,
         none,
         true,
         true},
        {"capsule in the plane", true, {-0.5f, 0, 0}, {0.5f, 0, 0}, 0.1f, none, true, true},
        {"capsule beside the outer edge",
         true,
         {1.15f, 0, -0.5f},
         {1.15f, 0, 0.5f},
         0.1f,
         none,
         false,
         true},
        {"capsule across the outer edge",
         true,
         {0.9f, 0.05f, 0},
         {1.3f, 0.05f, 0},
         0.1f,
         none,
         true,
         true},
        {"thin capsule through the floor",
         true,
         {0.2f, -1, 0.1f},
         {0.2f, 1, 0.1f},
         0.01f,
         none,
         true,
         true},
        {"box inside the shell", false, {10, 0, 0}, {0.5f, 0.5f, 0.5f}, 0, none, false, true},
        {"box inside touching a wall", false, {10.9f, 0, 0}, cube, 0, none, false, true},
        {"capsule inside the shell", true, {10, -0.5f, 0}, {10, 0.5f, 0}, 0.3f, none, false, true},
        {"sphere filling the shell", true, {10, 0, 0}, {10, 0, 0}, 0.9f, none, false, true},
        {"capsule through a wall", true, {10, 0, 0}, {12, 0, 0}, 0.1f, none, true, true},
        {"box in a wall", false, {11, 0.3f, 0}, cube, 0, none, true, true},
        {"box around a line triangle", false, {20.5f, 0, 0}, cube, 0, none, true, false},
        {"box clear of a line triangle", false, {20.5f, 0.11f, 0}, cube, 0, none, false, false},
        {"capsule along a line triangle",
         true,
         {20.2f, 0.05f, 0},
         {20.8f, 0.05f, 0},
         0.1f,
         none,
         true,
         false},
        {"sphere at a doubled-corner triangle",
         true,
         {20.05f, 0.5f, 1},
         {20.05f, 0.5f, 1},
         0.1f,
         none,
         true,
         false},
        {"sphere clear of a doubled-corner triangle",
         true,
         {20.2f, 0.5f, 1},
         {20.2f, 0.5f, 1},
         0.1f,
         none,
         false,
         false},
        {"box at the stretched floor's end",
         false,
         {31.9f, 0, 0},
         {0.05f, 0.05f, 0.05f},
         0,
         none,
         true,
         true},
        {"box past the squeezed side",
         false,
         {30, 0, 0.6f},
         {0.05f, 0.05f, 0.05f},
         0,
         none,
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Collider*> fast = c.capsule ? Physics::OverlapCapsule(c.a, c.b, c.radius)
                                                      : Physics::OverlapBox(c.a, c.b, c.turn);
        // The yes or no form is checked against the table separately, as it may end its search
        // earlier than the form that lists colliders.
        const bool any = c.capsule ? Physics::CheckCapsule(c.a, c.b, c.radius)
                                   : Physics::CheckBox(c.a, c.b, c.turn);
        EXPECT_EQ(!fast.empty(), c.overlaps);
        EXPECT_EQ(any, c.overlaps);
        // One mesh is one entry, however many of its triangles the shape meets. A box at the
        // middle of the floor touches several.
        EXPECT_LE(fast.size(), 1u);
        if (c.generalAgrees) {
            const std::vector<Collider*> general =
                c.capsule
                    ? physics_detail::GeneralOverlapCapsule(c.a, c.b, c.radius, Physics::AllLayers,
                                                            QueryTriggerInteraction::UseGlobal)
                    : physics_detail::GeneralOverlapBox(c.a, c.b, c.turn, Physics::AllLayers,
                                                        QueryTriggerInteraction::UseGlobal);
            // No sorting is needed, as a list holds at most one collider here.
            EXPECT_EQ(fast, general);
        }
    }
}

// The tree keeps up with colliders added one at a time (before and after it was built), moved,
// resized, re-layered, switched off, destroyed and falling as bodies, and never hands back a
// collider that is gone or was moved away.
TEST_F(QueryAgreement, QueriesFollowEveryChangeBetweenThem) {
    BuildShapeZoo();
    RandomSource random(5);
    // Queries before anything is added, so the colliders below arrive in structures that are
    // already in use.
    ExpectRaysAgree(random, 100, "first");

    std::vector<BoxCollider*> added;
    for (int i = 0; i < 40; ++i) {
        SceneObject* object = Place("Added", RandomPoint(random, 3.0f),
                                    Quaternion::Euler(0, random.Range(0.0f, 90.0f), 0));
        added.push_back(object->AddComponent<BoxCollider>());
        added.back()->SetSize({0.6f, 0.6f, 0.6f});
        // Queries at i = 0, 10, 20 and 30, so additions are also seen in small batches and not
        // only once all are there.
        if (i % 10 == 0) {
            ExpectRaysAgree(random, 20, "while adding");
        }
    }
    ExpectRaysAgree(random, 200, "added");
    ExpectOverlapsAgree(random, 200, "added");

    // Moved away: a ray at the old place finds nothing of it.
    BoxCollider* moved = added[0];
    // Has to be read before the move, as it is where the stale entry would be.
    const Vector3 oldPlace = moved->GetTransform().Position();
    moved->GetTransform().SetPosition({50, 50, 50});
    RaycastHit hit;
    if (Physics::Raycast(Ray(oldPlace + Vector3(0, 2, 0), Vector3::Down()), hit, 4.0f)) {
        // Another collider may well stand at the old place, so a hit is allowed as long as it is
        // not the moved one.
        EXPECT_NE(hit.collider, moved);
    }
    for (Collider* collider : Physics::OverlapBox(oldPlace, {0.1f, 0.1f, 0.1f})) {
        EXPECT_NE(collider, moved);
    }
    // The new place is far from everything else, so the ray from 2 above must meet this box and
    // nothing else.
    ASSERT_TRUE(Physics::Raycast(Ray({50, 52, 50}, Vector3::Down()), hit, 4.0f));
    EXPECT_EQ(hit.collider, moved);

    // Touches 4 and 7 among others, which are then re-layered and made a trigger below, so these
    // two get two changes between queries.
    for (int i = 1; i < 40; i += 3) {
        added[static_cast<std::size_t>(i)]->GetTransform().SetPosition(RandomPoint(random, 3.0f));
    }
    // One change of each kind on different colliders, with no query in between, so all of them
    // have to be picked up together by the next one.
    added[2]->SetSize({2, 0.2f, 2});
    added[4]->Object().SetLayer(2);
    added[5]->SetEnabled(false);
    added[6]->Object().SetActive(false);
    added[7]->SetIsTrigger(true);
    ExpectRaysAgree(random, 200, "changed");
    ExpectOverlapsAgree(random, 200, "changed");

    // Destroyed, first only requested (still in the world until the frame ends), then gone.
    const Vector3 doomedPlace = added[8]->GetTransform().Position();
    // Kept for comparing addresses only. After the step the object is gone, and this pointer must
    // not be followed.
    Collider* doomed = added[8];
    runtime.Destroy(&added[8]->Object());
    // The first pass runs after the request but before the frame ends, the second after the step
    // has removed the object. In both the queries must not return it.
    for (int pass = 0; pass < 2; ++pass) {
        if (Physics::Raycast(Ray(doomedPlace + Vector3(0, 2, 0), Vector3::Down()), hit, 4.0f)) {
            EXPECT_NE(hit.collider, doomed) << pass;
        }
        for (Collider* collider : Physics::OverlapBox(doomedPlace, {0.1f, 0.1f, 0.1f})) {
            EXPECT_NE(collider, doomed) << pass;
        }
        ExpectRaysAgree(random, 50, "destroyed");
        runtime.Step(0.016f);
    }
    // Starts at 9 because 8 is already destroyed. Even indices stay, so living and removed
    // colliders are mixed.
    for (int i = 9; i < 40; i += 2) {
        runtime.Destroy(&added[static_cast<std::size_t>(i)]->Object());
    }
    runtime.Step(0.016f);
    ExpectRaysAgree(random, 200, "many destroyed");
    ExpectOverlapsAgree(random, 200, "many destroyed");

    // A body falls onto a floor: the queries see it where the simulation put it.
    SceneObject* floor = Place("Floor", {20, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({6, 1, 6});
    SceneObject* crate = Place("Crate", {20, 3, 0});
    auto* crateBox = crate->AddComponent<BoxCollider>();
    crateBox->SetSize({0.5f, 0.5f, 0.5f});
    crate->AddComponent<Rigidbody>();
    // Ninety frames are 1.5 seconds. The crate has 2.75 to fall, about 0.75 seconds at a gravity
    // of 9.81, so the queries see it both in the air and at rest.
    for (int frame = 0; frame < 90; ++frame) {
        runtime.Step(1.0f / 60.0f);
        if (frame % 30 == 0) {
            ExpectRaysAgree(random, 30, "falling");
        }
    }
    // Taken from where the body really is and not from an assumed resting height. Half the crate's
    // height of 0.5 is added, which holds because it falls flat.
    const float top = crate->GetTransform().Position().y + 0.25f;
    ASSERT_TRUE(Physics::Raycast(Ray({20, 5, 0}, Vector3::Down()), hit, 10.0f));
    EXPECT_EQ(hit.collider, crateBox);
    EXPECT_NEAR(hit.point.y, top, 2e-3f);
    ExpectOverlapsAgree(random, 100, "fallen");
}

// Hundreds of colliders, where short rays and small overlaps walk the grid and long ones the
// tree: both agree with the general tests as pieces are nudged, moved to other rooms, re-layered,
// destroyed and added.
TEST_F(QueryAgreement, HouseQueriesMatchTheGeneralTestsThroughEveryChange) {
    // Twelve rooms with 50 boxes, a ball and a post each make 624 colliders.
    std::vector<Collider*> pieces = BuildHouse(4, 3);
    RandomSource random(17);
    const auto expectAgreement = [&](const char* stage) {
        // The half width of 12 and half depth of 9 are the extent of a house of 4 by 3 rooms at a
        // pitch of 6, so rays start over the rooms and not outside.
        ExpectGameRaysAgree(random, 400, 12.0f, 9.0f, stage);
        // The minimum counts are one ray in five hitting something and half of the overlaps
        // compared.
        EXPECT_GT(ExpectRaysAgree(random, 300, stage), 60) << stage;
        EXPECT_GT(ExpectOverlapsAgree(random, 300, stage), 150) << stage;
    };
    expectAgreement("built");

    for (std::size_t i = 0; i < pieces.size(); i += 7) {  // Nudged by a centimetre.
        Transform& t = pieces[i]->GetTransform();
        // So small a move leaves most pieces where a coarse structure already has them, but the
        // exact shapes must still follow, as hit distances are compared to 1e-4.
        t.SetPosition(t.Position() + Vector3(0.01f, 0, -0.01f));
    }
    expectAgreement("nudged");
    // To another room, clear of the pieces there: two colliders in one place would leave the
    // order of equally near hits to each path's own walk.
    for (std::size_t i = 3; i < pieces.size(); i += 11) {
        Transform& t = pieces[i]->GetTransform();
        // One room pitch of 6 and a quarter more in x, with a lift of 0.5, so a piece does not
        // land exactly on its counterpart in the next room.
        t.SetPosition(t.Position() + Vector3(6.25f, 0.5f, 0.3f));
    }
    for (std::size_t i = 5; i < pieces.size(); i += 23) {
        // Layer 2 is hidden by the mask -5 used in several filters, so a stale layer shows up as a
        // hit that the general test does not report.
        pieces[i]->Object().SetLayer(2);
    }
    expectAgreement("moved");

    for (std::size_t i = 1; i < pieces.size(); i += 13) {
        runtime.Destroy(&pieces[i]->Object());
    }
    // The destroyed pieces leave here, before the crates are added, so new colliders come in after
    // old ones have gone. The pieces list now holds stale pointers and is not used again.
    runtime.Step(0.016f);
    for (int i = 0; i < 30; ++i) {
        SceneObject* object = Place("Crate", {random.Range(-12.0f, 12.0f), random.Range(0.2f, 2.0f),
                                              random.Range(-9.0f, 9.0f)});
        object->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    }
    expectAgreement("destroyed and added");
}

// The early decisions for a segment (capsule, sphere) against a box answer exactly as the exact
// distance does: turned boxes, spheres and capsules, queried by capsules and turned boxes that
// end on, just inside and just outside their faces, pass through them and graze them.
TEST_F(QueryAgreement, EarlyPairDecisionsAnswerAsTheExactDistanceDoes) {
    RandomSource random(29);
    // A copy of what each box collider was built from, so that points on its faces can be worked
    // out without asking the code under test.
    struct Solid {
        Vector3 centre;
        Quaternion turn;
        Vector3 half;
    };
    std::vector<Solid> boxes;
    for (int i = 0; i < 40; ++i) {
        const Quaternion turn =
            i % 4 == 0 ? Quaternion::Identity()
                       : Quaternion::Euler(random.Range(0.0f, 90.0f), random.Range(0.0f, 90.0f),
                                           random.Range(0.0f, 90.0f));
        // The half height goes down to 5 mm, so some boxes are thin plates, where the margins of a
        // few millimetres used below are as large as the box itself.
        const Vector3 half(random.Range(0.02f, 0.8f), random.Range(0.005f, 0.6f),
                           random.Range(0.02f, 0.8f));
        const Vector3 centre(random.Range(-6.0f, 6.0f), random.Range(-1.0f, 1.0f),
                             random.Range(-6.0f, 6.0f));
        SceneObject* object = Place("Box", centre, turn);
        object->AddComponent<BoxCollider>()->SetSize(half * 2.0f);
        boxes.push_back({centre, turn, half});
    }
    for (int i = 0; i < 12; ++i) {
        SceneObject* object =
            Place("Round",
                  {random.Range(-6.0f, 6.0f), random.Range(-1.0f, 1.0f), random.Range(-6.0f, 6.0f)},
                  Quaternion::Euler(random.Range(0.0f, 90.0f), 0, 30));
        if (i % 2 == 0) {
            object->AddComponent<SphereCollider>()->SetRadius(random.Range(0.05f, 0.5f));
        } else {
            auto* capsule = object->AddComponent<CapsuleCollider>();
            capsule->SetRadius(random.Range(0.05f, 0.4f));
            // The height may come out smaller than twice the radius, 0.2 against 0.8 at the
            // extremes, so capsules with no straight part are among the shapes.
            capsule->SetHeight(random.Range(0.2f, 1.5f));
        }
    }
    // A point on one of a box's faces (axis, side), moved off it along the face's normal by off.
    const auto onFace = [&](const Solid& box, int axis, float side, float off) {
        Vector3 local(random.Range(-box.half.x, box.half.x), random.Range(-box.half.y, box.half.y),
                      random.Range(-box.half.z, box.half.z));
        // Replaces the random coordinate on the chosen axis and keeps the other two, which puts
        // the point within the face. Adding off before the side is applied makes a positive value
        // point outwards on both sides: a half of 0.5 with off 0.003 gives 0.503 or -0.503.
        local[axis] = side * (box.half[axis] + off);
        return box.centre + box.turn * local;
    };
    // The same on a face picked at random, up to a few millimetres off it either way.
    const auto nearFace = [&](const Solid& box) {
        // The upper limit stays below 3 so that the cast gives 0, 1 or 2 and never an index past
        // the last axis.
        const int axis = static_cast<int>(random.Range(0.0f, 2.999f));
        const float side = random.Range(0.0f, 1.0f) < 0.5f ? -1.0f : 1.0f;
        // About three in ten points lie exactly on the face, the hardest place to decide, and the
        // rest within 4 mm of it.
        const float off = random.Range(0.0f, 1.0f) < 0.3f ? 0.0f : random.Range(-0.004f, 0.004f);
        return onFace(box, axis, side, off);
    };
    // Runs one query twice, first with the early decisions off for the exact answer, then with
    // them on. The switch is global and ends up on, so the Check and Overlap calls after this use
    // the early decisions. Results are compared unsorted, so the order of colliders has to match
    // too.
    const auto expectSame = [](const auto& query) {
        physics_detail::SetEarlyPairDecisions(false);
        const auto exact = query();
        physics_detail::SetEarlyPairDecisions(true);
        EXPECT_EQ(query(), exact);
        return !exact.empty();
    };
    int found = 0;
    for (int i = 0; i < 3000; ++i) {
        SCOPED_TRACE("query " + std::to_string(i));
        const Solid& box = boxes[static_cast<std::size_t>(i) % boxes.size()];
        // Every third radius is 4 mm or less, down to a fifth of a millimetre, where the radius is
        // of the same order as the distances being decided.
        const float radius = i % 3 == 0 ? random.Range(0.0002f, 0.004f) : random.Range(0.01f, 0.5f);
        Vector3 from;
        Vector3 to;
        switch (i % 5) {
            case 0: {  // Ends the radius off a face, give or take the tolerance.
                // The box's own y axis in world space, along which the segment then runs for up to
                // one unit.
                const Vector3 out = box.turn * Vector3(0, 1, 0);
                from = nearFace(box) + out * (radius + random.Range(-0.003f, 0.003f));
                to = from + out * random.Range(0.0f, 1.0f);
                break;
            }
            case 1:  // Through the box, or past it.
                // Both ends lie near random faces of the same box. Opposite faces give a segment
                // through it, the same face one that skims it.
                from = nearFace(box);
                to = nearFace(box);
                break;
            case 4: {  // Along a face, just off it or just in it.
                const int axis = i % 3;
                // One offset for both ends keeps the segment parallel to the face, so it grazes
                // along its whole length instead of crossing.
                const float off = random.Range(-0.003f, 0.003f);
                from = onFace(box, axis, 1.0f, off);
                to = onFace(box, axis, 1.0f, off);
                break;
            }
            case 2:  // A sphere at a face.
                // Equal ends make a sphere. The centre moves by up to the radius on each axis, so
                // the distance from the face falls on both sides of the radius.
                from = to =
                    nearFace(box) + Vector3(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f),
                                            random.Range(-1.0f, 1.0f)) *
                                        radius;
                break;
            case 3:
                // Unrelated to the chosen box: ordinary segments that pass near anything or
                // nothing, to balance the cases built around faces.
                from = RandomPoint(random, 5.0f);
                to = from + Vector3(random.Range(-2.0f, 2.0f), random.Range(-2.0f, 2.0f),
                                    random.Range(-2.0f, 2.0f));
                break;
        }
        const int mask = i % 7 == 4 ? -5 : Physics::AllLayers;
        // The result is whether the exact answer held a collider, and adds 1 to found when it did.
        found += expectSame([&] {
            return Physics::OverlapCapsule(from, to, radius, mask,
                                           QueryTriggerInteraction::Collide);
        });
        // Both run with the early decisions on, so this checks that the short form and the list
        // agree with each other, while the comparison above checks the list against the exact
        // distance.
        EXPECT_EQ(Physics::CheckCapsule(from, to, radius),
                  !Physics::OverlapCapsule(from, to, radius).empty());
        // A turned box query against the spheres and capsules.
        const Vector3 half(random.Range(0.01f, 0.7f), random.Range(0.01f, 0.7f),
                           random.Range(0.01f, 0.7f));
        const Quaternion turn = Quaternion::Euler(
            random.Range(0.0f, 90.0f), random.Range(0.0f, 90.0f), random.Range(0.0f, 90.0f));
        // Starts at the same point as the capsule, so it is near a collider in most kinds of case.
        // Its result is not counted, as found is only about the capsule queries.
        expectSame([&] { return Physics::OverlapBox(from, half, turn); });
    }
    // More than a fifth of the 3000 capsule queries must find something, or the two paths would
    // mostly be agreeing on empty lists.
    EXPECT_GT(found, 600);
}

}  // namespace
