#pragma once

#include <memory>

#include "core/events/GameEvents.h"
#include "core/io/InputReaders.h"
#include "core/io/ScreenJoystickInput.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "player/view/InputCommands.h"

namespace engine {
class Input;
}

namespace game {

class PlayerMovementController;

// What the keyboard drives.
class IPlayerKeyboardCommands {
public:
    virtual ~IPlayerKeyboardCommands() = default;
    virtual void Move(const engine::Vector2& move) = 0;
    virtual void Run(bool run) = 0;
    virtual void Attack(bool attack) = 0;
    virtual void Use(bool use) = 0;
    virtual void Jump() = 0;
};

// The player's keys: E use, Q attack, Space jump, W A S D move, left Shift run (and R rotate, read
// by the controls); P switches the keys on and off (off at start). W and S set the move, A and D
// add to it, in that order, and the move is normalised once per poll.
class PlayerKeyboardListener : public IKeyboardListener, public engine::Trackable {
public:
    void SetCommands(IPlayerKeyboardCommands* commands) { m_commands = commands; }
    bool Enabled() const { return m_enabled; }

    void OnKeyDown(engine::KeyCode key) override;
    void OnKeyUp(engine::KeyCode key) override;
    void OnKeyHeld(engine::KeyCode key) override;
    void OnKeysPolled() override;

private:
    bool Acting() const { return m_enabled && m_commands != nullptr; }

    IPlayerKeyboardCommands* m_commands = nullptr;
    engine::Vector2 m_move;
    bool m_run = false;
    bool m_enabled = false;
};

// The UI toolkit as the on-screen stick asks it: widgets under a screen point are hit-tested by
// the display manager's current UI camera, whose camera converts screen points.
class DisplayPointerQuery : public IUiPointerQuery {
public:
    bool IsOverWidget(const engine::Vector2& screenPosition) const override;
    const engine::Camera* EventCamera() const override;
};

// Where the controls read input: the game's readers (touch, keyboard, mouse drags) and the
// platform input for the game controller, the mouse look axes and R. Any may be missing.
struct PlayerInputSources {
    TouchInput* touch = nullptr;
    KeyboardInput* keyboard = nullptr;
    PointerDragInput* mouse = nullptr;
    const engine::Input* platform = nullptr;
    // nullptr: the display manager's UI.
    const IUiPointerQuery* ui = nullptr;

    // The input manager's readers and the game manager's platform input.
    static PlayerInputSources FromGame();
};

// Turns the player's input into commands: the on-screen stick and look touches (the mouse's
// left-button drags count as a touch), the HUD's buttons and swipe area, the keys and a game
// controller.
//
// While enabled it listens to touches and the UI event types UiButtonClicked, UiButtonPressed
// and UiTouchWidgetDrag; Poll, once per player frame, reads the keys (R among them), the mouse
// drags, the mouse look axes "Mouse X" and "Mouse Y" and the game controller, which the game's
// input manager does not poll during play.
class PlayerControls : public engine::Trackable,
                       public IGamepadListener,
                       public IScreenJoystickListener,
                       public IUiEventListener,
                       public IPlayerKeyboardCommands {
public:
    // Pixels of mouse motion per unit of the mouse look axes, as the desktop window reports them.
    static constexpr float kMouseAxisPixels = 10.0f;

    PlayerControls(PlayerMovementController& movement, PlayerInputSources sources);
    ~PlayerControls() override;
    PlayerControls(const PlayerControls&) = delete;
    PlayerControls& operator=(const PlayerControls&) = delete;

    void Enable();
    void Disable();
    bool IsEnabled() const { return m_enabled; }
    // Reads the keys, the mouse and the game controller; nothing while disabled.
    void Poll(float dt);

    const PlayerKeyboardListener& KeyboardListener() const { return m_keyboardListener; }
    ScreenJoystickInput& ScreenJoystick() { return *m_screenJoystick; }

    // IUiEventListener.
    void OnUiEvent(const UiEventMessage& message) override;
    // IScreenJoystickListener.
    void OnJoystickMove(const engine::Vector2& value) override;
    void OnLookDelta(const engine::Vector2& delta) override;
    // IGamepadListener.
    void OnLeftStick(const StickAxisData& stick) override;
    void OnRightStick(const StickAxisData& stick) override;
    void OnButtonA(bool down) override;
    void OnButtonB(bool down) override;
    void OnButtonX(bool down) override;
    void OnButtonY(bool down) override;
    // IPlayerKeyboardCommands.
    void Move(const engine::Vector2& move) override;
    void Run(bool run) override;
    void Attack(bool attack) override;
    void Use(bool use) override;
    void Jump() override;

private:
    static void SendInventoryEvent(const char* name);
    void MouseLook();

    PlayerInputSources m_sources;
    DisplayPointerQuery m_displayQuery;
    std::unique_ptr<ScreenJoystickInput> m_screenJoystick;
    PlayerKeyboardListener m_keyboardListener;
    std::unique_ptr<GamepadInput> m_gamepad;
    std::unique_ptr<PointerDragRouter> m_mouseRouter;

    OpenShopCommand m_openShop;
    StartAttackCommand m_startAttack;
    StopAttackCommand m_stopAttack;
    StartUseCommand m_startUse;
    StopUseCommand m_stopUse;
    RotateTemplateCommand m_rotateTemplate;
    RotateTemplateByAngleCommand m_rotateTemplateByAngle;
    JumpCommand m_jump;
    JoystickMoveCommand m_joystickMove;
    TouchLookCommand m_touchLook;
    StickLookCommand m_stickLook;
    RunOnCommand m_runOn;
    RunOffCommand m_runOff;

    bool m_enabled = false;
};

}  // namespace game
