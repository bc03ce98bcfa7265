#pragma once

#include "core/events/GameEvents.h"
#include "engine/Handle.h"
#include "player/view/MonotonicClock.h"

namespace game {

class PlayerView;

// Answers "Respawn" on PlayerEvents (the pause menu's button): the player goes back to the
// location's respawn position at most once every kRespawnLimitSeconds; a request within the
// limit shows "respawn_time_info" with the whole seconds left. The limit is measured on a
// monotonic clock, and the first request of a run always respawns.
class PlayerRespawnController : public engine::Trackable, public IGameEventListener {
public:
    static constexpr double kRespawnLimitSeconds = 120.0;

    // Subscribes to PlayerEvents.
    PlayerRespawnController(PlayerView& view, MonotonicClock clock);
    ~PlayerRespawnController() override;
    PlayerRespawnController(const PlayerRespawnController&) = delete;
    PlayerRespawnController& operator=(const PlayerRespawnController&) = delete;

    void OnGameEvent(const GameEventMessage& message) override;
    void TryRespawn();

    // ceil(limit - elapsed) as a whole number of seconds, saturated to 0..limit.
    static int SecondsLeft(double elapsed);

private:
    engine::Handle<PlayerView> m_view;
    MonotonicClock m_clock;
    double m_lastRespawn = 0.0;
    bool m_hasRespawned = false;
};

}  // namespace game
