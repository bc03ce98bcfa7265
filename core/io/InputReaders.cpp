/*
 * Turns the polled state of engine::Input into calls on touch, keyboard, gamepad and drag
 * listeners. Each reader holds one listener weakly and looks it up again when it has something to
 * report or poll. TouchInput maps fingers to two slots, and its begin, move and end methods are
 * also entry points for other sources. PointerDragRouter uses them: it listens to the drag reader
 * and forwards the mouse as a finger, so one touch listener serves both.
 */
#include "core/io/InputReaders.h"

#include <algorithm>

#include "engine/Rendering.h"

namespace game {

using engine::KeyCode;
using engine::Vector2;

// Start and current position begin equal, so the distance moved is zero until the first
// TouchMoved.
void TouchRecord::Set(const Vector2& position, int fingerId) {
    StartTouchPos = position;
    TouchPos = position;
    FingerId = fingerId;
}

Vector2 TouchRecord::StartViewport(const engine::Camera& camera) const {
    return Vector2(camera.ScreenToViewportPoint(StartTouchPos));
}

Vector2 TouchRecord::CurrentViewport(const engine::Camera& camera) const {
    return Vector2(camera.ScreenToViewportPoint(TouchPos));
}

// TouchInput

TouchRecord* TouchInput::SlotOf(int fingerId) {
    if (m_first.FingerId == fingerId) {
        return &m_first;
    }
    if (m_second.FingerId == fingerId) {
        return &m_second;
    }
    return nullptr;
}

void TouchInput::FreeStaleSlots() {
    // A finger that lifted while nobody listened would hold its slot forever; a slot whose
    // finger the platform no longer reports is free again.
    const auto& touches = m_input->Touches();
    for (TouchRecord* slot : {&m_first, &m_second}) {
        if (slot->FingerId < 0) {
            continue;  // Free, or the routed mouse, which is no platform touch.
        }
        const bool reported = std::any_of(touches.begin(), touches.end(), [slot](const auto& t) {
            return t.fingerId == slot->FingerId;
        });
        if (!reported) {
            slot->Reset();
        }
    }
}

void TouchInput::Tick() {
    if (m_input == nullptr) {
        return;
    }
    // Stale slots are freed before the phases are handled, so that a touch beginning in this same
    // frame can take one.
    FreeStaleSlots();
    for (const engine::Touch& touch : m_input->Touches()) {
        switch (touch.phase) {
            case engine::TouchPhase::Began:
                TouchBegan(touch.fingerId, touch.position);
                break;
            case engine::TouchPhase::Moved:
                TouchMoved(touch.fingerId, touch.position);
                break;
            case engine::TouchPhase::Ended:
            case engine::TouchPhase::Canceled:
                TouchEnded(touch.fingerId, touch.position);
                break;
            case engine::TouchPhase::Stationary:
                break;
        }
    }
}

void TouchInput::TouchBegan(int fingerId, const Vector2& position) {
    // A finger that already holds a slot restarts in it instead of occupying the second one too.
    TouchRecord* slot = SlotOf(fingerId);
    if (slot == nullptr) {
        // Free slots carry id -1, so this finds the first free one. With fingers 0 and 1 tracked,
        // finger 2 finds none and is ignored, and its later moves and end find no slot either.
        slot = SlotOf(-1);
    }
    if (slot == nullptr) {
        return;
    }
    slot->Set(position, fingerId);
    if (auto* listener = m_listener.Get()) {
        listener->OnTouchStart(*slot);
    }
}

void TouchInput::TouchMoved(int fingerId, const Vector2& position) {
    if (TouchRecord* slot = SlotOf(fingerId)) {
        slot->TouchPos = position;
        if (auto* listener = m_listener.Get()) {
            listener->OnTouchMove(*slot);
        }
    }
}

void TouchInput::TouchEnded(int fingerId, const Vector2& position) {
    if (TouchRecord* slot = SlotOf(fingerId)) {
        slot->TouchPos = position;
        if (auto* listener = m_listener.Get()) {
            listener->OnTouchEnd(*slot);
        }
        // Freed only after the callback, so the listener still sees which finger ended. The
        // positions stay in the slot until the next Set.
        slot->FingerId = -1;
    }
}

// KeyboardInput

namespace {
constexpr KeyCode kActionKeys[] = {KeyCode::E, KeyCode::F, KeyCode::I,
                                   KeyCode::Q, KeyCode::P, KeyCode::Space};
constexpr KeyCode kMovementKeys[] = {KeyCode::W, KeyCode::A, KeyCode::S, KeyCode::D,
                                     KeyCode::LeftShift};
}  // namespace

void KeyboardInput::SetListener(IKeyboardListener* listener) {
    m_listener.Reset(listener != nullptr ? listener : &m_nullListener);
}

void KeyboardInput::Tick(float) {
    // SetListener replaces nullptr with m_nullListener, so a null here means that the listener was
    // destroyed after it was set.
    IKeyboardListener* listener = m_listener.Get();
    if (listener == nullptr || m_input == nullptr) {
        return;
    }
    for (const KeyCode key : kActionKeys) {
        if (m_input->GetKeyDown(key)) {
            listener->OnKeyDown(key);
        } else if (m_input->GetKeyUp(key)) {
            listener->OnKeyUp(key);
        }
    }
    for (const KeyCode key : kMovementKeys) {
        if (m_input->GetKey(key)) {
            listener->OnKeyHeld(key);
        }
    }
    // Called once per poll, even when no key is down. A listener can add up held keys, such as W
    // and D together, and act on the sum here; it also learns here that nothing is held.
    listener->OnKeysPolled();
}

// GamepadInput

bool StickAxisData::SetIfChanged(const Vector2& vector) {
    // The exact comparison relies on Tick's dead zone: a resting stick reads exactly zero on both
    // axes and so reports nothing.
    if (vector.x == AxisData.x && vector.y == AxisData.y) {
        return false;
    }
    AxisData = vector;
    return true;
}

void GamepadInput::Tick(float) {
    IGamepadListener* listener = m_listener.Get();
    if (listener == nullptr || m_input == nullptr) {
        return;
    }
    using Handler = void (IGamepadListener::*)(bool);
    const std::pair<const char*, Handler> buttons[] = {
        {"Joystick A", &IGamepadListener::OnButtonA},
        {"Joystick B", &IGamepadListener::OnButtonB},
        {"Joystick X", &IGamepadListener::OnButtonX},
        {"Joystick Y", &IGamepadListener::OnButtonY}};
    for (const auto& [name, handler] : buttons) {
        if (m_input->GetButtonDown(name)) {
            (listener->*handler)(true);
        } else if (m_input->GetButtonUp(name)) {
            (listener->*handler)(false);
        }
    }
    const auto axis = [this](const char* name) {
        const float value = m_input->GetAxis(name);
        // Small readings count as rest: 0.008 becomes 0, while 0.02 passes unchanged. When a stick
        // goes from (0.5, 0) to (0.004, 0), the listener gets one last call with (0, 0) and then
        // none until it moves again.
        return engine::Mathf::Abs(value) <= 0.01f ? 0.0f : value;
    };
    if (m_left.SetIfChanged({axis("Joystick Horizontal 1"), axis("Joystick Vertical 1")})) {
        listener->OnLeftStick(m_left);
    }
    if (m_right.SetIfChanged({axis("Joystick Horizontal 2"), axis("Joystick Vertical 2")})) {
        listener->OnRightStick(m_right);
    }
}

// PointerDragInput

void PointerDragInput::Tick(float) {
    IPointerDragListener* listener = m_listener.Get();
    if (listener == nullptr || m_input == nullptr) {
        return;
    }
    m_current = m_input->MousePosition();
    if (m_input->GetMouseButtonDown(0)) {
        listener->OnDragStart(m_current);
    } else if (m_input->GetMouseButton(0)) {
        // Holding still reports nothing: after a press at (10, 10), a frame at the same point is
        // silent and one at (12, 10) calls OnDrag.
        if (m_current != m_previous) {
            listener->OnDrag(m_current);
        }
    } else if (m_input->GetMouseButtonUp(0)) {
        // Movement in the release frame gets no OnDrag of its own; it arrives with this position.
        listener->OnDragEnd(m_current);
    }
    m_previous = m_current;
}

// Takes over the drag reader's single listener place. The touch reader is kept by reference and
// must outlive the router, while the drag reader holds the router weakly.
PointerDragRouter::PointerDragRouter(PointerDragInput& drag, TouchInput& touch) : m_touch(touch) {
    drag.SetListener(this);
}

void PointerDragRouter::OnDragStart(const Vector2& position) {
    // The mouse takes one of the two slots, leaving one for a finger. Its negative id makes
    // FreeStaleSlots pass over it, so the slot stays taken until OnDragEnd.
    m_touch.TouchBegan(TouchInput::kMouseFingerId, position);
}

void PointerDragRouter::OnDrag(const Vector2& position) {
    m_touch.TouchMoved(TouchInput::kMouseFingerId, position);
}

void PointerDragRouter::OnDragEnd(const Vector2& position) {
    m_touch.TouchEnded(TouchInput::kMouseFingerId, position);
}

}  // namespace game
