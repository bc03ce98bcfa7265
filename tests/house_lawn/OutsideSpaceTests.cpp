// The backyard: junk scattered over a first visit's yard, garbage picked up, backyard items
// coming and going, the lawn kept in step, and the record saved and restored.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "LawnFixtures.h"
#include "WholeYardScatter.h"
#include "core/data/ItemTemplates.h"
#include "core/events/GameEvents.h"
#include "engine/Random.h"
#include "house/mess/GarbageItem.h"
#include "house/mess/MessEvents.h"

namespace game::test {
namespace {

// One world with a yard of 50 square metres under a lawn, and decoration for jobs.
class Backyard {
public:
    Backyard() {
        engine::SceneObject* yardObject = world.runtime.CreateObject("Yard");
        LawnWorld::AddYardGrid(*yardObject, 10, 5, 0.5f);  // 50 square metres.
        yard = yardObject->AddComponent<OutsideSpaceManager>();
        // The lawn covers the yard.
        lawn = world.AddLawn(25, 12, {}, {-5, 0, -2.5f});
        // Created before the fields are read, since the field refers to it by this name.
        workRoot = world.runtime.CreateObject("WorkOnlyDecor");
        yard->ReadFields(engine::Json::parse(R"({"_workBackyardItemsRoot": "WorkOnlyDecor"})"));
    }

    void Start(bool atWork = false, float coefficient = 1.0f) {
        lawn->Init(Follow(nullptr), atWork);
        yard->Init(OutsideSpaceContext{lawn, atWork, coefficient});
    }
    void Load() {
        // Call after Start. The yard goes first: its record, or a first visit's scatter, puts
        // objects on the ground before the lawn loads its own record.
        yard->Load();
        lawn->Load();
    }
    void Seconds(float seconds) {
        // Whole steps of 0.5 s, so 2.5 makes five frames; a time in between is rounded up to the
        // next step.
        for (float t = 0; t < seconds; t += 0.5f) {
            world.runtime.Step(0.5f);
        }
    }
    static void Send(const char* name, EventPayload payload) {
        // Goes to the global dispatcher, not to one particular yard, which is why no Backyard is
        // needed to call it.
        GameEventsManager::Instance().Dispatch(
            GameEventChannel::BackyardItemUpdateEvents,
            GameEventMessage(GameEventChannel::BackyardItemUpdateEvents, name, std::move(payload)));
    }
    BackyardItemPlacedController* NewItem(const char* resource, const char* item) {
        // The item stands in the world, but the yard doesn't list it until "ItemPlaced" is sent.
        engine::SceneObject* object = AssetManager::InstantiateKeepPose(resource, nullptr);
        auto* placed = object->GetComponent<BackyardItemPlacedController>();
        placed->Init(ItemTemplatesProvider::Instance().GetItem(item), false);
        return placed;
    }

    LawnWorld world;
    OutsideSpaceManager* yard = nullptr;
    GrassManager* lawn = nullptr;
    engine::SceneObject* workRoot = nullptr;
};

// GoogleTest builds a fresh fixture, and so a fresh world, for each test. Tests that need several
// yards, or a stored record before Start, make a Backyard themselves.
class OutsideSpaceTest : public ::testing::Test, public Backyard {};

TEST_F(OutsideSpaceTest, GarbageKindsNameTheirResourcesAndDrawTheirVariants) {
    // Indexed by kind, so the order here is the numbering that GarbageResourceName must keep.
    const char* const patterns[OutsideSpaceManager::kGarbageKinds] = {
        "OutsideGarbageBicyclePrefab",
        "OutsideGarbageBlockPrefab",
        "OutsideGarbageBrick(Red|White)Prefab",
        "OutsideGarbageBucketPrefab",
        "OutsideGarbageCementPrefab",
        "OutsideGarbageFencePrefab",
        "OutsideGarbageMattressPrefab",
        "OutsideGarbagePalletPrefab",
        "OutsideGarbagePlank[1-4]Prefab",
        "OutsideGarbageRoofMetalPrefab",
        "OutsideGarbageTvPrefab",
        "OutsideGarbageWoodBoxPrefab",
        "OutsideGarbageBagePrefab",
        "OutsideGarbageCardboardBox[12]Prefab"};
    for (int kind = 0; kind < OutsideSpaceManager::kGarbageKinds; ++kind) {
        // Bricks, planks and cardboard boxes pick a variant at random. Twenty draws give the
        // variants a chance to show up, and each name must match the whole pattern.
        for (int draw = 0; draw < 20; ++draw) {
            EXPECT_TRUE(std::regex_match(OutsideSpaceManager::GarbageResourceName(kind),
                                         std::regex(patterns[kind])))
                << kind;
        }
    }
    // Valid kinds are 0 to 13; 14 is one past the last and gives an empty name.
    EXPECT_EQ(OutsideSpaceManager::GarbageResourceName(14), "");
}

TEST(OutsideSpaceWorlds, AFirstVisitScattersGarbageByAreaAndCoefficient) {
    struct Case {
        float coefficient;
        int garbage;
    };
    // The number of pieces is area x 0.2 x coefficient: 50 x 0.2 = 10 at 1, and 5 at 0.5. A
    // negative product counts as none.
    for (const Case c : {Case{1.0f, 10}, Case{0.5f, 5}, Case{0.0f, 0}, Case{-1.0f, 0}}) {
        Backyard fresh;
        fresh.Start(false, c.coefficient);
        fresh.Load();
        EXPECT_EQ(fresh.yard->GarbageCount(), c.garbage) << c.coefficient;
        // Dirty at once, so a quit before the rescan still saves the scattered yard.
        EXPECT_EQ(fresh.yard->IsDirty(), c.garbage > 0) << c.coefficient;
        for (GarbageItem* garbage : fresh.yard->Garbage()) {
            const engine::Vector3 position = garbage->GetTransform().Position();
            // For LawnWorld's 0.2 m cubes the diagonal m is about 0.346, so the centre has to
            // stand near 0.173.
            const float m = garbage->Bounds.Size().Magnitude();
            // Centred m / 2 above the ground, on the yard.
            EXPECT_NEAR(position.y, m * 0.5f, 1e-4f);
            EXPECT_LE(std::abs(position.x), 5.0f);
            EXPECT_LE(std::abs(position.z), 2.5f);
            EXPECT_EQ(garbage->LocationId(), "backyard");
            EXPECT_EQ(garbage->Record().PrefabName.rfind("OutsideGarbage", 0), 0u);
        }
        // The lawn rescan follows 3 s later, and only when garbage was asked for.
        fresh.yard->SetDirty(false);
        // Both flags are cleared so that a mark seen later can only come from the delayed rescan.
        fresh.lawn->SetDirty(false);
        fresh.Seconds(2.5f);
        EXPECT_FALSE(fresh.yard->IsDirty()) << c.coefficient;
        // Now 3.5 s have passed. The rescan has already ended by then, so the lawn's dirty flag is
        // what shows that it ran.
        fresh.Seconds(1.0f);
        EXPECT_EQ(fresh.yard->IsDirty(), c.garbage > 0) << c.coefficient;
        EXPECT_FALSE(fresh.lawn->IsRescanning()) << c.coefficient;
        EXPECT_EQ(fresh.lawn->IsDirty(), c.garbage > 0) << c.coefficient;
    }
}

// A yard of 4 x 3 m with a post standing in it, and junk of several sizes with colliders; the
// outside space stands where the case puts it, apart from the ground's grid.
class CrowdedYard {
public:
    explicit CrowdedYard(const engine::Vector3& spot) {
        engine::Resources& resources = world.runtime.GetResources();
        struct Junk {
            const char* name;
            engine::Vector3 half;
        };
        // Replaces four blueprints with larger junk that has a collider; the other fifteen keep
        // LawnWorld's small cube without one. Each box is centred half its height up, so the piece
        // stands on its own origin.
        for (const Junk junk : {Junk{"OutsideGarbageBicyclePrefab", {0.8f, 0.225f, 0.3f}},
                                Junk{"OutsideGarbageTvPrefab", {0.3f, 0.225f, 0.2f}},
                                Junk{"OutsideGarbageBlockPrefab", {0.2f, 0.1f, 0.1f}},
                                Junk{"OutsideGarbagePalletPrefab", {0.6f, 0.075f, 0.4f}}}) {
            const auto number = [](float value) { return std::to_string(value); };
            const std::string half =
                number(junk.half.x) + ", " + number(junk.half.y) + ", " + number(junk.half.z);
            // The collider takes full sizes and the garbage bounds take half ones: the bicycle's
            // 0.8 becomes 1.6 here, and both describe the same box.
            const std::string size = number(2 * junk.half.x) + ", " + number(2 * junk.half.y) +
                                     ", " + number(2 * junk.half.z);
            resources.AddText(std::string("resources/prefabs/garbage/") + junk.name + ".json",
                              R"({"name": "Junk", "components": [
                      {"type": "BoxCollider", "fields": {"center": [0, )" +
                                  number(junk.half.y) + R"(, 0], "size": [)" + size + R"(]}},
                      {"type": "GarbageItem", "fields": {"Bounds": {"center": [0, )" +
                                  number(junk.half.y) + R"(, 0], "extents": [)" + half + "]}}}]}");
        }
        engine::SceneObject* ground = world.runtime.CreateObject("Ground");
        baker = LawnWorld::AddYardGrid(*ground, 4, 3, 0.25f);
        // Checked looking down, as the shipped yards are, over the space 5 cm above the ground.
        baker->SetRaycastDirection(TileRaycastDirection::Down);
        baker->SetBounds(engine::Bounds({0, 0, 0}, {4, 0.1f, 3}));
        engine::SceneObject* post = world.runtime.CreateObject("Post");
        // The post stands on the ground from 0.65 to 1.15 in x and from 0.15 to 0.65 in z, so it
        // reaches into 3 x 3 of the 0.25 m cells.
        post->GetTransform().SetPosition({0.9f, 0.5f, 0.4f});
        post->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 1.0f, 0.5f});
        engine::SceneObject* yardObject = world.runtime.CreateObject("Yard");
        yardObject->GetTransform().SetPosition(spot);
        yard = yardObject->AddComponent<OutsideSpaceManager>();
        // The baker is on another object than the manager, so it is handed over, and before Init.
        // Only the manager moves with spot; the grid and the post stay where they are.
        yard->SetYardSurfaceBaker(baker);
        yard->Init(OutsideSpaceContext{});
    }

    // Each piece's resource, its pose and its record's, exactly.
    static std::string Describe(GarbageItem& piece) {
        const engine::Vector3 p = piece.GetTransform().Position();
        const engine::Quaternion q = piece.GetTransform().Rotation();
        const GarbageSaveModel& record = piece.Record();
        // %a prints the exact value in hexadecimal, so equal texts mean equal floats, with no
        // difference lost to rounding. A float takes at most 16 characters; thirteen of them, the
        // separators and the longest name need about 260, which fits.
        char text[320];
        std::snprintf(text, sizeof text, "%s %a %a %a / %a %a %a %a / %a %a %a / %a %a %a",
                      record.PrefabName.c_str(), p.x, p.y, p.z, q.x, q.y, q.z, q.w,
                      record.Position.x, record.Position.y, record.Position.z, record.Rotation.x,
                      record.Rotation.y, record.Rotation.z);
        return text;
    }

    LawnWorld world;
    TileSurfaceBaker* baker = nullptr;
    OutsideSpaceManager* yard = nullptr;
};

// Kinds of junk seen before are made only once their place is found, where standing at the
// outside space can't change the yard's flags; elsewhere each piece stands there while the yard
// is checked. Either way the same seed puts the same pieces where a whole-yard check for every
// piece puts them, including the pieces the crowded yard has no room for.
TEST(OutsideSpaceWorlds, JunkLiesWhereAWholeYardCheckForEveryPiecePutsIt) {
    struct Case {
        const char* where;
        engine::Vector3 spot;
    };
    // The yard ends at x = 2. At 2.3 an unturned bicycle, 0.8 m to each side, still reaches in to
    // 1.5, while at 30 no piece touches the yard.
    for (const Case c :
         {Case{"in the yard", {0.1f, 0, -0.2f}}, Case{"at the yard's edge", {2.3f, 0, 0}},
          Case{"away from the yard", {30, 0, 30}}}) {
        for (const unsigned seed : {3u, 17u, 41u}) {
            std::vector<std::string> generated;
            int count = 0;
            {
                CrowdedYard crowded(c.spot);
                // Seeded after the world is built, so nothing drawn during setup can shift the
                // sequence. The reference run does the same, and both have to make the same draws
                // in the same order, also for pieces that find no place.
                engine::Random::Seed(seed);
                crowded.yard->GenerateGarbage(8.0f);
                for (GarbageItem* piece : crowded.yard->Garbage()) {
                    generated.push_back(CrowdedYard::Describe(*piece));
                }
                // 12 square metres x 0.2 x 8 = 19.2, so 19 pieces are tried. The number is taken
                // from the grid while this world still exists, and the reference run is given the
                // same one.
                count =
                    static_cast<int>(std::floor(crowded.baker->GetGrid()->Area() * 0.2f * 8.0f));
            }
            std::vector<std::string> reference;
            {
                CrowdedYard crowded(c.spot);
                OutsideSpaceManager& yard = *crowded.yard;
                engine::Random::Seed(seed);
                ScatterWithWholeYardChecks(yard, *crowded.baker, count,
                                           [&](GarbageItem& piece, const std::string& name) {
                                               piece.InitNew(name, "backyard");
                                               reference.push_back(CrowdedYard::Describe(piece));
                                           });
            }
            EXPECT_EQ(generated, reference) << c.where << ", seed " << seed;
            // The yard fills up: some pieces find no room.
            EXPECT_GT(generated.size(), 3u) << c.where << ", seed " << seed;
            // If all 19 fitted, the handling of a piece without room would go untested.
            EXPECT_LT(static_cast<int>(generated.size()), count) << c.where << ", seed " << seed;
        }
    }
}

TEST(OutsideSpaceWorlds, NothingIsGeneratedOnAJobAndTheJobDecorShowsOnlyThere) {
    {
        Backyard job;
        job.Start(true);
        job.Load();
        EXPECT_EQ(job.yard->GarbageCount(), 0);
        EXPECT_TRUE(job.workRoot->ActiveSelf());
    }
    Backyard home;
    // Start alone decides whether the decoration shows; no Load is needed.
    home.Start(false);
    EXPECT_FALSE(home.workRoot->ActiveSelf());
}

TEST_F(OutsideSpaceTest, PickedUpGarbageLeavesTheListOnceAndTheLawnRescans) {
    Start();
    Load();
    ASSERT_EQ(yard->GarbageCount(), 10);
    Seconds(4.0f);  // The new yard's own rescan.
    while (lawn->IsRescanning()) {
        // Frames without time carry that rescan to its end, so the IsRescanning check after the
        // pickup can't be satisfied by the old one.
        world.runtime.Step(0);
    }
    GarbageItem* garbage = yard->Garbage().front();
    yard->SetDirty(false);
    // The interaction runs begin, update, complete, and the yard hears of it only through the
    // message raised at the end.
    garbage->BeginInteract(1.0f, 2, nullptr);
    garbage->UpdateInteract(5.0f);
    garbage->CompleteInteract();  // Raises "DestroyGarbage" on the backyard channel.
    EXPECT_EQ(yard->GarbageCount(), 9);
    EXPECT_TRUE(yard->IsDirty());
    EXPECT_TRUE(lawn->IsRescanning());

    // The same object again, and a message without data: nothing.
    yard->SetDirty(false);
    Send("DestroyGarbage", garbage);
    Send("DestroyGarbage", EventPayload{});
    EXPECT_EQ(yard->GarbageCount(), 9);
    EXPECT_FALSE(yard->IsDirty());

    yard->RemoveAllGarbage();
    EXPECT_EQ(yard->GarbageCount(), 0);
    EXPECT_TRUE(yard->IsDirty());
}

TEST_F(OutsideSpaceTest, BackyardItemsFollowTheirMessagesAndAddTheirPricesToTheValue) {
    // At work nothing is scattered, so the record holds no garbage and the last check can expect
    // "{}" once the items are gone.
    Start(true);
    Load();
    BackyardItemPlacedController* bench = NewItem("GardenBenchPrefab", "garden_bench");
    BackyardItemPlacedController* gnome = NewItem("GardenGnomePrefab", "garden_gnome");
    BackyardItemPlacedController* benchItem = bench;
    BackyardItemPlacedController* gnomeItem = gnome;

    yard->SetDirty(false);
    Send("ItemPlaced", benchItem);
    // A second message for the same item must not list it again; a double entry would also count
    // its price twice.
    Send("ItemPlaced", benchItem);
    Send("ItemPlaced", gnomeItem);
    EXPECT_EQ(yard->BackyardItems().size(), 2u);
    EXPECT_TRUE(yard->IsDirty());
    // The yard adds to what the caller passes in: 10 + 120 + 35 = 165. Comfort stays as it was,
    // since the catalogue gives these items none.
    float comfort = 0.5f;
    int value = 10;
    yard->BackyardItemsValue(comfort, value);
    EXPECT_EQ(value, 10 + 120 + 35);
    EXPECT_EQ(comfort, 0.5f);

    // A move changes no list but marks the yard and rescans the lawn.
    while (lawn->IsRescanning()) {
        world.runtime.Step(0);
    }
    yard->SetDirty(false);
    Send("ItemMoved", benchItem);
    EXPECT_EQ(yard->BackyardItems().size(), 2u);
    EXPECT_TRUE(yard->IsDirty());
    EXPECT_TRUE(lawn->IsRescanning());

    Send("ItemRemoved", gnomeItem);
    EXPECT_EQ(yard->BackyardItems(), std::vector<BackyardItemPlacedController*>{benchItem});
    yard->SetDirty(false);
    Send("ItemPlaced", EventPayload{});
    EXPECT_FALSE(yard->IsDirty());

    // A destroyed item is left out of the value and the record.
    world.runtime.Destroy(&bench->Object());
    // The bench was destroyed without an "ItemRemoved" message, so the yard has to notice by
    // itself that a listed item is gone.
    value = 0;
    yard->BackyardItemsValue(comfort, value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(yard->Serialize(), "{}");
}

TEST(OutsideSpaceWorlds, TheYardIsSavedAndRestoredInStoredOrder) {
    engine::Json stored;
    {
        Backyard first;
        first.Start();
        first.Load();
        BackyardItemPlacedController* bench = first.NewItem("GardenBenchPrefab", "garden_bench");
        // Moved away from the origin before it is announced, so a restore that lost the position
        // would show.
        bench->GetTransform().SetPosition({1, 0, 1});
        BackyardItemPlacedController* benchItem = bench;
        Backyard::Send("ItemPlaced", benchItem);
        ASSERT_TRUE(first.world.saves->SaveAllSync());
        stored = engine::Json::parse(*LawnWorld::StoredRecord("outside_space_manager"));
        ASSERT_EQ(stored["outside_garbage_save_models"].size(), 10u);
        ASSERT_EQ(stored["backyard_item_save_models"].size(), 1u);
        EXPECT_EQ(stored["backyard_item_save_models"][0]["item_name"], "garden_bench");
    }
    // The record as the first visit stored it, in the next world's own save folder.
    Backyard next;
    // Must come before Load: a home yard that finds no record scatters new garbage instead.
    LawnWorld::StoreRecord("outside_space_manager", stored.dump());
    next.Start();
    next.Load();
    // A fresh scatter would also give ten pieces, so this count proves little; the comparison
    // piece by piece below shows the restore.
    EXPECT_EQ(next.yard->GarbageCount(), 10);
    ASSERT_EQ(next.yard->BackyardItems().size(), 1u);
    BackyardItemPlacedController* restored = next.yard->BackyardItems()[0];
    EXPECT_EQ(restored->MainItem().Name(), "garden_bench");
    EXPECT_EQ(restored->GetTransform().Position(), engine::Vector3(1, 0, 1));
    // The same garbage in the same places; rotations come back through Euler angles.
    const engine::Json again = engine::Json::parse(next.yard->Serialize());
    ASSERT_EQ(again["outside_garbage_save_models"].size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        // The same index on both sides: the stored order has to be kept, not only the set of
        // pieces. Positions must match exactly.
        const engine::Json& a = again["outside_garbage_save_models"][i];
        const engine::Json& b = stored["outside_garbage_save_models"][i];
        EXPECT_EQ(a["prefab_name"], b["prefab_name"]) << i;
        EXPECT_EQ(a["position"], b["position"]) << i;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(a["rotation"][axis].get<float>(), b["rotation"][axis].get<float>(), 1e-3f);
        }
    }
    EXPECT_EQ(again["backyard_item_save_models"], stored["backyard_item_save_models"]);
}

TEST(OutsideSpaceWorlds, AnEmptyYardWritesAnEmptyObjectAndLoadingItGeneratesNothing) {
    {
        Backyard job;
        job.Start(true);
        job.Load();
        EXPECT_EQ(job.yard->Serialize(), "{}");
    }
    Backyard home;
    // A stored "{}" is the record of an empty yard. It differs from no record at all, for which
    // this same home yard would scatter ten pieces.
    LawnWorld::StoreRecord("outside_space_manager", "{}");
    home.Start(false);
    home.Load();
    EXPECT_EQ(home.yard->GarbageCount(), 0);
    EXPECT_TRUE(home.yard->RecordUsable());
}

TEST(OutsideSpaceWorlds, ADamagedYardRecordIsKeptAndNeitherRegeneratedNorWritten) {
    // Two kinds of damage: a text cut off in the middle, which isn't JSON, and well-formed JSON
    // with a number where the prefab's name belongs.
    for (const std::string& damaged :
         {std::string(R"({"outside_garbage_save_models": [)"),
          std::string(R"({"outside_garbage_save_models": [{"prefab_name": 7}]})")}) {
        Backyard test;
        LawnWorld::StoreRecord("outside_space_manager", damaged);
        // Planted as "{}" so that the last check can tell the lawn's record was written anew.
        LawnWorld::StoreRecord("grass_manager", "{}");
        const std::filesystem::path file =
            LawnWorld::Store().GetFilePath(LawnWorld::Key("outside_space_manager"));
        test.Start();
        test.Load();
        EXPECT_FALSE(test.yard->RecordUsable()) << damaged;
        EXPECT_EQ(test.yard->GarbageCount(), 0) << damaged;
        // The damaged text is kept in a second file beside the record, which itself stays in place
        // and is read again below.
        EXPECT_TRUE(std::filesystem::exists(file.string() + ".unreadable")) << damaged;
        // With an unusable record the yard refuses the dirty mark, so the save below leaves the
        // stored text exactly as it was.
        test.yard->SetDirty(true);
        EXPECT_FALSE(test.yard->IsDirty()) << damaged;
        ASSERT_TRUE(test.world.saves->SaveAllSync());
        EXPECT_EQ(LawnWorld::StoredRecord("outside_space_manager"), damaged);
        // The lawn's own record is written as usual.
        EXPECT_NE(LawnWorld::StoredRecord("grass_manager"), "{}");
    }
}

}  // namespace
}  // namespace game::test
