#pragma once

#include "engine/Tween.h"

namespace engine::ui {

class Panel;
class Sprite;
class Widget;

// Tweens of UI properties, each linked to its widget or panel.
class UiTweens {
public:
    static Tweener<float>& Alpha(Widget& widget, float end, float duration);
    static Tweener<float>& Alpha(Panel& panel, float end, float duration);
    static Tweener<Color>& Colour(Widget& widget, Color end, float duration);
    // Width and height, rounded to whole units as they go.
    static Tweener<Vector2>& Size(Widget& widget, IntVector2 end, float duration);
    static Tweener<float>& Fill(Sprite& sprite, float end, float duration);
};

}  // namespace engine::ui
