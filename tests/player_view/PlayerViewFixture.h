#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/camera/GameCamera.h"
#include "core/events/EventMessages.h"
#include "core/events/GameEvents.h"
#include "engine/Json.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/Runtime.h"
#include "engine/physics/Physics.h"
#include "player/PlayerEntity.h"
#include "player/view/PlayerControls.h"
#include "player/view/PlayerMovementController.h"
#include "player/view/PlayerRespawnController.h"
#include "player/view/PlayerView.h"
#include "player/view/PlayerViewParts.h"
#include "player/view/WorldInteractionController.h"
#include "ui/DisplayManager.h"

namespace game::testing {

inline constexpr float kFrame = 1.0f / 60.0f;

class NoLocationState : public ICurrentLocationManager {
public:
    LocationType CurrentLocationType() const override { return LocationType::RealtyHouse; }
    void LoadLocationState() override {}
    void ClearPendingSceneSave() override {}
    void LoadQuest() override {}
    void BindLoadedLocation() override {}
};

// A location of the given respawn point and floors, built as the location table builds it.
inline GameLocationData MakeLocation(const engine::Vector3& respawn, std::vector<float> floors) {
    engine::Json entry = {{"name", "test_room"},
                          {"respawn_position", {respawn.x, respawn.y, respawn.z}},
                          {"floors_data", floors}};
    return GameLocationData(SceneData{"TestRoom", SceneType::GameLevel}, entry);
}

// Records the names (and payloads as text) of the game events heard on some channels.
class EventRecorder : public engine::Trackable, public IGameEventListener {
public:
    explicit EventRecorder(std::vector<GameEventChannel> channels) : m_channels(channels) {
        for (GameEventChannel channel : m_channels) {
            GameEventsManager::Instance().Subscribe(channel, this);
        }
    }
    ~EventRecorder() override {
        for (GameEventChannel channel : m_channels) {
            GameEventsManager::Instance().Unsubscribe(channel, this);
        }
    }
    void OnGameEvent(const GameEventMessage& message) override {
        if (message.Is("PlayerMove")) {
            return;  // Every movement frame sends one.
        }
        std::string text =
            (message.MessageType == GameEventChannel::PlayerEvents ? "PlayerEvents:"
                                                                   : "InventoryEvents:") +
            message.MessageName.value_or("");
        if (const bool* flag = EventPayloadAs<bool>(message.CustomData)) {
            text += *flag ? "(true)" : "(false)";
        } else if (const float* number = EventPayloadAs<float>(message.CustomData)) {
            text += "(" + std::to_string(static_cast<int>(*number)) + ")";
        } else if (message.CustomData.has_value()) {
            text += "(?)";
        }
        events.push_back(text);
    }
    std::vector<std::string> events;

private:
    std::vector<GameEventChannel> m_channels;
};

// A box collider on a new object.
inline engine::SceneObject* AddBox(engine::Runtime& runtime, const std::string& name,
                                   const engine::Vector3& centre, const engine::Vector3& size,
                                   engine::Transform* parent = nullptr) {
    engine::SceneObject* object = runtime.CreateObject(name, parent);
    object->GetTransform().SetPosition(centre);
    object->AddComponent<engine::BoxCollider>()->SetSize(size);
    return object;
}

// The player object as the resource "Player" lays it out: a 1.8 m capsule of radius 0.3 with a
// 0.3 m step and 45 degree slopes, the movement, and the camera 1.6 m up.
inline engine::SceneObject* MakePlayerObject(engine::Runtime& runtime) {
    engine::SceneObject* player = runtime.CreateObject("Player");
    auto* capsule = player->AddComponent<engine::CharacterController>();
    capsule->SetCenter(engine::Vector3(0, 0.9f, 0));
    capsule->SetRadius(0.3f);
    capsule->SetHeight(1.8f);
    player->AddComponent<PlayerMovementController>();
    engine::SceneObject* camera = runtime.CreateObject("PlayerCamera", &player->GetTransform());
    camera->GetTransform().SetLocalPosition(engine::Vector3(0, 1.6f, 0));
    camera->AddComponent<engine::Camera>();
    return player;
}

// A runtime with a display manager (whose current game camera the rays use) and a player
// entity placed at a location.
class PlayerViewFixture : public ::testing::Test {
public:
    PlayerViewFixture() {
        engine::Log::SetSinkEnabled(false);
        engine::Physics::SetQueriesHitTriggers(true);
        engine::SceneObject* scripts = runtime.CreateObject("GameManagerScripts");
        display = scripts->AddComponent<DisplayManager>();
        display->Init();
        entity = std::make_unique<PlayerController>(
            nullptr, [](PlayerController&) { return std::make_unique<NoLocationState>(); });
    }
    ~PlayerViewFixture() override { engine::Log::SetSinkEnabled(true); }

    // Builds the player at the location and initialises its view with the given clock.
    PlayerView& StartPlayer(const GameLocationData& location, MonotonicClock clock = {}) {
        entity->SetLocationAndLocalPose(&location, location.RespawnPosition(), engine::Vector3());
        engine::SceneObject* object = MakePlayerObject(runtime);
        // The camera is the current game camera, as GameCameraController makes it.
        auto* camera = object->GetTransform()
                           .Find("PlayerCamera")
                           ->Object()
                           .AddComponent<GameCameraController>();
        (void)camera;
        view = object->AddComponent<PlayerView>();
        if (clock) {
            view->SetClock(std::move(clock));
        }
        view->SetInputSources(PlayerInputSources{});
        view->Init(*entity);
        return *view;
    }

    // One game frame: the runtime's, then the entity's tick that moves the view.
    void Frame(float dt = kFrame) {
        runtime.Step(dt);
        entity->ManualUpdate(dt);
    }
    void Frames(int count, float dt = kFrame) {
        for (int i = 0; i < count; ++i) {
            Frame(dt);
        }
    }
    engine::Vector3 Position() const { return view->CachedTransform()->Position(); }
    PlayerMovementController& Movement() const { return *view->PlayerMovementController(); }

    engine::Runtime runtime;
    DisplayManager* display = nullptr;
    std::unique_ptr<PlayerController> entity;
    PlayerView* view = nullptr;
};

}  // namespace game::testing
