/*
 * Ties the player's transform in a level to the player entity. Init copies the entity's pose to
 * the transform once; after that each manual update broadcast copies the transform's pose back,
 * until Dispose stops listening and destroys the object.
 */
#include "player/PlayerView.h"

#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "player/PlayerEntity.h"

namespace game {

void PlayerView::Init(IPlayerEntity& entity) {
    m_transform = &GetTransform();
    // Another kind of entity gives null here: the view is then marked initialized but follows no
    // player.
    auto* player = dynamic_cast<PlayerController*>(&entity);
    m_entity.Reset(player);
    if (player != nullptr) {
        player->ModelViewEventBroadcaster().AddListener(this);
        m_transform->SetPosition(player->Position());
        m_transform->SetEulerAngles(engine::Vector3(0, player->RotationY(), 0));
    }
    m_initialized = true;
}

void PlayerView::Dispose() {
    if (PlayerController* player = m_entity.Get()) {
        // Must come before the handle is reset, as the broadcaster is reached through the player.
        player->ModelViewEventBroadcaster().RemoveListener(this);
    }
    m_entity.Reset();
    m_initialized = false;
    GetRuntime().Destroy(&Object());
}

void PlayerView::OnBroadcast(IEventBroadcaster* sender, std::string_view name,
                             const EventPayload& data) {
    (void)sender;
    (void)data;
    PlayerController* player = m_entity.Get();
    if (player == nullptr || m_transform == nullptr ||
        name != GlobalEntityController::kManualUpdate) {
        return;
    }
    // The turn about the y axis is the one angle the entity takes; pitch and roll stay in the
    // view.
    player->SetPose(m_transform->Position(), m_transform->EulerAngles().y);
}

void RegisterPlayerComponents() {
    engine::ComponentRegistry::Register<PlayerView>("PlayerView");
}

}  // namespace game
