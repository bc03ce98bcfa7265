#pragma once

#include <optional>

#include "engine/Handle.h"
#include "engine/Input.h"
#include "engine/Math.h"

namespace engine {
class Camera;
}

namespace game {

// One tracked touch. FingerId -1 marks a free slot.
struct TouchRecord {
    int FingerId = -1;
    engine::Vector2 StartTouchPos;  // Screen pixels where the touch began.
    engine::Vector2 TouchPos;       // Screen pixels now.

    void Set(const engine::Vector2& position, int fingerId);
    void SetCurrent(const engine::Vector2& position) { TouchPos = position; }
    void Reset() { FingerId = -1; }
    engine::Vector2 StartViewport(const engine::Camera& camera) const;
    engine::Vector2 CurrentViewport(const engine::Camera& camera) const;
};

// Listeners are held weakly: implementers derive from engine::Trackable as well.
class ITouchJoystickListener {
public:
    virtual ~ITouchJoystickListener() = default;
    virtual void OnTouchStart(const TouchRecord& touch) = 0;
    virtual void OnTouchMove(const TouchRecord& touch) = 0;
    virtual void OnTouchEnd(const TouchRecord& touch) = 0;
};

// Tracks up to two touches and reports their begin, move and end to one listener.
class TouchInput {
public:
    // Finger id of the mouse when it is routed in as a touch.
    static constexpr int kMouseFingerId = -2;

    explicit TouchInput(const engine::Input* input) : m_input(input) {}

    // nullptr stops the updates; the slots keep their state.
    void SetListener(ITouchJoystickListener* listener) { m_listener.Reset(listener); }
    bool HasListener() const { return static_cast<bool>(m_listener); }
    void Tick();

    void TouchBegan(int fingerId, const engine::Vector2& position);
    void TouchMoved(int fingerId, const engine::Vector2& position);
    void TouchEnded(int fingerId, const engine::Vector2& position);

    const TouchRecord& First() const { return m_first; }
    const TouchRecord& Second() const { return m_second; }

private:
    TouchRecord* SlotOf(int fingerId);
    void FreeStaleSlots();

    const engine::Input* m_input;
    TouchRecord m_first;
    TouchRecord m_second;
    engine::Handle<ITouchJoystickListener> m_listener;
};

class IKeyboardListener {
public:
    virtual ~IKeyboardListener() = default;
    virtual void OnKeyDown(engine::KeyCode key) = 0;
    virtual void OnKeyUp(engine::KeyCode key) = 0;
    virtual void OnKeyHeld(engine::KeyCode key) = 0;
    virtual void OnKeysPolled() = 0;
};

class NullKeyboardListener : public IKeyboardListener, public engine::Trackable {
public:
    void OnKeyDown(engine::KeyCode) override {}
    void OnKeyUp(engine::KeyCode) override {}
    void OnKeyHeld(engine::KeyCode) override {}
    void OnKeysPolled() override {}
};

// Action keys (down and up) and movement keys (held), polled by Tick.
class KeyboardInput {
public:
    explicit KeyboardInput(const engine::Input* input) : m_input(input) { SetListener(nullptr); }

    // nullptr installs the do-nothing listener.
    void SetListener(IKeyboardListener* listener);
    void Tick(float dt);

private:
    const engine::Input* m_input;
    NullKeyboardListener m_nullListener;
    engine::Handle<IKeyboardListener> m_listener;
};

enum class StickType { None = 0, Left = 1, Right = 2 };

struct StickAxisData {
    explicit StickAxisData(StickType type) : Type(type) {}
    // True when the vector differs from the stored one (which it then replaces).
    bool SetIfChanged(const engine::Vector2& vector);

    StickType Type;
    engine::Vector2 AxisData;
};

class IGamepadListener {
public:
    virtual ~IGamepadListener() = default;
    virtual void OnLeftStick(const StickAxisData& stick) = 0;
    virtual void OnRightStick(const StickAxisData& stick) = 0;
    virtual void OnButtonA(bool down) = 0;
    virtual void OnButtonB(bool down) = 0;
    virtual void OnButtonX(bool down) = 0;
    virtual void OnButtonY(bool down) = 0;
};

// Buttons "Joystick A/B/X/Y" and the axes "Joystick Horizontal/Vertical 1/2" of the input
// configuration.
class GamepadInput {
public:
    explicit GamepadInput(const engine::Input* input) : m_input(input) {}

    void SetListener(IGamepadListener* listener) { m_listener.Reset(listener); }
    void Tick(float dt);

private:
    const engine::Input* m_input;
    StickAxisData m_left{StickType::Left};
    StickAxisData m_right{StickType::Right};
    engine::Handle<IGamepadListener> m_listener;
};

class IPointerDragListener {
public:
    virtual ~IPointerDragListener() = default;
    virtual void OnDragStart(const engine::Vector2& position) = 0;
    virtual void OnDragEnd(const engine::Vector2& position) = 0;
    virtual void OnDrag(const engine::Vector2& position) = 0;
};

// Drags of the primary mouse button.
class PointerDragInput {
public:
    explicit PointerDragInput(const engine::Input* input) : m_input(input) {}

    void SetListener(IPointerDragListener* listener) { m_listener.Reset(listener); }
    void Tick(float dt);

private:
    const engine::Input* m_input;
    engine::Vector2 m_current;
    engine::Vector2 m_previous;
    engine::Handle<IPointerDragListener> m_listener;
};

// Makes the mouse finger -2 of the touch reader.
class PointerDragRouter : public IPointerDragListener, public engine::Trackable {
public:
    PointerDragRouter(PointerDragInput& drag, TouchInput& touch);

    void OnDragStart(const engine::Vector2& position) override;
    void OnDragEnd(const engine::Vector2& position) override;
    void OnDrag(const engine::Vector2& position) override;

private:
    TouchInput& m_touch;
};

}  // namespace game
