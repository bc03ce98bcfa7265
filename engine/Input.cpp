/*
 * Collects injected input events and publishes them as one snapshot per frame. The Inject calls,
 * made directly or by due script events, write pending state; Publish, hooked to the Input phase,
 * moves it into the state that GetKey, GetButton and the like read. Key and button queries
 * therefore give the same answer until the next Publish, whatever is injected meanwhile. Injected
 * axes and the screen size are exceptions and change at once.
 */
#include "engine/Input.h"

#include <algorithm>
#include <utility>

#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace engine {

namespace {

// Searched in both directions, so each key and each name may appear only once. A key without an
// entry cannot be named in a script, and KeyCodeName gives "None" for it.
constexpr std::pair<KeyCode, std::string_view> kKeyNames[] = {
    {KeyCode::None, "None"},
    {KeyCode::A, "A"},
    {KeyCode::B, "B"},
    {KeyCode::C, "C"},
    {KeyCode::D, "D"},
    {KeyCode::E, "E"},
    {KeyCode::F, "F"},
    {KeyCode::G, "G"},
    {KeyCode::H, "H"},
    {KeyCode::I, "I"},
    {KeyCode::J, "J"},
    {KeyCode::K, "K"},
    {KeyCode::L, "L"},
    {KeyCode::M, "M"},
    {KeyCode::N, "N"},
    {KeyCode::O, "O"},
    {KeyCode::P, "P"},
    {KeyCode::Q, "Q"},
    {KeyCode::R, "R"},
    {KeyCode::S, "S"},
    {KeyCode::T, "T"},
    {KeyCode::U, "U"},
    {KeyCode::V, "V"},
    {KeyCode::W, "W"},
    {KeyCode::X, "X"},
    {KeyCode::Y, "Y"},
    {KeyCode::Z, "Z"},
    {KeyCode::Alpha0, "Alpha0"},
    {KeyCode::Alpha1, "Alpha1"},
    {KeyCode::Alpha2, "Alpha2"},
    {KeyCode::Alpha3, "Alpha3"},
    {KeyCode::Alpha4, "Alpha4"},
    {KeyCode::Alpha5, "Alpha5"},
    {KeyCode::Alpha6, "Alpha6"},
    {KeyCode::Alpha7, "Alpha7"},
    {KeyCode::Alpha8, "Alpha8"},
    {KeyCode::Alpha9, "Alpha9"},
    {KeyCode::Space, "Space"},
    {KeyCode::Return, "Return"},
    {KeyCode::Escape, "Escape"},
    {KeyCode::Tab, "Tab"},
    {KeyCode::Backspace, "Backspace"},
    {KeyCode::LeftShift, "LeftShift"},
    {KeyCode::RightShift, "RightShift"},
    {KeyCode::LeftControl, "LeftControl"},
    {KeyCode::RightControl, "RightControl"},
    {KeyCode::LeftAlt, "LeftAlt"},
    {KeyCode::RightAlt, "RightAlt"},
    {KeyCode::UpArrow, "UpArrow"},
    {KeyCode::DownArrow, "DownArrow"},
    {KeyCode::LeftArrow, "LeftArrow"},
    {KeyCode::RightArrow, "RightArrow"},
    {KeyCode::JoystickButton0, "JoystickButton0"},
    {KeyCode::JoystickButton1, "JoystickButton1"},
    {KeyCode::JoystickButton2, "JoystickButton2"},
    {KeyCode::JoystickButton3, "JoystickButton3"},
};

// The match is exact, so "Began" is not found. Both spellings of the cancelled phase are accepted.
std::optional<TouchPhase> PhaseFromName(std::string_view name) {
    static const std::map<std::string_view, TouchPhase> phases{
        {"began", TouchPhase::Began},           {"moved", TouchPhase::Moved},
        {"stationary", TouchPhase::Stationary}, {"ended", TouchPhase::Ended},
        {"cancelled", TouchPhase::Canceled},    {"canceled", TouchPhase::Canceled},
    };
    const auto found = phases.find(name);
    return found == phases.end() ? std::nullopt : std::optional(found->second);
}

// A missing coordinate counts as 0. One that is not a number throws a Json::exception, which
// PlayDueScriptEvents turns into a skipped event.
Vector2 ReadPoint(const Json& event, const char* x, const char* y) {
    return {event.value(x, 0.0f), event.value(y, 0.0f)};
}

// A key press and release within one frame still shows as down and up in that frame.
template <class T>
void SetHeld(std::set<T>& now, std::set<T>& pressed, std::set<T>& released, T item, bool down) {
    if (down) {
        // Only a change is recorded: pressing an item that is already held adds no second press,
        // and releasing one that is not held adds no release.
        if (now.insert(item).second) {
            pressed.insert(item);
        }
    } else if (now.erase(item) > 0) {
        released.insert(item);
    }
}

// An unknown key name or an unmapped button arrives here as an empty optional and reads as not
// pressed.
bool Contains(const std::set<KeyCode>& keys, std::optional<KeyCode> key) {
    return key && keys.contains(*key);
}

}  // namespace

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    for (const auto& [key, keyName] : kKeyNames) {
        if (keyName == name) {
            return key;
        }
    }
    return std::nullopt;
}

std::string_view KeyCodeName(KeyCode key) {
    for (const auto& [code, name] : kKeyNames) {
        if (code == key) {
            return name;
        }
    }
    return "None";
}

// The hook captures this, so the runtime must outlive the object, and the destructor has to remove
// the hook before Publish could run on a dead one.
Input::Input(Runtime& runtime)
    : m_runtime(runtime),
      m_hook(runtime.AddPhaseHook(FramePhase::Input, [this](float) { Publish(); })) {}

Input::~Input() {
    m_runtime.RemovePhaseHook(m_hook);
}

// Folds the events of a finger into one record, from which Publish makes at most one touch per
// finger and frame.
void Input::InjectTouch(int fingerId, TouchPhase phase, const Vector2& position) {
    auto found = m_fingers.find(fingerId);
    if (phase == TouchPhase::Began) {
        // A second began for a known finger restarts it in place. Another entry in the order would
        // publish the finger twice per frame.
        if (found == m_fingers.end()) {
            m_fingerOrder.push_back(fingerId);
        }
        m_fingers[fingerId] = Finger{position, position, TouchPhase::Began, true};
        return;
    }
    if (found == m_fingers.end()) {
        return;  // Not touching: nothing to move or end.
    }
    Finger& finger = found->second;
    finger.position = position;
    // An end replaces a pending move, but a move never replaces an end, so the end cannot get
    // lost. Until the began frame is published pending is already set, and a move then changes
    // only the position.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) {
        finger.pending = phase;
    } else if (phase == TouchPhase::Moved && !finger.pending) {
        finger.pending = TouchPhase::Moved;
    }
}

void Input::InjectMousePosition(const Vector2& position) {
    m_pendingMouse = position;
}

void Input::InjectMouseButton(int button, bool down) {
    SetHeld(m_mouseNow, m_mousePressed, m_mouseReleased, button, down);
}

void Input::InjectScroll(const Vector2& delta) {
    // Deltas add up until Publish takes them, whereas a new mouse position replaces the one
    // before.
    m_pendingScroll += delta;
}

void Input::InjectKey(KeyCode key, bool down) {
    SetHeld(m_keysNow, m_keysPressed, m_keysReleased, key, down);
}

// Goes straight to the values that GetAxis reads. Publish does not reset them, so a value holds
// from frame to frame.
void Input::InjectAxis(const std::string& name, float value) {
    m_axes[name] = value;
}

void Input::SetScreenSize(int width, int height) {
    // Sizes below 1 are raised to 1, so neither side is ever set to zero or less.
    m_screenWidth = std::max(1, width);
    m_screenHeight = std::max(1, height);
}

// Takes a bare list of events or an object with an "events" list. All events are checked before
// the first is queued, so a refused script leaves the queue as it was.
bool Input::PlayScript(std::string_view jsonText) {
    // With exceptions off, malformed text gives a discarded value, which is not an array and so
    // ends in the error below.
    Json document = Json::parse(jsonText, nullptr, false);
    if (document.is_object() && document.contains("events")) {
        document = document["events"];
    }
    if (!document.is_array()) {
        Log::Error("Input script is not a list of events");
        return false;
    }
    std::vector<ScriptEvent> events;
    for (const Json& event : document) {
        // A frame of -1 or 1.5 is not an unsigned number and refuses the whole script.
        if (!event.is_object() || !event.value("frame", Json()).is_number_unsigned() ||
            !event.value("type", Json()).is_string()) {
            Log::Error("Input script event needs a \"frame\" and a \"type\"");
            return false;
        }
        // Frames count from the moment the script is played: frame 10 played at m_frame 100 is due
        // at 110. Publish raises m_frame before it plays events, so frames 0 and 1 both come out
        // in the next one.
        events.push_back({m_frame + event["frame"].get<std::uint64_t>(), event});
    }
    m_script.insert(m_script.end(), events.begin(), events.end());
    // The sort lets PlayDueScriptEvents stop at the first event still ahead. It is stable, so
    // events of the same frame keep their order, such as a key's press before its release.
    std::stable_sort(m_script.begin(), m_script.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return true;
}

bool Input::PlayScriptFile(std::string_view resourcePath) {
    const auto text = m_runtime.GetResources().LoadText(resourcePath);
    if (!text) {
        Log::Error("Input script not found: " + std::string(resourcePath));
        return false;
    }
    return PlayScript(*text);
}

void Input::PlayDueScriptEvents() {
    std::size_t due = 0;
    while (due < m_script.size() && m_script[due].frame <= m_frame) {
        // A malformed event is logged and skipped without stopping the others. The counter moves
        // on either way, so the event is not tried again.
        try {
            ApplyScriptEvent(m_script[due].event);
        } catch (const Json::exception& error) {
            Log::Warning(std::string("Input script: event skipped: ") + error.what());
        }
        ++due;
    }
    m_script.erase(m_script.begin(), m_script.begin() + static_cast<std::ptrdiff_t>(due));
}

// Goes through the same Inject calls as direct input, so scripted events follow the same rules.
// PlayScript has already checked that "type" is a string. A finger, button or screen size of the
// wrong kind falls back with a warning, while other wrong kinds throw and skip the event.
void Input::ApplyScriptEvent(const Json& event) {
    const std::string type = event["type"].get<std::string>();
    if (type == "touch") {
        const auto phase = PhaseFromName(event.value("phase", ""));
        if (!phase) {
            Log::Warning("Input script: unknown touch phase");
            return;
        }
        InjectTouch(fields::ValueOr(event, "finger", 0), *phase, ReadPoint(event, "x", "y"));
    } else if (type == "mouse") {
        InjectMousePosition(ReadPoint(event, "x", "y"));
        // Without "button" the event only moves the pointer. "down" defaults to true, so a release
        // has to say false.
        if (event.contains("button")) {
            InjectMouseButton(fields::ValueOr(event, "button", 0), event.value("down", true));
        }
    } else if (type == "scroll") {
        InjectScroll(ReadPoint(event, "x", "y"));
    } else if (type == "key") {
        const auto key = KeyCodeFromName(event.value("key", ""));
        if (!key) {
            Log::Warning("Input script: unknown key " + event.value("key", std::string()));
            return;
        }
        InjectKey(*key, event.value("down", true));
    } else if (type == "axis") {
        InjectAxis(event.value("name", ""), event.value("value", 0.0f));
    } else if (type == "screen") {
        SetScreenSize(fields::ValueOr(event, "width", m_screenWidth),
                      fields::ValueOr(event, "height", m_screenHeight));
    } else {
        Log::Warning("Input script: unknown event type " + type);
    }
}

// The order matters: the frame number goes up, the events due at it are injected, and only then is
// the snapshot taken, so an event shows in the very frame it is due.
void Input::Publish() {
    ++m_frame;
    PlayDueScriptEvents();

    m_touches.clear();
    std::vector<int> finished;
    for (const int id : m_fingerOrder) {
        // m_fingerOrder and m_fingers hold the same ids, added and removed together, so at() finds
        // each one.
        Finger& finger = m_fingers.at(id);
        // The delta runs from the last published position, so moves within a frame merge: from (0,
        // 0) to (3, 0) and on to (5, 0) is one touch with a delta of (5, 0).
        Touch touch{id, finger.position, finger.position - finger.published,
                    TouchPhase::Stationary};
        if (finger.began) {
            // A touch that began and ended between two frames still shows its began frame; the
            // end follows in the next frame.
            touch.phase = TouchPhase::Began;
            touch.deltaPosition = Vector2::Zero();
            finger.began = false;
            // Began has just been shown and is dropped; an end that replaced it stays pending.
            finger.pending = finger.pending == TouchPhase::Began ? std::nullopt : finger.pending;
        } else if (finger.pending) {
            touch.phase = *finger.pending;
            finger.pending.reset();
            if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
                finished.push_back(id);
            }
        }
        finger.published = finger.position;
        m_touches.push_back(touch);
    }
    // Removed after the loop, because erasing from m_fingerOrder inside it would break the
    // iteration. The final phase is already in m_touches and so is seen for one frame.
    for (const int id : finished) {
        m_fingers.erase(id);
        std::erase(m_fingerOrder, id);
    }

    m_mousePosition = m_pendingMouse;
    // What belongs to a single frame is taken and its pending store emptied, while the held sets
    // are copied because they carry on. A key tapped between two frames is thus in the down and up
    // sets but not in the held one.
    m_scroll = std::exchange(m_pendingScroll, Vector2::Zero());
    m_mouseHeld = m_mouseNow;
    m_mouseDown = std::exchange(m_mousePressed, {});
    m_mouseUp = std::exchange(m_mouseReleased, {});
    m_keysHeld = m_keysNow;
    m_keysDown = std::exchange(m_keysPressed, {});
    m_keysUp = std::exchange(m_keysReleased, {});
}

bool Input::GetKey(std::string_view name) const {
    return Contains(m_keysHeld, KeyCodeFromName(name));
}

bool Input::GetKeyDown(std::string_view name) const {
    return Contains(m_keysDown, KeyCodeFromName(name));
}

bool Input::GetKeyUp(std::string_view name) const {
    return Contains(m_keysUp, KeyCodeFromName(name));
}

float Input::GetAxis(std::string_view name) const {
    float value = 0.0f;
    if (name == "Mouse ScrollWheel") {
        value = m_scroll.y;
    }
    if (const auto raw = m_axes.find(name); raw != m_axes.end()) {
        value += raw->second;
    }
    if (const auto mapped = m_axisMappings.find(name); mapped != m_axisMappings.end()) {
        // Holding both keys cancels out to 0.
        value += (GetKey(mapped->second.positive) ? 1.0f : 0.0f) -
                 (GetKey(mapped->second.negative) ? 1.0f : 0.0f);
        value = Mathf::Clamp(value, -1.0f, 1.0f);
    }
    return value;
}

// A button is a second name for one key, so it shares that key's held, down and up state.
std::optional<KeyCode> Input::MappedButton(std::string_view name) const {
    const auto found = m_buttonMappings.find(name);
    return found == m_buttonMappings.end() ? std::nullopt : std::optional(found->second);
}

bool Input::GetButton(std::string_view name) const {
    return Contains(m_keysHeld, MappedButton(name));
}

bool Input::GetButtonDown(std::string_view name) const {
    return Contains(m_keysDown, MappedButton(name));
}

bool Input::GetButtonUp(std::string_view name) const {
    return Contains(m_keysUp, MappedButton(name));
}

}  // namespace engine
