#pragma once

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Signal.h"

namespace engine::ui {

// Implemented by components that take pointer input. The UI camera sends the events to every
// enabled one on the object whose widget was hit.
class PointerTarget {
public:
    virtual ~PointerTarget() = default;
    virtual void OnPointerPress(bool pressed) { (void)pressed; }
    // A press and release on the same object without a drag in between.
    virtual void OnPointerClick() {}
    virtual void OnPointerDragStart() {}
    // The pointer's movement since the last drag event, in screen pixels.
    virtual void OnPointerDrag(const Vector2& delta) { (void)delta; }
    virtual void OnPointerDragEnd() {}
    // Where the pointer is, in screen pixels: sent before a press and before every drag.
    virtual void OnPointerPosition(const Vector2& screenPoint) { (void)screenPoint; }
};

// Passes the pointer events of its object on to any number of handlers.
class EventListener : public Component, public PointerTarget {
public:
    // The listener of object, added when it has none.
    static EventListener& Get(SceneObject& object);

    Signal<SceneObject&> OnClick;
    Signal<SceneObject&, bool> OnPress;
    Signal<SceneObject&> OnDragStart;
    Signal<SceneObject&, const Vector2&> OnDrag;
    Signal<SceneObject&> OnDragEnd;

    void OnPointerPress(bool pressed) override { OnPress.Raise(Object(), pressed); }
    void OnPointerClick() override { OnClick.Raise(Object()); }
    void OnPointerDragStart() override { OnDragStart.Raise(Object()); }
    void OnPointerDrag(const Vector2& delta) override { OnDrag.Raise(Object(), delta); }
    void OnPointerDragEnd() override { OnDragEnd.Raise(Object()); }
};

inline EventListener& EventListener::Get(SceneObject& object) {
    if (EventListener* listener = object.GetComponent<EventListener>()) {
        return *listener;
    }
    return *object.AddComponent<EventListener>();
}

}  // namespace engine::ui
