/*
 * Drives the warning and confirm dialogs as a player would: open by name, let time pass, click a
 * button by its scene path, then look at what came out. Open routes each dialog's close result
 * into Events(), so the tests read results there and sounds from the fixture's sound record. Time
 * moves through Seconds(), so a test must step past the show or hide animation before it checks
 * the end state.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "UiViewFixture.h"
#include "engine/ui/Label.h"
#include "ui/Dialogs.h"

namespace game::test {
namespace {

using ::testing::ElementsAre;

class DialogTest : public UiViewFixture {
protected:
    // The type defaults to the warning dialog; a test of another view names it. A null result
    // means that no dialog opened or that it has another type, and then nothing is subscribed.
    template <class Dialog = UiWarningDialogView>
    Dialog* Open(const char* name, const ViewParameters* params) {
        auto* dialog = dynamic_cast<Dialog*>(display->OpenDialog(name, params));
        if (dialog != nullptr) {
            // The handler captures nothing, so it holds no pointer to the test object.
            dialog->OnWindowClosedAction.Add(
                [](const std::string& result) { Events().push_back(result); });
        }
        return dialog;
    }
    std::string DialogPath(const char* name, const char* rest) {
        return ScreenPath(std::string("DialogsRoot/") + name + "/Window/" + rest);
    }
};

TEST_F(DialogTest, TextsFollowTheParametersWithReadyTextsWinning) {
    struct Case {
        const char* label;
        ViewParameters params;
        // Tells a null parameter pointer apart from an empty parameter map.
        bool withParams;
        std::string title;
        std::string text;
    };
    const std::vector<Case> cases{
        {"keys",
         {{"text", std::string("ui-not_enough_money")},
          {"title", std::string("ui-warning")},
          {"depth", 5002}},
         true,
         "Warning",
         "Not enough money"},
        {"ready title wins",
         {{"text", std::string("ui-not_enough_money")},
          {"title", std::string("ui-warning")},
          {"localizedTitle", std::string("Careful")}},
         true,
         "Careful",
         "Not enough money"},
        {"ready text wins",
         {{"text", std::string("ui-not_enough_money")}, {"localizedText", std::string("Pay 5")}},
         true,
         "ui-warning",
         "Pay 5"},
        {"unknown key shown as is",
         {{"text", std::string("no-such-key")}},
         true,
         "ui-warning",
         "no-such-key"},
        {"no parameters keep the resource's texts", {}, false, "ui-warning", ""},
    };
    for (const Case& c : cases) {
        auto* dialog = Open("WarningDialogView", c.withParams ? &c.params : nullptr);
        ASSERT_NE(dialog, nullptr) << c.label;
        EXPECT_EQ(dialog->TitleLabel()->Text(), c.title) << c.label;
        EXPECT_EQ(dialog->WarningText()->Text(), c.text) << c.label;
        // Closed within the round, so that each case starts from a newly opened dialog.
        dialog->Close();
    }
}

TEST_F(DialogTest, CancelDeliversItsResultOnceAfterTheHideAnimation) {
    const ViewParameters params{{"text", std::string("ui-not_enough_money")}};
    ASSERT_NE(Open("WarningDialogView", &params), nullptr);
    Seconds(0.5f);  // the show animation
    EXPECT_THAT(sounds.played, ElementsAre("ui_slide_2@1.0"));
    const std::string cancel = DialogPath("WarningDialogView", "CancelButton");
    // Both clicks come before time moves on, so the second one hits a dialog that is already
    // hiding.
    ASSERT_TRUE(driver->Click(cancel));
    ASSERT_TRUE(driver->Click(cancel));
    EXPECT_TRUE(Events().empty());  // not before the animation ends
    Seconds(0.6f);
    EXPECT_THAT(Events(), ElementsAre("cancel_button"));
    // The second click is heard as well, though it yields no second result.
    EXPECT_THAT(sounds.played, ElementsAre("ui_slide_2@1.0", "ui_slide_1@0.3", "ui_slide_1@0.3"));
    EXPECT_TRUE(Screen()->OpenDialogs().empty());
}

TEST_F(DialogTest, ConfirmAndCancelOfTheConfirmDialog) {
    for (const char* button : {"ConfirmButton", "CancelButton"}) {
        Events().clear();
        ASSERT_NE(Open<UiConfirmDialogView>("ConfirmDialogView", nullptr), nullptr);
        Seconds(0.5f);
        ASSERT_TRUE(driver->Click(DialogPath("ConfirmDialogView", button)));
        Seconds(0.6f);
        // The name becomes a std::string because == on two char pointers would compare addresses,
        // not letters.
        EXPECT_THAT(Events(),
                    ElementsAre(std::string(button) == "ConfirmButton" ? "confirm_button"
                                                                       : "cancel_button"));
    }
}

TEST_F(DialogTest, ShowAnimationSlidesInAndFadesIn) {
    auto* dialog = Open("WarningDialogView", nullptr);
    engine::SceneObject* window = dialog->MainRoot();
    // Checked before any time passes: the window starts 600 units below its place and fully
    // transparent.
    EXPECT_FLOAT_EQ(window->GetTransform().LocalPosition().y, -600.0f);
    EXPECT_FLOAT_EQ(dialog->GetRootWidget()->Alpha(), 0.0f);
    Seconds(0.5f);
    // The expected value is zero, where EXPECT_FLOAT_EQ allows almost no rounding error, hence the
    // explicit tolerance.
    EXPECT_NEAR(window->GetTransform().LocalPosition().y, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(dialog->GetRootWidget()->Alpha(), 1.0f);
}

}  // namespace
}  // namespace game::test
