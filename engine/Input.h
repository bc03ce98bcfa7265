#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Json.h"
#include "engine/Math.h"
#include "engine/Runtime.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger as the frame sees it. Positions are screen pixels, origin bottom left.
struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;  // Since the previous frame; zero in the frame it began.
    TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Space,
    Return,
    Escape,
    Tab,
    Backspace,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    JoystickButton0,
    JoystickButton1,
    JoystickButton2,
    JoystickButton3,
};

// "E", "Space", "LeftShift", ...; nothing for an unknown name.
std::optional<KeyCode> KeyCodeFromName(std::string_view name);
std::string_view KeyCodeName(KeyCode key);

// A named axis: the keys that push it to +1 and -1, and an analogue source (a gamepad stick axis
// or "Mouse ScrollWheel") whose raw value is added.
struct AxisMapping {
    KeyCode positive = KeyCode::None;
    KeyCode negative = KeyCode::None;
};

// The input of one frame, fed by a backend and published at FramePhase::Input.
//
// The backend (desktop window, tests, or a script played by PlayScript) calls the Inject
// functions at any time; what was injected since the last frame becomes the frame's state when
// the frame loop reaches its input phase. Readers see the same state for the whole frame.
//
// Owned by the game (or a test), constructed with the runtime whose frames it follows; it must
// be destroyed before that runtime.
class Input {
public:
    explicit Input(Runtime& runtime);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Backend side.
    void InjectTouch(int fingerId, TouchPhase phase, const Vector2& position);
    void InjectMousePosition(const Vector2& position);
    void InjectMouseButton(int button, bool down);
    void InjectScroll(const Vector2& delta);
    void InjectKey(KeyCode key, bool down);
    // A raw analogue axis (e.g. "Joystick Horizontal 1"), kept until changed.
    void InjectAxis(const std::string& name, float value);
    void SetScreenSize(int width, int height);
    void SetTouchSupported(bool supported) { m_touchSupported = supported; }

    // Plays a script of frame-stamped events: a JSON list (or {"events": [...]}) of objects with
    // "frame" (1 = the next frame published) and "type" one of
    //   "touch"  {"finger", "phase": "began"|"moved"|"stationary"|"ended"|"cancelled", "x", "y"}
    //   "mouse"  {"x", "y"} and optionally {"button", "down"}
    //   "scroll" {"x", "y"}
    //   "key"    {"key": name, "down"}
    //   "axis"   {"name", "value"}
    //   "screen" {"width", "height"}
    // Returns false (logged) when the text is not such a script; nothing is queued then.
    bool PlayScript(std::string_view jsonText);
    bool PlayScriptFile(std::string_view resourcePath);
    bool ScriptFinished() const { return m_script.empty(); }

    // Configuration of named axes and buttons.
    void MapAxis(const std::string& name, AxisMapping mapping) { m_axisMappings[name] = mapping; }
    void MapButton(const std::string& name, KeyCode key) { m_buttonMappings[name] = key; }

    // Reader side: the state of the current frame.
    const std::vector<Touch>& Touches() const { return m_touches; }
    int TouchCount() const { return static_cast<int>(m_touches.size()); }
    bool TouchSupported() const { return m_touchSupported; }

    const Vector2& MousePosition() const { return m_mousePosition; }
    const Vector2& MouseScrollDelta() const { return m_scroll; }
    bool GetMouseButton(int button) const { return m_mouseHeld.contains(button); }
    bool GetMouseButtonDown(int button) const { return m_mouseDown.contains(button); }
    bool GetMouseButtonUp(int button) const { return m_mouseUp.contains(button); }

    bool GetKey(KeyCode key) const { return m_keysHeld.contains(key); }
    bool GetKeyDown(KeyCode key) const { return m_keysDown.contains(key); }
    bool GetKeyUp(KeyCode key) const { return m_keysUp.contains(key); }
    bool GetKey(std::string_view name) const;
    bool GetKeyDown(std::string_view name) const;
    bool GetKeyUp(std::string_view name) const;

    // Mapped keys plus the raw value of the same name, clamped to [-1, 1] when keys are mapped;
    // "Mouse ScrollWheel" reads the vertical scroll. 0 for an unknown name.
    float GetAxis(std::string_view name) const;
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;

    int ScreenWidth() const { return m_screenWidth; }
    int ScreenHeight() const { return m_screenHeight; }

private:
    struct Finger {
        Vector2 position;
        Vector2 published;  // Position in the last published frame.
        std::optional<TouchPhase> pending;
        bool began = false;  // Not yet published as began.
    };
    struct ScriptEvent {
        std::uint64_t frame;
        Json event;
    };

    void Publish();
    void PlayDueScriptEvents();
    void ApplyScriptEvent(const Json& event);
    std::optional<KeyCode> MappedButton(std::string_view name) const;

    Runtime& m_runtime;
    Runtime::HookId m_hook;
    std::uint64_t m_frame = 0;
    std::vector<ScriptEvent> m_script;

    // Accumulated since the last frame.
    std::map<int, Finger> m_fingers;
    std::vector<int> m_fingerOrder;  // Fingers in the order they first touched.
    Vector2 m_pendingMouse;
    Vector2 m_pendingScroll;
    std::set<int> m_mouseNow, m_mousePressed, m_mouseReleased;
    std::set<KeyCode> m_keysNow, m_keysPressed, m_keysReleased;

    // Published.
    std::vector<Touch> m_touches;
    Vector2 m_mousePosition;
    Vector2 m_scroll;
    std::set<int> m_mouseHeld, m_mouseDown, m_mouseUp;
    std::set<KeyCode> m_keysHeld, m_keysDown, m_keysUp;
    std::map<std::string, float, std::less<>> m_axes;
    std::map<std::string, AxisMapping, std::less<>> m_axisMappings;
    std::map<std::string, KeyCode, std::less<>> m_buttonMappings;
    int m_screenWidth = 1920;
    int m_screenHeight = 1080;
    bool m_touchSupported = true;
};

}  // namespace engine
