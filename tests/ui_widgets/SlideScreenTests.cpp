/*
 * Tests the slide screen against a fake list, and the axis slider both by direct calls and through
 * a simulated pointer. In the slide tests the signals of the fake list play the list's side, while
 * its recorded calls show what the screen and selector asked for. The slider tests follow one
 * cycle: a drag moves the thumb within its bounds, the release starts a timed return, and repeated
 * steps with SetProgress carry it back to the centre. Bounds are 200 wide throughout, so an x
 * offset of 100 is an axis value of 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/ui/Grid.h"
#include "engine/ui/UiDriver.h"
#include "engine/ui/Widget.h"
#include "engine_ui/UiFixture.h"
#include "ui/CommonWidgets.h"
#include "ui/SlideScreens.h"
#include "ui_widgets/WidgetTestSupport.h"

using engine::SceneObject;
using namespace game;

namespace {

// Stands in for the toolkit's recycling list: records what it is asked to do.
class FakeRecyclingList : public engine::Component, public IRecyclingScrollList {
public:
    // The value -1 means Init was never called, which a list initialised with zero items would not
    // show.
    int count = -1;
    std::vector<int> scrolledTo;
    // The tests raise these signals themselves, in place of a real list that needs an item or has
    // centred one.
    engine::Signal<SceneObject&> initialize;
    engine::Signal<SceneObject&, int> refresh;
    engine::Signal<int> centered;

    // Only the item count is kept; the blueprint and the float are ignored, so these tests say
    // nothing about them.
    void Init(const engine::Json&, int items, float) override { count = items; }
    void ScrollTo(int index) override { scrolledTo.push_back(index); }
    engine::Signal<SceneObject&>& ItemInitialize() override { return initialize; }
    engine::Signal<SceneObject&, int>& ItemRefresh() override { return refresh; }
    engine::Signal<int>& ItemCentered() override { return centered; }
};

class PagesAdapter : public engine::Trackable, public UiSlideScreenAdapter {
public:
    std::vector<int> refreshed;
    std::string GetItemResourceName() override { return "TestPage"; }
    int GetItemCount() override { return 3; }
    void InitializeItem(SceneObject&) override {}
    void RefreshItem(SceneObject&, int index) override { refreshed.push_back(index); }
};

class SlideScreenFixture : public ::testing::Test {
protected:
    SlideScreenFixture() {
        // Besides adding the test page, this makes the selector's button blueprint available,
        // which is needed once the selector builds its buttons.
        widgets_test::InitWidgetPaths(runtime, {{"TestPage", R"({"name": "Page"})"}});
        SceneObject* object = runtime.CreateObject("Slides");
        list = object->AddComponent<FakeRecyclingList>();
        auto* grid = runtime.CreateObject("Buttons", &object->GetTransform())
                         ->AddComponent<engine::ui::Grid>();
        selector = object->AddComponent<UiSlidePageSelector>();
        selector->SetPageButtonsGrid(grid);
        screen = object->AddComponent<UiSlideScreenView>();
        // The parts are handed over before Init, and the signals of the fake list reach the screen
        // only after it.
        screen->SetParts(list, selector);
        screen->Init();
        // A loose object that stands for a list item; the tests pass it along with the signals.
        page = runtime.CreateObject("Page");
    }
    std::vector<bool> LitIcons() const {
        std::vector<bool> lit;
        for (const auto& button : selector->PageButtons()) {
            lit.push_back(button->IconSprite()->Enabled());
        }
        return lit;
    }

    // Members are destroyed in reverse order: the adapter goes first, while the screen still
    // exists, and the log goes last, so it also covers the runtime's teardown.
    test_support::LogCapture log;
    engine::Runtime runtime;
    FakeRecyclingList* list = nullptr;
    UiSlidePageSelector* selector = nullptr;
    UiSlideScreenView* screen = nullptr;
    SceneObject* page = nullptr;
    PagesAdapter adapter;
};

TEST_F(SlideScreenFixture, WithoutAdapterItemCallsAreIgnored) {
    // Both signals arrive with no adapter set. They must be dropped, and the list must not have
    // been initialised either, hence the count of -1.
    list->refresh.Raise(*page, 0);
    list->initialize.Raise(*page);
    EXPECT_EQ(screen->ItemCount(), 0);
    EXPECT_EQ(list->count, -1);
}

TEST_F(SlideScreenFixture, PageButtonsScrollAndFollowTheCentredPage) {
    screen->SetAdapter(&adapter);
    EXPECT_EQ(list->count, 3);
    // Valid pages are 0 to 2. The check further down that only page 2 was scrolled to also proves
    // that this call did not reach the list.
    selector->SelectPage(5);  // Not a page: nothing happens.
    selector->Init(*screen);
    ASSERT_EQ(selector->PageButtons().size(), 3u);

    // One click has two effects: the list is told to scroll to page 2, and the third icon lights
    // at once, without waiting for the list to report a centred page.
    engine::ui::EventListener::Get(selector->PageButtons()[2]->Object()).OnPointerClick();
    EXPECT_EQ(list->scrolledTo, (std::vector<int>{2}));
    EXPECT_EQ(LitIcons(), (std::vector<bool>{false, false, true}));

    // The other direction: the list reports that page 1 is centred, as after a drag, and the light
    // moves to it.
    list->centered.Raise(1);
    EXPECT_EQ(LitIcons(), (std::vector<bool>{false, true, false}));

    list->refresh.Raise(*page, 1);
    EXPECT_EQ(adapter.refreshed, (std::vector<int>{1}));
}

// A horizontal thumb in bounds 200 wide.
class SliderFixture : public ::testing::Test {
protected:
    AxisSliderSpriteControl* Make(float force, bool lockHorizontal, bool lockVertical) {
        SceneObject* object = runtime.CreateObject("Slider");
        auto* bounds = object->AddComponent<engine::ui::Widget>();
        bounds->SetSize(200, 100);
        auto* thumb = runtime.CreateObject("Thumb", &object->GetTransform())
                          ->AddComponent<AxisSliderSpriteControl>();
        // Bounds, force and locks are all set before Init, so the thumb starts with its final
        // settings.
        thumb->SetBoundsWidget(bounds);
        thumb->SpringToOriginalPosForce = force;
        thumb->LockHorizontalMovement = lockHorizontal;
        thumb->LockVerticalMovement = lockVertical;
        thumb->Init();
        return thumb;
    }
    // Drags to x, releases, then steps until the thumb is back; the seconds it took.
    float ReleaseAt(AxisSliderSpriteControl& thumb, float x) {
        // Follows the order of a real drag: begin, move, release, then one SetProgress after each
        // step. The time is counted in steps of 0.01 s, and the result is 0 when the release
        // starts no return at all.
        thumb.BeginDrag();
        thumb.OnDrag({x, 0.0f});
        thumb.SetProgress(0.0f);
        thumb.EndDrag();
        float seconds = 0.0f;
        // The limit of 10 s keeps a thumb that never gets back from hanging the test.
        while (thumb.Returning() && seconds < 10.0f) {
            runtime.Step(0.01f);
            seconds += 0.01f;
            thumb.SetProgress(0.0f);
        }
        return seconds;
    }

    engine::Runtime runtime;
};

TEST_F(SliderFixture, ReturnTimeFollowsTheReleaseDistance) {
    AxisSliderSpriteControl* thumb = Make(50.0f, false, true);
    // A force of 50 gives a back speed of 0.5. From the edge at 100 the return takes 1 / 0.5 = 2
    // s, and from 50 it takes half of that, 1 s. The tolerance of 0.05 allows for five steps of
    // 0.01 s.
    EXPECT_FLOAT_EQ(thumb->BackSpeed(), 0.5f);
    const float full = ReleaseAt(*thumb, 100.0f);
    EXPECT_NEAR(full, 2.0f, 0.05f);
    EXPECT_FLOAT_EQ(thumb->GetValue(), 0.0f);
    EXPECT_NEAR(ReleaseAt(*thumb, 50.0f), full / 2.0f, 0.05f);
}

TEST_F(SliderFixture, LockedOrForcelessThumbs) {
    // With both axes locked a drag changes neither the position nor the axis value.
    AxisSliderSpriteControl* locked = Make(50.0f, true, true);
    locked->OnDrag({80.0f, 30.0f});
    EXPECT_EQ(locked->GetTransform().LocalPosition(), engine::Vector3());
    EXPECT_EQ(locked->GetAxis(), engine::Vector2());

    // A negative force means no return: the release takes 0 s and the thumb stays at 60, which
    // reads as 60 / 100 = 0.6.
    AxisSliderSpriteControl* loose = Make(-5.0f, false, true);
    EXPECT_FLOAT_EQ(ReleaseAt(*loose, 60.0f), 0.0f);
    EXPECT_FLOAT_EQ(loose->GetTransform().LocalPosition().x, 60.0f);
    EXPECT_FLOAT_EQ(loose->GetAxis().x, 0.6f);
}

// A horizontal slider (bounds 200 x 100, thumb 40 x 40) under a UI root and camera, dragged
// the way a player drags it.
class SliderPointerTest : public UiFixture {
protected:
    SliderPointerTest() {
        SceneObject* slider = Make("Slider", nullptr);
        auto* bounds = slider->AddComponent<engine::ui::Widget>();
        bounds->SetSize(200, 100);
        SceneObject* thumbObject = Make("Thumb", slider);
        thumbObject->AddComponent<engine::ui::Widget>()->SetSize(40, 40);
        thumb = thumbObject->AddComponent<AxisSliderSpriteControl>();
        // The thumb gets its bounds, force and lock first, then goes to the controller, whose Init
        // comes last. The objects are built under the UI root, which is why the driver's paths
        // begin with "UiRoot".
        thumb->SetBoundsWidget(bounds);
        thumb->SpringToOriginalPosForce = 50.0f;
        thumb->LockVerticalMovement = true;
        controller = slider->AddComponent<AxisSlideController>();
        controller->SetParts(thumb, nullptr);
        controller->Init();
    }

    AxisSliderSpriteControl* thumb = nullptr;
    AxisSlideController* controller = nullptr;
    engine::ui::UiDriver driver{runtime, *camera};
};

TEST_F(SliderPointerTest, DragThroughTheCameraMovesTheThumbAndItSpringsBack) {
    // The drag also moves 25 upwards, to show that the locked axis drops its share while x takes
    // the full 60.
    ASSERT_TRUE(driver.Drag("UiRoot/Slider/Thumb", {60.0f, 25.0f}));
    EXPECT_FLOAT_EQ(thumb->GetTransform().LocalPosition().x, 60.0f);
    EXPECT_FLOAT_EQ(thumb->GetTransform().LocalPosition().y, 0.0f);  // Vertical is locked.
    ASSERT_TRUE(thumb->Returning());

    // The first return step starts from the release point.
    controller->SetProgress(0.0f);
    // Still 60 / 100 = 0.6 with no frame passed: the return must not jump ahead on its first
    // update.
    EXPECT_FLOAT_EQ(controller->GetAxis().x, 0.6f);
    // The frame limit ends the loop even if the thumb never gets back; the check after it then
    // fails.
    for (int frame = 0; frame < 300 && thumb->Returning(); ++frame) {
        driver.Step();
        controller->SetProgress(0.0f);
    }
    EXPECT_FALSE(thumb->Returning());
    EXPECT_FLOAT_EQ(controller->GetAxis().x, 0.0f);

    // Dragged past the bounds, the thumb stops at the edge.
    ASSERT_TRUE(driver.Drag("UiRoot/Slider/Thumb", {-500.0f, 0.0f}));
    // The limit is half the width of the bounds, 200 / 2 = 100. The thumb's own width of 40 is not
    // taken off, so its centre reaches the edge.
    EXPECT_FLOAT_EQ(thumb->GetTransform().LocalPosition().x, -100.0f);
}

TEST_F(SliderPointerTest, DestroyedThumbIgnoresLaterDrags) {
    // Only the slider component is destroyed. The object and its widget remain, so the driver
    // still finds something to drag and returns true, but nothing moves it.
    runtime.Destroy(thumb);
    driver.Step();
    EXPECT_TRUE(driver.Drag("UiRoot/Slider/Thumb", {60.0f, 0.0f}));
    EXPECT_FLOAT_EQ(driver.Find("UiRoot/Slider/Thumb")->GetTransform().LocalPosition().x, 0.0f);
}

}  // namespace
