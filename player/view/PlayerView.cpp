/*
 * Assembles the player's parts on one scene object, drives them per frame and takes them down.
 * Init must run first: it fills the cached transform and the handles, and Tick does nothing until
 * it has finished. After that the entity's broadcasts lead to Tick or Dispose. Movement, held
 * items and the room tracker are held through handles and looked up again at each use, while
 * interaction, controls and the respawn limiter are owned outright. Falling, entering a level and
 * a granted respawn request all end in PlaceAtRespawnPosition.
 */
#include "player/view/PlayerView.h"

#include <algorithm>

#include "core/flow/GameRoot.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "player/PlayerEntity.h"
#include "player/held/PlayerEquipmentViewController.h"
#include "player/view/PlayerControls.h"
#include "player/view/PlayerHitEffects.h"
#include "player/view/PlayerMovementController.h"
#include "player/view/PlayerRespawnController.h"
#include "player/view/PlayerViewParts.h"
#include "player/view/WorldInteractionController.h"

namespace game {

PlayerView::PlayerView() = default;
PlayerView::~PlayerView() = default;

// Init reads this copy when it builds the controls, so sources set later don't reach controls that
// already exist.
void PlayerView::SetInputSources(const PlayerInputSources& sources) {
    m_inputSources = std::make_unique<PlayerInputSources>(sources);
}

void PlayerView::Init(IPlayerEntity& entity) {
    // 1. The transform, kept for every later read.
    m_transform = &GetTransform();
    if (!m_clock) {
        m_clock = FrameClock(GetRuntime());
    }

    // 2. Bind to the entity and stand where it stands.
    auto* player = dynamic_cast<PlayerController*>(&entity);
    // Any other IPlayerEntity gives a null here: the parts are still built, but no pose is copied
    // and no broadcast will drive them.
    m_entity.Reset(player);
    if (player != nullptr) {
        // This position is provisional: step 8 moves the player to the respawn position when a
        // location is known, while the rotation stays.
        m_transform->SetLocalPosition(player->LocalPosition());
        m_transform->SetLocalEulerAngles(player->LocalRotation());
        player->ModelViewEventBroadcaster().AddListener(this);
    }

    // 3. Movement on this object.
    game::PlayerMovementController* movement = GetComponent<game::PlayerMovementController>();
    if (movement == nullptr) {
        movement = Object().AddComponent<game::PlayerMovementController>();
    }
    m_movement.Reset(movement);
    movement->Init();
    // Applies a sensitivity that SetLookSensitivity stored before there was a movement controller
    // to receive it.
    movement->SetSensivityMult(m_sensitivity);

    // 4. World interaction, before the held items that aim with it.
    m_interaction = std::make_unique<game::WorldInteractionController>(&Object(), m_clock);

    // 5. The held-item registry among the children.
    m_equipment.Reset(Object().GetComponentInChildren<game::PlayerEquipmentViewController>(true));
    if (game::PlayerEquipmentViewController* equipment = m_equipment.Get()) {
        equipment->Init(*this);
    }

    // 6. Controls, enabled at once.
    m_controls = std::make_unique<game::PlayerControls>(
        *movement, m_inputSources ? *m_inputSources : PlayerInputSources::FromGame());
    m_controls->Enable();

    // 7. The room tracker.
    m_roomTracker.Reset(Object().GetComponentInChildren<IPlayerRoomTracker>(true));
    if (IPlayerRoomTracker* tracker = m_roomTracker.Get()) {
        tracker->SetPlayer(*this);
    }

    // The pause menu's "Respawn" is answered here.
    m_respawn = std::make_unique<game::PlayerRespawnController>(*this, m_clock);

    // 8. Every level is entered at the location's respawn position.
    PlaceAtRespawnPosition();
    // Set last, so an update broadcast arriving during the steps above is ignored by Tick.
    m_initialized = true;
}

void PlayerView::SetLookSensitivity(float sensitivity) {
    m_sensitivity = sensitivity;
    if (game::PlayerMovementController* movement = m_movement.Get()) {
        movement->SetSensivityMult(sensitivity);
    }
}

void PlayerView::OnBroadcast(IEventBroadcaster* sender, std::string_view name,
                             const EventPayload& data) {
    (void)sender;
    if (name == GlobalEntityController::kManualUpdate) {
        const float* dt = EventPayloadAs<float>(data);
        // A payload that holds no float counts as a time step of zero; the tick still runs.
        Tick(dt != nullptr ? *dt : 0.0f);
    } else if (name == "on_manual_destroy") {
        Dispose();
    }
}

void PlayerView::Tick(float dt) {
    if (!m_initialized) {
        return;
    }
    if (m_controls) {
        m_controls->Poll(dt);
    }
    if (game::PlayerMovementController* movement = m_movement.Get()) {
        movement->Tick(dt);
    }
    // Checked after movement and before the pose is written back, so the entity records the
    // corrected position and not the fall.
    RespawnIfBelowLevel();
    if (game::PlayerEquipmentViewController* equipment = m_equipment.Get()) {
        equipment->Tick(dt);
    }
    if (PlayerController* player = m_entity.Get()) {
        player->SetLocalPose(m_transform->Position(), m_transform->LocalEulerAngles());
    }
    if (IPlayerRoomTracker* tracker = m_roomTracker.Get()) {
        tracker->Tick(dt);
    }
}

void PlayerView::Dispose() {
    // The listener is removed while the handle still points at the entity; m_entity is cleared
    // further down.
    if (PlayerController* player = m_entity.Get()) {
        player->ModelViewEventBroadcaster().RemoveListener(this);
    }
    if (game::PlayerEquipmentViewController* equipment = m_equipment.Get()) {
        equipment->Dispose();
    }
    if (m_interaction) {
        m_interaction->Dispose();
    }
    if (m_controls) {
        m_controls->Disable();
    }
    // Destroying the limiter ends its subscription, so a "Respawn" message can't reach a view that
    // is going away.
    m_respawn.reset();
    m_entity.Reset();
    m_initialized = false;
    GetRuntime().Destroy(&Object());
}

const GameLocationData* PlayerView::Location() const {
    if (GameRoot* root = GameRoot::Instance()) {
        if (const auto& current = root->GameLocationManager().CurrentLocation()) {
            return &*current;
        }
    }
    const PlayerController* player = m_entity.Get();
    return player != nullptr ? player->CurrentLocation() : nullptr;
}

void PlayerView::PlaceAtRespawnPosition() {
    const GameLocationData* location = Location();
    if (location == nullptr || m_transform == nullptr) {
        return;
    }
    if (game::PlayerMovementController* movement = m_movement.Get()) {
        movement->Teleport(location->RespawnPosition());
    } else {
        m_transform->SetPosition(location->RespawnPosition());
    }
}

// Unlike the pause menu's request, this also releases any movement lock and isn't subject to the
// time limit.
void PlayerView::Respawn() {
    if (game::PlayerMovementController* movement = m_movement.Get()) {
        movement->SetLockState(PlayerLockState::NotLocked);
    }
    PlaceAtRespawnPosition();
}

void PlayerView::SetFullLock(bool locked) {
    if (game::PlayerMovementController* movement = m_movement.Get()) {
        movement->SetLockState(locked ? PlayerLockState::FullLock : PlayerLockState::NotLocked);
    }
}

void PlayerView::RespawnIfBelowLevel() {
    const GameLocationData* location = Location();
    if (location == nullptr) {
        return;
    }
    const std::vector<float>& floors = location->FloorsData();
    // With floors at 0 and 3 the limit is a height of -10; with no floors and a respawn height of
    // 2 it is -8. The empty check also keeps min_element's end iterator from being dereferenced.
    const float lowest = floors.empty() ? location->RespawnPosition().y
                                        : *std::min_element(floors.begin(), floors.end());
    if (m_transform->Position().y < lowest - kFallBelowLevel) {
        PlaceAtRespawnPosition();
    }
}

void RegisterPlayerComponents() {
    engine::ComponentRegistry::Register<PlayerView>("PlayerView");
    engine::ComponentRegistry::Register<game::PlayerMovementController>("PlayerMovementController");
    engine::ComponentRegistry::Register<PlayerHitEffects>("PlayerHitEffects");
    RegisterHeldItemComponents();
}

}  // namespace game
