#pragma once

#include <map>
#include <optional>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine::ui {

class UiRoot;
class Widget;

// The UI's input dispatcher: pointer presses, moves and releases at screen coordinates (pixels
// from the bottom-left corner) are hit-tested against the widgets of its UI root and sent to the
// pointer targets on the hit object. The top widget wins: highest panel depth, then highest
// widget depth, then the one drawn last. Inactive and disabled widgets, objects without an
// enabled pointer target, and points outside a widget's clip regions are never hit.
class UiCamera : public Component {
public:
    // The topmost widget under the screen point that takes pointer input, or nullptr.
    Widget* HitTest(const Vector2& screenPoint) const;

    void PointerDown(int pointer, const Vector2& screenPoint);
    void PointerMove(int pointer, const Vector2& screenPoint);
    void PointerUp(int pointer, const Vector2& screenPoint);

    // Pixels a pressed pointer moves before a drag begins.
    float DragThreshold() const { return m_dragThreshold; }
    void SetDragThreshold(float pixels) { m_dragThreshold = Mathf::Max(0.0f, pixels); }

    // The root it serves: the nearest UiRoot above it.
    UiRoot* Root() const;

    // Fields: "dragThreshold".
    void ReadFields(const Json& fields) override;

protected:
    void OnDisable() override;

private:
    struct Press {
        Handle<SceneObject> target;
        Vector2 start;
        Vector2 last;
        bool dragging = false;
    };

    std::map<int, Press> m_presses;
    float m_dragThreshold = 5.0f;
};

}  // namespace engine::ui
