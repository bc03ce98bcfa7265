/*
 * Checks how the display manager and its screens open, reuse, update and close panels and dialogs.
 * Small recording views are registered under test type names, blueprints in the fixture refer to
 * those names, and each hook adds a "name:hook" entry to Events(). Most tests clear that list
 * after their setup or look at object state, so an expected list holds just what the step under
 * test caused.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "UiViewFixture.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Widget.h"

namespace game::test {
namespace {

using ::testing::ElementsAre;

// Gives entries such as "PanelA:init". Two dialogs from one blueprint share a name and so leave
// identical entries.
void Record(const engine::Component& view, const std::string& hook) {
    Events().push_back(view.Name() + ":" + hook);
}

// Panels and dialogs that record their hooks; a panel named "SelfClosing" closes itself from
// its first update.
class RecordingPanel : public UiBasePanelView {
protected:
    void OnInit(const ViewParameters*) override { Record(*this, "init"); }
    void OnShow(const ViewParameters*) override { Record(*this, "show"); }
    void OnHide() override { Record(*this, "hide"); }
    void OnUpdate(float) override {
        // Recorded before the close, so a self-closing panel leaves "update" and then "close".
        Record(*this, "update");
        if (Name() == "SelfClosing") {
            Close();
        }
    }
    void OnClose() override { Record(*this, "close"); }
};

// Records no init and no hide, so those hooks can't show up in an expected list for dialogs.
class RecordingDialog : public UiBaseDialogView {
protected:
    void OnShow(const ViewParameters*) override { Record(*this, "show"); }
    void OnUpdate(float) override { Record(*this, "update"); }
    void OnClose() override { Record(*this, "close"); }
};

std::string PanelNode(const std::string& name) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "TestRecordingPanel"}]})";
}

// The blueprints cover the cases the tests need: plain panels, a dialog with its own panel at
// depth 3 and an inner one at 4, a dialog made of widgets without a panel at its root, and an
// object with no view at all.
class ViewBaseTest : public UiViewFixture {
protected:
    ViewBaseTest()
        : UiViewFixture({{"PanelA", PanelNode("PanelA")},
                         {"PanelB", PanelNode("PanelB")},
                         {"SelfClosing", PanelNode("SelfClosing")},
                         {"Dialog", R"({"name": "Dialog", "components": [
                            {"type": "UiPanel", "fields": {"depth": 3}},
                            {"type": "TestRecordingDialog"}],
                            "children": [{"name": "Inner", "components": [
                              {"type": "UiPanel", "fields": {"depth": 4}}]}]})"},
                         {"FlatDialog", R"({"name": "FlatDialog", "components": [
                            {"type": "UiWidget", "fields": {"depth": 1}},
                            {"type": "TestRecordingDialog"}],
                            "children": [
                              {"name": "Same", "components": [{"type": "UiWidget", "fields": {"depth": 2}}]},
                              {"name": "Nested", "components": [{"type": "UiPanel"},
                                {"type": "UiWidget", "fields": {"depth": 7}}]}]})"},
                         {"NotAView", R"({"name": "NotAView"})"}}) {}

    // Runs once, before the first fixture of the suite is built. The names must match the "type"
    // strings in the blueprints, or the nodes could not be turned into these components.
    static void SetUpTestSuite() {
        engine::ComponentRegistry::Register<RecordingPanel>("TestRecordingPanel");
        engine::ComponentRegistry::Register<RecordingDialog>("TestRecordingDialog");
    }
};

// A second open returns the same panel and calls show again, but not init. On closing, the panel's
// own hook runs before the subscribed callback, and the name can no longer be found straight away.
TEST_F(ViewBaseTest, PanelIsReusedByNameAndClosesHookFirst) {
    UiBasePanelView* first = display->OpenPanel("PanelA");
    ASSERT_NE(first, nullptr);
    first->OnCloseAction.Add([](UiBasePanelView& panel) { Record(panel, "callback"); });
    EXPECT_EQ(display->OpenPanel("PanelA"), first);
    EXPECT_THAT(Events(), ElementsAre("PanelA:init", "PanelA:show", "PanelA:show"));
    EXPECT_TRUE(first->IsShowing);

    Events().clear();
    first->Close();
    first->Close();  // a second close does nothing
    EXPECT_THAT(Events(), ElementsAre("PanelA:close", "PanelA:callback"));
    EXPECT_EQ(Screen()->FindPanel("PanelA"), nullptr);
    driver->Step();
    UiBasePanelView* fresh = display->OpenPanel("PanelA");
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(Screen()->FindPanel("PanelA"), fresh);
}

// PanelB is open but hidden and gets no update. Unlike panels, dialogs are not reused by name: two
// opens give two objects, and both are updated.
TEST_F(ViewBaseTest, UpdatesGoToShowingPanelsThenEveryDialog) {
    display->OpenPanel("PanelA");
    display->OpenPanel("PanelB")->Hide();
    UiBaseDialogView* first = display->OpenDialog("Dialog");
    UiBaseDialogView* second = display->OpenDialog("Dialog");
    ASSERT_NE(first, second);
    // Drops the init, show and hide entries of the setup, leaving the updates alone to be
    // compared.
    Events().clear();
    display->UpdateView(0.1f);
    EXPECT_THAT(Events(), ElementsAre("PanelA:update", "Dialog:update", "Dialog:update"));

    Events().clear();
    first->OnCloseAction.Add([](UiBaseDialogView& dialog) { Record(dialog, "callback"); });
    first->Close();
    // The order is the reverse of a panel's: for a dialog the callback comes first and the close
    // hook second.
    EXPECT_THAT(Events(), ElementsAre("Dialog:callback", "Dialog:close"));
    EXPECT_EQ(Screen()->OpenDialogs(), std::vector<UiBaseDialogView*>{second});
}

// The panel closes while the panels are being walked. The rest of that pass must still reach the
// dialog, and the second pass must leave the closed panel out.
TEST_F(ViewBaseTest, AViewClosedInItsOwnUpdateIsNotVisitedAgain) {
    display->OpenPanel("SelfClosing");
    display->OpenPanel("PanelB");
    display->OpenDialog("Dialog");
    Events().clear();
    display->UpdateView(0.1f);
    display->UpdateView(0.1f);
    // Panels go in name order.
    EXPECT_THAT(Events(), ElementsAre("PanelB:update", "SelfClosing:update", "SelfClosing:close",
                                      "Dialog:update", "PanelB:update", "Dialog:update"));
}

// The parameter is added to the blueprint's depth and does not replace it: 3 + 5002 = 5005 and 4 +
// 5002 = 5006. Without a panel on the dialog, its widgets are raised instead: 1 becomes 5003 and 2
// becomes 5004.
TEST_F(ViewBaseTest, DepthParameterIsAddedToPanelsOrToTheEnclosingPanelsWidgets) {
    const ViewParameters depth{{"depth", 5002}};
    UiBaseDialogView* panelled = display->OpenDialog("Dialog", &depth);
    EXPECT_EQ(panelled->GetComponent<engine::ui::Panel>()->Depth(), 5005);
    EXPECT_EQ(
        panelled->GetTransform().Find("Inner")->Object().GetComponent<engine::ui::Panel>()->Depth(),
        5006);

    UiBaseDialogView* flat = display->OpenDialog("FlatDialog", &depth);
    // The path has to exist and carry a widget, since no step of the chain is checked for null.
    auto depthOf = [&](const char* path) {
        return flat->GetTransform()
            .Find(path)
            ->Object()
            .GetComponent<engine::ui::Widget>()
            ->Depth();
    };
    EXPECT_EQ(flat->GetComponent<engine::ui::Widget>()->Depth(), 5003);
    EXPECT_EQ(depthOf("Same"), 5004);
    EXPECT_EQ(depthOf("Nested"), 7);  // drawn by its own panel

    // Parameters that lack a depth behave like no parameters. The result of 3 also shows that the
    // earlier open at 5005 did not alter the blueprint.
    const ViewParameters noDepth{{"text", std::string("x")}};
    EXPECT_EQ(display->OpenDialog("Dialog", &noDepth)->GetComponent<engine::ui::Panel>()->Depth(),
              3);
    EXPECT_EQ(display->OpenDialog("Dialog")->GetComponent<engine::ui::Panel>()->Depth(), 3);
}

// Three ways to fail, each giving null: a name without a path, an object without a view, and a
// view of the wrong kind. The last check shows that no failed open stays in the dialog list.
TEST_F(ViewBaseTest, UnknownNamesLogAndGiveNothing) {
    LogCapture log;
    EXPECT_EQ(display->OpenPanel("Missing"), nullptr);
    EXPECT_EQ(display->OpenDialog("NotAView"), nullptr);
    EXPECT_EQ(display->OpenDialog("PanelA"), nullptr);  // a panel is no dialog
    EXPECT_TRUE(log.Contains("Missing not exist in path"));
    EXPECT_TRUE(log.Contains("NotAView has no view of the requested kind"));
    EXPECT_TRUE(Screen()->OpenDialogs().empty());
}

TEST_F(ViewBaseTest, ClosingAPanelOfAnotherScreenWarnsOnThisOne) {
    UiBasePanelView* panel = display->OpenPanel("PanelA");
    LogCapture log;
    // This screen is made by hand beside the display manager's own, so it has never held the panel
    // or the dialog it is told about.
    UiBaseScreenView* other = runtime.CreateObject("Other")->AddComponent<UiBaseScreenView>();
    other->OnPanelClosed(*panel);
    EXPECT_TRUE(log.Contains("Panel closed and missing in current ScreenView"));
    other->OnDialogClosed(*display->OpenDialog("Dialog"));
    EXPECT_TRUE(log.Contains("Dialog window closed and missing in current ScreenView"));
}

// The first call owns the animation. A second call while it runs starts nothing, and its callback
// is dropped, not queued.
TEST_F(ViewBaseTest, HideAnimationRunsOnceAndEndsInClose) {
    UiBaseDialogView* dialog = display->OpenDialog("Dialog");
    int first = 0;
    int second = 0;
    dialog->PlayHideAnimation([&] { ++first; });
    dialog->PlayHideAnimation([&] { ++second; });
    Seconds(0.6f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(Screen()->OpenDialogs().empty());
}

// Replaces the screen while the hide animation is still under way. The full second that follows is
// longer than the 0.6 that completes the same animation in the test above, so a leftover callback
// would have shown itself.
TEST_F(ViewBaseTest, ADialogGoneWithItsScreenNeverCallsBack) {
    UiBaseDialogView* dialog = display->OpenDialog("Dialog");
    int calls = 0;
    dialog->PlayHideAnimation([&] { ++calls; });
    UiBaseScreenView* old = Screen();
    EXPECT_NE(display->OpenScreen("EmptyScreenView"), old);
    Seconds(1.0f);
    display->UpdateView(0.1f);
    EXPECT_EQ(calls, 0);
}

// The new screen must be found and checked before the old one is given up: both failing opens
// leave the current screen alive, and just the successful one ends it.
TEST_F(ViewBaseTest, AFailedScreenOpenKeepsTheCurrentScreen) {
    UiBaseScreenView* current = Screen();
    LogCapture log;
    EXPECT_EQ(display->OpenScreen("Missing"), nullptr);
    EXPECT_EQ(display->OpenScreen("PanelA"), nullptr);  // no screen view on it
    EXPECT_EQ(Screen(), current);
    EXPECT_TRUE(current->IsAlive());
    UiBaseScreenView* next = display->OpenScreen("EmptyScreenView");
    EXPECT_NE(next, current);
    EXPECT_FALSE(current->IsAlive());
}

// Dialogs hang outside the panels root, so an open dialog stays active in the hierarchy while the
// screen is hidden.
TEST_F(ViewBaseTest, ShowingAScreenSwitchesOnlyItsPanelsRoot) {
    UiBaseDialogView* dialog = display->OpenDialog("Dialog");
    display->HideScreen();
    EXPECT_FALSE(Screen()->PanelsRoot()->ActiveSelf());
    EXPECT_TRUE(dialog->Object().ActiveInHierarchy());
    display->ShowScreen();
    EXPECT_TRUE(Screen()->IsShowing);
    EXPECT_TRUE(Screen()->PanelsRoot()->ActiveSelf());
}

}  // namespace
}  // namespace game::test
