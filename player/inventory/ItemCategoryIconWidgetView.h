#pragma once

#include "engine/Handle.h"
#include "ui/UiViews.h"

namespace engine::ui {
class Sprite;
}

namespace game {

class InventoryItem;

// Shows the category icon of an item, 40 high and at most 40 wide; hidden for an item whose
// template names no category icon.
class ItemCategoryIconWidgetView : public UiBaseWidgetView {
public:
    void SetCategoryIcon(engine::ui::Sprite* sprite);
    engine::ui::Sprite* CategoryIcon() const;
    void SetItem(const InventoryItem& item);

private:
    engine::Handle<engine::ui::Sprite> m_categoryIcon;
};

}  // namespace game
