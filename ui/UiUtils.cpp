/*
 * Fits sprites to a wanted height and turns sprite-data keys into an atlas and a sprite name
 * through the sprite-data manager.
 */
#include "ui/UiUtils.h"

#include "engine/Log.h"
#include "engine/ui/Sprite.h"
#include "ui/SpritesData.h"

namespace game {

// The height is reached first and the width limit applied after, so the final height can be lower
// than asked. A native 200 by 100 with height 50 becomes 100 by 50; maxWidth 80 then divides by
// 1.25, giving 80 by 40.
void UiUtils::ResizeSprite(engine::ui::Sprite& sprite, int height, int maxWidth) {
    sprite.MakePixelPerfect();
    const int w = sprite.Width();
    const int h = sprite.Height();
    // Keeps the native size, as the scale below would divide by zero.
    if (h <= 0) {
        return;
    }
    sprite.SetSize(static_cast<int>(static_cast<float>(height) / static_cast<float>(h) *
                                    static_cast<float>(w)),
                   height);
    if (maxWidth > 0 && sprite.Width() > maxWidth) {
        const float w2 = static_cast<float>(sprite.Width());
        const float h2 = static_cast<float>(sprite.Height());
        sprite.SetSize(maxWidth, static_cast<int>(h2 / (w2 / static_cast<float>(maxWidth))));
    }
}

void UiUtils::SetSpriteByKey(engine::ui::Sprite* sprite, std::string_view key) {
    if (key.empty()) {
        engine::Log::Error("spriteDataKey is Null");
        return;
    }
    const SpritesDataManager& manager = SpritesDataManager::Instance();
    const SpriteData* data = manager.Find(key);
    if (data == nullptr) {
        engine::Log::Error("SpriteData key NOT FOUND " + std::string(key));
        return;
    }
    // Tested after the key, so that a bad key is logged even without a sprite.
    if (sprite == nullptr) {
        return;
    }
    sprite->SetAtlas(manager.GetAtlas(data->AtlasName()));
    sprite->SetSpriteName(data->SpriteName());
}

std::string UiUtils::GetSpriteName(std::string_view key) {
    const SpriteData* data = SpritesDataManager::Instance().Find(key);
    if (data == nullptr) {
        engine::Log::Error("SpriteData key NOT FOUND " + std::string(key));
        return {};
    }
    return data->SpriteName();
}

}  // namespace game
