/*
 * Turns the player's use messages into the interact state of the empty hands' view. Player events
 * go to the current state, which switches between idle and action by message name; entering and
 * leaving the action turns the view's interact state on and off. Both states tick the view, so
 * aiming goes on in either.
 */
#include "player/held/EmptyHandsHeldItemController.h"

#include "engine/Log.h"

namespace game {

EmptyHandsHeldItemState::EmptyHandsHeldItemState(EmptyHandsHeldItemController& controller)
    : HeldItemState(controller.StateMachine()), m_controller(controller) {}

EmptyHandsToolController* EmptyHandsHeldItemState::ToolView() const {
    return m_controller.ToolView();
}

void EmptyHandsHeldItemState::TickToolView(float dt) const {
    if (EmptyHandsToolController* view = ToolView()) {
        view->Tick(dt);
    }
}

void EmptyHandsIdleState::OnMessage(const std::string& name, const std::any&) {
    if (name == "StartUse") {
        GoTo(Controller().ActionState());
    }
}

void EmptyHandsActionState::Enter() {
    if (EmptyHandsToolController* view = ToolView()) {
        view->SetInteractState(true);
    }
}

// Ending the use here rather than on "StopUse" covers each way out of the action, such as a
// deactivation in mid-use.
void EmptyHandsActionState::Exit() {
    if (EmptyHandsToolController* view = ToolView()) {
        view->SetInteractState(false);
    }
}

void EmptyHandsActionState::OnMessage(const std::string& name, const std::any&) {
    if (name == "StopUse") {
        GoTo(Controller().IdleState());
    }
}

EmptyHandsHeldItemController::EmptyHandsHeldItemController() = default;
EmptyHandsHeldItemController::~EmptyHandsHeldItemController() = default;

void EmptyHandsHeldItemController::OnInit() {
    // The states take the state machine in their constructors, so they are made here, after Init
    // has created it.
    m_idle = std::make_unique<EmptyHandsIdleState>(*this);
    m_action = std::make_unique<EmptyHandsActionState>(*this);
    m_toolView.Reset();
    const HeldItemView* view = View();
    engine::SceneObject* placer = view != nullptr ? view->WeaponPlacer() : nullptr;
    auto* tool = placer != nullptr ? placer->GetComponentInChildren<EmptyHandsToolController>(true)
                                   : nullptr;
    if (tool == nullptr) {
        // The hands then show nothing and act on nothing, but selecting still works.
        engine::Log::Warning("EmptyHandsToolController not exist");
        // m_toolView stays empty, which is why the states test ToolView() before each use.
        return;
    }
    m_toolView.Reset(tool);
    tool->Init();
}

void EmptyHandsHeldItemController::OnActivate() {
    SendPlayerControlsMode(PlayerControlsMode::EmptyHands);
    SubscribePlayerEvents();
    StateMachine().ChangeState(*m_idle);
}

void EmptyHandsHeldItemController::OnDeactivate() {
    UnsubscribePlayerEvents();
}

void EmptyHandsHeldItemController::OnDispose() {
    // Harmless after a deactivation, since unsubscribing does nothing once the subscription is
    // gone.
    UnsubscribePlayerEvents();
}

void EmptyHandsHeldItemController::OnGameEvent(const GameEventMessage& message) {
    if (message.MessageType == GameEventChannel::PlayerEvents) {
        // The states decide by the message name alone, so no data is passed on.
        PassToState(message, {});
    }
}

}  // namespace game
