/*
 * Gathers the widget component types declared across several headers and enters each one in the
 * engine's component registry under a string name. All the work is one flat run of calls that
 * neither branches nor keeps state here.
 */
#include "ui/WidgetComponents.h"

#include "core/flow/SceneMarkers.h"
#include "core/util/Splines.h"
#include "engine/Resources.h"
#include "ui/Choosers.h"
#include "ui/CommonWidgets.h"
#include "ui/CommonWidgetsLists.h"
#include "ui/EndlessScrollList.h"
#include "ui/RecyclingScrollListView.h"
#include "ui/SlideScreens.h"

namespace game {

// Nothing in this list registers itself: a new widget type needs its header included above and a
// line of its own here. Naming each class in a call also makes this code refer to it directly, so
// registration does not hang on static initialisers that a linker may drop from a static library.
void RegisterWidgetComponents() {
    using engine::ComponentRegistry;
    // Each string repeats its class name by hand. Renaming a class therefore leaves the registered
    // name as it was, and lookups by the old name keep working until the string is changed too.
    ComponentRegistry::Register<SplineInterpolator>("SplineInterpolator");
    ComponentRegistry::Register<SplineController>("SplineController");
    ComponentRegistry::Register<GroundMarker>("GroundMarker");
    ComponentRegistry::Register<SceneMarker>("SceneMarker");
    ComponentRegistry::Register<CameraDepthTextureEnabler>("CameraDepthTextureEnabler");
    ComponentRegistry::Register<EndlessScrollListWrapper>("EndlessScrollListWrapper");
    ComponentRegistry::Register<UIbaseTooltip>("UIbaseTooltip");
    ComponentRegistry::Register<UILongTap>("UILongTap");
    ComponentRegistry::Register<UiWidgetsArrangement>("UiWidgetsArrangement");
    ComponentRegistry::Register<UiCircleArrangement>("UiCircleArrangement");
    ComponentRegistry::Register<UiIconButtonView>("UiIconButtonView");
    ComponentRegistry::Register<UiWideScreenInset>("UiWideScreenInset");
    ComponentRegistry::Register<UiSpritePixelPerfectOnStart>("UiSpritePixelPerfectOnStart");
    ComponentRegistry::Register<UiTipLabel>("UiTipLabel");
    ComponentRegistry::Register<UiVersionLabel>("UiVersionLabel");
    ComponentRegistry::Register<UiLevelSlider>("UiLevelSlider");
    ComponentRegistry::Register<FpsCounter>("FpsCounter");
    ComponentRegistry::Register<UiDataPrivacyButton>("UiDataPrivacyButton");
    ComponentRegistry::Register<UiSlidePageSelector>("UiSlidePageSelector");
    ComponentRegistry::Register<UiSelectableList>("UiSelectableList");
    ComponentRegistry::Register<UiSelectableListItem>("UiSelectableListItem");
    ComponentRegistry::Register<AxisSliderSpriteControl>("AxisSliderSpriteControl");
    ComponentRegistry::Register<AxisSlideController>("AxisSlideController");
    ComponentRegistry::Register<UiListItemScreenView>("UiListItemScreenView");
    ComponentRegistry::Register<UiSlideScreenView>("UiSlideScreenView");
    ComponentRegistry::Register<RecyclingScrollListView>("RecyclingScrollListView");
    ComponentRegistry::Register<ChooseWidgetController>("ChooseWidgetController");
}

}  // namespace game
