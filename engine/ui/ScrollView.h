#pragma once

#include <optional>

#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Signal.h"
#include "engine/ui/Events.h"

namespace engine::ui {

class Panel;
class ScrollBar;

enum class Movement { Horizontal, Vertical, Unrestricted };

// Scrolls the content of the clipping panel on its own object by dragging: the panel moves and
// its clip offset moves the other way, so the visible region stays put while the content
// slides. Released outside the content's bounds, it springs back inside.
class ScrollView : public Component, public PointerTarget {
public:
    Panel* GetPanel() const;

    Movement GetMovement() const { return m_movement; }
    void SetMovement(Movement movement) { m_movement = movement; }
    // When the content fits the view along an axis, that axis does not scroll.
    bool DisableDragIfFits() const { return m_disableDragIfFits; }
    void SetDisableDragIfFits(bool disable) { m_disableDragIfFits = disable; }
    float SpringStrength() const { return m_springStrength; }
    void SetSpringStrength(float strength) { m_springStrength = Mathf::Max(0.1f, strength); }

    // The bounds of every active widget below the panel, in the panel's own space.
    std::optional<Rect> ContentBounds() const;
    // The content movement that brings the content back inside the view (zero when inside).
    Vector2 ConstrainOffset() const;
    // Moves the content by delta UI units along the allowed axes.
    void MoveRelative(const Vector2& delta);
    // Brings the content inside the view, at once or by springing; false when already inside.
    bool RestrictWithinBounds(bool instant);

    // Springs the panel to a local position; raises OnSpringFinished on arrival.
    void SpringTo(const Vector3& localPosition);
    void StopSpring() { m_springing = false; }
    bool IsSpringing() const { return m_springing; }

    // 0..1 along each axis: 0 at the left or top of the content, 1 at the right or bottom.
    Vector2 DragAmount() const;
    void SetDragAmount(const Vector2& amount);

    void SetScrollBars(ScrollBar* horizontal, ScrollBar* vertical);
    // Shows the present drag amount on the scroll bars.
    void UpdateScrollBars();

    // Drag input, from its own object or from DragScrollView components on the content.
    void Press(bool pressed);
    void Drag(const Vector2& screenDelta);
    void EndDrag();
    bool IsPressed() const { return m_pressed; }

    Signal<> OnSpringFinished;
    Signal<> OnDragFinished;

    void OnPointerPress(bool pressed) override { Press(pressed); }
    void OnPointerDrag(const Vector2& delta) override { Drag(delta); }
    void OnPointerDragEnd() override { EndDrag(); }

    // Fields: "movement" ("Horizontal", "Vertical", "Unrestricted"), "disableDragIfFits",
    // "springStrength".
    void ReadFields(const Json& fields) override;

protected:
    void Update(float dt) override;

private:
    // Whether an axis (0 x, 1 y) may move now.
    bool AxisMoves(int axis, const std::optional<Rect>& bounds) const;

    Movement m_movement = Movement::Vertical;
    bool m_disableDragIfFits = true;
    float m_springStrength = 8.0f;
    bool m_pressed = false;
    bool m_springing = false;
    bool m_updatingBars = false;
    Vector3 m_springTarget;
    Handle<ScrollBar> m_horizontalBar;
    Handle<ScrollBar> m_verticalBar;
    Connection m_horizontalBarListener;
    Connection m_verticalBarListener;
};

// On content objects of a scroll view: drags that start on the object scroll the view.
class DragScrollView : public Component, public PointerTarget {
public:
    ScrollView* GetScrollView() const;
    void SetScrollView(ScrollView* view) { m_view.Reset(view); }

    void OnPointerPress(bool pressed) override;
    void OnPointerDrag(const Vector2& delta) override;
    void OnPointerDragEnd() override;

private:
    mutable Handle<ScrollView> m_view;
};

// A value from 0 to 1 set by pressing or dragging along its widget (a slider or a scroll
// view's bar).
class ScrollBar : public Component, public PointerTarget {
public:
    enum class Direction { Horizontal, Vertical };

    float Value() const { return m_value; }
    // Clamped into 0..1; raises OnChange when the value changes.
    void SetValue(float value);
    Direction GetDirection() const { return m_direction; }
    void SetDirection(Direction direction) { m_direction = direction; }

    Signal<> OnChange;

    void OnPointerPosition(const Vector2& screenPoint) override;

    // Fields: "value", "direction" ("Horizontal", "Vertical").
    void ReadFields(const Json& fields) override;

private:
    float m_value = 0.0f;
    Direction m_direction = Direction::Horizontal;
};

// On a scroll view's object: after a drag, springs the content so that the child nearest the
// view's centre is centred. The children are those of the first grid below the panel, else the
// panel's own children.
class CenterOnChild : public Component {
public:
    void Recenter();
    void CenterOn(Transform& child);
    // The child last centred, or nullptr.
    SceneObject* Centered() const { return m_centered.Get(); }

    // The index (among active children) of the child being centred.
    Signal<int> OnCenter;
    // Raised when the spring to the centred child arrives.
    Signal<> OnFinished;

private:
    Transform* Content() const;

    Handle<SceneObject> m_centered;
    bool m_centering = false;
    bool m_listening = false;
};

}  // namespace engine::ui
