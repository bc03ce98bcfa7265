/*
 * Checks the previews that a player aims before placing or moving an item: where they stand, when
 * they are valid, how they are tinted, and what a confirmation charges and announces. Most tests
 * build targets in a PreviewWorld, take a preview holding an item, aim the ray, call Tick so that
 * one ray runs, and then read CanPlace or call Confirm. A Journal records the hints and
 * announcements in order, so tests clear it just before the step they measure. The pure rules for
 * price, grid and heights come first, then each kind of preview, and near the end one
 * parameterised test takes five kinds through the same sequence of placing, turning and moving.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/flow/ObjectPoolController.h"
#include "core/flow/SceneMarkers.h"
#include "house/items/BackyardItem.h"
#include "house/mess/InteractiveObjectLink.h"
#include "house_previews/PreviewFixtures.h"

namespace game::test {
namespace {

using engine::Vector3;

// ---- pure rules ----

TEST(PlacementRules, PriceIsEightTenthsRoundedUp) {
    // The result is rounded up, never to the nearest: 99 gives 79.2 and so 80, 1234 gives 987.2
    // and so 988. The exact products 80 and 4 must stay as they are; a small float excess in the
    // multiplication would turn them into 81 and 5.
    const struct {
        int shop;
        int price;
    } cases[] = {{100, 80}, {99, 80}, {1, 1}, {0, 0}, {5, 4}, {7, 6}, {1234, 988}};
    for (const auto& c : cases) {
        engine::Json entry = engine::Json::parse(R"({"names": ["x"]})");
        entry["shop_price"] = c.shop;
        const ItemBase item(entry);
        EXPECT_EQ(PlacementPrice(item), c.price) << "shop price " << c.shop;
    }
}

// The value is cut to whole steps of 0.05 with the sign kept: 1.234 holds 24.68 steps, so 24
// remain and give 1.2, and -1.234 gives -1.2, where rounding down would give -1.25. Whole metres
// are in the table because an inexact division could drop them one step.
TEST(PlacementRules, SnapCutsTowardZeroToFiveCentimetres) {
    const struct {
        float x;
        float snapped;
    } cases[] = {{1.234f, 1.2f}, {-1.234f, -1.2f}, {0.049f, 0.0f}, {-0.049f, 0.0f},
                 {2.0f, 2.0f},   {1.0f, 1.0f},     {-4.0f, -4.0f}, {0.07f, 0.05f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(SnapToGridStep(c.x), c.snapped, 1e-5f) << c.x;
    }
}

// A height equal to the given one does not count: from 3.0 the floor is 0, and from 2.8 the
// ceiling is 5.8. When no height qualifies, or the list is empty, the given height comes back
// unchanged, so callers need no special case.
TEST(PlacementRules, HeightsAreTheNearestStrictlyBelowOrAbove) {
    const std::vector<float> floors{0.0f, 3.0f};
    EXPECT_EQ(FloorHeightBelow(floors, 2.5f), 0.0f);
    EXPECT_EQ(FloorHeightBelow(floors, 3.5f), 3.0f);
    EXPECT_EQ(FloorHeightBelow(floors, 3.0f), 0.0f);
    EXPECT_EQ(FloorHeightBelow(floors, -1.0f), -1.0f);
    EXPECT_EQ(FloorHeightBelow({}, 1.5f), 1.5f);
    const std::vector<float> ceilings{2.8f, 5.8f};
    EXPECT_EQ(CeilingHeightAbove(ceilings, 1.0f), 2.8f);
    EXPECT_EQ(CeilingHeightAbove(ceilings, 2.8f), 5.8f);
    EXPECT_EQ(CeilingHeightAbove(ceilings, 6.0f), 6.0f);
}

// ---- rotation ----

struct RotationCase {
    const char* name;
    float start;
    enum { StepUp, StepDown, Free } op;
    // Read only by the Free cases; the step cases carry 0 here.
    float freeAngle;
    float expected;
};

class PreviewRotation : public ::testing::TestWithParam<RotationCase> {};

// A step goes to the next multiple of 90 in its direction, not 90 further: 45 goes up to 90 or
// down to 0. Free turns add the angle and wrap the sum: 10 - 30 = -20 becomes 340, and 350 + 725 =
// 1075 becomes 355 after two full turns are taken off.
TEST_P(PreviewRotation, StepsToMultiplesOfNinetyAndKeepsTheYawInRange) {
    const RotationCase& c = GetParam();
    PreviewWorld world;
    auto* preview = world.Take<FurnitureItemPlacementTemplate>("chair");
    preview->SetYaw(c.start);
    switch (c.op) {
        case RotationCase::StepUp:
            preview->RotateStep(true);
            break;
        case RotationCase::StepDown:
            preview->RotateStep(false);
            break;
        case RotationCase::Free:
            preview->RotateFree(c.freeAngle);
            break;
    }
    EXPECT_NEAR(preview->Yaw(), c.expected, 1e-4f);
    // The furniture preview turns at once.
    const float applied = preview->GetTransform().LocalEulerAngles().y;
    // Euler angles read back from a rotation may name the same direction by another number, such
    // as -90 for 270. Adding 360 and taking the remainder brings both sides into one range before
    // they are compared.
    EXPECT_NEAR(std::fmod(applied + 360.0f, 360.0f), std::fmod(c.expected, 360.0f), 1e-2f);
}

// The lambda turns each case's name into the test's suffix, so names must be unique and made only
// of characters that GoogleTest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewRotation,
    ::testing::Values(RotationCase{"UpFrom45", 45, RotationCase::StepUp, 0, 90},
                      RotationCase{"UpFrom90", 90, RotationCase::StepUp, 0, 180},
                      RotationCase{"UpFrom270", 270, RotationCase::StepUp, 0, 0},
                      RotationCase{"DownFrom45", 45, RotationCase::StepDown, 0, 0},
                      RotationCase{"DownFrom0", 0, RotationCase::StepDown, 0, 270},
                      RotationCase{"FreeMinus30From10", 10, RotationCase::Free, -30, 340},
                      RotationCase{"FreePast360", 350, RotationCase::Free, 725, 355}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The stored yaw changes at once, but the object keeps its rotation until a Tick runs a ray,
// because a wall item's turn is applied about the facing that the ray finds.
TEST(PreviewRotationTest, WallPreviewTurnsOnlyAtTheNextRay) {
    PreviewWorld world;
    auto* preview = world.Take<WallFurnitureItemPlacementTemplate>("shelf");
    preview->RotateStep(true);
    EXPECT_EQ(preview->Yaw(), 90.0f);
    EXPECT_NEAR(preview->GetTransform().EulerAngles().z, 0.0f, 1e-3f);
}

// ---- furniture validity and tint ----

class FurniturePreviewTest : public ::testing::Test {
protected:
    FurnitureItemPlacementTemplate* Take(const std::string& item) {
        return world.Take<FurnitureItemPlacementTemplate>(item);
    }
    // 0.1 seconds is the whole interval between rays, so each call runs one ray. A shorter tick
    // could leave the preview where it was.
    static void Ray(FurnitureItemPlacementTemplate* preview) { preview->Tick(0.1f); }

    LogCapture log{engine::LogSeverity::Error};
    PreviewWorld world;
    Journal journal;
};

// Aiming at 1.234 and -1.234 shows the snapping on both horizontal axes, while the height follows
// the floor that was hit. The hint carries the price to pay, not the shop price.
TEST_F(FurniturePreviewTest, AFreeFloorIsValidAndShowsThePrice) {
    world.Floor("Wood", Room(1));
    world.AimDown(1.234f, -1.234f);
    auto* preview = Take("chair");
    Ray(preview);
    EXPECT_TRUE(preview->CanPlace());
    const Vector3 position = preview->GetTransform().Position();
    EXPECT_NEAR(position.x, 1.2f, 1e-4f);
    EXPECT_NEAR(position.z, -1.2f, 1e-4f);
    EXPECT_NEAR(position.y, 0.0f, 0.01f);
    EXPECT_EQ(journal.LastHint(), "ShowInteractionHint 80$");
}

// Ticks of 0.05 show the timing: the first runs a ray at once, the second only brings the wait to
// 0.05, and the third completes 0.1. The aim moves after the first tick, so the position shows
// which tick ran the ray.
TEST_F(FurniturePreviewTest, RaysRunTenTimesASecond) {
    world.Floor("Wood", Room(1));
    auto* preview = Take("chair");
    preview->Tick(0.05f);  // The first ray goes at once.
    EXPECT_TRUE(preview->CanPlace());
    world.AimDown(4.0f, 4.0f);
    preview->Tick(0.05f);
    EXPECT_NEAR(preview->GetTransform().Position().x, 0.0f, 1e-4f);
    preview->Tick(0.05f);
    EXPECT_NEAR(preview->GetTransform().Position().x, 4.0f, 1e-4f);
}

// Two separate reasons make a spot red. At x = 2 the ray hits the floor, but the footprint reaches
// the wall, whose near side is at 2.35; at x = 2.6 the ray hits the wall itself, which is no
// floor.
TEST_F(FurniturePreviewTest, BlockedCellsAndMissedFloorsAreRed) {
    world.Floor("Wood", Room(1));
    world.Box("Wall", {2.6f, 0.5f, 2.0f}, {0.5f, 1.0f, 0.5f});
    // A mirror image of the wall on layer 2. The same offset on this side stays valid, so
    // colliders on that layer must be left out of the footprint test.
    world.Box("IgnoredByRays", {-2.6f, 0.5f, 2.0f}, {0.5f, 1.0f, 0.5f}, 2);
    auto* preview = Take("chair");
    // One preview goes through the cases in this order, and the last one returns to free floor
    // after a red spot, which shows that a refusal does not stick.
    struct {
        const char* name;
        float x, z;
        bool valid;
    } cases[] = {{"free", 0, 0, true},
                 {"box touches a collider", 2.0f, 2.0f, false},
                 {"collider on the ignored layer", -2.0f, 2.0f, true},
                 {"on top of a collider, not a floor", 2.6f, 2.0f, false},
                 {"free again", 0, -3, true}};
    for (const auto& c : cases) {
        world.AimDown(c.x, c.z);
        Ray(preview);
        EXPECT_EQ(preview->CanPlace(), c.valid) << c.name;
    }
}

// Within one ray the preview must move first and be tested afterwards. Tested before the move, it
// would carry the old spot's validity onto the crate, and Confirm would place a chair inside it.
TEST_F(FurniturePreviewTest, ValidityIsTestedWhereThePreviewNowStands) {
    world.Floor("Wood", Room(1));
    world.Box("Crate", {2.6f, 0.5f, 0.0f}, {0.5f, 1.0f, 0.5f});
    auto* preview = Take("chair");
    Ray(preview);
    ASSERT_TRUE(preview->CanPlace());
    // One ray from a free spot onto a blocked one: red on that same ray, and nothing placed.
    world.AimDown(2.0f, 0.0f);
    Ray(preview);
    EXPECT_FALSE(preview->CanPlace());
    EXPECT_FALSE(preview->Confirm());
    EXPECT_TRUE(world.All<StandInPlacedItem>().empty());
    EXPECT_EQ(PreviewWorld::Money(), 1000);
}

TEST_F(FurniturePreviewTest, AMissedFloorDropsToTheFloorHeightBelow) {
    // A plain box without a floor component. The ray stops on its top at 1.5, so the nearest
    // listed height below is 0, and the preview drops there instead of standing on the shelf.
    world.Box("Shelf", {0, 1.4f, 0}, {2, 0.2f, 2});
    auto* preview = Take("chair");
    preview->FloorHeights = {0.0f, 3.0f};
    Ray(preview);
    EXPECT_FALSE(preview->CanPlace());
    EXPECT_NEAR(preview->GetTransform().Position().y, 0.0f, 1e-5f);
    // One hide hint in all: taking the preview and the failed ray together must not send a second
    // one.
    EXPECT_EQ(journal.hints, std::vector<std::string>{"HideInteractionHint"});
}

// The floor type is compared letter for letter, so "tile" does not satisfy an item that needs
// "Tile", while the chair stands on wood without trouble. Each case has its own world, so only the
// floor under test can be hit.
TEST_F(FurniturePreviewTest, FloorRequirementMustMatchExactly) {
    const struct {
        const char* item;
        const char* floor;
        bool valid;
    } cases[] = {{"bathtub", "Tile", true},
                 {"bathtub", "tile", false},
                 {"bathtub", "Wood", false},
                 {"chair", "Wood", true},
                 {"plain", "", true}};
    for (const auto& c : cases) {
        PreviewWorld local;
        local.Floor(c.floor, Room(1));
        auto* preview = local.Take<FurnitureItemPlacementTemplate>(c.item);
        preview->Tick(0.1f);
        EXPECT_EQ(preview->CanPlace(), c.valid) << c.item << " on " << c.floor;
    }
}

TEST_F(FurniturePreviewTest, TintFollowsValidityAndIsOnlyWrittenWhenItChanges) {
    world.Floor("Wood", Room(1));
    engine::SceneObject* object = world.runtime.CreateObject("ChairTemplate");
    auto* renderer = object->AddComponent<engine::MeshRenderer>();
    auto material = std::make_shared<engine::Material>();
    material->SetMainColor({0.2f, 0.4f, 0.6f, 1.0f});
    renderer->SetSharedMaterial(material);
    auto* preview = object->AddComponent<FurnitureItemPlacementTemplate>();
    preview->Bounds = {{0, 0.5f, 0}, {1, 1, 1}};
    preview->CenterShift = {0, 0.05f, 0};
    MaterialLink first;
    first.Renderer = engine::Handle<engine::MeshRenderer>(renderer);
    // The second link names the same renderer at index 1, where there is no material. Init must
    // report it once and carry on, so that the good slot is still tinted.
    MaterialLink second = first;
    second.Index = 1;
    preview->MaterialsToColor = {first, second};
    // The preview is built by hand here, so the test keeps the order itself: Init looks up the
    // materials, OnTakenFromPool resets the state, and SetItem comes last because the reset clears
    // the item.
    preview->Init();
    EXPECT_EQ(log.Errors("Missing material at index 1 on ChairTemplate"), 1);
    preview->OnTakenFromPool();
    preview->SetItem(&PreviewWorld::Item("chair"));
    const auto tinted = [&] { return renderer->Materials()[0]->GetMainColor(); };
    // Red before any ray has run: a preview is invalid until a ray proves otherwise. The colour
    // goes to the renderer's own copy, so the shared material keeps its blue and other users of it
    // are not tinted.
    EXPECT_EQ(tinted(), PlacementPreview::kInvalidColor);
    EXPECT_EQ(material->GetMainColor(), engine::Color(0.2f, 0.4f, 0.6f, 1.0f)) << "shared kept";

    preview->Tick(0.1f);
    EXPECT_EQ(tinted(), engine::Color(0.2f, 0.4f, 0.6f, 1.0f));
    // The count is taken after the change to valid; a second ray with the same result must add
    // nothing, since hints are sent when validity changes and not on every ray.
    const std::size_t hints = journal.hints.size();
    preview->Tick(0.1f);
    EXPECT_EQ(journal.hints.size(), hints) << "same validity: no new hint";
    world.Box("Crate", {0.6f, 0.5f, 0}, {0.5f, 1, 0.5f});
    preview->Tick(0.1f);
    EXPECT_EQ(tinted(), PlacementPreview::kInvalidColor);
    EXPECT_EQ(journal.LastHint(), "HideInteractionHint");
}

// ---- placing and paying ----

TEST_F(FurniturePreviewTest, PlacingChargesAnnouncesAndLogs) {
    world.Floor("Wood", Room(3));
    world.AimDown(1.0f, 1.0f);
    auto* preview = Take("chair");
    Ray(preview);
    // Hides what taking and aiming may have recorded, so the list below holds only what Confirm
    // announces, in order: the item first, then the room it was placed in.
    journal.entries.clear();
    ASSERT_TRUE(preview->Confirm());
    EXPECT_EQ(PreviewWorld::Money(), 920);
    const auto placed = world.All<StandInPlacedItem>();
    // An ASSERT, because the lines below index the first element and would read past an empty
    // list.
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]->Main, &PreviewWorld::Item("chair"));
    EXPECT_FALSE(placed[0]->IsFree);
    EXPECT_EQ(placed[0]->ParentRoom, Room(3));
    EXPECT_NEAR(placed[0]->GetTransform().Position().x, 1.0f, 1e-4f);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"Placed", "ItemPlacedInRoom room_3"}));
    EXPECT_EQ(world.analytics->events, std::vector<std::string>{"PlaceItem item_name=chair"});
    // The new item now fills the box: the next ray is red.
    Ray(preview);
    EXPECT_FALSE(preview->CanPlace());
}

struct PayCase {
    const char* name;
    int money;
    bool atWork;
    // Copies of the chair that the job still supplies. At 0 the world's map gets no entry at all,
    // so a missing name must count as none supplied.
    int suppliedCopies;
    int moneyAfter;
    bool placed;
    // The flag expected on the placed item: true when the job supplied it, not whenever the
    // placing happens at work.
    bool free;
    // Only a placing that was paid for outside work is logged; at work even a bought item is left
    // out.
    bool logged;
};

class PreviewPaying : public ::testing::TestWithParam<PayCase> {};

// The floor is free in each case, so the hint shows a price even when the player cannot pay it.
// Money is checked in Confirm, which must then return false and leave wallet, world and log as
// they were.
TEST_P(PreviewPaying, ChargesOnlyWhatWasPlaced) {
    const PayCase& c = GetParam();
    LogCapture log{engine::LogSeverity::Error};
    PreviewWorld world(c.money);
    world.work.atWork = c.atWork;
    if (c.suppliedCopies > 0) {
        world.work.supplied["chair"] = c.suppliedCopies;
    }
    world.Floor("Wood", Room(1));
    auto* preview = world.Take<FurnitureItemPlacementTemplate>("chair");
    Journal journal;
    preview->Tick(0.1f);
    EXPECT_EQ(journal.LastHint(),
              c.suppliedCopies > 0 ? "ShowInteractionHint 0$" : "ShowInteractionHint 80$");
    EXPECT_EQ(preview->Confirm(), c.placed);
    EXPECT_EQ(PreviewWorld::Money(), c.moneyAfter);
    const auto placed = world.All<StandInPlacedItem>();
    ASSERT_EQ(placed.size(), c.placed ? 1u : 0u);
    if (c.placed) {
        EXPECT_EQ(placed[0]->IsFree, c.free);
    }
    EXPECT_EQ(world.analytics->events.size(), c.logged ? 1u : 0u);
}

// 80 and 79 sit on either side of the price: exactly enough buys the chair and leaves 0, one less
// buys nothing. At work without a supplied copy the price is charged as usual, so 1000 becomes
// 920.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewPaying,
    ::testing::Values(PayCase{"Bought", 1000, false, 0, 920, true, false, true},
                      PayCase{"ExactMoney", 80, false, 0, 0, true, false, true},
                      PayCase{"ShortOfMoney", 79, false, 0, 79, false, false, false},
                      PayCase{"SuppliedByTheJob", 1000, true, 1, 1000, true, true, false},
                      PayCase{"BoughtAtWork", 1000, true, 0, 920, true, false, false},
                      PayCase{"ShortOfMoneyAtWork", 10, true, 0, 10, false, false, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The quest counts a supplied item as it is announced.
class CountingQuest : public engine::Trackable, public IGameEventListener {
public:
    explicit CountingQuest(TestWork& work) : m_work(work) {
        GameEventsManager::Instance().Subscribe(GameEventChannel::FurnitureUpdateEvents, this);
    }
    ~CountingQuest() override {
        GameEventsManager::Instance().Unsubscribe(GameEventChannel::FurnitureUpdateEvents, this);
    }
    // Any message on the furniture channel uses up one copy of each supplied item, and the count
    // stops at 0. This happens while Confirm is still running, so the supply can change in the
    // middle of a placement.
    void OnGameEvent(const GameEventMessage&) override {
        for (auto& [name, copies] : m_work.supplied) {
            copies = copies > 0 ? copies - 1 : 0;
        }
    }

private:
    TestWork& m_work;
};

// The only copy is used up by the announcement inside the first Confirm. That chair must still be
// free, so whether it is supplied has to be settled before the announcement, while the next hint
// must already show the full price.
TEST_F(FurniturePreviewTest, AfterTheLastSuppliedCopyTheFullPriceShowsAgain) {
    world.work.atWork = true;
    world.work.supplied["chair"] = 1;
    CountingQuest quest(world.work);
    world.Floor("Wood", Room(1));
    auto* preview = Take("chair");
    Ray(preview);
    EXPECT_EQ(journal.LastHint(), "ShowInteractionHint 0$");
    ASSERT_TRUE(preview->Confirm());
    EXPECT_EQ(PreviewWorld::Money(), 1000);
    EXPECT_FALSE(preview->SuppliedByJob());
    // Aims at another spot, because the chair just placed fills the first one and would make the
    // ray red.
    world.AimDown(3, 3);
    Ray(preview);
    EXPECT_EQ(journal.LastHint(), "ShowInteractionHint 80$") << "the placement re-shows the hint";
    ASSERT_TRUE(preview->Confirm());
    EXPECT_EQ(PreviewWorld::Money(), 920);
    EXPECT_TRUE(world.analytics->events.empty()) << "nothing is logged at work";
}

// The spot itself is valid, so CanPlace is true and the failure comes only when the placed object
// is to be made. Confirm must find that out before it takes money, announces or logs; the error
// names the item.
TEST_F(FurniturePreviewTest, AResourceWithoutAPlacedItemChargesNothing) {
    world.Floor("Wood", Room(1));
    for (const char* item : {"broken", "plain"}) {
        auto* preview = Take(item);
        Ray(preview);
        ASSERT_TRUE(preview->CanPlace()) << item;
        EXPECT_FALSE(preview->Confirm()) << item;
        EXPECT_EQ(PreviewWorld::Money(), 1000) << item;
        EXPECT_TRUE(log.ContainsError(std::string("Can't place ") + item)) << item;
        EXPECT_TRUE(world.analytics->events.empty());
    }
    world.runtime.Step(0.0f);
    EXPECT_TRUE(world.All<StandInPlacedItem>().empty());
    EXPECT_TRUE(journal.entries.empty());
}

TEST_F(FurniturePreviewTest, AMoveEndsAtTheNewPoseForFreeWithEmptyHands) {
    world.Floor("Wood", Room(1));
    engine::SceneObject* object = world.runtime.CreateObject("PlacedChair");
    object->GetTransform().SetPosition({5, 0, 5});
    object->GetTransform().SetEulerAngles({0, 90, 0});
    auto* chair = object->AddComponent<StandInPlacedItem>();
    chair->Main = &PreviewWorld::Item("chair");
    // Room 2 differs from the floor's room 1, so the check after the move shows that the item was
    // handed to the new room.
    chair->ParentRoom = Room(2);
    // The preview holds another item on purpose: BeginMove must replace it with the item being
    // moved and take over that item's yaw, here 90.
    auto* preview = Take("plain");
    preview->BeginMove(*chair);
    EXPECT_EQ(&preview->Item(), &PreviewWorld::Item("chair"));
    EXPECT_NEAR(preview->Yaw(), 90.0f, 1e-3f);
    journal.hints.clear();
    world.AimDown(1, 1);
    Ray(preview);
    ASSERT_TRUE(preview->CanPlace());
    EXPECT_TRUE(journal.hints.empty()) << "no price while moving";
    journal.entries.clear();
    ASSERT_TRUE(preview->Confirm());
    // The existing object gets the new pose once. No money is taken, and its Init count stays 0,
    // so a move neither creates an item nor starts this one again.
    ASSERT_EQ(chair->MovedTo.size(), 1u);
    EXPECT_NEAR(chair->MovedTo[0].x, 1.0f, 1e-4f);
    EXPECT_NEAR(chair->GetTransform().EulerAngles().y, 90.0f, 1e-2f);
    EXPECT_EQ(chair->ParentRoom, Room(1));
    EXPECT_EQ(journal.entries, std::vector<std::string>{"SelectEmptyHands"});
    EXPECT_EQ(PreviewWorld::Money(), 1000);
    EXPECT_EQ(chair->Inits, 0);
}

// The update types a real furniture item announced, with the item.
class FurnitureUpdates : public engine::Trackable, public IGameEventListener {
public:
    FurnitureUpdates() {
        GameEventsManager::Instance().Subscribe(GameEventChannel::FurnitureUpdateEvents, this);
    }
    void OnGameEvent(const GameEventMessage& message) override {
        // Messages of other types on this channel give null and are skipped, so the list holds
        // just the typed updates, each with its item.
        if (const auto* update = dynamic_cast<const FurnitureUpdateMessage*>(&message)) {
            heard.emplace_back(update->FurnitureController, update->UpdateType);
        }
    }
    std::vector<std::pair<FurnitureItemPlacedController*, FurnitureUpdateType>> heard;
};

// A real furniture item placed by the preview into the room of the floor under it, then moved
// by the same preview onto another room's floor.
TEST_F(FurniturePreviewTest, PlacesARealItemInARealRoomAndMovesItToAnother) {
    RoomController* kitchen = MakeRoom(world.runtime, "kitchen");
    RoomController* hall = MakeRoom(world.runtime, "hall");
    world.Floor("Wood", kitchen);
    // A second floor from x = 30 to 50 with its top at height 0. Being far from the kitchen floor,
    // it makes an aim at x = 41 hit the hall alone.
    engine::SceneObject* hallFloor = world.Box("HallFloor", {40, -0.1f, 0}, {20, 0.2f, 20}, 9);
    auto* hallPiece = hallFloor->AddComponent<FloorController>();
    hallPiece->FloorType = "Wood";
    // The floor piece hands its room to whatever is placed on it, so it must be bound before the
    // ray that picks it.
    hallPiece->Bind(hall);
    FurnitureUpdates updates;
    world.AimDown(1, 1);
    auto* preview = Take("armchair");
    Ray(preview);
    journal.entries.clear();
    ASSERT_TRUE(preview->Confirm());
    const auto placed = world.All<FurnitureItemPlacedController>();
    ASSERT_EQ(placed.size(), 1u);
    FurnitureItemPlacedController* chair = placed[0];
    EXPECT_EQ(&chair->MainItem(), &PreviewWorld::Item("armchair"));
    EXPECT_EQ(chair->ParentRoomController(), kitchen);
    EXPECT_EQ(chair->SupportRoom(), kitchen);
    EXPECT_EQ(chair->ParentRoomId(), "kitchen");
    EXPECT_NEAR(chair->GetTransform().Position().x, 1.0f, 1e-4f);
    // The typed furniture update comes before the room's announcement. Listeners that react to the
    // update therefore run before those that wait for the room.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"typed", "ItemPlacedInRoom kitchen"}));
    ASSERT_EQ(updates.heard.size(), 1u);
    EXPECT_EQ(updates.heard[0].first, chair);
    EXPECT_EQ(updates.heard[0].second, FurnitureUpdateType::Placed);
    EXPECT_EQ(PreviewWorld::Money(), 920);

    preview->BeginMove(*chair);
    world.AimDown(41, 1);
    Ray(preview);
    ASSERT_TRUE(preview->CanPlace());
    journal.entries.clear();
    updates.heard.clear();
    ASSERT_TRUE(preview->Confirm());
    EXPECT_EQ(chair->ParentRoomController(), hall);
    EXPECT_EQ(chair->ParentRoomId(), "hall");
    EXPECT_NEAR(chair->GetTransform().Position().x, 41.0f, 1e-4f);
    // The old room hears of the item leaving before the new room hears of it arriving, then the
    // typed Moved update follows, and the hands are emptied last.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"ItemMovedToOtherRoom kitchen",
                                                         "ItemMovedToCurrentRoom hall", "typed",
                                                         "SelectEmptyHands"}));
    ASSERT_EQ(updates.heard.size(), 1u);
    EXPECT_EQ(updates.heard[0].first, chair);
    EXPECT_EQ(updates.heard[0].second, FurnitureUpdateType::Moved);
    EXPECT_EQ(PreviewWorld::Money(), 920) << "a move is free";
    EXPECT_EQ(world.All<FurnitureItemPlacedController>().size(), 1u);
}

// The moved item is destroyed between BeginMove and Confirm. The preview must notice this and do
// nothing; falling back to an ordinary placement would sell the player a new chair in the middle
// of a move.
TEST_F(FurniturePreviewTest, AMoveWhoseItemWentAwayDoesNothing) {
    world.Floor("Wood", Room(1));
    auto* chair = world.runtime.CreateObject("PlacedChair")->AddComponent<StandInPlacedItem>();
    auto* preview = Take("chair");
    preview->BeginMove(*chair);
    world.runtime.Destroy(&chair->Object());
    world.runtime.Step(0.0f);
    Ray(preview);
    EXPECT_FALSE(preview->Confirm());
    EXPECT_TRUE(world.All<StandInPlacedItem>().empty());
    EXPECT_EQ(PreviewWorld::Money(), 1000);
}

TEST_F(FurniturePreviewTest, ThePoolHandsItBackResetAndReadsTheWorkAgain) {
    world.Floor("Wood", Room(1));
    auto* preview = Take("chair");
    auto* chair = world.runtime.CreateObject("Placed")->AddComponent<StandInPlacedItem>();
    chair->Main = &PreviewWorld::Item("chair");
    // A yaw of 45 and a valid ray give the preview state that differs from its defaults, so the
    // checks after the pool show a real reset.
    chair->GetTransform().SetEulerAngles({0, 45, 0});
    preview->BeginMove(*chair);
    Ray(preview);
    ASSERT_TRUE(preview->CanPlace());
    // Whether the player is at work is read when the preview is taken and kept until the next
    // taking. Changing it now must have no effect on the held preview.
    world.work.atWork = true;
    EXPECT_FALSE(preview->AtWork()) << "read when taken, not while held";

    ObjectPoolController pool(world.runtime);
    pool.Return("chair_template", preview, true);
    EXPECT_FALSE(preview->Object().ActiveSelf());
    // The pool gives back the same object, now without item, move, yaw or validity. A new SetItem
    // is needed before it can place anything, and the move that was under way is dropped, not
    // carried out.
    ASSERT_EQ(pool.Take("chair_template"), preview);
    EXPECT_FALSE(preview->CanPlace());
    EXPECT_FALSE(preview->IsMoving());
    EXPECT_EQ(preview->Yaw(), 0.0f);
    EXPECT_TRUE(preview->Item().IsNull());
    EXPECT_TRUE(preview->AtWork());
    EXPECT_FALSE(preview->Confirm());
    EXPECT_TRUE(chair->MovedTo.empty());
}

// ---- ceiling, wall, surface, backyard ----

TEST(CeilingPreviewTest, PlacesOnACeilingAndFallsToTheCeilingAboveElsewhere) {
    PreviewWorld world;
    engine::SceneObject* ceiling = world.Box("Ceiling", {0, 2.9f, 0}, {10, 0.2f, 10});
    ceiling->AddComponent<CeilingController>()->Bind(Room(4));
    // Looks straight up from height 1 at a ceiling whose underside is at 2.8. The x of 0.333 is
    // cut to 0.3, so ceilings use the same 0.05 grid as floors.
    world.ray.ray = engine::Ray({0.333f, 1.0f, 0.0f}, {0, 1, 0});
    auto* preview =
        world.Take<CeilingItemPlacementTemplate>("lamp", {{0, -0.3f, 0}, {0.4f, 0.4f, 0.4f}});
    preview->CeilingHeights = {2.8f, 5.8f};
    preview->Tick(0.1f);
    ASSERT_TRUE(preview->CanPlace());
    EXPECT_NEAR(preview->GetTransform().Position().x, 0.3f, 1e-4f);
    ASSERT_TRUE(preview->Confirm());
    EXPECT_EQ(PreviewWorld::Money(), 999);
    ASSERT_EQ(world.All<StandInPlacedItem>().size(), 1u);
    EXPECT_EQ(world.All<StandInPlacedItem>()[0]->ParentRoom, Room(4));

    // The beam's underside at 1.4 is hit first and is no ceiling, so the preview turns red and
    // rises to the nearest listed height above the hit, 2.8, instead of hanging on the beam.
    world.Box("Beam", {6, 1.5f, 0}, {1, 0.2f, 1});
    world.ray.ray = engine::Ray({6, 1.0f, 0}, {0, 1, 0});
    preview->Tick(0.1f);
    EXPECT_FALSE(preview->CanPlace());
    EXPECT_NEAR(preview->GetTransform().Position().y, 2.8f, 1e-4f);
}

class WallPreviewTest : public ::testing::Test {
protected:
    // The wall's near face is at x = 4.9, and the ray meets it at height 1.5 and z = 0.5. The
    // shelf's bounds are centred 0.15 in front of its origin, on the room's side of the wall, so
    // the wall it hangs on does not block it.
    WallPreviewTest() {
        engine::SceneObject* wall = world.Box("Wall", {5, 1.5f, 0}, {0.2f, 3, 10});
        wall->AddComponent<WallController>()->Bind(Room(5));
        world.Floor("Wood", Room(5));
        preview = world.Take<WallFurnitureItemPlacementTemplate>(
            "shelf", {{0, 0, 0.15f}, {0.5f, 0.5f, 0.2f}});
        world.ray.ray = engine::Ray({2, 1.5f, 0.5f}, {1, 0, 0});
    }
    PreviewWorld world;
    WallFurnitureItemPlacementTemplate* preview = nullptr;
};

TEST_F(WallPreviewTest, FacesOutOfTheWallAndTurnsAboutThatFacing) {
    // The step is made before the ray, since a wall preview applies its yaw only when a ray runs.
    // The forward axis then points out of the wall, along -x, and the 90 degrees appear as a roll
    // that tips the up axis.
    preview->RotateStep(true);
    preview->Tick(0.1f);
    ASSERT_TRUE(preview->CanPlace());
    const engine::Transform& transform = preview->GetTransform();
    EXPECT_NEAR(transform.Position().x, 4.9f, 0.01f);
    EXPECT_NEAR(transform.Position().z, 0.5f, 1e-4f) << "no snapping on walls";
    EXPECT_NEAR(Vector3::Distance(transform.Forward(), {-1, 0, 0}), 0.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle(transform.Up(), Vector3::Up()), 90.0f, 1e-2f);
    ASSERT_TRUE(preview->Confirm());
    EXPECT_EQ(PreviewWorld::Money(), 920);
    EXPECT_EQ(world.All<StandInPlacedItem>()[0]->ParentRoom, Room(5));
}

// Aimed at the floor, the preview has no wall to face. It must stay upright rather than take the
// floor's normal as its facing, and Confirm must refuse.
TEST_F(WallPreviewTest, AFloorIsRedAndKeepsWorldUp) {
    world.ray.ray = engine::Ray({1, 3, 1}, {0, -1, 0});
    preview->Tick(0.1f);
    EXPECT_FALSE(preview->CanPlace());
    EXPECT_NEAR(Vector3::Distance(preview->GetTransform().Up(), Vector3::Up()), 0.0f, 1e-4f);
    EXPECT_FALSE(preview->Confirm());
    EXPECT_EQ(PreviewWorld::Money(), 1000);
}

// Rolls of 90 and 270 tip the up axis equally far, so an unsigned angle could not tell them apart.
// BeginMove has to recover the direction as well, or a moved shelf would flip over.
TEST_F(WallPreviewTest, AMovedItemKeepsItsSignedRoll) {
    for (const float roll : {0.0f, 90.0f, 180.0f, 270.0f}) {
        engine::SceneObject* object = world.runtime.CreateObject("Shelf");
        object->GetTransform().SetRotation(engine::Quaternion::AngleAxis(roll, {-1, 0, 0}) *
                                           engine::Quaternion::LookRotation({-1, 0, 0}));
        auto* shelf = object->AddComponent<StandInPlacedItem>();
        shelf->Main = &PreviewWorld::Item("shelf");
        preview->BeginMove(*shelf);
        // The added 0.01 protects the case of roll 0: a yaw read back as 359.999 becomes 360.009
        // and wraps to 0.009, close to the expected 0.01, where it would otherwise seem a whole
        // turn away.
        EXPECT_NEAR(std::fmod(preview->Yaw() + 0.01f, 360.0f), roll + 0.01f, 0.05f) << roll;
    }
}

class SurfacePreviewTest : public ::testing::Test {
protected:
    SurfacePreviewTest() {
        world.Floor("Wood", Room(1));
        engine::SceneObject* table = world.Box("Table", {3, 0.4f, 0}, {1, 0.8f, 1});
        auto* standIn = table->AddComponent<StandInPlacedItem>();
        standIn->Kind = PlacedItemKind::Furniture;
        standIn->ParentRoom = Room(6);
        engine::SceneObject* tableTopLink = world.Box("Tray", {-3, 0.4f, 0}, {1, 0.8f, 1});
        // The tray is no placed item itself; its link leads to the table, so a hit on the tray
        // must be treated as a hit on the table.
        tableTopLink->AddComponent<InteractiveObjectLink>()->SetReferenceObject(table);
        preview = world.Take<SurfacePlacingItemPlacementTemplate>(
            "vase", {{0, 0.2f, 0}, {0.2f, 0.3f, 0.2f}});
    }
    PreviewWorld world;
    Journal journal;
    SurfacePlacingItemPlacementTemplate* preview = nullptr;
};

// The two flags act separately: clearing one closes that target and leaves the other open.
// Furniture counts whether it is hit directly or through a link, and each case has its own world,
// so nothing placed or flagged earlier can affect it.
TEST_F(SurfacePreviewTest, TargetsFollowTheTemplatesFlags) {
    const struct {
        const char* name;
        bool onFloor, onFurniture;
        float x;
        bool valid;
    } cases[] = {{"floor", true, true, 0, true},
                 {"furniture only, on the floor", false, true, 0, false},
                 {"furniture only, on a table", false, true, 3, true},
                 {"furniture only, through a link", false, true, -3, true},
                 {"floor only, on a table", true, false, 3, false}};
    for (const auto& c : cases) {
        PreviewWorld local;
        local.Floor("Wood", Room(1));
        engine::SceneObject* table = local.Box("Table", {3, 0.4f, 0}, {1, 0.8f, 1});
        table->AddComponent<StandInPlacedItem>()->ParentRoom = Room(6);
        local.Box("Tray", {-3, 0.4f, 0}, {1, 0.8f, 1})
            ->AddComponent<InteractiveObjectLink>()
            ->SetReferenceObject(table);
        auto* surface = local.Take<SurfacePlacingItemPlacementTemplate>(
            "vase", {{0, 0.2f, 0}, {0.2f, 0.3f, 0.2f}});
        surface->PlaceOnFloor = c.onFloor;
        surface->PlaceOnFurniture = c.onFurniture;
        local.AimDown(c.x, 0);
        surface->Tick(0.1f);
        EXPECT_EQ(surface->CanPlace(), c.valid) << c.name;
    }
}

TEST_F(SurfacePreviewTest, AnItemOnATableBelongsToTheTablesRoomAndIsPlacedBeforeInit) {
    preview->PlaceOnFloor = false;
    world.AimDown(3, 0);
    preview->Tick(0.1f);
    ASSERT_TRUE(preview->CanPlace());
    journal.entries.clear();
    ASSERT_TRUE(preview->Confirm());
    StandInPlacedItem* vase = nullptr;
    for (StandInPlacedItem* item : world.All<StandInPlacedItem>()) {
        if (item->Inits == 1) {
            vase = item;
        }
    }
    ASSERT_NE(vase, nullptr);
    // The room comes from the table, room 6, although the floor underneath belongs to room 1. The
    // height seen during Init is already the table top's 0.8, so the pose must be set before Init
    // runs.
    EXPECT_EQ(vase->ParentRoom, Room(6));
    EXPECT_NEAR(vase->PositionAtInit.y, 0.8f, 0.01f) << "pose before Init";
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"Placed", "ItemPlacedInRoom room_6"}));
    EXPECT_EQ(PreviewWorld::Money(), 1000) << "a price of 0";
}

// A tilt of 5 degrees is already enough to refuse a surface item. The ramp is also neither floor
// nor furniture.
TEST_F(SurfacePreviewTest, ATiltedFaceIsRed) {
    engine::SceneObject* ramp = world.Box("Ramp", {0, 0.5f, 5}, {2, 0.2f, 2});
    ramp->GetTransform().SetEulerAngles({5, 0, 0});
    world.AimDown(0, 5);
    preview->Tick(0.1f);
    EXPECT_FALSE(preview->CanPlace());
}

class BackyardPreviewTest : public ::testing::Test {
protected:
    // Makes a slab 4 metres wide, tilted about z and marked as ground. x sets it apart from other
    // slabs, so that one test can aim at several slopes.
    engine::SceneObject* Ground(float tilt, float x) {
        engine::SceneObject* ground = world.Box("Ground", {x, -0.1f, 0}, {4, 0.2f, 4});
        ground->GetTransform().SetEulerAngles({0, 0, tilt});
        ground->AddComponent<GroundMarker>();
        return ground;
    }
    PreviewWorld world;
};

// On the 4 degree slab the preview leans with the ground; on the 6 degree one it is refused and
// stands upright again, so the lean of the last good slope must not remain.
TEST_F(BackyardPreviewTest, SlopesBelowFiveDegreesAreFollowed) {
    Ground(4.0f, 0);
    Ground(6.0f, 10);
    auto* preview =
        world.Take<BackyardItemPlacementTemplate>("bench", {{0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}});
    preview->Tick(0.1f);
    ASSERT_TRUE(preview->CanPlace());
    EXPECT_NEAR(Vector3::Angle(preview->GetTransform().Up(), Vector3::Up()), 4.0f, 0.05f);
    world.AimDown(10, 0);
    preview->Tick(0.1f);
    EXPECT_FALSE(preview->CanPlace());
    EXPECT_NEAR(Vector3::Angle(preview->GetTransform().Up(), Vector3::Up()), 0.0f, 0.01f);
    ASSERT_FALSE(preview->Confirm());
    EXPECT_EQ(PreviewWorld::Money(), 1000);
}

TEST_F(BackyardPreviewTest, GroundItemsTakeOnlyItemsAllowedOnThemWhateverWasLookedAtBefore) {
    engine::SceneObject* deck = world.Box("Deck", {0, 0.05f, 0}, {4, 0.1f, 4});
    auto* deckItem = deck->AddComponent<StandInPlacedItem>();
    deckItem->Kind = PlacedItemKind::Backyard;
    deckItem->Ground = true;
    auto* preview =
        world.Take<BackyardItemPlacementTemplate>("bench", {{0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}});
    preview->Tick(0.1f);
    EXPECT_FALSE(preview->CanPlace()) << "the bench may not stand on ground items";
    // Neither the aim nor the deck changes here, only the item. An answer remembered for the deck
    // would be wrong for the gnome, so setting an item must make the preview ask again.
    preview->SetItem(&PreviewWorld::Item("gnome"));
    preview->Tick(0.1f);
    EXPECT_TRUE(preview->CanPlace()) << "the same deck, asked again for the new item";
    ASSERT_TRUE(preview->Confirm());
    EXPECT_EQ(PreviewWorld::Money(), 992);
}

TEST_F(BackyardPreviewTest, TheHousesGroundItemsCarryOtherItems) {
    const struct {
        const char* item;
        bool ground;
    } decks[] = {{"deck", true}, {"bench", false}};
    for (const auto& deck : decks) {
        PreviewWorld local;
        engine::SceneObject* object = local.Box("Deck", {0, 0.05f, 0}, {4, 0.1f, 4});
        object->AddComponent<BackyardItemPlacedController>()->Init(PreviewWorld::Item(deck.item),
                                                                   false);
        auto* preview =
            local.Take<BackyardItemPlacementTemplate>("gnome", {{0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}});
        preview->Tick(0.1f);
        EXPECT_EQ(preview->CanPlace(), deck.ground) << deck.item;
    }
}

// ---- doors and windows ----

class DoorPreviewTest : public ::testing::Test {
protected:
    DoorPreviewTest() {
        engine::SceneObject* object = world.Box("DoorSlot", {0, 1, 4}, {1, 2, 0.2f});
        // Turned by 180 to face the player at the origin. The preview must take over this yaw,
        // which would go unnoticed if the slot had none.
        object->GetTransform().SetEulerAngles({0, 180, 0});
        slot = object->AddComponent<InteriorPlacer>();
        slot->PlacerType = "single_door";
        slot->Reset();
        world.Floor("Wood", Room(1));
        world.ray.ray = engine::Ray({0, 1, 0}, {0, 0, 1});
        preview = world.Take<InteriorPlacerItemPlacementTemplate>("door");
        // Sent after the slot exists, so that the slot can hear it; a message sent earlier would
        // have had no slot of this kind to switch on.
        HoldPlacer("single_door");
    }
    // The held door or window switches on the slots of its kind.
    static void HoldPlacer(const std::string& type) {
        // Sends the kind as the message's value under the selected-mode name, in place of the part
        // of the game that holds the item.
        GameEventsManager::Instance().Dispatch(
            GameEventChannel::InteriorPlacerUpdateEvents,
            GameEventMessage(GameEventChannel::InteriorPlacerUpdateEvents, "selected_placer_mode",
                             type));
    }
    LogCapture quiet{engine::LogSeverity::Error};
    PreviewWorld world;
    Journal journal;
    InteriorPlacer* slot = nullptr;
    InteriorPlacerItemPlacementTemplate* preview = nullptr;
};

TEST_F(DoorPreviewTest, AFreeSlotOfItsKindIsPaidOnceTheDoorStands) {
    // The ray finds the slot and the preview takes the slot's own position and yaw, without the
    // grid. The price of 176 shown in the hint is what leaves the wallet: 1000 - 176 = 824.
    preview->Tick(0.1f);
    ASSERT_EQ(preview->TargetPlacer(), slot);
    EXPECT_NEAR(preview->GetTransform().Position().z, 4.0f, 1e-4f);
    EXPECT_NEAR(preview->GetTransform().EulerAngles().y, 180.0f, 1e-2f);
    EXPECT_EQ(journal.LastHint(), "ShowInteractionHint 176$");
    preview->Confirm();
    EXPECT_EQ(slot->PlacedItem().Name(), "door");
    EXPECT_FALSE(slot->PlacedController()->ForWork());
    EXPECT_EQ(PreviewWorld::Money(), 824);
    EXPECT_EQ(world.analytics->events, std::vector<std::string>{"PlaceItem item_name=door"});
    InteriorPlacerItemPlacedController* door = slot->PlacedController();
    preview->Confirm();  // Before the next ray: the slot is full now.
    EXPECT_EQ(slot->PlacedController(), door);
    EXPECT_EQ(PreviewWorld::Money(), 824);
    EXPECT_EQ(world.analytics->events.size(), 1u);
}

TEST_F(DoorPreviewTest, NothingIsChargedWhenNothingIsPlaced) {
    // Three different reasons for a refusal: 100 is less than the price of 176, the placed object
    // cannot be made, and a window does not fit a door slot. The cases share one slot, which works
    // because none of them may fill it.
    struct {
        const char* name;
        int money;
        const char* item;
    } cases[] = {{"short of money", 100, "door"},
                 {"its resource object can't be made", 1000, "broken_door"},
                 {"a window at a door slot", 1000, "window"}};
    for (const auto& c : cases) {
        MoneyWallet::Instance().SetEarned(c.money, 0);
        preview->SetItem(&PreviewWorld::Item(c.item));
        preview->Tick(0.1f);
        preview->Confirm();
        EXPECT_TRUE(slot->IsEmpty()) << c.name;
        EXPECT_EQ(PreviewWorld::Money(), c.money) << c.name;
    }
    EXPECT_TRUE(world.analytics->events.empty());
}

// Away from a slot the door snaps to the grid like furniture and stands at the floor height plus
// 1. Unlike furniture it sends a hint on each ray, so one from setting the item and two from the
// rays make three.
TEST_F(DoorPreviewTest, ElsewhereItStandsAMetreAboveTheFloorAndHidesTheHint) {
    world.ray.ray = engine::Ray({1.234f, 3, 1.234f}, {0, -1, 0});
    preview->FloorHeights = {0.0f};
    preview->Tick(0.1f);
    EXPECT_EQ(preview->TargetPlacer(), nullptr);
    const Vector3 position = preview->GetTransform().Position();
    EXPECT_NEAR(position.x, 1.2f, 1e-4f);
    EXPECT_NEAR(position.y, 1.0f, 1e-4f);
    EXPECT_EQ(journal.LastHint(), "HideInteractionHint");
    preview->Tick(0.1f);
    EXPECT_EQ(journal.hints.size(), 3u) << "item set, then a hint on every ray";
}

TEST_F(DoorPreviewTest, ASuppliedDoorIsFreeAndForWork) {
    world.work.atWork = true;
    world.work.supplied["door"] = 1;
    // The fixture took the preview before the work was set up, so it has to be taken again to read
    // it. Taking also clears the item, which is why SetItem follows.
    preview->OnTakenFromPool();
    preview->SetItem(&PreviewWorld::Item("door"));
    preview->Tick(0.1f);
    EXPECT_EQ(journal.LastHint(), "ShowInteractionHint 0$");
    preview->Confirm();
    EXPECT_EQ(slot->PlacedItem().Name(), "door");
    EXPECT_TRUE(slot->PlacedController()->ForWork());
    EXPECT_EQ(PreviewWorld::Money(), 1000);
    EXPECT_TRUE(world.analytics->events.empty());
}

// ---- every kind: place, rotate, move ----

struct KindCase {
    const char* name;
    // Builds the kind's target (its room is Room(1)) and takes the preview; spot 0 or 1 aims at
    // one of two free places on it.
    PlacementPreview* (*make)(PreviewWorld& world);
    // The two spots must lie far enough apart that an item standing on spot 0 leaves spot 1 free.
    void (*aim)(PreviewWorld& world, int spot);
    const char* item;
    int price;
    // False for the wall and backyard kinds, whose rotation also depends on the surface that the
    // next ray hits.
    bool turnsAtOnce;
    // Journal entries expected from the first Confirm and, in the next field, from the one that
    // ends a move. Both lists are compared whole, so an extra entry or another order fails the
    // test.
    std::vector<std::string> placed;
    std::vector<std::string> moved;
};

PlacementPreview* MakeFurniture(PreviewWorld& world) {
    world.Floor("Wood", Room(1));
    return world.Take<FurnitureItemPlacementTemplate>("chair");
}
PlacementPreview* MakeCeiling(PreviewWorld& world) {
    world.Box("Ceiling", {0, 2.9f, 0}, {20, 0.2f, 20})
        ->AddComponent<CeilingController>()
        ->Bind(Room(1));
    return world.Take<CeilingItemPlacementTemplate>("lamp", {{0, -0.3f, 0}, {0.4f, 0.4f, 0.4f}});
}
PlacementPreview* MakeWall(PreviewWorld& world) {
    world.Box("Wall", {5, 1.5f, 0}, {0.2f, 3, 20})->AddComponent<WallController>()->Bind(Room(1));
    return world.Take<WallFurnitureItemPlacementTemplate>("shelf",
                                                          {{0, 0, 0.15f}, {0.5f, 0.5f, 0.2f}});
}
PlacementPreview* MakeSurface(PreviewWorld& world) {
    world.Floor("Wood", Room(1));
    return world.Take<SurfacePlacingItemPlacementTemplate>("vase",
                                                           {{0, 0.2f, 0}, {0.2f, 0.3f, 0.2f}});
}
// Ground has no room to hand on, which is why the backyard case expects no room announcement.
PlacementPreview* MakeBackyard(PreviewWorld& world) {
    world.Box("Ground", {0, -0.1f, 0}, {20, 0.2f, 20})->AddComponent<GroundMarker>();
    return world.Take<BackyardItemPlacementTemplate>("gnome", {{0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}});
}
// Whole metres lie on the grid, so snapping leaves these points where they are.
void AimDownAt(PreviewWorld& world, int spot) {
    world.AimDown(spot == 0 ? 1.0f : -3.0f, spot == 0 ? 1.0f : 2.0f);
}
void AimUpAt(PreviewWorld& world, int spot) {
    world.ray.ray = engine::Ray({spot == 0 ? 1.0f : -3.0f, 1.0f, 1.0f}, {0, 1, 0});
}
void AimAtWall(PreviewWorld& world, int spot) {
    world.ray.ray = engine::Ray({2, 1.5f, spot == 0 ? 1.0f : -3.0f}, {1, 0, 0});
}

class EveryPreviewKind : public ::testing::TestWithParam<KindCase> {
protected:
    LogCapture quiet{engine::LogSeverity::Error};
    PreviewWorld world;
};

// Takes one kind from start to end: place and pay on spot 0, find that spot filled, turn, then
// move a second item to spot 1 without paying. The order matters, as later steps rely on the item
// placed first and on the wallet after its price.
TEST_P(EveryPreviewKind, PlacesPaysRotatesAndMoves) {
    const KindCase& c = GetParam();
    world.AddSounds();
    PlacementPreview* preview = c.make(world);
    c.aim(world, 0);
    // Made after the preview was taken, so hints sent while taking it are not recorded and the
    // last one comes from the ray.
    Journal journal;
    preview->Tick(0.1f);
    ASSERT_TRUE(preview->CanPlace());
    EXPECT_EQ(journal.LastHint(), "ShowInteractionHint " + std::to_string(c.price) + "$");
    ASSERT_TRUE(preview->Confirm());
    EXPECT_EQ(journal.entries, c.placed);
    EXPECT_EQ(PreviewWorld::Money(), 1000 - c.price);
    EXPECT_EQ(world.analytics->events,
              std::vector<std::string>{std::string("PlaceItem item_name=") + c.item});
    const auto placed = world.All<StandInPlacedItem>();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]->Main, &PreviewWorld::Item(c.item));
    // Compares the room only for kinds whose second entry announces one. The size test comes first
    // because the list is indexed right after it.
    if (c.placed.size() > 1 && c.placed[1].starts_with("ItemPlacedInRoom")) {
        EXPECT_EQ(placed[0]->ParentRoom, Room(1));
    }
    preview->Tick(0.1f);
    EXPECT_FALSE(preview->CanPlace()) << "the new item fills the spot";

    // From 0 the step gives 90 and the free turn adds 30, so 120 is expected. It stays below 180,
    // which matters for the wall, where the angle between two vectors cannot show more.
    preview->RotateStep(true);
    preview->RotateFree(30.0f);
    EXPECT_NEAR(preview->Yaw(), 120.0f, 1e-4f);
    const auto turned = [&] {
        const engine::Transform& transform = preview->GetTransform();
        // The wall item turns about its facing, the others about the vertical.
        return std::string(c.name) == "Wall" ? Vector3::Angle(transform.Up(), Vector3::Up())
                                             : transform.EulerAngles().y;
    };
    // Kinds that wait for the ray must still show 0 here and get one more ray. The aim is still at
    // the filled spot, so a red preview has to turn as well.
    if (!c.turnsAtOnce) {
        EXPECT_NEAR(turned(), 0.0f, 0.05f) << "turned by the next ray only";
        preview->Tick(0.1f);
    }
    EXPECT_NEAR(turned(), 120.0f, 0.05f);

    // The item to move is created by hand after the placed items were counted, and far from both
    // spots, so it cannot block the ray or the footprint.
    engine::SceneObject* object = world.runtime.CreateObject("Placed");
    object->GetTransform().SetPosition({-8, 0, -8});
    auto* item = object->AddComponent<StandInPlacedItem>();
    item->Main = &PreviewWorld::Item(c.item);
    preview->BeginMove(*item);
    c.aim(world, 1);
    journal.entries.clear();
    journal.hints.clear();
    preview->Tick(0.1f);
    ASSERT_TRUE(preview->CanPlace());
    EXPECT_TRUE(journal.hints.empty()) << "no price while moving";
    ASSERT_TRUE(preview->Confirm());
    EXPECT_EQ(journal.entries, c.moved);
    ASSERT_EQ(item->MovedTo.size(), 1u);
    // The item must end exactly where the preview stands, whatever snapping or surface the kind
    // uses, so the preview's own position is the reference.
    EXPECT_NEAR(Vector3::Distance(item->MovedTo[0], preview->GetTransform().Position()), 0.0f,
                1e-4f);
    EXPECT_EQ(PreviewWorld::Money(), 1000 - c.price) << "a move is free";
    EXPECT_EQ(world.analytics->events.size(), 1u);
}

// The kinds differ in their sounds: wall and surface items have no install sound, and a lamp has
// one when placed but not when moved. When a move ends, furniture empties the hands before its
// sound and backyard items do it after. The vase costs 0, yet its placing is logged and plays the
// money sound.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EveryPreviewKind,
    ::testing::Values(
        KindCase{"Furniture",
                 MakeFurniture,
                 AimDownAt,
                 "chair",
                 80,
                 true,
                 {"Placed", "ItemPlacedInRoom room_1", "sound install_furniture", "sound money"},
                 {"SelectEmptyHands", "sound install_furniture"}},
        KindCase{"Ceiling",
                 MakeCeiling,
                 AimUpAt,
                 "lamp",
                 1,
                 true,
                 {"Placed", "ItemPlacedInRoom room_1", "sound install_furniture", "sound money"},
                 {"SelectEmptyHands"}},
        KindCase{"Wall",
                 MakeWall,
                 AimAtWall,
                 "shelf",
                 80,
                 false,
                 {"Placed", "ItemPlacedInRoom room_1", "sound money"},
                 {"SelectEmptyHands"}},
        KindCase{"Surface",
                 MakeSurface,
                 AimDownAt,
                 "vase",
                 0,
                 true,
                 {"Placed", "ItemPlacedInRoom room_1", "sound money"},
                 {"SelectEmptyHands"}},
        KindCase{"Backyard",
                 MakeBackyard,
                 AimDownAt,
                 "gnome",
                 8,
                 false,
                 {"Placed", "sound install_furniture", "sound money"},
                 {"sound install_furniture", "SelectEmptyHands"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// ---- template resources ----

TEST(PreviewTemplateResource, FieldsGiveTheFootprintFlagsAndTintedSlots) {
    LogCapture quiet{engine::LogSeverity::Error};
    PreviewWorld world;
    // Both the preview components and MeshRenderer are registered before Instantiate, because the
    // resource names its components by type and they are looked up through the registry.
    RegisterPreviewComponents();
    engine::ComponentRegistry::Register<engine::MeshRenderer>("MeshRenderer");
    // PlaceOnFurniture is left out of the fields on purpose, so the check below shows that it
    // keeps its default of true while PlaceOnFloor is set to false.
    world.runtime.GetResources().AddText("resources/prefabs/vase_template.json", R"({
      "name": "vase_template",
      "components": [{"type": "SurfacePlacingItemPlacementTemplate", "fields": {
        "Bounds": {"center": [0, 0.2, 0], "extents": [0.1, 0.2, 0.1]},
        "CenterShift": [0, 0.01, 0], "PlaceOnFloor": false,
        "MaterialsToColor": [{"Renderer": "Body", "Index": 0}]}}],
      "children": [{"name": "Body", "components": [{"type": "MeshRenderer"}]}]})");
    engine::SceneObject* object =
        world.runtime.GetResources().Instantiate(world.runtime, "prefabs/vase_template", nullptr);
    ASSERT_NE(object, nullptr);
    auto* preview = object->GetComponent<SurfacePlacingItemPlacementTemplate>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->Bounds.center, Vector3(0, 0.2f, 0));
    EXPECT_EQ(preview->Bounds.extents, Vector3(0.1f, 0.2f, 0.1f));
    EXPECT_EQ(preview->CenterShift, Vector3(0, 0.01f, 0));
    EXPECT_FALSE(preview->PlaceOnFloor);
    EXPECT_TRUE(preview->PlaceOnFurniture);
    preview->Init();
    ASSERT_EQ(preview->MaterialsToColor.size(), 1u);
    // "Body" is only a name in the resource. The link must end up at the renderer on the child of
    // this very instance, since that is the mesh to be tinted.
    EXPECT_EQ(preview->MaterialsToColor[0].Renderer.Get(),
              object->GetTransform().Find("Body")->Object().GetComponent<engine::MeshRenderer>());
}

}  // namespace
}  // namespace game::test
