/*
 * Drives the loading panel: a progress bar with an optional caption, a delayed fade-out, and two
 * intro buttons that act through an ILoaderIntroFlow. ShowScreen and HideScreen share
 * m_hideTweener, and both cancel a running fade before going on. Button clicks arrive in
 * OnButtonClicked, pass the flow's one-time check and end in a dialog whose answer starts a new
 * game or continues. The flow is kept per runtime, not per screen, and is looked up again each
 * time it is needed.
 */
#include "ui/LoaderScreen.h"

#include <memory>

#include "engine/Localization.h"
#include "engine/Services.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiTweens.h"
#include "engine/ui/Widget.h"
#include "ui/Dialogs.h"
#include "ui/DisplayManager.h"

namespace game {

namespace {
// The intro flow of a runtime.
struct LoaderIntroFlowSlot {
    // A handle, so a flow that has been destroyed reads as null instead of dangling.
    engine::Handle<ILoaderIntroFlow> flow;
};

void SetObjectActive(UiButtonController* button, bool active) {
    if (button != nullptr) {
        button->Object().SetActive(active);
    }
}
}  // namespace

// --- UiProgressBarController ---

void UiProgressBarController::ReadFields(const engine::Json& fields) {
    UiBaseWidgetView::ReadFields(fields);
    m_fillSprite.Read(fields, "fillSprite");
    m_label.Read(fields, "progressBarLabel");
}

// The bar starts empty, and its caption stays hidden until SetProgressWithCaption enables it.
void UiProgressBarController::OnInit() {
    if (engine::ui::Sprite* fill = FillSprite()) {
        fill->SetFillAmount(0.0f);
    }
    HideLabel();
}

void UiProgressBarController::SetFillAmount(float value, float duration) {
    if (!IsActive()) {
        Show();
    }
    // Must happen before either path below: a tween still running would go on writing its own fill
    // over the new value.
    if (engine::Tween* running = m_twinnerCore.Get()) {
        running->Kill(false);
    }
    engine::ui::Sprite* fill = FillSprite();
    if (fill == nullptr) {
        return;
    }
    // Values outside 0 to 1 are cut off, so 1.3 fills the bar and -0.2 empties it.
    const float target = engine::Mathf::Clamp01(value);
    if (duration <= 0.0f) {
        fill->SetFillAmount(target);
        return;
    }
    m_twinnerCore.Reset(&engine::ui::UiTweens::Fill(*fill, target, 1.0f));
}

void UiProgressBarController::SetProgressWithCaption(float value, const std::string& text,
                                                     float duration, bool textIsFinal) {
    SetFillAmount(value, duration);
    if (engine::ui::Label* label = ProgressBarLabel()) {
        label->SetEnabled(true);
        // Text marked final is shown as it is; otherwise it is a localisation key to look up.
        label->SetText(textIsFinal ? text : engine::Localization::Shared().Get(text));
    }
}

void UiProgressBarController::HideLabel() {
    if (engine::ui::Label* label = ProgressBarLabel()) {
        label->SetEnabled(false);
    }
}

// --- LoaderScreen ---

void LoaderScreen::SetIntroFlow(ILoaderIntroFlow* flow) {
    if (auto* slot = engine::CurrentOwnedService<LoaderIntroFlowSlot>()) {
        slot->flow.Reset(flow);
    }
}

ILoaderIntroFlow* LoaderScreen::IntroFlow() {
    const auto* slot = engine::CurrentService<LoaderIntroFlowSlot>();
    return slot != nullptr ? slot->flow.Get() : nullptr;
}

void LoaderScreen::ReadFields(const engine::Json& fields) {
    UiBasePanelView::ReadFields(fields);
    m_loadingBar.Read(fields, "loadingBar");
    m_loaderContent.Read(fields, "loaderContent");
    m_resetSettingsButton.Read(fields, "resetSettingsButton");
    m_startNewGameButton.Read(fields, "startNewGameButton");
}

// Passing this to the buttons makes the screen their listener, which is how clicks reach
// OnButtonClicked.
void LoaderScreen::OnInit(const ViewParameters* params) {
    (void)params;
    if (UiProgressBarController* bar = LoadingBar()) {
        bar->Init();
    }
    m_rootWidget.Reset(GetRootWidget());
    for (UiButtonController* button : {ResetSettingsButton(), StartNewGameButton()}) {
        if (button != nullptr) {
            button->Init(this);
        }
    }
}

// The tween is killed before the handle is cleared, because the handle is the screen's only way to
// reach it. Clearing it also makes IsFading false.
void LoaderScreen::KillFade() {
    if (engine::Tween* fade = m_hideTweener.Get()) {
        fade->Kill(false);
    }
    m_hideTweener.Reset();
}

// The fade has to go first: left running, it would keep lowering the alpha and then hide the panel
// just shown. The rest undoes HideScreen, which switched off the content and the bar and may have
// left the alpha at 0.
void LoaderScreen::ShowScreen() {
    KillFade();
    if (engine::SceneObject* content = LoaderContent()) {
        content->SetActive(true);
    }
    if (UiProgressBarController* bar = LoadingBar()) {
        bar->Show();
        bar->SetFillAmount(0.0f, 0.0f);
    }
    if (engine::ui::Widget* root = m_rootWidget.Get()) {
        root->SetAlpha(1.0f);
    }
    Show(nullptr);
}

// Content and bar disappear at once; only the root widget fades.
void LoaderScreen::HideScreen() {
    if (engine::SceneObject* content = LoaderContent()) {
        content->SetActive(false);
    }
    if (UiProgressBarController* bar = LoadingBar()) {
        bar->Hide(false);
    }
    // A second hide replaces the running fade instead of leaving it to finish on its own.
    KillFade();
    engine::ui::Widget* root = m_rootWidget.Get();
    // With nothing to fade, the panel is hidden immediately.
    if (root == nullptr) {
        Hide();
        return;
    }
    // The tween may finish after the screen is gone, so its callback checks a handle instead of
    // using this.
    engine::Handle<LoaderScreen> self(this);
    engine::Tween& fade = engine::ui::UiTweens::Alpha(*root, 0.0f, 1.0f);
    fade.SetDelay(0.5f);
    fade.OnComplete([self] {
        if (self) {
            self->Hide();
        }
    });
    m_hideTweener.Reset(&fade);
}

void LoaderScreen::ShowButtons() {
    SetObjectActive(ResetSettingsButton(), true);
    SetObjectActive(StartNewGameButton(), true);
}

void LoaderScreen::HideButtons() {
    SetObjectActive(ResetSettingsButton(), false);
    SetObjectActive(StartNewGameButton(), false);
}

void LoaderScreen::SetProgress(float progress) {
    if (UiProgressBarController* bar = LoadingBar()) {
        bar->SetFillAmount(progress, 1.0f);
    }
}

void LoaderScreen::SetProgressWithCaption(float progress, const std::string& captionKey) {
    if (UiProgressBarController* bar = LoadingBar()) {
        bar->SetProgressWithCaption(progress, captionKey, 1.0f, false);
    }
}

// Buttons are told apart by address; a click from any other button is ignored.
void LoaderScreen::OnButtonClicked(UiButtonController& button) {
    if (&button == ResetSettingsButton()) {
        ResetSettings();
    } else if (&button == StartNewGameButton()) {
        StartNewGame();
    }
}

void LoaderScreen::OnButtonPressed(UiButtonController& button, bool pressed) {
    (void)button;
    (void)pressed;
}

// TryChooseIntroAction is true only once, so after either button has been accepted, further clicks
// on both do nothing. The settings are reset before the dialog opens, so the reset holds however
// the dialog ends.
void LoaderScreen::ResetSettings() {
    ILoaderIntroFlow* flow = IntroFlow();
    if (flow == nullptr || !flow->TryChooseIntroAction()) {
        return;
    }
    flow->ResetGraphicsSettings();
    OpenIntroDialog("WarningDialogView", "ui-settings_were_restored_to_defaults");
}

// Only asks here; the new game starts from the dialog's confirm result in OpenIntroDialog.
void LoaderScreen::StartNewGame() {
    ILoaderIntroFlow* flow = IntroFlow();
    if (flow == nullptr || !flow->TryChooseIntroAction()) {
        return;
    }
    OpenIntroDialog("ConfirmDialogView", "ui-confirm_delete_progress");
}

// The one-time choice is already spent when this runs, so each way out has to reach the flow, or
// the intro would be stuck with dead buttons.
void LoaderScreen::OpenIntroDialog(const char* name, const char* text) {
    const ViewParameters params{
        {"text", std::string(text)}, {"title", std::string("ui-warning")}, {"depth", kDialogDepth}};
    DisplayManager* display = DisplayManager::Instance();
    UiBaseDialogView* opened = display != nullptr ? display->OpenDialog(name, &params) : nullptr;
    // Null when there is no display manager, when the dialog did not open, or when it is of
    // another type; all three take the fallback below.
    auto* dialog = dynamic_cast<UiWarningDialogView*>(opened);
    if (dialog == nullptr) {
        // Without its dialog the choice cannot be confirmed: the intro goes on.
        if (opened != nullptr) {
            opened->Close();
        }
        if (ILoaderIntroFlow* flow = IntroFlow()) {
            flow->ContinueGame();
        }
        return;
    }
    // Exactly one answer per dialog: its result, or, when it closes without one, continue.
    auto answered = std::make_shared<bool>(false);
    // Both callbacks share the flag through the shared pointer, since they outlive this function.
    // They don't capture the screen, and they look the flow up when the answer comes, so a flow
    // that went away meanwhile is skipped.
    dialog->OnWindowClosedAction.Add([answered](const std::string& result) {
        *answered = true;
        if (ILoaderIntroFlow* flow = IntroFlow()) {
            if (result == UiConfirmDialogView::kConfirmResult) {
                flow->StartNewGame();
            } else {
                flow->ContinueGame();
            }
        }
    });
    dialog->OnCloseAction.Add([answered](UiBaseDialogView&) {
        if (!*answered) {
            *answered = true;
            if (ILoaderIntroFlow* flow = IntroFlow()) {
                flow->ContinueGame();
            }
        }
    });
}

}  // namespace game
