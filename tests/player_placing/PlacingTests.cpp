/*
 * Drives the hands' item kinds from selection to placement by sending them the messages the game
 * would send, with no real input or rendering involved. A typical test holds an item, points the
 * player at a spot, ticks once so that the preview follows the aim, sends "StartUse", and then
 * reads the wallet, the living placed items and the active kind's key. Placing buys a copy of the
 * held item, while moving starts from an item already standing in the world and costs nothing. The
 * two share pooled previews, so several tests check that a preview taken again has lost the state
 * of its former user. The order of aim, tick and use matters throughout, because a use acts on
 * what the last frame aimed at.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "player_placing/PlacingFixture.h"

using namespace game;
using namespace game::placing_test;

namespace {

// --- The registry table ---

TEST(PlacingKinds, FillTheRegistryTableWithTheirClasses) {
    // The check is type-erased so that one array can hold casts to many unrelated controller
    // classes.
    struct Row {
        const char* key;
        std::function<bool(HeldItemController*)> is;
    };
    // The argument is a typed null pointer that serves only to deduce T and is not dereferenced.
    // For example, of((CeilingHeldItemController*)nullptr) yields a check for the ceiling class.
    const auto of = [](auto* sample) {
        using T = std::remove_pointer_t<decltype(sample)>;
        // A dynamic_cast also succeeds for classes derived from T, so a row proves that the kind
        // is a T, not that it is exactly T.
        return [](HeldItemController* kind) { return dynamic_cast<T*>(kind) != nullptr; };
    };
    const Row rows[] = {
        {"furniture_item_controller", of((FurnitureHeldItemController*)nullptr)},
        {"move_furniture_item_controller", of((MoveFurnitureHeldItemController*)nullptr)},
        {"wall_furniture_item_controller", of((WallFurnitureHeldItemController*)nullptr)},
        {"move_wall_furniture_item_controller", of((MoveWallFurnitureHeldItemController*)nullptr)},
        {"interior_placer_item_controller", of((InteriorPlacerHeldItemController*)nullptr)},
        {"ceiling_item_controller", of((CeilingHeldItemController*)nullptr)},
        {"move_ceiling_item_controller", of((MoveCeilingHeldItemController*)nullptr)},
        {"surface_placing_item_controller", of((SurfacePlacingHeldItemController*)nullptr)},
        {"move_surface_placing_item_controller",
         of((MoveSurfacePlacingHeldItemController*)nullptr)},
        {"backyard_item_controller", of((BackyardHeldItemController*)nullptr)},
        {"move_backyard_item_controller", of((MoveBackyardHeldItemController*)nullptr)},
    };
    const std::vector<HeldItemKind> kinds = PlayerEquipmentViewController::GameKinds();
    // The walk goes from the expected rows to the registry, so a kind registered without a row
    // here goes unnoticed; a new kind needs its own row to be covered.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        const auto found = std::find_if(kinds.begin(), kinds.end(),
                                        [&row](const HeldItemKind& k) { return k.key == row.key; });
        // The asserts guard the dereference and the call below. A failed one leaves the whole
        // test, so later rows are then not checked.
        ASSERT_NE(found, kinds.end());
        ASSERT_TRUE(found->create);
        const auto kind = found->create();
        EXPECT_TRUE(row.is(kind.get()));
    }
}

// --- Placing ---

// Every kind: its mode, a placement on its target paid from the wallet, the item kept in the
// hands (the inventory item is not used up), a second use on the filled spot refused, turning.
struct KindCase {
    // Doubles as the test name's suffix, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* item;
    const char* key;
    // Takes the fixture as an argument because the table is built before any fixture exists.
    std::function<void(PlacingTest&)> aim;
    // Taken off the 1000 the wallet starts with.
    int price;
    // Counts by the concrete placed class, so an item created with another family's class would
    // count as 0 and fail.
    std::function<std::size_t(PlacingTest&)> placedCount;
    const char* roomId;  // The placed item's room: the target's, none outside.
};

// Joins the fixture with the row, so that each row runs on a freshly built world and wallet and
// cannot be disturbed by items another row placed.
class EveryPlacementKind : public PlacingTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(EveryPlacementKind, PlacesPaysKeepsTheItemAndTurns) {
    const KindCase& c = GetParam();
    StartPlacing();
    c.aim(*this);
    // Drops whatever the setup and the aiming recorded, so the exact comparison below covers the
    // messages of Hold alone.
    ui->events.clear();
    const InventoryItemPtr item = Hold(c.item);
    EXPECT_EQ(ActiveKey(), c.key);
    EXPECT_EQ(ui->events,
              (std::vector<std::string>{"PlayerControlsMode(3)", "HideInteractionHint"}));
    Tick();  // The first frame already aims: no equip delay.
    SendPlayerEvent("StartUse");
    EXPECT_EQ(c.placedCount(*this), 1u);
    // Walks the placed items through their common base; the count above has already shown that one
    // of the expected class exists.
    for (MovablePlacedItem* placed : Alive<MovablePlacedItem>()) {
        // A cast to the side that previews deal with. It gives null if the concrete class does not
        // implement it, hence the assert before use.
        auto* side = dynamic_cast<IPreviewPlacedItem*>(placed);
        ASSERT_NE(side, nullptr);
        EXPECT_EQ(side->ParentRoomId(), c.roomId);
    }
    // For the chair this is 1000 - 80 = 920.
    EXPECT_EQ(Money(), 1000 - c.price);
    EXPECT_EQ(ActiveKey(), c.key) << "the hands keep the item";
    EXPECT_EQ(registry->ActiveController()->HeldItem(), item);
    EXPECT_EQ(item->Amount(), 1) << "placing buys a copy; the held item is not used up";
    // The release and the frame make the next "StartUse" a new press, judged with the placed item
    // already standing there. Without them the refusal could come from the button still being
    // held.
    SendPlayerEvent("StopUse");
    Tick();
    SendPlayerEvent("StartUse");
    EXPECT_EQ(c.placedCount(*this), 1u) << "the new item fills the spot";
    // The same balance as before shows that a refused use is free, which the count alone would
    // not.
    EXPECT_EQ(Money(), 1000 - c.price);
}

// The aims rest on the fixture's layout: (1, 1) lies inside the room and x = 30 lies in the
// backyard, which is why the gnome expects an empty room id. The prices must match the fixture's
// item data, so a change there has to be repeated here.
const KindCase kKindCases[] = {
    {"chair", "furniture_item_controller", [](PlacingTest& t) { t.AimDown(1, 1); }, 80,
     [](PlacingTest& t) { return t.Alive<FurnitureItemPlacedController>().size(); }, "room_1"},
    {"shelf", "wall_furniture_item_controller", [](PlacingTest& t) { t.AimAtWall(1); }, 80,
     [](PlacingTest& t) { return t.Alive<WallFurnitureItemPlacedController>().size(); }, "room_1"},
    {"lamp", "ceiling_item_controller", [](PlacingTest& t) { t.AimUp(1, 1); }, 1,
     [](PlacingTest& t) { return t.Alive<CeilingItemPlacedController>().size(); }, "room_1"},
    {"vase", "surface_placing_item_controller", [](PlacingTest& t) { t.AimDown(1, 1); }, 16,
     [](PlacingTest& t) { return t.Alive<SurfacePlacingItemPlacedController>().size(); }, "room_1"},
    {"gnome", "backyard_item_controller", [](PlacingTest& t) { t.AimDown(30, 1); }, 8,
     [](PlacingTest& t) { return t.Alive<BackyardItemPlacedController>().size(); }, ""},
};
// Names each test after its item, as in
// Kinds/EveryPlacementKind.PlacesPaysKeepsTheItemAndTurns/chair, so a failure names the kind
// instead of an index.
INSTANTIATE_TEST_SUITE_P(Kinds, EveryPlacementKind, ::testing::ValuesIn(kKindCases),
                         [](const auto& row) { return std::string(row.param.item); });

// Turns one preview through a chain of messages and compares its yaw after each.
TEST_F(PlacingTest, RotationMessagesTurnThePreview) {
    StartPlacing();
    Hold("chair");
    auto* kind = dynamic_cast<FurnitureHeldItemController*>(registry->ActiveController());
    ASSERT_NE(kind, nullptr);
    FurnitureItemPlacementTemplate* preview = kind->Template();
    ASSERT_NE(preview, nullptr);
    // The steps build on each other, so their order is part of the test. "RotateTemplate" goes to
    // the next multiple of 90 in its direction instead of adding 90: 30 becomes 90, then 180, and
    // after 15 more degrees 195 goes back to 180. Angles wrap into 0 to 360: 90 - 100 = -10 reads
    // as 350. The last step sends a number where a bool is expected, and the yaw stays at 350.
    const struct {
        const char* message;
        EventPayload data;
        // The yaw expected after this step, in degrees, not the change it makes.
        float yaw;
    } steps[] = {
        {"RotateTemplateByAngle", 30.0f, 30.0f},    {"RotateTemplate", true, 90.0f},
        {"RotateTemplate", true, 180.0f},           {"RotateTemplateByAngle", 15.0f, 195.0f},
        {"RotateTemplate", false, 180.0f},          {"RotateTemplate", false, 90.0f},
        {"RotateTemplateByAngle", -100.0f, 350.0f}, {"RotateTemplate", 7, 350.0f}};
    for (const auto& step : steps) {
        SendPlayerEvent(step.message, step.data);
        EXPECT_NEAR(preview->Yaw(), step.yaw, 1e-3f) << step.message;
    }
}

// Use on a spot the item can't take: nothing placed, nothing paid, the kind stays.
TEST_F(PlacingTest, InvalidSpotsAndShortMoneyPlaceNothing) {
    // One held chair is tried on every spot in turn, so a refusal must also leave the kind ready
    // for the next try.
    StartPlacing();
    Hold("chair");
    const struct {
        const char* what;
        std::function<void()> aim;
    } spots[] = {{"the ceiling", [this] { AimUp(1, 1); }},
                 {"the wall", [this] { AimAtWall(1); }},
                 {"the backyard ground", [this] { AimDown(30, 1); }},
                 {"the fixture's plain ground", [this] { AimDown(15, 15); }}};
    for (const auto& spot : spots) {
        // The tick must follow the aim, or the use would be judged on the previous spot.
        spot.aim();
        Tick();
        SendPlayerEvent("StartUse");
        EXPECT_TRUE(Alive<FurnitureItemPlacedController>().empty()) << spot.what;
    }
    EXPECT_EQ(Money(), 1000);
    EXPECT_EQ(ActiveKey(), "furniture_item_controller");
    // One less than the chair's price of 80. The spot aimed at next is one where a chair can be
    // placed, so money is the sole reason for the refusal.
    MoneyWallet::Instance().SetEarned(79, 0);
    AimDown(1, 1);
    Tick();
    SendPlayerEvent("StartUse");
    EXPECT_TRUE(Alive<FurnitureItemPlacedController>().empty());
    // The balance is untouched: a purchase that cannot be paid in full takes nothing.
    EXPECT_EQ(Money(), 79);
}

// "single_place" furniture empties the hands after its first placement, not after a failed one;
// furniture without the flag or without a furniture block stays in the hands.
TEST_F(PlacingTest, SinglePlaceFurnitureEmptiesTheHandsOnceItIsPlaced) {
    StartPlacing();
    const struct {
        const char* item;
        // Each item gets its own x on the line z = -2, so that none is refused because an earlier
        // one fills its spot.
        float x;
        const char* handsAfter;
    } cases[] = {{"sofa", 1, "empty_item_controller"},
                 {"chair", -2, "furniture_item_controller"},
                 {"stool", 2, "furniture_item_controller"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        Hold(c.item);
        // Furniture cannot take the wall, so this use fails first. It shows that the flag acts on
        // a placement and not on the mere press.
        AimAtWall(1);
        Tick();
        SendPlayerEvent("StartUse");
        EXPECT_EQ(ActiveKey(), "furniture_item_controller") << "a failed use keeps the item";
        AimDown(c.x, -2);
        Tick();
        SendPlayerEvent("StartUse");
        EXPECT_EQ(ActiveKey(), c.handsAfter);
        // Brings every row back to empty hands. After the sofa they are empty already, so the
        // message must be harmless then too.
        SendInventoryEvent("SelectEmptyHands");
    }
    // Confirms that all three were really placed; for the chair and the stool the unchanged key
    // would look the same after a refused use.
    EXPECT_EQ(Alive<FurnitureItemPlacedController>().size(), 3u);
}

// The preview goes back to the pool with the kind and is taken again for the same template;
// one destroyed while in the hands is none.
TEST_F(PlacingTest, PreviewsArePooledAndADestroyedOneIsNone) {
    StartPlacing();
    Hold("chair");
    auto* kind = dynamic_cast<FurnitureHeldItemController*>(registry->ActiveController());
    // The raw pointer stays usable after the hands are emptied, because the pool switches the
    // object off instead of destroying it.
    FurnitureItemPlacementTemplate* first = kind->Template();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Object().GetTransform().Parent(), nullptr) << "at the scene's top level";
    SendInventoryEvent("SelectEmptyHands");
    // The controller itself outlives its turn in the hands and can still be asked; it just has no
    // preview any more.
    EXPECT_EQ(kind->Template(), nullptr);
    EXPECT_FALSE(first->Object().ActiveSelf());
    Hold("sofa");  // Another item of the same template resource.
    // Comparing addresses shows that the very same object was reused, not an equal one created.
    EXPECT_EQ(kind->Template(), first);
    // A reused preview must be bound to the new item, or it would still place and charge for the
    // chair.
    EXPECT_EQ(&first->Item(), &ItemTemplatesProvider::Instance().GetItem("sofa"));

    // The preview is destroyed behind the kind's back and a frame is run. The pointer held in
    // first must not be read from here on.
    runtime.Destroy(&first->Object());
    runtime.Step(0.02f);
    AimDown(1, 1);
    Tick();
    // Using, turning and putting away all reach a kind whose preview is gone. Each has to cope
    // with that, and none may place or charge anything.
    SendPlayerEvent("StartUse");
    SendPlayerEvent("RotateTemplate", true);
    SendInventoryEvent("SelectEmptyHands");
    EXPECT_TRUE(Alive<FurnitureItemPlacedController>().empty());
    EXPECT_EQ(Money(), 1000);
}

// A template resource that is missing or holds another kind's preview: logged, and the kind
// holds the item without a preview, placing nothing.
TEST_F(PlacingTest, ItemsWithoutAPreviewOfTheirKindPlaceNothing) {
    StartPlacing();
    for (const char* item : {"ghost", "crate"}) {
        SCOPED_TRACE(item);
        // Cleared for each item so that the count below belongs to this one alone.
        logs.Clear();
        Hold(item);
        EXPECT_EQ(ActiveKey(), "furniture_item_controller");
        // Exactly one error: the failure is reported, and not repeated by further steps of the
        // same selection.
        EXPECT_EQ(logs.ErrorCount(), 1);
        AimDown(1, 1);
        Tick();
        // The aim is a good spot for furniture, so nothing but the lack of a preview keeps the
        // item from being placed.
        SendPlayerEvent("StartUse");
        EXPECT_TRUE(Alive<FurnitureItemPlacedController>().empty());
        SendInventoryEvent("SelectEmptyHands");
    }
    EXPECT_EQ(Money(), 1000);
}

// Follows a door from selection to its slot. Doors go into slots that listen for a mode message,
// so the test checks what the slots are told as well as what is placed.
TEST_F(PlacingTest, DoorsTellTheSlotsOfTheirTypeAndIgnoreTurning) {
    StartPlacing();
    // Must exist before the door is held, since the mode message is sent during the selection.
    PlacerListener placers;
    ui->events.clear();
    Hold("door");
    EXPECT_EQ(ActiveKey(), "interior_placer_item_controller");
    EXPECT_EQ(ui->events,
              (std::vector<std::string>{"PlayerControlsMode(4)", "HideInteractionHint"}));
    EXPECT_EQ(placers.heard, std::vector<std::string>{"selected_placer_mode single_door"});
    auto* kind = dynamic_cast<InteriorPlacerHeldItemController*>(registry->ActiveController());
    ASSERT_NE(kind, nullptr);
    InteriorPlacerItemPlacementTemplate* preview = kind->Template();
    ASSERT_NE(preview, nullptr);
    AimAtSlot();
    Tick();
    // A copy taken after the aim has put the preview on the slot, so that a later difference could
    // come only from the turning messages.
    const engine::Quaternion before = preview->GetTransform().Rotation();
    SendPlayerEvent("RotateTemplate", true);
    SendPlayerEvent("RotateTemplateByAngle", 45.0f);
    // The angle between the rotations is compared rather than their components, because a
    // quaternion and its negative describe the same rotation.
    EXPECT_LT(engine::Quaternion::Angle(preview->GetTransform().Rotation(), before), 1e-3f);
    SendPlayerEvent("StartUse");
    EXPECT_EQ(slot->PlacedItem().Name(), "door");
    EXPECT_EQ(Money(), 1000 - 176);
    InteriorPlacerItemPlacedController* door = slot->PlacedController();
    SendPlayerEvent("StartUse");
    EXPECT_EQ(slot->PlacedController(), door) << "a slot takes one door";
    EXPECT_EQ(Money(), 1000 - 176);
    Hold("chair");  // Another item: the slots stop taking the aim.
    // The list covers the whole test. It holds a single "placed_object" although the door was used
    // twice, so the refused use told the slots nothing.
    EXPECT_EQ(placers.heard, (std::vector<std::string>{"selected_placer_mode single_door",
                                                       "placed_object", "deselected_placer_mode"}));
}

// --- Moving ---

class MovingTest : public PlacingTest {
public:
    // A placed item of the kind, newly placed at the pose, in move mode as the hands leave it.
    template <class T>
    T* PlaceAndPickUp(const char* item, const engine::Vector3& at, float yaw = 0.0f) {
        // The pose is complete before the interaction, which switches the item to move mode and
        // hands it to the family's mover.
        T* placed = MakePlaced<T>(item, at, yaw);
        placed->CompleteInteract();
        return placed;
    }
    // Builds an item that simply stands in the world, without touching the hands. T must be the
    // component the item's prefab carries, as the result of GetComponent is used unchecked.
    template <class T>
    T* MakePlaced(const char* item, const engine::Vector3& at, float yaw = 0.0f) {
        const ItemBase& base = ItemTemplatesProvider::Instance().GetItem(item);
        engine::SceneObject* object =
            AssetManager::InstantiateResource(base.PrefabsProperties().Prefab, nullptr);
        T* placed = object->GetComponent<T>();
        placed->InitPlaced(base, false, room);
        // Written after the initialisation, so this is the pose the test really starts from.
        object->GetTransform().SetPosition(at);
        object->GetTransform().SetEulerAngles({0, yaw, 0});
        return placed;
    }
};

TEST_F(MovingTest, FurnitureMovesToTheAimedSpotForFreeAndTheHandsEmpty) {
    StartPlacing();
    ui->events.clear();
    // The yaw of 90 is deliberately not zero, so that a preview starting from its own default
    // would be noticed.
    auto* chair = PlaceAndPickUp<FurnitureItemPlacedController>("chair", {1, 0.2f, 1}, 90.0f);
    ASSERT_TRUE(chair->InMoveMode());
    EXPECT_EQ(ActiveKey(), "move_furniture_item_controller");
    EXPECT_EQ(ui->events,
              (std::vector<std::string>{"PlayerControlsMode(3)", "HideInteractionHint"}));
    auto* mover = dynamic_cast<MoveFurnitureHeldItemController*>(registry->ActiveController());
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->MovedItem(), chair);
    // A mover works on an object in the world, so there is no inventory item behind it.
    EXPECT_EQ(mover->HeldItem(), InventoryItem::Null());
    FurnitureItemPlacementTemplate* preview = mover->Template();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->IsMoving());
    EXPECT_NEAR(preview->Yaw(), 90.0f, 1e-3f) << "starts from the item's yaw";

    SendPlayerEvent("StopUse");  // The release of the press that started the move.
    // From 90 the next quarter turn is 180, the yaw the chair must have after the move.
    SendPlayerEvent("RotateTemplate", true);
    AimDown(-2, -2);
    Tick();
    SendPlayerEvent("StartUse");
    EXPECT_EQ(moves.Moves(chair), 1);
    EXPECT_NEAR(chair->GetTransform().Position().x, -2.0f, 0.06f);
    EXPECT_NEAR(chair->GetTransform().Position().z, -2.0f, 0.06f);
    EXPECT_NEAR(chair->GetTransform().EulerAngles().y, 180.0f, 1e-2f);
    EXPECT_FALSE(chair->InMoveMode());
    EXPECT_EQ(ActiveKey(), "empty_item_controller");
    EXPECT_EQ(Money(), 1000);
    EXPECT_EQ(Alive<FurnitureItemPlacedController>().size(), 1u) << "nothing new is bought";
    // The hands were emptied by the move itself, with no message asking for it, and that path too
    // must give the preview back.
    EXPECT_EQ(mover->Template(), nullptr);
}

// Cancelling any family's move leaves the item where it stood, out of move mode, nothing paid.
struct MoveCase {
    const char* item;
    const char* key;
    // Returns the common base, so that a single test body can treat the families alike.
    std::function<MovablePlacedItem*(MovingTest&)> pickUp;
};

// Runs the cancel test once per family, each time with a fresh fixture.
class EveryMover : public MovingTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(EveryMover, CancelLeavesTheItemWhereItStood) {
    const MoveCase& c = GetParam();
    StartPlacing();
    MovablePlacedItem* item = c.pickUp(*this);
    // Copied by value while the item is in move mode, before anything is aimed.
    const engine::Vector3 before = item->GetTransform().Position();
    const int layer = item->Object().Layer();
    EXPECT_EQ(ActiveKey(), c.key);
    EXPECT_EQ(layer, MovablePlacedItem::kMoveLayer);
    // The preview is led to another spot and turned, so that a cancel that carried the move out
    // would shift the item and be seen.
    AimDown(-2, 2);
    Tick();
    SendPlayerEvent("RotateTemplateByAngle", 40.0f);
    SendInventoryEvent("SelectEmptyHands");  // The HUD's cancel button.
    EXPECT_EQ(ActiveKey(), "empty_item_controller");
    EXPECT_FALSE(item->InMoveMode());
    // Checks that the move layer was left, not which layer the item returned to.
    EXPECT_NE(item->Object().Layer(), MovablePlacedItem::kMoveLayer);
    EXPECT_LT((item->GetTransform().Position() - before).Magnitude(), 1e-4f);
    EXPECT_EQ(Money(), 1000);
}

// The poses suit each family: the shelf at the wall, the lamp just under the ceiling, the gnome in
// the backyard at x = 30. The lambdas return the concrete class, which std::function converts to
// the base pointer.
const MoveCase kMoveCases[] = {
    {"chair", "move_furniture_item_controller",
     [](MovingTest& t) {
         return t.PlaceAndPickUp<FurnitureItemPlacedController>("chair", {1, 0.2f, 1});
     }},
    {"shelf", "move_wall_furniture_item_controller",
     [](MovingTest& t) {
         return t.PlaceAndPickUp<WallFurnitureItemPlacedController>("shelf", {4.9f, 1.5f, 1});
     }},
    {"lamp", "move_ceiling_item_controller",
     [](MovingTest& t) {
         return t.PlaceAndPickUp<CeilingItemPlacedController>("lamp", {1, 2.9f, 1});
     }},
    {"vase", "move_surface_placing_item_controller",
     [](MovingTest& t) {
         return t.PlaceAndPickUp<SurfacePlacingItemPlacedController>("vase", {1, 0.2f, 1});
     }},
    {"gnome", "move_backyard_item_controller",
     [](MovingTest& t) {
         return t.PlaceAndPickUp<BackyardItemPlacedController>("gnome", {30, 0.2f, 1});
     }},
};
INSTANTIATE_TEST_SUITE_P(Families, EveryMover, ::testing::ValuesIn(kMoveCases),
                         [](const auto& row) { return std::string(row.param.item); });

// Use on a spot the item can't take keeps the move going; a single-place item moves like any.
TEST_F(MovingTest, InvalidSpotKeepsTheMoveAndSinglePlaceMovesLikeAny) {
    StartPlacing();
    // The sofa carries the "single_place" flag, which concerns placing; here it must behave as the
    // chair does when moved.
    auto* sofa = PlaceAndPickUp<FurnitureItemPlacedController>("sofa", {1, 0.2f, 1});
    AimAtWall(1);
    Tick();
    SendPlayerEvent("StartUse");
    // Checked before the valid spot is tried, so that the count of 1 further down belongs to the
    // second use.
    EXPECT_EQ(moves.Moves(sofa), 0);
    EXPECT_TRUE(sofa->InMoveMode());
    EXPECT_EQ(ActiveKey(), "move_furniture_item_controller");
    AimDown(-2, 2);
    Tick();
    SendPlayerEvent("StartUse");
    EXPECT_EQ(moves.Moves(sofa), 1);
    EXPECT_EQ(ActiveKey(), "empty_item_controller");
}

// The moved item destroyed during the move: the preview moves nothing, buys nothing, and the
// mover's end does not touch the item.
TEST_F(MovingTest, ItemDestroyedMidMoveIsLeftAlone) {
    StartPlacing();
    auto* chair = PlaceAndPickUp<FurnitureItemPlacedController>("chair", {1, 0.2f, 1});
    auto* mover = dynamic_cast<MoveFurnitureHeldItemController*>(registry->ActiveController());
    ASSERT_NE(mover, nullptr);
    // From here the chair pointer is dangling and is not used again; what is left of the item is
    // asked of the mover.
    runtime.Destroy(&chair->Object());
    runtime.Step(0.02f);
    // The mover notices the destruction and reports no item instead of a stale pointer.
    EXPECT_EQ(mover->MovedItem(), nullptr);
    AimDown(-2, 2);
    Tick();
    // A mover without its item must not fall back to placing a new chair, which the empty list and
    // the full wallet confirm.
    SendPlayerEvent("StartUse");
    EXPECT_TRUE(Alive<FurnitureItemPlacedController>().empty());
    EXPECT_EQ(Money(), 1000);
    // Narrows the error count to the emptying of the hands, the step at which the mover would
    // normally take its item out of move mode.
    logs.Clear();
    SendInventoryEvent("SelectEmptyHands");
    EXPECT_EQ(ActiveKey(), "empty_item_controller");
    EXPECT_EQ(logs.ErrorCount(), 0);
}

// A move asked for while an item is being placed: the placing kind gives its preview back first.
TEST_F(MovingTest, AMoveWhilePlacingPutsThePlacingPreviewAway) {
    StartPlacing();
    // Only placed, not picked up, because the move has to begin while another item is already in
    // the hands.
    auto* chair = MakePlaced<FurnitureItemPlacedController>("chair", {1, 0.2f, 1});
    Hold("stool");
    auto* placing = dynamic_cast<FurnitureHeldItemController*>(registry->ActiveController());
    ASSERT_NE(placing, nullptr);
    FurnitureItemPlacementTemplate* placingPreview = placing->Template();
    ASSERT_NE(placingPreview, nullptr);
    chair->CompleteInteract();
    EXPECT_EQ(ActiveKey(), "move_furniture_item_controller");
    // The placing kind must let go before the mover takes its preview; otherwise both would drive
    // the same pooled object.
    EXPECT_EQ(placing->Template(), nullptr);
    auto* mover = dynamic_cast<MoveFurnitureHeldItemController*>(registry->ActiveController());
    EXPECT_EQ(mover->Template(), placingPreview) << "the same template resource, taken again";
    EXPECT_TRUE(placingPreview->IsMoving());
    // The shared preview now shows the chair, not the stool it was taken for first.
    EXPECT_EQ(&placingPreview->Item(), &chair->MainItem());
    SendInventoryEvent("SelectEmptyHands");
    EXPECT_FALSE(chair->InMoveMode());
    // Taken for placing again, the preview places a new item instead of moving the chair.
    Hold("stool");
    EXPECT_EQ(placing->Template(), placingPreview);
    // The moving state must not survive the trip through the pool, or this use would move the
    // chair.
    EXPECT_FALSE(placingPreview->IsMoving());
    AimDown(-2, 2);
    Tick();
    SendPlayerEvent("StartUse");
    EXPECT_EQ(moves.Moves(chair), 0);
    // The chair from the start and the newly bought stool, whose price of 8 is the whole cost.
    EXPECT_EQ(Alive<FurnitureItemPlacedController>().size(), 2u);
    EXPECT_EQ(Money(), 1000 - 8);
}

// A second move replaces the moved item before the mover is activated again.
TEST_F(MovingTest, SecondMoveTakesTheSecondItem) {
    StartPlacing();
    auto* first = PlaceAndPickUp<FurnitureItemPlacedController>("chair", {1, 0.2f, 1});
    // Cancels the first move, so the mover is idle but has already served one item.
    SendInventoryEvent("SelectEmptyHands");
    auto* second = PlaceAndPickUp<FurnitureItemPlacedController>("stool", {-2, 0.2f, -2});
    auto* mover = dynamic_cast<MoveFurnitureHeldItemController*>(registry->ActiveController());
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->MovedItem(), second);
    // Had the mover been activated before it got the new item, its preview would still be the
    // chair's.
    EXPECT_EQ(&mover->Template()->Item(), &second->MainItem());
    EXPECT_FALSE(first->InMoveMode());
    AimDown(2, 2);
    Tick();
    SendPlayerEvent("StartUse");
    EXPECT_EQ(moves.Moves(second), 1);
    EXPECT_EQ(moves.Moves(first), 0);
}

// A furniture item made outside any preview has the previews' side too: it is moved, never
// bought again; a move message of another family is refused by the mover.
TEST_F(MovingTest, ItemsMadeOutsideThePreviewAreMovedNotBoughtAgain) {
    StartPlacing();
    // A bare object with just the component, so nothing set up by a prefab or a preview can help
    // it.
    engine::SceneObject* object = runtime.CreateObject("PlainChair");
    auto* plain = object->AddComponent<FurnitureItemPlacedController>();
    // The null room is the starting point for the check below that the move assigns one.
    plain->Init(ItemTemplatesProvider::Instance().GetItem("chair"), false, nullptr);
    logs.Clear();
    plain->CompleteInteract();
    EXPECT_EQ(ActiveKey(), "move_furniture_item_controller");
    EXPECT_EQ(logs.ErrorCount(), 0);
    SendPlayerEvent("StopUse");
    AimDown(-2, 2);
    Tick();
    SendPlayerEvent("StartUse");
    EXPECT_EQ(moves.Moves(plain), 1);
    EXPECT_EQ(plain->ParentRoomController(), room) << "moved onto the room's floor";
    EXPECT_EQ(Alive<FurnitureItemPlacedController>().size(), 1u)
        << "a mover never places a new item";
    EXPECT_EQ(Money(), 1000);
    EXPECT_FALSE(plain->InMoveMode());
    SendInventoryEvent("SelectEmptyHands");

    // The lamp is a sound item in a sound place; it is refused only because the message belongs to
    // another family.
    auto* lamp = MakePlaced<CeilingItemPlacedController>("lamp", {1, 2.9f, 1});
    // The cast makes the payload carry the base pointer type instead of the lamp's own class.
    SendMove("MoveFurniture", static_cast<MovablePlacedItem*>(lamp));
    EXPECT_EQ(ActiveKey(), "empty_item_controller");
}

}  // namespace
