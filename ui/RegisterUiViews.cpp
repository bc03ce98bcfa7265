/*
 * Registers the UI view components, together with the toolkit, rendering and camera components,
 * under the names used to look them up.
 */
#include "ui/RegisterUiViews.h"

#include "core/camera/GameCamera.h"
#include "engine/Rendering.h"
#include "engine/Resources.h"
#include "engine/ui/Register.h"
#include "ui/Buttons.h"
#include "ui/ColorSchemes.h"
#include "ui/Dialogs.h"
#include "ui/DisplayManager.h"
#include "ui/LoaderScreen.h"
#include "ui/LocalizedLabel.h"
#include "ui/UiViews.h"

namespace game {

// Each class is registered under a string equal to its class name. The string is separate from the
// type, so renaming a class in C++ leaves the registered name unchanged, while editing the string
// changes what lookups must ask for.
void RegisterUiViewComponents() {
    using engine::ComponentRegistry;
    engine::ui::RegisterUiComponents();
    engine::RegisterRenderingComponents();
    RegisterGameCameraComponents();
    // Base views are registered next to the classes built on them, because each entry covers
    // exactly one type: a new derived view needs its own line here.
    ComponentRegistry::Register<UiBaseWidgetView>("UiBaseWidgetView");
    ComponentRegistry::Register<UiBasePanelView>("UiBasePanelView");
    ComponentRegistry::Register<UiBaseDialogView>("UiBaseDialogView");
    ComponentRegistry::Register<UiBaseScreenView>("UiBaseScreenView");
    ComponentRegistry::Register<UiButtonController>("UiButtonController");
    ComponentRegistry::Register<StateButtonController>("StateButtonController");
    ComponentRegistry::Register<UiLongTapButtonController>("UiLongTapButtonController");
    ComponentRegistry::Register<UiSliderButton>("UiSliderButton");
    ComponentRegistry::Register<UiToggleButton>("UiToggleButton");
    ComponentRegistry::Register<UiProgressBarController>("UiProgressBarController");
    ComponentRegistry::Register<LoaderScreen>("LoaderScreen");
    ComponentRegistry::Register<UiWarningDialogView>("UiWarningDialogView");
    ComponentRegistry::Register<UiConfirmDialogView>("UiConfirmDialogView");
    ComponentRegistry::Register<UiColorSchemeSetter>("UiColorSchemeSetter");
    ComponentRegistry::Register<UiMaterialColorSchemeSetter>("UiMaterialColorSchemeSetter");
    ComponentRegistry::Register<UiCameraController>("UiCameraController");
    ComponentRegistry::Register<UiLocalizedLabel>("UiLocalizedLabel");
}

}  // namespace game
