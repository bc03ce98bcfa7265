#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/events/EventMessages.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Signal.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "ui/UiViews.h"

namespace game {

class UiButtonController;

// The view that owns buttons and hears them; it tells them apart by identity. It must be a
// component (or another trackable object) so that buttons notice when it is gone.
class IUiButtonListener {
public:
    virtual ~IUiButtonListener() = default;
    virtual void OnButtonClicked(UiButtonController& button) = 0;
    virtual void OnButtonPressed(UiButtonController& button, bool pressed) = 0;
};

// A button that passes clicks and press changes on to its listener while enabled.
//
// Fields of UiBaseView, plus "BackgroundSprite", "IconSprite", "Label": paths below the button.
class UiButtonController : public UiBaseView {
public:
    bool PressedState = false;
    bool Enabled = false;

    // Links the listener and hooks the pointer events of the button's object (once, however
    // often Init runs).
    void Init(IUiButtonListener* listener);
    void Enable();
    void Disable();
    IUiButtonListener* LinkedView() const { return m_linkedView.Get(); }

    engine::ui::Sprite* BackgroundSprite() const { return m_background.Get(*this); }
    engine::ui::Sprite* IconSprite() const { return m_icon.Get(*this); }
    engine::ui::Label* Label() const { return m_label.Get(*this); }

    void SetIconByKey(const std::string& key);
    void HideIcon();
    void SetLabelText(const std::string& text);
    void SetBackgroundColor(const engine::Color& color);
    void SetIconColor(const engine::Color& color);
    void SetLabelColor(const engine::Color& color);
    void SetColor(ButtonContentType type, const engine::Color& color);
    engine::Color GetColor(ButtonContentType type) const;
    void TweenBackgroundWidth(float scaleX, float seconds);
    void PlayPunch();

    // What the pointer events do; public so that owners and tests can drive a button directly.
    void HandlePress(bool pressed);
    void HandleClick();

    void ReadFields(const engine::Json& fields) override;

protected:
    virtual void OnInit() {}
    virtual void OnPressed() {}
    virtual void OnBeforeClick() {}
    virtual void OnAfterClick() {}
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    // Drag notifications of the button's object; only the slider uses them.
    virtual void OnDragStarted() {}
    virtual void OnDragged(const engine::Vector2& delta) { (void)delta; }
    virtual void OnDragEnded() {}

    // Tells the listener of a press change, when it is still there.
    void NotifyPressed(bool pressed);

private:
    engine::Handle<IUiButtonListener> m_linkedView;
    ViewRef<engine::ui::Sprite> m_background;
    ViewRef<engine::ui::Sprite> m_icon;
    ViewRef<engine::ui::Label> m_label;
    bool m_eventsHooked = false;
};

struct ButtonStateData {
    std::string SpriteName;  // Sprite-data key of the icon; empty keeps the icon.
    std::string LabelText;
    float Data = 0.0f;
};

// Cycles through a list of states on every click.
//
// Fields: "CurrentState", "StatesList": [{"SpriteName", "LabelText", "Data"}, ...].
class StateButtonController : public UiButtonController {
public:
    int CurrentState = 0;
    std::vector<ButtonStateData> StatesList;

    // An index outside the list is logged and changes nothing.
    void SetState(int index);
    const ButtonStateData* CurrentStateData() const;
    void SetStates(std::vector<ButtonStateData> states) { StatesList = std::move(states); }

    void ReadFields(const engine::Json& fields) override;

protected:
    void OnInit() override;
    void OnBeforeClick() override;
};

// A hold-to-confirm button: its owner calls Tick every frame; once held long enough it reports
// the release at once.
//
// Fields: "FillSprite" (path), "LongTapTresholdTime" (seconds).
class UiLongTapButtonController : public UiButtonController {
public:
    float LongTapTresholdTime = 1.0f;

    void Tick(float dt);
    bool IsLongTapReached() const { return LongTapTresholdTime <= m_pressedTime; }
    engine::ui::Sprite* FillSprite() const { return m_fill.Get(*this); }

    void ReadFields(const engine::Json& fields) override;

protected:
    void OnInit() override;
    void OnPressed() override;

private:
    void ResetHold();

    ViewRef<engine::ui::Sprite> m_fill;
    float m_pressedTime = 0.0f;
};

// An integer slider: a tap adds the step (wrapping to the minimum after the maximum), a drag
// moves by one per step width.
//
// Fields: "FilledBarSprite" (path).
class UiSliderButton : public UiButtonController {
public:
    static constexpr float kBarPixels = 400.0f;

    int CurrentValue() const { return m_currentValue; }
    // Clamped into the range; does not redraw.
    void SetCurrentValue(int value);
    void Setup(int min, int max, int value, int step);
    // Captions by fraction of the range, walked in the given order.
    void SetValueLabels(std::vector<std::pair<float, std::string>> labels);
    void SetInvertedFill(bool inverted) { m_invertedFill = inverted; }
    void SetCanBeEmpty(bool canBeEmpty) { m_canBeEmpty = canBeEmpty; }

    int StepCount() const { return m_stepCount; }
    float PixelsInStep() const { return m_pixelsInStep; }
    // The fill amount the bar shows for the current value.
    float FillFraction() const;
    engine::ui::Sprite* FilledBarSprite() const { return m_filledBar.Get(*this); }

    void ReadFields(const engine::Json& fields) override;

protected:
    void OnBeforeClick() override;
    void OnDragStarted() override;
    void OnDragged(const engine::Vector2& delta) override;
    void OnDragEnded() override;

private:
    float RangeFraction() const;
    void RedrawFill();
    void RedrawCaption();

    ViewRef<engine::ui::Sprite> m_filledBar;
    int m_currentValue = 0;
    int m_minValue = 0;
    int m_maxValue = 1;
    int m_changeStep = 1;
    int m_stepCount = 1;
    float m_pixelsInStep = kBarPixels;
    int m_onDragStartValue = 0;
    int m_prevOnDragValue = 0;
    engine::Vector2 m_fullDragDelta;
    std::vector<std::pair<float, std::string>> m_textLabelsToValues;
    bool m_invertedFill = false;
    bool m_canBeEmpty = false;
};

// An on/off switch whose icon takes OnColor or OffColor.
//
// Fields: "OnColor", "OffColor".
class UiToggleButton : public UiButtonController {
public:
    engine::Color OnColor = engine::Color::White();
    engine::Color OffColor = engine::Color::Gray();

    void SetState(bool on);
    bool IsOn() const { return m_onState; }

    void ReadFields(const engine::Json& fields) override;

protected:
    void OnBeforeClick() override;

private:
    void Redraw();

    bool m_onState = false;
};

}  // namespace game
