/*
 * Builds a player with a held-item registry for tests and records what the kinds and the UI do.
 * The constructor sets up the item data, the pool and the UI recorder; Start then lays out the
 * player, gives the registry its kinds, pool and views, and lets the player view initialise it
 * all. After that, tests act through the Send helpers, which dispatch game events, or through the
 * registry itself, and read the results from Log(), the recorder and the view lookups.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/events/EventMessages.h"
#include "core/flow/ObjectPoolController.h"
#include "core_data/DataFixtures.h"
#include "engine/Localization.h"
#include "house/previews/ToolController.h"
#include "player/held/HeldItemController.h"
#include "player/held/PlayerEquipmentViewController.h"
#include "player/inventory/ItemsEquipment.h"
#include "player_view/PlayerViewFixture.h"

namespace game::held_test {

using testing::PlayerViewFixture;

// Items of every case the registry tells apart.
inline const char* const kItems = R"({
  "tools": {
    "mop_level_1": {"names": ["mop_level_1"], "item_controller_type": "mop_item_controller",
                    "prefabs_properties": {"in_hand_prefab": "mop_in_hand"}},
    "player_pda": {"names": ["player_pda"], "item_controller_type": "pda_item_controller",
                   "prefabs_properties": {"prefab": "pda_prefab",
                                          "in_hand_prefab": "pda_in_hand"}},
    "paint_roller_level_1": {"names": ["paint_roller_level_1"],
                             "item_controller_type": "paint_roller_item_controller"},
    "putty_knife": {"names": ["putty_knife"], "item_controller_type": ""},
    "sale_terminal": {"names": ["sale_terminal"]},
    "vacuum_cleaner_level_1": {"names": ["vacuum_cleaner_level_1"],
                               "item_controller_type": "spaceship_item_controller"},
    "grass_trimmer": {"names": ["grass_trimmer"]},
    "rake": {"names": ["rake"]}
  },
  "furniture": {
    "chair": {"names": ["chair"], "item_controller_type": "furniture_item_controller",
              "max_in_slot": 3, "prefabs_properties": {"template_prefab": "chair_template"}}
  }
})";

// Everything the kinds and tool views did, in order, shared by one test.
inline std::vector<std::string>& Log() {
    // A static of an inline function is one object for the whole program. It outlives a test, so
    // the fixture has to clear it.
    static std::vector<std::string> log;
    return log;
}

// Records the UI events of the held items: modes, hints and progress.
class UiRecorder : public engine::Trackable, public IUiEventListener {
public:
    UiRecorder() {
        UiEventsManager::Instance().Subscribe(UiEventType::UiModeChange, this);
        UiEventsManager::Instance().Subscribe(UiEventType::InteractWithObject, this);
    }
    void OnUiEvent(const UiEventMessage& message) override {
        // A message without a name starts as empty text.
        std::string text = message.MessageName.value_or("");
        // Tested first because a mode travels in ModeDescription and not in CustomData. A
        // furniture switch is recorded as "PlayerControlsMode(3)"; a description of another type
        // gives "(?)".
        if (const auto* mode = dynamic_cast<const UiModeChangeMessage*>(&message)) {
            const auto* value = EventPayloadAs<PlayerControlsMode>(mode->ModeDescription);
            text += "(" + (value != nullptr ? std::to_string(static_cast<int>(*value)) : "?") + ")";
        } else if (const auto* hint = EventPayloadAs<std::string>(message.CustomData)) {
            text += "(" + *hint + ")";
        } else if (const auto* progress = EventPayloadAs<float>(message.CustomData)) {
            // Progress values get their own list and leave no event text, so exact comparisons of
            // events are not disturbed by them.
            progresses.push_back(*progress);
            return;
        } else if (message.CustomData.has_value()) {
            // Marks a payload of another type; without a payload the bare name is recorded.
            text += "(?)";
        }
        events.push_back(text);
    }
    std::vector<std::string> events;
    std::vector<float> progresses;
};

// The player as the resource lays it out, with a registry child holding one active view per
// key (each with a "WeaponPlacer" child), initialised by the player view.
class HeldItemsTest : public PlayerViewFixture {
public:
    // extra: more game-data documents beside the items (the data paths of a test).
    explicit HeldItemsTest(const char* items = kItems, const test::Documents& extra = {})
        : catalogue(WithItems(items, extra)) {
        runtime.MakeCurrent();
        pool = std::make_unique<ObjectPoolController>(runtime);
        // Removes what the previous test left in the shared log.
        Log().clear();
        ui = std::make_unique<UiRecorder>();
    }

    // Builds the player; kinds and the keys of the views under the registry are the test's.
    // prepare runs on each view before the player view initialises.
    PlayerEquipmentViewController& Start(std::vector<HeldItemKind> kinds,
                                         const std::vector<std::string>& viewKeys,
                                         const std::function<void(HeldItemView&)>& prepare = {}) {
        entity->SetLocationAndLocalPose(&location, location.RespawnPosition(), engine::Vector3());
        testing::AddBox(runtime, "Floor", engine::Vector3(0, -0.5f, 0), engine::Vector3(20, 1, 20));
        player = testing::MakePlayerObject(runtime);
        player->GetTransform().Find("PlayerCamera")->Object().AddComponent<GameCameraController>();
        engine::SceneObject* hands = runtime.CreateObject("Hands", &player->GetTransform());
        registry = hands->AddComponent<PlayerEquipmentViewController>();
        // Kinds, pool and views must be in place before view->Init, because the registry is built
        // during that call.
        registry->SetKinds(std::move(kinds));
        registry->SetObjectPool(pool.get());
        for (const std::string& key : viewKeys) {
            // Views are made in the order of viewKeys, so views[1] belongs to the second key. A
            // key given twice makes two views.
            HeldItemView* held = AddView(key);
            if (prepare) {
                prepare(*held);
            }
        }
        view = player->AddComponent<PlayerView>();
        view->SetInputSources(PlayerInputSources{});
        // By now the registry's children are complete; a view added later is not bound until the
        // test calls BuildRegistry.
        view->Init(*entity);
        return *registry;
    }

    static test::Documents WithItems(const char* items, test::Documents extra) {
        // The items come before the extra documents. The list was passed by value, so the caller's
        // stays unchanged.
        extra.insert(extra.begin(), {"Items.json", items});
        return extra;
    }

    // Creates the view without binding it to a kind. The registry must already exist, as its
    // object becomes the parent.
    HeldItemView* AddView(const std::string& key) {
        engine::SceneObject* object =
            runtime.CreateObject(key + "_view", &registry->Object().GetTransform());
        auto* held = object->AddComponent<HeldItemView>();
        held->ItemControllerType = key;
        held->SetWeaponPlacer(runtime.CreateObject("WeaponPlacer", &object->GetTransform()));
        views.push_back(held);
        return held;
    }
    // Gives the earliest view made for the key, while the registry binds the last one; with
    // duplicate keys use views directly. Destroyed views are not taken off the list, so don't look
    // up keys after destroying one.
    HeldItemView* ViewOf(const std::string& key) const {
        for (HeldItemView* held : views) {
            if (held->ItemControllerType == key) {
                return held;
            }
        }
        return nullptr;
    }
    std::string ActiveKey() const {
        const HeldItemController* active = registry->ActiveController();
        for (const std::string& key : registry->Keys()) {
            // Compares addresses, so the result is the key under which the registry itself lists
            // the active controller.
            if (registry->Find(key) == active) {
                return key;
            }
        }
        // "none" means that no kind is active, "?" that the active one is not listed under a key.
        return active == nullptr ? "none" : "?";
    }

    // Makes a separate item on each call, so two chairs made here are different items to
    // IsHolding. The name has to be one of the test's item data.
    static InventoryItemPtr Make(std::string_view name, int amount = 1) {
        return InventoryItemFactory::Instance().CreateItem(
            ItemTemplatesProvider::Instance().GetItem(name), amount, 1.0f);
    }
    static void SendPlayerEvent(const char* name, EventPayload data = {}) {
        GameEventsManager::Instance().Dispatch(
            GameEventChannel::PlayerEvents,
            GameEventMessage(GameEventChannel::PlayerEvents, name, std::move(data)));
    }
    static void SendInventoryEvent(const char* name, EventPayload data = {}) {
        GameEventsManager::Instance().Dispatch(
            GameEventChannel::InventoryEvents,
            GameEventMessage(GameEventChannel::InventoryEvents, name, std::move(data)));
    }
    // An empty payload stands for selecting nothing, which the tests expect to end in the empty
    // hands.
    static void SelectSlot(EventPayload data) {
        GameEventsManager::Instance().Dispatch(
            GameEventChannel::ItemSlotSelected,
            GameEventMessage(GameEventChannel::ItemSlotSelected, "PrimarySlot", std::move(data)));
    }
    // The payload keeps its static type, so pass a PlacedThing* and not a pointer to a base class.
    static void SendMove(const char* name, EventPayload data) {
        GameEventsManager::Instance().Dispatch(
            GameEventChannel::CustomItemControllerEvents,
            GameEventMessage(GameEventChannel::CustomItemControllerEvents, name, std::move(data)));
    }

    // Declared before the catalogue and therefore constructed first, so messages logged while the
    // item data loads are captured too.
    test::LogCapture logs;
    test::FixtureCatalogue catalogue;
    GameLocationData location = testing::MakeLocation(engine::Vector3(0, 0, -3), {0.0f});
    std::unique_ptr<ObjectPoolController> pool;
    std::unique_ptr<UiRecorder> ui;
    // The runtime owns the player, the registry and the views; these plain pointers do not keep
    // them alive and are not reset when a test destroys the objects.
    engine::SceneObject* player = nullptr;
    PlayerEquipmentViewController* registry = nullptr;
    std::vector<HeldItemView*> views;
};

}  // namespace game::held_test
