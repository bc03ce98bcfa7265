#pragma once

#include <array>
#include <functional>
#include <optional>

#include "engine/Handle.h"
#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Rendering.h"
#include "engine/physics/Physics.h"

namespace game {

// A camera looking down on a map-like scene, on the camera's own object. One finger or the left
// mouse button pans it (with inertia after release), a pinch or the mouse wheel zooms it by
// changing its height (or the orthographic size), it stays inside the bounds, and single and
// double taps are reported with their screen positions.
//
// Reads the input given by SetInput; the input must outlive this component or be taken back with
// SetInput(nullptr). Without input only the inertia runs; without a camera nothing does.
//
// Fields: "_panSpeed", "_zoomSpeedTouch", "_zoomSpeedMouse", "_smoothTime", "_doubleTapInterval"
// (numbers) and "BoundsX", "BoundsZ", "BoundsY" ([min, max]).
class ControlTopDownCameraByTouch : public engine::Component {
public:
    using TapAction = std::function<void(const engine::Vector2& screenPosition)>;

    float _panSpeed = 20.0f;
    float _zoomSpeedTouch = 0.1f;
    float _zoomSpeedMouse = 0.5f;
    // Min (x) and max (y) of the world x, the world z and the height or orthographic size.
    engine::Vector2 BoundsX{-10.0f, 10.0f};
    engine::Vector2 BoundsZ{-10.0f, 10.0f};
    engine::Vector2 BoundsY{-690.0f, -675.0f};
    // Seconds of inertia after a drag.
    float _smoothTime = 1.0f;
    // Seconds a second tap may follow the first.
    float _doubleTapInterval = 0.1f;
    // Either may be left empty.
    TapAction OnTapAction;
    TapAction OnDoubleTapAction;

    void SetInput(const engine::Input* input) { _input = input; }

    // What the camera sees through the screen point: within 2000 units, every layer but 2.
    std::optional<engine::RaycastHit> RaycastFromScreen(const engine::Vector2& screenPoint) const;
    // Moves the camera, at its height, so that it looks at the point along its 60 degree tilt.
    void FocusOn(const engine::Vector3& point);
    engine::Vector3 GetPosition() const;

    void ReadFields(const engine::Json& fields) override;

protected:
    void Awake() override;
    void Start() override;
    void Update(float dt) override;

private:
    static constexpr int kNoFinger = -1;

    void TouchTaps(float now);
    void TouchDragAndPinch();
    void DragWithFinger(const engine::Touch& touch);
    void Pinch(const engine::Vector2& p0, const engine::Vector2& p1);
    void MouseClicks(float now);
    void MouseDragAndWheel();
    void ApplyInertia(float dt);

    void UpdateDragCoefficient();
    void Move();
    void PanTo(const engine::Vector2& position);
    void Zoom(float amount, float speed);

    engine::Handle<engine::Camera> _camera;
    engine::Transform* _cachedTransform = nullptr;
    const engine::Input* _input = nullptr;

    float _dragCoeficient = 1.0f;
    engine::Vector2 _dragVelocity;
    bool _underInertia = false;
    float _curInertiaTime = 0.0f;

    int _tapCount = 0;
    float _secondTapTime = 0.0f;  // Game clock, seconds.
    engine::Vector2 _firstTapPos;

    int _dragFingerId = kNoFinger;
    engine::Vector2 _lastDragPosition;
    bool _hasDrag = false;

    bool _lastFrameWasZoom = false;
    std::array<engine::Vector2, 2> _lastZoomPositions{};
};

// Registers "ControlTopDownCameraByTouch" for scene and blueprint files.
void RegisterTopDownCameraComponents();

}  // namespace game
