#pragma once

#include <optional>

#include "core/events/GameEvents.h"
#include "core/flow/GameLocationManager.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace game {

class GameRoot;

// An entity of the global world, alive for the whole run: where it is (its game location, its
// pose in that location's scene and its global pose) and the broadcaster its scene views
// listen to.
class GlobalEntityController : public engine::Trackable {
public:
    static constexpr const char* kManualUpdate = "on_manual_update";
    static constexpr const char* kManualDestroy = "on_manual_destroy";

    // root: the game root that creates the entity (may be nullptr outside a game).
    explicit GlobalEntityController(game::GameRoot* root);
    ~GlobalEntityController() override;
    GlobalEntityController(const GlobalEntityController&) = delete;
    GlobalEntityController& operator=(const GlobalEntityController&) = delete;

    // The per-frame tick: the entity's own update, then "on_manual_update" with dt (a float) to
    // its views, with the broadcaster as the sender.
    void ManualUpdate(float dt);
    // The entity's own teardown, then "on_manual_destroy" without data.
    void ManualDestroy();

    // Assigns both without wrapping.
    void SetGlobalPose(const engine::Vector3& position, const engine::Vector3& rotation);
    // Nothing when both equal the stored pose (approximately). Otherwise the position is kept,
    // the rotation with each angle wrapped once into -180..180, and the global position is
    // recomputed through the current location (left as it is without one).
    void SetLocalPose(const engine::Vector3& position, const engine::Vector3& rotation);
    // location (copied; nullptr for none), then SetLocalPose.
    void SetLocationAndLocalPose(const GameLocationData* location, const engine::Vector3& position,
                                 const engine::Vector3& rotation);

    // The game root that created the entity, else the current runtime's; nullptr without one.
    game::GameRoot* GameRoot() const;

    game::ModelViewEventBroadcaster& ModelViewEventBroadcaster() { return m_broadcaster; }
    const engine::Vector3& GlobalPosition() const { return m_globalPosition; }
    const engine::Vector3& GlobalRotation() const { return m_globalRotation; }
    // nullptr until the entity is placed at a location.
    const GameLocationData* CurrentLocation() const { return m_location ? &*m_location : nullptr; }
    const engine::Vector3& LocalPosition() const { return m_localPosition; }
    // Euler angles in degrees.
    const engine::Vector3& LocalRotation() const { return m_localRotation; }

    // Plain setters: each assigns and does nothing else.
    void SetGlobalPosition(const engine::Vector3& position) { m_globalPosition = position; }
    void SetGlobalRotation(const engine::Vector3& rotation) { m_globalRotation = rotation; }
    void SetCurrentLocation(const GameLocationData* location);
    void SetLocalPosition(const engine::Vector3& position) { m_localPosition = position; }
    void SetLocalRotation(const engine::Vector3& rotation) { m_localRotation = rotation; }

protected:
    virtual void OnManualUpdate(float dt) { (void)dt; }
    virtual void OnManualDestroy() {}

private:
    game::ModelViewEventBroadcaster m_broadcaster;
    engine::Vector3 m_globalPosition;
    engine::Vector3 m_globalRotation;
    std::optional<GameLocationData> m_location;
    engine::Vector3 m_localPosition;
    engine::Vector3 m_localRotation;
    engine::Handle<game::GameRoot> m_root;
};

}  // namespace game
