// The shipped levels with their environment, through the real save files: every level starts its
// grass layer on its yard's ground, its yard and its sun; in the player's house a new game's yard
// gets overgrown grass and junk on the first visit, trimmed grass and junk picked up are saved, and
// a fresh runtime shows the same lawn tiles and the same junk (not a new yard) at the saved time of
// day. A damaged lawn record is kept byte for byte while the house, the yard and the time load as
// saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string_view>

#include "core/save/SecureFileStorage.h"
#include "engine/Random.h"
#include "engine/Storage.h"
#include "engine/physics/Physics.h"
#include "house/grid/TileSurfaceBaker.h"
#include "house/lawn/GrassManager.h"
#include "house/lawn/OutsideSpaceManager.h"
#include "house/mess/GarbageItem.h"
#include "house/mess/MessSpawning.h"
#include "house_house/HouseLevelFixture.cpp"  // NOLINT(bugprone-suspicious-include)
#include "house_lawn/WholeYardScatter.h"
#include "support/LogCapture.h"
#include "support/PoseText.h"
#include "world/LevelEnvironment.h"
#include "world/environment/DayNightCycle.h"

namespace game::test {
namespace {

constexpr const char* kHome = "default_player_house";

// What the player sees of the yard: every lawn tile's state and the junk with its poses.
struct YardState {
    std::vector<std::uint8_t> tiles;
    std::vector<std::string> junk;

    bool operator==(const YardState&) const = default;
};

// A runtime at one shipped location whose level starts as the game starts it: the house and the
// environment set up, then the house loaded, then the yard and the lawn.
class Visit {
public:
    Visit(const std::filesystem::path& folder, const std::string& location)
        : run(folder, location, [] { RegisterWorldComponents(); }) {
        if (!run.loaded) {
            return;
        }
        run.CreateHouse();
        environment =
            run.runtime.CreateObject("EnvironmentManager")->AddComponent<EnvironmentManager>();
        environment->Initialize();
        run.house->Load();
        environment->PostLoad();
    }
    ~Visit() {
        if (environment != nullptr) {
            environment->Shutdown();
        }
    }
    Visit(const Visit&) = delete;
    Visit& operator=(const Visit&) = delete;

    GrassManager& Lawn() const { return *environment->GrassManager(); }
    OutsideSpaceManager& Yard() const { return *environment->OutsideSpaceManager(); }
    DayNightCycleController& Sun() const { return *environment->DayNightCycleController(); }
    bool HasEnvironment() const {
        return environment != nullptr && environment->GrassManager() != nullptr &&
               environment->OutsideSpaceManager() != nullptr &&
               environment->DayNightCycleController() != nullptr;
    }

    YardState State() const {
        YardState state;
        state.tiles = Lawn().States();
        for (GarbageItem* junk : Yard().Garbage()) {
            state.junk.push_back(junk->Record().PrefabName + " " + Pose(junk->GetTransform()));
        }
        return state;
    }
    // Frames until the lawn's spread rescan has ended.
    void FinishRescan() {
        for (int frame = 0; frame < 600 && Lawn().IsRescanning(); ++frame) {
            run.Step();
        }
    }
    // The game's own save: every dirty record of both savers, written at once.
    void SaveGame() {
        GameEventsManager::Instance().Dispatch(
            GameEventChannel::SaveGame,
            GameEventMessage(GameEventChannel::SaveGame, "SaveGameSync"));
        do {
            run.runtime.Workers().WaitIdle();
            run.Step(0);
        } while (run.runtime.Workers().PendingCount() > 0);
    }

    LevelRun run;
    EnvironmentManager* environment = nullptr;
};

std::optional<std::string> Bytes(const std::filesystem::path& path) {
    return engine::Files::ReadText(path);
}

std::filesystem::path CopyOf(const std::filesystem::path& file) {
    std::filesystem::path copy = file;
    copy += ".unreadable";
    return copy;
}

int CountState(const std::vector<std::uint8_t>& tiles, std::uint8_t state) {
    return static_cast<int>(std::count(tiles.begin(), tiles.end(), state));
}

class ShippedLevelEnvironment : public ::testing::TestWithParam<std::string> {
protected:
    ::test_support::LogCapture m_log;
    game::testing::TempFolder m_folder;
};

// The grass layer covers the lawn area in whole tiles, every one of them on the marked ground.
TEST_P(ShippedLevelEnvironment, StartsItsLawnOnItsGroundItsYardAndItsSun) {
    Visit visit(m_folder.Path(), GetParam());
    ASSERT_TRUE(visit.run.loaded);
    ASSERT_TRUE(visit.HasEnvironment());
    engine::SceneObject* area = visit.run.runtime.FindObject("LawnArea");
    ASSERT_NE(area, nullptr);
    const engine::Vector3 extent = area->GetTransform().LocalScale();
    GrassManager& lawn = visit.Lawn();
    EXPECT_EQ(lawn.RowCount(), static_cast<int>(extent.x / GrassManager::Step + 1e-4f));
    EXPECT_EQ(lawn.RowStride(), static_cast<int>(extent.z / GrassManager::Step + 1e-4f));
    ASSERT_GT(lawn.TileCount(), 100u);
    EXPECT_TRUE(std::all_of(lawn.Tiles().begin(), lawn.Tiles().end(),
                            [](const GrassTileInfo& tile) { return tile.Valid; }));
    EXPECT_GT(lawn.GrassWorkCount(), 0);
    EXPECT_EQ(visit.Yard().Lawn(), &lawn);
    EXPECT_FLOAT_EQ(visit.Sun().CurrentTimeOfDay(), DayNightSaveModel::kDefaultTimeOfDay);
    EXPECT_NE(visit.Sun().GetComponent<engine::Light>(), nullptr);
    // A minute of the day passes over the level.
    for (int frame = 0; frame < 60; ++frame) {
        visit.environment->Tick(1.0f);
        visit.run.Step(1.0f);
    }
    EXPECT_NEAR(visit.Sun().CurrentTimeOfDay(), 0.35f + 60.0f / 1200.0f, 1e-4f);
    EXPECT_EQ(m_log.ErrorCount(), 0) << ::testing::PrintToString(m_log.ErrorMessages());
}

INSTANTIATE_TEST_SUITE_P(EveryLocation, ShippedLevelEnvironment,
                         ::testing::ValuesIn(ShippedLocationKeys()),
                         [](const auto& location) { return location.param; });

class ShippedYard : public ::testing::Test {
protected:
    std::unique_ptr<Visit> Start() {
        auto visit = std::make_unique<Visit>(m_folder.Path(), kHome);
        EXPECT_TRUE(visit->run.loaded);
        EXPECT_TRUE(visit->HasEnvironment());
        return visit;
    }
    static std::string Key(const char* saveKey) { return std::string(kHome) + "_" + saveKey; }
    // The record's file, as the runtimes' file store names it.
    std::filesystem::path FileOf(const std::string& key) const {
        return m_folder.Path() / "pFiles" / (key + ".kgs");
    }

    ::test_support::LogCapture m_log;
    game::testing::TempFolder m_folder;
};

TEST_F(ShippedYard, ANewGamesYardIsTrimmedClearedSavedAndComesBackAsItWasLeft) {
    // The first visit: overgrown grass wherever no junk lies, and junk over the yard.
    auto visit = Start();
    ASSERT_TRUE(visit->HasEnvironment());
    ASSERT_EQ(SecureFileStorage::Instance().GetFilePath("a_key"), FileOf("a_key"));
    visit->FinishRescan();
    const YardState first = visit->State();
    const auto tiles = static_cast<int>(first.tiles.size());
    EXPECT_EQ(CountState(first.tiles, GrassTileState::Overgrown) +
                  CountState(first.tiles, GrassTileState::InvalidTile),
              tiles);
    EXPECT_GT(CountState(first.tiles, GrassTileState::Overgrown), tiles / 2);
    ASSERT_GE(first.junk.size(), 2u);
    for (GarbageItem* junk : visit->Yard().Garbage()) {
        EXPECT_EQ(junk->Record().PrefabName.rfind("OutsideGarbage", 0), 0u)
            << junk->Record().PrefabName;
    }
    EXPECT_EQ(m_log.ErrorCount(), 0) << ::testing::PrintToString(m_log.ErrorMessages());

    // Grass trimmed at an overgrown tile, two pieces of junk picked up, an hour of the day.
    GrassManager& lawn = visit->Lawn();
    const auto overgrown =
        std::find(first.tiles.begin(), first.tiles.end(), GrassTileState::Overgrown);
    const int trimmed = static_cast<int>(overgrown - first.tiles.begin());
    ASSERT_TRUE(lawn.TryTrimGrass(lawn.Tiles()[static_cast<std::size_t>(trimmed)].Center));
    EXPECT_EQ(lawn.States()[static_cast<std::size_t>(trimmed)], GrassTileState::NormalGrass);
    const int junkBefore = visit->Yard().GarbageCount();
    visit->Yard().Garbage()[1]->CompleteInteract();
    visit->Yard().Garbage()[0]->CompleteInteract();
    EXPECT_EQ(visit->Yard().GarbageCount(), junkBefore - 2);
    visit->FinishRescan();
    visit->environment->Tick(50.0f);  // 1/24 of a 1,200 s day.
    const float timeOfDay = visit->Sun().CurrentTimeOfDay();
    EXPECT_NEAR(timeOfDay, 0.35f + 1.0f / 24.0f, 1e-4f);
    visit->SaveGame();
    const YardState left = visit->State();
    EXPECT_NE(left, first);
    for (const char* key : {"grass_manager", "outside_space_manager", "house_manager"}) {
        EXPECT_TRUE(std::filesystem::exists(FileOf(Key(key)))) << key;
    }
    EXPECT_TRUE(std::filesystem::exists(FileOf("common_component_time_controller")));
    visit.reset();

    // A fresh runtime: the same tiles and junk, restored rather than generated; the saved time,
    // advanced by the few real seconds since the save.
    visit = Start();
    ASSERT_TRUE(visit->HasEnvironment());
    visit->FinishRescan();
    EXPECT_EQ(visit->State().junk, left.junk);
    EXPECT_EQ(visit->State().tiles, left.tiles);
    EXPECT_NEAR(visit->Sun().CurrentTimeOfDay(), timeOfDay, 0.02f);
    EXPECT_EQ(m_log.ErrorCount(), 0) << ::testing::PrintToString(m_log.ErrorMessages());
}

// The yard is checked again only near the pieces that came and went, yet every piece lies where
// checking the whole yard for each one puts it: the same seed gives the same junk both ways.
TEST_F(ShippedYard, JunkLiesWhereAWholeYardCheckForEveryPiecePutsIt) {
    auto visit = Start();
    ASSERT_TRUE(visit->HasEnvironment());
    OutsideSpaceManager& yard = visit->Yard();
    const auto clear = [&] {
        yard.RemoveAllGarbage();
        visit->run.Step();
    };
    const auto poses = [&] {
        std::vector<std::string> junk;
        for (GarbageItem* piece : yard.Garbage()) {
            junk.push_back(piece->Record().PrefabName + " " + Pose(piece->GetTransform()));
        }
        return junk;
    };
    clear();
    engine::Random::Seed(31);
    yard.GenerateGarbage(0.5f);
    const std::vector<std::string> generated = poses();
    ASSERT_GT(generated.size(), 20u);

    clear();
    engine::SceneObject* ground = visit->run.runtime.FindObject("Ground");
    ASSERT_NE(ground, nullptr);
    TileSurfaceBaker& baker = *ground->GetComponent<TileSurfaceBaker>();
    engine::Random::Seed(31);
    std::vector<std::string> reference;
    const int count = static_cast<int>(std::floor(baker.GetGrid()->Area() * 0.2f * 0.5f));
    ScatterWithWholeYardChecks(yard, baker, count,
                               [&](GarbageItem& piece, const std::string& name) {
                                   reference.push_back(name + " " + Pose(piece.GetTransform()));
                               });
    EXPECT_EQ(generated, reference);
}

TEST_F(ShippedYard, ADamagedLawnRecordIsKeptAndTheHouseYardAndTimeStillLoad) {
    auto visit = Start();
    ASSERT_TRUE(visit->HasEnvironment());
    visit->FinishRescan();
    GrassManager& lawn = visit->Lawn();
    for (std::size_t tile = 0; tile < lawn.TileCount(); tile += 7) {
        lawn.TryTrimGrass(lawn.Tiles()[tile].Center);
    }
    visit->Yard().Garbage()[0]->CompleteInteract();
    visit->FinishRescan();
    std::vector<int> houseJunk;
    for (RoomController* room : visit->run.house->Rooms()) {
        houseJunk.push_back(room->GarbageCount());
    }
    visit->SaveGame();
    const YardState saved = visit->State();
    visit.reset();

    // One character of the lawn's file changed on disk.
    const std::filesystem::path file = FileOf(Key("grass_manager"));
    std::string damaged = Bytes(file).value_or("");
    ASSERT_GT(damaged.size(), 8u);
    damaged[3] = damaged[3] == 'A' ? 'B' : 'A';
    ASSERT_TRUE(engine::Files::WriteAtomic(file, damaged));
    m_log.Clear();

    visit = Start();
    ASSERT_TRUE(visit->HasEnvironment());
    visit->FinishRescan();
    // The lawn starts fresh for this visit, overgrown; the damage is reported.
    EXPECT_FALSE(visit->Lawn().RecordUsable());
    EXPECT_EQ(CountState(visit->State().tiles, GrassTileState::NormalGrass), 0);
    EXPECT_TRUE(m_log.ContainsError("grass_manager"))
        << ::testing::PrintToString(m_log.ErrorMessages());
    // The rest of the location is as it was saved: the yard's junk (not generated again), the
    // house's records and the time.
    EXPECT_EQ(visit->State().junk, saved.junk);
    EXPECT_TRUE(visit->run.house->RecordUsable());
    std::vector<int> houseJunkAgain;
    for (RoomController* room : visit->run.house->Rooms()) {
        houseJunkAgain.push_back(room->GarbageCount());
    }
    EXPECT_EQ(houseJunkAgain, houseJunk);
    EXPECT_NEAR(visit->Sun().CurrentTimeOfDay(), DayNightSaveModel::kDefaultTimeOfDay, 0.02f);
    // Saving again writes everything but the lawn.
    visit->Lawn().TryTrimGrass(visit->Lawn().Tiles()[0].Center);
    visit->SaveGame();
    visit.reset();

    EXPECT_EQ(Bytes(file), damaged) << "the damaged record is never written over";
    EXPECT_EQ(Bytes(CopyOf(file)), damaged) << "a byte-identical copy is kept";
    engine::WorkerPool workers(1);
    SecureFileStorage reader(file.parent_path(), workers);
    for (const std::string& key : {Key("outside_space_manager"), Key("house_manager"),
                                   std::string("common_component_time_controller")}) {
        EXPECT_EQ(reader.LoadRecord(key, GameSecrets::Current().componentPassword).status,
                  RecordStatus::Read)
            << key;
        EXPECT_FALSE(std::filesystem::exists(CopyOf(FileOf(key)))) << key;
    }
}

// An instance tree exactly: every object's activity, layer, local pose to the bit and world
// position, with each collider's world bounds and what a ray straight down onto its centre hits.
std::string ExactTree(const engine::SceneObject& root) {
    std::string text;
    const auto vector = [](const engine::Vector3& v) {
        char part[96];
        std::snprintf(part, sizeof part, "(%a %a %a)", v.x, v.y, v.z);
        return std::string(part);
    };
    std::function<void(const engine::SceneObject&)> describe =
        [&](const engine::SceneObject& object) {
            const engine::Transform& transform = object.GetTransform();
            const engine::Quaternion& r = transform.LocalRotation();
            char rotation[128];
            std::snprintf(rotation, sizeof rotation, "(%a %a %a %a)", r.w, r.x, r.y, r.z);
            text += object.Name() + " " + std::to_string(object.ActiveSelf()) +
                    std::to_string(object.ActiveInHierarchy()) + " layer " +
                    std::to_string(object.Layer()) + " " + vector(transform.LocalPosition()) + " " +
                    rotation + " " + vector(transform.LocalScale()) + " at " +
                    vector(transform.Position()) + "\n";
            for (const engine::Collider* collider : object.GetComponents<engine::Collider>()) {
                const engine::Bounds bounds = collider->GetBounds();
                text += "  collider " + std::to_string(collider->IsActiveAndEnabled()) + " " +
                        vector(bounds.center) + " " + vector(bounds.extents);
                engine::RaycastHit hit;
                const engine::Ray ray(bounds.center + engine::Vector3(0, 10, 0),
                                      engine::Vector3(0, -1, 0));
                if (engine::Physics::Raycast(ray, hit, 20.0f, engine::Physics::AllLayers,
                                             engine::QueryTriggerInteraction::Collide) &&
                    hit.collider != nullptr && &hit.collider->Object() == &object) {
                    text += " hit " + vector(hit.point);
                }
                text += "\n";
            }
            for (std::size_t i = 0; i < transform.ChildCount(); ++i) {
                describe(transform.GetChild(i)->Object());
            }
        };
    describe(root);
    return text;
}

// Mess is placed under its holder before its hooks run; every shipped garbage and mess resource
// then stands, with its colliders, exactly as when it is made at the scene's root, moved under the
// holder and placed after. Under an inactive holder it is still made that way.
TEST_F(ShippedYard, MessPlacedBeforeItsHooksStandsExactlyAsMessMovedAfter) {
    auto visit = Start();
    engine::Runtime& runtime = visit->run.runtime;
    engine::Transform& holder = runtime.CreateObject("MessHolder")->GetTransform();
    holder.SetPosition({3.5f, 0.25f, -2.0f});
    holder.SetLocalEulerAngles({0, 37, 0});
    holder.SetLocalScale({1.25f, 1.25f, 1.25f});
    const engine::Vector3 position(4.2f, 0.1f, -1.3f);
    const engine::Vector3 angles(0, 121.5f, 3);
    const engine::Vector3 scale(0.5f, 0.75f, 1.0f);
    const auto place = [&](engine::Transform& transform) {
        transform.SetPosition(position);
        transform.SetLocalEulerAngles(angles);
        transform.SetLocalScale(scale);
    };
    int compared = 0;
    for (const auto& [name, path] : AssetManager::Paths()) {
        if (!std::string_view(path).starts_with("prefabs/garbage/") &&
            !std::string_view(path).starts_with("prefabs/mess/")) {
            continue;
        }
        engine::SceneObject* moved = AssetManager::InstantiateKeepPose(name, &holder);
        ASSERT_NE(moved, nullptr) << name;
        place(moved->GetTransform());
        const std::string expected = ExactTree(*moved);
        runtime.DestroyImmediate(moved);

        engine::SceneObject* placed = AssetManager::InstantiatePlaced(name, &holder, place);
        ASSERT_NE(placed, nullptr) << name;
        EXPECT_EQ(placed->GetTransform().Parent(), &holder);
        EXPECT_EQ(ExactTree(*placed), expected) << name;
        runtime.DestroyImmediate(placed);
        ++compared;
    }
    EXPECT_GE(compared, 40);

    // An inactive holder: the instance was awoken at the root and is asleep under it.
    holder.Object().SetActive(false);
    engine::SceneObject* asleep =
        AssetManager::InstantiatePlaced("OutsideGarbageBucketPrefab", &holder, place);
    ASSERT_NE(asleep, nullptr);
    EXPECT_EQ(asleep->GetTransform().Parent(), &holder);
    EXPECT_FALSE(asleep->ActiveInHierarchy());
    EXPECT_EQ(asleep->GetTransform().LocalScale(), scale);
    EXPECT_EQ(m_log.ErrorCount(), 0) << ::testing::PrintToString(m_log.ErrorMessages());
}

}  // namespace
}  // namespace game::test
