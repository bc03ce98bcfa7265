/*
 * Turns touch or mouse input into tap callbacks, panning and zooming of a top-down camera. Update
 * handles taps first, then dragging and zooming, and inertia last, so a release takes effect in
 * the same frame. Both input paths share the tap counter, the drag position and the drag velocity;
 * PanTo sets that velocity, and ApplyInertia fades it after release. Move applies it within the
 * horizontal bounds, while Zoom works within BoundsY and refreshes the coefficient that scales
 * panning.
 */
#include "core/camera/ControlTopDownCameraByTouch.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/util/JsonExtensions.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"

namespace game {

namespace {
constexpr float kRaycastDistance = 2000.0f;
constexpr int kRaycastMask = -5;  // Every layer but 2.
// The height at which FocusOn puts the point straight ahead, and tan(60 degrees), negated.
constexpr float kFocusHeightOffset = 691.0f;
constexpr float kNegativeTan60 = -1.7320509f;

// Calls a copy, so that an action may replace or clear itself while it runs.
void Call(const ControlTopDownCameraByTouch::TapAction& action, const engine::Vector2& position) {
    if (action) {
        auto copy = action;
        copy(position);
    }
}

// Leaves the range as it was when the key is absent or the list has the wrong length. The first
// number is the lower limit and the second the upper, the order in which they later reach Clamp.
void ReadRange(const engine::Json& fields, const char* key, engine::Vector2& range) {
    if (!JsonExtensions::HasValue(fields, key)) {
        return;
    }
    const std::vector<float> values = JsonExtensions::GetFloatList(fields, key);
    if (values.size() != 2) {
        engine::Log::Error(std::string("ControlTopDownCameraByTouch: ") + key +
                           " needs two numbers");
        return;
    }
    range = {values[0], values[1]};
}
}  // namespace

// Has to run before Start, which reads the cached transform through UpdateDragCoefficient. Without
// a camera, Update does nothing.
void ControlTopDownCameraByTouch::Awake() {
    _cachedTransform = &GetTransform();
    _camera.Reset(GetComponent<engine::Camera>());
    if (!_camera) {
        engine::Log::Error("ControlTopDownCameraByTouch: no Camera on " + Name());
    }
}

void ControlTopDownCameraByTouch::Start() {
    _tapCount = 0;
    UpdateDragCoefficient();
}

// Each number is read with its current value as the fallback.
void ControlTopDownCameraByTouch::ReadFields(const engine::Json& fields) {
    _panSpeed = JsonExtensions::GetFloat(fields, "_panSpeed", _panSpeed);
    _zoomSpeedTouch = JsonExtensions::GetFloat(fields, "_zoomSpeedTouch", _zoomSpeedTouch);
    _zoomSpeedMouse = JsonExtensions::GetFloat(fields, "_zoomSpeedMouse", _zoomSpeedMouse);
    _smoothTime = JsonExtensions::GetFloat(fields, "_smoothTime", _smoothTime);
    _doubleTapInterval = JsonExtensions::GetFloat(fields, "_doubleTapInterval", _doubleTapInterval);
    ReadRange(fields, "BoundsX", BoundsX);
    ReadRange(fields, "BoundsZ", BoundsZ);
    ReadRange(fields, "BoundsY", BoundsY);
}

// An empty result means either no camera or no hit within the ray distance; the caller cannot tell
// which.
std::optional<engine::RaycastHit> ControlTopDownCameraByTouch::RaycastFromScreen(
    const engine::Vector2& screenPoint) const {
    const engine::Camera* camera = _camera.Get();
    if (camera == nullptr) {
        return std::nullopt;
    }
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(camera->ScreenPointToRay(screenPoint), hit, kRaycastDistance,
                                  kRaycastMask)) {
        return std::nullopt;
    }
    return hit;
}

// Keeps the height and moves the camera back along z so that the point lies ahead of it. At y = 2
// the shift is 693 / -1.732, about -400. The bounds are not applied here, but the next Move clamps
// x and z.
void ControlTopDownCameraByTouch::FocusOn(const engine::Vector3& point) {
    engine::Transform& transform = GetTransform();
    const float y = transform.Position().y;
    transform.SetPosition({point.x, y, point.z + (y + kFocusHeightOffset) / kNegativeTan60});
}

engine::Vector3 ControlTopDownCameraByTouch::GetPosition() const {
    return GetTransform().Position();
}

void ControlTopDownCameraByTouch::Update(float) {
    if (!_camera) {
        return;
    }
    if (_input != nullptr) {
        const auto now = static_cast<float>(GetRuntime().GetTime().TimeSinceStart());
        if (_input->TouchSupported()) {
            TouchTaps(now);
            TouchDragAndPinch();
        } else {
            MouseClicks(now);
            MouseDragAndWheel();
        }
    }
    // Outside the input check, so a glide that has begun still fades when no input is set.
    ApplyInertia(GetRuntime().GetTime().SmoothDeltaTime());
}

// A lift counts one tap and opens a window of _doubleTapInterval. With an interval of 0.3, a lift
// at 1.0 is reported as a single tap in the first frame after 1.3, unless a second lift turns it
// into a double tap. A second lift 1 unit or more away is no double tap; the expired window then
// reports a single tap.
void ControlTopDownCameraByTouch::TouchTaps(float now) {
    const std::vector<engine::Touch>& touches = _input->Touches();
    if (touches.size() == 1) {
        const engine::Touch& touch = touches[0];
        if (touch.phase == engine::TouchPhase::Ended) {
            ++_tapCount;
        }
        if (_tapCount == 1) {
            // While the finger is down the single tap waits, and the tap position follows it.
            _secondTapTime = now + _doubleTapInterval;
            _firstTapPos = touch.position;
        } else if (_tapCount > 1 && now <= _secondTapTime &&
                   engine::Vector2::Distance(touch.position, _firstTapPos) < 1.0f) {
            // Cleared before the call, so the expiry check below does not report the same gesture
            // as a single tap too.
            _tapCount = 0;
            Call(OnDoubleTapAction, touch.position);
        }
    }
    if (_tapCount > 0 && now > _secondTapTime) {
        _tapCount = 0;
        Call(OnTapAction, _firstTapPos);
    }
}

void ControlTopDownCameraByTouch::TouchDragAndPinch() {
    const std::vector<engine::Touch>& touches = _input->Touches();
    switch (touches.size()) {
        case 0:
            _lastZoomPositions = {};
            _lastFrameWasZoom = false;
            break;
        case 1:
            DragWithFinger(touches[0]);
            break;
        case 2:
            Pinch(touches[0].position, touches[1].position);
            break;
        // Three or more fingers leave the drag and zoom state untouched.
        default:
            break;
    }
}

void ControlTopDownCameraByTouch::DragWithFinger(const engine::Touch& touch) {
    _lastFrameWasZoom = false;
    if (touch.phase == engine::TouchPhase::Began) {
        _lastDragPosition = touch.position;
        _dragFingerId = touch.fingerId;
        // A new touch stops the glide left by the previous drag.
        _underInertia = false;
    } else if (touch.fingerId == _dragFingerId) {
        // Only the finger that began the drag pans; its release hands the last _dragVelocity to
        // ApplyInertia.
        if (touch.phase == engine::TouchPhase::Moved) {
            PanTo(touch.position);
        } else if (touch.phase == engine::TouchPhase::Ended) {
            _underInertia = true;
        }
    }
}

void ControlTopDownCameraByTouch::Pinch(const engine::Vector2& p0, const engine::Vector2& p1) {
    // The finger left after a pinch has no fresh drag start: it pans only once it touches anew,
    // instead of jumping by the distance it moved during the pinch.
    _dragFingerId = kNoFinger;
    // The first frame of a pinch only records the positions, since there is no earlier distance to
    // compare. Later frames zoom by the change since the previous one: from 100 to 130 apart gives
    // an amount of 30.
    if (_lastFrameWasZoom) {
        const float previous =
            engine::Vector2::Distance(_lastZoomPositions[0], _lastZoomPositions[1]);
        Zoom(engine::Vector2::Distance(p0, p1) - previous, _zoomSpeedTouch);
    } else {
        _lastFrameWasZoom = true;
    }
    _lastZoomPositions = {p0, p1};
}

void ControlTopDownCameraByTouch::MouseClicks(float now) {
    if (_input->GetMouseButtonUp(0)) {
        const engine::Vector2& mouse = _input->MousePosition();
        // The value before the increment tells a first click, which opens the window, from a
        // second one. A second click in time always closes the window, so one that lands too far
        // away reports neither a single nor a double tap.
        const int old = _tapCount++;
        if (old == 0) {
            _secondTapTime = now + _doubleTapInterval;
            _firstTapPos = mouse;
        } else if (now <= _secondTapTime) {
            _tapCount = 0;
            if (engine::Vector2::Distance(mouse, _firstTapPos) < 1.0f) {
                Call(OnDoubleTapAction, mouse);
            }
        }
    }
    if (_tapCount > 0 && now > _secondTapTime) {
        _tapCount = 0;
        // A release after a drag also counts as a click above; _hasDrag keeps it from being
        // reported as a tap.
        if (!_hasDrag) {
            Call(OnTapAction, _firstTapPos);
        }
    }
}

void ControlTopDownCameraByTouch::MouseDragAndWheel() {
    if (_input->GetMouseButtonDown(0)) {
        // Each press starts as a possible click until PanTo sees enough movement.
        _hasDrag = false;
        _lastDragPosition = _input->MousePosition();
    } else if (_input->GetMouseButton(0)) {
        _underInertia = false;
        PanTo(_input->MousePosition());
    } else {
        _underInertia = true;
    }
    // Runs whatever the button state, so the wheel also zooms during a drag; Zoom ignores an
    // amount of 0.
    Zoom(_input->GetAxis("Mouse ScrollWheel"), _zoomSpeedMouse);
}

// The elapsed time itself is the Lerp factor, so the fade starts gently and gathers pace. With dt
// = 0.02, a velocity of 1 goes through 1, 0.98 and 0.9408 in the first three frames.
void ControlTopDownCameraByTouch::ApplyInertia(float dt) {
    if (_underInertia && _curInertiaTime <= _smoothTime) {
        _dragVelocity =
            engine::Vector2::Lerp(_dragVelocity, engine::Vector2::Zero(), _curInertiaTime);
        _curInertiaTime += dt;
        Move();
    } else {
        // Resetting the timer here lets the next release start its fade from zero.
        _curInertiaTime = 0.0f;
        _underInertia = false;
    }
}

// With BoundsY (-500, -490), low is -505 and span is 15: height -490 gives 1 and height -500 gives
// a third.
void ControlTopDownCameraByTouch::UpdateDragCoefficient() {
    // Panning slows as the camera comes down: 1 at the top bound, about a third at the bottom.
    const float low = 1.01f * BoundsY.x;
    const float span = BoundsY.y - low;
    // Bounds that leave no span would give no finite coefficient; panning keeps its full speed.
    if (std::abs(span) < 1e-6f) {
        _dragCoeficient = 1.0f;
        return;
    }
    _dragCoeficient = (_cachedTransform->Position().y - low) / span;
}

// The vertical screen direction drives world z, and the height stays as it is. The velocity is a
// step per call, with no time factor.
void ControlTopDownCameraByTouch::Move() {
    engine::Vector3 position = _cachedTransform->Position();
    position.x =
        engine::Mathf::Clamp(position.x + _dragVelocity.x * _panSpeed, BoundsX.x, BoundsX.y);
    position.z =
        engine::Mathf::Clamp(position.z + _dragVelocity.y * _panSpeed, BoundsZ.x, BoundsZ.y);
    _cachedTransform->SetPosition(position);
}

void ControlTopDownCameraByTouch::PanTo(const engine::Vector2& position) {
    // Old minus new, so with a positive pan speed the camera moves against the pointer and the
    // ground appears to follow it.
    const engine::Vector2 delta = _lastDragPosition - position;
    // The threshold applies to the movement of one call, because _lastDragPosition advances each
    // time.
    if (!_hasDrag && delta.SqrMagnitude() > 1.0f) {
        _hasDrag = true;
    }
    // A tap action earlier in the frame may have taken the camera away.
    const engine::Camera* cameraPtr = _camera.Get();
    if (cameraPtr == nullptr) {
        return;
    }
    // A difference of screen points converts without the camera rect's offset.
    const engine::Camera& camera = *cameraPtr;
    const engine::Vector2 viewportDelta =
        engine::Vector2(camera.ScreenToViewportPoint(delta)) -
        engine::Vector2(camera.ScreenToViewportPoint(engine::Vector3::Zero()));
    // Kept in a member because ApplyInertia goes on from the last value after release.
    _dragVelocity = viewportDelta * _dragCoeficient;
    Move();
    _lastDragPosition = position;
}

// With a positive speed, a positive amount zooms in: amount 30 at speed 0.1 takes a height of 50
// to 47, before clamping.
void ControlTopDownCameraByTouch::Zoom(float amount, float speed) {
    engine::Camera* cameraPtr = _camera.Get();
    if (amount == 0.0f || cameraPtr == nullptr) {
        return;
    }
    UpdateDragCoefficient();
    engine::Camera& camera = *cameraPtr;
    if (camera.orthographic) {
        // An orthographic view does not change with height, so the size is adjusted instead and
        // BoundsY limits that size.
        camera.orthographicSize =
            engine::Mathf::Clamp(camera.orthographicSize - amount * speed, BoundsY.x, BoundsY.y);
        return;
    }
    engine::Vector3 position = _cachedTransform->Position();
    position.y = engine::Mathf::Clamp(position.y - amount * speed, BoundsY.x, BoundsY.y);
    _cachedTransform->SetPosition(position);
}

void RegisterTopDownCameraComponents() {
    // The registered name is a separate string, so renaming the class does not change it.
    engine::ComponentRegistry::Register<ControlTopDownCameraByTouch>("ControlTopDownCameraByTouch");
}

}  // namespace game
