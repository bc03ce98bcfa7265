// One frame of a moving player in a large two-storey house of 1,300 colliders: the player view's
// tick (controls, the character controller's move, the fall check, the pose write-back) plus the
// aim of a held tool (a 5 m ray from the screen centre, as the tools cast every frame at most),
// next to the character controller's move alone and the ray alone.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/camera/GameCamera.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/Runtime.h"
#include "engine/physics/Physics.h"
#include "player/PlayerEntity.h"
#include "player/view/PlayerControls.h"
#include "player/view/PlayerMovementController.h"
#include "player/view/PlayerView.h"
#include "player/view/WorldInteractionController.h"
#include "ui/DisplayManager.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Stands in for the location manager that the player entity asks its factory for: it reports one
// fixed location type and its load hooks do nothing, so the entity runs without a real scene.
class NoLocationState : public game::ICurrentLocationManager {
public:
    game::LocationType CurrentLocationType() const override {
        return game::LocationType::RealtyHouse;
    }
    void LoadLocationState() override {}
    void ClearPendingSceneSave() override {}
    void LoadQuest() override {}
    void BindLoadedLocation() override {}
};

// The centre is local to the parent; the size goes to the collider, not to the transform's scale.
SceneObject* Box(Runtime& runtime, Transform* parent, const Vector3& centre, const Vector3& size,
                 int layer) {
    SceneObject* object = runtime.CreateObject("Piece", parent);
    object->GetTransform().SetLocalPosition(centre);
    object->SetLayer(layer);
    object->AddComponent<BoxCollider>()->SetSize(size);
    return object;
}

// Two storeys of 4 x 5 rooms, 5 m square: floor tiles of 1 m, wall pieces with a door gap, a
// step at every door, a ceiling slab per room; the player walks in circles in the first room.
struct House {
    House() {
        Log::SetSinkEnabled(false);
        runtime.CreateObject("GameManagerScripts")->AddComponent<game::DisplayManager>()->Init();
        SceneObject* root = runtime.CreateObject("House");
        for (int storey = 0; storey < 2; ++storey) {
            for (int room = 0; room < 20; ++room) {
                // Rooms run along x, four to a row: room 7 of the upper storey has its corner at
                // (15, 3, 5).
                const Vector3 corner(static_cast<float>(room % 4) * 5.0f, storey * 3.0f,
                                     static_cast<float>(room / 4) * 5.0f);
                // Tile 7 is centred at (2.5, 1.5) in the room; at 0.1 m thick and 0.05 m down, its
                // top lies exactly at the storey's height.
                for (int tile = 0; tile < 25; ++tile) {
                    Box(runtime, &root->GetTransform(),
                        corner + Vector3(tile % 5 + 0.5f, -0.05f, tile / 5 + 0.5f),
                        Vector3(1, 0.1f, 1), 9);
                }
                for (int piece = 0; piece < 5; ++piece) {
                    if (piece != 2) {  // the door gap
                        Box(runtime, &root->GetTransform(),
                            corner + Vector3(piece + 0.5f, 1.4f, 0.05f), Vector3(1, 2.8f, 0.1f),
                            10);
                    }
                    Box(runtime, &root->GetTransform(), corner + Vector3(0.05f, 1.4f, piece + 0.5f),
                        Vector3(0.1f, 2.8f, 1), 10);
                }
                // The step fills the width of the gap (x from 2 to 3) and starts at the wall's
                // inner face, z = 0.1, rising 0.2 m.
                Box(runtime, &root->GetTransform(), corner + Vector3(2.5f, 0.1f, 0.3f),
                    Vector3(1, 0.2f, 0.4f), 0);
                // The slab spans 2.8 to 2.9 m, between the wall tops and the underside of the next
                // storey's tiles.
                Box(runtime, &root->GetTransform(), corner + Vector3(2.5f, 2.85f, 2.5f),
                    Vector3(5, 0.1f, 5), 11);
            }
        }
        entity = std::make_unique<game::PlayerController>(
            nullptr, [](game::PlayerController&) { return std::make_unique<NoLocationState>(); });
        location = std::make_unique<game::GameLocationData>(
            game::SceneData{"BigHouse", game::SceneType::GameLevel},
            Json{{"name", "big_house"},
                 {"respawn_position", {2.5, 0.0, 2.5}},
                 {"floors_data", {0.0, 3.0}}});
        // The respawn position is the middle of the first room. The entity is given a raw pointer,
        // so the house keeps the location as a member.
        entity->SetLocationAndLocalPose(location.get(), location->RespawnPosition(), Vector3());

        SceneObject* player = runtime.CreateObject("Player");
        auto* capsule = player->AddComponent<CharacterController>();
        // Half the height, so the capsule's foot is at the player object's origin and a position
        // on the floor needs no offset.
        capsule->SetCenter(Vector3(0, 0.9f, 0));
        capsule->SetRadius(0.3f);
        capsule->SetHeight(1.8f);
        player->AddComponent<game::PlayerMovementController>();
        SceneObject* camera = runtime.CreateObject("PlayerCamera", &player->GetTransform());
        camera->GetTransform().SetLocalPosition(Vector3(0, 1.6f, 0));
        camera->AddComponent<Camera>();
        camera->AddComponent<game::GameCameraController>();
        view = player->AddComponent<game::PlayerView>();
        view->SetInputSources(game::PlayerInputSources{});
        view->Init(*entity);
        movement = view->PlayerMovementController();
        // Steady forward input with a steady sideways look makes the circle; no benchmark changes
        // these inputs later.
        movement->SetMoveInput(0, 1);
        movement->SetStickLook(1, 0);
        // One simulated second before any timing, so the first frames' set-up work stays out of
        // the results.
        for (int i = 0; i < 60; ++i) {
            Frame();
        }
    }

    void Frame() {
        runtime.Step(kFrame);
        entity->ManualUpdate(kFrame);
    }

    // Declared first and so destroyed last, after the entity and the location. The view and
    // movement pointers below own nothing.
    Runtime runtime;
    std::unique_ptr<game::PlayerController> entity;
    std::unique_ptr<game::GameLocationData> location;
    game::PlayerView* view = nullptr;
    game::PlayerMovementController* movement = nullptr;
};

// Built at the first call and shared by the benchmarks here, outside their timed loops. The
// player's pose carries over from one benchmark to the next.
House& TheHouse() {
    static House house;
    return house;
}

void BM_MovingPlayerFrame(benchmark::State& state) {
    House& house = TheHouse();
    RaycastHit hit;
    for (auto _ : state) {
        // Only the entity's update is timed, without the runtime step that Frame() runs before it.
        // The mask -5 has every bit set but bit 2, so the house's layers 0, 9, 10 and 11 can all
        // be hit.
        house.entity->ManualUpdate(kFrame);
        benchmark::DoNotOptimize(house.view->WorldInteractionController()->RaycastFromScreenCentre(
            hit, 5.0f, -5, QueryTriggerInteraction::UseGlobal));
    }
}
BENCHMARK(BM_MovingPlayerFrame);

void BM_CharacterControllerMoveOnly(benchmark::State& state) {
    House& house = TheHouse();
    CharacterController* capsule = house.movement->CharacterController();
    for (auto _ : state) {
        // One frame at 3 m/s is 0.05 m forward, plus about 0.16 m down, which presses the capsule
        // against the floor so that ground contact is part of the cost.
        benchmark::DoNotOptimize(capsule->Move(
            house.view->CachedTransform()->TransformDirection(Vector3(0, 0, 3 * kFrame)) +
            Vector3(0, -9.81f * kFrame, 0)));
        // Turning 0.6 degrees a call brings the heading round in 600 calls, so the move isn't
        // measured in one direction only.
        house.view->CachedTransform()->SetRotation(house.view->CachedTransform()->Rotation() *
                                                   Quaternion::Euler(0, 0.6f, 0));
    }
}
BENCHMARK(BM_CharacterControllerMoveOnly);

// Nothing moves here, so the same ray is cast each time, from wherever the player was left.
void BM_ScreenCentreRayOnly(benchmark::State& state) {
    House& house = TheHouse();
    RaycastHit hit;
    for (auto _ : state) {
        benchmark::DoNotOptimize(house.view->WorldInteractionController()->RaycastFromScreenCentre(
            hit, 5.0f, -5, QueryTriggerInteraction::UseGlobal));
    }
}
BENCHMARK(BM_ScreenCentreRayOnly);

}  // namespace
