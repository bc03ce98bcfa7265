/*
 * Pairs the UI component classes with the names under which the component registry knows them.
 */
#include "engine/ui/Register.h"

#include "engine/Resources.h"
#include "engine/ui/Atlas.h"
#include "engine/ui/Events.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"
#include "engine/ui/RecyclingScrollList.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiCamera.h"
#include "engine/ui/UiRoot.h"

namespace engine::ui {

// The string is the key, not the class name: Panel is registered as "UiPanel" and Grid as
// "UiGrid", while UiRoot and UiCamera already carry the prefix in their class names. Widget has no
// include of its own above; its header arrives through Label.h, so removing that include affects
// more than the label.
void RegisterUiComponents() {
    ComponentRegistry::Register<UiRoot>("UiRoot");
    ComponentRegistry::Register<Panel>("UiPanel");
    ComponentRegistry::Register<Widget>("UiWidget");
    ComponentRegistry::Register<Sprite>("UiSprite");
    ComponentRegistry::Register<Label>("UiLabel");
    ComponentRegistry::Register<Atlas>("UiAtlas");
    ComponentRegistry::Register<UiCamera>("UiCamera");
    ComponentRegistry::Register<EventListener>("UiEventListener");
    ComponentRegistry::Register<Grid>("UiGrid");
    ComponentRegistry::Register<Table>("UiTable");
    ComponentRegistry::Register<ScrollView>("UiScrollView");
    ComponentRegistry::Register<DragScrollView>("UiDragScrollView");
    ComponentRegistry::Register<ScrollBar>("UiScrollBar");
    ComponentRegistry::Register<CenterOnChild>("UiCenterOnChild");
    ComponentRegistry::Register<RecyclingScrollList>("UiRecyclingScrollList");
}

}  // namespace engine::ui
