/*
 * Runs the slide screen, page selector and recycling list together, from JSON blueprints to
 * pointer input. The fixture registers the blueprints, creates the screen and supplies a driver
 * that clicks, drags and steps frames. The adapter is the data side: it names the page blueprint,
 * gives the page count and records the calls the list makes through the screen. The test then
 * compares three views of the same state, namely the panel's clip offset, the lit selector icons
 * and the recorded calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/ui/RecyclingScrollList.h"
#include "engine/ui/UiDriver.h"
#include "engine_ui/UiFixture.h"
#include "ui/CommonWidgets.h"
#include "ui/RecyclingScrollListView.h"
#include "ui/SlideScreens.h"
#include "ui_widgets/WidgetTestSupport.h"

using engine::SceneObject;
using namespace game;

namespace {

// Pages 400 x 300 side by side in a view of one page, on the toolkit's recycling list.
constexpr const char* kSlideScreen = R"({
    "name": "Slides",
    "components": [
        { "type": "UiSlideScreenView",
          "fields": { "scrollList": "Scroll", "pageSelector": "Selector" } }
    ],
    "children": [
        { "name": "Scroll",
          "components": [
              { "type": "UiPanel", "fields": { "clipping": true, "clipRegion": [0, 0, 400, 300] } },
              { "type": "UiScrollView", "fields": { "movement": "Horizontal" } },
              { "type": "UiCenterOnChild" }
          ],
          "children": [
              { "name": "List", "position": [-200, 150, 0],
                "components": [
                    { "type": "UiRecyclingScrollList",
                      "fields": { "cellWidth": 400, "cellHeight": 300, "arrangement": "Horizontal" } }
                ] }
          ] },
        { "name": "Selector", "position": [0, -250, 0],
          "components": [ { "type": "UiSlidePageSelector", "fields": { "pageButtonsGrid": "Buttons" } } ],
          "children": [ { "name": "Buttons", "components": [ { "type": "UiGrid" } ] } ] }
    ]
})";

// The page widget is as large as one list cell, 400 x 300, so a single page fills the view, and
// the drag component lets a drag that begins on a page move the list.
constexpr const char* kPage = R"({
    "name": "Page",
    "components": [
        { "type": "UiWidget", "fields": { "width": 400, "height": 300 } },
        { "type": "UiDragScrollView" }
    ]
})";

// Five pages; each bound page is named after its index.
class FivePages : public engine::Trackable, public UiSlideScreenAdapter {
public:
    // Counts the pages set up for the first time; refreshes of a reused page are kept apart in the
    // vector below, in call order.
    int initialised = 0;
    std::vector<int> refreshed;
    std::string GetItemResourceName() override { return "TestPage"; }
    int GetItemCount() override { return 5; }
    void InitializeItem(SceneObject&) override { ++initialised; }
    void RefreshItem(SceneObject& page, int index) override {
        // The new name lets the driver find a page by path, such as "List/Page3", whichever
        // recycled object is showing it.
        page.SetName("Page" + std::to_string(index));
        refreshed.push_back(index);
    }
};

class SlidePagingTest : public UiFixture {
protected:
    SlidePagingTest() {
        // The blueprints must be registered before Create, which looks the screen up by its
        // resource name.
        widgets_test::InitWidgetPaths(runtime,
                                      {{"SlideScreen", kSlideScreen}, {"TestPage", kPage}});
        screen = UiSlideScreenView::Create(&rootObject->GetTransform(), "SlideScreen");
    }
    // Gives null when the object or its component is absent, so the test asserts on it before
    // using the result.
    engine::ui::RecyclingScrollList* List() const {
        SceneObject* list = driver.Find("UiRoot/Slides/Scroll/List");
        return list != nullptr ? list->GetComponent<engine::ui::RecyclingScrollList>() : nullptr;
    }
    // Entry i belongs to page button i, so exactly one true value marks the page the selector
    // shows as current.
    std::vector<bool> LitIcons() const {
        std::vector<bool> lit;
        for (const auto& button : screen->PageSelector()->PageButtons()) {
            lit.push_back(button->IconSprite()->Enabled());
        }
        return lit;
    }
    // The clip offset grows by 400 for each page turned: 0 at page 0, 1200 at page 3.
    float ScrolledRight() const {
        return driver.Find("UiRoot/Slides/Scroll")
            ->GetComponent<engine::ui::Panel>()
            ->ClipOffset()
            .x;
    }

    test_support::LogCapture log;
    engine::ui::UiDriver driver{runtime, *camera};
    UiSlideScreenView* screen = nullptr;
    FivePages adapter;
};

TEST_F(SlidePagingTest, PagesTurnByButtonAndByDragOverTheRecyclingList) {
    ASSERT_NE(screen, nullptr);
    // The bare toolkit list on "Scroll" was given the view that adapts it.
    EXPECT_NE(dynamic_cast<RecyclingScrollListView*>(screen->ScrollList()), nullptr);
    screen->SetAdapter(&adapter);
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(adapter.refreshed, (std::vector<int>{0, 1}));  // Page 0 in view, page 1 beyond.
    EXPECT_EQ(adapter.initialised, 2);
    // The selector is set up after the adapter, because its buttons match the five pages that the
    // adapter reports.
    screen->PageSelector()->Init(*screen);
    ASSERT_EQ(screen->PageSelector()->PageButtons().size(), 5u);

    // The fourth page button slides page 3 into the view.
    engine::ui::EventListener::Get(screen->PageSelector()->PageButtons()[3]->Object())
        .OnPointerClick();
    // The slide is animated, so frames have to pass before the offset is compared: 3 pages x 400 =
    // 1200.
    driver.Step(180);
    EXPECT_NEAR(ScrolledRight(), 1200.0f, 1e-3f);
    EXPECT_EQ(LitIcons(), (std::vector<bool>{false, false, false, true, false}));
    const auto centre = driver.ScreenCentre("UiRoot/Slides/Scroll/List/Page3");
    ASSERT_TRUE(centre.has_value());
    // The offset alone would not show that the right page is there; this checks that Page3 itself
    // sits in the middle of the view.
    EXPECT_NEAR(engine::Vector2::Distance(*centre, Screen({0.0f, 0.0f})), 0.0f, 1e-3f);

    // Dragged most of a page back, the list centres page 2 and the selector follows it.
    ASSERT_TRUE(driver.Drag("UiRoot/Slides/Scroll/List/Page3", {350.0f, 0.0f}));
    // The drag takes the offset from 1200 to about 850. That is nearest to page 2 at 800, so the
    // list settles there and the selector moves its light without a click.
    driver.Step(180);
    EXPECT_EQ(List()->CenteredIndex(), 2);
    EXPECT_NEAR(ScrolledRight(), 800.0f, 1e-3f);
    EXPECT_EQ(LitIcons(), (std::vector<bool>{false, false, true, false, false}));

    // Fewer holders than pages means that pages are reused. Equal counts on the next line mean
    // that a holder is initialised once, when it is made, and only refreshed after that.
    EXPECT_LE(List()->HolderCount(), 4u);
    EXPECT_EQ(adapter.initialised, static_cast<int>(List()->HolderCount()));
    for (const int index : adapter.refreshed) {
        EXPECT_TRUE(index >= 0 && index < 5) << index;
    }
    EXPECT_EQ(log.ErrorCount(), 0);
}

}  // namespace
