/*
 * Boots the whole game and follows the tutorial from the first gameplay state through a click on
 * its close button to the return of the game camera. The helpers look the panel and camera up
 * afresh on each call through the display manager, so they report the state of that moment. The
 * analytics check at the end reads the file the run has written.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/flow/GameFlowStates.h"
#include "core_flow/GameFlowFixture.h"
#include "engine/Storage.h"
#include "engine/ui/UiCamera.h"
#include "engine/ui/UiDriver.h"
#include "screens/GameComposition.h"
#include "screens/tutorial/TutorialPanel.h"
#include "screens_tutorial/TutorialTestSupport.h"
#include "ui/DisplayManager.h"

namespace game::testing {
namespace {

// Gives null when there is no display manager, no current screen, no such panel or a panel of
// another type.
TutorialPanel* Tutorial() {
    DisplayManager* display = DisplayManager::Instance();
    UiBaseScreenView* screen = display != nullptr ? display->CurrentScreen() : nullptr;
    return screen != nullptr ? dynamic_cast<TutorialPanel*>(screen->FindPanel("TutorialPanelView"))
                             : nullptr;
}

// A missing camera also reads as off, so the test asserts that one exists before it expects false.
bool GameCameraOn() {
    const CameraControllerBase* camera = DisplayManager::Instance()->CurrentGameCamera();
    return camera != nullptr && camera->Camera() != nullptr && camera->Camera()->Enabled();
}

// Parsing without exceptions turns a malformed line into a discarded value, which stays in the
// list; a file that can't be opened gives an empty list.
std::vector<engine::Json> AnalyticsLines(engine::Runtime& runtime) {
    std::vector<engine::Json> lines;
    std::ifstream file(runtime.Storage().Folder() / engine::FileAnalyticsClient::kFileName);
    for (std::string line; std::getline(file, line);) {
        lines.push_back(engine::Json::parse(line, nullptr, false));
    }
    return lines;
}

// A new game's first gameplay frame shows the tutorial over a switched-off game camera; its
// close button, pressed on the screen, hides it and brings the camera back.
TEST_F(GameFlowTest, TheFirstGameplayShowsTheTutorialAndItsCloseButtonGivesTheGameBack) {
    auto run = Boot(DefaultGameModules());
    ASSERT_TRUE(run->booted);
    ASSERT_TRUE(run->StepUntil<GameplayState>(5 * 60));
    TutorialPanel* tutorial = Tutorial();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_TRUE(tutorial->IsShowing);
    run->Seconds(1.0f);
    ASSERT_NE(DisplayManager::Instance()->CurrentGameCamera(), nullptr);
    EXPECT_FALSE(GameCameraOn());
    EXPECT_TRUE(tutorial->MainRoot()->ActiveInHierarchy());

    auto* uiCamera = run->Runtime().FindObjectOfType<engine::ui::UiCamera>();
    ASSERT_NE(uiCamera, nullptr);
    engine::ui::UiDriver driver(run->Runtime(), *uiCamera);
    ASSERT_NE(tutorial->CloseWindowButton(), nullptr);
    ASSERT_TRUE(driver.Click(tutorial_test::PathOf(tutorial->CloseWindowButton()->Object())));
    EXPECT_FALSE(tutorial->IsShowing);
    // Looks at the root's own flag, so an inactive parent could not make this pass.
    EXPECT_FALSE(tutorial->MainRoot()->ActiveSelf());
    run->Seconds(1.0f);
    EXPECT_TRUE(GameCameraOn());
    EXPECT_EQ(Tutorial(), tutorial) << "hidden, not closed";

    int closes = 0;
    for (const engine::Json& line : AnalyticsLines(run->Runtime())) {
        // The object check comes first because value() throws on anything else, including a
        // discarded line.
        if (line.is_object() && line.value("event", "") == "CloseTutorial") {
            ++closes;
            // A second of frames ran between the show and the click, so the logged time can't be
            // zero.
            EXPECT_GT(line["parameters"]["time_spent"].get<double>(), 0.0);
        }
    }
    EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace game::testing
