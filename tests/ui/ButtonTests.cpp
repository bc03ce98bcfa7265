/*
 * Exercises the button classes on a live screen: plain, state, slider, toggle and long-tap buttons
 * built by one factory. Input comes either from the UI driver, which finds a button by path, or
 * from direct Handle calls, and the listener writes what it hears to the shared event list. Tests
 * compare that list as a whole, so order and repeats count, and they clear it between phases.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "UiViewFixture.h"
#include "ui/Buttons.h"
#include "ui/SpritesData.h"

namespace game::test {
namespace {

using ::testing::ElementsAre;

// Records the button's name with the kind of event, so one listener can serve several buttons and
// their order stays visible.
class RecordingListener : public engine::Trackable, public IUiButtonListener {
public:
    void OnButtonClicked(UiButtonController& button) override {
        Events().push_back(button.Name() + ":click");
    }
    void OnButtonPressed(UiButtonController& button, bool pressed) override {
        Events().push_back(button.Name() + (pressed ? ":down" : ":up"));
    }
};

class ButtonTest : public UiViewFixture {
protected:
    // Registers a single sprite key, "on", which stands for the sprite on_icon.
    ButtonTest() {
        SpritesDataManager::InitFrom(engine::Json::parse(
            R"({"spritesData": {"on": {"sprite_name": "on_icon", "atlas_name": "ui"}}})"));
    }

    // A clickable button with background, icon and label under the base panel.
    template <class Button>
    Button* Make(const std::string& name) {
        engine::SceneObject* object =
            runtime.CreateObject(name, &Screen()->PanelsRoot()->GetTransform());
        auto* background = object->AddComponent<engine::ui::Sprite>();
        background->SetSize(200, 80);
        engine::SceneObject* icon = runtime.CreateObject("Icon", &object->GetTransform());
        icon->AddComponent<engine::ui::Sprite>();
        engine::SceneObject* label = runtime.CreateObject("Label", &object->GetTransform());
        label->AddComponent<engine::ui::Label>();
        auto* button = object->AddComponent<Button>();
        // The "." refers to the button's own object. Both fill fields refer to the icon, so a fill
        // amount read in a test is the icon sprite's.
        button->ReadFields(engine::Json{{"BackgroundSprite", "."},
                                        {"IconSprite", "Icon"},
                                        {"Label", "Label"},
                                        {"FillSprite", "Icon"},
                                        {"FilledBarSprite", "Icon"}});
        return button;
    }
    std::string Path(const std::string& name) { return ScreenPath("PanelsRoot/" + name); }

    RecordingListener listener;
};

// A listener added twice by the second Init would record each event twice, and an unguarded second
// press would add another "Buy:down". The release is reported before the click.
TEST_F(ButtonTest, PressesAndClicksReachTheListenerOnceEvenAfterASecondInit) {
    auto* button = Make<UiButtonController>("Buy");
    button->Init(&listener);
    button->Init(&listener);
    ASSERT_TRUE(driver->Press(Path("Buy")));
    button->HandlePress(true);  // a second press without a release
    ASSERT_TRUE(driver->Release(Path("Buy")));
    EXPECT_THAT(Events(), ElementsAre("Buy:down", "Buy:up", "Buy:click"));

    Events().clear();
    button->Disable();
    // A click handled while disabled must be dropped by the button itself, since this call
    // bypasses the driver.
    button->HandleClick();
    EXPECT_TRUE(Events().empty());
    EXPECT_FALSE(button->Object().ActiveSelf());
    button->Enable();
    button->HandleClick();
    EXPECT_THAT(Events(), ElementsAre("Buy:click"));
}

TEST_F(ButtonTest, StateButtonCyclesAndKeepsTheIconOfAStateWithoutSprite) {
    auto* button = Make<StateButtonController>("Quality");
    button->SetStates({{"on", "Low", 0}, {"", "Mid", 1}, {"", "High", 2}});
    button->Init(&listener);
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        // Taken before the click, so the first entry is the initial state and the fourth shows the
        // wrap from 2 back to 0. The icon set by state 0 remains through states 1 and 2.
        seen.push_back(std::to_string(button->CurrentState) + button->Label()->Text() +
                       button->IconSprite()->SpriteName());
        button->HandleClick();
    }
    EXPECT_THAT(seen, ElementsAre("0Lowon_icon", "1Midon_icon", "2Highon_icon", "0Lowon_icon"));
    LogCapture log;
    // Four clicks from state 0 end in state 1; the rejected index has to leave it there.
    button->SetState(7);
    EXPECT_EQ(button->CurrentState, 1);
    EXPECT_TRUE(log.Contains("out of range"));
}

// The pixels are 400 divided by the step count: 0..4 has 5 steps of 80, and 1..3 has 2 of 200. The
// step size does not enter the count, so 0..10 by 3 still has 11. A tap adds the step, stops at
// the maximum and wraps to the minimum only from there: 9 + 3 becomes 10, and the next tap gives
// 0.
TEST_F(ButtonTest, SliderStepsAndTaps) {
    struct Case {
        int min, max, value, step;
        int steps;
        float pixels;
        std::vector<int> taps;
    };
    const std::vector<Case> cases{
        {0, 4, 0, 1, 5, 80.0f, {1, 2, 3, 4, 0}},
        {1, 3, 1, 1, 2, 200.0f, {2, 3, 1}},
        {0, 10, 0, 3, 11, 400.0f / 11.0f, {3, 6, 9, 10, 0}},
        {0, 800, 760, 40, 801, 400.0f / 801.0f, {800, 0, 40}},
    };
    auto* slider = Make<UiSliderButton>("Slider");
    slider->Init(&listener);
    for (const Case& c : cases) {
        slider->Setup(c.min, c.max, c.value, c.step);
        EXPECT_EQ(slider->StepCount(), c.steps);
        EXPECT_FLOAT_EQ(slider->PixelsInStep(), c.pixels);
        std::vector<int> taps;
        for (std::size_t i = 0; i < c.taps.size(); ++i) {
            slider->HandleClick();
            taps.push_back(slider->CurrentValue());
        }
        EXPECT_EQ(taps, c.taps) << c.min << ".." << c.max;
    }
}

TEST_F(ButtonTest, SliderFillCaptionAndDrag) {
    auto* slider = Make<UiSliderButton>("Slider");
    slider->Init(&listener);
    slider->Setup(0, 4, 0, 1);
    EXPECT_FLOAT_EQ(slider->FilledBarSprite()->FillAmount(), 0.2f);  // one step shows at minimum
    slider->SetValueLabels({{0.25f, "low"}, {1.0f, "high"}});
    EXPECT_EQ(slider->Label()->Text(), "low");

    // At 80 pixels a step, 170 pixels make 2.125 steps, and only the two whole ones count. Value 2
    // is past the 0.25 label, so the caption becomes "high".
    ASSERT_TRUE(driver->Drag(Path("Slider"), engine::Vector2(170.0f, 0.0f)));
    EXPECT_EQ(slider->CurrentValue(), 2);
    EXPECT_EQ(slider->Label()->Text(), "high");
    // The owner hears the press, no click and no value: it reads CurrentValue.
    EXPECT_THAT(Events(), ElementsAre("Slider:down", "Slider:up"));

    slider->SetInvertedFill(true);
    slider->SetCanBeEmpty(true);
    slider->Setup(0, 4, 4, 1);
    // Inverted, the maximum draws as the empty end, and with SetCanBeEmpty the fill may really
    // reach 0 instead of keeping one step visible.
    EXPECT_FLOAT_EQ(slider->FilledBarSprite()->FillAmount(), 0.0f);
    // The same drag to the right now lowers the value by two steps, from 4 to 2.
    ASSERT_TRUE(driver->Drag(Path("Slider"), engine::Vector2(170.0f, 0.0f)));
    EXPECT_EQ(slider->CurrentValue(), 2);

    slider->SetInvertedFill(false);
    slider->Setup(3, 3, 3, 1);  // an empty range draws full instead of dividing by zero
    EXPECT_FLOAT_EQ(slider->FilledBarSprite()->FillAmount(), 1.0f);
}

TEST_F(ButtonTest, ToggleAndLongTap) {
    auto* toggle = Make<UiToggleButton>("Toggle");
    toggle->OnColor = engine::Color::Green();
    toggle->OffColor = engine::Color::Red();
    toggle->Init(&listener);
    // Sets a known starting state, so the first click must turn the toggle on and the second off.
    toggle->SetState(false);
    toggle->HandleClick();
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_EQ(toggle->IconSprite()->GetColor(), engine::Color::Green());
    toggle->HandleClick();
    EXPECT_EQ(toggle->IconSprite()->GetColor(), engine::Color::Red());

    // The toggle's clicks went to the same list and would spoil the comparison below.
    Events().clear();
    auto* hold = Make<UiLongTapButtonController>("Hold");
    hold->LongTapTresholdTime = 1.0f;
    hold->Init(&listener);
    hold->HandlePress(true);
    // Half of the 1 s threshold fills half of the sprite. The next tick brings the total to 1.1 s,
    // past the threshold, and the release then empties the sprite without a click being reported.
    hold->Tick(0.5f);
    EXPECT_FLOAT_EQ(hold->FillSprite()->FillAmount(), 0.5f);
    hold->Tick(0.6f);  // reached while the finger is still down
    hold->HandlePress(false);
    EXPECT_THAT(Events(), ElementsAre("Hold:down", "Hold:up"));
    EXPECT_FLOAT_EQ(hold->FillSprite()->FillAmount(), 0.0f);
}

// The button never reads its fields, so it has no label, icon or background. The setters must log
// and return, and the colour of the absent label reads as white.
TEST_F(ButtonTest, MissingPartsWarn) {
    auto* bare = runtime.CreateObject("Bare")->AddComponent<UiButtonController>();
    LogCapture log;
    bare->SetLabelText("x");
    bare->SetIconByKey("on");
    bare->SetColor(ButtonContentType::BackgroundSprite, engine::Color::Red());
    EXPECT_TRUE(log.Contains("Label is null"));
    EXPECT_TRUE(log.Contains("Icon Sprite is null"));
    EXPECT_TRUE(log.Contains("Background Sprite is null"));
    EXPECT_EQ(bare->GetColor(ButtonContentType::Label), engine::Color::White());
}

}  // namespace
}  // namespace game::test
