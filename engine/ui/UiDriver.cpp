/*
 * Lets code operate a UI by object path: queries read component state directly, while input goes
 * through the camera's normal pointer calls. A path becomes a widget, then its centre in screen
 * pixels, then a pointer event, so hit-testing, clipping and drag thresholds apply as they do to
 * real input. A result of true therefore means that the widget was found, not that it received the
 * event; a widget on top of it would take the press.
 */
#include "engine/ui/UiDriver.h"

#include "engine/Runtime.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiCamera.h"
#include "engine/ui/UiRoot.h"

namespace engine::ui {

namespace {

// All input shares this one pointer, so a second Press first ends the one still held.
constexpr int kPointer = 0;

// Null both when the path finds nothing and when the object lacks the component; the queries below
// report either case as nullopt.
template <class T>
T* ComponentAt(const UiDriver& driver, std::string_view path) {
    SceneObject* object = driver.Find(path);
    return object != nullptr ? object->GetComponent<T>() : nullptr;
}

}  // namespace

UiDriver::UiDriver(Runtime& runtime, UiCamera& camera) : m_runtime(runtime), m_camera(camera) {}

SceneObject* UiDriver::Find(std::string_view path) const {
    const std::size_t slash = path.find('/');
    // "UiRoot/Screen/Button" looks up the object "UiRoot" and then "Screen/Button" beneath it.
    // Without a slash, the whole path is the object's name.
    SceneObject* root = m_runtime.FindObject(path.substr(0, slash), true);
    if (root == nullptr || slash == std::string_view::npos) {
        return root;
    }
    Transform* found = root->GetTransform().Find(path.substr(slash + 1));
    return found != nullptr && found->Object().IsAlive() ? &found->Object() : nullptr;
}

std::optional<std::string> UiDriver::Text(std::string_view path) const {
    const Label* label = ComponentAt<Label>(*this, path);
    return label != nullptr ? std::optional<std::string>(label->Text()) : std::nullopt;
}

bool UiDriver::IsActive(std::string_view path) const {
    const SceneObject* object = Find(path);
    return object != nullptr && object->ActiveInHierarchy();
}

std::optional<Color> UiDriver::ColorOf(std::string_view path) const {
    const Widget* widget = ComponentAt<Widget>(*this, path);
    return widget != nullptr ? std::optional<Color>(widget->GetColor()) : std::nullopt;
}

std::optional<float> UiDriver::Fill(std::string_view path) const {
    const Sprite* sprite = ComponentAt<Sprite>(*this, path);
    return sprite != nullptr ? std::optional<float>(sprite->FillAmount()) : std::nullopt;
}

std::optional<Vector3> UiDriver::Scale(std::string_view path) const {
    const SceneObject* object = Find(path);
    return object != nullptr ? std::optional<Vector3>(object->GetTransform().LocalScale())
                             : std::nullopt;
}

std::optional<Vector2> UiDriver::ScreenCentre(std::string_view path) const {
    const Widget* widget = ComponentAt<Widget>(*this, path);
    const UiRoot* root = m_camera.Root();
    if (widget == nullptr || root == nullptr) {
        return std::nullopt;
    }
    const auto corners = widget->RootCorners();
    // The midpoint of two opposite corners is the centre. The camera's own root converts it, so
    // the path should name a widget under that root.
    return root->UiToScreen((corners[0] + corners[2]) * 0.5f);
}

bool UiDriver::Click(std::string_view path) {
    // Release works out the centre again, so if the press handler moves the widget, the release
    // follows it.
    return Press(path) && Release(path);
}

bool UiDriver::Press(std::string_view path) {
    const std::optional<Vector2> centre = ScreenCentre(path);
    if (centre) {
        m_camera.PointerDown(kPointer, *centre);
    }
    return centre.has_value();
}

bool UiDriver::Release(std::string_view path) {
    const std::optional<Vector2> centre = ScreenCentre(path);
    if (centre) {
        m_camera.PointerUp(kPointer, *centre);
    }
    return centre.has_value();
}

bool UiDriver::Drag(std::string_view path, const Vector2& pixels, int steps) {
    // Taken once, since the widget itself may move along with the drag.
    const std::optional<Vector2> centre = ScreenCentre(path);
    if (!centre) {
        return false;
    }
    // With no steps the loop would send no move at all, and the release could count as a click.
    steps = Mathf::Max(1, steps);
    m_camera.PointerDown(kPointer, *centre);
    for (int i = 1; i <= steps; ++i) {
        // Pixels of (40, 0) in 4 steps put the pointer 10, 20, 30 and 40 pixels from the centre.
        // The drag begins at the first of these that reaches the camera's threshold.
        m_camera.PointerMove(
            kPointer, *centre + pixels * (static_cast<float>(i) / static_cast<float>(steps)));
    }
    m_camera.PointerUp(kPointer, *centre + pixels);
    return true;
}

void UiDriver::ClickAt(const Vector2& screenPoint) {
    m_camera.PointerDown(kPointer, screenPoint);
    m_camera.PointerUp(kPointer, screenPoint);
}

void UiDriver::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) {
        m_runtime.Step(dt);
    }
}

}  // namespace engine::ui
