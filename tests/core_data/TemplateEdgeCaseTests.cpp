/*
 * Feeds small, partly faulty documents to the template, scene, location, shop and asset loaders
 * and pins down what each one does with them. Most tests pack an archive, load it and then check
 * both the resulting data and the logged message. The pattern they record is that bad input does
 * not stop loading: a fault leads to a default value, a null template or a skipped entry. The
 * item, house, quest and shop tests go through the fixture catalogue, while the location and asset
 * tests give a references manager straight to the loader.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "DataFixtures.h"
#include "core/data/AssetManager.h"
#include "core/data/ShopController.h"
#include "core/flow/GameLocationManager.h"
#include "core/flow/SceneLoader.h"

namespace game::test {
namespace {

// Returns the null template for an unknown name, which is also logged, so callers can chain calls
// without a pointer check.
const ItemBase& Item(std::string_view name) {
    return ItemTemplatesProvider::Instance().GetItem(name);
}

// Entries a and e share the alias "seat", b has no names, c has a short colour and an unknown
// building part, and d spells its surface type in lower case. The upgrade in a points forward to
// e, which is in a later group.
const char* const kItems = R"({
  "first": {
    "a": {"names": ["chair", "seat"], "item_category": "Equipable", "shop_price": 40,
          "prefabs_properties": {}, "upgrade_data": {"item_to_upgrade": "lamp"}},
    "b": {"names": [], "item_controller_type": ""},
    "c": {"names": ["bad_colour"], "surface_properties":
          {"surface_type": "Paint", "color": [0.5, 0.5], "building_part": ["Wall", "Roof"]}},
    "d": {"names": ["bad_type"], "surface_properties": {"surface_type": "paint"}}
  },
  "second": {
    "e": {"names": ["lamp", "seat"], "item_category": "usable",
          "surface_properties": {"surface_type": "Laminat", "color": [0, 0, 1, 1]}}
  }
})";

TEST(ItemTemplates, LookupsAliasesAndTheNullTemplate) {
    LogCapture loading;
    FixtureCatalogue data(Documents{{"Items.json", kItems}});
    // All five entries are kept, the nameless one too. This read also builds the items, so their
    // loading errors are logged before the second capture below begins.
    EXPECT_EQ(GameDataCatalogue::Items().size(), 5u);
    EXPECT_EQ(Item("seat").Name(), "lamp");  // the later entry takes the shared alias
    EXPECT_EQ(Item("chair").Name(), "chair");

    LogCapture log;
    // The null template can be asked for by its own name without a complaint, whereas an empty
    // name is reported as not found.
    EXPECT_TRUE(Item("ItemBaseNull").IsNull());
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_TRUE(Item("").IsNull());
    EXPECT_TRUE(log.Contains("Item not found : "));

    const ItemBase& null = ItemBase::NullTemplate();
    EXPECT_EQ(null.Name(), "ItemBaseNull");
    // The null template is not even the same as itself, so two failed lookups never pass for a
    // match.
    EXPECT_FALSE(null.IsSameItem(null));
    EXPECT_FALSE(null.PrefabsProperties().Initialized);
    EXPECT_FALSE(null.SurfaceProperties().Initialized);
    // The upgrade of the null template is again a null template, so following upgrades needs no
    // pointer check.
    EXPECT_TRUE(null.UpgradeProperties().ItemToUpgrade().IsNull());
    EXPECT_EQ(null.GetProperties<ItemBaseProperties>(), nullptr);

    // chair lists "seat"; lamp's first name is not among chair's names.
    EXPECT_TRUE(Item("lamp").IsSameItem(Item("seat")));
    EXPECT_FALSE(Item("chair").IsSameItem(Item("lamp")));
    EXPECT_FALSE(Item("chair").IsSameItem(null));
}

TEST(ItemTemplates, BlocksAndTheirDefaults) {
    LogCapture log;
    FixtureCatalogue data(Documents{{"Items.json", kItems}});
    const ItemBase& chair = Item("chair");
    // Category names are matched exactly: "Equipable" with a capital falls back to None, while the
    // lamp's "usable" is recognised.
    EXPECT_EQ(chair.BaseProperties().ItemCategory, ItemCategory::None);
    EXPECT_EQ(Item("lamp").BaseProperties().ItemCategory, ItemCategory::Usable);
    EXPECT_EQ(chair.BaseProperties().ShopPrice.Value(), 40);
    // A missing controller type and an empty one differ: chair has no value, and the nameless
    // entry holds an empty string. That entry can be reached only by its index, 1, as items keep
    // document order.
    EXPECT_FALSE(chair.BaseProperties().ItemControllerType);
    EXPECT_EQ(GameDataCatalogue::Items()[1]->BaseProperties().ItemControllerType, "");
    // An empty block still counts as initialised and has empty strings for its fields. A block
    // that is absent, like the furniture one below, does not.
    EXPECT_TRUE(chair.PrefabsProperties().Initialized);
    EXPECT_EQ(chair.PrefabsProperties().Prefab, "");
    EXPECT_FALSE(chair.FurnitureProperties().Initialized);

    const ItemBaseProperties* registered = chair.GetProperties<ItemBaseProperties>();
    ASSERT_NE(registered, nullptr);
    // The registered properties are a separate object with the same values, so the two must not be
    // compared by address.
    EXPECT_NE(registered, &chair.BaseProperties());
    EXPECT_EQ(registered->ShopPrice.Value(), 40);
    // Asking for a block the item lacks gives a null pointer, which callers have to check.
    EXPECT_EQ(chair.GetProperties<ItemSurfaceProperties>(), nullptr);

    // An upgrade can only name an item loaded before it.
    EXPECT_TRUE(chair.UpgradeProperties().ItemToUpgrade().IsNull());
    EXPECT_TRUE(log.Contains("Item not found : lamp"));
    EXPECT_TRUE(log.Contains("first/b has no names"));

    const auto& lamp = Item("lamp").SurfaceProperties();
    EXPECT_EQ(lamp.SurfaceType, SurfaceState::Laminat);
    // The four numbers are in the order red, green, blue, alpha, so [0, 0, 1, 1] has blue at 1 and
    // red at 0.
    EXPECT_FLOAT_EQ(lamp.Color.b, 1.0f);
    EXPECT_FLOAT_EQ(lamp.Color.r, 0.0f);
}

TEST(ItemTemplates, FaultySurfaceDataIsMended) {
    LogCapture log;
    FixtureCatalogue data(Documents{{"Items.json", kItems}});
    const auto& badColour = Item("bad_colour").SurfaceProperties();
    EXPECT_TRUE(badColour.Initialized);
    // With two numbers in place of four the whole colour is dropped, so red is the default 1 and
    // not the 0.5 from the document.
    EXPECT_FLOAT_EQ(badColour.Color.r, 1.0f);
    // Only the unknown part "Roof" is left out; "Wall" from the same list survives.
    EXPECT_EQ(badColour.BuildingParts, std::vector<BuildingPart>{BuildingPart::Wall});
    EXPECT_TRUE(log.Contains("Item bad_colour: a colour needs four numbers"));
    EXPECT_TRUE(log.Contains("unknown building part \"Roof\""));
    // An unknown surface type is treated more strictly than a bad colour or part: the block as a
    // whole stays uninitialised.
    EXPECT_FALSE(Item("bad_type").SurfaceProperties().Initialized);
    EXPECT_TRUE(log.Contains("Item bad_type: unknown surface type \"paint\""));
}

TEST(ItemTemplates, NamesParseExactly) {
    // Category names are all lower case, and any other text listed here gives None, so a caller
    // can't tell a misspelt category from an absent one.
    const std::pair<const char*, ItemCategory> categories[] = {
        {"", ItemCategory::None},
        {"none", ItemCategory::None},
        {"equipable", ItemCategory::Equipable},
        {"usable", ItemCategory::Usable},
        {"construction", ItemCategory::Construction},
        {"groundplaced", ItemCategory::GroundPlaced},
        {"GroundPlaced", ItemCategory::None},
    };
    for (const auto& [text, category] : categories) {
        EXPECT_EQ(ParseItemCategory(text), category) << text;
    }
    // Surface states and building parts are written with a capital and give an empty optional when
    // unknown, unlike categories, which have None to fall back on.
    EXPECT_EQ(ParseSurfaceState("Laminat"), SurfaceState::Laminat);
    EXPECT_FALSE(ParseSurfaceState("Laminate"));
    EXPECT_EQ(ParseBuildingPart("Floor"), BuildingPart::Floor);
    EXPECT_FALSE(ParseBuildingPart("floor"));
}

const char* const kSurfaceItems = R"({"g": {"p": {"names": ["brick"],
    "surface_properties": {"surface_type": "Brick"}}}})";

// One house as JSON, with the price range and comfort bounds expected from it.
struct HouseCase {
    const char* house;
    int min;
    int max;
    float maxComfort;
    float minComfort;
};

TEST(HouseTemplates, PriceRangeAndComfortBounds) {
    // The lower comfort bound is (start - min) / (start - max) times the upper bound. For the
    // first case that is 5000 / -10000 * 2 = -1. In the third the missing minimum is read as 0 and
    // the upper bound of -3 as 3, which gives 100 / -400 * 3 = -0.75. In the last, a start price
    // above the maximum makes the result positive: 600 / 100 * 2 = 12. A start price of 0 with no
    // range gives the range 0 to 1.
    const HouseCase cases[] = {
        {R"({"names": ["h"], "start_price": 10000, "price_range": {"min": 5000, "max": 20000},
             "max_comfort_coefficient": 2})",
         5000, 20000, 2.0f, -1.0f},
        {R"({"names": ["h"], "start_price": 0})", 0, 1, 1.0f, 0.0f},
        {R"({"names": ["h"], "start_price": 100, "price_range": {"max": 500},
             "max_comfort_coefficient": -3})",
         0, 500, 3.0f, -0.75f},
        // The maximum is the start price, where the formula has no value: the bound is 0, never
        // infinite or not a number.
        {R"({"names": ["h"], "start_price": 500, "price_range": {"min": 0, "max": 500}})", 0, 500,
         1.0f, 0.0f},
        {R"({"names": ["h"], "start_price": 500, "price_range": {"min": 500, "max": 500}})", 500,
         500, 1.0f, 0.0f},
        // A start price outside the range still follows the formula.
        {R"({"names": ["h"], "start_price": 50, "price_range": {"min": 100, "max": 500}})", 100,
         500, 1.0f, 50.0f / 450.0f},
        {R"({"names": ["h"], "start_price": 600, "price_range": {"min": 0, "max": 500},
             "max_comfort_coefficient": 2})",
         0, 500, 2.0f, 12.0f},
    };
    for (const auto& c : cases) {
        LogCapture log;
        // The template is built straight from JSON. These houses have no rooms, so no item has to
        // be looked up and no catalogue is needed.
        const HouseTemplate house(engine::Json::parse(c.house));
        EXPECT_EQ(house.PriceRange().Min, c.min) << c.house;
        EXPECT_EQ(house.PriceRange().Max, c.max) << c.house;
        EXPECT_FLOAT_EQ(house.MaxComfortCoefficient(), c.maxComfort) << c.house;
        EXPECT_FLOAT_EQ(house.MinComfortCoefficient(), c.minComfort) << c.house;
        EXPECT_TRUE(std::isfinite(house.MinComfortCoefficient()));
    }
}

TEST(HouseTemplates, DuplicatesRoomsAndUnknownTemplates) {
    LogCapture log;
    FixtureCatalogue data({{"Items.json", kSurfaceItems}, {"HousesData.json", R"({
        "one": {"names": ["same"], "start_price": 1},
        "two": {"names": ["same"], "start_price": 2, "room_templates": {
            "hall": {"surfaces": {"w1": {"surface_item": "brick"}, "w2": {"surface_item": "gold"},
                                  "w3": {}},
                     "furniture": {"brick": 2, "sofa": 1}},
            "attic": {"furniture": null}}},
        "nameless": {"names": []}
    })"}});
    // Three entries leave one house: "two" replaces "one" under the shared name, which the start
    // price of 2 confirms, and the nameless one is dropped because the name is the key.
    ASSERT_EQ(GameDataCatalogue::Houses().size(), 1u);
    const HouseTemplate& house = *GameDataCatalogue::Houses().at("same");
    EXPECT_EQ(house.StartPrice(), 2);
    ASSERT_EQ(house.RoomTemplates().size(), 2u);
    // Rooms keep document order, so index 0 is the hall and index 1 the attic.
    const RoomTemplate& hall = house.RoomTemplates()[0];
    EXPECT_EQ(hall.RoomId(), "hall");
    // The hall gives neither a display name nor a garbage type, so both come from the defaults.
    EXPECT_EQ(hall.LocalizedRoomName(), "room_default_name");
    EXPECT_EQ(hall.GarbageType(), "live_room_garbage");
    // An entry naming an unknown item is kept with the null template; a surface without
    // "surface_item" cannot be set up and is left out.
    const struct {
        const char* surface;
        bool kept;
        const char* item;
    } surfaces[] = {{"w1", true, "brick"}, {"w2", true, "ItemBaseNull"}, {"w3", false, ""}};
    for (const auto& c : surfaces) {
        const auto found = hall.SurfaceTemplates().find(c.surface);
        // Being found must match the expected outcome exactly, and the test ends here on a
        // mismatch, so the iterator below is used only when it is valid.
        ASSERT_EQ(found != hall.SurfaceTemplates().end(), c.kept) << c.surface;
        if (c.kept) {
            EXPECT_EQ(found->second.SurfaceItem().Name(), c.item) << c.surface;
        }
    }
    EXPECT_TRUE(hall.SurfaceTemplates().at("w2").SurfaceItem().IsNull());
    EXPECT_TRUE(log.Contains("Item not found : gold"));
    EXPECT_TRUE(log.Contains("Room hall: surface w3 has no surface_item"));
    // Furniture is kept as names with counts and is not resolved to items. The unknown "sofa"
    // therefore stays in the map, and whoever looks it up later gets the null template.
    EXPECT_EQ(hall.Furniture().size(), 2u);
    EXPECT_EQ(hall.Furniture().at("sofa"), 1);
    EXPECT_TRUE(ItemTemplatesProvider::Instance().GetItem("sofa").IsNull());
    // The attic has null in place of an object, which is read as no furniture.
    EXPECT_TRUE(house.RoomTemplates()[1].Furniture().empty());
    EXPECT_TRUE(log.Contains("House nameless has no names"));
}

TEST(WorkQuestTemplates, QuestsRoomsAndTasks) {
    LogCapture log;
    FixtureCatalogue data({{"Items.json", kSurfaceItems}, {"WorkQuestsData.json", R"({
        "work_quests": {
            "job": {"full_reward_price": 300, "room_templates": {
                "b_room": {"room_tasks": {
                    "x": {"task_id": "t1", "task_type": "remove_dirt", "required_count": 4},
                    "y": {"task_id": "t2", "task_type": "change_room_surface_item",
                          "required_item": "brick", "required_count": 2},
                    "z": {"task_id": "t3", "task_type": "place_item", "required_item": "nothing"},
                    "w": {"task_id": "t4", "task_type": "sweep"}},
                    "room_template": {"garbage_type": "car_service_garbage"}},
                "a_room": {"room_tasks": {}}}},
            "empty_job": {}
        },
        "locations": {
            "l1": {"names": ["site"], "work_quest": "missing"},
            "l2": {"names": []}
        }
    })"}});
    // Both quests are kept, even the one whose entry is an empty object. The key in the document
    // serves as the quest id.
    ASSERT_EQ(GameDataCatalogue::WorkQuests().size(), 2u);
    EXPECT_TRUE(GameDataCatalogue::WorkQuests().at("empty_job")->RoomTemplates().empty());
    const WorkQuestTemplate& job = *GameDataCatalogue::WorkQuests().at("job");
    EXPECT_EQ(job.QuestId(), "job");
    EXPECT_EQ(job.FullRewardPrice(), 300);
    ASSERT_EQ(job.RoomTemplates().size(), 1u);  // a room without room_template is left out
    EXPECT_TRUE(log.Contains("Quest job: room a_room has no room_template"));
    const WorkQuestRoomTemplate& room = job.RoomTemplates()[0];
    EXPECT_EQ(room.RoomTemplate().GarbageType(), "car_service_garbage");
    // Every task is kept in document order; one naming an unknown item has the null item.
    const struct {
        const char* id;
        WorkTaskType type;
        const char* item;
        int count;
    } tasks[] = {{"t1", WorkTaskType::RemoveDirt, "ItemBaseNull", 4},
                 {"t2", WorkTaskType::ChangeRoomSurfaceItem, "brick", 2},
                 {"t3", WorkTaskType::PlaceItem, "ItemBaseNull", 0},
                 {"t4", WorkTaskType::RemoveGarbage, "ItemBaseNull", 0}};
    // The sizes must match before the loop, which uses one index for both lists.
    ASSERT_EQ(room.TaskTemplates().size(), std::size(tasks));
    for (std::size_t i = 0; i < std::size(tasks); ++i) {
        // The tasks' keys in the document are x, y, z and w. Sorting by key would put t4 first, so
        // finding it last shows that the order was kept.
        const WorkTaskTemplate& task = room.TaskTemplates()[i];
        EXPECT_EQ(task.TaskId(), tasks[i].id);
        // The unknown type "sweep" of t4 does not remove the task but turns it into RemoveGarbage.
        EXPECT_EQ(task.TaskType(), tasks[i].type) << tasks[i].id;
        // A task that names no item and one that names an unknown item end up alike, with the null
        // template. Only the unknown name is logged as not found.
        EXPECT_EQ(task.RequiredItem().Name(), tasks[i].item) << tasks[i].id;
        // A missing count is read as 0, as for t3 and t4.
        EXPECT_EQ(task.RequiredCount(), tasks[i].count) << tasks[i].id;
    }
    EXPECT_TRUE(room.TaskTemplates()[2].RequiredItem().IsNull());
    EXPECT_TRUE(log.Contains("Item not found : nothing"));

    // A location naming an unknown quest is kept (and reported); a nameless one is not.
    ASSERT_EQ(GameDataCatalogue::WorkLocations().size(), 1u);
    EXPECT_TRUE(GameDataCatalogue::WorkLocations().contains("site"));
    EXPECT_TRUE(log.Contains("names an unknown work quest: missing"));
}

TEST(GameLocations, TableEntriesAndMendedNames) {
    LogCapture log;
    ReferencesManager references(MakeArchive({{"ScenesData.json", R"({
            "a": {"SceneName": "Level", "SceneType": "Core"},
            "b": {"SceneName": "Level", "SceneType": "Unknown"},
            "c": {"SceneName": "World", "SceneType": "GlobalWorld"}})"},
                                              {"GameLocationsData.json", R"({
            "home": {"scene": "Level", "name": "home", "respawn_position": [1, 2, 3],
                     "floors_data": [0, 3]},
            "renamed": {"scene": "World", "name": "other"},
            "unnamed": {"scene": "World"},
            "nowhere": {"scene": "Missing", "name": "nowhere"}})"}}),
                                 GameSecrets().archivePassword);
    // This has to come before the location manager is made, because each location's scene is
    // checked against the list.
    SceneLoader::ReadSceneList(references);
    // Scenes are found by SceneName, not by the outer key. Entries a and b both describe "Level":
    // the later one wins, and its unknown type falls back to GameLevel, so the Core of the first
    // is gone.
    EXPECT_EQ(SceneLoader::GetSceneData("Level")->SceneType, SceneType::GameLevel);
    EXPECT_EQ(SceneLoader::GetSceneData("World")->SceneType, SceneType::GlobalWorld);
    // An unlisted scene gives an empty result and a log entry, so callers must check before
    // dereferencing.
    EXPECT_FALSE(SceneLoader::GetSceneData("Missing"));
    EXPECT_TRUE(log.Contains("Scene is not in list - Missing"));

    GameLocationManager manager(references);
    // Three of the four locations remain; "nowhere" is left out because its scene is not in the
    // list.
    ASSERT_EQ(manager.Locations().size(), 3u);
    const GameLocationData* home = manager.FindLocation("home");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->RespawnPosition(), engine::Vector3(1, 2, 3));
    EXPECT_EQ(home->FloorsData(), (std::vector<float>{0.0f, 3.0f}));
    EXPECT_TRUE(home->CeilingsData().empty());
    EXPECT_EQ(home->ToLocationPosition(engine::Vector3(4, 5, 6)), engine::Vector3());
    // The outer key wins over the "name" field: "other" is replaced by "renamed", and a missing
    // name is filled in the same way. The key and the location's own name therefore always agree.
    EXPECT_EQ(manager.FindLocation("renamed")->Name(), "renamed");
    EXPECT_EQ(manager.FindLocation("unnamed")->Name(), "unnamed");
    EXPECT_EQ(manager.FindLocation("nowhere"), nullptr);
    EXPECT_TRUE(log.Contains("Location nowhere names an unlisted scene"));
}

TEST(ShopCatalogue, RepeatedAndEmptyCategoriesAndUnknownItems) {
    LogCapture log;
    // The key "walls" appears twice, first with one brick and then with two.
    FixtureCatalogue data(
        {{"Items.json", kSurfaceItems}, {"MoneyShop.json", R"({"placed_products": {
            "walls": ["brick"], "empty": [], "other": ["gold", "brick"], "walls": ["brick", "brick"]},
            "ignored": 1})"}});
    // The catalogue fixture must exist first, since the shop resolves its item names through it.
    ShopController::LoadCatalogue(data.References());
    const auto& shop = ShopController::ShopData();
    // A category without items is still listed, so the three are walls, empty and other.
    ASSERT_EQ(shop.ItemsByCategory.size(), 3u);
    // The repeated category takes the later list but keeps its first place in the order.
    EXPECT_EQ(shop.ItemsByCategory.begin()->first, "walls");
    EXPECT_EQ(shop.ItemsByCategory.at("walls").size(), 2u);
    EXPECT_TRUE(shop.ItemsByCategory.at("empty").empty());
    // Two bricks from walls, none from empty and two from other make 4; keeping both walls lists
    // would make 5. The products follow category order, so index 2 is the unknown "gold", which
    // holds its place as the null template.
    ASSERT_EQ(shop.PlacedProducts.size(), 4u);
    EXPECT_EQ(shop.PlacedProducts[0]->Name(), "brick");
    EXPECT_TRUE(shop.PlacedProducts[2]->IsNull());
    EXPECT_TRUE(log.Contains("Item not found : gold"));
}

// The door is given twice under one key, and the later path must win without an error. Prefab
// paths are read through Paths, while materials and sounds each have a table of their own.
TEST(AssetPaths, LaterNamesReplaceEarlierOnes) {
    ReferencesManager references(MakeArchive({{"Paths.json", R"({
        "prefabs": {"door": "old/door", "door": "new/door"},
        "materials": {"paint": "materials/paint"}, "sounds": {"money": "sounds/money"}})"}}),
                                 GameSecrets().archivePassword);
    AssetManager::Init(references);
    EXPECT_EQ(AssetManager::Paths().at("door"), "new/door");
    EXPECT_EQ(AssetManager::Materials().at("paint"), "materials/paint");
    EXPECT_EQ(AssetManager::Sounds().at("money"), "sounds/money");
}

}  // namespace
}  // namespace game::test
