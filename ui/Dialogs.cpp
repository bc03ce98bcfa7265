/*
 * Fills a dialog's labels from its show parameters, ties its buttons to result strings and closes
 * it with an animation. A click leads to StartAnimatedClose, which raises OnWindowClosedAction
 * with that button's result from the hide animation's callback. The confirm dialog reuses this
 * path with a second button.
 */
#include "ui/Dialogs.h"

#include "engine/Localization.h"
#include "engine/ui/Events.h"
#include "engine/ui/Label.h"
#include "ui/UiSound.h"

namespace game {

namespace {
constexpr const char* kShowSound = "ui_slide_2";
constexpr const char* kCloseSound = "ui_slide_1";
constexpr float kCloseVolume = 0.3f;

void SetText(engine::ui::Label* label, const std::string& text) {
    if (label != nullptr) {
        label->SetText(text);
    }
}

// The ready text is written second, so it replaces the one looked up by key. If neither parameter
// is given, the label keeps its present text.
void ApplyTexts(engine::ui::Label* label, const ViewParameters* params, const char* keyName,
                const char* readyName) {
    if (const auto key = ParamText(params, keyName)) {
        SetText(label, engine::Localization::Shared().Get(*key));
    }
    if (const auto ready = ParamText(params, readyName)) {
        SetText(label, *ready);
    }
}
}  // namespace

void UiWarningDialogView::ReadFields(const engine::Json& fields) {
    UiBaseDialogView::ReadFields(fields);
    m_cancelButton.Read(fields, "CancelButton");
    m_titleLabel.Read(fields, "TitleLabel");
    m_warningText.Read(fields, "WarningText");
}

void UiWarningDialogView::BindCloseButton(engine::SceneObject* button, const std::string& result,
                                          engine::Connection& binding) {
    if (button == nullptr) {
        return;
    }
    engine::ui::EventListener& events = engine::ui::EventListener::Get(*button);
    // OnShow binds on each show; without this, a second show would leave two handlers and one
    // click would start closing twice.
    binding.Disconnect();
    engine::Handle<UiWarningDialogView> self(this);
    binding = events.OnClick.Connect([self, result](engine::SceneObject&) {
        if (self) {
            self->StartAnimatedClose(result);
        }
    });
}

void UiWarningDialogView::OnShow(const ViewParameters* params) {
    BindCloseButton(CancelButton(), kCancelResult, m_cancelBinding);
    ApplyTexts(WarningText(), params, "text", "localizedText");
    ApplyTexts(TitleLabel(), params, "title", "localizedTitle");
    PlayShowAnimation();
    UiSound::Play(kShowSound);
}

void UiWarningDialogView::StartAnimatedClose(const std::string& result) {
    engine::Handle<UiWarningDialogView> self(this);
    // The result waits for the animation's callback, whereas the sound below starts at once.
    PlayHideAnimation([self, result] {
        if (self) {
            self->OnWindowClosedAction.Raise(result);
        }
    });
    UiSound::Play(kCloseSound, kCloseVolume);
}

void UiConfirmDialogView::ReadFields(const engine::Json& fields) {
    UiWarningDialogView::ReadFields(fields);
    m_confirmButton.Read(fields, "ConfirmButton");
}

void UiConfirmDialogView::OnShow(const ViewParameters* params) {
    UiWarningDialogView::OnShow(params);
    // Each button has its own connection, so rebinding one leaves the other in place.
    BindCloseButton(ConfirmButton(), kConfirmResult, m_confirmBinding);
}

}  // namespace game
