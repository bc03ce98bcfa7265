/*
 * Builds a small game world for the item tests and lets them look into its save files and
 * messages. ItemsWorld ties the rest together: it makes a runtime in a temporary folder, loads the
 * catalogue texts, adds resource objects for the working prefabs, and offers two TestRooms through
 * TestHouse as a service. OneLocation fixes the location name that stored records are keyed by. A
 * test stores its records before it calls a manager's Load, and a Listener keeps messages in the
 * order they came.
 */
#pragma once

#include <any>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/AssetManager.h"
#include "core/data/ItemTemplates.h"
#include "core/events/GameEvents.h"
#include "core/save/GameSecrets.h"
#include "core/save/SaveLoadManager.h"
#include "core/save/SecureFileStorage.h"
#include "core_data/DataFixtures.h"
#include "core_save/SaveTestSupport.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Services.h"
#include "engine/Workers.h"
#include "house/items/ItemRoom.h"
#include "house/items/ItemsManagers.h"
#include "support/LogCapture.h"

namespace game::test {

// Items of every kind; "ghost_sofa" names a resource object that does not exist.
inline const char* const kItems = R"({
  "items": {
    "sofa": {"names": ["sofa", "old_sofa"], "shop_price": 150, "comfort": 2,
             "prefabs_properties": {"prefab": "SofaPrefab"}},
    "chair": {"names": ["chair"], "shop_price": 99, "comfort": 2,
              "prefabs_properties": {"prefab": "ChairPrefab"}},
    "ghost_sofa": {"names": ["ghost_sofa"], "shop_price": 10,
                   "prefabs_properties": {"prefab": "MissingPrefab"}},
    "painting": {"names": ["painting"], "shop_price": 1234, "comfort": 1,
                 "prefabs_properties": {"prefab": "PaintingPrefab"}},
    "lamp": {"names": ["lamp"], "shop_price": 7, "comfort": 0.5,
             "prefabs_properties": {"prefab": "LampPrefab"}},
    "vase": {"names": ["vase"], "shop_price": 3, "comfort": 0.25,
             "prefabs_properties": {"prefab": "VasePrefab"}},
    "bench": {"names": ["bench"], "shop_price": 40,
              "prefabs_properties": {"prefab": "BenchPrefab"},
              "backyard_properties": {"is_ground_surface": true}},
    "single_door": {"names": ["single_door"], "shop_price": 150, "comfort": 0.5,
                    "prefabs_properties": {"prefab": "DoorPrefab"},
                    "placer_properties": {"placer_type": "single_door"}},
    "window": {"names": ["window"], "shop_price": 99, "comfort": 0.25,
               "prefabs_properties": {"prefab": "WindowPrefab"},
               "placer_properties": {"placer_type": "window"}},
    "p1": {"names": ["p1"], "shop_price": 1},
    "p3": {"names": ["p3"], "shop_price": 3},
    "p7": {"names": ["p7"], "shop_price": 7},
    "p99": {"names": ["p99"], "shop_price": 99},
    "p150": {"names": ["p150"], "shop_price": 150},
    "p1234": {"names": ["p1234"], "shop_price": 1234}
  }
})";

// MissingPrefab has a path here, but ItemsWorld adds no resource at it. ghost_sofa is therefore
// found in the catalogue and fails later, when its object is to be made.
inline const char* const kPaths = R"({
  "prefabs": {
    "SofaPrefab": "prefabs/SofaPrefab",
    "ChairPrefab": "prefabs/ChairPrefab",
    "PaintingPrefab": "prefabs/PaintingPrefab",
    "LampPrefab": "prefabs/LampPrefab",
    "VasePrefab": "prefabs/VasePrefab",
    "BenchPrefab": "prefabs/BenchPrefab",
    "DoorPrefab": "prefabs/DoorPrefab",
    "WindowPrefab": "prefabs/WindowPrefab",
    "MissingPrefab": "prefabs/MissingPrefab"
  }
})";

// A room of the house: a component with an id.
class TestRoom : public engine::Component, public IItemRoom {
public:
    std::string Id;
    std::string UniqueId() const override { return Id; }
};

class TestHouse : public IItemRoomFinder {
public:
    // Null is the answer for an id that is not in the map, such as "gone_room" in a stored record.
    // The view is copied to a string because this map's default comparison looks up by
    // std::string.
    IItemRoom* FindRoom(std::string_view uniqueId) const override {
        const auto found = rooms.find(std::string(uniqueId));
        return found != rooms.end() ? found->second : nullptr;
    }
    // Plain pointers to components that live on objects of the runtime; the house does not own
    // them.
    std::map<std::string, TestRoom*> rooms;
};

class OneLocation : public engine::Trackable, public ISaveLocations {
public:
    // Store, File and Stored write this name into their keys as "starter_house_", so a change here
    // must be made there too.
    std::optional<std::string> CurrentLocationName() const override { return "starter_house"; }
    std::vector<std::string> LocationKeys() const override { return {"starter_house"}; }
};

// One message heard on a channel.
struct Heard {
    GameEventChannel channel;
    std::string name;
    EventPayload data;
};

class Listener : public engine::Trackable, public IGameEventListener {
public:
    // The loop walks the member, since the parameter is empty once it has been moved from.
    explicit Listener(std::vector<GameEventChannel> channels) : m_channels(std::move(channels)) {
        for (GameEventChannel channel : m_channels) {
            GameEventsManager::Instance().Subscribe(channel, this);
        }
    }
    // The events manager was handed this pointer, so the subscriptions must end before the
    // listener goes away.
    ~Listener() override {
        for (GameEventChannel channel : m_channels) {
            GameEventsManager::Instance().Unsubscribe(channel, this);
        }
    }
    void OnGameEvent(const GameEventMessage& message) override {
        heard.push_back(
            {message.MessageType, message.MessageName.value_or(""), message.CustomData});
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Heard& message : heard) {
            names.push_back(message.name);
        }
        return names;
    }
    std::vector<Heard> heard;

private:
    std::vector<GameEventChannel> m_channels;
};

// A runtime in a folder of its own with the items catalogue, their resource objects, a save
// system for the location "starter_house" and a house of two rooms.
class ItemsWorld {
public:
    // The order matters: the runtime is made current before its service registry is looked up, and
    // the item components are registered before a prefab that names them can be instantiated.
    ItemsWorld() : m_data(Documents{{"Items.json", kItems}, {"Paths.json", kPaths}}) {
        runtime.MakeCurrent();
        AssetManager::Init(m_data.References());
        RegisterItemComponents();
        const char* const prefabs[][2] = {{"SofaPrefab", "FurnitureItemPlacedController"},
                                          {"ChairPrefab", "FurnitureItemPlacedController"},
                                          {"PaintingPrefab", "WallFurnitureItemPlacedController"},
                                          {"LampPrefab", "CeilingItemPlacedController"},
                                          {"VasePrefab", "SurfacePlacingItemPlacedController"},
                                          {"BenchPrefab", "BackyardItemPlacedController"},
                                          {"DoorPrefab", "InteriorPlacerItemPlacedController"},
                                          {"WindowPrefab", "InteriorPlacerItemPlacedController"}};
        for (const auto& [name, type] : prefabs) {
            // For SofaPrefab this adds resources/prefabs/SofaPrefab.json with the text {"name":
            // "SofaPrefab", "components": [{"type": "FurnitureItemPlacedController"}]}. The paths
            // in kPaths leave out "resources/" and the ending.
            runtime.GetResources().AddText(std::string("resources/prefabs/") + name + ".json",
                                           std::string(R"({"name": ")") + name +
                                               R"(", "components": [{"type": ")" + type +
                                               R"("}]})");
        }
        engine::SceneObject* saves = runtime.CreateObject("SaveLoadManager");
        saveManager = saves->AddComponent<SaveLoadManager>();
        saveManager->Init();
        saveManager->GetSceneComponentSaver().SetLocations(&m_locations);
        // One id serves as object name, room id and map key, so Room(), FindRoom() and
        // parent_room_id in the records agree.
        for (const char* id : {"kitchen", "hall"}) {
            auto* room = runtime.CreateObject(id)->AddComponent<TestRoom>();
            room->Id = id;
            house.rooms[id] = room;
        }
        m_houseService.Register(engine::ServiceRegistry::OfCurrentRuntime(), house);
    }
    // This body runs before the members are destroyed, so background work ends while the runtime
    // and the folder still exist.
    ~ItemsWorld() { runtime.Workers().WaitIdle(); }

    static const ItemBase& Item(std::string_view name) {
        return ItemTemplatesProvider::Instance().GetItem(name);
    }
    // Throws std::out_of_range for an unknown id, so a mistyped room in a test shows at once;
    // FindRoom returns null instead.
    TestRoom* Room(const std::string& id) { return house.rooms.at(id); }

    template <class Manager>
    Manager* AddManager(const std::string& name) {
        // Init is called but Load is not, so a test can still store records for the manager before
        // loading it.
        auto* manager = runtime.CreateObject(name)->AddComponent<Manager>();
        manager->Init();
        return manager;
    }

    // Stored records of the location, by manager key.
    static void Store(const std::string& key, const std::string& text) {
        // A failed ASSERT_TRUE returns from Store alone, which is why Store must return void; the
        // calling test is marked as failed but goes on.
        ASSERT_TRUE(SecureFileStorage::Instance().SaveSync(
            "starter_house_" + key, text, GameSecrets::Current().componentPassword));
    }
    static std::filesystem::path File(const std::string& key) {
        return SecureFileStorage::Instance().GetFilePath("starter_house_" + key);
    }
    static std::string Stored(const std::string& key) {
        const RecordLoad load = SecureFileStorage::Instance().LoadRecord(
            "starter_house_" + key, GameSecrets::Current().componentPassword);
        return load.text;
    }

    // Declared before runtime, whose initializer reads this path; it is also destroyed after the
    // runtime.
    game::testing::TempFolder folder;

private:
    ::test_support::LogCapture m_quiet{engine::LogSeverity::Error};
    FixtureCatalogue m_data;

public:
    engine::Runtime runtime{engine::RuntimeOptions{"", folder.Path().string(), 2}};
    SaveLoadManager* saveManager = nullptr;
    TestHouse house;

private:
    OneLocation m_locations;
    // The last member, so it is destroyed first, while the house and the runtime it was registered
    // with still exist.
    engine::ScopedService<IItemRoomFinder> m_houseService;
};

}  // namespace game::test
