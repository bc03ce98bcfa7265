#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/Math.h"

namespace engine {
class Runtime;
class SceneObject;
}  // namespace engine

namespace engine::ui {

class UiCamera;

// Drives a UI without a display or a person: finds widgets by name path, reads what they
// show, injects pointer input through a UI camera at the widgets' screen positions, and steps
// frames. Paths are "/"-separated names from a root object ("UiRoot/Screen/Panel/Button").
class UiDriver {
public:
    UiDriver(Runtime& runtime, UiCamera& camera);

    SceneObject* Find(std::string_view path) const;
    std::optional<std::string> Text(std::string_view path) const;
    // Active in the hierarchy; false for a path that finds nothing.
    bool IsActive(std::string_view path) const;
    std::optional<Color> ColorOf(std::string_view path) const;
    std::optional<float> Fill(std::string_view path) const;
    std::optional<Vector3> Scale(std::string_view path) const;
    // The centre of the object's widget, in screen pixels.
    std::optional<Vector2> ScreenCentre(std::string_view path) const;

    // Press and release at the widget's centre; false when it has no widget or camera.
    bool Click(std::string_view path);
    bool Press(std::string_view path);
    bool Release(std::string_view path);
    // Press at the widget's centre, move by pixels in steps, release.
    bool Drag(std::string_view path, const Vector2& pixels, int steps = 4);
    void ClickAt(const Vector2& screenPoint);

    void Step(int frames = 1, float dt = 1.0f / 60.0f);

private:
    Runtime& m_runtime;
    UiCamera& m_camera;
};

}  // namespace engine::ui
