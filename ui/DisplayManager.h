#pragma once

#include <string_view>

#include "core/camera/GameCamera.h"
#include "core/events/EventMessages.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Services.h"
#include "ui/UiViews.h"

namespace engine::ui {
class UiRoot;
}

namespace game {

class LoaderScreen;

// The camera controller of the UI camera; registers itself with the display manager.
class UiCameraController : public CameraControllerBase {
protected:
    void OnInit() override;
};

// Keeps the one current screen on the "UiRoot" object and opens panels and dialogs on it.
class UiScreenManager : public engine::Component {
public:
    static constexpr const char* kMissingShowScreen = "No current ScreenView to show!";
    static constexpr const char* kMissingHideScreen = "No current ScreenView to hide!";

    void Init();
    // The new screen is built first, then the old one closes; when the name gives no screen
    // the old one stays current and nothing is returned.
    UiBaseScreenView* OpenScreen(std::string_view name);
    UiBaseScreenView* CurrentScreen() const { return m_currentScreen.Get(); }
    void ShowScreen();
    void HideScreen();
    UiBasePanelView* OpenPanel(std::string_view name, const ViewParameters* params = nullptr);
    UiBaseDialogView* OpenDialog(std::string_view name, const ViewParameters* params = nullptr);
    void UpdateView(float dt);
    float PixelSizeAdjustment() const;
    // Sets the manual height of every UI root from the screen's aspect.
    void ApplyUiRootHeight();
    // 1080 for screens wider than 16:9, else ceil(1920 / aspect).
    static int UiRootHeightFor(int screenWidth, int screenHeight);

    engine::ui::UiRoot* Root() const { return m_root.Get(); }

private:
    engine::Handle<engine::ui::UiRoot> m_root;
    engine::Handle<UiBaseScreenView> m_currentScreen;
};

// The single owner of everything drawn in two dimensions: the UI root and camera, the current
// screen, the loader and the current game and UI cameras.
class DisplayManager : public engine::Component, public IGameCameraRegistry {
public:
    static constexpr int kUiLayer = 5;
    static constexpr int kManualHeight = 1080;

    // The display manager of the current runtime.
    static DisplayManager* Instance() { return engine::CurrentService<DisplayManager>(); }

    // Builds the UI and opens "EmptyScreenView"; a second manager destroys its own object.
    void Init();
    void UpdateView(float dt);

    UiBaseScreenView* OpenScreen(std::string_view name);
    UiBaseScreenView* CurrentScreen() const;
    void ShowScreen();
    void HideScreen();
    // nullptr (logged) without a current screen or when the name gives no panel.
    UiBasePanelView* OpenPanel(std::string_view name, const ViewParameters* params = nullptr);
    UiBaseDialogView* OpenDialog(std::string_view name, const ViewParameters* params = nullptr);

    void ShowLoader(bool showButtons);
    void HideLoader();
    void SetLoaderProgress(float progress);
    void SetLoaderProgress(float progress, const std::string& captionKey);
    LoaderScreen* Loader() const { return m_loader.Get(); }

    void SetCurrentGameCamera(CameraControllerBase* controller) override;
    void SetCurrentUiCamera(UiCameraController* controller);
    void EnableGameCamera();
    void DisableGameCamera();
    CameraControllerBase* CurrentGameCamera() const override { return m_currentGameCamera.Get(); }
    UiCameraController* CurrentUiCamera() const { return m_currentUiCamera.Get(); }

    float PixelSizeAdjustment() const;
    float PixelSizeAdjustmentForHeight(int screenHeight) const;

    UiScreenManager* ScreenManager() const { return m_screenManager.Get(); }

private:
    engine::ui::UiRoot* CreateUiRoot();

    engine::Handle<UiScreenManager> m_screenManager;
    engine::Handle<LoaderScreen> m_loader;
    engine::Handle<CameraControllerBase> m_currentGameCamera;
    engine::Handle<UiCameraController> m_currentUiCamera;
};

}  // namespace game
