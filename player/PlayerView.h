#pragma once

#include "core/events/GameEvents.h"
#include "core/flow/GameModules.h"
#include "engine/Handle.h"
#include "engine/Object.h"

namespace game {

class PlayerController;

// The player in a level: the component on the resource object "Player". It stands where the
// entity stands and reports its pose back to the entity every gameplay frame, so the player's
// record holds where the view is.
class PlayerView : public engine::Component, public IPlayerView, public IBroadcastListener {
public:
    void Init(IPlayerEntity& entity) override;
    void Dispose() override;
    void SetLookSensitivity(float sensitivity) override { SensivityMult = sensitivity; }

    void OnBroadcast(IEventBroadcaster* sender, std::string_view name,
                     const EventPayload& data) override;

    engine::Transform* CachedTransform() const { return m_transform; }
    bool Initialized() const { return m_initialized; }
    float SensivityMult = 1;

private:
    engine::Transform* m_transform = nullptr;
    engine::Handle<PlayerController> m_entity;
    bool m_initialized = false;
};

// Registers the player view under its type name.
void RegisterPlayerComponents();

}  // namespace game
