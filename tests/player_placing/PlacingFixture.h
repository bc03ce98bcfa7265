/*
 * Builds the small house in which the item placing and moving tests run, on top of the held-items
 * fixture. The constructor loads the catalogue and paths below, registers the component types and
 * adds prefab texts; StartPlacing then creates the player, the surfaces and the door slot, and
 * swaps the camera ray for one the test controls. A test then aims, calls Hold to select an item
 * and Tick to advance its preview, and reads the outcome from Alive, Money, the move counter or
 * the logs. StartPlacing has to run before Hold, since it creates the equipment that answers the
 * selection.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/data/AssetManager.h"
#include "core/flow/SceneMarkers.h"
#include "core/save/MoneyWallet.h"
#include "engine/Resources.h"
#include "engine/Services.h"
#include "engine/physics/Physics.h"
#include "house/house/RoomController.h"
#include "house/items/BackyardItem.h"
#include "house/items/InteriorPlacer.h"
#include "house/items/PlacedItems.h"
#include "house/previews/PlacementTemplates.h"
#include "house/previews/PreviewContracts.h"
#include "house/surfaces/PieceControllers.h"
#include "player/placing/MovingHeldItems.h"
#include "player/placing/PlacingHeldItems.h"
#include "player_held/HeldItemsFixture.h"

namespace game::placing_test {

// Each prefab and template_prefab value must be a key in kPlacingPaths. The furniture entries
// share chair_prefab and differ in what surrounds it: sofa sets single_place, stool has no
// furniture_properties, ghost names a preview prefab without a component, and crate is floor
// furniture whose preview prefab carries the wall furniture component. Prices differ so that a
// change in the wallet can tell most items apart.
inline const char* const kPlacingItems = R"({
  "furniture": {
    "chair": {"names": ["chair"], "shop_price": 100,
      "item_controller_type": "furniture_item_controller",
      "prefabs_properties": {"prefab": "chair_prefab", "template_prefab": "chair_template"},
      "furniture_properties": {"floor_requirement": ""}},
    "sofa": {"names": ["sofa"], "shop_price": 50,
      "item_controller_type": "furniture_item_controller",
      "prefabs_properties": {"prefab": "chair_prefab", "template_prefab": "chair_template"},
      "furniture_properties": {"single_place": true}},
    "stool": {"names": ["stool"], "shop_price": 10,
      "item_controller_type": "furniture_item_controller",
      "prefabs_properties": {"prefab": "chair_prefab", "template_prefab": "chair_template"}},
    "ghost": {"names": ["ghost"], "shop_price": 10,
      "item_controller_type": "furniture_item_controller",
      "prefabs_properties": {"prefab": "chair_prefab", "template_prefab": "no_template"}},
    "crate": {"names": ["crate"], "shop_price": 10,
      "item_controller_type": "furniture_item_controller",
      "prefabs_properties": {"prefab": "chair_prefab", "template_prefab": "shelf_template"}}
  },
  "wall_furniture": {
    "shelf": {"names": ["shelf"], "shop_price": 99,
      "item_controller_type": "wall_furniture_item_controller",
      "prefabs_properties": {"prefab": "shelf_prefab", "template_prefab": "shelf_template"}}
  },
  "ceiling_items": {
    "lamp": {"names": ["lamp"], "shop_price": 1,
      "item_controller_type": "ceiling_item_controller",
      "prefabs_properties": {"prefab": "lamp_prefab", "template_prefab": "lamp_template"}}
  },
  "surface_items": {
    "vase": {"names": ["vase"], "shop_price": 20,
      "item_controller_type": "surface_placing_item_controller",
      "prefabs_properties": {"prefab": "vase_prefab", "template_prefab": "vase_template"}}
  },
  "backyard": {
    "gnome": {"names": ["gnome"], "shop_price": 10,
      "item_controller_type": "backyard_item_controller",
      "prefabs_properties": {"prefab": "gnome_prefab", "template_prefab": "gnome_template"},
      "backyard_properties": {"can_place_on_ground_surfaces": true}}
  },
  "doors_and_windows": {
    "door": {"names": ["door"], "shop_price": 220,
      "item_controller_type": "interior_placer_item_controller",
      "prefabs_properties": {"prefab": "door_prefab", "template_prefab": "door_template"},
      "placer_properties": {"placer_type": "single_door"}}
  }
})";

// Second link in the lookup from item to prefab: chair_prefab leads to prefabs/chair_prefab, and
// AddResources stores the text under resources/prefabs/chair_prefab.json. A new prefab needs an
// entry here and a text there.
inline const char* const kPlacingPaths = R"({
  "prefabs": {
    "chair_prefab": "prefabs/chair_prefab", "chair_template": "prefabs/chair_template",
    "shelf_prefab": "prefabs/shelf_prefab", "shelf_template": "prefabs/shelf_template",
    "lamp_prefab": "prefabs/lamp_prefab", "lamp_template": "prefabs/lamp_template",
    "vase_prefab": "prefabs/vase_prefab", "vase_template": "prefabs/vase_template",
    "gnome_prefab": "prefabs/gnome_prefab", "gnome_template": "prefabs/gnome_template",
    "door_prefab": "prefabs/door_prefab", "door_template": "prefabs/door_template", "no_template": "prefabs/no_template"
  }
})";

// How many times each placed item was announced as moved on its kind's update channel.
class MoveCounter : public engine::Trackable, public IGameEventListener {
public:
    // Each channel here has a matching branch in OnGameEvent; a new kind of placed item needs
    // both, or its moves go uncounted.
    static constexpr GameEventChannel kChannels[] = {
        GameEventChannel::FurnitureUpdateEvents, GameEventChannel::WallFurnitureUpdateEvents,
        GameEventChannel::CeilingItemUpdateEvents, GameEventChannel::SurfacePlacingUpdateEvents,
        GameEventChannel::BackyardItemUpdateEvents};

    MoveCounter() {
        for (GameEventChannel channel : kChannels) {
            GameEventsManager::Instance().Subscribe(channel, this);
        }
    }
    // The typed messages are told apart by dynamic_cast and count only when their update type is
    // Moved. Backyard items are recognised by the message name "ItemMoved" instead, with the
    // controller pointer carried in CustomData, so that test comes last.
    void OnGameEvent(const GameEventMessage& message) override {
        if (const auto* m = dynamic_cast<const FurnitureUpdateMessage*>(&message)) {
            Count(m->FurnitureController, m->UpdateType == FurnitureUpdateType::Moved);
        } else if (const auto* w = dynamic_cast<const WallFurnitureUpdateMessage*>(&message)) {
            Count(w->WallFurnitureController, w->UpdateType == WallFurnitureUpdateType::Moved);
        } else if (const auto* c = dynamic_cast<const CeilingItemUpdateMessage*>(&message)) {
            Count(c->CeilingItemPlacedController, c->UpdateType == CeilingItemUpdateType::Moved);
        } else if (const auto* v = dynamic_cast<const SurfacePlacingUpdateMessage*>(&message)) {
            Count(v->SurfacePlacingItemPlacedController,
                  v->UpdateType == SurfacePlacingUpdateType::Moved);
        } else if (message.MessageName.value_or("") == "ItemMoved") {
            // The payload accessor gives a pointer to the stored controller pointer, so there are
            // two levels that may be null; Count drops a null item.
            const auto* item = EventPayloadAs<BackyardItemPlacedController*>(message.CustomData);
            Count(item != nullptr ? *item : nullptr, true);
        }
    }
    // Compares addresses only and never reads the items, so the caller may ask about an item that
    // has since been destroyed.
    int Moves(const MovablePlacedItem* item) const {
        int count = 0;
        for (const MovablePlacedItem* moved : m_moved) {
            count += moved == item ? 1 : 0;
        }
        return count;
    }

private:
    // Messages that are not moves, and moves without an item, end here, which keeps the branches
    // in OnGameEvent free of checks.
    void Count(const MovablePlacedItem* item, bool moved) {
        if (moved && item != nullptr) {
            m_moved.push_back(item);
        }
    }
    // Holds one entry for each announcement, so an item moved twice appears twice; Moves relies on
    // these duplicates.
    std::vector<const MovablePlacedItem*> m_moved;
};

// What the door and window slots heard on their channel.
class PlacerListener : public engine::Trackable, public IGameEventListener {
public:
    PlacerListener() {
        GameEventsManager::Instance().Subscribe(GameEventChannel::InteriorPlacerUpdateEvents, this);
    }
    // Records the message name, followed by a space and the payload when that is a string. A
    // message "A" carrying "single_door" is heard as "A single_door"; with another kind of payload
    // it is just "A".
    void OnGameEvent(const GameEventMessage& message) override {
        const auto* type = EventPayloadAs<std::string>(message.CustomData);
        heard.push_back(message.MessageName.value_or("") + (type != nullptr ? " " + *type : ""));
    }
    // Kept in order of arrival, so a test can check the sequence as well as the content.
    std::vector<std::string> heard;
};

// The player's ray from the screen centre, along a ray the test sets.
class TestRay : public engine::Trackable, public IScreenCentreRay {
public:
    // Starts at (1, 3, 1) pointing straight down until a test aims it.
    engine::Ray ray{{1, 3, 1}, {0, -1, 0}};
    // Only the ray is replaced: the caller's distance, layer mask and trigger setting still reach
    // the physics query, so a preview can miss for the same reasons as with the camera.
    bool RaycastFromScreenCentre(engine::RaycastHit& hit, float distance, int layerMask,
                                 engine::QueryTriggerInteraction triggers) const override {
        return engine::Physics::Raycast(ray, hit, distance, layerMask, triggers);
    }
};

// The player with every game kind and a view for each of the placing and moving keys, the
// items above with their previews and placed objects, a room floor, a wall, a ceiling, backyard
// ground and a door slot, and 1000 in the wallet.
class PlacingTest : public held_test::HeldItemsTest {
public:
    static constexpr float kPreviewTick = 0.1f;

    // The names registered here must equal the type strings in the prefab texts of AddResources,
    // because the text refers to components by name. The interior placer's components are
    // registered inside AddResources.
    PlacingTest() : HeldItemsTest(kPlacingItems, {{"Paths.json", kPlacingPaths}}) {
        AssetManager::Init(catalogue.References());
        RegisterPreviewComponents();
        engine::ComponentRegistry::Register<FurnitureItemPlacedController>(
            "FurnitureItemPlacedController");
        engine::ComponentRegistry::Register<WallFurnitureItemPlacedController>(
            "WallFurnitureItemPlacedController");
        engine::ComponentRegistry::Register<CeilingItemPlacedController>(
            "CeilingItemPlacedController");
        engine::ComponentRegistry::Register<SurfacePlacingItemPlacedController>(
            "SurfacePlacingItemPlacedController");
        engine::ComponentRegistry::Register<BackyardItemPlacedController>(
            "BackyardItemPlacedController");
        engine::ComponentRegistry::Register<engine::BoxCollider>("BoxCollider");
        AddResources();
        // The wallet is a singleton and outlives a test, so both parts are set: purchased money to
        // 0 and earned money to 1000, whatever an earlier test spent.
        MoneyWallet::Instance().SetPurchased(0, 0);
        MoneyWallet::Instance().SetEarned(1000, 0);
    }

    // Adds every prefab as JSON text, placed objects first and previews after them, so the tests
    // need no asset files.
    void AddResources() {
        engine::Resources& resources = runtime.GetResources();
        const char* const placed[][2] = {{"chair_prefab", "FurnitureItemPlacedController"},
                                         {"shelf_prefab", "WallFurnitureItemPlacedController"},
                                         {"lamp_prefab", "CeilingItemPlacedController"},
                                         {"vase_prefab", "SurfacePlacingItemPlacedController"},
                                         {"gnome_prefab", "BackyardItemPlacedController"}};
        // Placed prefabs get the controller of their kind and a small box collider, which lets
        // later rays and overlap queries find them.
        for (const auto& [name, type] : placed) {
            resources.AddText(
                std::string("resources/prefabs/") + name + ".json",
                std::string(R"({"name": ")") + name + R"(", "components": [{"type": ")" + type +
                    R"("}, {"type": "BoxCollider", "fields": {"size": [0.4, 0.4, 0.4]}}]})");
        }
        // The third column packs two vectors, the centre and the extents of the preview's bounds,
        // into one string that the loop below takes apart.
        const char* const templates[][3] = {
            {"chair_template", "FurnitureItemPlacementTemplate", "[0, 0.5, 0], [0.4, 0.4, 0.4]"},
            {"shelf_template", "WallFurnitureItemPlacementTemplate",
             "[0, 0, 0.3], [0.5, 0.5, 0.2]"},
            {"lamp_template", "CeilingItemPlacementTemplate", "[0, -0.3, 0], [0.3, 0.3, 0.3]"},
            {"vase_template", "SurfacePlacingItemPlacementTemplate",
             "[0, 0.2, 0], [0.2, 0.3, 0.2]"},
            {"gnome_template", "BackyardItemPlacementTemplate", "[0, 0.5, 0], [0.4, 0.4, 0.4]"}};
        for (const auto& [name, type, bounds] : templates) {
            const std::string text(bounds);
            // Points at the comma between the vectors. In "[0, 0.5, 0], [0.4, 0.4, 0.4]" the first
            // bracket closes at index 10, so split is 11: the first 11 characters are the centre,
            // and the extents start at split + 2, past the comma and space. A row must therefore
            // use exactly "], [" between its vectors.
            const std::size_t split = text.find("], [") + 1;
            resources.AddText(std::string("resources/prefabs/") + name + ".json",
                              std::string(R"({"name": ")") + name +
                                  R"(", "components": [{"type": ")" + type +
                                  R"(", "fields": {"Bounds": {"center": )" + text.substr(0, split) +
                                  R"(, "extents": )" + text.substr(split + 2) +
                                  R"(}, "CenterShift": [0, 0.05, 0]}}]})");
        }
        // The door preview has no bounds or centre shift of its own, so it stays out of the table
        // above.
        resources.AddText("resources/prefabs/door_template.json",
                          R"({"name": "door_template", "components": [
                               {"type": "InteriorPlacerItemPlacementTemplate"}]})");
        // An existing prefab without a preview component, used by the ghost item; loading it
        // succeeds, and the component is what is missing.
        resources.AddText("resources/prefabs/no_template.json", R"({"name": "no_template"})");
        RegisterInteriorPlacerComponents();
        resources.AddText("resources/prefabs/door_prefab.json",
                          R"({"name": "door_prefab",
                              "components": [{"type": "InteriorPlacerItemPlacedController"}]})");
    }

    // The player with all game kinds and the placing views; the house around it.
    void StartPlacing() {
        // The empty-hands key is added by hand because the filter below would not select it from
        // the game kinds by any of its words.
        std::vector<std::string> keys = {PlayerEquipmentViewController::kEmptyHandsKey};
        // Every game kind is passed to Start, but only keys containing one of these words get a
        // view. The match is on part of the key, so "furniture" would accept both
        // furniture_item_controller and wall_furniture_item_controller.
        for (const HeldItemKind& kind : PlayerEquipmentViewController::GameKinds()) {
            if (kind.key.find("furniture") != std::string::npos ||
                kind.key.find("ceiling") != std::string::npos ||
                kind.key.find("surface") != std::string::npos ||
                kind.key.find("backyard") != std::string::npos ||
                kind.key.find("interior") != std::string::npos) {
                keys.push_back(kind.key);
            }
        }
        Start(PlayerEquipmentViewController::GameKinds(), keys);
        // Room floor (top at 0.2, room 1) over the fixture's ground; wall at x = 5; ceiling at 2.9.
        room = runtime.CreateObject("Room")->AddComponent<RoomController>();
        room->ReadFields(engine::Json::parse(R"({"UniqueId": "room_1"})"));
        // Only the floor is put on the floor layer; the other boxes stay on layer 0. It covers x
        // and z from -4 to 4, so aim points inside the room must lie in that range.
        floor = Box("RoomFloor", {0, 0.1f, 0}, {8, 0.2f, 8}, FloorController::kFloorLayer);
        floor->AddComponent<FloorController>()->Bind(room);
        Box("Wall", {5, 1.5f, 0}, {0.2f, 3, 8})->AddComponent<WallController>()->Bind(room);
        Box("Ceiling", {0, 3.0f, 0}, {8, 0.2f, 8})->AddComponent<CeilingController>()->Bind(room);
        // Backyard ground away from the house.
        Box("Ground", {30, 0.1f, 0}, {8, 0.2f, 8})->AddComponent<GroundMarker>();
        // The slot's front face is at z = 2.9. Its type has to equal the door's placer_type in
        // kPlacingItems for the two to match.
        slot = Box("DoorSlot", {-3, 1, 3}, {1, 2, 0.2f})->AddComponent<InteriorPlacer>();
        slot->PlacerType = "single_door";
        slot->Reset();
        // The previews aim with the test's ray instead of the player's camera.
        runtime.Services().Unregister<IScreenCentreRay>(*view->WorldInteractionController());
        // The service is the fixture's own ray object, so the aiming helpers only change its ray
        // and need not register again. The player's controller is unregistered first so that it no
        // longer answers for this interface.
        runtime.Services().Register<IScreenCentreRay>(ray);
        // The equipment answers the selections with "PrimarySlot".
        equipment = std::make_unique<ItemsEquipment>();
        // Drops the messages from start-up, so log checks in a test see only what the test caused.
        logs.Clear();
    }

    // Centre and size are in world units, and the top of a box lies at the centre's y plus half
    // its height: 0.1 + 0.1 = 0.2 for the floor.
    engine::SceneObject* Box(const std::string& name, const engine::Vector3& centre,
                             const engine::Vector3& size, int layer = 0) {
        engine::SceneObject* object = runtime.CreateObject(name);
        object->GetTransform().SetPosition(centre);
        object->AddComponent<engine::BoxCollider>()->SetSize(size);
        object->SetLayer(layer);
        return object;
    }

    // Starts at height 2.5, under the ceiling's lower face at 2.9, so the floor at 0.2 is hit 2.3
    // below. At x = 30 the same call reaches the backyard ground, whose top is also at 0.2.
    void AimDown(float x, float z) { ray.ray = engine::Ray({x, 2.5f, z}, {0, -1, 0}); }
    // Starts inside the room at height 1, which puts the ceiling's lower face 1.9 above.
    void AimUp(float x, float z) { ray.ray = engine::Ray({x, 1.0f, z}, {0, 1, 0}); }
    // Runs along x from 2 to the wall's near face at 4.9, a distance of 2.9; z must stay between
    // -4 and 4 to hit the wall.
    void AimAtWall(float z) { ray.ray = engine::Ray({2, 1.5f, z}, {1, 0, 0}); }
    // Starts at z = 0 in line with the slot's centre and meets its front face after 2.9.
    void AimAtSlot() { ray.ray = engine::Ray({-3, 1, 0}, {0, 0, 1}); }

    // Selects the item as the shop does: the equipment's shop slot, then "PrimarySlot".
    InventoryItemPtr Hold(const std::string& name, int amount = 1) {
        // The item is returned so that a test can follow its amount or condition after placing.
        InventoryItemPtr item = Make(name, amount);
        SendInventoryEvent("SelectShopItem", item);
        return item;
    }
    // One frame of the active kind, long enough for the preview's next ray.
    void Tick() { registry->Tick(kPreviewTick); }

    // Collects the components whose object is alive and active through its whole parent chain.
    // Objects already destroyed or merely hidden, such as a preview switched off, are left out, so
    // the size of the result is what the player would see.
    template <class T>
    std::vector<T*> Alive() {
        std::vector<T*> found;
        for (T* component : runtime.FindObjectsOfType<T>()) {
            if (component->Object().IsAlive() && component->Object().ActiveInHierarchy()) {
                found.push_back(component);
            }
        }
        return found;
    }
    // A placing test usually compares this with 1000 less the item's price, for example 900 after
    // one chair is paid for.
    static int Money() { return MoneyWallet::Instance().GetTotal(); }

    TestRay ray;
    // Subscribes while the fixture is being built, before the test body runs, so moves are counted
    // from the first one.
    MoveCounter moves;
    std::unique_ptr<ItemsEquipment> equipment;
    // These pointers stay null until StartPlacing sets them, and the objects belong to the
    // runtime, so tests must not delete them.
    RoomController* room = nullptr;
    engine::SceneObject* floor = nullptr;
    InteriorPlacer* slot = nullptr;
};

}  // namespace game::placing_test
