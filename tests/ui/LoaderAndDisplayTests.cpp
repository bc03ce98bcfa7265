/*
 * Exercises the loader screen through the display manager, then the manager's own duties: the UI
 * root height, which game camera is current, and which camera draws the UI layer. Loader buttons
 * report to a fake intro flow that writes each call to Events(), so the order of entries there
 * shows how a click, a dialog and its outcome follow one another. Fades, tweens and dialog
 * animations advance only as the tests call Seconds(). Camera tests build their cameras in the
 * fixture's runtime and then read back the enabled flags and rendering paths.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "UiViewFixture.h"
#include "core/data/DataManager.h"
#include "engine/Localization.h"
#include "engine/Rendering.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "ui/Dialogs.h"
#include "ui/DisplayManager.h"
#include "ui/LoaderScreen.h"

namespace game::test {
namespace {

using ::testing::ElementsAre;

// The game flow during the intro: one choice is accepted.
class FakeIntroFlow : public engine::Trackable, public ILoaderIntroFlow {
public:
    // Records each attempt, even a refused one. std::exchange returns the old flag and clears it,
    // so the first call gives true and later ones false until a test sets inIntro again.
    bool TryChooseIntroAction() override {
        Events().push_back("try");
        return std::exchange(inIntro, false);
    }
    // The three outcomes only leave their names in Events(), which lets a test assert both that
    // one ran and when.
    void ContinueGame() override { Events().push_back("continue"); }
    void StartNewGame() override { Events().push_back("new_game"); }
    void ResetGraphicsSettings() override { Events().push_back("reset_graphics"); }
    bool inIntro = true;
};

class LoaderTest : public UiViewFixture {
protected:
    // The flow is registered on the class, not on a loader instance, so it can be set before a
    // loader exists.
    LoaderTest() { LoaderScreen::SetIntroFlow(&flow); }
    // Clears the registration while flow is still alive: a destructor's body runs before the
    // members are destroyed, so the class is not left with a pointer to a dead object.
    ~LoaderTest() override { LoaderScreen::SetIntroFlow(nullptr); }

    // Gives the display's loader, first showing one with its buttons if there is none. An existing
    // loader is returned as it is, so a test that needs the buttons hidden calls ShowLoader(false)
    // beforehand.
    LoaderScreen& Loader() {
        if (display->Loader() == nullptr) {
            display->ShowLoader(true);
        }
        return *display->Loader();
    }
    // Reads what the bar shows at this moment, which trails the reported progress while a tween
    // runs.
    float Fill() { return Loader().LoadingBar()->FillSprite()->FillAmount(); }
    std::string LoaderPath(const std::string& rest) {
        return ScreenPath("PanelsRoot/Loader/Root/" + rest);
    }
    std::string DialogButton(const char* dialog, const char* button) {
        return ScreenPath(std::string("DialogsRoot/") + dialog + "/Window/" + button);
    }

    FakeIntroFlow flow;
};

TEST_F(LoaderTest, ProgressTweensToTheLastReportClamped) {
    display->ShowLoader(false);
    EXPECT_FLOAT_EQ(Fill(), 0.0f);
    display->SetLoaderProgress(0.3f);
    Seconds(0.5f);
    // Sent half a second after the first report. The bar must end at 0.8, with no leftover tween
    // pulling it back to 0.3.
    display->SetLoaderProgress(0.8f);  // replaces the running tween
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(Fill(), 0.8f);
    // Reports outside 0 to 1 are accepted but shown at the nearest end: 1.3 fills the bar and -0.2
    // empties it.
    for (const auto& [report, shown] : {std::pair{1.3f, 1.0f}, std::pair{-0.2f, 0.0f}}) {
        display->SetLoaderProgress(report);
        Seconds(1.0f);
        EXPECT_FLOAT_EQ(Fill(), shown) << report;
    }
    // The second argument is a text key; the caption shows the text found for it.
    display->SetLoaderProgress(0.5f, "ui-loading");
    EXPECT_EQ(driver->Text(LoaderPath("LoadingBar/Caption")), "Loading...");
}

TEST_F(LoaderTest, HideFadesOutAndAShowCancelsEveryFade) {
    display->ShowLoader(false);
    display->HideLoader();
    Seconds(1.0f);
    EXPECT_TRUE(Loader().IsShowing);  // the fade waits 0.5 s, then runs 1 s
    // Now 1.6 s after the hide, just past the 1.5 s that the wait and the fade take together.
    Seconds(0.6f);
    EXPECT_FALSE(Loader().IsShowing);

    // Two hides, then a show: no fade may be left to hide the loader later.
    display->ShowLoader(false);
    display->HideLoader();
    Seconds(0.3f);
    display->HideLoader();
    display->ShowLoader(false);
    // Long enough for both fades to have ended if they were still alive: the first would finish
    // 1.2 s after the show and the second 1.5 s after it.
    Seconds(2.0f);
    EXPECT_TRUE(Loader().IsShowing);
    EXPECT_FLOAT_EQ(Loader().GetRootWidget()->Alpha(), 1.0f);
    EXPECT_FLOAT_EQ(Fill(), 0.0f);
}

TEST_F(LoaderTest, ShowLoaderSwitchesTheButtonsOnOneInstance) {
    display->ShowLoader(false);
    LoaderScreen* loader = display->Loader();
    // Without this, the comparison of instances below would also pass for two null pointers.
    ASSERT_NE(loader, nullptr);
    EXPECT_FALSE(driver->IsActive(LoaderPath("ResetSettingsButton")));
    EXPECT_FALSE(driver->IsActive(LoaderPath("StartNewGameButton")));
    display->ShowLoader(true);
    EXPECT_EQ(display->Loader(), loader);
    EXPECT_TRUE(driver->IsActive(LoaderPath("ResetSettingsButton")));
    EXPECT_TRUE(driver->IsActive(LoaderPath("StartNewGameButton")));
}

TEST_F(LoaderTest, ResetSettingsWarnsThenContinuesAndOnlyOnce) {
    display->ShowLoader(true);
    ASSERT_TRUE(driver->Click(LoaderPath("ResetSettingsButton")));
    EXPECT_THAT(Events(), ElementsAre("try", "reset_graphics"));
    // Must hold before the first entry is taken from the list below.
    ASSERT_EQ(Screen()->OpenDialogs().size(), 1u);
    auto* dialog = dynamic_cast<UiWarningDialogView*>(Screen()->OpenDialogs()[0]);
    EXPECT_EQ(dialog->WarningText()->Text(), "Settings restored");
    EXPECT_EQ(dialog->TitleLabel()->Text(), "Warning");

    // The dialog blocks taps on the loader; a second choice is refused anyway.
    EXPECT_TRUE(driver->Click(LoaderPath("StartNewGameButton")));
    // Calls the handler directly, going round the dialog that covers the button. This is where the
    // second "try" comes from; the flow refuses it because the first choice used up inIntro.
    Loader().StartNewGameButton()->HandleClick();
    Seconds(0.5f);
    // The game continues only once the warning has been closed, so "continue" is the last event
    // and is absent until here.
    ASSERT_TRUE(driver->Click(DialogButton("WarningDialogView", "CancelButton")));
    Seconds(0.6f);
    EXPECT_THAT(Events(), ElementsAre("try", "reset_graphics", "try", "continue"));
}

// The loader's and the dialogs' buttons show their texts in the current language, not their keys,
// and follow a change of language.
TEST_F(LoaderTest, ButtonLabelsShowTheirTextsInTheCurrentLanguage) {
    engine::Localization& texts = engine::Localization::Shared();
    // Both languages are loaded up front, so the loop below only has to switch between them.
    ASSERT_TRUE(texts.Load(runtime.GetResources(), "English"));
    ASSERT_TRUE(texts.Load(runtime.GetResources(), "French"));
    texts.SetLanguage("English");
    // Called for its effect: it shows the loader with its buttons. The views all open under
    // English, so the French round proves that labels already on screen are updated.
    Loader();
    ASSERT_NE(display->OpenDialog("ConfirmDialogView", nullptr), nullptr);
    ASSERT_NE(display->OpenDialog("WarningDialogView", nullptr), nullptr);
    const std::vector<std::pair<std::string, const char*>> labels{
        {LoaderPath("ResetSettingsButton/Label"), "ui-reset_settings"},
        {LoaderPath("StartNewGameButton/Label"), "ui-new_game"},
        {DialogButton("ConfirmDialogView", "CancelButton/Label"), "ui-cancel"},
        {DialogButton("ConfirmDialogView", "ConfirmButton/Label"), "ui-confirm"},
        {DialogButton("WarningDialogView", "CancelButton/Label"), "ui-ok"},
    };
    for (const char* language : {"English", "French"}) {
        ASSERT_TRUE(texts.SetLanguage(language));
        for (const auto& [path, key] : labels) {
            SCOPED_TRACE(std::string(language) + " " + path);
            engine::SceneObject* object = driver->Find(path);
            ASSERT_NE(object, nullptr);
            const auto* label = object->GetComponent<engine::ui::Label>();
            ASSERT_NE(label, nullptr);
            // Makes sure the comparison below is against a real entry of this language.
            ASSERT_TRUE(texts.Has(key));
            EXPECT_EQ(label->Text(), texts.Get(key));
            // Guards against a label that shows its raw key, such as "ui-cancel".
            EXPECT_NE(label->Text(), key);
        }
    }
    // The shared texts outlive this test, so the language is put back for the tests that follow.
    texts.SetLanguage("English");
}

TEST_F(LoaderTest, NewGameAsksAndEveryEndButConfirmContinues) {
    struct Case {
        const char* label;
        // How the case ends the open dialog. A std::function is needed because some cases capture
        // the test and others capture nothing.
        std::function<void(UiBaseDialogView&)> end;
        const char* outcome;
    };
    const std::vector<Case> cases{
        {"confirm",
         [this](UiBaseDialogView&) {
             driver->Click(DialogButton("ConfirmDialogView", "ConfirmButton"));
         },
         "new_game"},
        {"cancel",
         [this](UiBaseDialogView&) {
             driver->Click(DialogButton("ConfirmDialogView", "CancelButton"));
         },
         "continue"},
        {"closed at once", [](UiBaseDialogView& dialog) { dialog.Close(); }, "continue"},
        {"other result",
         [](UiBaseDialogView& dialog) {
             // The cast works on a reference, so it would throw if the confirm dialog were not
             // also a warning dialog. The result "close" belongs to neither button, which shows
             // that only "confirm_button" starts a new game.
             dynamic_cast<UiWarningDialogView&>(dialog).StartAnimatedClose("close");
         },
         "continue"},
    };
    display->ShowLoader(true);
    for (const Case& c : cases) {
        Events().clear();
        // The previous case's click spent the one choice, so it is granted again.
        flow.inIntro = true;
        ASSERT_TRUE(driver->Click(LoaderPath("StartNewGameButton"))) << c.label;
        ASSERT_EQ(Screen()->OpenDialogs().size(), 1u) << c.label;
        Seconds(0.5f);
        c.end(*Screen()->OpenDialogs()[0]);
        Seconds(0.6f);
        // Exactly two entries: the attempt and a single outcome, however the dialog ended.
        EXPECT_THAT(Events(), ElementsAre("try", c.outcome)) << c.label;
    }
    Events().clear();
    // The last case left inIntro false, so the click is recorded as an attempt but opens no
    // dialog.
    driver->Click(LoaderPath("StartNewGameButton"));  // after the intro
    EXPECT_THAT(Events(), ElementsAre("try"));
    EXPECT_TRUE(Screen()->OpenDialogs().empty());
}

// --- Display manager ---

TEST(UiRootHeight, FollowsTheScreenAspect) {
    // Screens of 16:9 or wider get 1080. Narrower ones get a height that keeps 1920 units across:
    // 1280x800 gives 1920 * 800 / 1280 = 1200. For 1080x1920 the same sum is 3413.33 and 3414 is
    // expected, so the fraction goes up.
    const struct {
        int width, height, expected;
    } cases[] = {{2340, 1080, 1080},
                 {1920, 1080, 1080},
                 {1280, 800, 1200},
                 {2048, 1536, 1440},
                 {1080, 1920, 3414}};
    for (const auto& c : cases) {
        EXPECT_EQ(UiScreenManager::UiRootHeightFor(c.width, c.height), c.expected)
            << c.width << "x" << c.height;
    }
}

class CameraRegistrationTest : public UiViewFixture {
protected:
    // Builds a world camera with a hands camera as its child. The display is not called here, yet
    // the tests find the new camera current, so adding the controller is enough to register it.
    GameCameraController* MakeGameCamera(const std::string& name) {
        engine::SceneObject* object = runtime.CreateObject(name);
        object->AddComponent<engine::Camera>();
        engine::SceneObject* hands = runtime.CreateObject("Hands", &object->GetTransform());
        hands->AddComponent<engine::Camera>();
        auto* controller = object->AddComponent<GameCameraController>();
        controller->SetHandsCamera(hands->GetComponent<engine::Camera>());
        return controller;
    }
};

TEST_F(CameraRegistrationTest, TheLastGameCameraIsCurrentAndTheOldOneIsSwitchedOff) {
    GameCameraController* first = MakeGameCamera("First");
    EXPECT_EQ(display->CurrentGameCamera(), first);
    // Registering the current camera must not treat it as the old one and switch it off.
    display->SetCurrentGameCamera(first);  // again: nothing changes
    EXPECT_TRUE(first->Camera()->Enabled());
    EXPECT_TRUE(first->HandsCamera()->Enabled());

    GameCameraController* second = MakeGameCamera("Second");
    EXPECT_EQ(display->CurrentGameCamera(), second);
    // Losing the current place turns off both the world camera and its hands camera.
    EXPECT_FALSE(first->Camera()->Enabled());
    EXPECT_FALSE(first->HandsCamera()->Enabled());
    display->DisableGameCamera();
    EXPECT_FALSE(second->HandsCamera()->Enabled());
    display->EnableGameCamera();
    EXPECT_TRUE(second->Camera()->Enabled());
    EXPECT_TRUE(second->HandsCamera()->Enabled());
}

TEST_F(CameraRegistrationTest, GraphicsLevelGoesToTheCurrentGameCameraOnly) {
    GameCameraController* first = MakeGameCamera("First");
    GameCameraController* second = MakeGameCamera("Second");
    // Both cameras start at level 0, so a DeferredShading seen later can only come from the
    // targets.
    for (GameCameraController* gameCamera : {first, second}) {
        gameCamera->ApplyImprovedGraphics(0);
    }
    GameSettingsTargets targets;
    targets.ApplyImprovedGraphics(1);
    EXPECT_EQ(second->Camera()->renderingPath, engine::RenderingPath::DeferredShading);
    EXPECT_EQ(first->Camera()->renderingPath, engine::RenderingPath::Forward);

    first->EnableCamera();  // Current again.
    // The second camera keeping DeferredShading shows that level 0 passed it by. The first was on
    // Forward already, so the next step raises it to prove that it is the one being reached.
    targets.ApplyImprovedGraphics(0);
    EXPECT_EQ(first->Camera()->renderingPath, engine::RenderingPath::Forward);
    EXPECT_EQ(second->Camera()->renderingPath, engine::RenderingPath::DeferredShading);
    targets.ApplyImprovedGraphics(1);
    EXPECT_EQ(first->Camera()->renderingPath, engine::RenderingPath::DeferredShading);
}

TEST_F(CameraRegistrationTest, RegisteringTheUiCameraAgainKeepsItOn) {
    UiCameraController* ui = display->CurrentUiCamera();
    ASSERT_NE(ui, nullptr);
    display->SetCurrentUiCamera(ui);
    EXPECT_TRUE(ui->Camera()->Enabled());
    EXPECT_TRUE(ui->Camera()->orthographic);
    EXPECT_EQ(ui->Object().Layer(), DisplayManager::kUiLayer);
}

TEST_F(CameraRegistrationTest, TheUiCameraDrawsOnlyTheUiLayerOverTheWorld) {
    const engine::Camera* uiCamera = display->CurrentUiCamera()->Camera();
    EXPECT_EQ(uiCamera->clearFlags, engine::CameraClearFlags::DepthOnly);
    // Equality, not a bit test: the mask must hold the UI layer's bit and no other.
    EXPECT_EQ(uiCamera->cullingMask, 1 << DisplayManager::kUiLayer);
    EXPECT_FALSE(uiCamera->allowHDR);
    EXPECT_FALSE(uiCamera->allowMSAA);
}

// Every camera in the game's blueprints outside the UI layer leaves that layer out, so the UI
// is drawn once, by the UI camera.
TEST(WorldCameras, LeaveTheUiLayerOut) {
    engine::Runtime runtime;
    int cameras = 0;
    // Visits a blueprint node, then its children. The lambda is kept in a std::function that it
    // captures by reference, so that it can call itself.
    std::function<void(const engine::Json&, const std::string&)> walk =
        [&](const engine::Json& node, const std::string& where) {
            // A node without a layer counts as layer 0, and missing components or children as
            // empty lists.
            const int layer = node.value("layer", 0);
            for (const engine::Json& component : node.value("components", engine::Json::array())) {
                if (component.value("type", std::string()) != "Camera") {
                    continue;
                }
                engine::Camera camera;
                camera.ReadFields(component.value("fields", engine::Json::object()));
                // The two flags must differ. Off the UI layer the right side is true, so the
                // camera must not draw that layer; on it the right side is false, so the camera
                // must draw it.
                EXPECT_NE(camera.DrawsLayer(DisplayManager::kUiLayer),
                          layer != DisplayManager::kUiLayer)
                    << where;
                ++cameras;
            }
            for (const engine::Json& child : node.value("children", engine::Json::array())) {
                // The file's path is handed down unchanged, so a failure deep in a tree still
                // names its file.
                walk(child, where);
            }
        };
    const std::filesystem::path root = std::filesystem::path(RENOVATION_DATA_DIR) / "resources";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() == ".json") {
            std::ifstream file(entry.path());
            walk(engine::Json::parse(file), entry.path().string());
        }
    }
    // If no camera were found, the checks above would never run and the test would pass without
    // proving anything.
    EXPECT_GT(cameras, 0);
}

TEST_F(CameraRegistrationTest, ASecondDisplayManagerRemovesItself) {
    LogCapture log;
    engine::SceneObject* other = runtime.CreateObject("Other");
    other->AddComponent<DisplayManager>()->Init();
    EXPECT_TRUE(log.Contains("Attempt of creating second Display Manager"));
    EXPECT_TRUE(other->IsDestroyed());
    EXPECT_EQ(DisplayManager::Instance(), display);
    // The first manager still answers after the second has gone: 1080 units over 540 pixels is
    // 2.0.
    EXPECT_FLOAT_EQ(display->PixelSizeAdjustmentForHeight(540), 2.0f);
}

}  // namespace
}  // namespace game::test

namespace {

struct HeightCase {
    const char* name;
    int width;
    int height;
    int expected;
};

// Runs each HeightCase as a test of its own, so one wrong size does not hide the others.
class UiRootHeightTest : public ::testing::TestWithParam<HeightCase> {};

// A screen without a size yet (a window being made, a minimised one) keeps the default height.
TEST_P(UiRootHeightTest, GivesAHeightForEveryScreenSize) {
    const HeightCase& c = GetParam();
    EXPECT_EQ(game::UiScreenManager::UiRootHeightFor(c.width, c.height), c.expected);
}

// The last argument turns each case's name into its test's suffix, so names must be unique and
// free of spaces and punctuation. Tablet is narrower than 16:9: 1920 * 1200 / 1600 = 1440.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiRootHeightTest,
    ::testing::Values(HeightCase{"Wide", 2400, 1080, 1080}, HeightCase{"Tablet", 1600, 1200, 1440},
                      HeightCase{"NoWidth", 0, 1080, 1080}, HeightCase{"NoHeight", 1920, 0, 1080},
                      HeightCase{"NoSize", 0, 0, 1080}, HeightCase{"Negative", -5, 100, 1080}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
