/*
 * Loads the packed sample archive once for the whole suite and checks that the data agrees with
 * itself, so that a name used in one document resolves in another. The suite set-up feeds one
 * references manager to the catalogue, the asset tables, the scene list, the shop and the location
 * manager. The tests then read the results through static accessors, or read raw JSON documents
 * again to compare them with what was built. They share one log capture, so a failed lookup in one
 * test would also count in a later one.
 */
#include <gtest/gtest.h>

#include <set>

#include "DataFixtures.h"
#include "core/data/AssetManager.h"
#include "core/data/ShopController.h"
#include "core/flow/GameLocationManager.h"
#include "core/flow/SceneLoader.h"

namespace game::test {
namespace {

// The whole sample data set, loaded once from the packed archive as start-up does.
class SampleData : public ::testing::Test {
protected:
    // GoogleTest runs this once, before the first test of the suite. The log capture comes first
    // so that it can take messages from all the loading below it, and the runtime comes before the
    // loaders because the lookups' services live there.
    static void SetUpTestSuite() {
        log = new LogCapture();
        runtime = new engine::Runtime();
        references =
            new ReferencesManager(PackedArchiveBytes(), GameSecrets::Current().archivePassword);
        GameDataCatalogue::Clear();
        // This object goes away at the end of set-up. The templates stay reachable through the
        // catalogue's static functions until Clear.
        GameDataCatalogue catalogue(*references);
        AssetManager::Init(*references);
        // The scene list must be read before the location manager is made, since a location that
        // names an unlisted scene is left out.
        SceneLoader::ReadSceneList(*references);
        // The shop turns item names into item pointers, so the catalogue has to be in place by
        // now.
        ShopController::LoadCatalogue(*references);
        locations = new GameLocationManager(*references);
    }
    // The deletes run in the reverse order of creation. The final Clear keeps the sample templates
    // from reaching whichever suite runs next.
    static void TearDownTestSuite() {
        delete locations;
        delete references;
        delete runtime;
        delete log;
        GameDataCatalogue::Clear();
    }

    // These are static because GoogleTest makes a new fixture object for each test, while the
    // loaded data has to last for the suite.
    static inline LogCapture* log = nullptr;
    static inline engine::Runtime* runtime = nullptr;
    static inline ReferencesManager* references = nullptr;
    static inline GameLocationManager* locations = nullptr;
};

// The count covers everything logged since set-up began. As the first test declared, it runs
// before the lookups of the others in the default order.
TEST_F(SampleData, LoadsWithoutASingleComplaint) {
    EXPECT_EQ(log->Count(), 0u);
}

TEST_F(SampleData, EveryItemIsFoundByEachOfItsNames) {
    const auto document = references->ReadJson(GameDataFile::Items);
    std::size_t entries = 0;
    // Items are nested two deep, group and then item, so the expected total is the sum of the
    // group sizes.
    for (const auto& [group, items] : document->items()) {
        entries += items.size();
    }
    EXPECT_EQ(GameDataCatalogue::Items().size(), entries);
    for (const auto& item : GameDataCatalogue::Items()) {
        // An item without names would pass through the inner loop unchecked, so it is ruled out
        // first.
        ASSERT_FALSE(item->Names().empty());
        for (const std::string& name : item->Names()) {
            // Addresses are compared, not names. When two items share an alias the later one takes
            // it, so the earlier one would fail here.
            EXPECT_EQ(&ItemTemplatesProvider::Instance().GetItem(name), item.get()) << name;
        }
    }
}

TEST_F(SampleData, CoversEveryHeldItemKind) {
    std::set<std::string> kinds;
    for (const auto& item : GameDataCatalogue::Items()) {
        // The controller type is optional. Items without one add nothing, and the set folds
        // repeated kinds into one.
        if (item->BaseProperties().ItemControllerType) {
            kinds.insert(*item->BaseProperties().ItemControllerType);
        }
    }
    EXPECT_EQ(kinds.size(), 22u);
    // The equipment's default items and the job-supplied bucket.
    for (const char* name :
         {"mop_level_1", "player_pda", "paint_roller_level_1", "sale_terminal", "putty_knife",
          "vacuum_cleaner_level_1", "grass_trimmer", "rake", "putty_bucket"}) {
        // An unknown name yields the null template and not an exception, so IsNull is the test for
        // presence.
        EXPECT_FALSE(ItemTemplatesProvider::Instance().GetItem(name).IsNull()) << name;
    }
}

// The putty knife and wall holes look these finishes up by name, and every surface blends paint
// through the shared merge material: without them puttying and painting fall back to defaults.
TEST_F(SampleData, FinishesLookedUpByNameExist) {
    for (const char* name : {"putty_wall", "putty_hole"}) {
        const ItemBase& item = ItemTemplatesProvider::Instance().GetItem(name);
        ASSERT_FALSE(item.IsNull()) << name;
        EXPECT_EQ(item.SurfaceProperties().SurfaceType, SurfaceState::Putty) << name;
        EXPECT_TRUE(AssetManager::Materials().contains(item.SurfaceProperties().Material)) << name;
    }
    // Being in the table only shows that the name has a path, so the check after it also loads the
    // material.
    EXPECT_TRUE(AssetManager::Materials().contains("paint_merge_material"));
    EXPECT_TRUE(AssetManager::LoadMaterial("paint_merge_material").has_value());
}

TEST_F(SampleData, ResourcesNamedByItemsAreRegisteredPaths) {
    for (const auto& item : GameDataCatalogue::Items()) {
        const auto& prefabs = item->PrefabsProperties();
        for (const std::string* name :
             {&prefabs.Prefab, &prefabs.InHandPrefab, &prefabs.TemplatePrefab}) {
            // An empty name means that the item has no such prefab.
            if (!name->empty()) {
                EXPECT_TRUE(AssetManager::Paths().contains(*name)) << *name;
            }
        }
        // Only items with an accepted surface block have a material to look up.
        if (item->SurfaceProperties().Initialized) {
            EXPECT_TRUE(AssetManager::Materials().contains(item->SurfaceProperties().Material));
        }
    }
    EXPECT_FALSE(AssetManager::Sounds().empty());
}

TEST_F(SampleData, HousesRoomsAndSurfacesAreRegistered) {
    const auto& houses = GameDataCatalogue::Houses();
    ASSERT_GE(houses.size(), 3u);
    int owned = 0;
    for (const auto& [name, house] : houses) {
        EXPECT_EQ(name, house->Name());
        EXPECT_FALSE(house->RoomTemplates().empty()) << name;
        EXPECT_NE(locations->FindLocation(house->GameLocationName()), nullptr) << name;
        // The bound is negative only when the start price lies strictly between the ends of the
        // price range. At either end it is 0, and outside the range it is positive.
        EXPECT_LT(house->MinComfortCoefficient(), 0.0f) << name;
        owned += house->PlayerIsOwnerByDefault() ? 1 : 0;
        for (const auto& room : house->RoomTemplates()) {
            EXPECT_FALSE(room.SurfaceTemplates().empty()) << name << "/" << room.RoomId();
            for (const auto& [id, surface] : room.SurfaceTemplates()) {
                // An unknown surface item is replaced by the null template, whose surface block is
                // not initialised, so this catches both a wrong name and an item that is no
                // surface.
                EXPECT_TRUE(surface.SurfaceItem().SurfaceProperties().Initialized) << id;
            }
        }
    }
    EXPECT_EQ(owned, 1);
    EXPECT_NE(locations->FindLocation("default_player_house"), nullptr);
}

TEST_F(SampleData, PetsWorkLocationsAndQuestsAreRegistered) {
    for (const char* pet : {"cat", "dog", "parrot"}) {
        ASSERT_TRUE(GameDataCatalogue::Pets().contains(pet));
        const auto& item = GameDataCatalogue::Pets().at(pet)->PlaceItemName();
        EXPECT_FALSE(ItemTemplatesProvider::Instance().GetItem(item).IsNull()) << item;
    }
    ASSERT_GE(GameDataCatalogue::WorkLocations().size(), 2u);
    std::set<WorkTaskType> taskTypes;
    for (const auto& [name, location] : GameDataCatalogue::WorkLocations()) {
        // The loader keeps a location whose quest is unknown, so the name is checked before at()
        // below, which would throw.
        ASSERT_TRUE(GameDataCatalogue::WorkQuests().contains(location->WorkQuest())) << name;
        EXPECT_NE(locations->FindLocation(location->GameLocationName()), nullptr) << name;
        const auto& quest = *GameDataCatalogue::WorkQuests().at(location->WorkQuest());
        EXPECT_GT(quest.FullRewardPrice(), 0);
        for (const auto& room : quest.RoomTemplates()) {
            // The id is held both by the quest room and by the room template inside it, and the
            // two must agree.
            EXPECT_EQ(room.RoomId(), room.RoomTemplate().RoomId());
            for (const auto& task : room.TaskTemplates()) {
                taskTypes.insert(task.TaskType());
            }
        }
    }
    // Only quests that a work location uses are counted. An unrecognised task type is read as
    // RemoveGarbage, so a misspelt one adds no extra kind.
    EXPECT_EQ(taskTypes.size(), 4u);
}

TEST_F(SampleData, SceneListAndLocationTableResolveEachOther) {
    ASSERT_TRUE(SceneLoader::GetSceneData("Core"));
    EXPECT_EQ(SceneLoader::GetSceneData("Core")->SceneType, SceneType::Core);
    ASSERT_GE(locations->Locations().size(), 4u);
    for (const auto& [key, location] : locations->Locations()) {
        EXPECT_EQ(key, location.Name());
        const auto scene = SceneLoader::GetSceneData(location.SceneData().SceneName);
        // The scene is dereferenced below, so a missing one has to end the test here.
        ASSERT_TRUE(scene) << key;
        EXPECT_EQ(scene->SceneType, SceneType::GameLevel);
        EXPECT_FALSE(location.FloorsData().empty());
        EXPECT_FALSE(location.CeilingsData().empty());
    }
}

TEST_F(SampleData, ShopListsOnlyKnownItemsInDocumentOrder) {
    const auto& shop = ShopController::ShopData();
    ASSERT_FALSE(shop.ItemsByCategory.empty());
    // This holds only while the category map keeps document order and does not sort its keys.
    EXPECT_EQ(shop.ItemsByCategory.begin()->first, "room_furniture_items");
    std::size_t listed = 0;
    for (const auto& [category, names] : shop.ItemsByCategory) {
        listed += names.size();
    }
    // Each listed name gives one product, even an unknown one, which becomes the null template.
    // The sizes therefore match either way, and the loop below finds the unknown names.
    ASSERT_EQ(shop.PlacedProducts.size(), listed);
    for (const ItemBase* item : shop.PlacedProducts) {
        EXPECT_FALSE(item->IsNull());
        EXPECT_GT(item->BaseProperties().ShopPrice.Value(), 0) << item->Name();
    }
}

TEST_F(SampleData, OtherDocumentsHoldWhatTheirReadersNeed) {
    const auto presets = references->ReadJson(GameDataFile::GameSettingsPresets);
    EXPECT_TRUE((*presets)["android_default"]["graphics_settings"].is_object());
    const auto schemes = references->ReadJson(GameDataFile::GameColorSchemes);
    EXPECT_TRUE((*schemes)["color_schemes"].contains("default"));
    EXPECT_TRUE((*schemes)["color_schemes"].contains("light_blue"));
    const auto sprites = references->ReadJson(GameDataFile::SpritesData);
    EXPECT_TRUE((*sprites)["spritesData"].contains("dollar_icon_flat"));
    for (const auto& item : GameDataCatalogue::Items()) {
        const std::string& icon = item->BaseProperties().Icon;
        // An empty icon means that the item shows none. Any other must name an entry in the sprite
        // document.
        if (!icon.empty()) {
            EXPECT_TRUE((*sprites)["spritesData"].contains(icon)) << icon;
        }
    }
    const auto start = references->ReadJson(GameDataFile::StartGameConfiguration);
    EXPECT_EQ((*start)["player"]["position"].size(), 3u);
}

}  // namespace
}  // namespace game::test
