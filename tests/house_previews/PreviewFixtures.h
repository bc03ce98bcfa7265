/*
 * Builds a small self-contained game world in which placement previews can be run and observed.
 * PreviewWorld loads the JSON items and paths, adds prefab resources, registers a ray and a work
 * service that tests can alter, and fills the wallet. Take then brings a preview to the point
 * where it holds an item, while Box, Floor and AimDown set up what its ray meets. Results are read
 * back from recorders: StandInPlacedItem keeps what was done to a placed item, Journal keeps
 * events, sounds and hints, and RecordingAnalytics keeps logged events as text.
 */
#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/data/AssetManager.h"
#include "core/data/ItemTemplates.h"
#include "core/events/GameEvents.h"
#include "core/io/SoundManager.h"
#include "core/save/MoneyWallet.h"
#include "core/services/Analytics.h"
#include "core_data/DataFixtures.h"
#include "engine/Handle.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Rendering.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Services.h"
#include "engine/physics/Physics.h"
#include "house/house/RoomController.h"
#include "house/items/InteriorPlacer.h"
#include "house/items/PlacedItems.h"
#include "house/previews/PlacementTemplates.h"
#include "house/previews/PreviewContracts.h"
#include "house/surfaces/PieceControllers.h"
#include "support/LogCapture.h"

namespace game::test {

using test_support::LogCapture;

// Each prefab name here is a key into kPreviewPaths. Items may share a prefab, as bathtub does
// with chair, so they differ only in their item data. The items "broken" and "broken_door" point
// at missing_prefab, which has a path but for which PreviewWorld adds no resource, so they cover
// the failed load.
inline const char* const kPreviewItems = R"({
  "floor_furniture": {
    "chair": {"names": ["chair"], "shop_price": 100,
      "prefabs_properties": {"prefab": "chair_prefab", "template_prefab": "chair_template"},
      "furniture_properties": {"floor_requirement": ""}},
    "bathtub": {"names": ["bathtub"], "shop_price": 99,
      "prefabs_properties": {"prefab": "chair_prefab"},
      "furniture_properties": {"floor_requirement": "Tile"}},
    "broken": {"names": ["broken"], "shop_price": 50,
      "prefabs_properties": {"prefab": "missing_prefab"}},
    "plain": {"names": ["plain"], "shop_price": 50,
      "prefabs_properties": {"prefab": "plain_prefab"}},
    "armchair": {"names": ["armchair"], "shop_price": 100,
      "prefabs_properties": {"prefab": "armchair_prefab"}}
  },
  "wall_furniture": {
    "shelf": {"names": ["shelf"], "shop_price": 99,
      "prefabs_properties": {"prefab": "shelf_prefab"}}
  },
  "ceiling_items": {
    "lamp": {"names": ["lamp"], "shop_price": 1,
      "prefabs_properties": {"prefab": "lamp_prefab"}}
  },
  "surface_items": {
    "vase": {"names": ["vase"], "shop_price": 0,
      "prefabs_properties": {"prefab": "vase_prefab"}},
    "paint_blue": {"names": ["paint_blue"], "shop_price": 45,
      "prefabs_properties": {"prefab": "vase_prefab"},
      "surface_properties": {"color": [0, 0, 1, 1], "material": "m", "surface_type": "Paint"}},
    "putty_bucket": {"names": ["putty_bucket"], "shop_price": 30,
      "prefabs_properties": {"prefab": "vase_prefab"}}
  },
  "backyard": {
    "bench": {"names": ["bench"], "shop_price": 280,
      "prefabs_properties": {"prefab": "bench_prefab"},
      "backyard_properties": {"can_place_on_ground_surfaces": false}},
    "deck": {"names": ["deck"], "shop_price": 500,
      "prefabs_properties": {"prefab": "bench_prefab"},
      "backyard_properties": {"is_ground_surface": true}},
    "gnome": {"names": ["gnome"], "shop_price": 10,
      "prefabs_properties": {"prefab": "bench_prefab"},
      "backyard_properties": {"can_place_on_ground_surfaces": true}}
  },
  "doors_and_windows": {
    "door": {"names": ["door"], "shop_price": 220,
      "prefabs_properties": {"prefab": "door_prefab"},
      "placer_properties": {"placer_type": "single_door"}},
    "broken_door": {"names": ["broken_door"], "shop_price": 220,
      "prefabs_properties": {"prefab": "missing_prefab"},
      "placer_properties": {"placer_type": "single_door"}},
    "window": {"names": ["window"], "shop_price": 150,
      "prefabs_properties": {"prefab": "door_prefab"},
      "placer_properties": {"placer_type": "window"}}
  }
})";

// Maps prefab names to resource paths. PreviewWorld adds the matching text under "resources/" plus
// the path plus ".json", so a new prefab needs an entry here and an AddText there, with the same
// name in both.
inline const char* const kPreviewPaths = R"({
  "prefabs": {
    "chair_prefab": "prefabs/chair_prefab",
    "shelf_prefab": "prefabs/shelf_prefab",
    "lamp_prefab": "prefabs/lamp_prefab",
    "vase_prefab": "prefabs/vase_prefab",
    "bench_prefab": "prefabs/bench_prefab",
    "plain_prefab": "prefabs/plain_prefab",
    "armchair_prefab": "prefabs/armchair_prefab",
    "door_prefab": "prefabs/door_prefab",
    "missing_prefab": "prefabs/missing_prefab"
  }
})";

// The id must be 0 to 7, one for each byte of the array. The pointer is only an identity to
// compare or pass on and must not be dereferenced; use MakeRoom where a room's members are needed.
// As the function is inline, its static array is shared by all translation units, so Room(2) is
// the same address everywhere.
inline RoomController* Room(int id) {
    // Rooms are opaque to the previews: any distinct address names one.
    static char rooms[8];
    return reinterpret_cast<RoomController*>(&rooms[id]);
}

// Reverses Room by comparing addresses, without touching the room itself: Room(3) gives "room_3".
inline std::string RoomId(const RoomController* room) {
    for (int id = 0; id < 8; ++id) {
        if (room == Room(id)) {
            return "room_" + std::to_string(id);
        }
    }
    // Reached for null and for rooms made by MakeRoom, whose addresses lie outside the array.
    return "";
}

// A real room with that id, on its own object.
inline RoomController* MakeRoom(engine::Runtime& runtime, const std::string& id) {
    // The id serves both as the object's name and as the room's UniqueId, which is passed in
    // through ReadFields as JSON.
    auto* room = runtime.CreateObject(id)->AddComponent<RoomController>();
    engine::Json fields;
    fields["UniqueId"] = id;
    room->ReadFields(fields);
    return room;
}

// A placed item of any kind, with what the previews did to it (what the real items don't keep:
// the Init count, every pose moved to, a kind read from the resource).
class StandInPlacedItem : public engine::Component, public IPreviewPlacedItem {
public:
    PlacedItemKind Kind = PlacedItemKind::Furniture;
    // Points at the null template until InitPlaced, so PlacedMainItem can always dereference it.
    // Only the address is kept, so the item given to InitPlaced has to outlive this component.
    const ItemBase* Main = &ItemBase::NullTemplate();
    RoomController* ParentRoom = nullptr;
    bool Ground = false;
    bool IsFree = false;
    int Inits = 0;
    // The position at the latest InitPlaced, which shows whether the object had already been put
    // in place by then or was moved only afterwards.
    engine::Vector3 PositionAtInit;
    // Filled only by MoveToPose, in call order. A position set directly on the transform does not
    // show up here.
    std::vector<engine::Vector3> MovedTo;

    // The number comes from the prefab JSON that PreviewWorld writes and is cast unchecked, so it
    // has to match the order of PlacedItemKind. Without a "kind" field it is 0.
    void ReadFields(const engine::Json& fields) override {
        Kind = static_cast<PlacedItemKind>(fields.value("kind", 0));
    }
    PlacedItemKind PlacedKind() const override { return Kind; }
    RoomController* SupportRoom() const override { return ParentRoom; }
    bool IsGroundSurface() const override { return Ground; }
    const ItemBase& PlacedMainItem() const override { return *Main; }
    void InitPlaced(const ItemBase& item, bool isFree, RoomController* room) override {
        Main = &item;
        IsFree = isFree;
        ParentRoom = room;
        PositionAtInit = GetTransform().Position();
        ++Inits;
    }
    // Applies the whole pose but records only the position; a test that cares about rotation has
    // to read the transform.
    void MoveToPose(const engine::Vector3& position, const engine::Vector3& eulerAngles,
                    RoomController* room) override {
        GetTransform().SetPosition(position);
        GetTransform().SetEulerAngles(eulerAngles);
        ParentRoom = room;
        MovedTo.push_back(position);
    }
    // Uses a channel that Journal subscribes to, so a placement can be checked among its entries.
    void AnnouncePlaced() override {
        GameEventsManager::Instance().Dispatch(
            GameEventChannel::FurnitureUpdateEvents,
            GameEventMessage(GameEventChannel::FurnitureUpdateEvents, "Placed"));
    }
    // Names only rooms that came from Room; with no parent room or a real one the result is empty.
    std::string ParentRoomId() const override { return RoomId(ParentRoom); }
};

// The player's ray: a real physics ray along a ray the test sets.
class TestRay : public engine::Trackable, public IScreenCentreRay {
public:
    // Starts 3 units up at the origin and points straight down. AimDown replaces it.
    engine::Ray ray{{0, 3, 0}, {0, -1, 0}};
    bool RaycastFromScreenCentre(engine::RaycastHit& hit, float distance, int layerMask,
                                 engine::QueryTriggerInteraction triggers) const override {
        // Distance, layer mask and trigger handling are the caller's own, so a collider on a layer
        // outside the preview's mask is not hit even when the ray points at it.
        return engine::Physics::Raycast(ray, hit, distance, layerMask, triggers);
    }
};

// The work: at work or not, and how many more copies of which items the quest supplies.
class TestWork : public engine::Trackable, public IPlacementWork {
public:
    bool atWork = false;
    // Keyed by item name. Nothing here lowers a count, so a test has to change it when a copy is
    // used up.
    std::map<std::string, int> supplied;
    bool HasCurrentWork() const override { return atWork; }
    bool IsItemSuppliedByJob(const ItemBase& item) const override {
        const auto found = supplied.find(item.Name());
        // An absent name and a count of 0 both mean not supplied. The answer does not depend on
        // atWork, so a test sets the two separately.
        return found != supplied.end() && found->second > 0;
    }
};

class RecordingAnalytics : public engine::IAnalyticsClient {
public:
    void CheckAndFixDependenciesAsync(
        std::function<void(engine::AnalyticsDependencyStatus)> done) override {
        // Answers before returning, so the availability callback has already run when the call
        // ends and no waiting is needed.
        done(engine::AnalyticsDependencyStatus::Available);
    }
    void SetCollectionEnabled(bool) override {}
    // Flattens an event to one line that is easy to compare: name "buy" with parameter item set to
    // "chair" becomes "buy item=chair". Parameters keep the order in which they were given.
    void LogEvent(std::string_view name,
                  const std::vector<engine::AnalyticsParameter>& parameters) override {
        std::string text(name);
        for (const auto& parameter : parameters) {
            // Expects string values only; std::get throws if the parameter holds another type.
            text += " " + parameter.name + "=" + std::get<std::string>(parameter.value);
        }
        events.push_back(text);
    }
    std::vector<std::string> events;
};

// What the previews say: hints on the UI bus, and messages of the game channels and sounds
// ("sound <name>", heard as the empty sound table's error) in order.
class Journal : public engine::Trackable, public IGameEventListener, public IUiEventListener {
public:
    // Both the constructor and the destructor walk this list, so a channel added here is also
    // unsubscribed.
    static constexpr GameEventChannel kChannels[] = {
        GameEventChannel::InventoryEvents, GameEventChannel::FurnitureUpdateEvents,
        GameEventChannel::HouseEvents, GameEventChannel::SurfacePlacingUpdateEvents};
    Journal() {
        for (const GameEventChannel channel : kChannels) {
            GameEventsManager::Instance().Subscribe(channel, this);
        }
        UiEventsManager::Instance().Subscribe(UiEventType::InteractWithObject, this);
        // The callback captures this, so the listener must be removed before the journal goes
        // away; the destructor does that with the stored id.
        m_log = engine::Log::AddListener([this](const engine::LogMessage& message) {
            const std::string prefix = "Sound not found: ";
            // Keeps only messages with this prefix and cuts it off: "Sound not found: click"
            // becomes the entry "sound click". Other log messages are ignored.
            if (message.message.starts_with(prefix)) {
                entries.push_back("sound " + message.message.substr(prefix.size()));
            }
        });
    }
    ~Journal() override {
        engine::Log::RemoveListener(m_log);
        for (const GameEventChannel channel : kChannels) {
            GameEventsManager::Instance().Unsubscribe(channel, this);
        }
        UiEventsManager::Instance().Unsubscribe(UiEventType::InteractWithObject, this);
    }
    void OnGameEvent(const GameEventMessage& message) override {
        // A message without a name is entered as "typed". A payload is appended only when it is a
        // string, so a message "Added" carrying "chair" reads "Added chair", and other payload
        // types leave no trace.
        std::string entry = message.MessageName.value_or("typed");
        if (const auto* text = EventPayloadAs<std::string>(message.CustomData)) {
            entry += " " + *text;
        }
        entries.push_back(entry);
    }
    // Hints go to their own list, so their order relative to the entries is not kept.
    void OnUiEvent(const UiEventMessage& message) override {
        std::string entry = message.MessageName.value_or("");
        if (const auto* text = EventPayloadAs<std::string>(message.CustomData)) {
            entry += " " + *text;
        }
        hints.push_back(entry);
    }
    // Empty when there has been no hint, but also when the last one had neither name nor text;
    // check hints itself to tell these apart.
    std::string LastHint() const { return hints.empty() ? "" : hints.back(); }

    std::vector<std::string> entries;
    std::vector<std::string> hints;

private:
    engine::Log::ListenerId m_log{};
};

// The process id keeps test processes running side by side apart, and the atomic counter keeps
// worlds within one process apart. In process 412 the first name ends in "house_previews_412_0".
// Only the path is built; no folder is created here.
inline std::string UniqueFolder() {
    static std::atomic<int> counter{0};
    return (std::filesystem::temp_directory_path() /
            ("house_previews_" + std::to_string(::getpid()) + "_" + std::to_string(counter++)))
        .string();
}

// A runtime with the items above, their resources, a wallet, the ray and the work.
class PreviewWorld {
public:
    // The default of 1000 covers every item in the catalogue, for example two decks at 500 each.
    // Pass a smaller sum to test a purchase that the wallet can't pay.
    explicit PreviewWorld(int money = 1000)
        : m_folder(UniqueFolder()),
          runtime(engine::RuntimeOptions{
              .resourceRoot = {}, .privateFolder = m_folder, .workerThreads = 0}),
          m_data(Documents{{"Items.json", kPreviewItems}, {"Paths.json", kPreviewPaths}}) {
        // Comes first so that the setup below, much of it through global instances, runs with this
        // world's runtime as the current one.
        runtime.MakeCurrent();
        AssetManager::Init(m_data.References());
        // The prefab JSON names components by these strings, so each registered name must match
        // its "type" text exactly.
        engine::ComponentRegistry::Register<StandInPlacedItem>("StandInPlacedItem");
        engine::ComponentRegistry::Register<engine::BoxCollider>("BoxCollider");
        engine::Resources& resources = runtime.GetResources();
        // Pairs each prefab with its kind number, kept as text because it is spliced straight into
        // the JSON that StandInPlacedItem::ReadFields reads.
        const char* const prefabs[][2] = {{"chair_prefab", "0"},
                                          {"shelf_prefab", "1"},
                                          {"lamp_prefab", "2"},
                                          {"vase_prefab", "3"},
                                          {"bench_prefab", "4"}};
        for (const auto& [name, kind] : prefabs) {
            resources.AddText(
                std::string("resources/prefabs/") + name + ".json",
                std::string(R"({"name": ")") + name +
                    R"(", "components": [{"type": "StandInPlacedItem", "fields": {"kind": )" +
                    kind + R"(}}, {"type": "BoxCollider", "fields": {"size": [0.4, 0.4, 0.4]}}]})");
        }
        // Has no components at all, so the item "plain" loads an object with neither a placed item
        // nor a collider on it.
        resources.AddText("resources/prefabs/plain_prefab.json", R"({"name": "plain_prefab"})");
        // The armchair is a real furniture item.
        engine::ComponentRegistry::Register<FurnitureItemPlacedController>(
            "FurnitureItemPlacedController");
        resources.AddText("resources/prefabs/armchair_prefab.json",
                          R"({"name": "armchair_prefab", "components": [
                               {"type": "FurnitureItemPlacedController"},
                               {"type": "BoxCollider", "fields": {"size": [0.4, 0.4, 0.4]}}]})");
        RegisterInteriorPlacerComponents();
        resources.AddText(
            "resources/prefabs/door_prefab.json",
            R"({"name": "door_prefab", "components": [{"type": "InteriorPlacerItemPlacedController"}]})");
        // The services are this world's own members, so what a test later changes in ray or work
        // is what the previews see.
        runtime.Services().Register<IScreenCentreRay>(ray);
        runtime.Services().Register<IPlacementWork>(work);
        analytics = std::make_shared<RecordingAnalytics>();
        // The recorder is set before Initialize, so it is already the client in place when
        // initialisation runs.
        AnalyticsManager::Instance().SetClient(analytics);
        AnalyticsManager::Instance().Initialize();
        MoneyWallet::Instance().SetEarned(money, 0);
    }
    ~PreviewWorld() {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor. This
        // body runs before the members are destroyed, so the runtime still exists at this point.
        std::filesystem::remove_all(m_folder, ignored);
    }

    // A sound manager with an empty table: every sound played is logged as not found.
    void AddSounds() {
        runtime.CreateObject("Sounds")->AddComponent<SoundSources>();
        runtime.CreateObject("GameManagerScripts")->AddComponent<SoundManager>()->Init({});
    }

    // Returns a reference whose address Take hands to the preview. The world has to be built
    // first, since its constructor supplies the item data.
    static const ItemBase& Item(const std::string& name) {
        return ItemTemplatesProvider::Instance().GetItem(name);
    }
    static int Money() { return MoneyWallet::Instance().GetTotal(); }

    // A box collider of that size centred at the position.
    engine::SceneObject* Box(const std::string& name, const engine::Vector3& centre,
                             const engine::Vector3& size, int layer = 0) {
        engine::SceneObject* object = runtime.CreateObject(name);
        object->GetTransform().SetPosition(centre);
        object->AddComponent<engine::BoxCollider>()->SetSize(size);
        object->SetLayer(layer);
        return object;
    }
    // A 20 x 20 m floor whose top is at height y.
    FloorController* Floor(const std::string& type, RoomController* room, float y = 0.0f) {
        // The box is 0.2 thick and centred 0.1 below y, which puts its top exactly at y: for y = 2
        // the centre is 1.9 and the box spans 1.8 to 2.0. It lies on layer 9, so a ray needs that
        // layer in its mask to hit it.
        engine::SceneObject* object = Box("Floor", {0, y - 0.1f, 0}, {20, 0.2f, 20}, 9);
        auto* floor = object->AddComponent<FloorController>();
        // Set before Bind, so the floor already has its type when it is tied to the room.
        floor->FloorType = type;
        floor->Bind(room);
        return floor;
    }
    // The ray starts at fromY and so misses anything above that height. With the default, a floor
    // at y = 0 is met after 3 units, which the caller's ray distance has to cover.
    void AimDown(float x, float z, float fromY = 3.0f) {
        ray.ray = engine::Ray({x, fromY, z}, {0, -1, 0});
    }
    template <class T>
    std::vector<T*> All() {
        std::vector<T*> found;
        for (T* component : runtime.FindObjectsOfType<T>()) {
            // Leaves out components that the runtime still finds but whose object is no longer
            // alive, so counts reflect only what remains in the scene.
            if (component->Object().IsAlive()) {
                found.push_back(component);
            }
        }
        return found;
    }
    // Takes a preview as the held-item controllers do: made, initialised, taken, item set.
    template <class T>
    T* Take(const std::string& item, const engine::Bounds& bounds = {{0, 0.5f, 0}, {1, 1, 1}}) {
        // Each call makes a new object and preview, so two calls give two independent previews.
        // The steps keep a fixed order: sizes, Init, OnTakenFromPool, and the item last.
        T* preview = runtime.CreateObject("Template")->AddComponent<T>();
        // Only types derived from PlacementPreview are given these fields; for other types the
        // branch is not compiled, and the bounds argument has no effect.
        if constexpr (std::is_base_of_v<PlacementPreview, T>) {
            preview->Bounds = bounds;
            preview->CenterShift = {0, 0.05f, 0};
        }
        preview->Init();
        preview->OnTakenFromPool();
        preview->SetItem(&Item(item));
        return preview;
    }

private:
    // Declared ahead of runtime because members are initialised in declaration order and the
    // runtime's options read this path. Moving it below would pass an unconstructed string.
    std::string m_folder;

public:
    engine::Runtime runtime;
    TestRay ray;
    TestWork work;
    std::shared_ptr<RecordingAnalytics> analytics;

private:
    // Kept as a member so that the catalogue whose references went to AssetManager lives as long
    // as the world does.
    FixtureCatalogue m_data;
};

}  // namespace game::test
