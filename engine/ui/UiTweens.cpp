/*
 * Builds tweens over a widget's, panel's or sprite's properties from a getter and a setter lambda.
 * Each tween takes its runtime from the component it drives and is linked to that component before
 * the caller receives the reference. The lambdas hold raw pointers, so the link is the only thing
 * here that tells a tween which component it belongs to.
 */
#include "engine/ui/UiTweens.h"

#include <cmath>

#include "engine/ui/Panel.h"
#include "engine/ui/Sprite.h"

namespace engine::ui {

namespace {

// Hands back the tweener it was given, so a factory call can be wrapped in place and the caller
// can still chain on the result.
template <class T>
Tweener<T>& Linked(Tweener<T>& tweener, const Component& target) {
    tweener.SetLink(target);
    return tweener;
}

// Widgets and panels share the alpha accessors.
template <class T>
Tweener<float>& AlphaOf(T& target, float end, float duration) {
    T* raw = &target;
    return Linked(Tweens::Float(
                      target.GetRuntime(), [raw] { return raw->Alpha(); },
                      [raw](const float& value) { raw->SetAlpha(value); }, end, duration),
                  target);
}

}  // namespace

// Widget::SetAlpha clamps to 0..1, so with an end of 1.5 the widget stays fully opaque once the
// value passes 1.
Tweener<float>& UiTweens::Alpha(Widget& widget, float end, float duration) {
    return AlphaOf(widget, end, duration);
}

Tweener<float>& UiTweens::Alpha(Panel& panel, float end, float duration) {
    return AlphaOf(panel, end, duration);
}

// Writes the whole colour, alpha included, so it competes with an Alpha tween running on the same
// widget.
Tweener<Color>& UiTweens::Colour(Widget& widget, Color end, float duration) {
    Widget* target = &widget;
    return Linked(Tweens::Colour(
                      widget.GetRuntime(), [target] { return target->GetColor(); },
                      [target](const Color& value) { target->SetColor(value); }, end, duration),
                  widget);
}

Tweener<Vector2>& UiTweens::Size(Widget& widget, IntVector2 end, float duration) {
    Widget* target = &widget;
    return Linked(Tweens::Vector(
                      widget.GetRuntime(),
                      [target] {
                          return Vector2(static_cast<float>(target->Width()),
                                         static_cast<float>(target->Height()));
                      },
                      [target](const Vector2& value) {
                          // Steps that round to the current size, such as 100.1 and 100.4 at width
                          // 100, raise no OnDimensionsChanged.
                          target->SetSize(static_cast<int>(std::nearbyint(value.x)),
                                          static_cast<int>(std::nearbyint(value.y)));
                      },
                      Vector2(static_cast<float>(end.x), static_cast<float>(end.y)), duration),
                  widget);
}

Tweener<float>& UiTweens::Fill(Sprite& sprite, float end, float duration) {
    Sprite* target = &sprite;
    return Linked(
        Tweens::Float(
            sprite.GetRuntime(), [target] { return target->FillAmount(); },
            [target](const float& value) { target->SetFillAmount(value); }, end, duration),
        sprite);
}

}  // namespace engine::ui
