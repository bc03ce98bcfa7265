/*
 * Checks which tool flags an object's type flags accept, then drives a tool use from start to end
 * against a target that logs its calls. The acceptance half is a table run through ToolAccepts,
 * one test per row. The other half calls Begin, Tick, Aim and Stop on a ToolInteraction and
 * compares the target's call log with the exact expected sequence. Together the cases pin one
 * rule: a begun use ends in a single complete or cancel, or in silence when its target is gone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/data/ItemTemplates.h"
#include "engine/Handle.h"
#include "house/interaction/ToolInteraction.h"

namespace game {
namespace {

namespace Tool = InteractionTool;

// One row of the table: the object's flags, the tool's flags and the expected answer. GoogleTest
// uses the name as the test's suffix, so it must be unique and hold only letters, digits and
// underscores.
struct Acceptance {
    const char* name;
    InteractionToolFlags type;
    InteractionToolFlags tool;
    bool accepted;
};

const Acceptance kAcceptance[] = {
    {"BrickTakesPutty", Tool::BrickSurface, Tool::PuttyKnife, true},
    {"BrickRefusesPaint", Tool::BrickSurface, Tool::PaintRoller, false},
    {"FinishedTakesPaint", Tool::FinishedSurface, Tool::PaintRoller, true},
    {"FinishedTakesWallpaper", Tool::FinishedSurface, Tool::Wallpaper, true},
    {"FinishedTakesTile", Tool::FinishedSurface, Tool::Tile, true},
    {"FinishedRefusesPutty", Tool::FinishedSurface, Tool::PuttyKnife, false},
    {"HolesTakePutty", Tool::FinishedSurfaceWithHoles, Tool::PuttyKnife, true},
    {"PaintBucketFillsTheRoller", Tool::PaintBucketObject, Tool::PaintBucket, true},
    {"PaintBucketTakesHands", Tool::PaintBucketObject, Tool::Hands, true},
    {"PuttyBucketFillsTheKnife", Tool::PuttyBucketObject, Tool::PuttyBucket, true},
    {"DirtTakesTheMop", Tool::Mop, Tool::Mop, true},
    {"DebrisTakesTheVacuum", Tool::VacuumCleaner, Tool::VacuumCleaner, true},
    {"GarbageRefusesTheMop", Tool::Hands, Tool::Mop, false},
    {"MoveModeRefusesHands", Tool::NotInteractable, Tool::Hands, false},
    {"MoveModeRefusesPaint", Tool::NotInteractable, Tool::PaintRoller, false},
    // Finishing tools refuse anything that is not interactable now, whatever else it carries.
    {"NotNowRefusesPaint", Tool::NotInteractable | Tool::FinishedSurface, Tool::PaintRoller, false},
    {"NotNowRefusesTheBucket", Tool::NotInteractable | Tool::PaintBucketObject, Tool::PaintBucket,
     false},
    // The hands test only their own bit.
    {"NotNowStillTakesHands", Tool::NotInteractable | Tool::Hands, Tool::Hands, true},
};

class ToolAcceptance : public ::testing::TestWithParam<Acceptance> {};

TEST_P(ToolAcceptance, FollowsTheFlags) {
    EXPECT_EQ(ToolAccepts(GetParam().type, GetParam().tool), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Interaction, ToolAcceptance, ::testing::ValuesIn(kAcceptance),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Records every call made into it.
class Target : public engine::Trackable, public IInteractiveObject {
public:
    // Accepts paint, wallpaper and tile but not the putty knife, so tests can get a refusal by
    // changing only the tool.
    InteractionToolFlags type = Tool::FinishedSurface;
    float step = 0.5f;  // Progress per second.
    std::function<void()> onUpdate;
    std::vector<std::string> calls;

    InteractionToolFlags InteractiveType() const override { return type; }
    std::string GetHint(InteractionToolFlags tool) const override {
        return "hint-" + std::to_string(tool);
    }
    void BeginInteract(float coefficient, InteractionToolFlags tool,
                       const ItemBase* item) override {
        // std::to_string prints a float with six decimals and the flags as a decimal number, so a
        // coefficient of 2 with the paint roller logs "begin 2.000000 64". The item is logged only
        // as present or absent.
        calls.push_back("begin " + std::to_string(coefficient) + " " + std::to_string(tool) +
                        (item != nullptr ? " item" : ""));
        // Progress restarts with each use, so a target can be begun again after a cancel.
        m_progress = 0.0f;
    }
    void CompleteInteract() override { calls.push_back("complete"); }
    void CancelInteract() override { calls.push_back("cancel"); }
    float UpdateInteract(float dt) override {
        calls.push_back("update");
        m_progress += step * dt;
        // Copied out before the hook runs, because the member may be gone by the return.
        const float progress = m_progress;
        // The hook is called through a local copy: destroying the target also destroys onUpdate,
        // which would otherwise end the function while it is still running.
        if (const std::function<void()> hook = onUpdate) {
            hook();  // May destroy this object: nothing of it is used afterwards.
        }
        return progress;
    }

private:
    float m_progress = 0.0f;
};

using Calls = std::vector<std::string>;

TEST(ToolInteraction, AimHintOnlyForAnAcceptedTarget) {
    Target target;
    EXPECT_EQ(AimHint(target, Tool::Tile), "hint-4096");
    EXPECT_EQ(AimHint(target, Tool::PuttyKnife), "");
    // The object still answers for a tool it does not take; refusing is the tool's part.
    EXPECT_EQ(target.GetHint(Tool::PuttyKnife), "hint-512");
}

TEST(ToolInteraction, BeginsUpdatesAndCompletesOnce) {
    Target target;
    ToolInteraction use;
    // The null template is still a non-null pointer, hence " item" in the log.
    ASSERT_TRUE(use.Begin(target, 2.0f, Tool::PaintRoller, &ItemBase::NullTemplate()));
    EXPECT_EQ(use.Tick(1.0f), 0.5f);
    EXPECT_TRUE(use.Running());
    // Two ticks at 0.5 per second reach 1.0, which completes the use within that same tick.
    EXPECT_EQ(use.Tick(1.0f), 1.0f);
    EXPECT_FALSE(use.Running());
    EXPECT_EQ(use.Tick(1.0f), std::nullopt);
    // After completion, neither stopping nor losing the aim may add a cancel.
    use.Stop();
    use.Aim(nullptr);
    EXPECT_EQ(target.calls, (Calls{"begin 2.000000 64 item", "update", "update", "complete"}));
}

TEST(ToolInteraction, AnEndedUseOrALostAimCancels) {
    Target target;
    Target other;
    ToolInteraction use;
    ASSERT_TRUE(use.Begin(target, 1.0f, Tool::Tile, nullptr));
    use.Aim(&target);  // Still on it.
    use.Tick(0.5f);
    use.Aim(&other);
    EXPECT_FALSE(use.Running());
    ASSERT_TRUE(use.Begin(target, 1.0f, Tool::Tile, nullptr));
    use.Stop();
    // A second stop finds nothing running, so only one cancel is logged.
    use.Stop();
    {
        // Leaving the scope destroys a running use, which must cancel its target too.
        ToolInteraction dropped;
        ASSERT_TRUE(dropped.Begin(target, 1.0f, Tool::Wallpaper, nullptr));
    }
    EXPECT_EQ(target.calls, (Calls{"begin 1.000000 4096", "update", "cancel", "begin 1.000000 4096",
                                   "cancel", "begin 1.000000 2048", "cancel"}));
    EXPECT_TRUE(other.calls.empty());
}

TEST(ToolInteraction, ARefusedTargetGetsNoCall) {
    Target target;
    target.type = Tool::NotInteractable;
    ToolInteraction use;
    EXPECT_FALSE(use.Begin(target, 1.0f, Tool::Hands, nullptr));
    EXPECT_EQ(use.Tick(1.0f), std::nullopt);
    EXPECT_TRUE(target.calls.empty());
}

TEST(ToolInteraction, BeginningAnotherUseCancelsTheFirst) {
    // Both targets are declared before the use, so they outlive it: its destructor still cancels
    // the second one at the end of the test.
    Target first;
    Target second;
    ToolInteraction use;
    ASSERT_TRUE(use.Begin(first, 1.0f, Tool::PaintRoller, nullptr));
    ASSERT_TRUE(use.Begin(second, 1.0f, Tool::PaintRoller, nullptr));
    EXPECT_EQ(first.calls, (Calls{"begin 1.000000 64", "cancel"}));
    EXPECT_EQ(use.Target(), &second);
}

TEST(ToolInteraction, ATargetDestroyedDuringTheUseGetsNoFurtherCall) {
    auto target = std::make_unique<Target>();
    ToolInteraction use;
    ASSERT_TRUE(use.Begin(*target, 1.0f, Tool::PaintRoller, nullptr));
    // The log dies with the target, so what is checked here is that the use notices the loss and
    // ends by itself.
    target.reset();
    EXPECT_EQ(use.Tick(1.0f), std::nullopt);
    EXPECT_FALSE(use.Running());
    use.Stop();
}

TEST(ToolInteraction, ATargetThatDestroysItselfWhileFinishingIsNotCompleted) {
    auto target = std::make_unique<Target>();
    target->step = 2.0f;
    target->onUpdate = [&] { target.reset(); };
    ToolInteraction use;
    ASSERT_TRUE(use.Begin(*target, 1.0f, Tool::PaintRoller, nullptr));
    // The final update's progress is still returned, unclamped: 2.0 per second for one second
    // gives 2.0.
    EXPECT_EQ(use.Tick(1.0f), 2.0f);
    EXPECT_FALSE(use.Running());
    EXPECT_EQ(target, nullptr);
}

TEST(ToolInteraction, AnUpdateThatStopsTheUseIsNotCompleted) {
    Target target;
    target.step = 2.0f;
    ToolInteraction use;
    // Stopping from inside the update cancels at once. The 2.0 it then returns is past the end,
    // yet must not add a complete after the cancel.
    target.onUpdate = [&] { use.Stop(); };
    ASSERT_TRUE(use.Begin(target, 1.0f, Tool::PaintRoller, nullptr));
    use.Tick(1.0f);
    EXPECT_EQ(target.calls, (Calls{"begin 1.000000 64", "update", "cancel"}));
}

}  // namespace
}  // namespace game
