/*
 * Shows an item's category icon by looking up the sprite key in its template, and hides the widget
 * when there is no key or no sprite to draw on.
 */
#include "player/inventory/ItemCategoryIconWidgetView.h"

#include "engine/ui/Sprite.h"
#include "player/inventory/InventoryItem.h"
#include "ui/UiUtils.h"

namespace game {

void ItemCategoryIconWidgetView::SetCategoryIcon(engine::ui::Sprite* sprite) {
    m_categoryIcon.Reset(sprite);
}

engine::ui::Sprite* ItemCategoryIconWidgetView::CategoryIcon() const {
    return m_categoryIcon.Get();
}

void ItemCategoryIconWidgetView::SetItem(const InventoryItem& item) {
    const std::string& key = item.Item().BaseProperties().CategoryIcon;
    engine::ui::Sprite* sprite = m_categoryIcon.Get();
    if (key.empty() || sprite == nullptr) {
        Hide();
        return;
    }
    // The image is set and sized before Show, so the previous item's icon is not revealed.
    UiUtils::SetSpriteByKey(sprite, key);
    UiUtils::ResizeSprite(*sprite, 40, 40);
    Show();
}

}  // namespace game
