/*
 * Exercises the shared widgets on a bare runtime: layouts, the selectable list, the chooser built
 * over it, tooltips, the version label, long taps and the privacy button. Fixtures build on one
 * another, so the chooser tests run with the list fixture's scroll view and rows. Time moves by
 * explicit runtime steps, except for the long tap, which also needs real time to pass. Callbacks
 * and fakes collect results in vectors that the tests compare as a whole, which checks the order
 * and the number of calls together.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/Runtime.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"
#include "ui/Choosers.h"
#include "ui/CommonWidgets.h"
#include "ui/CommonWidgetsLists.h"
#include "ui_widgets/WidgetTestSupport.h"

using engine::SceneObject;
using engine::Vector2;
using engine::ui::Widget;
using namespace game;

namespace {

class WidgetsFixture : public ::testing::Test {
protected:
    WidgetsFixture() { widgets_test::InitWidgetPaths(runtime); }

    // The object gets its widget size and its children before the layout component is added, so
    // the layout has all it measures from the start. Each child carries a widget, because the
    // layout resizes them.
    template <class Layout>
    Layout* MakeLayout(int width, int height, int children) {
        SceneObject* object = runtime.CreateObject("Layout");
        object->AddComponent<Widget>()->SetSize(width, height);
        for (int i = 0; i < children; ++i) {
            runtime.CreateObject("Child" + std::to_string(i), &object->GetTransform())
                ->AddComponent<Widget>();
        }
        return object->AddComponent<Layout>();
    }
    // Drops the z part, so positions can be compared with plain pairs.
    static Vector2 ChildPosition(const engine::Component& layout, std::size_t index) {
        return Vector2(layout.GetTransform().GetChild(index)->LocalPosition());
    }

    // Declared before the runtime and so destroyed after it, which keeps the capture in place
    // while the runtime is taken down.
    test_support::LogCapture log;
    engine::Runtime runtime;
};

// The widget is divided into equal cells and the block is centred on the origin. For the row, 400
// / 4 gives cells 100 wide, and the first centre is -200 + 50 = -150.
TEST_F(WidgetsFixture, ArrangementsPlaceChildrenInCentredCells) {
    struct Case {
        const char* name;
        UiWidgetsArrangement::WidgetsArrangementType type;
        // Zero puts all children in one line. With 2, the "grid" case needs three rows for five
        // children, so its cells are 300 / 3 = 100 high, and the last child sits at the left of
        // its row. For a vertical layout the limit counts the children in a column: three children
        // make two columns, and the first is filled downwards before the second begins.
        int maxInRow, width, height, children;
        Vector2 cell;
        std::vector<Vector2> positions;
    };
    using Type = UiWidgetsArrangement::WidgetsArrangementType;
    const std::vector<Case> cases = {
        {"row",
         Type::Horizontal,
         0,
         400,
         50,
         4,
         {100, 50},
         {{-150, 0}, {-50, 0}, {50, 0}, {150, 0}}},
        {"column", Type::Vertical, 0, 80, 300, 3, {80, 100}, {{0, 100}, {0, 0}, {0, -100}}},
        {"grid",
         Type::Horizontal,
         2,
         200,
         300,
         5,
         {100, 100},
         {{-50, 100}, {50, 100}, {-50, 0}, {50, 0}, {-50, -100}}},
        {"columns", Type::Vertical, 2, 300, 200, 3, {150, 100}, {{-75, 50}, {-75, -50}, {75, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* layout = MakeLayout<UiWidgetsArrangement>(c.width, c.height, c.children);
        layout->ArrangementType = c.type;
        layout->MaxInRow = c.maxInRow;
        layout->Rebuild();
        EXPECT_EQ(layout->CellSize(), c.cell);
        for (std::size_t i = 0; i < c.positions.size(); ++i) {
            EXPECT_EQ(ChildPosition(*layout, i), c.positions[i]) << i;
        }
        // The layout also sizes its children, so a child's widget takes the width of its cell.
        const Widget* first = layout->GetTransform().GetChild(0)->Object().GetComponent<Widget>();
        EXPECT_EQ(first->Width(), static_cast<int>(c.cell.x));
    }
}

// The expected radius of 60 equals half the height of 100 plus the offset of 10.
TEST_F(WidgetsFixture, CircleArrangementSpreadsChildrenOnTheRadius) {
    auto* circle = MakeLayout<UiCircleArrangement>(200, 100, 4);
    circle->OffsetFromSideInPixels = 10;
    circle->Rebuild();
    // These are quarter turns cut to two decimals, and the tolerance is tight enough to tell: 60 *
    // cos(1.57) is about 0.048, while an exact quarter turn would give 0 and fail.
    const float angles[] = {0.0f, 1.57f, 3.14f, 4.71f};
    for (std::size_t i = 0; i < 4; ++i) {
        const Vector2 position = ChildPosition(*circle, i);
        EXPECT_NEAR(position.x, 60.0f * std::cos(angles[i]), 1e-3f) << i;
        EXPECT_NEAR(position.y, 60.0f * std::sin(angles[i]), 1e-3f) << i;
    }
}

// Rebuild is never called here; the change of size alone must move the children. At 800 wide two
// cells are 400 each, so the second centre lies at 200.
TEST_F(WidgetsFixture, ArrangementFollowsItsOwnWidgetSize) {
    auto* layout = MakeLayout<UiWidgetsArrangement>(400, 50, 2);
    runtime.Step(0.0f);
    layout->GetComponent<Widget>()->SetSize(800, 50);
    EXPECT_EQ(ChildPosition(*layout, 1), Vector2(200, 0));
}

// A selectable list on a scroll view with a grid of rows.
class SelectableListFixture : public WidgetsFixture {
protected:
    // The list is added last, when the panel, the scroll view and the child grid are already
    // there. The grid's cell width of 300 is the width a row is expected to take.
    SelectableListFixture() {
        SceneObject* object = runtime.CreateObject("List");
        object->AddComponent<engine::ui::Panel>()->SetClipping(true);
        object->AddComponent<engine::ui::ScrollView>();
        object->AddComponent<engine::ui::CenterOnChild>();
        runtime.CreateObject("Grid", &object->GetTransform())
            ->AddComponent<engine::ui::Grid>()
            ->SetCellSize(300, 60);
        list = object->AddComponent<UiSelectableList>();
        list->OnUpdateView = [this](const std::string& text) { updates.push_back(text); };
        list->OnSelectionMade = [this](const std::string& text) { choices.push_back(text); };
    }
    // Counts live rows only, because a destroyed row can remain a child of the grid until the next
    // step.
    std::size_t GridRows() const {
        std::size_t rows = 0;
        const engine::Transform& grid = list->Grid()->GetTransform();
        for (std::size_t i = 0; i < grid.ChildCount(); ++i) {
            rows += grid.GetChild(i)->Object().IsAlive() ? 1 : 0;
        }
        return rows;
    }

    UiSelectableList* list = nullptr;
    std::vector<std::string> updates;
    std::vector<std::string> choices;
};

// The first "Paint" stays, the second is dropped with one logged error, and the empty text makes
// no row.
TEST_F(SelectableListFixture, DuplicateAndEmptyTextsAreSkipped) {
    list->SetItems({"Paint", "", "Paint", "Tiles"});
    EXPECT_EQ(list->Items(), (std::vector<std::string>{"Paint", "Tiles"}));
    EXPECT_EQ(GridRows(), 2u);
    EXPECT_EQ(log.Errors("Item in selectable list already exists: Paint"), 1);
    EXPECT_EQ(list->Row("Paint")->GetComponent<Widget>()->Width(), 300);
}

// Unknown and empty texts return false and report nothing. Selecting the same row twice reports
// twice, and confirming adds a choice on top of the usual update.
TEST_F(SelectableListFixture, SelectMarksOneRowAndReportsEveryTime) {
    list->SetItems({"Paint", "Tiles"});
    EXPECT_FALSE(list->Select("Carpet"));
    EXPECT_FALSE(list->Select(""));
    EXPECT_TRUE(list->Select("Paint"));
    EXPECT_TRUE(list->Select("Paint"));  // Again: still reported.
    EXPECT_TRUE(list->SelectAndConfirm("Tiles"));
    EXPECT_EQ(updates, (std::vector<std::string>{"Paint", "Paint", "Tiles"}));
    EXPECT_EQ(choices, (std::vector<std::string>{"Tiles"}));
    EXPECT_FALSE(list->Row("Paint")->Selected);
    EXPECT_TRUE(list->Row("Tiles")->Selected);
    // The row's flag and its "Selected" child object have to change together, as the child is what
    // the player sees.
    EXPECT_TRUE(
        list->Row("Tiles")->Object().GetTransform().Find("Selected")->Object().ActiveSelf());
}

// The click goes through the row itself, so this covers the link from a row back to its list.
TEST_F(SelectableListFixture, ClickingARowSelectsAndConfirmsIt) {
    list->SetItems({"Paint", "Tiles"});
    list->Row("Tiles")->OnClick();
    EXPECT_EQ(list->SelectedItem, "Tiles");
    EXPECT_EQ(choices, (std::vector<std::string>{"Tiles"}));
}

// Three rows are replaced by two, and no old row may count as live even before a frame has passed.
// "Tiles" is in both lists, so it stays selected on its new row.
TEST_F(SelectableListFixture, SecondSetItemsLeavesNoGhostRows) {
    list->SetItems({"Paint", "Tiles", "Carpet"});
    list->Select("Tiles");
    list->SetItems({"Tiles", "Laminate"});
    EXPECT_EQ(GridRows(), 2u);
    EXPECT_EQ(list->Items(), (std::vector<std::string>{"Tiles", "Laminate"}));
    EXPECT_TRUE(list->Row("Tiles")->Selected);
    // A step of zero time is enough to remove the destroyed rows, after which the plain child
    // count agrees too.
    runtime.Step(0.0f);
    EXPECT_EQ(list->Grid()->GetTransform().ChildCount(), 2u);
}

// A chooser over a selectable list.
class ChooserFixture : public SelectableListFixture {
protected:
    // The clip height of 60 is set before Init, and it is the height the list returns to when it
    // rolls up. The parts and the callback are also handed over before Init.
    ChooserFixture() {
        list->GetComponent<engine::ui::Panel>()->SetBaseClipRegion({0, 0, 300, 60});
        SceneObject* object = runtime.CreateObject("Chooser");
        auto* label = runtime.CreateObject("Label", &object->GetTransform())
                          ->AddComponent<engine::ui::Label>();
        button = runtime.CreateObject("Button", &object->GetTransform())->AddComponent<Widget>();
        button->SetSize(250, 40);
        chooser = object->AddComponent<ChooseWidgetController>();
        chooser->SetParts(label, button, list);
        chooser->OnChoose = [this](const std::string& text) { chosen.push_back(text); };
        chooser->Init();
    }
    // The fourth part of the region is its height: {0, 0, 300, 60} gives 60.
    float ClipHeight() const { return chooser->ListPanel()->BaseClipRegion().w; }

    Widget* button = nullptr;
    ChooseWidgetController* chooser = nullptr;
    std::vector<std::string> chosen;
};

// "None" is put in front of whatever is passed, so even an empty list offers one row. The cells
// take the button's width of 250 in place of the grid's 300.
TEST_F(ChooserFixture, SetItemsPutsNoneFirstAndLeavesTheCallersListAlone) {
    const std::vector<std::string> items = {"Paint", "Tiles"};
    chooser->SetItems(items);
    EXPECT_EQ(items.size(), 2u);
    EXPECT_EQ(list->Items(), (std::vector<std::string>{"None", "Paint", "Tiles"}));
    chooser->SetItems({});
    EXPECT_EQ(list->Items(), (std::vector<std::string>{"None"}));
    EXPECT_EQ(list->Grid()->CellWidth(), 250.0f);
    EXPECT_FLOAT_EQ(chooser->MaxPanelHeight(), 200.0f);
}

// Unrolling raises the clip from 60 to 200 and fades the button out. A confirmed choice is
// reported at once, before any frame is stepped, and the way back restores the height of 60 and
// the button while the list fades to nothing.
TEST_F(ChooserFixture, ClickUnrollsAndAChoiceRollsBackUp) {
    chooser->SetItems({"Paint"});
    chooser->OnClick();
    runtime.Step(0.25f);
    EXPECT_FLOAT_EQ(ClipHeight(), 200.0f);
    EXPECT_FLOAT_EQ(button->Alpha(), 0.0f);

    chooser->SelectAndConfirm("Paint");
    EXPECT_EQ(chosen, (std::vector<std::string>{"Paint"}));
    runtime.Step(0.2f);
    runtime.Step(0.2f);
    EXPECT_FLOAT_EQ(ClipHeight(), 60.0f);
    EXPECT_FLOAT_EQ(button->Alpha(), 1.0f);
    EXPECT_FLOAT_EQ(chooser->ListPanel()->Alpha(), 0.0f);
}

// Showing the tooltip 0.1 seconds into its hide must cancel that hide, or its end would switch the
// root off later.
TEST_F(WidgetsFixture, TooltipShownDuringItsHideStaysOn) {
    SceneObject* parent = runtime.CreateObject("Parent");
    const ViewParameters params = {{"parentLocalCorners", engine::Vector3(10, 20, 0)}};
    UIbaseTooltip* tooltip =
        UIbaseTooltip::Create(TooltipType::ItemHolderTooltip, {}, &params, &parent->GetTransform());
    ASSERT_NE(tooltip, nullptr);
    // The corner's y of 20 is raised by 120 / 1.5 = 80, so the tooltip stands at 100.
    EXPECT_FLOAT_EQ(tooltip->GetRootWidget()->GetTransform().Position().y, 20.0f + 120.0f / 1.5f);
    runtime.Step(0.3f);
    tooltip->Hide(true);
    runtime.Step(0.1f);
    tooltip->Show();
    // Long enough for the interrupted hide to have ended, as the uninterrupted one below is over
    // after the same 0.3 seconds.
    runtime.Step(0.3f);
    EXPECT_TRUE(tooltip->MainRoot()->ActiveSelf());
    EXPECT_FLOAT_EQ(tooltip->GetRootWidget()->Alpha(), 1.0f);

    tooltip->Hide(true);
    runtime.Step(0.3f);
    EXPECT_FALSE(tooltip->MainRoot()->ActiveSelf());
}

// The blueprint links the "versionLabel" field to the child named "Text". The expected text comes
// from the build's own definition, so a new version needs no change here.
TEST_F(WidgetsFixture, TheVersionLabelShowsTheBuildsProjectVersion) {
    runtime.GetResources().AddText("resources/test/Version.json", R"({"name": "Version",
        "components": [{"type": "UiVersionLabel", "fields": {"versionLabel": "Text"}}],
        "children": [{"name": "Text", "components": [{"type": "UiLabel"}]}]})");
    SceneObject* object = runtime.GetResources().Instantiate(runtime, "test/Version", nullptr);
    ASSERT_NE(object, nullptr);
    const std::string version = RENOVATION_VERSION;
    EXPECT_FALSE(version.empty());
    EXPECT_EQ(UiVersionLabel::ApplicationVersion(), version);
    EXPECT_EQ(
        object->GetTransform().Find("Text")->Object().GetComponent<engine::ui::Label>()->Text(),
        "V " + version);
}

// Counts what a long tap reports.
class TapReceiver : public engine::Component, public ICanUiLongTap {
public:
    std::vector<std::string> events;
    void OnTapStarted(float) override { events.push_back("started"); }
    void OnTapCancelled() override { events.push_back("cancelled"); }
    void OnLongTap(SceneObject&) override { events.push_back("long"); }
};

// The press is timed by the real clock, not by frame time: ten steps of 0.1 seconds leave just
// "started". Once the long tap has fired, the release still reports a cancel.
TEST_F(WidgetsFixture, LongTapFiresOnceAndTheReleaseStillCancels) {
    SceneObject* object = runtime.CreateObject("Holder");
    auto* receiver = object->AddComponent<TapReceiver>();
    object->AddComponent<UILongTap>();
    auto& listener = engine::ui::EventListener::Get(*object);
    // Gives the new components a frame before the pointer goes down.
    runtime.Step(0.0f);
    listener.OnPointerPress(true);
    // A second of frames stepped at once is not half a second of real time.
    for (int i = 0; i < 10; ++i) {
        runtime.Step(0.1f);
    }
    EXPECT_EQ(receiver->events, (std::vector<std::string>{"started"}));
    // Must stay above the half second of real time that a long tap needs.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    runtime.Step(0.0f);
    // A second frame with the pointer still down would add another "long" if the tap could fire
    // twice.
    runtime.Step(0.0f);
    listener.OnPointerPress(false);
    EXPECT_EQ(receiver->events, (std::vector<std::string>{"started", "long", "cancelled"}));
}

// The privacy service answers at once with a fixed result.
class FakePrivacy : public engine::Trackable, public IDataPrivacyService {
public:
    std::string url;
    bool fail = false;
    int refreshes = 0;
    // One of the two callbacks runs before this returns, so a test can check the button right
    // after its click.
    void FetchDataPrivacyUrl(std::function<void(const std::string&)> onSuccess,
                             std::function<void(const std::string&)> onFailure) override {
        if (fail) {
            onFailure("offline");
        } else {
            onSuccess(url);
        }
    }
    void RefreshOptOutStatus() override { ++refreshes; }
};

// An address opens when it has a web scheme in upper or lower case, a host and no space. Of the
// seven cases three pass.
TEST_F(WidgetsFixture, PrivacyButtonOpensOnlyWebAddresses) {
    FakePrivacy privacy;
    UrlOpener opener;
    // The services are shared pointers to this test's local objects, so the last line must clear
    // them before those objects go out of scope.
    UiDataPrivacyButton::SetServices(&privacy, &opener);
    auto* button = runtime.CreateObject("Privacy")->AddComponent<UiDataPrivacyButton>();

    struct Case {
        std::string url;
        bool opens;
    };
    const Case cases[] = {{"https://example.org/privacy?u=1", true},
                          {"HTTP://example.org", true},
                          {"file:///etc/passwd", false},
                          {"javascript:alert(1)", false},
                          {"https://example.org/a b", false},
                          {"https://x.org/$(id)", true},  // Handed on verbatim, never run.
                          {"https://", false}};
    for (const Case& c : cases) {
        privacy.url = c.url;
        button->OnClick();
        EXPECT_EQ(button->PageOpened(), c.opens) << c.url;
        // Stands for the player coming back to the game. It is called after each of the seven
        // cases, yet the refresh count ends at 3, so only an opened page leads to a refresh.
        button->OnApplicationFocus(true);
    }
    EXPECT_EQ(opener.Opened().size(), 3u);
    EXPECT_EQ(privacy.refreshes, 3);

    privacy.fail = true;
    button->OnClick();
    EXPECT_EQ(log.Warnings("Failed to get data privacy url: offline"), 1);
    UiDataPrivacyButton::SetServices(nullptr, nullptr);
}

}  // namespace
