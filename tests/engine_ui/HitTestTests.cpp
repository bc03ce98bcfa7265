/*
 * Checks which widget lies under a screen point, first by asking the camera directly and then by
 * sending whole pointer gestures through it. Screen turns the tests' UI coordinates into the
 * pointer positions the camera takes. Gestures run either through UiDriver, which finds its target
 * by path, or as raw down, move and up calls on one pointer, and their results are read from
 * counters that the listener callbacks fill.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/UiDriver.h"

using namespace engine;
using namespace engine::ui;

namespace {

class HitTest : public UiFixture {};

TEST_F(HitTest, PanelDepthBeatsWidgetDepthAndTreeOrderBreaksTies) {
    SceneObject* low = Make("Low", nullptr);
    low->AddComponent<Panel>()->SetDepth(1);
    SceneObject* high = Make("High", nullptr);
    high->AddComponent<Panel>()->SetDepth(2);
    Widget* deepInLow = MakeWidget("DeepInLow", low, {}, 100, 50);
    Widget* inHigh = MakeWidget("InHigh", high, {}, 100, 0);
    // Panel depth 2 with widget depth 0 wins over panel depth 1 with widget depth 50: widget depth
    // counts only between equal panels.
    EXPECT_EQ(camera->HitTest(Screen({})), inHigh);

    high->GetComponent<Panel>()->SetDepth(0);
    EXPECT_EQ(camera->HitTest(Screen({})), deepInLow);

    // Equal depths everywhere: the one drawn later (later in the tree) is on top.
    high->GetComponent<Panel>()->SetDepth(1);
    deepInLow->SetDepth(0);
    EXPECT_EQ(camera->HitTest(Screen({})), inHigh);
}

TEST_F(HitTest, SkipsInactiveDisabledClippedAndDeafWidgets) {
    // Larger than the top widget and under it, so a skipped top shows up as this one and not as
    // null.
    Widget* below = MakeWidget("Below", nullptr, {}, 400, 0);
    Widget* top = MakeWidget("Top", nullptr, {}, 100, 5);
    ASSERT_EQ(camera->HitTest(Screen({})), top);

    // Each reason for skipping is undone before the next is tried, so that each is tested alone.
    top->Object().SetActive(false);
    EXPECT_EQ(camera->HitTest(Screen({})), below);
    top->Object().SetActive(true);

    top->SetEnabled(false);
    EXPECT_EQ(camera->HitTest(Screen({})), below);
    top->SetEnabled(true);

    top->GetComponent<EventListener>()->SetEnabled(false);
    EXPECT_EQ(camera->HitTest(Screen({})), below);
    top->GetComponent<EventListener>()->SetEnabled(true);

    // A clipping panel whose region lies to the right hides the part of its widget outside it.
    SceneObject* clipper = Make("Clipper", nullptr);
    auto* panel = clipper->AddComponent<Panel>();
    panel->SetDepth(10);
    panel->SetClipping(true);
    // The region spans x 100..200, while the widget added next spans 0..200, so only its right
    // half can be hit.
    panel->SetBaseClipRegion(Vector4(glm::vec4(150.0f, 0.0f, 100.0f, 100.0f)));
    Widget* clipped = MakeWidget("Clipped", clipper, {100.0f, 0.0f}, 200, 0);
    // x 60 is inside the clipped widget but outside its region; 150 is inside both; 800 is beyond
    // the 400 wide widget below as well.
    EXPECT_EQ(camera->HitTest(Screen({60.0f, 0.0f})), below);
    EXPECT_EQ(camera->HitTest(Screen({150.0f, 0.0f})), clipped);
    EXPECT_EQ(camera->HitTest(Screen({800.0f, 0.0f})), nullptr);
}

TEST_F(HitTest, DriverClicksPressesAndDragsThroughTheCamera) {
    Widget* button = MakeWidget("Button", nullptr, {200.0f, 100.0f}, 80);
    int clicks = 0;
    std::vector<bool> presses;
    Vector2 dragged;
    int dragEnds = 0;
    auto& listener = *button->GetComponent<EventListener>();
    listener.OnClick.Add([&](SceneObject&) { ++clicks; });
    listener.OnPress.Add([&](SceneObject&, bool pressed) { presses.push_back(pressed); });
    listener.OnDrag.Add([&](SceneObject&, const Vector2& delta) { dragged += delta; });
    listener.OnDragEnd.Add([&](SceneObject&) { ++dragEnds; });

    UiDriver driver(runtime, *camera);
    ASSERT_TRUE(driver.Click("UiRoot/Button"));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(presses, (std::vector<bool>{true, false}));

    // A drag is no click; its deltas add up to the whole movement.
    ASSERT_TRUE(driver.Drag("UiRoot/Button", {30.0f, -12.0f}));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(dragEnds, 1);
    EXPECT_NEAR(dragged.x, 30.0f, 1e-4f);
    EXPECT_NEAR(dragged.y, -12.0f, 1e-4f);
    EXPECT_FALSE(driver.Click("UiRoot/Missing"));
}

TEST_F(HitTest, HandlerThatDestroysItsObjectEndsTheGestureSafely) {
    Widget* button = MakeWidget("Button", nullptr, {}, 80);
    int releases = 0;
    auto& listener = *button->GetComponent<EventListener>();
    listener.OnPress.Add([&](SceneObject& object, bool pressed) {
        if (pressed) {
            runtime.Destroy(&object);
        } else {
            ++releases;
        }
    });
    // The press handler destroys the button, yet the move and the release of the same pointer
    // still arrive and must find no listener to call.
    camera->PointerDown(0, Screen({}));
    camera->PointerMove(0, Screen({40.0f, 0.0f}));
    camera->PointerUp(0, Screen({40.0f, 0.0f}));
    // Stepping before the check means that a release delivered late would be counted too.
    runtime.Step(0.016f);
    EXPECT_EQ(releases, 0);
}

}  // namespace
