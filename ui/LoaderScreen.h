#pragma once

#include <string>

#include "engine/Handle.h"
#include "engine/Tween.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Widget.h"
#include "ui/Buttons.h"
#include "ui/UiViews.h"

namespace game {

class UiBaseDialogView;

// A progress bar with an optional caption.
//
// Fields: "fillSprite", "progressBarLabel": paths.
class UiProgressBarController : public UiBaseWidgetView {
public:
    // At once when duration <= 0, otherwise a 1 s tween that replaces a running one.
    void SetFillAmount(float value, float duration);
    void SetProgressWithCaption(float value, const std::string& text, float duration,
                                bool textIsFinal);
    void HideLabel();

    engine::ui::Sprite* FillSprite() const { return m_fillSprite.Get(*this); }
    engine::ui::Label* ProgressBarLabel() const { return m_label.Get(*this); }

    void ReadFields(const engine::Json& fields) override;

protected:
    void OnInit() override;

private:
    ViewRef<engine::ui::Sprite> m_fillSprite;
    ViewRef<engine::ui::Label> m_label;
    engine::Handle<engine::Tween> m_twinnerCore;
};

// What the loader's intro buttons ask of the game flow and the settings. The host sets it (a
// component or another trackable object); without it the buttons do nothing.
class ILoaderIntroFlow {
public:
    virtual ~ILoaderIntroFlow() = default;
    // True once, for the first button choice of the intro.
    virtual bool TryChooseIntroAction() = 0;
    virtual void ContinueGame() = 0;
    virtual void StartNewGame() = 0;
    // Resets the graphics part of the current settings to its defaults and stores them.
    virtual void ResetGraphicsSettings() = 0;
};

// The panel shown while the game starts and scenes load.
//
// Fields: "loadingBar", "loaderContent", "resetSettingsButton", "startNewGameButton": paths.
class LoaderScreen : public UiBasePanelView, public IUiButtonListener {
public:
    static constexpr int kDialogDepth = 5002;

    // The intro flow of the current runtime.
    static void SetIntroFlow(ILoaderIntroFlow* flow);
    static ILoaderIntroFlow* IntroFlow();

    // Cancels a running fade and shows the loader fully with an empty bar.
    void ShowScreen();
    // Hides the bar and fades the loader out over 1 s after 0.5 s, then hides the panel.
    void HideScreen();
    void ShowButtons();
    void HideButtons();
    void SetProgress(float progress);
    void SetProgressWithCaption(float progress, const std::string& captionKey);

    void OnButtonClicked(UiButtonController& button) override;
    void OnButtonPressed(UiButtonController& button, bool pressed) override;

    UiProgressBarController* LoadingBar() const { return m_loadingBar.Get(*this); }
    engine::SceneObject* LoaderContent() const { return m_loaderContent.Get(*this); }
    UiButtonController* ResetSettingsButton() const { return m_resetSettingsButton.Get(*this); }
    UiButtonController* StartNewGameButton() const { return m_startNewGameButton.Get(*this); }
    bool IsFading() const { return static_cast<bool>(m_hideTweener); }

    void ReadFields(const engine::Json& fields) override;

protected:
    void OnInit(const ViewParameters* params) override;

private:
    void ResetSettings();
    void StartNewGame();
    // Opens an intro dialog; any end but a confirm continues the game.
    void OpenIntroDialog(const char* name, const char* text);
    void KillFade();

    ViewRef<UiProgressBarController> m_loadingBar;
    ViewRef<engine::SceneObject> m_loaderContent;
    ViewRef<UiButtonController> m_resetSettingsButton;
    ViewRef<UiButtonController> m_startNewGameButton;
    engine::Handle<engine::ui::Widget> m_rootWidget;
    engine::Handle<engine::Tween> m_hideTweener;
};

}  // namespace game
