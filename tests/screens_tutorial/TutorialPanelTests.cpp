/*
 * Tests the shipped tutorial panel on a display manager with a recording analytics client, and
 * checks the localisation files behind its labels. The fixture loads English, installs the client
 * and creates a game camera before a test opens the panel. Clicks go through the UI driver by
 * object path, while logged times follow a clock that only Advance moves. The last test needs no
 * panel and compares the data files alone.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/camera/GameCamera.h"
#include "core/services/Analytics.h"
#include "engine/Localization.h"
#include "engine/Rendering.h"
#include "engine/ui/Label.h"
#include "screens/PlayerControlsPanel.h"
#include "screens/tutorial/TutorialPanel.h"
#include "screens_tutorial/TutorialTestSupport.h"
#include "ui/LocalizedLabel.h"
#include "ui/UiViewFixture.h"

namespace game::test {
namespace {

using tutorial_test::PathOf;
using tutorial_test::RecordingAnalytics;

// Must match the file names in the localisation folder without their extension; the last test
// compares the two as sets.
constexpr std::array<const char*, 13> kLanguages = {
    "English", "Russian", "Italian",    "German", "French", "Spanish", "Portuguese",
    "Turkish", "Polish",  "Indonesian", "Thai",   "Korean", "Japanese"};

// A file that can't be opened yields empty text, not an error, so it is the JSON parse that
// reveals it.
std::string ReadData(const std::string& relative) {
    std::ifstream file(std::string(RENOVATION_DATA_DIR) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The localisation keys the shipped resource's labels name, in document order.
void CollectKeys(const engine::Json& node, std::vector<std::string>& keys) {
    // The empty-array default lets nodes without components pass through.
    for (const engine::Json& component : node.value("components", engine::Json::array())) {
        if (component.value("type", "") == "UiLocalizedLabel") {
            keys.push_back(component["fields"].value("key", ""));
        }
    }
    // Children follow their parent's own keys, and repeated keys are kept, so the list has one
    // entry per localised label and its length can be compared with the number of live labels.
    for (const engine::Json& child : node.value("children", engine::Json::array())) {
        CollectKeys(child, keys);
    }
}

std::vector<std::string> ShippedKeys() {
    std::vector<std::string> keys;
    CollectKeys(engine::Json::parse(ReadData("resources/prefabs/ui/TutorialPanelView.json")), keys);
    return keys;
}

// The shipped tutorial on the display manager's screen, over a game camera, with the real
// English texts and a clock the test turns.
class TutorialPanelTest : public UiViewFixture {
protected:
    // The client is installed before Initialize so that the analytics start with the recorder,
    // which answers the dependency check at once.
    TutorialPanelTest() {
        RegisterScreenComponents();
        engine::Localization::Shared().Load(runtime.GetResources(), "English");
        engine::Localization::Shared().SetLanguage("English");
        AnalyticsManager::Instance().SetClient(analytics);
        AnalyticsManager::Instance().Initialize();
        engine::SceneObject* cameraObject = runtime.CreateObject("PlayerCamera");
        cameraObject->AddComponent<engine::Camera>();
        gameCamera = cameraObject->AddComponent<GameCameraController>();
    }
    // The shared localisation outlives the fixture and one test switches it to German, so English
    // is restored for whichever test runs next.
    ~TutorialPanelTest() override { engine::Localization::Shared().SetLanguage("English"); }

    TutorialPanel* Open() {
        auto* panel = dynamic_cast<TutorialPanel*>(display->OpenPanel("TutorialPanelView"));
        if (panel != nullptr) {
            // The clock is replaced only after OpenPanel has shown the panel, so the first show
            // was not timed by now. A test that checks exact seconds has to show the panel again
            // first.
            panel->SetClock([this] { return now; });
        }
        return panel;
    }
    bool CameraOn() const { return gameCamera->Camera()->Enabled(); }
    // A failed ASSERT here returns from this helper only; the calling test goes on.
    void ClickClose(const TutorialPanel& panel) {
        ASSERT_NE(panel.CloseWindowButton(), nullptr);
        ASSERT_TRUE(driver->Click(PathOf(panel.CloseWindowButton()->Object())));
    }
    void ExpectScales(const TutorialPageIndicatorView& indicator,
                      const std::vector<float>& expected) const {
        const std::vector<float> scales = DotScales(indicator);
        // The sizes are compared first because the loop indexes expected by the dots found.
        ASSERT_EQ(scales.size(), expected.size());
        for (std::size_t i = 0; i < scales.size(); ++i) {
            EXPECT_NEAR(scales[i], expected[i], 1e-4f) << "dot " << i;
        }
    }
    std::vector<float> DotScales(const TutorialPageIndicatorView& indicator) const {
        std::vector<float> scales;
        for (int i = 0; i < indicator.DotCount(); ++i) {
            scales.push_back(indicator.Dot(i)->GetTransform().LocalScale().x);
        }
        return scales;
    }
    void Advance(double seconds) {
        // The cast cuts off whatever is finer than the clock's tick, so seconds that are compared
        // exactly should be whole ticks.
        now += std::chrono::duration_cast<TutorialPanel::Clock::duration>(
            std::chrono::duration<double>(seconds));
    }

    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    GameCameraController* gameCamera = nullptr;
    // Starts an hour past the clock's epoch, so a show time left at its default would add 3600 s
    // to the result and be noticed.
    TutorialPanel::Clock::time_point now = TutorialPanel::Clock::time_point(std::chrono::hours(1));
};

// Two rounds of close and open prove that the cycle repeats: the camera is on exactly while the
// panel is hidden, and the event count equals the round, so a second event from one hide would
// fail.
TEST_F(TutorialPanelTest, CloseHidesThePanelAndTheNextOpenShowsTheSameInstance) {
    ASSERT_TRUE(CameraOn());
    TutorialPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsShowing);
    EXPECT_TRUE(panel->MainRoot()->ActiveInHierarchy());
    EXPECT_FALSE(CameraOn()) << "the game camera is off while the tutorial shows";

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ClickClose(*panel);
        EXPECT_FALSE(panel->IsShowing);
        EXPECT_FALSE(panel->MainRoot()->ActiveSelf());
        EXPECT_TRUE(CameraOn());
        EXPECT_EQ(analytics->timesSpent.size(), static_cast<std::size_t>(round))
            << "one event per hide";
        driver->Step(2);
        EXPECT_EQ(display->OpenPanel("TutorialPanelView"), panel) << "hidden, not destroyed";
        EXPECT_TRUE(panel->IsShowing);
        EXPECT_TRUE(panel->MainRoot()->ActiveInHierarchy());
        EXPECT_FALSE(CameraOn());
    }
}

// In the second round 1000 s pass hidden and 2.25 s shown, and 2.25 must be logged; measured from
// the first show it would be 1092.75. The last round shows that a hide with no time passed still
// logs an event, with 0.
TEST_F(TutorialPanelTest, EachHideLogsTheSecondsSinceTheLatestShow) {
    TutorialPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    struct Case {
        double hiddenBefore;
        double shown;
    };
    // A show restarts the measurement: the time hidden before it never counts.
    const std::vector<Case> cases{{0.0, 90.5}, {1000.0, 2.25}, {3.0, 0.0}};
    // Shows the open panel again so that the measurement starts on the test's clock, which Open
    // installed after the first show.
    panel->Show(nullptr);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            Advance(cases[i].hiddenBefore);
            ASSERT_EQ(display->OpenPanel("TutorialPanelView"), panel);
        }
        Advance(cases[i].shown);
        ClickClose(*panel);
        ASSERT_EQ(analytics->timesSpent.size(), i + 1);
        EXPECT_DOUBLE_EQ(analytics->timesSpent[i], cases[i].shown);
    }
}

// Page 2 is reported while the dots are still moving from page 0 to page 1. The running animation
// has to jump to its end before the next one starts, or dot 0 would be left partly enlarged.
TEST_F(TutorialPanelTest, QuickSwipesAcrossThreePagesLeaveOnlyTheLastDotEnlarged) {
    TutorialPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    TutorialPageIndicatorView* indicator = panel->IndicatorView();
    ASSERT_NE(indicator, nullptr);
    ASSERT_EQ(indicator->DotCount(), 3);
    Seconds(0.5f);
    EXPECT_EQ(indicator->CurrentIndex(), 0);
    ExpectScales(*indicator, {1.5f, 1.0f, 1.0f});

    // The pages' centre-on-child reports page 1 and, a frame later, page 2.
    engine::ui::CenterOnChild* centre = panel->CenterOnChild();
    ASSERT_NE(centre, nullptr);
    centre->OnCenter.Raise(1);
    driver->Step(1);
    centre->OnCenter.Raise(2);
    EXPECT_EQ(indicator->CurrentIndex(), 2);
    // The first animation was ended at once: page 0's dot is back at 1 and page 1's dot
    // shrinks from 1.5.
    ExpectScales(*indicator, {1.0f, 1.5f, 1.0f});
    driver->Step(1);
    // One frame into the second animation the last dot is strictly between its two sizes, which
    // makes it a sensitive probe for the calls below.
    const float growing = DotScales(*indicator)[2];
    EXPECT_GT(growing, 1.0f);
    EXPECT_LT(growing, 1.5f);

    // Out of range and repeated pages change nothing, not even the running animation.
    for (const int ignored : {-1, 3, 2}) {
        indicator->SetPage(ignored);
        EXPECT_EQ(indicator->CurrentIndex(), 2) << ignored;
        EXPECT_FLOAT_EQ(DotScales(*indicator)[2], growing) << ignored;
    }
    Seconds(0.5f);
    ExpectScales(*indicator, {1.0f, 1.0f, 1.5f});
}

TEST_F(TutorialPanelTest, SwipingThePagesMovesTheEnlargedDotToTheCentredPage) {
    TutorialPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    TutorialPageIndicatorView* indicator = panel->IndicatorView();
    const std::string pages = PathOf(panel->CenterOnChild()->Object()) + "/Grid/Page";
    driver->Step(1);  // The pages' grid lays them out before the first frame.
    // Both centres are taken before the first drag, since dragging moves the pages; the same swipe
    // then serves both rounds.
    const auto first = driver->ScreenCentre(pages + "0");
    const auto second = driver->ScreenCentre(pages + "1");
    ASSERT_TRUE(first.has_value() && second.has_value());
    // Three quarters of a page to the left, twice: the pages' centre-on-child snaps to the
    // next page each time and the dots follow.
    const engine::Vector2 swipe = (*first - *second) * 0.75f;
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        // The drag has to start on the page now in view, which is the one before the expected
        // page.
        ASSERT_TRUE(driver->Drag(pages + std::to_string(page - 1), swipe));
        Seconds(1.5f);
        ASSERT_NE(panel->CenterOnChild()->Centered(), nullptr);
        EXPECT_EQ(panel->CenterOnChild()->Centered()->Name(), "Page" + std::to_string(page));
        EXPECT_EQ(indicator->CurrentIndex(), page);
        std::vector<float> expected(3, 1.0f);
        expected[static_cast<std::size_t>(page)] = 1.5f;
        ExpectScales(*indicator, expected);
    }
}

TEST_F(TutorialPanelTest, TheShippedPagesShowTheirTextsInTheCurrentLanguage) {
    const std::vector<std::string> keys = ShippedKeys();
    ASSERT_GE(keys.size(), 4u) << "three pages and the close button";
    TutorialPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    const std::vector<UiLocalizedLabel*> labels =
        panel->Object().GetComponentsInChildren<UiLocalizedLabel>(true);
    // One live label per key in the resource; a missing or additional label would show here.
    ASSERT_EQ(labels.size(), keys.size());

    const engine::Json english = engine::Json::parse(ReadData("localization/English.json"));
    const engine::Json german = engine::Json::parse(ReadData("localization/German.json"));
    for (UiLocalizedLabel* label : labels) {
        SCOPED_TRACE(label->Key());
        // The fallback text makes a key that is absent from the table fail visibly.
        EXPECT_EQ(label->GetComponent<engine::ui::Label>()->Text(),
                  english.value(label->Key(), "<missing>"));
    }
    EXPECT_EQ(panel->CloseWindowButton()->Label()->Text(), "Close");

    // A language switch while the panel is hidden reaches its labels too.
    ClickClose(*panel);
    // The constructor loaded English only, so the switch is also given the resources. The label
    // pointers are still good because closing hides the panel without destroying it.
    ASSERT_TRUE(engine::Localization::Shared().SetLanguage("German", &runtime.GetResources()));
    for (UiLocalizedLabel* label : labels) {
        SCOPED_TRACE(label->Key());
        EXPECT_EQ(label->GetComponent<engine::ui::Label>()->Text(),
                  german.value(label->Key(), "<missing>"));
    }
}

// Works on the files alone, without a runtime or the fixture.
TEST(TutorialTexts, EveryLanguageHasItsOwnTextForEveryKeyOfThePanel) {
    const std::vector<std::string> keys = ShippedKeys();
    ASSERT_FALSE(keys.empty());
    const engine::Json english = engine::Json::parse(ReadData("localization/English.json"));
    std::set<std::string> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(RENOVATION_DATA_DIR) + "/localization")) {
        files.insert(entry.path().stem().string());
    }
    // Comparing sets ignores directory order and fails both for a listed language without a file
    // and for a file that isn't listed.
    EXPECT_EQ(files, std::set<std::string>(kLanguages.begin(), kLanguages.end()));
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        // A broken or missing table gives a discarded value, which the next check turns into a
        // failure under the language's name instead of an exception.
        const engine::Json table = engine::Json::parse(
            ReadData(std::string("localization/") + language + ".json"), nullptr, false);
        ASSERT_TRUE(table.is_object());
        for (const std::string& key : keys) {
            SCOPED_TRACE(key);
            // Has to stop the test here, because indexing a const JSON object with an absent key
            // is undefined.
            ASSERT_TRUE(table.contains(key));
            const std::string text = table[key].get<std::string>();
            EXPECT_FALSE(text.empty());
            if (std::string(language) != "English") {
                // Text identical to the English counts as untranslated, even where two languages
                // might share a word.
                EXPECT_NE(text, english[key].get<std::string>()) << "a translation of its own";
            }
        }
    }
}

}  // namespace
}  // namespace game::test
