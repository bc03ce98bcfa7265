#pragma once

#include "core/io/InputReaders.h"
#include "engine/Handle.h"

namespace engine {
class Camera;
}

namespace game {

// What the stick needs of the UI toolkit: whether a screen point is over a widget, and the
// camera that converts screen points to viewport points. Built by the UI layer; fakeable.
class IUiPointerQuery {
public:
    virtual ~IUiPointerQuery() = default;
    virtual bool IsOverWidget(const engine::Vector2& screenPosition) const = 0;
    // nullptr while the UI has no event camera: touches are then ignored.
    virtual const engine::Camera* EventCamera() const = 0;
};

// Receives the stick and the look deltas. Held weakly: implementers derive from
// engine::Trackable as well.
class IScreenJoystickListener {
public:
    virtual ~IScreenJoystickListener() = default;
    virtual void OnJoystickMove(const engine::Vector2& value) = 0;
    virtual void OnLookDelta(const engine::Vector2& delta) = 0;
};

// Turns touches into a floating movement stick (left half of the screen) and look deltas (right
// half), and posts the stick's viewport position on the UI event bus.
class ScreenJoystickInput : public ITouchJoystickListener, public engine::Trackable {
public:
    // Reach of the stick, in screen widths.
    static constexpr float kStickRadius = 0.05f;

    // The query must outlive this object.
    explicit ScreenJoystickInput(const IUiPointerQuery& ui) : m_ui(ui) {}

    void Init(IScreenJoystickListener* listener) { m_listener.Reset(listener); }

    void OnTouchStart(const TouchRecord& touch) override;
    void OnTouchMove(const TouchRecord& touch) override;
    void OnTouchEnd(const TouchRecord& touch) override;

private:
    // Slots are compared by identity only, never read through.
    const TouchRecord* m_stickTouch = nullptr;
    const TouchRecord* m_lookTouch = nullptr;
    engine::Vector2 m_lastLookPosition;
    const IUiPointerQuery& m_ui;
    engine::Handle<IScreenJoystickListener> m_listener;
};

}  // namespace game
