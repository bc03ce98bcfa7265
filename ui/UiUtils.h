#pragma once

#include <string>
#include <string_view>

#include "core/util/MathUtils.h"

namespace engine::ui {
class Sprite;
}

namespace game {

// The UI's helpers: the shared math helpers plus sprite sizing and sprite-data lookups.
class UiUtils : public MathUtils {
public:
    // Native size, then the given height with the aspect kept; a width above maxWidth (when
    // maxWidth > 0) shrinks both to fit.
    static void ResizeSprite(engine::ui::Sprite& sprite, int height, int maxWidth);
    // Puts the image of a sprite-data key on the sprite; an empty or unknown key is logged and
    // leaves the sprite as it is.
    static void SetSpriteByKey(engine::ui::Sprite* sprite, std::string_view key);
    // The key's sprite name; empty (logged) for an unknown key.
    static std::string GetSpriteName(std::string_view key);
};

}  // namespace game
