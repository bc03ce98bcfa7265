/*
 * Checks how utility scores choose what a character does, from single actions up to a selector
 * node inside a behaviour tree. Considerations turn the context into a value and a weight, options
 * combine considerations with an action, and an option set or selector node picks by comparing the
 * scores. Actions read the runtime's game clock for cooldowns and elapsed time, so tests move that
 * clock explicitly. The step passed to Execute does not move it. Small helpers build
 * considerations and options with a known score, which keeps the expected winner easy to work out.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "world/ai/utility/UtilityAction.h"
#include "world/ai/utility/UtilityBehaviourSelectorNode.h"
#include "world/ai/utility/UtilityConsiderations.h"
#include "world/ai/utility/UtilityDetail.h"
#include "world_ai/BehaviourTestSupport.h"

namespace game::ai_test {
namespace {

using S = BehaviourStatus;

struct Mood {
    float hunger = 0.0f;
};
using Context = Mood*;

// Journals its hooks; its update returns what the test sets.
class JournalAction final : public UtilityActionBase<Context> {
public:
    // The action needs the runtime because its cooldown and elapsed time are measured on that
    // runtime's clock.
    JournalAction(std::string name, engine::Runtime& runtime)
        : UtilityActionBase(std::move(name), runtime) {}

    std::vector<std::string> journal;
    S update = S::Running;

protected:
    void OnStart(const Context&) override { journal.push_back("OnStart"); }
    S OnUpdate(const Context&, float) override {
        journal.push_back("OnUpdate");
        return update;
    }
    void OnFinish(const Context&) override { journal.push_back("OnFinish"); }
};

class UtilityTest : public BehaviourTest {
protected:
    // Moves the runtime's game clock to the given second.
    void ClockAt(double seconds) {
        // Steps by the difference between the wanted time and the present one, so a test can name
        // absolute seconds. Times within a test must therefore go up: after ClockAt(10),
        // ClockAt(11) steps by 1.
        runtime.Step(static_cast<float>(seconds - runtime.GetTime().TimeSinceStart()));
    }

    Mood mood;
    // Points at the fixture's own mood, so a change to mood.hunger is seen by every consideration
    // that is given this context.
    Context context = &mood;
};

// --- Actions ---------------------------------------------------------------------------------

TEST_F(UtilityTest, ACooldownCountsFromTheStartOfTheLastRun) {
    JournalAction action("eat", runtime);
    action.SetCooldown(5.0f);
    ClockAt(10.0);
    // The run starts at second 10, and that is the time the cooldown of 5 is counted from.
    EXPECT_EQ(action.Execute(context, 0.1f), S::Running);
    ClockAt(11.0);
    action.update = S::Success;
    EXPECT_EQ(action.Execute(context, 0.1f), S::Success);
    EXPECT_EQ(action.ActionStatus(), UtilityActionStatus::Success);

    ClockAt(14.0);
    EXPECT_TRUE(action.InCooldown());
    // At 14 only 4 seconds have passed since the start, so the call is refused, and the refusal
    // also replaces the earlier Success status.
    EXPECT_EQ(action.Execute(context, 0.1f), S::Failure);
    EXPECT_EQ(action.ActionStatus(), UtilityActionStatus::Failure);
    ClockAt(15.0);
    // Exactly 5 seconds after the start the cooldown is over. Counted from the finish at 11, it
    // would have lasted until 16.
    EXPECT_FALSE(action.InCooldown());
    EXPECT_EQ(action.Execute(context, 0.1f), S::Running);
    EXPECT_EQ(action.ActionStatus(), UtilityActionStatus::Running);
}

TEST_F(UtilityTest, AFreshActionWithACooldownCountsAsStartedAtClockZero) {
    JournalAction action("eat", runtime);
    action.SetCooldown(5.0f);
    ClockAt(4.5);
    // The action has not run yet, but 4.5 seconds on the clock is less than the cooldown of 5, so
    // it is refused as if it had started at 0.
    EXPECT_EQ(action.Execute(context, 0.1f), S::Failure);
    // A refused call must not run any hook, not even OnStart.
    EXPECT_TRUE(action.journal.empty());
    ClockAt(5.0);
    EXPECT_EQ(action.Execute(context, 0.1f), S::Running);
}

TEST_F(UtilityTest, TheFirstExecuteOnlyStartsAndTheDefaultUpdateFails) {
    DelegateUtilityAction<Context> plain("plain", runtime,
                                         [](const Context&) { return S::Success; });
    // The callback would return Success at once, but the first Execute only starts the action and
    // returns Running. The callback's result appears with the second call.
    EXPECT_EQ(plain.Execute(context, 0.1f), S::Running);
    EXPECT_EQ(plain.Execute(context, 0.1f), S::Success);

    // Leaves OnUpdate as inherited, so the test sees the base class's own result, which is
    // Failure.
    class DefaultAction final : public UtilityActionBase<Context> {
    public:
        using UtilityActionBase::UtilityActionBase;
        int finishes = 0;

    protected:
        void OnFinish(const Context&) override { ++finishes; }
    };
    DefaultAction action("default", runtime);
    EXPECT_EQ(action.Execute(context, 0.1f), S::Running);
    EXPECT_EQ(action.Execute(context, 0.1f), S::Failure);
    // A failed update ends the run just as a success does, so OnFinish is called once.
    EXPECT_EQ(action.finishes, 1);
}

TEST_F(UtilityTest, ElapsedTimeRunsOnlyWhileTheActionRuns) {
    JournalAction action("walk", runtime);
    ClockAt(2.0);
    action.Execute(context, 0.1f);
    ClockAt(3.5);
    // Started at 2.0 and read at 3.5, which gives 1.5. The 0.1 passed to Execute plays no part.
    EXPECT_FLOAT_EQ(action.ElapsedTime(), 1.5f);
    action.Stop(context);
    EXPECT_FLOAT_EQ(action.ElapsedTime(), 0.0f);
    // There is no OnUpdate entry, because the single Execute only started the action. Stop still
    // calls OnFinish for a run that never had an update.
    EXPECT_EQ(action.journal, (std::vector<std::string>{"OnStart", "OnFinish"}));
}

TEST_F(UtilityTest, StoppingAnActionThatIsNotRunningCallsNothing) {
    JournalAction action("walk", runtime);
    action.Stop(context);
    EXPECT_TRUE(action.journal.empty());
    // An action that has never run reads as Failure, so this status alone does not show that a run
    // took place.
    EXPECT_EQ(action.ActionStatus(), UtilityActionStatus::Failure);
}

// --- Considerations --------------------------------------------------------------------------

ConsiderationPtr<Context> Fixed(std::string name, float value, float weight = 1.0f) {
    // The curve hands the input on unchanged, so the score's value is the given number. Each call
    // makes a curve of its own, so inverting one consideration leaves the others as they are.
    return std::make_shared<UtilityConsiderationVariantA<Context>>(
        std::move(name), [value](const Context&) { return value; },
        std::make_shared<ResponseCurveVariantA>(), weight);
}

TEST_F(UtilityTest, ConsiderationVariantsScoreTheirInput) {
    mood.hunger = 0.75f;
    auto curve = std::make_shared<ResponseCurveVariantA>();
    UtilityConsiderationVariantA<Context> measured(
        "hunger", [](const Context& m) { return m->hunger; }, curve, 0.4f);
    measured.Consider(context);
    EXPECT_FLOAT_EQ(measured.ConsiderationUtilityScore().Value(), 0.75f);
    EXPECT_FLOAT_EQ(measured.ConsiderationUtilityScore().Weight(), 0.4f);
    measured.SetIsInverted(true);
    // The flag is kept in the curve and not in the consideration, so considerations that share a
    // curve are inverted together.
    EXPECT_TRUE(curve->IsInverted());
    measured.SetWeight(0.9f);  // The score keeps the weight it was made with.
    measured.Consider(context);
    // Inverting turns the value into 1 minus the input: 1 - 0.75 = 0.25.
    EXPECT_FLOAT_EQ(measured.ConsiderationUtilityScore().Value(), 0.25f);
    EXPECT_FLOAT_EQ(measured.ConsiderationUtilityScore().Weight(), 0.4f);

    UtilityConsiderationVariantB<Context> hungry(
        "hungry", [](const Context& m) { return m->hunger > 0.5f; }, 2.0f);
    hungry.Consider(context);
    // The predicate is true for a hunger of 0.75, and true scores 1.
    EXPECT_FLOAT_EQ(hungry.ConsiderationUtilityScore().Value(), 1.0f);
    // The weight was given as 2 and is held at 1.
    EXPECT_FLOAT_EQ(hungry.Weight(), 1.0f);
    EXPECT_FALSE(hungry.IsInverted());  // No curve.

    engine::RandomSource source(7);
    UtilityConsiderationVariantC<Context> dice("dice", std::make_shared<ResponseCurveVariantD>(),
                                               1.0f, source);
    dice.Consider(context);
    const float value = dice.ConsiderationUtilityScore().Value();
    // The draw is random, so either outcome is accepted. What matters is that this curve gives
    // only 0 or 1 and nothing in between.
    EXPECT_TRUE(value == 0.0f || value == 1.0f) << value;
}

TEST_F(UtilityTest, ACompositeFoldsItsChildrenWithATwoNormAndItsOwnWeight) {
    CompositeConsideration<Context> composite("mood", 0.8f);
    ASSERT_TRUE(composite.AddConsideration(Fixed("full", 1.0f)));
    ASSERT_TRUE(composite.AddConsideration(Fixed("empty", 0.0f)));
    composite.Consider(context);
    // Both children weigh 1, so the norm is the square root of (1 x 1 + 0 x 0) / 2, about 0.7071.
    // A plain average would give 0.5. The composite's own 0.8 shows up only as the weight.
    EXPECT_NEAR(composite.ConsiderationUtilityScore().Value(), 0.7071f, 1e-4f);
    EXPECT_FLOAT_EQ(composite.ConsiderationUtilityScore().Weight(), 0.8f);
}

TEST_F(UtilityTest, ACompositeRefusesEmptyRepeatedAndSameNamedChildren) {
    CompositeConsideration<Context> composite("mood", 1.0f);
    const ConsiderationPtr<Context> first = Fixed("hunger", 0.5f);
    ASSERT_TRUE(composite.AddConsideration(first));
    EXPECT_FALSE(composite.AddConsideration(nullptr));
    EXPECT_FALSE(composite.AddConsideration(first));
    EXPECT_FALSE(composite.AddConsideration(Fixed("hunger", 0.9f)));
    // A refused child leaves the list untouched. Names must be unique within a composite, so a
    // different object called "hunger" is turned away as well.
    EXPECT_EQ(composite.ChildScores().size(), 1u);
}

TEST_F(UtilityTest, ACompositeWithoutChildrenKeepsItsScoreAndItsInvertedFlag) {
    CompositeConsideration<Context> composite("mood", 1.0f);
    composite.SetDefaultUtilityScore(Utility(0.3f, 0.6f));
    // With no children there is nothing to fold, so the default score stays as it was set instead
    // of falling to zero.
    composite.Consider(context);
    EXPECT_FLOAT_EQ(composite.ConsiderationUtilityScore().Value(), 0.3f);
    EXPECT_FLOAT_EQ(composite.ConsiderationUtilityScore().Weight(), 0.6f);
    composite.SetIsInverted(true);
    // The flag comes from the children, so setting it on an empty composite has no effect.
    EXPECT_FALSE(composite.IsInverted());
    composite.SetMeasure(nullptr);
    // A null measure is ignored and the composite keeps the one it had.
    EXPECT_NE(composite.Measure(), nullptr);

    const ConsiderationPtr<Context> child = Fixed("hunger", 0.2f);
    composite.AddConsideration(child);
    composite.SetIsInverted(true);
    EXPECT_TRUE(composite.IsInverted());
    // Inverting the composite is passed down to the child, which changes that child for anyone
    // else who holds it.
    EXPECT_TRUE(child->IsInverted());
}

// --- Options and option sets -----------------------------------------------------------------

std::shared_ptr<UtilityOption<Context>> Option(std::string name, float value,
                                               std::shared_ptr<IUtilityAction<Context>> action) {
    // Builds an option with a single child of weight 1, so that the option's value equals the
    // given number and tests can set scores directly.
    auto option = std::make_shared<UtilityOption<Context>>(std::move(name), 1.0f);
    option->AddConsideration(Fixed("score", value));
    option->SetAction(std::move(action));
    return option;
}

// One set of option scores and the index of the option that must win. The name becomes the test's
// suffix.
struct OptionSetCase {
    const char* name;
    std::vector<float> scores;
    int expected;  // Index of the option whose action is chosen, or -1.
};

class OptionSetTest : public UtilityTest, public ::testing::WithParamInterface<OptionSetCase> {};

TEST_P(OptionSetTest, PicksTheActionOfTheBestOption) {
    UtilityOptionSet<Context> set("choices", 1.0f);
    std::vector<std::shared_ptr<IUtilityAction<Context>>> actions;
    for (std::size_t i = 0; i < GetParam().scores.size(); ++i) {
        actions.push_back(std::make_shared<JournalAction>("action" + std::to_string(i), runtime));
        // All options carry the name "option", so the winner has to be recognised by its action
        // pointer and not by name.
        ASSERT_TRUE(set.AddOption(Option("option", GetParam().scores[i], actions.back())));
    }
    // A tie goes to the option added first, and a set whose options all score 0 gives no action. A
    // single option is the exception: it is taken even at 0.
    const auto chosen = set.SelectAction(context);
    if (GetParam().expected < 0) {
        EXPECT_EQ(chosen, nullptr);
    } else {
        EXPECT_EQ(chosen, actions[static_cast<std::size_t>(GetParam().expected)]);
    }
}

// Each option has one child, so its score is that child's 2-norm: the child's value.
INSTANTIATE_TEST_SUITE_P(Scores, OptionSetTest,
                         ::testing::Values(OptionSetCase{"EqualScoresGoFirst", {0.4f, 0.4f}, 0},
                                           OptionSetCase{"BothZeroGiveNone", {0.0f, 0.0f}, -1},
                                           OptionSetCase{"ASingleOneIsChosenAtZero", {0.0f}, 0},
                                           OptionSetCase{"TheGreatestWins", {0.2f, 0.9f}, 1}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(UtilityTest, AnOptionSetRefusesEmptyAndRepeatedOptionsButAllowsEqualNames) {
    UtilityOptionSet<Context> set("choices", 1.0f);
    auto action = std::make_shared<JournalAction>("eat", runtime);
    auto option = Option("eat", 0.5f, action);
    EXPECT_TRUE(set.AddOption(option));
    // The repeat is found by object and not by name: the same option is refused, while another one
    // also called "eat" is accepted below.
    EXPECT_FALSE(set.AddOption(option));
    EXPECT_FALSE(set.AddOption(nullptr));
    EXPECT_TRUE(set.AddOption(Option("eat", 0.5f, action)));
    set.SetSelector(nullptr);
    // A null selector is ignored, so the set still has one to choose with.
    EXPECT_NE(set.Selector(), nullptr);
}

TEST_F(UtilityTest, AnOptionInCooldownScoresZeroOnlyWithoutChildren) {
    auto action = std::make_shared<JournalAction>("eat", runtime);
    action->SetCooldown(5.0f);  // The clock is below 5: in cooldown.
    UtilityOption<Context> bare("bare", 0.7f);
    bare.SetAction(action);
    bare.SetDefaultUtilityScore(Utility(0.9f, 1.0f));
    bare.Consider(context);
    // The cooldown overrides the default score of 0.9, and the weight comes from the option's own
    // 0.7, not from the default's 1.0.
    EXPECT_FLOAT_EQ(bare.ConsiderationUtilityScore().Value(), 0.0f);
    EXPECT_FLOAT_EQ(bare.ConsiderationUtilityScore().Weight(), 0.7f);

    auto measured = Option("measured", 0.6f, action);
    measured->Consider(context);
    // The same action is still in cooldown, but the child's 0.6 stands. An option with children
    // can therefore be chosen while its action would refuse to start.
    EXPECT_FLOAT_EQ(measured->ConsiderationUtilityScore().Value(), 0.6f);
}

TEST_F(UtilityTest, AnOptionWithoutAnActionIsLoggedAndScoresZero) {
    test_support::LogCapture log;
    UtilityOption<Context> option("idle", 1.0f);
    EXPECT_FALSE(option.SetAction(nullptr));
    option.AddConsideration(Fixed("score", 0.8f));
    option.Consider(context);
    // The child scores 0.8, but without an action the option has nothing to run, so its combined
    // score must be 0 and it cannot beat a usable option.
    EXPECT_FLOAT_EQ(option.ConsiderationUtilityScore().Combined(), 0.0f);
    EXPECT_EQ(log.ErrorMessages(), std::vector<std::string>{"Utility option idle has no action"});
}

// --- Utility selector node -------------------------------------------------------------------

UtilityTreePart<Context> Part(BehaviourNodePtr node, ConsiderationPtr<Context> consideration) {
    // Pairs a subtree with the consideration that scores it. Either may be null here, which a
    // later test relies on.
    UtilityTreePart<Context> part;
    part.node = std::move(node);
    part.consideration = std::move(consideration);
    return part;
}

TEST_F(UtilityTest, ASubtreeThatFailedCountsHalfThenDoubleInTheNextPicks) {
    auto play = Leaf("play", S::Failure);
    auto rest = Leaf("rest", S::Success);
    // Parts compete by value times weight. At first play has 0.8 x 0.8 = 0.64 against 0.3 x 1.0
    // for rest, so play is picked.
    UtilityBehaviourSelectorNode<Context> node(
        "mood", context, std::make_shared<MaxUtilitySelector>(),
        {Part(play, Fixed("playful", 0.8f, 0.8f)), Part(rest, Fixed("tired", 0.3f, 1.0f))});

    EXPECT_EQ(node.Tick(0.1f), S::Failure);  // Play is picked and fails.
    EXPECT_EQ(play->ticks, 1);
    EXPECT_FLOAT_EQ(node.PartScores()[0].Weight(), 0.8f);

    EXPECT_EQ(node.Tick(0.1f), S::Failure);  // At half weight, 0.8 x 0.4 still beats 0.3.
    EXPECT_FLOAT_EQ(node.PartScores()[0].Weight(), 0.4f);
    EXPECT_EQ(play->ticks, 2);

    // Halving does not pile up: the weight is 0.8 / 2 = 0.4 again and not 0.2, so play keeps its
    // narrow lead of 0.32 over 0.3.
    node.Tick(0.1f);  // Failed again: halved again from its fresh weight.
    EXPECT_FLOAT_EQ(node.PartScores()[0].Weight(), 0.4f);
    play->result = S::Success;
    // This pick still uses the halved weight, since the tick before it failed. The success only
    // affects the tick after it, where 0.8 x 2 = 1.6 is held at 1.
    node.Tick(0.1f);
    node.Tick(0.1f);  // After a success that followed a halving: doubled, at most 1.
    EXPECT_FLOAT_EQ(node.PartScores()[0].Weight(), 1.0f);
    EXPECT_EQ(rest->ticks, 0);
}

TEST_F(UtilityTest, ARunningSubtreeRunsToTheEndBeforeTheNextPick) {
    auto walk = Leaf("walk", S::Running);
    auto consideration = Fixed("bored", 0.5f);
    UtilityBehaviourSelectorNode<Context> node(
        "mood", context, std::make_shared<MaxUtilitySelector>(), {Part(walk, consideration)});
    EXPECT_EQ(node.Tick(0.1f), S::Running);
    EXPECT_EQ(node.Tick(0.1f), S::Running);
    node.Reset();
    EXPECT_EQ(walk->resets, 1);
    // The first reset cleared the running part, so a second one has no child to pass on to and the
    // count stays at 1.
    node.Reset();  // Nothing running any more.
    EXPECT_EQ(walk->resets, 1);
}

TEST_F(UtilityTest, ASelectorNodeWithNothingPickedFailsAndReportsNothing) {
    UtilityBehaviourSelectorNode<Context> node(
        "mood", context, std::make_shared<MaxUtilitySelector>(),
        {Part(Leaf("a"), Fixed("a", 0.0f)), Part(Leaf("b"), Fixed("b", 0.0f))});
    const DebugNodePtr box = node.BuildDebugNode(0);
    EXPECT_EQ(node.Tick(0.1f), S::Failure);
    // The tick returns Failure but the box keeps Default, so in the debug graph this case looks
    // different from a picked subtree that failed.
    EXPECT_EQ(box->Status, DebugNodeStatus::Default);
}

TEST_F(UtilityTest, APartWithoutANodeOrAConsiderationIsLoggedAndNeverPicked) {
    test_support::LogCapture log;
    auto leaf = Leaf("leaf");
    UtilityBehaviourSelectorNode<Context> node(
        "mood", context, std::make_shared<MaxUtilitySelector>(),
        {Part(nullptr, Fixed("orphan", 1.0f)), Part(leaf, nullptr)});
    // The part without a node scores 1.0, the best there is, and must still not be picked, because
    // there would be nothing to tick.
    EXPECT_EQ(node.Tick(0.1f), S::Failure);
    EXPECT_EQ(leaf->ticks, 0);
    EXPECT_EQ(
        log.ErrorMessages(),
        (std::vector<std::string>{"Utility selector mood has a part without a node",
                                  "Utility selector mood has a part without a consideration"}));
}

TEST_F(UtilityTest, DebugDetailsShowTheTruncatedValueAndTheWeight) {
    // The value is cut to three decimals and not rounded, so 0.9999 below shows as 0.999 and never
    // looks like a full score. Whole values are printed without decimals.
    EXPECT_EQ(FormatUtilityDetail(Utility(0.12345f, 0.5f)), " (0.123;0.50)");
    EXPECT_EQ(FormatUtilityDetail(Utility(1.0f, 1.0f)), " (1;1.00)");
    EXPECT_EQ(FormatUtilityDetail(Utility(0.0f, 0.25f)), " (0;0.25)");
    EXPECT_EQ(FormatUtilityDetail(Utility(0.9999f, 0.125f)), " (0.999;0.12)");

    // A language whose decimal mark is a comma changes nothing.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr) {
        EXPECT_EQ(FormatUtilityDetail(Utility(0.12345f, 0.5f)), " (0.123;0.50)");
        std::setlocale(LC_ALL, "C");
    }

    UtilityBehaviourSelectorNode<Context> node("mood", context,
                                               std::make_shared<MaxUtilitySelector>(),
                                               {Part(Leaf("nap"), Fixed("sleepy", 0.4567f, 0.5f))});
    const DebugNodePtr box = node.BuildDebugNode(0);
    EXPECT_EQ(box->Title, "mood\n(UtilityBehaviourSelectorNode)");
    const DebugNodePtr part = node.Parts()[0].DebugNode;
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->Depth, 1);
    // The value is still 0, but the weight is already known from the consideration, so the box
    // shows 0.50 before the first tick.
    EXPECT_EQ(part->Detail, " (0;0.50)");  // Not considered yet.
    node.Tick(0.1f);
    // The tick scores the part and refreshes its text, and 0.4567 is cut to 0.456.
    EXPECT_EQ(part->Detail, " (0.456;0.50)");
}

}  // namespace
}  // namespace game::ai_test
