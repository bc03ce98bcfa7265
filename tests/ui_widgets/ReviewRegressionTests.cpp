/*
 * Exercises teardown and re-entrancy at run time: an object is freed while something that followed
 * it lives on, and a spline's end callback resets or restarts the spline that is calling it. The
 * tests move time on by fixed steps of the runtime, so the free and the end of a path fall inside
 * known steps. The spline tests share a fixture holding a mover with a two-point path that has not
 * been started.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/util/Splines.h"
#include "engine/Runtime.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"
#include "ui/EndlessScrollList.h"
#include "ui_widgets/WidgetTestSupport.h"

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
using game::EndlessScrollListWrapper;
using game::SplineInterpolator;
using game::SplineWrapMode;

namespace {

// --- Endless scroll list ---------------------------------------------------------------------

// A list set up while its object is inactive never wakes, so its destroy hook never runs; the
// panel it follows must not call into it once it is freed.
TEST(EndlessScrollListLifetime, APanelOutlivingAListThatNeverWokeDoesNotCallIntoIt) {
    game::widgets_test::LogRecorder log;
    engine::Runtime runtime;
    SceneObject* view = runtime.CreateObject("Scroll");
    auto* panel = view->AddComponent<engine::ui::Panel>();
    panel->SetClipping(true);
    panel->SetBaseClipRegion(engine::Vector4(0.0f, 0.0f, 300.0f, 300.0f));
    view->AddComponent<engine::ui::ScrollView>();
    SceneObject* listObject = runtime.CreateObject("List", &view->GetTransform());
    // The object is deactivated before the component is added; on an active object the list could
    // wake, and the case under test would be lost. Init is then called by hand.
    listObject->SetActive(false);
    auto* list = listObject->AddComponent<EndlessScrollListWrapper>();
    list->SetLayout(1, 100.0f, 100.0f);
    ASSERT_TRUE(list->Init());

    runtime.Destroy(listObject);
    // The step between destroying the list and moving the panel gives the runtime a frame to
    // finish the removal.
    runtime.Step(0.02f);
    // Under the address sanitizer a call into the freed list fails here.
    panel->SetClipOffset(Vector2(0.0f, 50.0f));
    SUCCEED();
}

// --- Splines ---------------------------------------------------------------------------------

class SplineEndCallbackTest : public ::testing::Test {
protected:
    SplineEndCallbackTest() {
        mover = runtime.CreateObject("Mover");
        spline = mover->AddComponent<SplineInterpolator>();
        // The path runs 10 units along x between time 0 and time 1, so any total step above one
        // second ends it.
        spline->AddPoint({0, 0, 0}, Quaternion::Identity(), 0.0f, {0.0f, 1.0f});
        spline->AddPoint({10, 0, 0}, Quaternion::Identity(), 1.0f, {0.0f, 1.0f});
    }

    game::widgets_test::LogRecorder log;
    engine::Runtime runtime;
    SceneObject* mover = nullptr;
    SplineInterpolator* spline = nullptr;
};

TEST_F(SplineEndCallbackTest, AnEndCallbackThatResetsThePathLeavesTheMoverAtTheEnd) {
    ASSERT_TRUE(
        spline->StartInterpolation([this] { spline->Reset(); }, false, SplineWrapMode::ONCE));
    runtime.Step(0.5f);
    // Time reaches 1.5, past the last point at 1.0, so the callback resets the spline within this
    // step. The mover must still stand on x = 10 afterwards, although the state is already back to
    // reset.
    runtime.Step(1.0f);
    EXPECT_EQ(spline->State(), SplineInterpolator::kStateReset);
    const Vector3 position = mover->GetTransform().Position();
    EXPECT_FLOAT_EQ(position.x, 10.0f);
    EXPECT_FLOAT_EQ(position.y, 0.0f);
    EXPECT_FLOAT_EQ(position.z, 0.0f);
}

TEST_F(SplineEndCallbackTest, AnEndCallbackMayStartTheNextPathWithANewCallback) {
    // The counters are captured by value as shared pointers, so the increment after the nested
    // start reads the running closure itself. If starting the new path destroyed that closure, the
    // increment would touch freed memory.
    auto ends = std::make_shared<int>(0);
    auto secondEnds = std::make_shared<int>(0);
    ASSERT_TRUE(spline->StartInterpolation(
        [this, ends, secondEnds] {
            // Reset has to come first, because a started spline refuses new points and a second
            // start.
            spline->Reset();
            spline->AddPoint({10, 0, 0}, Quaternion::Identity(), 0.0f, {0.0f, 1.0f});
            spline->AddPoint({10, 0, 10}, Quaternion::Identity(), 1.0f, {0.0f, 1.0f});
            spline->StartInterpolation([secondEnds] { ++*secondEnds; }, false,
                                       SplineWrapMode::ONCE);
            // The callback's own captures must still be there after it replaced itself.
            ++*ends;
        },
        false, SplineWrapMode::ONCE));
    runtime.Step(1.5f);
    EXPECT_EQ(*ends, 1);
    // The state is once rather than stopped, since the second path began inside the step that
    // ended the first.
    EXPECT_EQ(spline->State(), SplineInterpolator::kStateOnce);
    runtime.Step(1.5f);
    EXPECT_EQ(*secondEnds, 1);
    const Vector3 position = mover->GetTransform().Position();
    EXPECT_FLOAT_EQ(position.x, 10.0f);
    EXPECT_FLOAT_EQ(position.z, 10.0f);
}

}  // namespace
