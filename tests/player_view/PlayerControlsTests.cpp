/*
 * Feeds scripted touches, keys, mouse, gamepad and HUD messages to the player's controls and
 * checks what comes out on the other side. Results leave by two ways: as game events, which a
 * recorder writes down, and as values set on the movement, which are read back as one line of
 * text. Each way has a table of named gestures run against a fresh player. Device input takes
 * effect only when a frame is run, whereas HUD messages are dispatched directly. The keyboard
 * starts switched off, so the gestures that rely on it tap P first.
 */
#include <cstdio>
#include <functional>

#include "core/io/InputManager.h"
#include "engine/Input.h"
#include "player_view/PlayerViewFixture.h"

namespace game::testing {
namespace {

using engine::KeyCode;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

// The UI as the stick sees it: nothing is a widget; a 1920 x 1080 camera.
class NoWidgets : public IUiPointerQuery {
public:
    // Keeps a reference only, so the camera must outlive this object.
    explicit NoWidgets(const engine::Camera& camera) : m_camera(camera) {}
    // With no widget in the way, a touch is left to the stick wherever it begins.
    bool IsOverWidget(const Vector2&) const override { return false; }
    const engine::Camera* EventCamera() const override { return &m_camera; }

private:
    const engine::Camera& m_camera;
};

// The player standing in a room with controls that read a scripted input: touches, keys, the
// mouse and a game controller.
class PlayerInput : public PlayerViewFixture {
public:
    // Builds the player first, then replaces the view's own controls with a set that reads the
    // scripted input.
    PlayerInput() {
        AddBox(runtime, "Floor", Vector3(0, -0.1f, 0), Vector3(10, 0.2f, 10));
        // The buttons are read by name, so these names have to match the ones the controls ask
        // for. The gestures below inject the raw key codes on the right.
        input.MapButton("Joystick A", KeyCode::JoystickButton0);
        input.MapButton("Joystick B", KeyCode::JoystickButton1);
        input.MapButton("Joystick X", KeyCode::JoystickButton2);
        input.MapButton("Joystick Y", KeyCode::JoystickButton3);
        StartPlayer(location);
        Frames(5);  // standing on the floor
        // Two active sets of controls would both answer the HUD messages and send every event
        // twice.
        view->PlayerControls()->Disable();
        engine::SceneObject* camera = runtime.CreateObject("UiEventCamera");
        ui = std::make_unique<NoWidgets>(*camera->AddComponent<engine::Camera>());
        // The sources belong to the input manager and the UI stub, and the controls work on them
        // without owning them.
        controls = std::make_unique<PlayerControls>(
            Movement(), PlayerInputSources{manager.GetTouchInput(), manager.GetKeyboardInput(),
                                           manager.GetPointerDragInput(), &input, ui.get()});
        controls->Enable();
    }

    // One frame of input: published, touches read by the input manager, the rest by the
    // controls' poll.
    void InputFrame() {
        // Injected input becomes visible with the step, so the manager and the poll must come
        // after it. The player's own frame is not run here, which is why a requested jump is still
        // pending when the state is read.
        runtime.Step(kFrame);
        manager.Tick(kFrame);
        controls->Poll(kFrame);
    }
    void Key(KeyCode key, bool down) {
        input.InjectKey(key, down);
        InputFrame();
    }
    // The press and the release need a frame each; injected into the same frame, the press could
    // go unseen.
    void KeyTap(KeyCode key) {
        Key(key, true);
        Key(key, false);
    }
    void Touch(int finger, TouchPhase phase, Vector2 position) {
        input.InjectTouch(finger, phase, position);
        InputFrame();
    }
    // Without a value for down the button keeps its state, so a call with a position alone
    // continues a drag.
    void Mouse(Vector2 position, std::optional<bool> down = {}) {
        input.InjectMousePosition(position);
        // Tests whether a value was given, not what it is: passing false does inject a release.
        if (down) {
            input.InjectMouseButton(0, *down);
        }
        InputFrame();
    }
    // The HUD messages go through the global events manager straight to their listeners, so no
    // input frame is needed.
    static void Clicked(const char* name) {
        UiEventsManager::Instance().Dispatch(UiEventType::UiButtonClicked,
                                             UiEventMessage(UiEventType::UiButtonClicked, name));
    }
    // Carries the pressed state along, unlike a click, and is sent under a different event type.
    static void Pressed(const char* name, bool pressed) {
        UiEventsManager::Instance().Dispatch(UiEventType::UiButtonPressed,
                                             UiButtonPressedMessage(name, pressed));
    }
    // The widget's message name differs from the game event it leads to, which is
    // "RotateTemplateByAngle".
    static void Dragged(float degrees) {
        UiEventsManager::Instance().Dispatch(
            UiEventType::UiTouchWidgetDrag,
            UiEventMessage(UiEventType::UiTouchWidgetDrag, "RotateItemTemplateByAngle", degrees));
    }

    // What the movement was told, in one line.
    std::string MovementState() const {
        const PlayerMovementController& m = Movement();
        // Ample for the line; snprintf would cut a longer one short and still terminate it.
        char text[160];
        // The text is compared exactly, so the number of decimals, the spaces and the order of "
        // run" before " jump" are all part of the expected strings. A tiny negative value would
        // print as -0.00 and fail.
        std::snprintf(text, sizeof text, "move(%.2f,%.2f) look(%.3f,%.3f) stick(%.2f,%.2f)%s%s",
                      m.MoveInput().x, m.MoveInput().z, m.LookDelta().x, m.LookDelta().z,
                      m.StickLook().x, m.StickLook().y, m.RunMode() ? " run" : "",
                      m.Jump() ? " jump" : "");
        return text;
    }

    GameLocationData location = MakeLocation(Vector3(0, 0, 0), {0.0f});
    // The order of these members matters: the manager points to the input, and the controls use
    // both as well as the UI stub. Members are destroyed in reverse, so the controls go before
    // everything they read from.
    engine::Input input{runtime};
    InputManager manager{&input};
    std::unique_ptr<NoWidgets> ui;
    std::unique_ptr<PlayerControls> controls;
    // Already listening while the constructor's body runs, so the setup must not send anything on
    // these two channels; it would appear in every expected list.
    EventRecorder recorder{{GameEventChannel::PlayerEvents, GameEventChannel::InventoryEvents}};
};

using Gesture = std::function<void(PlayerInput&)>;

// Inputs that become game events: the gesture and the messages it sends, in order.
struct EventCase {
    // Used as the test's name, so it must be unique in the table and hold only letters, digits or
    // underscores.
    const char* name;
    Gesture gesture;
    // The complete list in order, each entry as channel, colon and message. An empty list means
    // that nothing at all may be sent.
    std::vector<std::string> events;
};

// Gives every row its own player and recorder.
class InputEvents : public PlayerInput, public ::testing::WithParamInterface<EventCase> {};

TEST_P(InputEvents, SendTheirMessages) {
    GetParam().gesture(*this);
    EXPECT_EQ(recorder.events, GetParam().events);
}

// Declared ahead because the table's lambdas call it before its definition.
void EnableKeys(PlayerInput& p);

INSTANTIATE_TEST_SUITE_P(
    Table, InputEvents,
    ::testing::Values(
        EventCase{"HudUseButton",
                  [](PlayerInput& p) {
                      // One HUD message with a flag becomes two different game messages, one for
                      // the press and one for the release.
                      p.Pressed("UseButtonPressed", true);
                      p.Pressed("UseButtonPressed", false);
                  },
                  {"PlayerEvents:StartUse", "PlayerEvents:StopUse"}},
        EventCase{"HudAttackButton",
                  [](PlayerInput& p) {
                      p.Pressed("AttackButtonPressed", true);
                      p.Pressed("AttackButtonPressed", false);
                  },
                  {"PlayerEvents:StartAttack", "PlayerEvents:StopAttack"}},
        EventCase{"HudRotateRight",
                  [](PlayerInput& p) { p.Clicked("RotateToRightButtonClicked"); },
                  {"PlayerEvents:RotateTemplate(true)"}},
        EventCase{"HudRotateLeft",
                  [](PlayerInput& p) { p.Clicked("RotateToLeftButtonClicked"); },
                  {"PlayerEvents:RotateTemplate(false)"}},
        EventCase{"HudSwipeArea",
                  [](PlayerInput& p) { p.Dragged(15.0f); },
                  {"PlayerEvents:RotateTemplateByAngle(15)"}},
        EventCase{"HudCancelPlace",
                  [](PlayerInput& p) { p.Clicked("CancelPlaceButtonClicked"); },
                  {"InventoryEvents:SelectEmptyHands"}},
        EventCase{"HudSlots",
                  [](PlayerInput& p) {
                      // Three clicks in one row, so it also checks that their messages keep the
                      // order of the clicks.
                      p.Clicked("QuickSlotClicked");
                      p.Clicked("PrimaryItemSlotClicked");
                      p.Clicked("SecondaryItemSlotClicked");
                  },
                  {"InventoryEvents:UseQuickSlotItem", "InventoryEvents:UsePrimarySlotItem",
                   "InventoryEvents:UseSecondarySlotItem"}},
        EventCase{"UnknownButtonNames",
                  [](PlayerInput& p) {
                      p.Clicked("SomethingClicked");
                      // This name is known as a click, where it makes the player jump. Sent as a
                      // press it must be ignored, so the event type counts as well as the name.
                      p.Pressed("JumpButtonClicked", true);
                  },
                  {}},
        EventCase{"KeyE",
                  [](PlayerInput& p) {
                      // The tap on P sends no message of its own, as the expected list begins with
                      // the use.
                      EnableKeys(p);
                      p.KeyTap(KeyCode::E);
                  },
                  {"PlayerEvents:StartUse", "PlayerEvents:StopUse"}},
        EventCase{"KeyQ",
                  [](PlayerInput& p) {
                      EnableKeys(p);
                      p.KeyTap(KeyCode::Q);
                  },
                  {"PlayerEvents:StartAttack", "PlayerEvents:StopAttack"}},
        EventCase{"KeyR",
                  [](PlayerInput& p) {
                      EnableKeys(p);
                      // The tap includes a release, yet one message is expected: turning answers
                      // the press only.
                      p.KeyTap(KeyCode::R);
                  },
                  {"PlayerEvents:RotateTemplate(true)"}},
        EventCase{"KeysBeforeP",
                  [](PlayerInput& p) {
                      // The same keys that act in the other rows, here without the tap on P that
                      // switches them on.
                      for (KeyCode key : {KeyCode::E, KeyCode::Q, KeyCode::R, KeyCode::Space}) {
                          p.KeyTap(key);
                      }
                  },
                  {}},
        EventCase{"KeysAfterASecondP",
                  [](PlayerInput& p) {
                      EnableKeys(p);
                      // P toggles, so this second tap switches the keys off again and E stays
                      // silent.
                      p.KeyTap(KeyCode::P);
                      p.KeyTap(KeyCode::E);
                  },
                  {}},
        EventCase{"GamepadX",
                  [](PlayerInput& p) {
                      // No tap on P comes first: the gamepad does not depend on the keyboard being
                      // switched on.
                      p.Key(KeyCode::JoystickButton2, true);
                      p.Key(KeyCode::JoystickButton2, false);
                  },
                  {"PlayerEvents:StartUse", "PlayerEvents:StopUse"}},
        EventCase{"GamepadY",
                  [](PlayerInput& p) {
                      p.Key(KeyCode::JoystickButton3, true);
                      p.Key(KeyCode::JoystickButton3, false);
                  },
                  {"PlayerEvents:StartAttack", "PlayerEvents:StopAttack"}},
        EventCase{"NothingAfterDisable",
                  [](PlayerInput& p) {
                      // Switches the keys on before disabling the controls, so the silence of E is
                      // owed to Disable and not to the keyboard's initial state. A HUD press, a
                      // HUD click and a gamepad button are tried as well.
                      EnableKeys(p);
                      p.controls->Disable();
                      p.Pressed("UseButtonPressed", true);
                      p.Clicked("CancelPlaceButtonClicked");
                      p.KeyTap(KeyCode::E);
                      p.Key(KeyCode::JoystickButton2, true);
                  },
                  {}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// P is a toggle, so a gesture must call this once; a second call would switch the keys off.
void EnableKeys(PlayerInput& p) {
    p.KeyTap(KeyCode::P);
}

// Inputs that drive the movement: the gesture and what the movement was told.
struct MovementCase {
    const char* name;
    Gesture gesture;
    // The full text of MovementState, so a row also checks that the values it does not mention
    // stayed at rest.
    std::string state;
};

// The same fixture as for the events, under its own name so that it can have a table with another
// row type.
class InputMovement : public PlayerInput, public ::testing::WithParamInterface<MovementCase> {};

TEST_P(InputMovement, DriveTheMovement) {
    GetParam().gesture(*this);
    EXPECT_EQ(MovementState(), GetParam().state);
}

// The state at rest. Rows append " run" or " jump" to it after wrapping it in std::string, since
// two C strings cannot be joined with a plus sign.
constexpr const char* kStill = "move(0.00,0.00) look(0.000,0.000) stick(0.00,0.00)";

INSTANTIATE_TEST_SUITE_P(
    Table, InputMovement,
    ::testing::Values(MovementCase{"HudJumpButton",
                                   [](PlayerInput& p) { p.Clicked("JumpButtonClicked"); },
                                   std::string(kStill) + " jump"},
                      MovementCase{"KeysWAndD",
                                   [](PlayerInput& p) {
                                       EnableKeys(p);
                                       // Both keys are injected before a single frame, so they are
                                       // seen together. The diagonal is scaled to length 1: each
                                       // part is 1 / sqrt(2), or 0.71, so walking diagonally is
                                       // not faster.
                                       p.input.InjectKey(KeyCode::W, true);
                                       p.input.InjectKey(KeyCode::D, true);
                                       p.InputFrame();
                                   },
                                   "move(0.71,0.71) look(0.000,0.000) stick(0.00,0.00)"},
                      MovementCase{"KeysSAndA",
                                   [](PlayerInput& p) {
                                       EnableKeys(p);
                                       p.input.InjectKey(KeyCode::S, true);
                                       p.input.InjectKey(KeyCode::A, true);
                                       p.InputFrame();
                                   },
                                   "move(0.00,-1.00) look(0.000,0.000) stick(0.00,0.00)"},
                      MovementCase{"KeyShiftRuns",
                                   [](PlayerInput& p) {
                                       EnableKeys(p);
                                       p.Key(KeyCode::LeftShift, true);
                                   },
                                   std::string(kStill) + " run"},
                      MovementCase{"KeyShiftReleasedWalks",
                                   [](PlayerInput& p) {
                                       EnableKeys(p);
                                       p.Key(KeyCode::LeftShift, true);
                                       // Running lasts as long as the key is held; the release
                                       // alone must bring back the resting state.
                                       p.Key(KeyCode::LeftShift, false);
                                   },
                                   kStill},
                      MovementCase{"KeySpace",
                                   [](PlayerInput& p) {
                                       EnableKeys(p);
                                       // The key is only pressed, and the state is read before the
                                       // movement has run and used up the request.
                                       p.Key(KeyCode::Space, true);
                                   },
                                   std::string(kStill) + " jump"},
                      MovementCase{"KeysBeforeP",
                                   [](PlayerInput& p) {
                                       // All three are held in the same frame, so neither walking,
                                       // running nor jumping may get through while the keys are
                                       // off.
                                       p.input.InjectKey(KeyCode::W, true);
                                       p.input.InjectKey(KeyCode::LeftShift, true);
                                       p.Key(KeyCode::Space, true);
                                   },
                                   kStill},
                      MovementCase{"TouchStickOnTheLeftHalf",
                                   [](PlayerInput& p) {
                                       // x = 400 is left of the middle of a 1920 pixel wide
                                       // screen, at 960, so this touch becomes the walking stick.
                                       p.Touch(0, TouchPhase::Began, {400, 500});
                                       // 54 pixels up from the start, 5% of the 1080 pixel height,
                                       // already gives full forward input.
                                       p.Touch(0, TouchPhase::Moved, {400, 554});
                                   },
                                   "move(0.00,1.00) look(0.000,0.000) stick(0.00,0.00)"},
                      MovementCase{"TouchStickReleased",
                                   [](PlayerInput& p) {
                                       p.Touch(0, TouchPhase::Began, {400, 500});
                                       p.Touch(0, TouchPhase::Moved, {400, 554});
                                       // Ends where the finger was last, so it is the end of the
                                       // touch and not a move back that stops the player.
                                       p.Touch(0, TouchPhase::Ended, {400, 554});
                                   },
                                   kStill},
                      MovementCase{"TouchLookOnTheRightHalf",
                                   [](PlayerInput& p) {
                                       p.Touch(1, TouchPhase::Began, {1500, 500});
                                       // The look is the drag as a share of the screen width: 19.2
                                       // / 1920 = 0.010.
                                       p.Touch(1, TouchPhase::Moved, {1519.2f, 500});
                                   },
                                   "move(0.00,0.00) look(0.010,0.000) stick(0.00,0.00)"},
                      MovementCase{"MouseDragOnTheRightHalfLooks",
                                   [](PlayerInput& p) {
                                       p.Mouse({1500, 500}, true);
                                       // The button is still down from the line before, so this is
                                       // a drag, and it gives the same look as the touch above.
                                       p.Mouse({1519.2f, 500});
                                   },
                                   "move(0.00,0.00) look(0.010,0.000) stick(0.00,0.00)"},
                      MovementCase{"MouseDragOnTheLeftHalfMoves",
                                   [](PlayerInput& p) {
                                       p.Mouse({400, 500}, true);
                                       // 96 pixels are 5% of the 1920 pixel width and give full
                                       // sideways input.
                                       p.Mouse({496, 500});
                                   },
                                   "move(1.00,0.00) look(0.000,0.000) stick(0.00,0.00)"},
                      MovementCase{"MouseLookAxes",
                                   [](PlayerInput& p) {
                                       p.input.InjectAxis("Mouse X", 1.92f);  // 19.2 pixels of 1920
                                       // Ten pixels for each unit of the axis, as with the X axis:
                                       // -21.6 pixels of 1080 make -0.020. No button is pressed
                                       // here, so the axes turn the view by themselves.
                                       p.input.InjectAxis("Mouse Y", -2.16f);
                                       p.InputFrame();
                                   },
                                   "move(0.00,0.00) look(0.010,-0.020) stick(0.00,0.00)"},
                      MovementCase{"GamepadLeftStick",
                                   [](PlayerInput& p) {
                                       // The two axes reach the movement unchanged. Their combined
                                       // length is about 1.12, so they are not scaled to 1 as the
                                       // keys are.
                                       p.input.InjectAxis("Joystick Horizontal 1", 0.5f);
                                       p.input.InjectAxis("Joystick Vertical 1", -1.0f);
                                       p.InputFrame();
                                   },
                                   "move(0.50,-1.00) look(0.000,0.000) stick(0.00,0.00)"},
                      MovementCase{"GamepadRightStick",
                                   [](PlayerInput& p) {
                                       // Arrives as a stick value and not as a look delta, since a
                                       // stick reports how far it is held and not how far it has
                                       // travelled.
                                       p.input.InjectAxis("Joystick Horizontal 2", 1.0f);
                                       p.InputFrame();
                                   },
                                   "move(0.00,0.00) look(0.000,0.000) stick(1.00,0.00)"},
                      MovementCase{"GamepadAJumpsOnPress",
                                   [](PlayerInput& p) { p.Key(KeyCode::JoystickButton0, true); },
                                   std::string(kStill) + " jump"},
                      MovementCase{"GamepadAReleaseDoesNothing",
                                   [](PlayerInput& p) {
                                       p.Key(KeyCode::JoystickButton0, true);
                                       p.Frame();  // the jump starts and clears its pending flag
                                       // Gives the jump time to end, so that a new request made by
                                       // the release would show up in the state.
                                       p.Frames(120);
                                       p.Key(KeyCode::JoystickButton0, false);
                                   },
                                   kStill},
                      MovementCase{"GamepadBRunsWhileHeld",
                                   [](PlayerInput& p) { p.Key(KeyCode::JoystickButton1, true); },
                                   std::string(kStill) + " run"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Reads the switch itself, while the tables only see its effect on the messages and the movement.
TEST_F(PlayerInput, TheKeysStartOffAndPSwitchesThem) {
    EXPECT_FALSE(controls->KeyboardListener().Enabled());
    KeyTap(KeyCode::P);
    EXPECT_TRUE(controls->KeyboardListener().Enabled());
    KeyTap(KeyCode::P);
    EXPECT_FALSE(controls->KeyboardListener().Enabled());
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// Covers a shutdown in which the input readers vanish before the controls that use them. It builds
// its objects by hand instead of using the fixture, because the fixture's members are destroyed in
// the opposite order.
TEST(PlayerControlsLifetime, ControlsThatOutliveTheInputReadersLeaveThemAlone) {
    // The setting is global, so it is switched on again at the end for the tests that follow.
    engine::Log::SetSinkEnabled(false);
    engine::Runtime runtime;
    engine::Input input(runtime);
    auto manager = std::make_unique<InputManager>(&input);
    engine::SceneObject* player = MakePlayerObject(runtime);
    auto* movement = player->GetComponent<PlayerMovementController>();
    movement->Init();
    // No UI is given, so the null pointer query must be acceptable to the controls as well.
    auto controls = std::make_unique<PlayerControls>(
        *movement, PlayerInputSources{manager->GetTouchInput(), manager->GetKeyboardInput(),
                                      manager->GetPointerDragInput(), &input, nullptr});
    controls->Enable();
    manager.reset();  // the game shuts its input down first
    // Destroying the controls while they are still enabled must not reach back into the readers,
    // which are already gone.
    controls.reset();
    // The controls must have stopped listening when they were destroyed; a handler left behind
    // would be called on a dead object here.
    UiEventsManager::Instance().Dispatch(
        UiEventType::UiButtonClicked,
        UiEventMessage(UiEventType::UiButtonClicked, "JumpButtonClicked"));
    // The movement belongs to the runtime's player object and is still alive, so it can show that
    // the click reached nobody.
    EXPECT_FALSE(movement->Jump());
    engine::Log::SetSinkEnabled(true);
}

}  // namespace
}  // namespace game::testing
