/*
 * Collapses an anchored widget's parent to zero scale for one step, restores it, and checks that
 * the widget's local position stays finite and comes back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Runtime.h"
#include "engine/ui/Widget.h"
#include "engine_ui/UiFixture.h"

using namespace engine;

namespace {

using AnchorNumbersTest = UiFixture;

// Pop-up animations scale a view from zero; its anchored widgets must keep finite poses.
TEST_F(AnchorNumbersTest, AnAnchoredWidgetUnderAZeroScaleParentKeepsAFinitePose) {
    auto* target = MakeWidget("Target", nullptr, {0, 0}, 200);
    SceneObject* popup = Make("Popup", nullptr);
    auto* widget = MakeWidget("Anchored", popup, {10, 10}, 50);
    widget->AnchorTo(target->Object());
    // A zero scale has no inverse, so converting a world position into this parent's space would
    // divide by zero; an infinity or NaN stored then could survive the return to full scale.
    popup->GetTransform().SetLocalScale(Vector3::Zero());
    runtime.Step(0.02f);
    const Vector3 position = widget->GetTransform().LocalPosition();
    EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y)) << position.x;
    popup->GetTransform().SetLocalScale(Vector3::One());
    runtime.Step(0.02f);
    EXPECT_NEAR(widget->GetTransform().LocalPosition().x, 10.0f, 1e-3f);
    EXPECT_NEAR(widget->GetTransform().LocalPosition().y, 10.0f, 1e-3f);
    EXPECT_EQ(widget->Width(), 50);
}

}  // namespace
