/*
 * Checks how the registry binds views to kinds, chooses the kind for a selected item and switches
 * between kinds. Tests start a player through the fixture, cause selections by Equip or by
 * dispatched events, and then compare the active key, the UI events and the exact order of entries
 * in Log(). StartAll empties both records once the start is over, so expectations after it begin
 * with the first switch away from the hands. Parameterised suites cover the item, slot payload and
 * move message cases.
 */
#include <gmock/gmock.h>

#include "player_held/FakeKinds.h"
#include "ui/UiViewFixture.h"

namespace game::held_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kHands = "empty_item_controller";
constexpr const char* kMop = "mop_item_controller";
constexpr const char* kRoller = "paint_roller_item_controller";
constexpr const char* kFurniture = "furniture_item_controller";
constexpr const char* kMover = "move_furniture_item_controller";

// Hands, mop (with a pooled in-hand view), furniture placement and its mover.
std::vector<HeldItemKind> TestKinds() {
    // The order matters: Keys() and the dispose calls are expected to follow it. The mop alone
    // names an in-hand resource, so the other kinds log no tool view entries.
    return {Recording(kHands, "hands", PlayerControlsMode::EmptyHands),
            Recording(kMop, "mop", PlayerControlsMode::MeleeItem, "mop_in_hand"),
            Recording(kRoller, "roller", PlayerControlsMode::MeleeItem),
            Recording(kFurniture, "furniture", PlayerControlsMode::ConstructionItem),
            Recording(kMover, "mover", PlayerControlsMode::ConstructionItem)};
}

class Registry : public HeldItemsTest {
protected:
    // The suites derived from Registry inherit this, so it runs once for each of them and
    // registers the same name again. The resource below finds the class by that name.
    static void SetUpTestSuite() {
        engine::ComponentRegistry::Register<RecordingToolView>("TestRecordingToolView");
    }
    Registry() {
        // One resource carries the tool view component and the other has no components at all, for
        // the case where the kind finds no view of its class.
        test::InitPaths({{"mop_in_hand", R"({"name": "mop_in_hand", "components": [
                                              {"type": "TestRecordingToolView"}]})"},
                         {"bare_in_hand", R"({"name": "bare_in_hand"})"}},
                        runtime);
    }
    // Every kind of TestKinds with a view, except the roller's.
    PlayerEquipmentViewController& StartAll() {
        Start(TestKinds(), {kHands, kMop, kFurniture, kMover});
        // Drops the init and activation entries of the start; the hands are already active at this
        // point.
        Log().clear();
        ui->events.clear();
        return *registry;
    }
    RecordingKind& KindOf(const char* key) const {
        // The key must be one of the table's, as the result of Find is dereferenced; a controller
        // of another class would make the cast throw.
        return dynamic_cast<RecordingKind&>(*registry->Find(key));
    }
};

TEST_F(Registry, InitBindsActiveViewsHidesThemAndActivatesTheEmptyHands) {
    // The roller and the mover get no view here. Both still appear in Keys(), yet neither logs an
    // init.
    Start(TestKinds(), {kHands, kMop, kFurniture});
    EXPECT_THAT(registry->Keys(), ElementsAre(kHands, kMop, kRoller, kFurniture, kMover));
    // Inits come in table order, and the hands activate after the last of them, with their view
    // already shown.
    EXPECT_THAT(Log(), ElementsAre("hands:init", "mop:init", "furniture:init",
                                   "hands:activate ItemBaseNull (shown)", "hands:enter"));
    EXPECT_EQ(ActiveKey(), kHands);
    EXPECT_TRUE(ViewOf(kHands)->Object().ActiveSelf());
    EXPECT_FALSE(ViewOf(kMop)->Object().ActiveSelf());
    EXPECT_FALSE(ViewOf(kFurniture)->Object().ActiveSelf());
    EXPECT_FALSE(registry->Find(kRoller)->IsInitialized());
    // EmptyHands is recorded as 1; the kinds that were merely initialised send no mode.
    EXPECT_THAT(ui->events, ElementsAre("PlayerControlsMode(1)"));
}

TEST_F(Registry, InactiveViewsAreNotFoundAndUnknownKeysBindNothing) {
    Start(TestKinds(), {});
    // Built by hand: an inactive mop view and a view of a key the registry lacks.
    Log().clear();
    AddView(kHands);
    AddView(kMop)->Object().SetActive(false);
    AddView("spaceship_item_controller");
    // AddView just creates the objects, so views added after Start need another build to be bound.
    registry->BuildRegistry();
    EXPECT_THAT(Log(), ElementsAre("hands:init"));
    EXPECT_FALSE(registry->Find(kMop)->IsInitialized());
    // A view that matches no kind is still expected to be hidden, or it would stay visible in the
    // player's hands.
    EXPECT_FALSE(ViewOf("spaceship_item_controller")->Object().ActiveSelf());
}

TEST_F(Registry, ALaterEntryOrViewOfTheSameKeyWins) {
    Start({Recording(kHands, "hands", PlayerControlsMode::EmptyHands),
           Recording(kMop, "first mop", PlayerControlsMode::MeleeItem),
           Recording(kRoller, "roller", PlayerControlsMode::MeleeItem),
           Recording(kMop, "mop", PlayerControlsMode::MeleeItem)},
          {kHands, kMop, kMop});
    // The later mop entry takes over the place of the first: the mop stays second, ahead of the
    // roller, and "first mop" logs nothing.
    EXPECT_THAT(registry->Keys(), ElementsAre(kHands, kMop, kRoller));
    // The mop is initialised once per view, hence two entries. The last view stays bound, and the
    // earlier one, views[1], must end up hidden.
    EXPECT_THAT(Log(), ElementsAre("hands:init", "mop:init", "mop:init",
                                   "hands:activate ItemBaseNull (shown)", "hands:enter"));
    EXPECT_EQ(registry->Find(kMop)->View(), views.back());
    EXPECT_FALSE(views[1]->Object().ActiveSelf());
}

TEST_F(Registry, TheGameTableListsTheTwentyTwoKeysInOrder) {
    const std::vector<HeldItemKind> kinds = PlayerEquipmentViewController::GameKinds();
    // An assertion that stops the test, since the lines below index up to 21.
    ASSERT_EQ(kinds.size(), 22u);
    EXPECT_EQ(kinds[0].key, kHands);
    EXPECT_EQ(kinds[9].key, "pda_item_controller");
    EXPECT_EQ(kinds[21].key, "move_backyard_item_controller");
    EXPECT_TRUE(kinds[0].create && kinds[9].create);
}

struct EquipCase {
    const char* name;
    const char* item;  // nullptr: the null item.
    const char* active;
};

class EquipTable : public Registry, public ::testing::WithParamInterface<EquipCase> {};

TEST_P(EquipTable, TheItemGoesToItsKindOrToTheEmptyHands) {
    const EquipCase& c = GetParam();
    StartAll();
    // Starting from the chair makes a fallback to the hands a real change, and lets SameKindAgain
    // select the active kind a second time.
    registry->Equip(Make("chair"));
    const InventoryItemPtr item = c.item != nullptr ? Make(c.item) : InventoryItem::Null();
    registry->Equip(item);
    EXPECT_EQ(ActiveKey(), c.active);
    // The hands keep the selected item even when they merely fill in for its kind: after
    // "sale_terminal" they hold the terminal, not the null item.
    EXPECT_TRUE(registry->ActiveController()->IsHolding(item.get()));
    EXPECT_TRUE(ViewOf(c.active)->Object().ActiveSelf());
}

// Two of the fallbacks differ in where they fail: vacuum_cleaner_level_1 names a key that
// TestKinds lacks, while paint_roller_level_1 names a listed key that StartAll gives no view.
INSTANTIATE_TEST_SUITE_P(
    Items, EquipTable,
    ::testing::Values(EquipCase{"KindOfTheItem", "mop_level_1", kMop},
                      EquipCase{"NullItem", nullptr, kHands},
                      EquipCase{"NoKind", "sale_terminal", kHands},
                      EquipCase{"EmptyKind", "putty_knife", kHands},
                      EquipCase{"UnknownKind", "vacuum_cleaner_level_1", kHands},
                      EquipCase{"KindWithoutView", "paint_roller_level_1", kHands},
                      EquipCase{"SameKindAgain", "chair", kFurniture}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(Registry, SwitchingLeavesTheOldKindBeforeTheNewOneShows) {
    StartAll();
    registry->Equip(Make("chair"));
    // The "(shown)" on the deactivation proves that the old view is hidden after its kind's hook
    // has run, not before. The new view is already visible when its own hook runs.
    EXPECT_THAT(Log(), ElementsAre("hands:exit", "hands:deactivate (shown)",
                                   "furniture:activate chair (shown)", "furniture:enter"));
    EXPECT_FALSE(ViewOf(kHands)->Object().ActiveSelf());
    EXPECT_TRUE(KindOf(kHands).HeldItem()->IsNull());
    EXPECT_THAT(ui->events, ElementsAre("PlayerControlsMode(3)"));
}

TEST_F(Registry, SelectingTheHeldItemAgainReactivatesItsKindAndReusesItsToolView) {
    StartAll();
    const InventoryItemPtr mop = Make("mop_level_1");
    registry->Equip(mop);
    RecordingToolView* first = KindOf(kMop).Tool();
    ASSERT_NE(first, nullptr);
    Log().clear();
    ui->events.clear();
    // Selecting the same item is not skipped; the kind goes through a full deactivation and
    // activation.
    registry->Equip(mop);
    // The view returns to the pool before the next take, so the same object comes back. No
    // "mop_in_hand:init" may appear, and inits stays at 1.
    EXPECT_THAT(Log(), ElementsAre("mop:exit", "mop:deactivate (shown)", "mop_in_hand:returned",
                                   "mop:activate mop_level_1 (shown)", "mop_in_hand:taken",
                                   "mop_in_hand:item mop_level_1", "mop:enter"));
    EXPECT_EQ(KindOf(kMop).Tool(), first);
    EXPECT_EQ(first->inits, 1);
    EXPECT_THAT(ui->events, ElementsAre("PlayerControlsMode(2)"));
}

TEST_F(Registry, ANewToolViewIsInitialisedOnceUnderTheWeaponPlacerAndStartsAsIfPooled) {
    StartAll();
    registry->Equip(Make("mop_level_1"));
    // A newly made view gets its init first and then the same taken hook as a reused one, so code
    // in that hook runs on the first use too.
    EXPECT_THAT(Log(),
                ElementsAre("hands:exit", "hands:deactivate (shown)",
                            "mop:activate mop_level_1 (shown)", "mop_in_hand:init",
                            "mop_in_hand:taken", "mop_in_hand:item mop_level_1", "mop:enter"));
    RecordingToolView* tool = KindOf(kMop).Tool();
    EXPECT_EQ(tool->GetTransform().Parent(), &ViewOf(kMop)->WeaponPlacer()->GetTransform());
    EXPECT_EQ(&tool->GetTransform(), &tool->CachedTransform());
    // A null pointer selects the empty hands, just as the null item does.
    registry->Equip(nullptr);
    // Parked where it was, deactivated.
    EXPECT_FALSE(tool->Object().ActiveSelf());
    EXPECT_EQ(tool->GetTransform().Parent(), &ViewOf(kMop)->WeaponPlacer()->GetTransform());
}

TEST_F(Registry, AResourceWithoutTheKindsToolViewLeavesTheKindWithoutOne) {
    Start({Recording(kHands, "hands", PlayerControlsMode::EmptyHands),
           Recording(kMop, "mop", PlayerControlsMode::MeleeItem, "bare_in_hand")},
          {kHands, kMop});
    registry->Equip(Make("mop_level_1"));
    EXPECT_EQ(ActiveKey(), kMop);
    EXPECT_EQ(KindOf(kMop).Tool(), nullptr);
    EXPECT_TRUE(logs.ContainsError("bare_in_hand has no tool view of its kind"));
    // The children are counted after a frame, by which time the unfit object must have left the
    // placer.
    Frame();
    EXPECT_EQ(ViewOf(kMop)->WeaponPlacer()->GetTransform().ChildCount(), 0u);
    // Putting the kind away must also work when it has no view to release.
    registry->Equip(nullptr);
    EXPECT_EQ(ActiveKey(), kHands);
}

struct SlotCase {
    const char* name;
    int payload;  // 0 the slot, 1 none, 2 a null slot pointer, 3 an int, 4 a slot of the wrong type
    const char* active;
    bool warned;
};

class SlotPayloads : public Registry, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(SlotPayloads, OnlyAnItemSlotEquipsItsItem) {
    const SlotCase& c = GetParam();
    StartAll();
    // With the mop active first, both possible results, furniture and hands, differ from the
    // starting kind.
    registry->Equip(Make("mop_level_1"));
    ItemSlot slot;
    slot.SetItem(Make("chair"));
    // A payload is matched by its exact type, so a pointer to a const slot is refused although it
    // points to the same slot as the first payload.
    const ItemSlot* constSlot = &slot;
    const std::vector<EventPayload> payloads = {EventPayload(&slot), EventPayload(),
                                                EventPayload(static_cast<ItemSlot*>(nullptr)),
                                                EventPayload(7), EventPayload(constSlot)};
    SelectSlot(payloads[static_cast<std::size_t>(c.payload)]);
    EXPECT_EQ(ActiveKey(), c.active);
    // A missing payload or a null slot is a plain deselection and gives no warning; a payload of
    // another type also ends in the hands, but is reported.
    EXPECT_EQ(logs.Contains("The selected slot is not an item slot"), c.warned);
}

INSTANTIATE_TEST_SUITE_P(Payloads, SlotPayloads,
                         ::testing::Values(SlotCase{"Slot", 0, kFurniture, false},
                                           SlotCase{"None", 1, kHands, false},
                                           SlotCase{"NullSlot", 2, kHands, false},
                                           SlotCase{"Number", 3, kHands, true},
                                           SlotCase{"ConstSlot", 4, kHands, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(Registry, TheEquipmentsSelectionsReachTheKindsThroughThePrimarySlot) {
    StartAll();
    ItemsEquipment equipment;
    SendInventoryEvent("SelectMop");
    EXPECT_EQ(ActiveKey(), kMop);
    // The comparison is by address: the kind holds the very item that lies in the slot, not a
    // copy.
    EXPECT_TRUE(registry->ActiveController()->IsHolding(equipment.MopSlot().PlacedItem().get()));
    SendInventoryEvent("SelectShopItem", Make("chair"));
    EXPECT_EQ(ActiveKey(), kFurniture);
    SendInventoryEvent("SelectEmptyHands");
    EXPECT_EQ(ActiveKey(), kHands);
}

TEST_F(Registry, AHeldItemWhoseSlotEmptiesStaysValidUntilTheNextSelection) {
    StartAll();
    ItemsEquipment equipment;
    SendInventoryEvent("SelectShopItem", Make("chair", 2));
    RecordingKind& furniture = KindOf(kFurniture);
    const InventoryItem* held = furniture.HeldItem().get();
    // Takes out both chairs, which empties the slot while the furniture kind still holds the item.
    ASSERT_TRUE(equipment.ShopItemSlot().TryRemove(2));
    EXPECT_TRUE(equipment.ShopItemSlot().IsEmpty());
    // Still the same item, now of no slot, and the kind runs on.
    EXPECT_TRUE(furniture.IsHolding(held));
    EXPECT_EQ(furniture.HeldItem()->Amount(), 0);
    EXPECT_EQ(furniture.HeldItem()->Slot(), nullptr);
    Frames(2);
    EXPECT_EQ(furniture.updates, 2);
    // A new item replaces it in the slot: selecting it equips the new one.
    SendInventoryEvent("SelectShopItem", Make("chair"));
    // The new chair is made while the kind still keeps the old one, so the two can't share an
    // address and the pointer comparison is reliable.
    EXPECT_FALSE(furniture.IsHolding(held));
    EXPECT_EQ(furniture.HeldItem(), equipment.ShopItemSlot().PlacedItem());
}

TEST_F(Registry, TheHeldItemOutlivesTheEquipmentThatHeldIt) {
    StartAll();
    auto equipment = std::make_unique<ItemsEquipment>();
    SendInventoryEvent("SelectMop");
    const InventoryItemPtr held = KindOf(kMop).HeldItem();
    // Destroying the slots must clear the item's link to them; otherwise Slot() would point to
    // freed memory.
    equipment.reset();
    EXPECT_EQ(KindOf(kMop).HeldItem(), held);
    EXPECT_EQ(held->Slot(), nullptr);
    // The mop kind ticks once with its item before the deselection, to show that it runs on
    // without the equipment.
    Frame();
    SelectSlot({});
    EXPECT_EQ(ActiveKey(), kHands);
}

TEST_F(Registry, OnlyTheActiveKindHearsPlayerEvents) {
    StartAll();
    registry->Equip(Make("chair"));
    Log().clear();
    SendPlayerEvent("StartUse");
    // The hands subscribed when the game started, so a second entry here would mean that their
    // deactivation left them listening.
    EXPECT_THAT(Log(), ElementsAre("furniture:message StartUse"));
}

TEST_F(Registry, TheActiveKindTicksItsStateThenItself) {
    StartAll();
    registry->Equip(Make("chair"));
    Frames(3);
    // Three frames give three updates to the state and three to the kind. The counts don't show
    // which comes first; the next test depends on that order.
    EXPECT_EQ(KindOf(kFurniture).State().updates, 3);
    EXPECT_EQ(KindOf(kFurniture).updates, 3);
    EXPECT_EQ(KindOf(kHands).updates, 0);
}

TEST_F(Registry, AKindPutAwayByItsOwnStateIsNotTickedFurther) {
    StartAll();
    registry->Equip(Make("chair"));
    // The state's update runs before the kind's own. Since it switches to the hands, the kind's
    // update must be skipped and its count stays 0.
    KindOf(kFurniture).State().onUpdate = [this] { registry->Equip(nullptr); };
    Frame();
    EXPECT_EQ(ActiveKey(), kHands);
    EXPECT_EQ(KindOf(kFurniture).updates, 0);
}

TEST_F(Registry, ASelectionMadeWhileAKindActivatesLeavesThatKindFullyInactive) {
    StartAll();
    // The callback runs inside OnActivate, so this selection is nested in the Equip call below.
    // The outer call must not finish activating the furniture after the inner one has put it away.
    KindOf(kFurniture).onActivate = [] { SendInventoryEvent("SelectEmptyHands"); };
    // Has to exist before the Equip below, because it turns SelectEmptyHands into a slot
    // selection.
    ItemsEquipment equipment;
    registry->Equip(Make("chair"));
    EXPECT_EQ(ActiveKey(), kHands);
    RecordingKind& furniture = KindOf(kFurniture);
    EXPECT_FALSE(furniture.IsActive());
    EXPECT_EQ(&furniture.StateMachine().CurrentState(), &furniture.StateMachine().DefaultState());
    EXPECT_FALSE(ViewOf(kFurniture)->Object().ActiveSelf());
    Log().clear();
    SendPlayerEvent("StartUse");
    // The furniture had subscribed before the nested switch, so its silence shows that the
    // subscription was undone.
    EXPECT_THAT(Log(), ElementsAre("hands:message StartUse"));
}

struct MoveCase {
    const char* message;
    const char* mover;
};

class MoveMessages : public Registry, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveMessages, EachMoveMessageActivatesItsMoverWithTheNullItem) {
    const MoveCase& c = GetParam();
    std::vector<HeldItemKind> kinds = {Recording(kHands, "hands", PlayerControlsMode::EmptyHands),
                                       Recording(c.mover, "mover", PlayerControlsMode::MeleeItem)};
    Start(std::move(kinds), {kHands, c.mover});
    // Sits on the player merely to have a live object; the payload's type has to be PlacedThing*
    // for the mover to accept it.
    auto* thing = player->AddComponent<PlacedThing>();
    SendMove(c.message, thing);
    EXPECT_EQ(ActiveKey(), c.mover);
    auto& mover = dynamic_cast<RecordingKind&>(*registry->ActiveController());
    EXPECT_EQ(mover.MovedItem(), thing);
    // The object to move arrives through SetMovedItem and not as a held item, so the mover holds
    // the null item.
    EXPECT_TRUE(mover.HeldItem()->IsNull());
}

INSTANTIATE_TEST_SUITE_P(
    Messages, MoveMessages,
    ::testing::Values(MoveCase{"MoveFurniture", "move_furniture_item_controller"},
                      MoveCase{"MoveWallFurniture", "move_wall_furniture_item_controller"},
                      MoveCase{"MoveCeilingItem", "move_ceiling_item_controller"},
                      MoveCase{"MoveSurfacePlacingItem", "move_surface_placing_item_controller"},
                      MoveCase{"MoveBackyardItem", "move_backyard_item_controller"}),
    [](const auto& testCase) { return std::string(testCase.param.message); });

TEST_F(Registry, AMoveWhilePlacingLeavesThePlacementFirst) {
    StartAll();
    registry->Equip(Make("chair"));
    Log().clear();
    SendMove("MoveFurniture", player->AddComponent<PlacedThing>());
    // The placement is left completely before the mover activates, so the two are not active at
    // the same time.
    EXPECT_THAT(Log(), ElementsAre("furniture:exit", "furniture:deactivate (shown)",
                                   "mover:activate ItemBaseNull (shown)", "mover:enter"));
}

TEST_F(Registry, MoveMessagesThatCantBeServedChangeNothing) {
    StartAll();
    SendMove("MoveSofa", player->AddComponent<PlacedThing>());
    // The mover exists but refuses an int. The refusal has to come before the hands are left.
    SendMove("MoveFurniture", 42);
    EXPECT_TRUE(logs.ContainsError("MoveFurniture does not carry the item to move"));
    // TestKinds has no kind for this message's key.
    SendMove("MoveCeilingItem", player->AddComponent<PlacedThing>());
    EXPECT_TRUE(logs.ContainsError("move_ceiling_item_controller not exist"));
    EXPECT_EQ(ActiveKey(), kHands);
    // ActiveKey alone would not reveal hands that were left and entered again; the empty log does.
    EXPECT_THAT(Log(), IsEmpty());
}

TEST_F(Registry, DisposeCallsEveryKindInOrderThenPutsTheActiveOneAway) {
    StartAll();
    registry->Equip(Make("mop_level_1"));
    RecordingToolView* tool = KindOf(kMop).Tool();
    Log().clear();
    registry->Dispose();
    // Dispose hooks reach the roller too, though it has no view. The mop is deactivated after its
    // own dispose hook, so it unsubscribes twice, and the second time must do no harm.
    EXPECT_THAT(Log(), ElementsAre("hands:dispose", "mop:dispose", "roller:dispose",
                                   "furniture:dispose", "mover:dispose", "mop:exit",
                                   "mop:deactivate (shown)", "mop_in_hand:returned"));
    EXPECT_EQ(registry->ActiveController(), nullptr);
    EXPECT_FALSE(tool->Object().ActiveSelf());
    // Unsubscribed: selections and player events reach nothing.
    Log().clear();
    SendInventoryEvent("SelectMop");
    SelectSlot({});
    SendPlayerEvent("StartUse");
    // A second dispose runs the hooks again, but with no active kind nothing is deactivated.
    registry->Dispose();
    EXPECT_THAT(Log(), ElementsAre("hands:dispose", "mop:dispose", "roller:dispose",
                                   "furniture:dispose", "mover:dispose"));
}

TEST_F(Registry, ThePlayerViewsDisposeDisposesTheRegistry) {
    StartAll();
    view->Dispose();
    EXPECT_EQ(Log().front(), "hands:dispose");
    // The hands are active and have no in-hand view, so their deactivation is the final entry.
    EXPECT_EQ(Log().back(), "hands:deactivate (shown)");
    // A frame after the dispose must pass without an active kind to tick.
    Frame();
}

TEST_F(Registry, AKindWhoseViewIsDestroyedFallsBackToTheEmptyHands) {
    StartAll();
    registry->Equip(Make("chair"));
    runtime.Destroy(&ViewOf(kFurniture)->Object());
    // The destroyed view counts as missing after this frame.
    Frame();
    EXPECT_FALSE(registry->Find(kFurniture)->HasView());
    registry->Equip(nullptr);
    EXPECT_EQ(ActiveKey(), kHands);
    // The kind stays in the table without a view, so later selections of its items go to the hands
    // as well.
    registry->Equip(Make("chair"));
    EXPECT_EQ(ActiveKey(), kHands);
    EXPECT_TRUE(logs.Contains("A held item kind has no view; the empty hands take over"));
}

TEST_F(Registry, AToolViewDestroyedInTheHandsIsNotReturnedAndIsMadeAnew) {
    StartAll();
    registry->Equip(Make("mop_level_1"));
    runtime.Destroy(&KindOf(kMop).Tool()->Object());
    Frame();
    // The kind's handle empties by itself, so the deactivation below has a null view to release
    // and the pool gets no destroyed object.
    EXPECT_EQ(KindOf(kMop).Tool(), nullptr);
    registry->Equip(nullptr);
    EXPECT_FALSE(logs.Contains("Can't return a destroyed object"));
    Log().clear();
    registry->Equip(Make("mop_level_1"));
    ASSERT_NE(KindOf(kMop).Tool(), nullptr);
    // Entries 0 to 2 are the exit and deactivation of the hands and the activation of the mop. An
    // init in fourth place shows that the view is new, not a pooled one.
    EXPECT_EQ(Log()[3], "mop_in_hand:init");
}

TEST_F(Registry, ThePlayerDestroyedWithoutDisposeLeavesNothingListening) {
    StartAll();
    ItemsEquipment equipment;
    SendInventoryEvent("SelectMop");
    runtime.Destroy(player);
    Frame();
    // Cleared after the frame, so entries written while the player was torn down don't count.
    Log().clear();
    SendInventoryEvent("SelectShopItem", Make("chair"));
    SendPlayerEvent("StartUse");
    // The moved thing needs an object of its own, as the player is gone.
    SendMove("MoveFurniture", runtime.CreateObject("sofa")->AddComponent<PlacedThing>());
    EXPECT_THAT(Log(), IsEmpty());
}

TEST_F(Registry, APooledObjectOfAnotherClassGoesBackToThePool) {
    StartAll();
    auto* stranger = runtime.CreateObject("stranger")->AddComponent<PoolableThing>();
    // Put in under the mop's resource name, so the mop's next take meets an object of the wrong
    // class.
    pool->Return("mop_in_hand", stranger, false);
    registry->Equip(Make("mop_level_1"));
    ASSERT_NE(KindOf(kMop).Tool(), nullptr);
    EXPECT_TRUE(logs.Contains("Pooled object is not the tool view of its kind: mop_in_hand"));
    // The stranger was refused but not lost: the kind made its own view, and the pool still hands
    // out the stranger under that name.
    EXPECT_EQ(pool->Take("mop_in_hand"), stranger);
}

}  // namespace
}  // namespace game::held_test
