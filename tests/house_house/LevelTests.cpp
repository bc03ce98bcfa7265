// Every location of the location table has a real level: rooms whose ids the game data names,
// meshed pieces with colliders and grids, door and window slots, spawn blockers, the yard and a
// navigation mesh the player's position lies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <map>
#include <set>

#include "core/data/AssetManager.h"
#include "core/data/LocationTemplates.h"
#include "core/flow/RuntimeNavMeshBuilder.h"
#include "core/flow/SceneMarkers.h"
#include "engine/Rendering.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/Physics.h"
#include "house/grid/TileSurfaceBaker.h"
#include "house/house/LevelPieces.h"
#include "house/items/InteriorPlacer.h"
#include "house/lawn/GrassManager.h"
#include "house/lawn/OutsideSpaceManager.h"
#include "house/mess/GarbageItem.h"
#include "house/mess/MessSpawning.h"
#include "house_house/HouseLevelFixture.h"
#include "support/LogCapture.h"

namespace game::test {
namespace {

// The level's rooms by id.
std::map<std::string, RoomController*> RoomsById(engine::Runtime& runtime) {
    std::map<std::string, RoomController*> rooms;
    for (RoomController* room : runtime.FindObjectsOfType<RoomController>()) {
        rooms[room->UniqueId()] = room;
    }
    return rooms;
}

// A piece's mesh: normals and texture coordinates for every vertex, valid triangles, and the same
// triangles as its collider.
void ExpectMeshedPiece(const engine::Component& piece) {
    SCOPED_TRACE(piece.Name());
    const auto* filter = piece.GetComponent<engine::MeshFilter>();
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(filter->SharedMesh(), nullptr);
    const engine::Mesh& mesh = *filter->SharedMesh();
    EXPECT_FALSE(mesh.vertices.empty());
    EXPECT_EQ(mesh.normals.size(), mesh.vertices.size());
    EXPECT_EQ(mesh.uv.size(), mesh.vertices.size());
    EXPECT_TRUE(mesh.TrianglesValid());
    const auto* collider = piece.GetComponent<engine::MeshCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->Triangles().size(), mesh.triangles.size());
    EXPECT_NE(piece.GetComponent<InteractiveSurface>(), nullptr);
    EXPECT_NE(piece.GetComponent<TileSurfaceBaker>(), nullptr);
}

class Level : public ::testing::TestWithParam<std::string> {
protected:
    ::test_support::LogCapture m_log;
    game::testing::TempFolder m_folder;
};

TEST_P(Level, LoadsBakesItsGridsAndBuildsItsNavigationMesh) {
    LevelRun run(m_folder.Path(), GetParam());
    ASSERT_NE(run.location, nullptr);
    ASSERT_TRUE(run.loaded);
    run.Step();

    // Rooms: every room and surface id that the location's templates name is in the scene.
    const std::map<std::string, RoomController*> rooms = RoomsById(run.runtime);
    ASSERT_FALSE(rooms.empty());
    const LocationTemplates templates(run.location->Name(), TypeOf(GetParam()));
    const auto named = templates.RoomTemplates(TypeOf(GetParam()));
    EXPECT_FALSE(named.empty()) << "the game data builds this location's house";
    for (const auto& [roomId, roomTemplate] : named) {
        const auto found = rooms.find(roomId);
        ASSERT_NE(found, rooms.end()) << "room " << roomId;
        std::set<std::string> pieces;
        for (auto* wall : found->second->Walls())
            pieces.insert(wall->UniqueId);
        for (auto* floor : found->second->Floors())
            pieces.insert(floor->UniqueId);
        for (auto* ceiling : found->second->Ceilings())
            pieces.insert(ceiling->UniqueId);
        for (const auto& [surfaceId, surface] : roomTemplate->SurfaceTemplates()) {
            EXPECT_TRUE(pieces.contains(surfaceId)) << roomId << " has no piece " << surfaceId;
        }
    }
    for (const auto& [id, room] : rooms) {
        EXPECT_EQ(room->Walls().size(), 4u) << id;
        ASSERT_EQ(room->Floors().size(), 1u) << id;
        ASSERT_EQ(room->Ceilings().size(), 1u) << id;
        for (auto* wall : room->Walls())
            ExpectMeshedPiece(*wall);
        ExpectMeshedPiece(*room->Floors()[0]);
        ExpectMeshedPiece(*room->Ceilings()[0]);
        EXPECT_EQ(room->Floors()[0]->Object().Layer(), FloorController::kFloorLayer);
    }

    // Grids: every surface and the yard ground bake a grid with room on it.
    int bakers = 0;
    for (TileSurfaceBaker* baker : run.runtime.FindObjectsOfType<TileSurfaceBaker>()) {
        baker->Bake();
        ASSERT_TRUE(baker->HasGrid()) << baker->Name();
        EXPECT_GT(baker->GetGrid()->Area(), 0.5f) << baker->Name();
        ++bakers;
    }
    EXPECT_EQ(bakers, static_cast<int>(rooms.size()) * 6 + 1);

    // Slots, blockers, yard and spawn point.
    EXPECT_FALSE(run.runtime.FindObjectsOfType<InteriorPlacer>().empty());
    for (InteriorPlacer* slot : run.runtime.FindObjectsOfType<InteriorPlacer>()) {
        EXPECT_FALSE(slot->UniqueId().empty());
        const auto* trigger = slot->GetComponent<engine::Collider>();
        ASSERT_NE(trigger, nullptr);
        EXPECT_TRUE(trigger->IsTrigger());
        EXPECT_FALSE(trigger->Enabled()) << "slot triggers are off until a door is held";
    }
    const auto blockers = run.runtime.FindObjectsOfType<SpawnBlockerVolume>();
    ASSERT_FALSE(blockers.empty());
    EXPECT_EQ(blockers.front()->Object().Layer(), SpawnBlockerVolume::kLayer);
    EXPECT_NE(run.runtime.FindObjectOfType<GroundMarker>(), nullptr);
    engine::SceneObject* lawn = run.runtime.FindObject("LawnArea");
    ASSERT_NE(lawn, nullptr);
    EXPECT_GT(lawn->GetTransform().LocalScale().x, 1.0f);
    EXPECT_NE(run.runtime.FindObject("SpawnPoint"), nullptr);

    // Navigation over the whole yard; the location's respawn point lies on it.
    auto* builder = run.runtime.CreateObject("NavBuilder")->AddComponent<RuntimeNavMeshBuilder>();
    builder->Init();
    const engine::Bounds region({0, 3, 0}, {40, 8, 40});
    builder->StartBuild(region, 0.0f);
    for (int frame = 0; frame < 20 && builder->Data().IsEmpty(); ++frame) {
        run.runtime.Workers().WaitIdle();
        run.Step();
    }
    ASSERT_FALSE(builder->Data().IsEmpty());
    engine::NavMeshHit hit;
    EXPECT_TRUE(engine::NavMesh::SamplePosition(run.location->RespawnPosition(), hit, 0.5f));
    EXPECT_EQ(m_log.ErrorCount(), 0) << ::testing::PrintToString(m_log.ErrorMessages());
}

INSTANTIATE_TEST_SUITE_P(EveryLocation, Level, ::testing::ValuesIn(ShippedLocationKeys()),
                         [](const auto& location) { return location.param; });

TEST(Levels, TogetherTheyHaveSlotsOfEveryPlacerType) {
    ::test_support::LogCapture quiet;
    std::set<std::string> types;
    for (const std::string& key : ShippedLocationKeys()) {
        game::testing::TempFolder folder;
        LevelRun run(folder.Path(), key);
        ASSERT_TRUE(run.loaded) << key;
        for (InteriorPlacer* slot : run.runtime.FindObjectsOfType<InteriorPlacer>()) {
            types.insert(slot->PlacerType);
        }
    }
    for (const auto& entry : RoomController::kDefaultPlacerItems) {
        EXPECT_TRUE(types.contains(entry.placerType)) << entry.placerType;
    }
}

// A drawn resource object: a mesh of valid triangles with a normal and texture coordinate for
// every vertex, and a renderer.
void ExpectDrawn(const engine::SceneObject& object) {
    const auto* filter = object.GetComponent<engine::MeshFilter>();
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(filter->SharedMesh(), nullptr);
    const engine::Mesh& mesh = *filter->SharedMesh();
    EXPECT_FALSE(mesh.triangles.empty());
    EXPECT_TRUE(mesh.TrianglesValid());
    EXPECT_EQ(mesh.normals.size(), mesh.vertices.size());
    EXPECT_EQ(mesh.uv.size(), mesh.vertices.size());
    EXPECT_NE(object.GetComponent<engine::MeshRenderer>(), nullptr);
}

// What the yards and lawns of the levels make: every kind of yard junk with its variants, which
// can be picked up and keeps grass off the ground under it, and both grass tufts with their
// materials.
TEST(Levels, TheYardJunkAndTheGrassTuftsAreDrawnResources) {
    ::test_support::LogCapture log;
    game::testing::TempFolder folder;
    LevelRun run(folder.Path(), ShippedLocationKeys().front());
    ASSERT_TRUE(run.loaded);
    std::set<std::string> junk;
    for (int draw = 0; draw < 100; ++draw) {
        for (int kind = 0; kind < OutsideSpaceManager::kGarbageKinds; ++kind) {
            junk.insert(OutsideSpaceManager::GarbageResourceName(kind));
        }
    }
    EXPECT_EQ(junk.size(), 19u);
    for (const std::string& name : junk) {
        SCOPED_TRACE(name);
        GarbageItem* item = SpawnGarbage(name, nullptr, {}, {}, "backyard");
        ASSERT_NE(item, nullptr);
        EXPECT_GT(item->Bounds.Size().Magnitude(), 0.1f);
        EXPECT_NE(item->GetComponent<engine::Collider>(), nullptr) << "the player's ray finds it";
        ExpectDrawn(item->Object());
        const auto* blocker = item->GetComponentInChildren<GrassModifier>(true);
        ASSERT_NE(blocker, nullptr);
        EXPECT_EQ(blocker->Object().Layer(), GrassModifier::kLayer);
        EXPECT_FALSE(blocker->Object().ActiveSelf()) << "blockers wait for a lawn rescan";
    }
    for (const char* name : {GrassManager::kGrassResource, GrassManager::kLowGrassResource}) {
        SCOPED_TRACE(name);
        engine::SceneObject* tuft = AssetManager::InstantiateResource(name, nullptr);
        ASSERT_NE(tuft, nullptr);
        ExpectDrawn(*tuft);
        // At its normal scale a tuft covers most of its tile and stands a little above the ground.
        const engine::Bounds& bounds =
            tuft->GetComponent<engine::MeshFilter>()->SharedMesh()->bounds;
        EXPECT_NEAR(bounds.Size().x * GrassManager::kGrassWidth, GrassManager::Step, 0.1f);
        EXPECT_GT(bounds.Size().y * GrassManager::kNormalHeight, 0.05f);
    }
    auto* lawn = run.runtime.FindObjectOfType<GrassManager>();
    ASSERT_NE(lawn, nullptr);
    ASSERT_NE(lawn->GrassMaterial, nullptr);
    ASSERT_NE(lawn->OvergrownGrassMaterial, nullptr);
    EXPECT_NE(lawn->GrassMaterial->GetMainColor(), lawn->OvergrownGrassMaterial->GetMainColor());
    EXPECT_EQ(log.ErrorCount(), 0) << ::testing::PrintToString(log.ErrorMessages());
}

// The largest house: two storeys joined by stairs the navigation mesh climbs, eight rooms or more.
TEST(Levels, TheLargestHouseHasTwoStoreysJoinedByStairs) {
    ::test_support::LogCapture quiet;
    game::testing::TempFolder folder;
    std::string largest;
    std::size_t most = 0;
    for (const std::string& key : ShippedLocationKeys()) {
        game::testing::TempFolder each;
        LevelRun run(each.Path(), key);
        const std::size_t count = run.runtime.FindObjectsOfType<RoomController>().size();
        if (count > most) {
            most = count;
            largest = key;
        }
    }
    EXPECT_GE(most, 8u);
    LevelRun run(folder.Path(), largest);
    ASSERT_TRUE(run.loaded);
    ASSERT_EQ(run.location->FloorsData().size(), 2u);
    std::set<float> storeys;
    for (RoomController* room : run.runtime.FindObjectsOfType<RoomController>()) {
        storeys.insert(room->GetTransform().Position().y);
    }
    EXPECT_EQ(storeys,
              (std::set<float>{run.location->FloorsData()[0], run.location->FloorsData()[1]}));

    auto* builder = run.runtime.CreateObject("NavBuilder")->AddComponent<RuntimeNavMeshBuilder>();
    builder->Init();
    builder->StartBuild(engine::Bounds({0, 3, 0}, {24, 8, 24}), 0.0f);
    for (int frame = 0; frame < 20 && builder->Data().IsEmpty(); ++frame) {
        run.runtime.Workers().WaitIdle();
        run.Step();
    }
    ASSERT_FALSE(builder->Data().IsEmpty());
    // From the hall at the foot of the stairs to the landing above it: the rooms whose floors
    // hold the stairs' position, below and above.
    engine::SceneObject* stairs = run.runtime.FindObject("Stairs_1");
    ASSERT_NE(stairs, nullptr);
    const engine::Vector3 foot = stairs->GetTransform().Position();
    RoomController* hall = nullptr;
    RoomController* landing = nullptr;
    for (RoomController* room : run.runtime.FindObjectsOfType<RoomController>()) {
        const engine::Bounds& floor = room->Floors()[0]->GetComponent<TileSurfaceBaker>()->Bounds();
        if (std::abs(foot.x - floor.center.x) < floor.extents.x &&
            std::abs(foot.z - floor.center.z) < floor.extents.z) {
            (room->GetTransform().Position().y < 1.0f ? hall : landing) = room;
        }
    }
    ASSERT_NE(hall, nullptr);
    ASSERT_NE(landing, nullptr);
    // The stairwell's rooms share their south strip: the foot of the stairs below, their head
    // above.
    const float strip =
        -(hall->Floors()[0]->GetComponent<TileSurfaceBaker>()->Bounds().extents.z) + 0.8f;
    engine::NavMeshPath path;
    ASSERT_TRUE(engine::NavMesh::CalculatePath(
        hall->GetTransform().Position() + engine::Vector3(-1.0f, 0.1f, strip),
        landing->GetTransform().Position() + engine::Vector3(1.0f, 0.1f, strip),
        engine::NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), engine::NavMeshPathStatus::PathComplete);
}

// A scene mesh takes each listed number as the node's get<float>() gives it, whatever kind of
// number the document holds; a list with anything but finite numbers leaves the mesh out.
TEST(SceneMeshes, TakeEveryKindOfNumberAsItsFloatAndRefuseOthers) {
    ::test_support::LogCapture log{engine::LogSeverity::Error};
    engine::Runtime runtime;
    RegisterLevelPieceComponents();
    // Integers (signed and not), large ones a float rounds, and decimals.
    engine::Json vertices = engine::Json::array();
    vertices.push_back(0.1);
    vertices.push_back(-2);
    vertices.push_back(std::uint64_t{16777217});
    vertices.push_back(std::int64_t{-9007199254740993});
    vertices.push_back(1e30);
    vertices.push_back(std::uint64_t{18446744073709551615u});
    vertices.push_back(-0.0);
    vertices.push_back(3);
    vertices.push_back(1.0000001);
    const engine::Json fields = {{"vertices", vertices},
                                 {"uv", {0, 0.5, 1, 1.5, 2, 2.5}},
                                 {"triangles", {0, 1, 2.0}},
                                 {"collider", true}};
    engine::SceneObject* piece = runtime.CreateObject("Piece");
    piece->AddComponent<SceneMesh>()->ReadFields(fields);
    const auto* filter = piece->GetComponent<engine::MeshFilter>();
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(filter->SharedMesh(), nullptr);
    const engine::Mesh& mesh = *filter->SharedMesh();
    ASSERT_EQ(mesh.vertices.size(), 3u);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const float expected = vertices[i].get<float>();
        const float actual = mesh.vertices[i / 3][static_cast<int>(i % 3)];
        EXPECT_EQ(std::bit_cast<std::uint32_t>(actual), std::bit_cast<std::uint32_t>(expected))
            << vertices[i].dump();
    }
    EXPECT_EQ(mesh.uv.size(), 3u);
    EXPECT_EQ(mesh.uv[2], engine::Vector2(2, 2.5f));
    EXPECT_EQ(mesh.triangles, (std::vector<int>{0, 1, 2}));
    ASSERT_NE(piece->GetComponent<engine::MeshCollider>(), nullptr);
    EXPECT_EQ(piece->GetComponent<engine::MeshCollider>()->Triangles(), mesh.triangles);
    EXPECT_EQ(log.ErrorCount(), 0);

    struct Case {
        const char* name;
        engine::Json vertices;
    };
    const Case refused[] = {
        {"not a number", {0, "1", 2}},
        {"a list", {0, engine::Json::array({1}), 2}},
        {"not finite", {0, std::numeric_limits<double>::infinity(), 2}},
        {"not a number value", {0, std::numeric_limits<double>::quiet_NaN(), 2}},
        {"a flag", {0, true, 2}},
        {"null", {0, nullptr, 2}},
        {"not a list", 5},
    };
    for (const Case& entry : refused) {
        engine::SceneObject* other = runtime.CreateObject(entry.name);
        other->AddComponent<SceneMesh>()->ReadFields({{"vertices", entry.vertices}});
        EXPECT_EQ(other->GetComponent<engine::MeshFilter>(), nullptr) << entry.name;
    }
    EXPECT_EQ(log.ErrorCount(), static_cast<int>(std::size(refused)));
}

}  // namespace
}  // namespace game::test
