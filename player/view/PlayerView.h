#pragma once

#include <memory>

#include "core/events/GameEvents.h"
#include "core/flow/GameModules.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "player/view/MonotonicClock.h"

namespace game {

class PlayerController;
class PlayerControls;
class PlayerMovementController;
class PlayerRespawnController;
class WorldInteractionController;
class PlayerEquipmentViewController;
class IPlayerRoomTracker;
struct PlayerInputSources;

// The player in a level: the component on the resource object "Player". It binds to the player
// entity, builds movement, world interaction, held items, controls, room tracking and the
// respawn in that order, and runs them when the entity broadcasts "on_manual_update"; it has no
// frame callback of its own. Each frame ends by writing the pose back into the entity, so the
// player's record holds where the view stands.
//
// A player that falls more than kFallBelowLevel metres below the lowest floor of the location
// (or below its respawn point when the location lists no floors) is put back at the respawn
// position at once.
class PlayerView : public engine::Component, public IPlayerView, public IBroadcastListener {
public:
    static constexpr float kFallBelowLevel = 10.0f;

    void Init(IPlayerEntity& entity) override;
    void Dispose() override;
    void SetLookSensitivity(float sensitivity) override;

    void OnBroadcast(IEventBroadcaster* sender, std::string_view name,
                     const EventPayload& data) override;
    void Tick(float dt);

    // The world position := the respawn position of the current location; rotation unchanged.
    void PlaceAtRespawnPosition();
    void Respawn();
    void SetFullLock(bool locked);

    PlayerController* GlobalPlayer() const { return m_entity.Get(); }
    engine::Transform* CachedTransform() const { return m_transform; }
    bool Initialized() const { return m_initialized; }
    game::PlayerControls* PlayerControls() const { return m_controls.get(); }
    game::PlayerMovementController* PlayerMovementController() const { return m_movement.Get(); }
    game::WorldInteractionController* WorldInteractionController() const {
        return m_interaction.get();
    }
    game::PlayerEquipmentViewController* PlayerEquipmentViewController() const {
        return m_equipment.Get();
    }
    IPlayerRoomTracker* PlayerRoomController() const { return m_roomTracker.Get(); }
    game::PlayerRespawnController* PlayerRespawnController() const { return m_respawn.get(); }

    // Test seams, set before Init: the clock of the tap rule and the respawn limit (default:
    // the runtime's frame clock) and the input the controls read (default: the game's).
    void SetClock(MonotonicClock clock) { m_clock = std::move(clock); }
    void SetInputSources(const PlayerInputSources& sources);

    PlayerView();
    ~PlayerView() override;

private:
    // The location the player stands in: the one whose scene was last requested, else the
    // entity's.
    const GameLocationData* Location() const;
    void RespawnIfBelowLevel();

    engine::Transform* m_transform = nullptr;
    engine::Handle<PlayerController> m_entity;
    engine::Handle<game::PlayerMovementController> m_movement;
    engine::Handle<game::PlayerEquipmentViewController> m_equipment;
    engine::Handle<IPlayerRoomTracker> m_roomTracker;
    std::unique_ptr<game::WorldInteractionController> m_interaction;
    std::unique_ptr<game::PlayerControls> m_controls;
    std::unique_ptr<game::PlayerRespawnController> m_respawn;
    std::unique_ptr<PlayerInputSources> m_inputSources;
    MonotonicClock m_clock;
    float m_sensitivity = 5.0f;
    bool m_initialized = false;
};

// Registers the player's scene components under their type names.
void RegisterPlayerComponents();

}  // namespace game
