/*
 * Checks lights, wall switches and ceiling fans in a small simulated level, from a tap through to
 * the light component, the lamp materials, the rocker pose or the blade angle. A tap on a switch
 * sends a message on the lighting channel, which the lights and room switches with the matching
 * room react to; a tap on a lamp changes that lamp directly. The fixtures build the scene objects
 * and hand a source its light and materials before the placed item is initialised with its room.
 * Tests then move time on by running the world for rockers, or by ticking the update service by
 * hand for fan blades.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/events/GameEvents.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "house/lights/LightSources.h"
#include "house/lights/LightSwitches.h"
#include "house_openables/OpenablesFixture.h"
#include "support/LogCapture.h"

using namespace game;
using game::test::LevelWorld;

namespace {

// Every message of the lighting channel, as names.
class LightingListener : public engine::Trackable, public IGameEventListener {
public:
    LightingListener() {
        // Messages are recorded from construction on, so tests create the listener after their
        // set-up and just before the first tap that matters. The manager holds a raw pointer and
        // outlives the test body, hence the matching unsubscribe in the destructor.
        GameEventsManager::Instance().Subscribe(GameEventChannel::LightingEvents, this);
    }
    ~LightingListener() override {
        GameEventsManager::Instance().Unsubscribe(GameEventChannel::LightingEvents, this);
    }
    void OnGameEvent(const GameEventMessage& message) override {
        // The payload pointer is null when the message carries no string, and then the name stands
        // alone. With "room_a" as payload the entry is "EnableLight:room_a"; a backyard message
        // without one gives "EnableBackyardLight".
        const std::string* room = EventPayloadAs<std::string>(message.CustomData);
        heard.push_back(message.MessageName.value_or("") + (room != nullptr ? ":" + *room : ""));
    }
    std::vector<std::string> heard;
};

// A room of the house, as the placed items know it.
class TestRoom : public engine::Component, public IItemRoom {
public:
    // Filled in after AddComponent has built the component, so it must be set before any item or
    // switch in the room is used: room messages are matched by this text.
    std::string Id;
    std::string UniqueId() const override { return Id; }
};

// Sets a placed item up as newly placed (in room; a backyard item stands in none).
template <class Controller>
void Place(Controller& item, IItemRoom* room) {
    // The choice is made at compile time because the Init calls take different arguments, and the
    // discarded call need not compile for the other controllers. The backyard branch drops room,
    // so its callers pass null.
    if constexpr (std::is_same_v<Controller, BackyardItemPlacedController>) {
        item.Init(ItemBase::NullTemplate(), false);
    } else {
        item.Init(ItemBase::NullTemplate(), false, room);
    }
}

// A placed item of kind Controller carrying the light source Source, its light on a child and
// a renderer with two lamp materials.
template <class Source, class Controller>
struct Lamp {
    // These pointers own nothing; the scene does. After the item is destroyed and the world has
    // stepped, a Lamp must not be read any more.
    Controller* item = nullptr;
    Source* source = nullptr;
    engine::Light* light = nullptr;
    engine::MeshRenderer* renderer = nullptr;

    // The "_Power" of both lamp materials when they agree, else -1.
    float Glow() const {
        // Both slots are indexed without a check, so the renderer needs at least two materials.
        // The -1 for a mismatch cannot be confused with the values the tests expect: 0 untouched,
        // 1 off and 5 on.
        const auto& materials = renderer->Materials();
        const float first = materials[0]->GetFloat("_Power");
        return materials[1]->GetFloat("_Power") == first ? first : -1.0f;
    }
    // Lit and Dark are not opposites. A source that is on while its light is disabled, or whose
    // materials still read 0, is neither, so asserting one of them checks all three parts at once.
    // Lamps built without materials have to be checked part by part.
    bool Lit() const { return source->IsOn() && light->Enabled() && Glow() == 5.0f; }
    bool Dark() const { return !source->IsOn() && !light->Enabled() && Glow() == 1.0f; }
};

// Gives each test a fresh level with two rooms and helpers for placing lamps and switches in them.
// A null room means the item stands in none.
class LightWorld : public ::testing::Test {
protected:
    LightWorld() {
        roomA = Room("room_a");
        roomB = Room("room_b");
        log.Clear();  // The level's start logs the house managers that this suite leaves out.
    }

    TestRoom* Room(const std::string& id) {
        auto* room = world.Make("Room_" + id)->AddComponent<TestRoom>();
        room->Id = id;
        return room;
    }

    template <class Source, class Controller>
    Lamp<Source, Controller> MakeLamp(TestRoom* room, bool withLight = true, bool glow = true) {
        // The light and both materials are made whatever the flags say; withLight and glow decide
        // just whether the source is told about them. That way a test can still inspect the light
        // of a source that was not given one.
        Lamp<Source, Controller> lamp;
        engine::SceneObject* object = world.Make("Lamp");
        engine::SceneObject* bulb = world.runtime.CreateObject("Bulb", &object->GetTransform());
        lamp.light = bulb->AddComponent<engine::Light>();
        lamp.renderer = object->AddComponent<engine::MeshRenderer>();
        lamp.renderer->SetSharedMaterials({std::make_shared<engine::Material>("lamp"),
                                           std::make_shared<engine::Material>("shade")});
        lamp.source = object->AddComponent<Source>();
        if (withLight) {
            lamp.source->SetLight(lamp.light);
        }
        if (glow) {
            lamp.source->SetUnlitMaterials({Slot(lamp.renderer, 0), Slot(lamp.renderer, 1)});
        }
        // The item comes last, once the source holds its light and materials, since setting up the
        // item is what the tests treat as the moment of placement. A field filled in after this
        // would arrive too late for checks made during placement.
        lamp.item = object->template AddComponent<Controller>();
        Place(*lamp.item, room);
        return lamp;
    }

    static MaterialLink Slot(engine::MeshRenderer* renderer, int index) {
        MaterialLink link;
        // The link keeps a renderer and a position in its material list, not the material itself.
        // Positions 0 and 1 here follow the order given to SetSharedMaterials.
        link.Renderer.Reset(renderer);
        link.Index = index;
        return link;
    }

    struct Switch {
        WallFurnitureItemPlacedController* item;
        SwitchWallFurnitureController* controller;
        engine::Transform* button;
    };
    Switch MakeSwitch(TestRoom* room) {
        engine::SceneObject* object = world.Make("Switch");
        engine::SceneObject* button = world.runtime.CreateObject("Rocker", &object->GetTransform());
        auto* controller = object->AddComponent<SwitchWallFurnitureController>();
        controller->SetButton(&button->GetTransform());
        auto* item = object->AddComponent<WallFurnitureItemPlacedController>();
        Place(*item, room);
        return {item, controller, &button->GetTransform()};
    }

    // Whether the rocker has turned to the switch's on (or off) pose.
    static bool RockerAt(const engine::Transform& button, bool on) {
        // Poses are compared as rotations because different Euler triples can describe the same
        // one. The half turns about y and z in the off pose amount to a half turn about x, which
        // leaves it at least 60 degrees from the on pose, far beyond the half degree of tolerance.
        const engine::Quaternion expected =
            on ? engine::Quaternion::Euler(60, 0, 0) : engine::Quaternion::Euler(60, 180, 180);
        return engine::Quaternion::Angle(button.LocalRotation(), expected) < 0.5f;
    }

    LocalUpdateService& Updates() const { return *world.level->LocalUpdateService(); }

    // Declared before world so that it is built first and destroyed last: it captures what the
    // level logs while starting, which the constructor then clears so that error counts begin at
    // zero.
    test_support::LogCapture log;
    LevelWorld world;
    TestRoom* roomA = nullptr;
    TestRoom* roomB = nullptr;
};

// --- The room lights of every kind ---

template <class Pair>
class RoomLights : public LightWorld {
protected:
    using Source = typename Pair::first_type;
    using Controller = typename Pair::second_type;
    Lamp<Source, Controller> Make(TestRoom* room) { return MakeLamp<Source, Controller>(room); }
};

// The pairs stand for a light source and the placed item it rides on (the types are not used
// as values).
using RoomLightKinds =
    ::testing::Types<std::pair<FurnitureItemLightSource, FurnitureItemPlacedController>,
                     std::pair<WallPlacedItemLightSource, WallFurnitureItemPlacedController>,
                     std::pair<CeilingItemLightSource, CeilingItemPlacedController>,
                     std::pair<CeilingFanLightSource, CeilingItemPlacedController>,
                     std::pair<SurfaceItemLightSource, SurfacePlacingItemPlacedController>>;

class KindNames {
public:
    template <class Pair>
    static std::string GetName(int index) {
        // Indexed by position in RoomLightKinds, so both lists must keep the same order and
        // length. A pair added there without a name here would read past the end of this array.
        static const char* const names[] = {"Furniture", "WallItem", "CeilingItem", "CeilingFan",
                                            "SurfaceItem"};
        return names[index];
    }
};

TYPED_TEST_SUITE(RoomLights, RoomLightKinds, KindNames);

TYPED_TEST(RoomLights, StartOffAndSwitchOnATapWithTheirGlow) {
    // Inherited members need this-> in the typed tests, because their base class depends on the
    // type parameter and plain names would not be looked up in it.
    auto lamp = this->Make(this->roomA);
    EXPECT_TRUE(lamp.Dark());
    lamp.source->Interact();
    EXPECT_TRUE(lamp.Lit());
    lamp.source->Interact();
    EXPECT_TRUE(lamp.Dark());
}

// A switch touches the lights of its own room only; a light in no room never follows one.
TYPED_TEST(RoomLights, FollowOnlyTheSwitchOfTheirRoom) {
    auto inA = this->Make(this->roomA);
    auto inB = this->Make(this->roomB);
    auto inNone = this->Make(nullptr);
    auto switchA = this->MakeSwitch(this->roomA);
    switchA.controller->Interact();
    EXPECT_TRUE(inA.Lit());
    EXPECT_TRUE(inB.Dark());
    EXPECT_TRUE(inNone.Dark());
    // Lit by hand before the switch goes off. Were it still dark, the off message could reach it
    // unnoticed; staying lit shows that it was not reached.
    inNone.source->Interact();
    switchA.controller->Interact();
    EXPECT_TRUE(inA.Dark());
    EXPECT_TRUE(inNone.Lit());
}

TYPED_TEST(RoomLights, MovingALitLightSwitchesItOffAndANewOneStartsOff) {
    auto lamp = this->Make(this->roomA);
    auto wallSwitch = this->MakeSwitch(this->roomA);
    wallSwitch.controller->Interact();
    EXPECT_TRUE(lamp.Lit());
    // The room stays the same, so it is the move itself that puts the light out. The switch gets
    // no change from it and still reads on, as checked below.
    lamp.item->MoveTo({1, 0, 1}, {0, 90, 0}, this->roomA);
    EXPECT_TRUE(lamp.Dark());
    auto placed = this->Make(this->roomA);
    EXPECT_TRUE(placed.Dark());
    EXPECT_TRUE(wallSwitch.controller->IsOn()) << "the switch and its lights may disagree";
    // A light moved into another room follows that room's switch from then on.
    lamp.item->MoveTo({5, 0, 5}, {0, 0, 0}, this->roomB);
    auto switchB = this->MakeSwitch(this->roomB);
    // The new switch starts off, so this first tap sends on for room_b. The lamp lighting up shows
    // that its room was taken from the latest move and not from its first placement.
    switchB.controller->Interact();
    EXPECT_TRUE(lamp.Lit());
}

// Lights are never restored lit: a level reload finds every light off.
TYPED_TEST(RoomLights, RestoredLightsStartOff) {
    auto wallSwitch = this->MakeSwitch(this->roomA);
    wallSwitch.controller->Interact();
    auto restored = this->Make(this->roomA);
    // Tapped on first, so the dark result after Load comes from loading and not from the state the
    // lamp began in. The switch of the room is on as well, and that does not light it either.
    restored.source->Interact();
    restored.item->Load({}, this->roomA);
    EXPECT_TRUE(restored.Dark());
}

// A removed light stops listening before its item is destroyed; the destroyed one is dropped.
TYPED_TEST(RoomLights, RemovedLightsNoLongerFollowTheSwitch) {
    auto removed = this->Make(this->roomA);
    auto sold = this->Make(this->roomA);
    auto wallSwitch = this->MakeSwitch(this->roomA);
    // Called on the source alone, so the item still exists and can be inspected to the end of the
    // test. The sold lamp covers the other path, where the item itself is destroyed.
    removed.source->OnRemoved();
    EXPECT_TRUE(sold.item->Sell());
    wallSwitch.controller->Interact();
    EXPECT_TRUE(removed.Dark());
    this->world.runtime.Step(0.02f);
    // The switch was left on, so these two taps send off and then on. Ending with on matters: a
    // removed light that still listened would be lit at the check.
    wallSwitch.controller->Interact();
    wallSwitch.controller->Interact();
    EXPECT_TRUE(removed.Dark());
    EXPECT_EQ(this->log.ErrorCount(), 0);
}

// --- Switches ---

TEST_F(LightWorld, TwoSwitchesOfARoomStayInStep) {
    auto lamp = MakeLamp<CeilingItemLightSource, CeilingItemPlacedController>(roomA);
    Switch first = MakeSwitch(roomA);
    Switch second = MakeSwitch(roomA);
    LightingListener listener;
    first.controller->Interact();
    EXPECT_TRUE(lamp.Lit());
    EXPECT_TRUE(first.controller->IsOn());
    EXPECT_TRUE(second.controller->IsOn());
    // The rocker turns over time while the state changes at once, so the pose is checked after a
    // wait. 0.6 seconds is enough to finish the turn; at 0.25 seconds it is still short of the
    // pose, as the backyard rocker test shows.
    world.Run(0.6f);
    EXPECT_TRUE(RockerAt(*first.button, true));
    EXPECT_TRUE(RockerAt(*second.button, true));
    second.controller->Interact();
    EXPECT_TRUE(lamp.Dark());
    EXPECT_FALSE(first.controller->IsOn());
    world.Run(0.6f);
    EXPECT_TRUE(RockerAt(*first.button, false));
    EXPECT_TRUE(RockerAt(*second.button, false));
    // Exactly one message per tap: a switch that changes because of the other's message must not
    // send one of its own, or the two would keep answering each other.
    EXPECT_EQ(listener.heard,
              (std::vector<std::string>{"EnableLight:room_a", "DisableLight:room_a"}));
}

// A tapped lamp sends nothing, so the switches do not change.
TEST_F(LightWorld, TappedLampLeavesTheSwitchesAlone) {
    auto lamp = MakeLamp<FurnitureItemLightSource, FurnitureItemPlacedController>(roomA);
    Switch wallSwitch = MakeSwitch(roomA);
    LightingListener listener;
    lamp.source->Interact();
    EXPECT_FALSE(wallSwitch.controller->IsOn());
    EXPECT_TRUE(listener.heard.empty());
    wallSwitch.controller->Interact();  // On: the lamp was on already.
    EXPECT_TRUE(lamp.Lit());
    wallSwitch.controller->Interact();
    EXPECT_TRUE(lamp.Dark());
}

// A switch whose item stands in no room, or whose room is gone, ignores taps and sends nothing.
TEST_F(LightWorld, SwitchWithoutARoomIgnoresTaps) {
    Switch homeless = MakeSwitch(nullptr);
    TestRoom* doomed = Room("room_c");
    Switch orphaned = MakeSwitch(doomed);
    // The third way to have no room: a bare controller with no placed item on its object at all.
    auto* loose = world.Make("LooseSwitch")->AddComponent<SwitchWallFurnitureController>();
    world.runtime.Destroy(&doomed->Object());
    world.runtime.Step(0.02f);
    LightingListener listener;
    for (SwitchWallFurnitureController* controller :
         {homeless.controller, orphaned.controller, loose}) {
        controller->Interact();
        EXPECT_FALSE(controller->IsOn());
    }
    EXPECT_TRUE(listener.heard.empty());
}

TEST_F(LightWorld, SwitchFollowsOnlyMessagesForItsRoom) {
    Switch wallSwitch = MakeSwitch(roomA);
    const auto send = [](const char* name, EventPayload payload) {
        GameEventsManager::Instance().Dispatch(
            GameEventChannel::LightingEvents,
            GameEventMessage(GameEventChannel::LightingEvents, name, std::move(payload)));
    };
    // Three messages that must be ignored, each for its own reason: another room, a payload that
    // is not a string, and a different message name. The matching one at the end proves that the
    // switch was listening all along.
    send("EnableLight", std::string("room_b"));
    send("EnableLight", 7);
    send("EnableBackyardLight", {});
    EXPECT_FALSE(wallSwitch.controller->IsOn());
    send("EnableLight", std::string("room_a"));
    EXPECT_TRUE(wallSwitch.controller->IsOn());
}

// --- The backyard ---

TEST_F(LightWorld, BackyardSwitchesSwitchOnlyBackyardLightsAndNotEachOther) {
    auto yard = MakeLamp<BackyardItemLightSource, BackyardItemPlacedController>(nullptr);
    auto room = MakeLamp<FurnitureItemLightSource, FurnitureItemPlacedController>(roomA);
    auto* first = world.Make("YardSwitch1")->AddComponent<BackyardSwitchController>();
    auto* second = world.Make("YardSwitch2")->AddComponent<BackyardSwitchController>();
    LightingListener listener;
    first->Interact();
    EXPECT_TRUE(yard.Lit());
    EXPECT_TRUE(room.Dark());
    second->Interact();  // Its own state was off: it sends "on" again.
    EXPECT_TRUE(first->IsOn());
    EXPECT_TRUE(second->IsOn());
    // Here the second switch is on, so it sends off. The first keeps reading on although the light
    // is out, because backyard switches do not follow messages as room switches do.
    second->Interact();
    EXPECT_TRUE(yard.Dark());
    EXPECT_TRUE(first->IsOn());
    EXPECT_EQ(listener.heard,
              (std::vector<std::string>{"EnableBackyardLight", "EnableBackyardLight",
                                        "DisableBackyardLight"}));
    // A room switch leaves the backyard alone.
    MakeSwitch(roomA).controller->Interact();
    EXPECT_TRUE(yard.Dark());
    EXPECT_TRUE(room.Lit());
}

TEST_F(LightWorld, BackyardSwitchTurnsItsRocker) {
    auto* yardSwitch = world.Make("YardSwitch")->AddComponent<BackyardSwitchController>();
    engine::SceneObject* rocker = world.runtime.CreateObject("Rocker", &yardSwitch->GetTransform());
    yardSwitch->SetButton(&rocker->GetTransform());
    yardSwitch->Interact();
    world.Run(0.25f);
    EXPECT_FALSE(RockerAt(rocker->GetTransform(), true));
    yardSwitch->Interact();  // Stops the turn on and turns to off.
    world.Run(0.6f);
    EXPECT_TRUE(RockerAt(rocker->GetTransform(), false));
}

// --- Ceiling fans ---

class CeilingFanTest : public LightWorld {
protected:
    using FanLamp = Lamp<CeilingFanLightSource, CeilingItemPlacedController>;

    FanLamp MakeFan(bool load = false, bool withLight = true) {
        engine::SceneObject* object = world.Make("Fan");
        engine::SceneObject* blade = world.runtime.CreateObject("Blade", &object->GetTransform());
        FanLamp fan;
        fan.renderer = object->AddComponent<engine::MeshRenderer>();
        fan.renderer->SetSharedMaterials({std::make_shared<engine::Material>("lamp"),
                                          std::make_shared<engine::Material>("shade")});
        fan.light = blade->AddComponent<engine::Light>();
        fan.source = object->AddComponent<CeilingFanLightSource>();
        if (withLight) {
            fan.source->SetLight(fan.light);
        }
        fan.source->SetFanBlades({&blade->GetTransform()});
        fan.item = object->AddComponent<CeilingItemPlacedController>();
        if (load) {
            fan.item->Load({}, roomA);
        } else {
            Place(*fan.item, roomA);
        }
        // Kept in the order of the MakeFan calls, so blades[1] belongs to the second fan made in a
        // test.
        blades.push_back(&blade->GetTransform());
        return fan;
    }
    static float BladeYaw(const engine::Transform& blade) { return blade.EulerAngles().y; }
    // Fans here have no lamp materials: off is the state and the light.
    static bool Off(const FanLamp& fan) { return !fan.source->IsOn() && !fan.light->Enabled(); }

    std::vector<engine::Transform*> blades;
};

// 45 degrees a second, clockwise seen from above, only while on.
TEST_F(CeilingFanTest, BladesTurnOnlyWhileOn) {
    FanLamp fan = MakeFan();
    engine::Transform& blade = *blades[0];
    // A fan is registered for ticks as soon as it is placed, even while off; the tick itself then
    // leaves the blades alone.
    EXPECT_EQ(Updates().Count(), 1u);
    Updates().Tick(0.1f);
    EXPECT_TRUE(test::SameAngle(BladeYaw(blade), 0, 1e-4f));
    fan.source->Interact();
    // 45 degrees a second for 0.1 seconds is 4.5 degrees, negative for clockwise. The next equal
    // tick adds up to -9.
    Updates().Tick(0.1f);
    EXPECT_TRUE(test::SameAngle(BladeYaw(blade), -4.5f, 1e-3f)) << BladeYaw(blade);
    Updates().Tick(0.1f);
    EXPECT_TRUE(test::SameAngle(BladeYaw(blade), -9.0f, 1e-3f));
    // Turned in world space: a tilted fan still turns its blades about the world's up axis.
    fan.item->GetTransform().SetEulerAngles({20, 0, 0});
    // Taken after the tilt so that the tilt does not count as turning. Both headings are projected
    // onto the ground plane, where a turn about the world's up axis shows at its full 45 degrees
    // for the one second.
    const engine::Vector3 before = blade.Forward();
    Updates().Tick(1.0f);
    const engine::Vector3 up = engine::Vector3::Up();
    EXPECT_NEAR(
        engine::Vector3::SignedAngle(engine::Vector3::ProjectOnPlane(before, up),
                                     engine::Vector3::ProjectOnPlane(blade.Forward(), up), up),
        -45, 0.05f);
}

TEST_F(CeilingFanTest, MovedFanStopsButStaysTicked) {
    FanLamp fan = MakeFan();
    fan.source->Interact();
    fan.item->MoveTo({1, 3, 1}, {0, 0, 0}, roomA);
    EXPECT_TRUE(Off(fan));
    const float yaw = BladeYaw(*blades[0]);
    Updates().Tick(0.1f);
    EXPECT_TRUE(test::SameAngle(BladeYaw(*blades[0]), yaw, 1e-4f));
    // Still one entry: moving neither drops the fan from the service nor registers it twice, which
    // would double its speed after the next tap.
    EXPECT_EQ(Updates().Count(), 1u);
    fan.source->Interact();
    Updates().Tick(0.1f);
    EXPECT_FALSE(test::SameAngle(BladeYaw(*blades[0]), yaw, 1e-4f));
}

TEST_F(CeilingFanTest, RestoredFanIsTickedAndSoldFanLeavesTheService) {
    FanLamp placed = MakeFan();
    FanLamp restored = MakeFan(true);
    EXPECT_EQ(Updates().Count(), 2u);
    EXPECT_TRUE(Off(restored));
    EXPECT_TRUE(placed.item->Sell());
    // No step has run since the sale, so the fan leaves the service during Sell and not when its
    // object is finally destroyed.
    EXPECT_EQ(Updates().Count(), 1u);
    restored.source->OnRemoved();
    EXPECT_EQ(Updates().Count(), 0u);
}

// A fan destroyed without its removal (a scene unloaded, an item destroyed by other code) is
// dropped by the service at once, also while a tick walks it.
TEST_F(CeilingFanTest, FanDestroyedWithoutItsRemovalLeavesTheService) {
    FanLamp first = MakeFan();
    FanLamp second = MakeFan();
    FanLamp third = MakeFan();
    for (FanLamp* fan : {&first, &second, &third}) {
        fan->source->Interact();
    }
    world.runtime.Destroy(&third.item->Object());
    EXPECT_EQ(Updates().Count(), 2u);
    Updates().Tick(0.1f);
    EXPECT_TRUE(test::SameAngle(BladeYaw(*blades[0]), -4.5f, 1e-3f));

    // The last registered fan is ticked first; an updatable it ticks destroys the first fan.
    class Destroyer : public engine::Component, public IUpdatable {
    public:
        engine::SceneObject* victim = nullptr;
        void Tick(float) override { GetRuntime().Destroy(victim); }
    };
    auto* destroyer = world.Make("Destroyer")->AddComponent<Destroyer>();
    destroyer->victim = &first.item->Object();
    // Registered last and so ticked first: the destroyer removes the first fan while the second
    // and the first are still waiting for their turn. The second must still get its tick, reaching
    // -9 after two, and the first must keep the yaw saved below.
    Updates().Register(destroyer);
    const float firstYaw = BladeYaw(*blades[0]);
    Updates().Tick(0.1f);
    EXPECT_TRUE(test::SameAngle(BladeYaw(*blades[1]), -9.0f, 1e-3f));
    EXPECT_TRUE(test::SameAngle(BladeYaw(*blades[0]), firstYaw, 1e-4f)) << "destroyed first";
    world.runtime.Step(0.02f);
    EXPECT_EQ(Updates().Count(), 2u);  // The second fan and the destroyer.
}

TEST_F(CeilingFanTest, FanWithoutALightStillSwitchesAndTurns) {
    FanLamp fan = MakeFan(false, false);
    fan.source->Interact();
    EXPECT_TRUE(fan.source->IsOn());
    EXPECT_EQ(fan.Glow(), 0.0f) << "no lamp materials were given";
    // The fresh switch sends on to a fan that is already on. It stays on, so the message sets the
    // state and does not toggle it.
    MakeSwitch(roomA).controller->Interact();
    EXPECT_TRUE(fan.source->IsOn());
    Updates().Tick(0.1f);
    EXPECT_TRUE(test::SameAngle(BladeYaw(*blades[0]), -4.5f, 1e-3f));
    EXPECT_EQ(log.ErrorCount(), 0);
}

// --- Failures ---

// Without its light a light source logs, is disabled, never follows a switch and ignores taps.
TEST_F(LightWorld, LightSourceWithoutALightIsDisabled) {
    auto lamp = MakeLamp<FurnitureItemLightSource, FurnitureItemPlacedController>(roomA, false);
    auto yard = MakeLamp<BackyardItemLightSource, BackyardItemPlacedController>(nullptr, false);
    // One error for each of the two sources; the text ends in the object's name, which MakeLamp
    // sets to "Lamp" for both.
    EXPECT_EQ(log.Errors("Can't find Light on Lamp"), 2);
    EXPECT_FALSE(lamp.source->Enabled());
    EXPECT_FALSE(yard.source->Enabled());
    lamp.source->Interact();
    yard.source->Interact();
    MakeSwitch(roomA).controller->Interact();
    world.Make("YardSwitch")->AddComponent<BackyardSwitchController>()->Interact();
    EXPECT_FALSE(lamp.source->IsOn());
    EXPECT_FALSE(yard.source->IsOn());
    EXPECT_FALSE(lamp.light->Enabled() && lamp.Glow() == 5.0f);
}

TEST_F(LightWorld, LightWithoutLampMaterialsStillSwitches) {
    auto lamp =
        MakeLamp<WallPlacedItemLightSource, WallFurnitureItemPlacedController>(roomA, true, false);
    lamp.source->Interact();
    EXPECT_TRUE(lamp.light->Enabled());
    // Both materials still hold 0, so switching wrote neither the lit 5 nor the unlit 1 to them:
    // the source changes just the slots it was given.
    EXPECT_EQ(lamp.Glow(), 0.0f);
    EXPECT_EQ(log.ErrorCount(), 0);
}

// Resource files name the light, the lamp materials, the blades and the rocker by path.
TEST_F(LightWorld, LightsAndSwitchesReadTheirFieldsFromResourceFiles) {
    // Component types have to be registered before the files are instantiated, because the JSON
    // refers to them by name.
    engine::RegisterRenderingComponents();
    RegisterLightComponents();
    world.runtime.GetResources().AddText("resources/test/Fan.json", R"({
      "name": "Fan",
      "components": [{"type": "CeilingFanLightSource", "fields": {
        "_light": "Bulb", "_fanBladeTransforms": ["Blades"],
        "_unlitMaterials": [{"renderer": "Bulb", "index": 0}]}}],
      "children": [
        {"name": "Bulb", "components": [{"type": "Light"}, {"type": "MeshRenderer"}]},
        {"name": "Blades"}]})");
    world.runtime.GetResources().AddText("resources/test/Switch.json", R"({
      "name": "Switch",
      "components": [{"type": "SwitchWallFurnitureController", "fields": {"_button": "Rocker"}}],
      "children": [{"name": "Rocker"}]})");
    engine::Resources& resources = world.runtime.GetResources();
    engine::SceneObject* fan = resources.Instantiate(world.runtime, "test/Fan", nullptr);
    engine::SceneObject* wallSwitch = resources.Instantiate(world.runtime, "test/Switch", nullptr);
    ASSERT_NE(fan, nullptr);
    ASSERT_NE(wallSwitch, nullptr);
    engine::Transform* bulb = fan->GetTransform().Find("Bulb");
    // The file describes the renderer without materials, so one is supplied here, before
    // placement. The link from the file names slot 0 of this renderer and therefore finds it. With
    // a single material, Glow could not be used on this object.
    bulb->Object().GetComponent<engine::MeshRenderer>()->SetSharedMaterials(
        {std::make_shared<engine::Material>("lamp")});
    Place(*fan->AddComponent<CeilingItemPlacedController>(), roomA);
    Place(*wallSwitch->AddComponent<WallFurnitureItemPlacedController>(), roomA);
    wallSwitch->GetComponent<SwitchWallFurnitureController>()->Interact();
    auto* source = fan->GetComponent<CeilingFanLightSource>();
    EXPECT_EQ(source->GetLight(), bulb->Object().GetComponent<engine::Light>());
    EXPECT_TRUE(source->IsOn());
    EXPECT_EQ(
        bulb->Object().GetComponent<engine::MeshRenderer>()->Materials()[0]->GetFloat("_Power"),
        5.0f);
    Updates().Tick(0.1f);
    EXPECT_TRUE(test::SameAngle(fan->GetTransform().Find("Blades")->EulerAngles().y, -4.5f, 1e-3f));
    world.Run(0.6f);
    EXPECT_TRUE(RockerAt(*wallSwitch->GetTransform().Find("Rocker"), true));
}

}  // namespace
