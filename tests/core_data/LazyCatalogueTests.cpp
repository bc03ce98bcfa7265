/*
 * Checks that the catalogue builds each document at its first read and not when the catalogue is
 * made. The tests pack small archives, make catalogues from them and count log errors: the
 * complaint about a nameless item or about broken JSON shows how often a document was processed.
 * Stable template addresses and start prices show which build a reader got.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "DataFixtures.h"

namespace game::test {
namespace {

// Item q can't be looked up by name but still counts as an item, so the catalogue holds two.
const char* const kItems = R"({"g": {
    "p": {"names": ["brick"], "surface_properties": {"surface_type": "Brick"}},
    "q": {"names": []}}})";
// Logged once per build of the items, so the number of these errors is the number of builds.
const char* const kNamelessItem = "Item g/q has no names and cannot be looked up";

// The price marks which archive a house came from.
std::string House(int price) {
    return R"({"h": {"names": ["home"], "start_price": )" + std::to_string(price) +
           R"(, "room_templates": {"hall": {"surfaces": {"w1": {"surface_item": "brick"}}}}}})";
}

// Reading the houses here triggers their build if it has not happened yet. The returned reference
// points into the catalogue and ends with Clear.
const ItemBase& SurfaceItemOfTheHall() {
    return GameDataCatalogue::Houses()
        .at("home")
        ->RoomTemplates()
        .front()
        .SurfaceTemplates()
        .at("w1")
        .SurfaceItem();
}

TEST(LazyCatalogue, ADocumentThatIsNotJsonIsReportedWhenFirstReadAndSparesTheOthers) {
    const char* const houseError = "Game data is not valid JSON: HousesData.json";
    LogCapture log;
    FixtureCatalogue data({{"Items.json", kItems}, {"HousesData.json", "{ not json"}});
    // A missing document is reported as the catalogue is made; a damaged one only when read.
    EXPECT_EQ(log.Errors("Reference not found in loaded files: PetsData.json"), 1);
    EXPECT_EQ(log.Errors(houseError), 0);

    EXPECT_EQ(GameDataCatalogue::Items().size(), 2u);
    EXPECT_EQ(log.Errors(houseError), 0);
    // The second pass shows that a failed read is remembered: the result stays empty and the error
    // count stays at 1.
    for (int read = 0; read < 2; ++read) {
        EXPECT_TRUE(GameDataCatalogue::Houses().empty());
        EXPECT_TRUE(GameDataCatalogue::Pets().empty());
        EXPECT_EQ(log.Errors(houseError), 1) << "read " << read;
    }
    EXPECT_EQ(log.Errors("Reference not found in loaded files: PetsData.json"), 1);
    EXPECT_FALSE(ItemTemplatesProvider::Instance().GetItem("brick").IsNull());
}

TEST(LazyCatalogue, EachDocumentIsBuiltOnceItemsFirstAndOutlivesTheReferencesManager) {
    LogCapture log;
    engine::Runtime runtime;
    GameDataCatalogue::Clear();
    {
        // The manager dies with this scope, before anything is read, so the catalogue must keep
        // what it needs from the documents.
        const ReferencesManager references(
            MakeArchive({{"Items.json", kItems}, {"HousesData.json", House(1)}}),
            GameSecrets().archivePassword);
        GameDataCatalogue catalogue(references);
    }
    EXPECT_EQ(log.Errors(kNamelessItem), 0);
    // The houses read first still find their items: the items are built before them.
    EXPECT_EQ(SurfaceItemOfTheHall().Name(), "brick");
    // The address is kept so that a rebuild in the loop below would show up as a different object.
    const ItemBase* brick = &ItemTemplatesProvider::Instance().GetItem("brick");
    EXPECT_EQ(brick, &SurfaceItemOfTheHall());
    for (int read = 0; read < 2; ++read) {
        EXPECT_EQ(GameDataCatalogue::Items().size(), 2u);
        EXPECT_EQ(GameDataCatalogue::Houses().size(), 1u);
        EXPECT_EQ(&ItemTemplatesProvider::Instance().GetItem("brick"), brick);
    }
    EXPECT_EQ(log.Errors(kNamelessItem), 1);
    GameDataCatalogue::Clear();
    // Clear also forgets the documents, so reading afterwards gives empty results and not a new
    // build.
    EXPECT_TRUE(GameDataCatalogue::Items().empty());
    EXPECT_TRUE(GameDataCatalogue::Houses().empty());
}

TEST(LazyCatalogue, FirstReadsFromSeveralThreadsBuildOnce) {
    LogCapture log;
    FixtureCatalogue data({{"Items.json", kItems}, {"HousesData.json", House(1)}});
    constexpr int kThreads = 4;
    std::vector<const HouseTemplate*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // Each thread writes only its own slot, so no lock is needed. The index is captured by
        // value because the loop goes on changing it.
        threads.emplace_back([&seen, i] {
            const auto& houses = GameDataCatalogue::Houses();
            seen[static_cast<std::size_t>(i)] =
                houses.empty() ? nullptr : houses.begin()->second.get();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    ASSERT_NE(seen[0], nullptr);
    for (const HouseTemplate* house : seen) {
        EXPECT_EQ(house, seen[0]);
    }
    // Four threads asked for the houses, yet the items those houses depend on were built once.
    EXPECT_EQ(log.Errors(kNamelessItem), 1);
    EXPECT_EQ(SurfaceItemOfTheHall().Name(), "brick");
}

TEST(LazyCatalogue, ALaterCatalogueStillReplacesTheTemplatesOfAnUnreadOne) {
    LogCapture log;
    engine::Runtime runtime;
    GameDataCatalogue::Clear();
    // Neither catalogue is read inside the loop, so the first build happens after the second has
    // taken over and yields price 2.
    for (const int price : {1, 2}) {
        const ReferencesManager references(
            MakeArchive({{"Items.json", kItems}, {"HousesData.json", House(price)}}),
            GameSecrets().archivePassword);
        GameDataCatalogue catalogue(references);
    }
    ASSERT_EQ(GameDataCatalogue::Houses().size(), 1u);
    EXPECT_EQ(GameDataCatalogue::Houses().at("home")->StartPrice(), 2);
    EXPECT_EQ(SurfaceItemOfTheHall().Name(), "brick");
    GameDataCatalogue::Clear();
}

}  // namespace
}  // namespace game::test
