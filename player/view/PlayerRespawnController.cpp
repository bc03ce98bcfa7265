/*
 * Limits how often a respawn request moves the player. A "Respawn" message leads to TryRespawn,
 * which either stamps the time and has the view place the player, or sends a log text with the
 * remaining wait. The subscription lasts exactly as long as the object.
 */
#include "player/view/PlayerRespawnController.h"

#include <cmath>
#include <string>

#include "core/events/EventMessages.h"
#include "engine/Localization.h"
#include "player/view/PlayerView.h"

namespace game {

PlayerRespawnController::PlayerRespawnController(PlayerView& view, MonotonicClock clock)
    : m_view(&view), m_clock(std::move(clock)) {
    GameEventsManager::Instance().Subscribe(GameEventChannel::PlayerEvents, this);
}

PlayerRespawnController::~PlayerRespawnController() {
    GameEventsManager::Instance().Unsubscribe(GameEventChannel::PlayerEvents, this);
}

void PlayerRespawnController::OnGameEvent(const GameEventMessage& message) {
    if (message.MessageType == GameEventChannel::PlayerEvents && message.Is("Respawn")) {
        TryRespawn();
    }
}

int PlayerRespawnController::SecondsLeft(double elapsed) {
    const double left = std::ceil(kRespawnLimitSeconds - elapsed);
    // Written as a negated test so that a NaN also returns 0 and never reaches the integer cast;
    // elapsed 119.2 leaves 0.8 and rounds up to 1.
    if (!(left > 0.0)) {
        return 0;
    }
    return left >= kRespawnLimitSeconds ? static_cast<int>(kRespawnLimitSeconds)
                                        : static_cast<int>(left);
}

void PlayerRespawnController::TryRespawn() {
    PlayerView* view = m_view.Get();
    if (view == nullptr) {
        return;
    }
    const double now = m_clock ? m_clock() : 0.0;
    const double elapsed = now - m_lastRespawn;
    // The comparison is strict: at exactly 120 seconds the request is still refused, with 0 as the
    // number shown.
    if (!m_hasRespawned || elapsed > kRespawnLimitSeconds) {
        m_lastRespawn = now;
        m_hasRespawned = true;
        view->PlaceAtRespawnPosition();
        return;
    }
    const std::string text = engine::Localization::Shared().Format(
        "respawn_time_info", {std::to_string(SecondsLeft(elapsed))});
    UiEventsManager::Instance().Dispatch(UiEventType::ShowLogText,
                                         ShowLogTextMessage("ShowLogText", text));
}

}  // namespace game
