// Loading and saving the placed items of a furnished house: 500 items (200 furniture, 100 wall
// furniture, 100 ceiling items, 100 surface items over five rooms) restored by the four list
// managers from their records, and written back through the scene saver (JSON, cipher, files).
// The JSON text alone is measured beside the full save.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/data/AssetManager.h"
#include "core/data/GameDataCatalogue.h"
#include "core/data/ReferencesManager.h"
#include "core/save/GameSecrets.h"
#include "core/save/SaveLoadManager.h"
#include "core/save/SecureFileStorage.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Services.h"
#include "engine/Workers.h"
#include "house/items/ItemsManagers.h"

namespace {

using namespace game;

constexpr const char* kLocation = "bench_house";

// Gives the restored items a room to belong to; its id is the only thing it answers with.
class Room : public engine::Component, public IItemRoom {
public:
    std::string Id;
    std::string UniqueId() const override { return Id; }
};

// Looks rooms up by id and returns null for an unknown one. The map does not own the rooms: they
// are components of the runtime's objects.
class House : public IItemRoomFinder {
public:
    IItemRoom* FindRoom(std::string_view id) const override {
        // The map compares std::string keys, so the view has to be copied into a string for the
        // lookup.
        const auto found = rooms.find(std::string(id));
        return found != rooms.end() ? found->second : nullptr;
    }
    std::map<std::string, Room*> rooms;
};

// Answers with the one location whose name also prefixes the records written by FurnishedHouse. If
// the two differed, the saver would be working for another location than the stored records.
class OneLocation : public engine::Trackable, public ISaveLocations {
public:
    std::optional<std::string> CurrentLocationName() const override { return kLocation; }
    std::vector<std::string> LocationKeys() const override { return {kLocation}; }
};

// One row per list manager: where its item names come from, which component its prefabs carry, and
// the record and array that hold its items.
struct Kind {
    const char* group;  // The group of Items.json.
    const char* component;
    const char* key;
    const char* arrayKey;
    int count;
};

const Kind kKinds[] = {{"floor_furniture", "FurnitureItemPlacedController",
                        "furniture_items_manager", "furniture_item_save_models", 200},
                       {"wall_furniture", "WallFurnitureItemPlacedController",
                        "wall_furniture_items_manager", "wall_furniture_item_save_models", 100},
                       {"ceiling_items", "CeilingItemPlacedController", "ceiling_items_manager",
                        "ceiling_item_save_models", 100},
                       {"surface_items", "SurfacePlacingItemPlacedController",
                        "surface_placing_items_manager", "surface_placing_item_save_models", 100}};

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// vector here, not an error.
std::vector<std::uint8_t> ArchiveBytes() {
    std::ifstream stream(
        std::filesystem::path(RENOVATION_GENERATED_DIR) / game::kDataArchiveResource,
        std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream stream(path);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// The shipped catalogue, a resource object per item, a save system in a folder of its own and
// the stored records of the 500 items.
class FurnishedHouse {
public:
    // The process id keeps two benchmark runs at the same time out of each other's folder. Houses
    // built one after another in a process reuse the name, which works because the destructor
    // removes the folder.
    FurnishedHouse()
        : m_folder(std::filesystem::temp_directory_path() /
                   ("bench_house_items_" + std::to_string(::getpid()))),
          m_references(ArchiveBytes(), GameSecrets::Current().archivePassword) {
        engine::Log::SetSinkEnabled(false);
        GameDataCatalogue::Clear();
        // Held in an optional so that it can be built after the Clear above and dropped at a
        // chosen point in the destructor.
        m_catalogue.emplace(m_references);
        runtime.emplace(engine::RuntimeOptions{"", m_folder.string(), 2});
        // Has to come before the house is registered below, since that uses the registry of the
        // current runtime.
        runtime->MakeCurrent();
        AssetManager::Init(m_references);
        RegisterItemComponents();
        const engine::Json items = engine::Json::parse(
            ReadText(std::filesystem::path(RENOVATION_DATA_DIR) / "game" / "Items.json"));
        const engine::Json paths = engine::Json::parse(
            ReadText(std::filesystem::path(RENOVATION_DATA_DIR) / "game" / "Paths.json"));
        auto* saves = runtime->CreateObject("SaveLoadManager")->AddComponent<SaveLoadManager>();
        saves->Init();
        // The saver is handed the address of a member. The destructor resets the runtime in its
        // body, before members are destroyed, so the saver is gone before the locations are.
        saves->GetSceneComponentSaver().SetLocations(&m_locations);
        m_saver = &saves->GetSceneComponentSaver();
        for (int i = 0; i < 5; ++i) {
            auto* room = runtime->CreateObject("room")->AddComponent<Room>();
            // The ids room_0 to room_4 are the ones the records below name through i % 5.
            room->Id = "room_" + std::to_string(i);
            m_house.rooms[room->Id] = room;
        }
        m_houseService.Register(engine::ServiceRegistry::OfCurrentRuntime(), m_house);

        for (const Kind& kind : kKinds) {
            std::vector<std::string> names;
            // Each item needs a prefab name in Items.json and a path for that prefab in
            // Paths.json; the text resource is registered under that path.
            for (const auto& [name, entry] : items[kind.group].items()) {
                const std::string prefab = entry["prefabs_properties"]["prefab"];
                const std::string path = paths["prefabs"][prefab];
                // The text holds a name, one component and one child. For a floor item with prefab
                // chair it reads {"name": "chair", "components": [{"type":
                // "FurnitureItemPlacedController"}], "children": [{"name": "Body"}]}.
                runtime->GetResources().AddText(
                    "resources/" + path + ".json",
                    R"({"name": ")" + prefab + R"(", "components": [{"type": ")" + kind.component +
                        R"("}], "children": [{"name": "Body"}]})");
                names.push_back(name);
            }
            engine::Json list = engine::Json::array();
            for (int i = 0; i < kind.count; ++i) {
                // Names are reused in turn: with 30 names, item 30 takes the first again. The
                // group must hold at least one item, or the remainder would divide by zero.
                list.push_back({{"item_name", names[static_cast<std::size_t>(i) % names.size()]},
                                {"is_free", i % 7 == 0},
                                {"parent_room_id", "room_" + std::to_string(i % 5)},
                                {"position", {i * 0.5f, 0.0f, i * 0.25f}},
                                {"rotation", {0.0f, static_cast<float>(i % 4) * 90.0f, 0.0f}}});
            }
            // The first record is named bench_house_furniture_items_manager. The synchronous save
            // has the records written before a benchmark loads them.
            SecureFileStorage::Instance().SaveSync(std::string(kLocation) + "_" + kind.key,
                                                   engine::Json{{kind.arrayKey, list}}.dump(),
                                                   GameSecrets::Current().componentPassword);
        }
    }
    // The order matters. Background work ends first, so no job still uses the objects or the
    // folder; then the service goes, then the runtime, and only then the catalogue. The folder is
    // removed last.
    ~FurnishedHouse() {
        runtime->Workers().WaitIdle();
        m_houseService.Reset();
        runtime.reset();
        m_catalogue.reset();
        GameDataCatalogue::Clear();
        std::filesystem::remove_all(m_folder);
        engine::Log::SetSinkEnabled(true);
    }

    // The four list managers with their items restored.
    std::vector<ILevelItemsManager*> LoadManagers() {
        // All four are initialised before the first one loads. ItemCount casts by position, so
        // this order has to match it.
        std::vector<ILevelItemsManager*> managers{
            Add<FurnitureItemsManager>(), Add<WallFurnitureItemsManager>(),
            Add<CeilingItemsManager>(), Add<SurfacePlacingItemsManager>()};
        for (ILevelItemsManager* manager : managers) {
            manager->Load();
        }
        return managers;
    }
    // Tears the managers down and destroys their items.
    void Unload(const std::vector<ILevelItemsManager*>& managers) {
        for (ILevelItemsManager* manager : managers) {
            manager->Teardown();
        }
        // Items are destroyed only after every manager has been torn down, so no manager is still
        // running with items removed under it.
        for (auto* item : runtime->FindObjectsOfType<MovablePlacedItem>()) {
            runtime->Destroy(&item->Object());
        }
        // A frame of zero seconds lets the engine process the destroyed objects before the next
        // load, without advancing game time.
        runtime->Step(0.0f);
    }

    SceneComponentSaver& Saver() { return *m_saver; }
    // Declared first, so it would be destroyed last by default, after the rooms' map, the
    // locations and the catalogue. The destructor resets it by hand for that reason.
    std::optional<engine::Runtime> runtime;

private:
    template <class Manager>
    ILevelItemsManager* Add() {
        // The runtime owns the manager; callers get a plain pointer. It is initialised but not
        // loaded, which LoadManagers does afterwards.
        auto* manager = runtime->CreateObject("manager")->AddComponent<Manager>();
        manager->Init();
        return manager;
    }

    std::filesystem::path m_folder;
    ReferencesManager m_references;
    std::optional<GameDataCatalogue> m_catalogue;
    OneLocation m_locations;
    House m_house;
    engine::ScopedService<IItemRoomFinder> m_houseService;
    SceneComponentSaver* m_saver = nullptr;
};

// The casts are unchecked and rely on the order of LoadManagers: furniture, wall furniture,
// ceiling, surface.
std::size_t ItemCount(const std::vector<ILevelItemsManager*>& managers) {
    std::size_t count = 0;
    count += static_cast<FurnitureItemsManager*>(managers[0])->Items().size();
    count += static_cast<WallFurnitureItemsManager*>(managers[1])->Items().size();
    count += static_cast<CeilingItemsManager*>(managers[2])->Items().size();
    count += static_cast<SurfacePlacingItemsManager*>(managers[3])->Items().size();
    return count;
}

// Reading the four records, making the 500 items and restoring each.
void BM_LoadHouseItems(benchmark::State& state) {
    FurnishedHouse house;
    std::size_t items = 0;
    for (auto _ : state) {
        const auto managers = house.LoadManagers();
        items = ItemCount(managers);
        // Unloading is kept out of the measured time, yet has to happen in each iteration so that
        // the next load does not start beside the items of the last.
        state.PauseTiming();
        house.Unload(managers);
        state.ResumeTiming();
    }
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_LoadHouseItems)->Unit(benchmark::kMillisecond);

// The four records as JSON text: the refill and the writer, no cipher or file.
void BM_SerializeHouseItems(benchmark::State& state) {
    FurnishedHouse house;
    const auto managers = house.LoadManagers();
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (ILevelItemsManager* manager : managers) {
            // The list interface and the saveable interface are separate, so dynamic_cast crosses
            // from one to the other through the manager object. Every manager in the list must
            // implement both, as the result is used without a null check.
            bytes += dynamic_cast<ISaveableSceneComponent*>(manager)->Serialize().size();
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["items"] = static_cast<double>(ItemCount(managers));
}
BENCHMARK(BM_SerializeHouseItems)->Unit(benchmark::kMillisecond);

// A synchronous save of the four dirty records: JSON, cipher and files.
void BM_SaveHouseItems(benchmark::State& state) {
    FurnishedHouse house;
    const auto managers = house.LoadManagers();
    for (auto _ : state) {
        // Marked again in every iteration, so each save starts with all four records dirty. The
        // marking is part of the measured time.
        for (ILevelItemsManager* manager : managers) {
            dynamic_cast<ISaveableSceneComponent*>(manager)->SetDirty(true);
        }
        benchmark::DoNotOptimize(house.Saver().SaveAll(true));
    }
    state.counters["items"] = static_cast<double>(ItemCount(managers));
}
BENCHMARK(BM_SaveHouseItems)->Unit(benchmark::kMillisecond);

}  // namespace
