/*
 * Gathers touches, mouse, keys, game controller and HUD events into one set of command objects,
 * most of which act on the movement controller. Touches and UI events arrive through listeners
 * attached by Enable, while Poll ticks the keyboard, mouse drags and game controller, whose
 * callbacks land in the same PlayerControls object. Different devices share a command, so within a
 * frame the later report is executed last. The key listener gathers held keys during a poll and
 * sends the result once at its end. Sources are borrowed pointers and may be null, so each use is
 * guarded.
 */
#include "player/view/PlayerControls.h"

#include "core/events/EventMessages.h"
#include "core/flow/GameManager.h"
#include "core/io/InputManager.h"
#include "engine/Input.h"
#include "engine/ui/UiCamera.h"
#include "ui/DisplayManager.h"

namespace game {

using engine::KeyCode;
using engine::Vector2;

// --- PlayerKeyboardListener ---

void PlayerKeyboardListener::OnKeyDown(KeyCode key) {
    // P is handled before the Acting test; otherwise keys that are switched off could never be
    // switched on again.
    if (key == KeyCode::P) {
        m_enabled = !m_enabled;
        return;
    }
    if (!Acting()) {
        return;
    }
    switch (key) {
        case KeyCode::Space:
            m_commands->Jump();
            break;
        case KeyCode::E:
            m_commands->Use(true);
            break;
        case KeyCode::Q:
            m_commands->Attack(true);
            break;
        default:
            break;
    }
}

void PlayerKeyboardListener::OnKeyUp(KeyCode key) {
    if (!Acting()) {
        return;
    }
    if (key == KeyCode::E) {
        m_commands->Use(false);
    } else if (key == KeyCode::Q) {
        m_commands->Attack(false);
    }
}

void PlayerKeyboardListener::OnKeyHeld(KeyCode key) {
    if (!Acting()) {
        return;
    }
    switch (key) {
        case KeyCode::W:
            // Assignment drops what the poll has gathered so far, so W or S has to be reported
            // before A or D to give a diagonal: W then D makes (1, 1), D then W leaves (0, 1).
            m_move = Vector2(0.0f, 1.0f);
            break;
        case KeyCode::A:
            m_move += Vector2(-1.0f, 0.0f);
            break;
        case KeyCode::S:
            m_move = Vector2(0.0f, -1.0f);
            break;
        case KeyCode::D:
            m_move += Vector2(1.0f, 0.0f);
            break;
        case KeyCode::LeftShift:
            // Held keys only set this flag; OnKeysPolled sends it and clears it, so running lasts
            // just as long as Shift is reported.
            m_run = true;
            break;
        default:
            break;
    }
}

void PlayerKeyboardListener::OnKeysPolled() {
    // With the keys off nothing is sent at all, not even a zero move, so the keyboard does not
    // overrule the stick or the game controller.
    if (!Acting()) {
        return;
    }
    // A zero move has no direction and skips the normalising. A diagonal (1, 1) becomes about
    // (0.71, 0.71), so its length matches that of a single key.
    if (m_move.x != 0.0f || m_move.y != 0.0f) {
        m_move = m_move.Normalized();
    }
    // Sent even when zero: releasing the last movement key stops the player through this call, and
    // the reset below lets the next poll start empty.
    m_commands->Move(m_move);
    m_move = Vector2::Zero();
    m_commands->Run(m_run);
    m_run = false;
}

// --- DisplayPointerQuery ---

bool DisplayPointerQuery::IsOverWidget(const Vector2& screenPosition) const {
    // The display manager and its camera are looked up on each call, so a change of UI camera
    // takes effect at once. If any link is missing, the point counts as not over a widget.
    const DisplayManager* display = DisplayManager::Instance();
    const UiCameraController* controller =
        display != nullptr ? display->CurrentUiCamera() : nullptr;
    const auto* camera =
        controller != nullptr ? controller->Object().GetComponent<engine::ui::UiCamera>() : nullptr;
    return camera != nullptr && camera->HitTest(screenPosition) != nullptr;
}

const engine::Camera* DisplayPointerQuery::EventCamera() const {
    const DisplayManager* display = DisplayManager::Instance();
    const UiCameraController* controller =
        display != nullptr ? display->CurrentUiCamera() : nullptr;
    // Gives null while there is no display manager or current UI camera, so callers must be ready
    // for that.
    return controller != nullptr ? controller->Camera() : nullptr;
}

// --- PlayerInputSources ---

PlayerInputSources PlayerInputSources::FromGame() {
    // A missing manager leaves its pointers null, and the controls then skip those devices. The ui
    // member stays null here, which makes the constructor choose its own display query.
    PlayerInputSources sources;
    if (const InputManager* input = InputManager::Instance()) {
        sources.touch = input->GetTouchInput();
        sources.keyboard = input->GetKeyboardInput();
        sources.mouse = input->GetPointerDragInput();
    }
    if (const GameManager* game = GameManager::Instance()) {
        sources.platform = game->EngineInput();
    }
    return sources;
}

// --- PlayerControls ---

PlayerControls::PlayerControls(PlayerMovementController& movement, PlayerInputSources sources)
    : m_sources(sources),
      m_jump(movement),
      m_joystickMove(movement),
      m_touchLook(movement),
      m_stickLook(movement),
      m_runOn(movement),
      m_runOff(movement) {
    // The joystick may be handed this object's own m_displayQuery. That member is declared before
    // m_screenJoystick, so it is built earlier and destroyed later; keep that order.
    m_screenJoystick = std::make_unique<ScreenJoystickInput>(
        m_sources.ui != nullptr ? *m_sources.ui : m_displayQuery);
    m_screenJoystick->Init(this);
    m_keyboardListener.SetCommands(this);
    // The game controller exists only with platform input. Its listener is set once here, and
    // disabling silences it simply because Poll no longer ticks it.
    if (m_sources.platform != nullptr) {
        m_gamepad = std::make_unique<GamepadInput>(m_sources.platform);
        m_gamepad->SetListener(this);
    }
}

PlayerControls::~PlayerControls() {
    // The input readers hold their listeners weakly and may already be gone at shutdown: only
    // the UI bus, which lives for the whole run, is left by hand.
    if (m_enabled) {
        UiEventsManager& ui = UiEventsManager::Instance();
        ui.Unsubscribe(UiEventType::UiButtonClicked, this);
        ui.Unsubscribe(UiEventType::UiButtonPressed, this);
        ui.Unsubscribe(UiEventType::UiTouchWidgetDrag, this);
    }
}

void PlayerControls::Enable() {
    // A second call returns here, so the listeners are not subscribed twice and the router is not
    // rebuilt.
    if (m_enabled) {
        return;
    }
    m_enabled = true;
    if (m_sources.touch != nullptr) {
        m_sources.touch->SetListener(m_screenJoystick.get());
        // The router needs both ends, the mouse as source and the touch reader as target, so
        // without a touch reader mouse drags are not routed.
        if (m_sources.mouse != nullptr) {
            m_mouseRouter = std::make_unique<PointerDragRouter>(*m_sources.mouse, *m_sources.touch);
        }
    }
    if (m_sources.keyboard != nullptr) {
        m_sources.keyboard->SetListener(&m_keyboardListener);
    }
    UiEventsManager& ui = UiEventsManager::Instance();
    ui.Subscribe(UiEventType::UiButtonClicked, this);
    ui.Subscribe(UiEventType::UiButtonPressed, this);
    ui.Subscribe(UiEventType::UiTouchWidgetDrag, this);
}

void PlayerControls::Disable() {
    if (!m_enabled) {
        return;
    }
    m_enabled = false;
    if (m_sources.touch != nullptr) {
        m_sources.touch->SetListener(nullptr);
    }
    // The mouse lets go of its listener while the router still exists; only then is the router
    // freed.
    if (m_sources.mouse != nullptr) {
        m_sources.mouse->SetListener(nullptr);
    }
    m_mouseRouter.reset();
    if (m_sources.keyboard != nullptr) {
        m_sources.keyboard->SetListener(nullptr);
    }
    UiEventsManager& ui = UiEventsManager::Instance();
    ui.Unsubscribe(UiEventType::UiButtonClicked, this);
    ui.Unsubscribe(UiEventType::UiButtonPressed, this);
    ui.Unsubscribe(UiEventType::UiTouchWidgetDrag, this);
}

void PlayerControls::Poll(float dt) {
    if (!m_enabled) {
        return;
    }
    // Without a router nobody receives the drags, so the mouse reader is not ticked.
    if (m_sources.mouse != nullptr && m_mouseRouter) {
        m_sources.mouse->Tick(dt);
    }
    if (m_sources.keyboard != nullptr) {
        m_sources.keyboard->Tick(dt);
    }
    // The game controller and the mouse look below work whatever the state of the P switch, which
    // governs keys only.
    if (m_gamepad) {
        m_gamepad->Tick(dt);
    }
    MouseLook();
    // R turns a placement preview one step to the right; the keyboard reader reports no R, so it
    // is read here, under the same P switch as the other keys.
    if (m_sources.platform != nullptr && m_keyboardListener.Enabled() &&
        m_sources.platform->GetKeyDown(KeyCode::R)) {
        m_rotateTemplate.Execute(true);
    }
}

void PlayerControls::MouseLook() {
    const engine::Input* input = m_sources.platform;
    // The screen size is a divisor further down, so a window without area gives no turn.
    if (input == nullptr || input->ScreenWidth() <= 0 || input->ScreenHeight() <= 0) {
        return;
    }
    const Vector2 axes(input->GetAxis("Mouse X"), input->GetAxis("Mouse Y"));
    // A still mouse sends nothing, so no zero turn follows a finger's drag through the same look
    // command.
    if (axes.x == 0.0f && axes.y == 0.0f) {
        return;
    }
    // The same turn as a finger dragged as far over the screen.
    const Vector2 pixels = axes * kMouseAxisPixels;
    // Dividing by the screen size turns pixels into a share of the screen: on a width of 1920, an
    // axis value of 1.92 is 19.2 pixels, or 0.01.
    m_touchLook.Execute(Vector2(pixels.x / static_cast<float>(input->ScreenWidth()),
                                pixels.y / static_cast<float>(input->ScreenHeight())));
}

void PlayerControls::SendInventoryEvent(const char* name) {
    GameEventsManager::Instance().Dispatch(
        GameEventChannel::InventoryEvents,
        GameEventMessage(GameEventChannel::InventoryEvents, name));
}

// Names are matched within their event type, and a name that matches nothing is ignored. Clicks
// fire once, whereas pressed messages report both press and release, which is what lets use and
// attack be held.
void PlayerControls::OnUiEvent(const UiEventMessage& message) {
    switch (message.MessageType) {
        case UiEventType::UiButtonClicked:
            if (message.Is("JumpButtonClicked")) {
                m_jump.Execute({});
            } else if (message.Is("ShopButtonClicked")) {
                m_openShop.Execute({});
            } else if (message.Is("QuickSlotClicked")) {
                SendInventoryEvent("UseQuickSlotItem");
            } else if (message.Is("PrimaryItemSlotClicked")) {
                SendInventoryEvent("UsePrimarySlotItem");
            } else if (message.Is("SecondaryItemSlotClicked")) {
                SendInventoryEvent("UseSecondarySlotItem");
            } else if (message.Is("RotateToRightButtonClicked")) {
                m_rotateTemplate.Execute(true);
            } else if (message.Is("RotateToLeftButtonClicked")) {
                m_rotateTemplate.Execute(false);
            } else if (message.Is("CancelPlaceButtonClicked")) {
                SendInventoryEvent("SelectEmptyHands");
            }
            break;
        case UiEventType::UiButtonPressed: {
            // The Pressed flag exists only in the derived message, so a message of this type but
            // of another class is dropped.
            const auto* pressed = dynamic_cast<const UiButtonPressedMessage*>(&message);
            if (pressed == nullptr) {
                break;
            }
            if (message.Is("UseButtonPressed")) {
                pressed->Pressed ? m_startUse.Execute({}) : m_stopUse.Execute({});
            } else if (message.Is("AttackButtonPressed")) {
                pressed->Pressed ? m_startAttack.Execute({}) : m_stopAttack.Execute({});
            }
            break;
        }
        case UiEventType::UiTouchWidgetDrag:
            if (message.Is("RotateItemTemplateByAngle")) {
                m_rotateTemplateByAngle.Execute(message.CustomData);
            }
            break;
        default:
            break;
    }
}

void PlayerControls::OnJoystickMove(const Vector2& value) {
    m_joystickMove.Execute(value);
}

void PlayerControls::OnLookDelta(const Vector2& delta) {
    m_touchLook.Execute(delta);
}

// Shares the move command with the on-screen stick and the keys, so all three give the same kind
// of input.
void PlayerControls::OnLeftStick(const StickAxisData& stick) {
    m_joystickMove.Execute(stick.AxisData);
}

// Kept apart from touch look because a stick gives a held deflection, applied every frame, while a
// drag gives a distance that is used up once.
void PlayerControls::OnRightStick(const StickAxisData& stick) {
    m_stickLook.Execute(stick.AxisData);
}

void PlayerControls::OnButtonA(bool down) {
    // Only the press counts, as a jump has no stop command.
    if (down) {
        m_jump.Execute({});
    }
}

void PlayerControls::OnButtonB(bool down) {
    // Running lasts while the button is held; the release ends it.
    down ? m_runOn.Execute({}) : m_runOff.Execute({});
}

void PlayerControls::OnButtonX(bool down) {
    down ? m_startUse.Execute({}) : m_stopUse.Execute({});
}

void PlayerControls::OnButtonY(bool down) {
    down ? m_startAttack.Execute({}) : m_stopAttack.Execute({});
}

void PlayerControls::Move(const Vector2& move) {
    m_joystickMove.Execute(move);
}

// Called at each key poll while the keys are on, so without Shift the run-off command is repeated
// every time.
void PlayerControls::Run(bool run) {
    run ? m_runOn.Execute({}) : m_runOff.Execute({});
}

void PlayerControls::Attack(bool attack) {
    attack ? m_startAttack.Execute({}) : m_stopAttack.Execute({});
}

void PlayerControls::Use(bool use) {
    use ? m_startUse.Execute({}) : m_stopUse.Execute({});
}

void PlayerControls::Jump() {
    m_jump.Execute({});
}

}  // namespace game
