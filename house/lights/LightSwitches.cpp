/*
 * Turns taps on switches into messages on the lighting channel and animates the rocker to match. A
 * wall switch sends its room's id and also listens to the channel, so switches in one room stay in
 * step. The backyard switch only sends, without a payload. The lights are never called directly:
 * they react to the messages by themselves. The registration function at the end makes the lights
 * and switches available by name.
 */
#include "house/lights/LightSwitches.h"

#include "core/util/JsonExtensions.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"
#include "house/lights/LightSources.h"
#include "house/openables/ScenePaths.h"

namespace game {

namespace {

// Without a path the handle is left untouched, which keeps a button given through SetButton. With
// a path that leads nowhere the handle becomes empty, and the switch then works without an
// animation.
void ResolveButton(const engine::Component& owner, bool hasPath, const std::string& path,
                   engine::Handle<engine::SceneObject>& button) {
    if (!hasPath) {
        return;  // Set in code.
    }
    engine::Transform* found = FindScenePath(owner, path);
    button.Reset(found != nullptr ? &found->Object() : nullptr);
}

// The default empty payload serves the backyard messages, whose receivers compare names only.
void SendLighting(const char* name, EventPayload payload = {}) {
    GameEventsManager::Instance().Dispatch(
        GameEventChannel::LightingEvents,
        GameEventMessage(GameEventChannel::LightingEvents, name, std::move(payload)));
}

}  // namespace

void AnimateSwitchButton(engine::Transform* button, bool on) {
    if (button == nullptr) {
        return;
    }
    // A turn still running would go on writing the same rotation, so quick taps would leave two
    // tweens competing. It is stopped before the new one starts from wherever the rocker is now.
    engine::TweenManager::Of(button->Object().GetRuntime()).KillLinked(button->Object());
    const engine::Vector3 end = on ? engine::Vector3(60, 0, 0) : engine::Vector3(60, 180, 180);
    engine::Tweens::LocalRotate(*button, end, SwitchWallFurnitureController::kButtonSeconds);
}

// --- SwitchWallFurnitureController ---

void SwitchWallFurnitureController::ReadFields(const engine::Json& fields) {
    m_hasButtonPath = JsonExtensions::HasValue(fields, "_button");
    m_buttonPath = JsonExtensions::GetString(fields, "_button", "");
}

void SwitchWallFurnitureController::Awake() {
    ResolveButton(*this, m_hasButtonPath, m_buttonPath, m_button);
}

// The room isn't stored here but looked up through the item on each use, so a switch moved to
// another room acts on the new one without a new Init.
void SwitchWallFurnitureController::Init(WallFurnitureItemPlacedController& controller) {
    m_mainController.Reset(&controller);
    GameEventsManager::Instance().Subscribe(GameEventChannel::LightingEvents, this);
}

void SwitchWallFurnitureController::Unsubscribe() {
    GameEventsManager::Instance().Unsubscribe(GameEventChannel::LightingEvents, this);
}

// Empty when the item is gone or stands in no room; both Interact and OnGameEvent then do nothing.
std::optional<std::string> SwitchWallFurnitureController::RoomId() const {
    const auto* controller = m_mainController.Get();
    const auto* room = controller != nullptr ? controller->ParentRoomController() : nullptr;
    return room != nullptr ? std::optional<std::string>(room->UniqueId()) : std::nullopt;
}

void SwitchWallFurnitureController::Interact() {
    const std::optional<std::string> room = RoomId();
    if (!room) {
        return;
    }
    // The state must flip before the message is sent. This switch is subscribed to the same
    // channel, and on receiving its own message it finds the state already matching and doesn't
    // animate again.
    m_switchState = !m_switchState;
    engine::SceneObject* button = m_button.Get();
    AnimateSwitchButton(button != nullptr ? &button->GetTransform() : nullptr, m_switchState);
    SendLighting(m_switchState ? "EnableLight" : "DisableLight", *room);
}

void SwitchWallFurnitureController::OnGameEvent(const GameEventMessage& message) {
    const std::optional<std::string> room = RoomId();
    const std::string* payload = EventPayloadAs<std::string>(message.CustomData);
    // Messages without a string payload, such as those of the backyard switch, are dropped here
    // along with those for other rooms.
    if (!room || payload == nullptr || *payload != *room) {
        return;
    }
    bool target = false;
    // Acts only on a real change. With the switch on, "EnableLight" fails this test and returns in
    // the next branch, while "DisableLight" passes both and leaves target false. Nothing is sent
    // from here, so switches following each other can't start a loop of messages.
    if (message.Is("EnableLight") && !m_switchState) {
        target = true;
    } else if (!(message.Is("DisableLight") && m_switchState)) {
        return;
    }
    m_switchState = target;
    engine::SceneObject* button = m_button.Get();
    AnimateSwitchButton(button != nullptr ? &button->GetTransform() : nullptr, m_switchState);
}

// --- BackyardSwitchController ---

void BackyardSwitchController::ReadFields(const engine::Json& fields) {
    m_hasButtonPath = JsonExtensions::HasValue(fields, "_button");
    m_buttonPath = JsonExtensions::GetString(fields, "_button", "");
}

void BackyardSwitchController::Awake() {
    ResolveButton(*this, m_hasButtonPath, m_buttonPath, m_button);
}

void BackyardSwitchController::Interact() {
    // This class doesn't listen to the channel, so only taps change its state.
    m_switchState = !m_switchState;
    engine::SceneObject* button = m_button.Get();
    AnimateSwitchButton(button != nullptr ? &button->GetTransform() : nullptr, m_switchState);
    SendLighting(m_switchState ? "EnableBackyardLight" : "DisableBackyardLight");
}

// The strings are the names under which scene and resource files refer to these components, so
// renaming a class must not change its string. Call this before such files are loaded.
void RegisterLightComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<FurnitureItemLightSource>("FurnitureItemLightSource");
    ComponentRegistry::Register<WallPlacedItemLightSource>("WallPlacedItemLightSource");
    ComponentRegistry::Register<CeilingItemLightSource>("CeilingItemLightSource");
    ComponentRegistry::Register<CeilingFanLightSource>("CeilingFanLightSource");
    ComponentRegistry::Register<SurfaceItemLightSource>("SurfaceItemLightSource");
    ComponentRegistry::Register<BackyardItemLightSource>("BackyardItemLightSource");
    ComponentRegistry::Register<SwitchWallFurnitureController>("SwitchWallFurnitureController");
    ComponentRegistry::Register<BackyardSwitchController>("BackyardSwitchController");
}

}  // namespace game
