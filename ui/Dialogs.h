#pragma once

#include <string>

#include "engine/Signal.h"
#include "engine/ui/Label.h"
#include "ui/UiViews.h"

namespace game {

// A message dialog with a title, a text and a cancel button. Its result ("cancel_button") is
// handed to OnWindowClosedAction once, when the hide animation completes.
//
// Parameters: "text" / "title" (localisation keys), "localizedText" / "localizedTitle" (ready
// texts, which win). Fields: "CancelButton", "TitleLabel", "WarningText": paths.
class UiWarningDialogView : public UiBaseDialogView {
public:
    static constexpr const char* kCancelResult = "cancel_button";

    engine::Signal<const std::string&> OnWindowClosedAction;

    // Plays the hide animation and delivers result at its end; later requests only play the
    // closing sound.
    void StartAnimatedClose(const std::string& result);

    engine::SceneObject* CancelButton() const { return m_cancelButton.Get(*this); }
    engine::ui::Label* TitleLabel() const { return m_titleLabel.Get(*this); }
    engine::ui::Label* WarningText() const { return m_warningText.Get(*this); }

    void ReadFields(const engine::Json& fields) override;

protected:
    void OnShow(const ViewParameters* params) override;
    // Makes a click on button close the dialog with result, replacing an earlier handler.
    void BindCloseButton(engine::SceneObject* button, const std::string& result,
                         engine::Connection& binding);

private:
    ViewRef<engine::SceneObject> m_cancelButton;
    ViewRef<engine::ui::Label> m_titleLabel;
    ViewRef<engine::ui::Label> m_warningText;
    engine::Connection m_cancelBinding;
};

// The warning dialog with a second button that closes it with "confirm_button".
//
// Fields: those of the warning dialog, plus "ConfirmButton".
class UiConfirmDialogView : public UiWarningDialogView {
public:
    static constexpr const char* kConfirmResult = "confirm_button";

    engine::SceneObject* ConfirmButton() const { return m_confirmButton.Get(*this); }

    void ReadFields(const engine::Json& fields) override;

protected:
    void OnShow(const ViewParameters* params) override;

private:
    ViewRef<engine::SceneObject> m_confirmButton;
    engine::Connection m_confirmBinding;
};

}  // namespace game
