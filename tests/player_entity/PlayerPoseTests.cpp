// The pose of a walk through the player's house goes into the player's record and comes back
// in the next run: the entity holds where the view stood and how it faced, and the next level's
// view faces the same way from the location's respawn position.
#include "engine/physics/Physics.h"
#include "player/view/PlayerControls.h"
#include "player/view/PlayerMovementController.h"
#include "player/view/PlayerView.h"
#include "player_entity/PlayerEntityFixture.h"

namespace game::entity_test {
namespace {

using engine::Vector3;

constexpr float kFrame = 1.0f / 60.0f;

// A 10 m floor with its top at y 0 around the house's respawn point, and the player's view on
// a 1.8 m capsule bound to the run's entity.
PlayerView& StartView(PlayerRun& run) {
    engine::SceneObject* floor = run.runtime.CreateObject("Floor");
    floor->GetTransform().SetPosition(Vector3(0, -0.1f, 0));
    floor->AddComponent<engine::BoxCollider>()->SetSize(Vector3(10, 0.2f, 10));
    engine::SceneObject* player = run.runtime.CreateObject("Player");
    auto* capsule = player->AddComponent<engine::CharacterController>();
    capsule->SetCenter(Vector3(0, 0.9f, 0));
    capsule->SetRadius(0.3f);
    capsule->SetHeight(1.8f);
    player->AddComponent<PlayerMovementController>();
    run.runtime.CreateObject("PlayerCamera", &player->GetTransform())
        ->GetTransform()
        .SetLocalPosition(Vector3(0, 1.6f, 0));
    auto* view = player->AddComponent<PlayerView>();
    view->SetInputSources(PlayerInputSources{});
    view->Init(*run.player);
    return *view;
}

void Frames(PlayerRun& run, int count) {
    for (int i = 0; i < count; ++i) {
        run.runtime.Step(kFrame);
        run.player->ManualUpdate(kFrame);
    }
}

TEST_F(PlayerEntityTest, TheWalkedPoseIsSavedAndTheNextLevelFacesTheSameWay) {
    Vector3 walked;
    float yaw = 0;
    {
        auto run = NewRun();
        run->Record().Load();  // A new game: the house, facing yaw 180.
        PlayerView& view = StartView(*run);
        EXPECT_EQ(view.CachedTransform()->Position(), Vector3(0, 0.1f, -2));
        PlayerMovementController& movement = *view.PlayerMovementController();
        EXPECT_NEAR(movement.RotationHorizontal(), 180.0f, 1e-3f);
        Frames(*run, 10);
        movement.SetMoveInput(0, 1);
        Frames(*run, 30);  // Half a second towards -z.
        movement.SetMoveInput(0, 0);
        movement.SetLookDelta(0.05f, 0);
        Frames(*run, 30);
        walked = view.CachedTransform()->Position();
        yaw = movement.RotationHorizontal();
        EXPECT_NEAR(walked.z, -3.5f, 0.1f);
        EXPECT_NEAR(yaw, -156.6f, 0.01f) << "180 plus 23.4, wrapped once";
        EXPECT_EQ(run->player->LocalPosition(), walked) << "written back every frame";
        run->SaveAll();
        view.Dispose();
    }
    auto run = NewRun();
    run->Record().Load();
    EXPECT_EQ(run->LocationName(), "default_player_house");
    EXPECT_EQ(run->player->LocalPosition(), walked);
    EXPECT_NEAR(run->player->LocalRotation().y, yaw, 1e-3f);
    PlayerView& view = StartView(*run);
    EXPECT_EQ(view.CachedTransform()->Position(), Vector3(0, 0.1f, -2))
        << "every level is entered at the respawn position";
    EXPECT_NEAR(view.PlayerMovementController()->RotationHorizontal(), yaw, 1e-3f)
        << "facing the saved way";
    EXPECT_EQ(m_log.ErrorCount(), 0) << ::testing::PrintToString(m_log.ErrorMessages());
    view.Dispose();
}

}  // namespace
}  // namespace game::entity_test
