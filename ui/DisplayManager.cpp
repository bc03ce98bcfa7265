/*
 * Builds the two-dimensional UI and routes requests to whatever screen is current. DisplayManager
 * creates the root and its camera, then passes screen, panel and dialog calls to UiScreenManager,
 * which hands panels and dialogs on to the current screen. Screens, loader and cameras are held
 * through handles that are checked on use, so calls made when one is absent do nothing or return a
 * neutral value. Init has to come first, because it registers the service and creates the screen
 * manager the other calls depend on.
 */
#include "ui/DisplayManager.h"

#include <cmath>

#include "core/data/AssetManager.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/Runtime.h"
#include "engine/ui/Panel.h"
#include "engine/ui/UiCamera.h"
#include "engine/ui/UiRoot.h"
#include "ui/LoaderScreen.h"

namespace game {

namespace {
constexpr const char* kFirstScreen = "EmptyScreenView";
constexpr const char* kLoaderPanel = "Loader";
}  // namespace

// --- UiCameraController ---

void UiCameraController::OnInit() {
    if (DisplayManager* display = DisplayManager::Instance()) {
        display->SetCurrentUiCamera(this);
    }
}

// --- UiScreenManager ---

void UiScreenManager::Init() {
    m_root.Reset(GetComponent<engine::ui::UiRoot>());
    ApplyUiRootHeight();
}

// Keeps at least 1920 units of width on screens of 16:9 or narrower by making the root taller.
// 1500x1000 has aspect 1.5 and gives 1920 / 1.5 = 1280; 2000x1000 has aspect 2 and stays at 1080.
// Both branches meet at 16:9, where 1920 / aspect is 1080 as well.
int UiScreenManager::UiRootHeightFor(int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0) {
        return 1080;  // No screen yet: an aspect of 0 or infinity gives no height.
    }
    const float aspect = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
    if (aspect > 1.7777778f) {
        return 1080;
    }
    return static_cast<int>(std::ceil(1920.0f / aspect));
}

void UiScreenManager::ApplyUiRootHeight() {
    if (!m_root) {
        return;
    }
    const engine::IntVector2 screen = m_root->ScreenSize();
    // Without a known screen size the roots keep the height they have, rather than taking the
    // fallback of UiRootHeightFor.
    if (screen.x <= 0 || screen.y <= 0) {
        return;
    }
    const int height = UiRootHeightFor(screen.x, screen.y);
    // The size is read from this manager's root but applied to all roots of the runtime, so they
    // share one scale.
    for (engine::ui::UiRoot* root : engine::ui::UiRoot::All(GetRuntime())) {
        root->SetManualHeight(height);
    }
}

UiBaseScreenView* UiScreenManager::OpenScreen(std::string_view name) {
    engine::SceneObject* object = AssetManager::AddUiChild(&GetTransform(), name);
    if (object == nullptr) {
        return nullptr;
    }
    UiBaseScreenView* screen = object->GetComponent<UiBaseScreenView>();
    if (screen == nullptr) {
        engine::Log::Error(std::string(name) + " has no view of the requested kind");
        // The object was already added under the root, so it has to be removed again when it
        // carries no screen view.
        GetRuntime().Destroy(object);
        return nullptr;
    }
    if (UiBaseScreenView* previous = m_currentScreen.Get()) {
        previous->Close();
    }
    engine::Handle<UiBaseScreenView> handle(screen);
    // Recorded before Init, so code that runs during the screen's Init already sees it as the
    // current one.
    m_currentScreen = handle;
    screen->Init();
    // Read through the local handle because Init may run arbitrary screen code: a screen destroyed
    // meanwhile gives nullptr, and one replaced meanwhile is still the one returned.
    return handle.Get();
}

void UiScreenManager::ShowScreen() {
    if (UiBaseScreenView* screen = CurrentScreen()) {
        screen->Show();
    } else {
        engine::Log::Warning(kMissingShowScreen);
    }
}

void UiScreenManager::HideScreen() {
    if (UiBaseScreenView* screen = CurrentScreen()) {
        screen->Hide();
    } else {
        engine::Log::Warning(kMissingHideScreen);
    }
}

UiBasePanelView* UiScreenManager::OpenPanel(std::string_view name, const ViewParameters* params) {
    UiBaseScreenView* screen = CurrentScreen();
    if (screen == nullptr) {
        engine::Log::Error("No current ScreenView to open panel " + std::string(name));
        return nullptr;
    }
    return screen->OpenPanel(name, params);
}

// Unlike OpenPanel, this returns nullptr without logging when there is no current screen.
UiBaseDialogView* UiScreenManager::OpenDialog(std::string_view name, const ViewParameters* params) {
    UiBaseScreenView* screen = CurrentScreen();
    return screen != nullptr ? screen->OpenDialog(name, params) : nullptr;
}

void UiScreenManager::UpdateView(float dt) {
    if (UiBaseScreenView* screen = CurrentScreen()) {
        screen->UpdateView(dt);
    }
}

// 1 leaves sizes unscaled while no root is available.
float UiScreenManager::PixelSizeAdjustment() const {
    return m_root ? m_root->PixelSizeAdjustment() : 1.0f;
}

// --- DisplayManager ---

void DisplayManager::Init() {
    engine::ServiceRegistry& services = GetRuntime().Services();
    if (services.Find<DisplayManager>() != nullptr) {
        engine::Log::Error("Attempt of creating second Display Manager");
        GetRuntime().Destroy(&Object());
        return;
    }
    // Registered before the UI is built, since UiCameraController::OnInit finds the manager
    // through Instance() and would otherwise not record its camera.
    services.Register(*this);
    CameraControllerBase::SetRegistry(this);
    engine::ui::UiRoot* root = CreateUiRoot();
    UiScreenManager* screens = root->Object().AddComponent<UiScreenManager>();
    m_screenManager.Reset(screens);
    // Finds the root and sets its height before the first screen is opened on it.
    screens->Init();
    screens->OpenScreen(kFirstScreen);
}

engine::ui::UiRoot* DisplayManager::CreateUiRoot() {
    engine::SceneObject* rootObject = AssetManager::CreateChildObject("UiRoot", &GetTransform());
    auto* root = rootObject->AddComponent<engine::ui::UiRoot>();
    rootObject->AddComponent<engine::ui::Panel>();
    rootObject->SetLayer(kUiLayer);
    // A starting value; UiScreenManager::Init replaces it with one derived from the aspect once
    // the screen size is known.
    root->SetManualHeight(kManualHeight);

    engine::SceneObject* cameraObject =
        AssetManager::CreateChildObject("UiCamera", &rootObject->GetTransform());
    cameraObject->SetLayer(kUiLayer);
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 1.0f;
    // A negative near plane is possible with an orthographic camera; it lets widgets up to 10
    // units on either side of the camera be drawn.
    camera->nearClipPlane = -10.0f;
    camera->farClipPlane = 10.0f;
    camera->depth = 2.0f;
    camera->renderingPath = engine::RenderingPath::Forward;
    // Drawn over the world cameras, which leave the UI layer out.
    camera->clearFlags = engine::CameraClearFlags::DepthOnly;
    // The mask has one bit per layer: 1 << 5 is 32, so this camera draws the UI layer alone.
    camera->cullingMask = 1 << kUiLayer;
    camera->allowHDR = false;
    camera->allowMSAA = false;
    cameraObject->AddComponent<engine::ui::UiCamera>();
    cameraObject->AddComponent<UiCameraController>();
    return root;
}

void DisplayManager::UpdateView(float dt) {
    if (UiScreenManager* screens = ScreenManager()) {
        screens->UpdateView(dt);
    }
}

UiBaseScreenView* DisplayManager::OpenScreen(std::string_view name) {
    UiScreenManager* screens = ScreenManager();
    return screens != nullptr ? screens->OpenScreen(name) : nullptr;
}

UiBaseScreenView* DisplayManager::CurrentScreen() const {
    UiScreenManager* screens = ScreenManager();
    return screens != nullptr ? screens->CurrentScreen() : nullptr;
}

void DisplayManager::ShowScreen() {
    if (UiScreenManager* screens = ScreenManager()) {
        screens->ShowScreen();
    }
}

void DisplayManager::HideScreen() {
    if (UiScreenManager* screens = ScreenManager()) {
        screens->HideScreen();
    }
}

UiBasePanelView* DisplayManager::OpenPanel(std::string_view name, const ViewParameters* params) {
    UiScreenManager* screens = ScreenManager();
    return screens != nullptr ? screens->OpenPanel(name, params) : nullptr;
}

UiBaseDialogView* DisplayManager::OpenDialog(std::string_view name, const ViewParameters* params) {
    UiScreenManager* screens = ScreenManager();
    return screens != nullptr ? screens->OpenDialog(name, params) : nullptr;
}

// Reuses the loader while its handle resolves; otherwise opens the panel on the current screen.
// The loader is looked up again afterwards because opening can fail, or give a panel that is not a
// LoaderScreen, and then the button step is skipped.
void DisplayManager::ShowLoader(bool showButtons) {
    if (LoaderScreen* loader = Loader()) {
        loader->ShowScreen();
    } else {
        m_loader.Reset(dynamic_cast<LoaderScreen*>(OpenPanel(kLoaderPanel)));
    }
    if (LoaderScreen* loader = Loader()) {
        if (showButtons) {
            loader->ShowButtons();
        } else {
            loader->HideButtons();
        }
    }
}

void DisplayManager::HideLoader() {
    if (LoaderScreen* loader = Loader()) {
        loader->HideScreen();
    }
}

// Progress never opens a loader: before ShowLoader has made one, the value is dropped.
void DisplayManager::SetLoaderProgress(float progress) {
    if (LoaderScreen* loader = Loader()) {
        loader->SetProgress(progress);
    }
}

void DisplayManager::SetLoaderProgress(float progress, const std::string& captionKey) {
    if (LoaderScreen* loader = Loader()) {
        loader->SetProgressWithCaption(progress, captionKey);
    }
}

// Switches the previous camera off but does not switch the new one on; that is left to
// EnableGameCamera. Passing nullptr turns the current camera off and clears the record. The early
// return matters because the same camera would otherwise be disabled as its own predecessor.
void DisplayManager::SetCurrentGameCamera(CameraControllerBase* controller) {
    if (m_currentGameCamera.SameAs(controller) && m_currentGameCamera) {
        return;
    }
    if (CameraControllerBase* previous = CurrentGameCamera()) {
        previous->DisableCamera();
    }
    m_currentGameCamera.Reset(controller);
}

void DisplayManager::SetCurrentUiCamera(UiCameraController* controller) {
    // Registering the recorded camera again keeps it on.
    if (m_currentUiCamera.SameAs(controller) && m_currentUiCamera) {
        return;
    }
    if (UiCameraController* previous = CurrentUiCamera()) {
        previous->DisableCamera();
    }
    m_currentUiCamera.Reset(controller);
}

void DisplayManager::EnableGameCamera() {
    if (CameraControllerBase* camera = CurrentGameCamera()) {
        camera->EnableCamera();
    }
}

void DisplayManager::DisableGameCamera() {
    if (CameraControllerBase* camera = CurrentGameCamera()) {
        camera->DisableCamera();
    }
}

float DisplayManager::PixelSizeAdjustment() const {
    UiScreenManager* screens = ScreenManager();
    return screens != nullptr ? screens->PixelSizeAdjustment() : 1.0f;
}

// Before a root exists the ratio is computed from the default height: 540 pixels give 1080 / 540 =
// 2. The lower bound of 2 avoids dividing by zero, so a height of 0 gives 540.
float DisplayManager::PixelSizeAdjustmentForHeight(int screenHeight) const {
    UiScreenManager* screens = ScreenManager();
    if (screens == nullptr || screens->Root() == nullptr) {
        return static_cast<float>(kManualHeight) / static_cast<float>(std::max(2, screenHeight));
    }
    return screens->Root()->PixelSizeAdjustmentForHeight(screenHeight);
}

}  // namespace game
