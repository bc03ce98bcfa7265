// The lawn: new lawns, trimming and sowing blocks, blockers and rescans, the grass shown near
// the player, detail levels, and its record through the real save files, damaged ones included.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "LawnFixtures.h"
#include "engine/Crypto.h"
#include "engine/Tween.h"

namespace game::test {
namespace {

using States = std::vector<std::uint8_t>;

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Tiles of a rows x stride lawn by (row, column).
int Tile(int row, int col, int stride) {
    return row * stride + col;
}

// The point at the middle of a tile of a lawn at the origin.
engine::Vector3 At(int row, int col) {
    return {(row + 0.5f) * GrassManager::Step, 0, (col + 0.5f) * GrassManager::Step};
}

class LawnTest : public ::testing::Test {
protected:
    // A lawn of 4 rows of 5 tiles; tile 19 (the last) is off the lawn.
    GrassManager* NewLawn(bool atWork = false) {
        GrassManager* lawn = world.AddLawn(4, 5, {19});
        lawn->Init(Follow(player), atWork);
        lawn->Load();
        return lawn;
    }
    void Frames(int count, float dt = 0.0f) {
        for (int i = 0; i < count; ++i) {
            world.runtime.Step(dt);
        }
    }

    LawnWorld world;
    engine::SceneObject* player = world.AddPlayer({-50, 0, -50});
};

TEST_F(LawnTest, ANewLawnIsOvergrownAtHomeAndNormalOnAJob) {
    for (const auto& [atWork, grown] : {std::pair{false, GrassTileState::Overgrown},
                                        std::pair{true, GrassTileState::NormalGrass}}) {
        GrassManager* lawn = NewLawn(atWork);
        States expected(20, grown);
        expected[19] = GrassTileState::InvalidTile;
        EXPECT_EQ(lawn->States(), expected) << atWork;
        EXPECT_EQ(lawn->GrassWorkCount(), atWork ? 0 : 19);
        EXPECT_TRUE(lawn->IsDirty());
        lawn->Teardown();
    }
}

struct TrimCase {
    const char* name;
    engine::Vector3 point;
    std::vector<int> trimmed;  // (row, col) pairs flattened over a stride of 5.
};

TEST_F(LawnTest, TrimmingCutsTheBlockAroundThePointAndStopsAtTheLawnsEdges) {
    const TrimCase cases[] = {
        {"middle",
         At(1, 2),
         {Tile(0, 1, 5), Tile(0, 2, 5), Tile(0, 3, 5), Tile(1, 1, 5), Tile(1, 2, 5), Tile(1, 3, 5),
          Tile(2, 1, 5), Tile(2, 2, 5), Tile(2, 3, 5)}},
        // The last column does not run on into the first tiles of the next row.
        {"last column",
         At(1, 4),
         {Tile(0, 3, 5), Tile(0, 4, 5), Tile(1, 3, 5), Tile(1, 4, 5), Tile(2, 3, 5),
          Tile(2, 4, 5)}},
        {"first corner", At(0, 0), {Tile(0, 0, 5), Tile(0, 1, 5), Tile(1, 0, 5), Tile(1, 1, 5)}},
        // The last tile is off the lawn and stays 0.
        {"last corner", At(3, 4), {Tile(2, 3, 5), Tile(2, 4, 5), Tile(3, 3, 5)}},
        // Points off the lawn are ignored, not moved onto its edge.
        {"before the first row", {-0.1f, 0, 1.0f}, {}},
        {"past the last row", {1.7f, 0, 1.0f}, {}},
        {"before the first column", {0.6f, 0, -0.01f}, {}},
        {"past the last column", {0.6f, 0, 2.05f}, {}},
    };
    for (const TrimCase& c : cases) {
        GrassManager* lawn = NewLawn();
        lawn->SetDirty(false);
        States expected = lawn->States();
        for (int index : c.trimmed) {
            expected[index] = GrassTileState::NormalGrass;
        }
        EXPECT_EQ(lawn->TryTrimGrass(c.point), !c.trimmed.empty()) << c.name;
        EXPECT_EQ(lawn->States(), expected) << c.name;
        EXPECT_EQ(lawn->IsDirty(), !c.trimmed.empty()) << c.name;
        // Trimmed or bare grass is not trimmed again.
        lawn->SetDirty(false);
        EXPECT_FALSE(lawn->TryTrimGrass(c.point)) << c.name;
        EXPECT_FALSE(lawn->IsDirty()) << c.name;
        lawn->Teardown();
    }
}

TEST_F(LawnTest, ObjectsOverTheLawnClearItAndLeaveBareGroundWhenTheyGo) {
    GrassManager* lawn = NewLawn();
    // Over the tiles of rows 0 and 1, columns 0 and 1.
    engine::SceneObject* blocker = world.AddBlocker({0.4f, 0.2f, 0.4f}, {0.3f, 0.3f, 0.3f});
    EXPECT_EQ(blocker->Layer(), GrassModifier::kLayer);
    EXPECT_FALSE(blocker->ActiveSelf());

    lawn->RescanTiles();
    EXPECT_TRUE(lawn->IsRescanning());
    Frames(3);
    EXPECT_FALSE(lawn->IsRescanning());
    EXPECT_FALSE(blocker->ActiveSelf());  // Switched off again after the walk.
    for (const int index : {Tile(0, 0, 5), Tile(0, 1, 5), Tile(1, 0, 5), Tile(1, 1, 5)}) {
        EXPECT_EQ(lawn->States()[index], GrassTileState::InvalidTile) << index;
    }
    EXPECT_EQ(lawn->States()[Tile(2, 2, 5)], GrassTileState::Overgrown);

    world.runtime.Destroy(blocker);
    Frames(1);
    lawn->RescanAllTiles();
    for (const int index : {Tile(0, 0, 5), Tile(0, 1, 5), Tile(1, 0, 5), Tile(1, 1, 5)}) {
        EXPECT_EQ(lawn->States()[index], GrassTileState::CanGrowUp) << index;
    }
    EXPECT_EQ(lawn->GrassWorkCount(), 19);
    // Bare ground is sown, not trimmed.
    EXPECT_FALSE(lawn->TryTrimGrass(At(0, 0)));
    EXPECT_EQ(lawn->States()[Tile(0, 0, 5)], GrassTileState::CanGrowUp);
    // The tile that is off the lawn never grows.
    EXPECT_EQ(lawn->States()[19], GrassTileState::InvalidTile);
}

TEST_F(LawnTest, ARescanSpreadOverFramesIsCutIntoSlicesAndANewRequestRestartsIt) {
    GrassManager* lawn = world.AddLawn(120, 120);
    lawn->Init(Follow(player), false);
    lawn->Load();
    world.AddBlocker({24, 0.2f, 24}, {48, 0.3f, 48});
    lawn->RescanTiles();
    lawn->RescanTiles();  // Stops the first one and starts again.
    int frames = 0;
    while (lawn->IsRescanning() && frames < 10000) {
        Frames(1);
        ++frames;
    }
    EXPECT_GT(frames, 1);
    EXPECT_EQ(lawn->GrassWorkCount(), 0);
    EXPECT_EQ(GrassModifier::AllModifiers(world.runtime).size(), 1u);
    EXPECT_FALSE(GrassModifier::AllModifiers(world.runtime)[0]->Object().ActiveSelf());
}

TEST_F(LawnTest, TearingDownDuringARescanSwitchesTheBlockersOffAndLeavesTheSaver) {
    GrassManager* lawn = NewLawn();
    engine::SceneObject* blocker = world.AddBlocker({0.4f, 0.2f, 0.4f}, {0.3f, 0.3f, 0.3f});
    const std::size_t registered = world.saves->GetSceneComponentSaver().Count();
    lawn->RescanTiles();
    EXPECT_TRUE(blocker->ActiveSelf());
    lawn->Teardown();
    EXPECT_FALSE(blocker->ActiveSelf());
    EXPECT_FALSE(lawn->IsRescanning());
    EXPECT_EQ(world.saves->GetSceneComponentSaver().Count(), registered - 1);
}

class VisibleGrassTest : public LawnTest {
protected:
    // 40 rows of 10 tiles (16 m by 4 m) with the player at its first edge.
    VisibleGrassTest() {
        player->GetTransform().SetPosition({0, 0, 2});
        lawn = world.AddLawn(40, 10);
        lawn->Init(Follow(player), false);
        lawn->Load();
    }
    // Tiles within the drawing distance of the player, in states 2 or 3.
    std::size_t InReach() const {
        std::size_t count = 0;
        const engine::Vector3 position = player->GetTransform().Position();
        for (std::size_t i = 0; i < lawn->TileCount(); ++i) {
            const engine::Vector3 d = lawn->Tiles()[i].Center - position;
            const std::uint8_t state = lawn->States()[i];
            count += (d.x * d.x + d.z * d.z) <= lawn->SqrDistanceToEnableGrass() &&
                     (state == GrassTileState::NormalGrass || state == GrassTileState::Overgrown);
        }
        return count;
    }
    void Tick(float dt) { lawn->Tick(dt); }

    GrassManager* lawn = nullptr;
};

TEST_F(VisibleGrassTest, GrassIsShownOnlyNearThePlayerAndPooledWhenLeftBehind) {
    Tick(0.0f);
    const std::size_t near = InReach();
    ASSERT_GT(near, 0u);
    ASSERT_LT(near, lawn->TileCount());
    EXPECT_EQ(lawn->ActiveGrassCount(), near);
    engine::SceneObject* shown = lawn->InstanceAt(Tile(0, 5, 10));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Name(), "Grass");
    EXPECT_EQ(shown->GetTransform().LocalScale(), engine::Vector3(7, 14, 7));
    EXPECT_EQ(shown->GetComponent<engine::MeshRenderer>()->SharedMaterial(),
              lawn->OvergrownGrassMaterial);
    EXPECT_EQ(lawn->InstanceAt(Tile(39, 5, 10)), nullptr);

    // Passes come every 0.25 s, and only when the player moved.
    player->GetTransform().SetPosition({16, 0, 2});
    Tick(0.1f);
    EXPECT_EQ(lawn->ActiveGrassCount(), near);
    Tick(0.15f);
    EXPECT_EQ(lawn->ActiveGrassCount(), InReach());
    EXPECT_EQ(lawn->InstanceAt(Tile(0, 5, 10)), nullptr);
    EXPECT_NE(lawn->InstanceAt(Tile(39, 5, 10)), nullptr);
    // The instances left behind were reused: no more exist than were ever shown at once.
    EXPECT_EQ(lawn->ActiveGrassCount() + lawn->PooledGrassCount(), std::max(near, InReach()));
}

TEST_F(VisibleGrassTest, TrimmedGrassShrinksToNormalAndSownGrassGrowsEvenFarAway) {
    Tick(0.0f);
    engine::SceneObject* shown = lawn->InstanceAt(Tile(1, 5, 10));
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(lawn->TryTrimGrass(At(1, 5)));
    world.runtime.Step(0.1f);
    EXPECT_GT(shown->GetTransform().LocalScale().y, 7.0f);
    EXPECT_LT(shown->GetTransform().LocalScale().y, 14.0f);
    world.runtime.Step(0.2f);
    EXPECT_EQ(shown->GetTransform().LocalScale(), engine::Vector3(7, 7, 7));
    EXPECT_EQ(shown->GetComponent<engine::MeshRenderer>()->SharedMaterial(), lawn->GrassMaterial);

    // Bare ground far from the player: a blocker came and went.
    engine::SceneObject* blocker =
        world.AddBlocker(At(30, 5) + engine::Vector3(0, 0.2f, 0), {0.1f, 0.1f, 0.1f});
    lawn->RescanAllTiles();
    world.runtime.Destroy(blocker);
    world.runtime.Step(0);
    lawn->RescanAllTiles();
    ASSERT_EQ(lawn->States()[Tile(30, 5, 10)], GrassTileState::CanGrowUp);
    lawn->Regrow(At(30, 5));
    EXPECT_EQ(lawn->States()[Tile(30, 5, 10)], GrassTileState::NormalGrass);
    engine::SceneObject* sown = lawn->InstanceAt(Tile(30, 5, 10));
    ASSERT_NE(sown, nullptr);
    EXPECT_EQ(sown->GetTransform().LocalScale(), engine::Vector3(7, 0, 7));
    world.runtime.Step(0.4f);
    EXPECT_EQ(sown->GetTransform().LocalScale(), engine::Vector3(7, 7, 7));
    // The next pass after the player moved hides it again.
    player->GetTransform().SetPosition({0, 0, 2.5f});
    Tick(0.25f);
    EXPECT_EQ(lawn->InstanceAt(Tile(30, 5, 10)), nullptr);
}

// A trimmed instance put back in the pool before its shrinking ends must not be reshaped once
// it shows overgrown grass elsewhere.
TEST_F(VisibleGrassTest, AnInstancePooledMidTrimKeepsTheShapeOfItsNextTile) {
    lawn->SetQuality(0);  // 3 m: the instances near one edge are out of reach of the other.
    Tick(0.0f);
    engine::SceneObject* shown = lawn->InstanceAt(Tile(0, 5, 10));
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(lawn->TryTrimGrass(At(0, 5)));
    player->GetTransform().SetPosition({16, 0, 2});
    Tick(0.25f);  // Every instance near the first edge goes back and is reused at the other.
    ASSERT_EQ(lawn->InstanceAt(Tile(0, 5, 10)), nullptr);
    ASSERT_TRUE(shown->ActiveSelf());  // Reused.
    world.runtime.Step(0.5f);
    for (int row = 30; row < 40; ++row) {
        for (int col = 0; col < 10; ++col) {
            if (engine::SceneObject* instance = lawn->InstanceAt(Tile(row, col, 10))) {
                EXPECT_EQ(instance->GetTransform().LocalScale(), engine::Vector3(7, 14, 7));
                EXPECT_EQ(instance->GetComponent<engine::MeshRenderer>()->SharedMaterial(),
                          lawn->OvergrownGrassMaterial);
            }
        }
    }
}

TEST_F(VisibleGrassTest, DetailLevelsSetTheDistanceAndOnlyAChangeOfGrassRebuildsIt) {
    struct Level {
        int level;
        float sqrDistance;
        bool lowGrass;
    };
    const Level levels[] = {{0, 9, true},    {1, 49, true},   {2, 49, false},  {3, 196, true},
                            {4, 256, false}, {5, 256, false}, {-1, 256, false}};
    for (const Level& l : levels) {
        lawn->SetQuality(l.level);
        EXPECT_EQ(lawn->SqrDistanceToEnableGrass(), l.sqrDistance) << l.level;
        EXPECT_EQ(lawn->UseLowGrass(), l.lowGrass) << l.level;
        EXPECT_EQ(lawn->GrassMaterial->GetFloat(GrassManager::kMaxDrawDistanceProperty),
                  l.sqrDistance)
            << l.level;
        EXPECT_EQ(lawn->OvergrownGrassMaterial->GetFloat(GrassManager::kMaxDrawDistanceProperty),
                  l.sqrDistance)
            << l.level;
    }

    lawn->SetQuality(0);
    Tick(0.0f);
    engine::SceneObject* low = lawn->InstanceAt(Tile(0, 5, 10));
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low->Name(), "GrassLow");
    // (1) after (0): only the distance; the same instance stays until the player moves.
    lawn->SetQuality(1);
    EXPECT_EQ(lawn->InstanceAt(Tile(0, 5, 10)), low);
    // (2) after (1): the other grass, so every instance is rebuilt at the next pass.
    lawn->SetQuality(2);
    EXPECT_EQ(lawn->ActiveGrassCount() + lawn->PooledGrassCount(), 0u);
    Tick(0.25f);
    engine::SceneObject* normal = lawn->InstanceAt(Tile(0, 5, 10));
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->Name(), "Grass");
    EXPECT_EQ(lawn->ActiveGrassCount(), InReach());
}

TEST_F(VisibleGrassTest, ThePaidServiceFinishesEveryTileAtOnce) {
    Tick(0.0f);
    EXPECT_EQ(lawn->GrassWorkCount(), 400);
    lawn->SetDirty(false);
    lawn->FinishAllGrass();
    EXPECT_EQ(lawn->GrassWorkCount(), 0);
    EXPECT_TRUE(lawn->IsDirty());
    EXPECT_EQ(lawn->States(), States(400, GrassTileState::NormalGrass));
    engine::SceneObject* shown = lawn->InstanceAt(Tile(0, 5, 10));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetTransform().LocalScale(), engine::Vector3(7, 7, 7));
    EXPECT_EQ(lawn->ActiveGrassCount(), InReach());
}

TEST_F(LawnTest, TilesAreBakedFromTheMarkedLawnGround) {
    // Ground under the first two rows; a paved strip, not marked, under the rest.
    engine::SceneObject* ground = world.runtime.CreateObject("LawnGround");
    ground->GetTransform().SetPosition({0.4f, -0.05f, 1.0f});
    ground->AddComponent<engine::BoxCollider>()->SetSize({0.8f, 0.1f, 2.0f});
    ground->AddComponent<SceneMarker2>();
    engine::SceneObject* paving = world.runtime.CreateObject("Paving");
    paving->GetTransform().SetPosition({1.2f, -0.05f, 1.0f});
    paving->AddComponent<engine::BoxCollider>()->SetSize({0.8f, 0.1f, 2.0f});

    engine::SceneObject* object = world.runtime.CreateObject("Lawn");
    auto* lawn = object->AddComponent<GrassManager>();
    lawn->ReadFields(engine::Json::parse(R"({"Size": [4, 5]})"));
    lawn->Init(Follow(player), false);
    lawn->Load();
    ASSERT_EQ(lawn->TileCount(), 20u);
    for (int i = 0; i < 20; ++i) {
        const bool onLawn = i < 10;
        EXPECT_EQ(lawn->Tiles()[i].Valid, onLawn) << i;
        EXPECT_EQ(lawn->States()[i], onLawn ? GrassTileState::Overgrown : 0) << i;
    }
    EXPECT_NEAR(lawn->Tiles()[7].Center.y, 0.0f, 1e-4f);
    EXPECT_NEAR(lawn->Tiles()[7].Normal.y, 1.0f, 1e-4f);
    // The lawn tools tell lawn ground by the same marker.
    const ILawnGrass& grass = *lawn;
    EXPECT_TRUE(grass.IsLawnGround(*ground));
    EXPECT_FALSE(grass.IsLawnGround(*paving));
}

TEST_F(LawnTest, ASceneSizeNoLawnCanHaveGivesNoTilesInsteadOfAHugeArray) {
    for (const char* fields :
         {R"({"Size": [100000, 100000]})", R"({"Size": [1e30, 4]})", R"({"Size": [-3, 4]})"}) {
        auto* lawn = world.runtime.CreateObject("Lawn")->AddComponent<GrassManager>();
        lawn->ReadFields(engine::Json::parse(fields));
        lawn->Init(Follow(player), false);
        lawn->Load();
        EXPECT_EQ(lawn->TileCount(), 0u) << fields;
        EXPECT_FALSE(lawn->TryTrimGrass({0.1f, 0, 0.1f})) << fields;
        lawn->Teardown();
    }
    // Tiles given with a row stride that no lawn has: the raster has no rows to address.
    auto* lawn = world.runtime.CreateObject("Lawn")->AddComponent<GrassManager>();
    lawn->ReadFields(engine::Json::parse(
        R"({"Size": [1, 1e20], "_grassTiles": [{"center": [0.2, 0, 0.2], "valid": true}]})"));
    lawn->Init(Follow(player), false);
    lawn->Load();
    EXPECT_EQ(lawn->TileCount(), 1u);
    EXPECT_EQ(lawn->RowCount(), 0);
    EXPECT_FALSE(lawn->TryTrimGrass({0.2f, 0, 0.2f}));
}

// --- the record ---

class LawnRecordTest : public LawnTest {
protected:
    GrassManager* LoadedLawn(int rows = 4, int stride = 5, bool atWork = false) {
        GrassManager* lawn =
            world.AddLawn(rows, stride, rows * stride == 20 ? std::vector{19} : std::vector<int>{});
        lawn->Init(Follow(player), atWork);
        lawn->Load();
        return lawn;
    }
    static std::filesystem::path File(const std::string& saveKey) {
        return LawnWorld::Store().GetFilePath(LawnWorld::Key(saveKey));
    }
};

TEST_F(LawnRecordTest, TheLawnIsSavedPackedAndRestoredAsItWas) {
    GrassManager* first = LoadedLawn();
    first->TryTrimGrass(At(1, 1));
    const States states = first->States();
    ASSERT_TRUE(world.saves->SaveAllSync());
    EXPECT_FALSE(first->IsDirty());
    const std::optional<std::string> text = LawnWorld::StoredRecord("grass_manager");
    ASSERT_TRUE(text);
    const engine::Json json = engine::Json::parse(*text);
    EXPECT_EQ(json["BytesCount"], 20);
    EXPECT_EQ(json["GrassStates"], GrassStatesSaveModel::Encode(states));
    first->Teardown();

    GrassManager* second = LoadedLawn();
    EXPECT_EQ(second->States(), states);
    EXPECT_TRUE(second->RecordUsable());
}

TEST_F(LawnRecordTest, AFourThousandNinetySevenTileLawnRoundTrips) {
    GrassManager* first = LoadedLawn(17, 241);
    ASSERT_EQ(first->TileCount(), 4097u);
    ASSERT_TRUE(world.saves->SaveAllSync());
    const engine::Json json = engine::Json::parse(*LawnWorld::StoredRecord("grass_manager"));
    EXPECT_EQ(json["BytesCount"], 4097);
    EXPECT_EQ(json["GrassStates"], engine::crypto::Base64Encode(States{255, 255, 255, 255, 255, 255,
                                                                       255, 255, 4, 255, 1, 3}));
    first->TryTrimGrass(At(16, 240));
    const States states = first->States();
    ASSERT_TRUE(world.saves->SaveAllSync());
    first->Teardown();
    EXPECT_EQ(LoadedLawn(17, 241)->States(), states);
}

struct DamageCase {
    const char* name;
    std::string text;  // Stored as the lawn record.
};

// A record that exists but can't be used: a new lawn is shown, the record's bytes are kept
// beside it, it is never written over, and the outside space's record is left alone.
TEST_F(LawnRecordTest, AnUnusableRecordIsKeptAndNeverWrittenOverAndTheLawnStartsFresh) {
    const std::string good = GrassStatesSaveModel::Encode(States(20, 2));
    const DamageCase cases[] = {
        {"not JSON", R"({"BytesCount": 20, "GrassStates": )"},
        {"not an object", "[1, 2]"},
        {"count of another lawn", R"({"BytesCount": 21, "GrassStates": ")" + good + R"("})"},
        {"count of the wrong kind", R"({"BytesCount": "20", "GrassStates": ")" + good + R"("})"},
        {"states that don't decode", R"({"BytesCount": 20, "GrassStates": "AAA"})"},
    };
    const std::string yard = R"({"outside_garbage_save_models":[]})";
    for (const bool atWork : {false, true}) {
        for (const DamageCase& c : cases) {
            LawnWorld::StoreRecord("grass_manager", c.text);
            LawnWorld::StoreRecord("outside_space_manager", yard);
            const std::string damagedBytes = FileBytes(File("grass_manager"));
            std::error_code ignored;
            std::filesystem::remove(File("grass_manager").string() + ".unreadable", ignored);

            GrassManager* lawn = LoadedLawn(4, 5, atWork);
            States fresh(20, atWork ? GrassTileState::NormalGrass : GrassTileState::Overgrown);
            fresh[19] = GrassTileState::InvalidTile;
            EXPECT_EQ(lawn->States(), fresh) << c.name;
            EXPECT_FALSE(lawn->RecordUsable()) << c.name;
            EXPECT_TRUE(world.quiet.ContainsError("Lawn record grass_manager")) << c.name;
            EXPECT_TRUE(world.quiet.Contains(SaveLoadManager::kDamagedSaveText)) << c.name;
            EXPECT_EQ(FileBytes(File("grass_manager").string() + ".unreadable"), damagedBytes)
                << c.name;

            lawn->TryTrimGrass(At(1, 1));
            EXPECT_FALSE(lawn->IsDirty()) << c.name;
            ASSERT_TRUE(world.saves->SaveAllSync());
            EXPECT_EQ(LawnWorld::StoredRecord("grass_manager"), c.text) << c.name;
            EXPECT_EQ(LawnWorld::StoredRecord("outside_space_manager"), yard) << c.name;
            lawn->Teardown();
        }
    }
}

TEST_F(LawnRecordTest, AFileThatCantBeDecipheredIsNotWrittenOverEither) {
    LawnWorld::StoreRecord("grass_manager", "{}");
    std::ofstream(File("grass_manager"), std::ios::binary | std::ios::trunc) << "not a save file";
    GrassManager* lawn = LoadedLawn();
    EXPECT_EQ(lawn->GrassWorkCount(), 19);
    EXPECT_FALSE(lawn->RecordUsable());
    lawn->TryTrimGrass(At(1, 1));
    ASSERT_TRUE(world.saves->SaveAllSync());
    EXPECT_EQ(FileBytes(File("grass_manager")), "not a save file");
}

TEST_F(LawnRecordTest, AnEmptyRecordOrNoneMakesANewLawnThatIsSaved) {
    LawnWorld::StoreRecord("grass_manager", "{}");
    GrassManager* lawn = LoadedLawn();
    EXPECT_TRUE(lawn->RecordUsable());
    EXPECT_EQ(lawn->GrassWorkCount(), 19);
    EXPECT_TRUE(lawn->IsDirty());
    ASSERT_TRUE(world.saves->SaveAllSync());
    EXPECT_EQ(engine::Json::parse(*LawnWorld::StoredRecord("grass_manager"))["BytesCount"], 20);
    EXPECT_FALSE(world.quiet.ContainsError("record"));
}

}  // namespace
}  // namespace game::test
