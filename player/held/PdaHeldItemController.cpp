/*
 * Shows the tablet panel through a single working state. OnActivate fetches the hand item and
 * enters m_shown, whose Enter shows the panel and whose Exit hides it; both reach the item through
 * the controller's m_view.
 */
#include "player/held/PdaHeldItemController.h"

namespace game {

PdaHeldItemState::PdaHeldItemState(PdaHeldItemController& controller)
    : HeldItemState(controller.StateMachine()), m_controller(controller) {}

void PdaShownState::Enter() {
    if (PdaHandItem* view = Controller().HandItem()) {
        view->ShowTablet();
    }
}

void PdaShownState::Exit() {
    if (PdaHandItem* view = Controller().HandItem()) {
        view->HideTablet();
    }
}

PdaHeldItemController::PdaHeldItemController() = default;
PdaHeldItemController::~PdaHeldItemController() = default;

void PdaHeldItemController::OnInit() {
    m_shown = std::make_unique<PdaShownState>(*this);
}

void PdaHeldItemController::OnActivate() {
    SendPlayerControlsMode(PlayerControlsMode::Off);
    if (HeldItemView* view = View()) {
        view->SetItemController(this);
    }
    SubscribePlayerEvents();
    const ItemPrefabsProperties& prefabs = HeldItem()->Item().PrefabsProperties();
    m_poolName = prefabs.InHandPrefab;
    m_view.Reset(
        TakeToolView<PdaHandItem>(m_poolName, prefabs.Prefab, ToolViewPlacement::Reset, false));
    // Entered last because PdaShownState::Enter reads m_view; before the tool view is taken it
    // would find none and show nothing.
    StateMachine().ChangeState(*m_shown);
}

void PdaHeldItemController::OnDeactivate() {
    PdaHandItem* view = m_view.Get();
    if (view != nullptr) {
        view->HideTablet();
    }
    UnsubscribePlayerEvents();
    ReleaseToolView(m_poolName, view);
    m_view.Reset();
}

// The registry disposes inactive kinds too; their m_view was reset on deactivation, so nothing is
// closed for them. The Deactivate that follows for the active kind finds no panel left to hide.
void PdaHeldItemController::OnDispose() {
    if (PdaHandItem* view = m_view.Get()) {
        view->CloseTablet();
    }
    UnsubscribePlayerEvents();
}

void PdaHeldItemController::OnGameEvent(const GameEventMessage& message) {
    if (message.MessageType != GameEventChannel::PlayerEvents) {
        return;
    }
    if (message.Is(kLanguageChanged)) {
        if (PdaHandItem* view = m_view.Get()) {
            // Closing first makes ShowTablet open a new panel; otherwise it would only show the
            // kept one again.
            view->CloseTablet();
            view->ShowTablet();
            view->OpenSettingsTab();
        }
        return;
    }
    PassToState(message, message.CustomData);
}

}  // namespace game
