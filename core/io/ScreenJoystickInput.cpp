/*
 * Gives a touch that starts off the widgets the stick or the look role, depending on the half of
 * the viewport it starts in. OnTouchStart assigns the role, OnTouchMove turns later positions into
 * stick values or look deltas, and OnTouchEnd sends zeros and drops the role. The stick is also
 * dispatched as UI events, while the listener is fetched through its handle on each call because
 * it may be gone by then.
 */
#include "core/io/ScreenJoystickInput.h"

#include "core/events/EventMessages.h"
#include "engine/Rendering.h"

namespace game {

using engine::Vector2;

namespace {

void PostStick(const char* name, const Vector2& position) {
    UiEventsManager::Instance().Dispatch(UiEventType::ScreenJoystickMove,
                                         ScreenJoystickMoveMessage(name, position));
}

}  // namespace

// A second touch on the same half takes the role over, and move and end then ignore the earlier
// one.
void ScreenJoystickInput::OnTouchStart(const TouchRecord& touch) {
    // A slot that starts a new touch no longer carries the old one's role.
    if (&touch == m_stickTouch) {
        m_stickTouch = nullptr;
    }
    if (&touch == m_lookTouch) {
        m_lookTouch = nullptr;
    }
    const engine::Camera* camera = m_ui.EventCamera();
    if (camera == nullptr || m_ui.IsOverWidget(touch.TouchPos)) {
        return;
    }
    const Vector2 start = touch.StartViewport(*camera);
    if (start.x < 0.5f) {
        m_stickTouch = &touch;
        PostStick("OnJoystickMoveStart", start);
        if (auto* listener = m_listener.Get()) {
            listener->OnJoystickMove(Vector2::Zero());
        }
    } else {
        m_lookTouch = &touch;
        // Without this the first move would report a jump from where the previous look touch left
        // off.
        m_lastLookPosition = start;
        if (auto* listener = m_listener.Get()) {
            listener->OnLookDelta(Vector2::Zero());
        }
    }
}

void ScreenJoystickInput::OnTouchMove(const TouchRecord& touch) {
    const engine::Camera* camera = m_ui.EventCamera();
    if (camera == nullptr) {
        return;
    }
    if (&touch == m_stickTouch) {
        const float aspect = camera->Aspect();
        const Vector2 start = touch.StartViewport(*camera);
        const Vector2 offset = touch.CurrentViewport(*camera) - start;
        // Clamped in screen-width units, so the reach is the same in every direction.
        const Vector2 clamped =
            Vector2::ClampMagnitude({offset.x, offset.y / aspect}, kStickRadius);
        // At aspect 2 an offset of (0, 0.2) is (0, 0.1) in screen widths, is cut to (0, 0.05) and
        // comes back as (0, 0.1) of the viewport.
        const Vector2 reach{clamped.x, clamped.y * aspect};
        PostStick("OnJoystickMove", start + reach);
        if (auto* listener = m_listener.Get()) {
            listener->OnJoystickMove(reach / kStickRadius);
        }
    } else if (&touch == m_lookTouch) {
        const Vector2 current = touch.CurrentViewport(*camera);
        if (auto* listener = m_listener.Get()) {
            listener->OnLookDelta(current - m_lastLookPosition);
        }
        m_lastLookPosition = current;
    }
}

// Asks for no camera, so a role is released even if the camera went away during the touch.
void ScreenJoystickInput::OnTouchEnd(const TouchRecord& touch) {
    auto* listener = m_listener.Get();
    if (&touch == m_stickTouch) {
        PostStick("OnJoystickMoveFinish", Vector2::Zero());
        if (listener != nullptr) {
            listener->OnJoystickMove(Vector2::Zero());
        }
        m_stickTouch = nullptr;
    } else if (&touch == m_lookTouch) {
        if (listener != nullptr) {
            listener->OnLookDelta(Vector2::Zero());
        }
        m_lookTouch = nullptr;
    }
}

}  // namespace game
