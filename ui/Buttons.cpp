/*
 * Buttons that turn pointer events into hooks for subclasses and calls to a listener.
 * UiButtonController::Init links the listener and hooks the events. From then on HandleClick runs
 * OnBeforeClick, the listener and OnAfterClick in that order, while HandlePress records the
 * change, tells the listener and runs OnPressed. The state, slider and toggle buttons change their
 * value in OnBeforeClick, so a listener already reads the new value inside OnButtonClicked. The
 * long-tap button counts time in Tick and ends the press itself.
 */
#include "ui/Buttons.h"

#include <cmath>

#include "core/util/JsonExtensions.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"
#include "engine/ui/Events.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "ui/UiUtils.h"

namespace game {

using engine::Color;

namespace {
// Tints a part of a button, or warns that the part is missing.
template <class Part>
void Tint(Part* part, const Color& color, const char* missing) {
    if (part == nullptr) {
        engine::Log::Warning(missing);
        return;
    }
    part->SetColor(color);
}
}  // namespace

// --- UiButtonController ---

void UiButtonController::ReadFields(const engine::Json& fields) {
    UiBaseView::ReadFields(fields);
    m_background.Read(fields, "BackgroundSprite");
    m_icon.Read(fields, "IconSprite");
    m_label.Read(fields, "Label");
}

// May run again to change the listener: the link, Enabled and OnInit are redone on each call, but
// the hooks are added once, since a second set would handle each click twice. It leaves the main
// root's active state to Enable and Disable.
void UiButtonController::Init(IUiButtonListener* listener) {
    m_linkedView.Reset(listener);
    if (!m_eventsHooked) {
        m_eventsHooked = true;
        engine::ui::EventListener& events = engine::ui::EventListener::Get(Object());
        // The callbacks hold a handle rather than a bare this, so an event that arrives after the
        // button is gone does nothing.
        engine::Handle<UiButtonController> self(this);
        events.OnClick.Add([self](engine::SceneObject&) {
            if (self) {
                self->HandleClick();
            }
        });
        events.OnPress.Add([self](engine::SceneObject&, bool pressed) {
            if (self) {
                self->HandlePress(pressed);
            }
        });
        events.OnDragStart.Add([self](engine::SceneObject&) {
            if (self) {
                self->OnDragStarted();
            }
        });
        events.OnDrag.Add([self](engine::SceneObject&, const engine::Vector2& delta) {
            if (self) {
                self->OnDragged(delta);
            }
        });
        events.OnDragEnd.Add([self](engine::SceneObject&) {
            if (self) {
                self->OnDragEnded();
            }
        });
    }
    Enabled = true;
    OnInit();
}

void UiButtonController::Enable() {
    Enabled = true;
    SetMainRootActive(true);
    OnEnabled();
}

void UiButtonController::Disable() {
    Enabled = false;
    SetMainRootActive(false);
    OnDisabled();
}

// Repeats of the current state are dropped, so the listener hears a change once. The long-tap
// button relies on this: it clears PressedState itself, and the real release that follows goes no
// further.
void UiButtonController::HandlePress(bool pressed) {
    if (!Enabled || pressed == PressedState) {
        return;
    }
    PressedState = pressed;
    // The listener comes before OnPressed, so on a release it can still ask a long-tap button for
    // IsLongTapReached before the hold time is reset.
    NotifyPressed(pressed);
    OnPressed();
}

void UiButtonController::NotifyPressed(bool pressed) {
    if (IUiButtonListener* listener = LinkedView()) {
        listener->OnButtonPressed(*this, pressed);
    }
}

void UiButtonController::HandleClick() {
    if (!Enabled) {
        return;
    }
    OnBeforeClick();
    if (IUiButtonListener* listener = LinkedView()) {
        listener->OnButtonClicked(*this);
    }
    OnAfterClick();
}

void UiButtonController::SetIconByKey(const std::string& key) {
    engine::ui::Sprite* icon = IconSprite();
    if (icon == nullptr) {
        engine::Log::Warning("Icon Sprite is null");
        return;
    }
    UiUtils::SetSpriteByKey(icon, key);
    // Undoes an earlier HideIcon, which would otherwise keep the new sprite from showing.
    icon->SetEnabled(true);
}

void UiButtonController::HideIcon() {
    if (engine::ui::Sprite* icon = IconSprite()) {
        icon->SetEnabled(false);
    }
}

void UiButtonController::SetLabelText(const std::string& text) {
    engine::ui::Label* label = Label();
    if (label == nullptr) {
        engine::Log::Warning("Label is null");
        return;
    }
    label->SetText(text);
}

void UiButtonController::SetBackgroundColor(const Color& color) {
    Tint(BackgroundSprite(), color, "Background Sprite is null");
}

void UiButtonController::SetIconColor(const Color& color) {
    Tint(IconSprite(), color, "Icon sprite is null");
}

void UiButtonController::SetLabelColor(const Color& color) {
    Tint(Label(), color, "Label is null");
}

void UiButtonController::SetColor(ButtonContentType type, const Color& color) {
    switch (type) {
        case ButtonContentType::BackgroundSprite:
            SetBackgroundColor(color);
            break;
        case ButtonContentType::IconSprite:
            SetIconColor(color);
            break;
        case ButtonContentType::Label:
            SetLabelColor(color);
            break;
    }
}

// A missing part reads as white, so the result alone does not tell whether the part exists.
Color UiButtonController::GetColor(ButtonContentType type) const {
    const engine::ui::Widget* part = nullptr;
    switch (type) {
        case ButtonContentType::BackgroundSprite:
            part = BackgroundSprite();
            break;
        case ButtonContentType::IconSprite:
            part = IconSprite();
            break;
        case ButtonContentType::Label:
            part = Label();
            break;
    }
    return part != nullptr ? part->GetColor() : Color::White();
}

void UiButtonController::TweenBackgroundWidth(float scaleX, float seconds) {
    if (engine::ui::Sprite* background = BackgroundSprite()) {
        engine::Tweens::ScaleAxis(background->GetTransform(), 0, scaleX, seconds);
    }
}

// Scales the background to 0.9 and then to 1.0, 0.1 s each way, so 0.2 s in all. The second leg
// aims at 1.0 whatever the scale was at the start.
void UiButtonController::PlayPunch() {
    engine::ui::Sprite* background = BackgroundSprite();
    if (background == nullptr) {
        return;
    }
    engine::Transform& transform = background->GetTransform();
    engine::Tweens::NewSequence(GetRuntime())
        .Append(engine::Tweens::Scale(transform, engine::Vector3(0.9f), 0.1f))
        .Append(engine::Tweens::Scale(transform, engine::Vector3(1.0f), 0.1f))
        .SetLink(transform.Object());
}

// --- StateButtonController ---

void StateButtonController::ReadFields(const engine::Json& fields) {
    UiButtonController::ReadFields(fields);
    CurrentState = JsonExtensions::GetInt(fields, "CurrentState", CurrentState);
    // Entries are added after those already in StatesList; they do not replace them.
    for (const engine::Json& state : JsonExtensions::GetArray(fields, "StatesList")) {
        StatesList.push_back({JsonExtensions::GetString(state, "SpriteName"),
                              JsonExtensions::GetString(state, "LabelText"),
                              JsonExtensions::GetFloat(state, "Data")});
    }
}

void StateButtonController::SetState(int index) {
    if (index < 0 || index >= static_cast<int>(StatesList.size())) {
        engine::Log::Error("Button state " + std::to_string(index) + " is out of range on " +
                           Name());
        return;
    }
    CurrentState = index;
    const ButtonStateData& state = StatesList[static_cast<std::size_t>(index)];
    // An empty sprite name keeps the icon, but an empty label text is still written and blanks the
    // caption.
    if (!state.SpriteName.empty()) {
        SetIconByKey(state.SpriteName);
    }
    SetLabelText(state.LabelText);
}

// The pointer leads into StatesList, so do not keep it across SetStates or another change to the
// list. It is null while the list is empty.
const ButtonStateData* StateButtonController::CurrentStateData() const {
    if (CurrentState < 0 || CurrentState >= static_cast<int>(StatesList.size())) {
        return nullptr;
    }
    return &StatesList[static_cast<std::size_t>(CurrentState)];
}

void StateButtonController::OnInit() {
    // An empty list is skipped because SetState would log an error for it. States given later
    // through SetStates are not drawn until SetState or a click.
    if (!StatesList.empty()) {
        SetState(CurrentState);
    }
}

void StateButtonController::OnBeforeClick() {
    if (StatesList.empty()) {
        return;
    }
    // Wraps after the last state: with three states, 1 leads to 2 and 2 leads to 0.
    const int next = CurrentState + 1 >= static_cast<int>(StatesList.size()) ? 0 : CurrentState + 1;
    SetState(next);
}

// --- UiLongTapButtonController ---

void UiLongTapButtonController::ReadFields(const engine::Json& fields) {
    UiButtonController::ReadFields(fields);
    m_fill.Read(fields, "FillSprite");
    LongTapTresholdTime =
        JsonExtensions::GetFloat(fields, "LongTapTresholdTime", LongTapTresholdTime);
}

void UiLongTapButtonController::ResetHold() {
    m_pressedTime = 0.0f;
    if (engine::ui::Sprite* fill = FillSprite()) {
        fill->SetFillAmount(0.0f);
    }
}

void UiLongTapButtonController::OnInit() {
    ResetHold();
}

void UiLongTapButtonController::OnPressed() {
    // Only a release resets the hold. A new press already starts from zero, because Init, a
    // release and a completed hold each leave it there.
    if (!PressedState) {
        ResetHold();
    }
}

void UiLongTapButtonController::Tick(float dt) {
    if (!PressedState) {
        return;
    }
    m_pressedTime += dt;
    // The fill is the share of the threshold held so far, so 0.5 s of a 2 s threshold gives 0.25.
    // A threshold of zero shows full instead of dividing by zero.
    if (engine::ui::Sprite* fill = FillSprite()) {
        fill->SetFillAmount(LongTapTresholdTime > 0.0f ? m_pressedTime / LongTapTresholdTime
                                                       : 1.0f);
    }
    // Ends the press while the pointer may still be down. The listener is told before ResetHold,
    // so IsLongTapReached is still true inside OnButtonPressed, which tells a completed hold from
    // an early release.
    if (IsLongTapReached()) {
        PressedState = false;
        NotifyPressed(false);
        ResetHold();
    }
}

// --- UiSliderButton ---

void UiSliderButton::ReadFields(const engine::Json& fields) {
    UiButtonController::ReadFields(fields);
    m_filledBar.Read(fields, "FilledBarSprite");
}

void UiSliderButton::SetCurrentValue(int value) {
    m_currentValue = engine::Mathf::Clamp(value, m_minValue, m_maxValue);
}

// Expects min <= max. It redraws the bar but not the caption, so call SetValueLabels afterwards.
// SetInvertedFill and SetCanBeEmpty do not redraw, so call those first.
void UiSliderButton::Setup(int min, int max, int value, int step) {
    m_minValue = min;
    m_maxValue = max;
    m_changeStep = step;
    m_currentValue = engine::Mathf::Clamp(value, min, max);
    // A range from zero counts its values, any other range the gaps between them: 0..4 gives 5
    // steps of 80 pixels, 1..5 gives 4 steps of 100. The lower bound of 1 keeps later divisions
    // valid when min equals max.
    m_stepCount = engine::Mathf::Max(1, (max - min) + (min == 0 ? 1 : 0));
    m_pixelsInStep = kBarPixels / static_cast<float>(m_stepCount);
    RedrawFill();
}

void UiSliderButton::SetValueLabels(std::vector<std::pair<float, std::string>> labels) {
    m_textLabelsToValues = std::move(labels);
    RedrawCaption();
}

float UiSliderButton::RangeFraction() const {
    // An empty range counts as full rather than dividing by zero.
    if (m_maxValue == m_minValue) {
        return 1.0f;
    }
    return static_cast<float>(m_currentValue - m_minValue) /
           static_cast<float>(m_maxValue - m_minValue);
}

// Inversion comes first, so the one-step minimum below applies to whichever end shows least.
float UiSliderButton::FillFraction() const {
    float fraction = RangeFraction();
    if (m_invertedFill) {
        fraction = 1.0f - fraction;
    }
    if (!m_canBeEmpty) {
        // Squeezes the fraction into the part above one step, so the bar never looks empty. For
        // 0..4 a step is 0.2: value 0 shows 0.2, value 2 shows 0.2 + 0.5 * 0.8 = 0.6, and value 4
        // shows 1.
        const float oneStep = 1.0f / static_cast<float>(m_stepCount);
        fraction = oneStep + fraction * (1.0f - oneStep);
    }
    return fraction;
}

void UiSliderButton::RedrawFill() {
    if (engine::ui::Sprite* bar = FilledBarSprite()) {
        bar->SetFillAmount(FillFraction());
    }
}

void UiSliderButton::RedrawCaption() {
    if (m_textLabelsToValues.empty()) {
        return;
    }
    // The first threshold at or above the fraction wins, so labels should be in ascending order.
    // With thresholds 0, 0.5 and 1, a fraction of 0.25 takes the caption of 0.5. If none is high
    // enough, the old caption stays.
    const float fraction = RangeFraction();
    for (const auto& [threshold, text] : m_textLabelsToValues) {
        if (threshold >= fraction) {
            SetLabelText(text);
            return;
        }
    }
}

void UiSliderButton::OnBeforeClick() {
    // The maximum is always visited before wrapping, because the step is clamped: 0..10 with step
    // 3 goes 0, 3, 6, 9, 10, 0.
    if (m_currentValue == m_maxValue) {
        m_currentValue = m_minValue;
    } else {
        SetCurrentValue(m_currentValue + m_changeStep);
    }
    RedrawFill();
    RedrawCaption();
}

void UiSliderButton::OnDragStarted() {
    m_fullDragDelta = engine::Vector2();
    m_onDragStartValue = m_currentValue;
    m_prevOnDragValue = m_currentValue;
}

// Works from the whole distance since the drag began, not from each delta, so movements smaller
// than a step add up. With 80 pixels per step and a start value of 1, 170 pixels give floor(2.125)
// = 2 steps and the value 3.
void UiSliderButton::OnDragged(const engine::Vector2& delta) {
    m_fullDragDelta += delta;
    const int steps = static_cast<int>(std::floor(m_fullDragDelta.x / m_pixelsInStep));
    // An inverted bar fills as the value falls, so the sign flips and dragging right still makes
    // the bar grow.
    SetCurrentValue(m_onDragStartValue + (m_invertedFill ? -steps : steps));
    // Redraws only when the clamped value changes, not on every pointer move.
    if (m_currentValue != m_prevOnDragValue) {
        m_prevOnDragValue = m_currentValue;
        RedrawFill();
        RedrawCaption();
    }
}

void UiSliderButton::OnDragEnded() {
    m_fullDragDelta = engine::Vector2();
}

// --- UiToggleButton ---

void UiToggleButton::ReadFields(const engine::Json& fields) {
    UiButtonController::ReadFields(fields);
    // Reading the colors does not paint the icon; the first SetState or click does.
    engine::fields::ReadColor(fields, "OnColor", OnColor);
    engine::fields::ReadColor(fields, "OffColor", OffColor);
}

// Does not call the listener, so an owner can set the switch from inside OnButtonClicked without
// causing another click.
void UiToggleButton::SetState(bool on) {
    m_onState = on;
    Redraw();
}

void UiToggleButton::OnBeforeClick() {
    m_onState = !m_onState;
    Redraw();
}

void UiToggleButton::Redraw() {
    // Goes to the icon directly rather than through SetIconColor, so a toggle without an icon
    // still switches and logs no warning.
    if (engine::ui::Sprite* icon = IconSprite()) {
        icon->SetColor(m_onState ? OnColor : OffColor);
    }
}

}  // namespace game
