/*
 * Drives the controllers of placed house items through their life: set up or loaded, picked up,
 * moved, sold. A test puts a controller on an object in the fixture's world, calls Init or Load,
 * then steps such as CompleteInteract, MoveTo and Sell, and checks the controller's state and the
 * events the fixture's listener heard. Add-ons on the same object are told of these steps by the
 * controller, so they must be there, with their service set, before Init or Load. The last test
 * covers a link that passes price and sale on to another object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ItemsFixtures.h"
#include "core/flow/LocalUpdateService.h"
#include "engine/Rendering.h"
#include "house/interaction/ToolInteraction.h"
#include "house/items/BackyardItem.h"
#include "house/items/InteriorPlacer.h"
#include "house/items/PlacedItems.h"
#include "house/items/SaleObjectLink.h"

namespace game::test {
namespace {

namespace IT = InteractionTool;

// A ceiling fan's light as the lights will be: it ticks while it is placed, through the level's
// update service, and leaves it on removal.
class FanStandIn : public engine::Component, public ICeilingItemComponent, public IUpdatable {
public:
    // Set by the test before the item's Init or Load, since OnPlaced and OnLoaded use it without a
    // null check.
    LocalUpdateService* service = nullptr;
    int ticks = 0;
    // Hooks in the order they came, so a test can tell a placed item (Init, OnPlaced) from a
    // loaded one (Init, OnLoaded).
    std::vector<std::string> calls;
    void Init(CeilingItemPlacedController&) override { calls.push_back("Init"); }
    void OnPlaced() override {
        calls.push_back("OnPlaced");
        service->Register(this);
    }
    void OnMoved() override { calls.push_back("OnMoved"); }
    void OnLoaded() override {
        calls.push_back("OnLoaded");
        service->Register(this);
    }
    void OnRemoved() override {
        calls.push_back("OnRemoved");
        service->Unregister(this);
    }
    void Tick(float) override { ++ticks; }
};

class PlacedItemTest : public ::testing::Test {
protected:
    // Each call makes a new object, even for a name already used. The pointer is not owned by the
    // test and is good only until the object is destroyed.
    template <class T>
    T* AddItem(const std::string& name) {
        return world.runtime.CreateObject(name)->AddComponent<T>();
    }

    ItemsWorld world;
    // Only these six channels are heard, so an empty list means silence on them and says nothing
    // of other channels.
    Listener events{
        {GameEventChannel::HouseEvents, GameEventChannel::FurnitureUpdateEvents,
         GameEventChannel::CustomItemControllerEvents, GameEventChannel::BackyardItemUpdateEvents,
         GameEventChannel::InteriorPlacerUpdateEvents, GameEventChannel::CeilingItemUpdateEvents}};
};

struct SalePriceCase {
    const char* item;
    int movable;
    int door;
};

// At a price of 7 the sofa gives 5.6, rounded to 6, and the door 5.25, cut to 5. 1234 tells
// cutting from rounding: 925.5 must give 925, where rounding would give 926.
TEST_F(PlacedItemTest, SalePricesOfMovableItemsAndOfDoorsAndWindows) {
    // A movable item sells for 0.8 of its price, halves to even; a door for 0.75, truncated.
    const SalePriceCase cases[] = {{"p1", 1, 0},          {"p3", 2, 2},       {"p7", 6, 5},
                                   {"p99", 79, 74},       {"p150", 120, 112}, {"p1234", 987, 925},
                                   {"ItemBaseNull", 0, 0}};
    for (const SalePriceCase& c : cases) {
        SCOPED_TRACE(c.item);
        auto* sofa = AddItem<FurnitureItemPlacedController>("sofa");
        sofa->Init(world.Item(c.item), false, nullptr);
        EXPECT_EQ(sofa->Price(), c.movable);
        auto* door = AddItem<InteriorPlacerItemPlacedController>("door");
        door->Init(nullptr, world.Item(c.item), false);
        EXPECT_EQ(door->Price(), c.door);
        // Init runs a second time on the same door, and the new flag must replace the old one.
        door->Init(nullptr, world.Item(c.item), true);
        EXPECT_EQ(door->Price(), 0);  // Supplied for a job.
    }
}

TEST_F(PlacedItemTest, AFreeItemSellsForNothingAndIsStillRemoved) {
    auto* sofa = AddItem<FurnitureItemPlacedController>("sofa");
    sofa->Init(world.Item("sofa"), true, world.Room("kitchen"));
    EXPECT_EQ(sofa->Price(), 0);
    // The handle must read as empty as soon as Sell returns; no runtime step comes between.
    engine::Handle<FurnitureItemPlacedController> handle(sofa);
    // Sell reports success although the price is 0, so its result means that the item was removed,
    // not that money was earned.
    ASSERT_TRUE(sofa->Sell());
    EXPECT_FALSE(handle);
    ASSERT_EQ(events.heard.size(), 2u);
    EXPECT_EQ(events.heard[0].channel, GameEventChannel::FurnitureUpdateEvents);
    EXPECT_EQ(events.heard[1].name, "ItemRemoved");
    EXPECT_EQ(*EventPayloadAs<std::string>(events.heard[1].data), "kitchen");
}

TEST_F(PlacedItemTest, HoldingOneSecondWithTheHandsEntersMoveMode) {
    auto* sofa = AddItem<FurnitureItemPlacedController>("sofa");
    sofa->Init(world.Item("sofa"), false, nullptr);
    EXPECT_EQ(sofa->InteractiveType(), IT::Hands);
    // The hint is the same when asked for with a tool the item does not answer to.
    EXPECT_EQ(sofa->GetHint(IT::Mop), "ui-hint_move_item");

    // Let go after half a second: still placed.
    sofa->BeginInteract(3.0f, IT::Hands, nullptr);
    EXPECT_FLOAT_EQ(sofa->UpdateInteract(0.5f), 0.5f);
    sofa->CancelInteract();
    EXPECT_FALSE(sofa->InMoveMode());
    EXPECT_TRUE(events.heard.empty());

    // The hands' tool drives it through the frames of a 1 s hold.
    ToolInteraction hands;
    hands.Begin(*sofa, 1.0f, IT::Hands, nullptr);
    int frames = 0;
    // Four ticks of 0.25 add up to exactly 1 in floating point, so the frame count can be compared
    // exactly. The limit of 100 ends the loop if move mode never comes.
    while (!sofa->InMoveMode() && frames < 100) {
        hands.Tick(0.25f);
        ++frames;
    }
    EXPECT_EQ(frames, 4);
    EXPECT_TRUE(sofa->InMoveMode());
    EXPECT_EQ(sofa->InteractiveType(), IT::NotInteractable);
    ASSERT_EQ(events.heard.size(), 1u);
    EXPECT_EQ(events.heard[0].channel, GameEventChannel::CustomItemControllerEvents);
    EXPECT_EQ(events.heard[0].name, "MoveFurniture");
    // The payload is a pointer to the base class MovablePlacedItem, so it has to be read as that
    // type and not as the furniture controller.
    EXPECT_EQ(*EventPayloadAs<MovablePlacedItem*>(events.heard[0].data), sofa);

    // The progress is not clamped past the full second.
    sofa->BeginInteract(1.0f, IT::Hands, nullptr);
    EXPECT_FLOAT_EQ(sofa->UpdateInteract(1.25f), 1.25f);
}

// Move mode puts the whole tree on layer 2, so the old layers must be remembered object by object.
// Giving all of them the root's layer at the end would lose the blocker's 12, and in the backyard
// case turn the body's 0 into 5.
TEST_F(PlacedItemTest, LeavingMoveModeGivesEveryObjectItsOwnLayerBack) {
    struct LayerCase {
        const char* name;
        bool backyard;
        int rootLayer;
    };
    for (const LayerCase& c : {LayerCase{"furniture", false, 0}, LayerCase{"backyard", true, 5}}) {
        SCOPED_TRACE(c.name);
        engine::SceneObject* root = world.runtime.CreateObject(c.name);
        root->SetLayer(c.rootLayer);
        engine::SceneObject* blocker =
            world.runtime.CreateObject("LawnBlocker", &root->GetTransform());
        blocker->SetLayer(12);
        engine::SceneObject* trigger =
            world.runtime.CreateObject("Trigger", &blocker->GetTransform());
        // Already on the move layer before the move, and two levels deep: it must come back as 2,
        // so being on layer 2 does not show that an object was changed.
        trigger->SetLayer(2);
        engine::SceneObject* body = world.runtime.CreateObject("Body", &root->GetTransform());
        MovablePlacedItem* item = nullptr;
        if (c.backyard) {
            auto* bench = root->AddComponent<BackyardItemPlacedController>();
            bench->Init(world.Item("bench"), false);
            EXPECT_EQ(bench->SetUpLayer(), 5);
            item = bench;
        } else {
            auto* sofa = root->AddComponent<FurnitureItemPlacedController>();
            sofa->Init(world.Item("sofa"), false, nullptr);
            item = sofa;
        }
        // Enters move mode directly, without the one-second hold.
        item->CompleteInteract();
        for (engine::SceneObject* object : {root, blocker, trigger, body}) {
            EXPECT_EQ(object->Layer(), 2) << object->Name();
        }
        item->ExitMoveMode();
        EXPECT_EQ(root->Layer(), c.rootLayer);
        EXPECT_EQ(blocker->Layer(), 12);
        EXPECT_EQ(trigger->Layer(), 2);
        EXPECT_EQ(body->Layer(), 0);
        EXPECT_FALSE(item->InMoveMode());
        item->ExitMoveMode();  // Outside move mode: nothing.
        EXPECT_EQ(blocker->Layer(), 12);
    }
}

TEST_F(PlacedItemTest, MoveModeTintsTheListedMaterialsAndTheEndPutsThemBack) {
    engine::SceneObject* root = world.runtime.CreateObject("sofa");
    auto* renderer = root->AddComponent<engine::MeshRenderer>();
    auto shared = std::make_shared<engine::Material>();
    shared->SetMainColor({0.5f, 0.2f, 0.1f, 1.0f});
    renderer->SetSharedMaterial(shared);
    auto* sofa = root->AddComponent<FurnitureItemPlacedController>();
    MaterialLink link;
    link.Renderer.Reset(renderer);
    sofa->MaterialsToColor.push_back(link);
    sofa->Init(world.Item("sofa"), false, nullptr);
    sofa->CompleteInteract();
    EXPECT_EQ(renderer->Materials()[0]->GetMainColor(), engine::Color(0, 1, 0, 1));
    // The tint must go to the renderer's own copy; colouring the shared material would turn
    // everything else that uses it green.
    EXPECT_EQ(shared->GetMainColor(), engine::Color(0.5f, 0.2f, 0.1f, 1.0f));
    sofa->MoveTo({1, 0, 2}, {0, 90, 0}, nullptr);
    // Compares pointers: the renderer must hold the very same shared material again, not a copy
    // with equal colours.
    EXPECT_EQ(renderer->SharedMaterial(), shared);
}

TEST_F(PlacedItemTest, AMoveToAnotherRoomAnnouncesTheOldRoomThenTheNewOne) {
    auto* sofa = AddItem<FurnitureItemPlacedController>("sofa");
    sofa->Init(world.Item("sofa"), false, world.Room("kitchen"));
    sofa->CompleteInteract();
    // Drops the event sent on entering move mode, so the counts below cover the move alone.
    events.heard.clear();
    sofa->MoveTo({1, 0, 2}, {0, 90, 0}, world.Room("kitchen"));
    ASSERT_EQ(events.heard.size(), 1u);  // Same room: only the update.
    EXPECT_EQ(events.heard[0].channel, GameEventChannel::FurnitureUpdateEvents);
    EXPECT_FALSE(sofa->InMoveMode());

    events.heard.clear();
    // The sofa has already left move mode here, and a further move is still carried out and
    // announced.
    sofa->MoveTo({4, 0, 2}, {0, 0, 0}, world.Room("hall"));
    // The empty name is the plain furniture update, which comes after both room events.
    ASSERT_EQ(events.Names(),
              (std::vector<std::string>{"ItemMovedToOtherRoom", "ItemMovedToCurrentRoom", ""}));
    EXPECT_EQ(*EventPayloadAs<std::string>(events.heard[0].data), "kitchen");
    EXPECT_EQ(*EventPayloadAs<std::string>(events.heard[1].data), "hall");
    EXPECT_EQ(sofa->ParentRoomController(), world.Room("hall"));
    EXPECT_EQ(sofa->Record().ParentRoomId, "hall");
    EXPECT_EQ(sofa->Record().Position, engine::Vector3(4, 0, 2));

    // A destroyed room counts as none.
    world.runtime.Destroy(&world.Room("hall")->Object());
    EXPECT_EQ(sofa->ParentRoomController(), nullptr);
    EXPECT_EQ(sofa->Record().ParentRoomId, "");
}

TEST_F(PlacedItemTest, ABackyardItemAnnouncesOnItsOwnChannelOnly) {
    auto* bench = AddItem<BackyardItemPlacedController>("bench");
    bench->Init(world.Item("bench"), false);
    EXPECT_TRUE(bench->GroundSurface());
    bench->CompleteInteract();
    bench->MoveTo({3, 0, 3}, {0, 45, 0});
    bench->Sell();
    // The listener also hears the furniture channels, so this exact list shows that nothing was
    // sent there as well.
    ASSERT_EQ(events.Names(),
              (std::vector<std::string>{"MoveBackyardItem", "ItemMoved", "ItemRemoved"}));
    EXPECT_EQ(events.heard[2].channel, GameEventChannel::BackyardItemUpdateEvents);
    EXPECT_EQ(bench->Record().Position, engine::Vector3(3, 0, 3));
    auto* plain = AddItem<BackyardItemPlacedController>("plain");
    plain->Init(world.Item("sofa"), false);
    // Same controller class, other item: the ground surface setting comes from the item.
    EXPECT_FALSE(plain->GroundSurface());
}

TEST_F(PlacedItemTest, AnAddOnDestroyedWithoutItsRemovalLeavesTheUpdateServiceAndTheItem) {
    LocalUpdateService service;
    engine::SceneObject* root = world.runtime.CreateObject("fan");
    auto* fan = root->AddComponent<FanStandIn>();
    fan->service = &service;
    auto* other = root->AddComponent<FanStandIn>();
    other->service = &service;
    auto* lamp = root->AddComponent<CeilingItemPlacedController>();
    lamp->Init(world.Item("lamp"), false, nullptr);
    EXPECT_EQ(fan->calls, (std::vector<std::string>{"Init", "OnPlaced"}));
    EXPECT_EQ(service.Count(), 2u);
    service.Tick(0.1f);
    EXPECT_EQ(fan->ticks, 1);

    // The fan goes without hearing OnRemoved.
    world.runtime.Destroy(fan);
    // The step lets the destruction finish. After it the service must have dropped the fan by
    // itself, or the next tick would call a component that is gone.
    world.runtime.Step(0.0f);
    EXPECT_EQ(service.Count(), 1u);
    service.Tick(0.1f);
    EXPECT_EQ(other->ticks, 2);
    EXPECT_EQ(lamp->AddOnCount(), 1u);

    lamp->CompleteInteract();
    lamp->MoveTo({0, 3, 0}, {}, nullptr);
    EXPECT_TRUE(lamp->Sell());
    // The remaining add-on still hears of the sale and unregisters, which brings the count to 0.
    EXPECT_EQ(other->calls.back(), "OnRemoved");
    EXPECT_EQ(service.Count(), 0u);
}

TEST_F(PlacedItemTest, ALoadedItemTakesItsRecordsPoseAndTellsItsAddOns) {
    LocalUpdateService service;
    engine::SceneObject* root = world.runtime.CreateObject("lamp");
    auto* fan = root->AddComponent<FanStandIn>();
    fan->service = &service;
    auto* lamp = root->AddComponent<CeilingItemPlacedController>();
    CeilingItemSaveModel record;
    record.Item = world.Item("lamp");
    record.IsFree = true;
    record.ParentRoomId = "hall";
    record.Position = {1, 3, 2};
    record.Rotation = {0, 90, 0};
    lamp->Load(record, world.Room("hall"));
    // Loading must not call OnPlaced as well, or the fan would register twice.
    EXPECT_EQ(fan->calls, (std::vector<std::string>{"Init", "OnLoaded"}));
    EXPECT_TRUE(lamp->IsFree());
    EXPECT_EQ(lamp->GetTransform().Position(), engine::Vector3(1, 3, 2));
    EXPECT_NEAR(lamp->Record().Rotation.y, 90.0f, 1e-3f);
    // Compares addresses: the record refers to the same item template, not to a copy of it.
    EXPECT_EQ(&lamp->Record().Item.Template(), &world.Item("lamp"));
    // Loading a saved item is not news, so none of the heard channels gets an event.
    EXPECT_TRUE(events.heard.empty());
}

TEST_F(PlacedItemTest, ASaleLinkForwardsToItsTargetAndIsWorthNothingWithout) {
    auto* sofa = AddItem<FurnitureItemPlacedController>("sofa");
    sofa->Init(world.Item("sofa"), false, nullptr);
    auto* link = AddItem<SaleObjectLink>("cushion");
    link->SetLinkedSaleObject(&sofa->Object());
    // The sofa's own sale price: 0.8 of 150.
    EXPECT_EQ(link->Price(), 120);
    EXPECT_TRUE(link->Sell());
    // Once the step has passed the sofa is gone, and the link must notice this instead of using
    // its old target.
    world.runtime.Step(0.0f);
    EXPECT_EQ(link->Price(), 0);
    EXPECT_FALSE(link->Sell());

    ::test_support::LogCapture errors{engine::LogSeverity::Error};
    auto* lonely = AddItem<SaleObjectLink>("lonely");
    lonely->SetLinkedSaleObject(&world.Room("hall")->Object());
    // The message names the object that holds the link, not the target that can't be sold.
    EXPECT_TRUE(errors.Contains("Can't find ISaleObject on lonely"));
    EXPECT_EQ(lonely->Price(), 0);
}

}  // namespace
}  // namespace game::test
