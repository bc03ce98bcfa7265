/*
 * Drives the behaviour tree nodes with scripted leaves and checks the status of each tick, the
 * tick and reset counts, and what is shown in the debug boxes. The fixture supplies a fresh
 * runtime, so debug graph contents do not carry over between tests. A test sets a leaf's result,
 * ticks its parent, then reads the leaf's counters to see whether it was reached. The state tests
 * replace leaves with a state that writes each call into a journal, so the exact order of calls
 * can be compared. Several tests tick one node repeatedly, and there each expectation depends on
 * what the earlier ticks left behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/ai/behaviour/AiState.h"
#include "world/ai/behaviour/BehaviourNodes.h"
#include "world_ai/BehaviourTestSupport.h"

namespace game::ai_test {
namespace {

using S = BehaviourStatus;

// Turns a status into a word so that a failed expectation prints names instead of raw enum values.
// The "?" is reached only by a value outside the three cases.
std::string Text(S status) {
    switch (status) {
        case S::Success:
            return "Success";
        case S::Failure:
            return "Failure";
        case S::Running:
            return "Running";
    }
    return "?";
}

// --- Decorators: child result to own result, report and reset ------------------------------

enum class Decorator { ForceSuccess, Inverter, UntilSuccess, UntilFail, Until, AfterResult };

// One row of the decorator table: a decorator around a leaf that returns child must itself return
// expected. The name becomes the test's suffix, so it must be unique in the table and made of
// characters GoogleTest accepts in a test name.
struct DecoratorCase {
    const char* name;
    Decorator kind;
    S child;
    S expected;
};

// Builds the decorator under test around the given child. A kind without a case falls through to
// nullptr, which the test would then dereference, so a new enumerator needs its own case here.
BehaviourNodePtr MakeDecorator(Decorator kind, BehaviourNodePtr child) {
    switch (kind) {
        case Decorator::ForceSuccess:
            return std::make_shared<ForceSuccessNode>("d", child);
        case Decorator::Inverter:
            return std::make_shared<InverterNode>("d", child);
        case Decorator::UntilSuccess:
            return std::make_shared<RepeatUntilSuccessNode>("d", child);
        case Decorator::UntilFail:
            return std::make_shared<RepeatUntilFailNode>("d", child);
        case Decorator::Until:
            // Maps a finished child to its opposite, so the mapping is seen to be used.
            return std::make_shared<RepeatUntilNode>(
                "d", child, [](S c) { return c == S::Success ? S::Failure : S::Success; });
        // The action ignores what it is told, because this table only checks the returned status.
        // What the action hears is checked in a separate test below.
        case Decorator::AfterResult:
            return std::make_shared<ActionAfterResultNode>("d", child, [](bool) {});
    }
    return nullptr;
}

class DecoratorTest : public BehaviourTest, public ::testing::WithParamInterface<DecoratorCase> {};

// Runs once per table row. For InverterOfFailure the leaf returns Failure, the node must return
// Success, and the debug box must show Success too, so the box follows the decorator's own result
// and not the child's.
TEST_P(DecoratorTest, MapsTheChildResultReportsItAndResetsTheChild) {
    const DecoratorCase& c = GetParam();
    auto child = Leaf("child", c.child);
    BehaviourNodePtr node = MakeDecorator(c.kind, child);
    // The box has to exist before the first tick, since the test reads the status that this tick
    // reports to it.
    const DebugNodePtr box = node->BuildDebugNode(0);

    EXPECT_EQ(Text(node->Tick(0.1f)), Text(c.expected));
    EXPECT_EQ(child->ticks, 1);
    // The debug graph has its own status enum, in which Failure is called Fail, so the expected
    // status is translated before the comparison.
    const DebugNodeStatus reported = c.expected == S::Success   ? DebugNodeStatus::Success
                                     : c.expected == S::Failure ? DebugNodeStatus::Fail
                                                                : DebugNodeStatus::Running;
    EXPECT_EQ(box->Status, reported);

    // The child is ticked again on the next tick, never reset in between.
    node->Tick(0.1f);
    // The count goes from 1 to 2 for finished and running children alike: a decorator does not
    // remember a finished child and skip it.
    EXPECT_EQ(child->ticks, 2);
    EXPECT_EQ(child->resets, 0);
    // An explicit reset is passed on to the child exactly once, even where the child has already
    // finished.
    node->Reset();
    EXPECT_EQ(child->resets, 1);
}

// Each decorator gets all three child results. The Running rows matter most for Until: its mapping
// would turn Running into Success, so expecting Running shows that the mapping is not applied to
// an unfinished child.
INSTANTIATE_TEST_SUITE_P(
    ChildResults, DecoratorTest,
    ::testing::Values(
        DecoratorCase{"ForceSuccessOfSuccess", Decorator::ForceSuccess, S::Success, S::Success},
        DecoratorCase{"ForceSuccessOfFailure", Decorator::ForceSuccess, S::Failure, S::Success},
        DecoratorCase{"ForceSuccessOfRunning", Decorator::ForceSuccess, S::Running, S::Running},
        DecoratorCase{"InverterOfSuccess", Decorator::Inverter, S::Success, S::Failure},
        DecoratorCase{"InverterOfFailure", Decorator::Inverter, S::Failure, S::Success},
        DecoratorCase{"InverterOfRunning", Decorator::Inverter, S::Running, S::Running},
        DecoratorCase{"UntilSuccessOfSuccess", Decorator::UntilSuccess, S::Success, S::Success},
        DecoratorCase{"UntilSuccessOfFailure", Decorator::UntilSuccess, S::Failure, S::Running},
        DecoratorCase{"UntilSuccessOfRunning", Decorator::UntilSuccess, S::Running, S::Running},
        DecoratorCase{"UntilFailOfSuccess", Decorator::UntilFail, S::Success, S::Running},
        DecoratorCase{"UntilFailOfFailure", Decorator::UntilFail, S::Failure, S::Success},
        DecoratorCase{"UntilFailOfRunning", Decorator::UntilFail, S::Running, S::Running},
        DecoratorCase{"UntilOfSuccess", Decorator::Until, S::Success, S::Failure},
        DecoratorCase{"UntilOfFailure", Decorator::Until, S::Failure, S::Success},
        DecoratorCase{"UntilOfRunning", Decorator::Until, S::Running, S::Running},
        DecoratorCase{"AfterResultOfSuccess", Decorator::AfterResult, S::Success, S::Success},
        DecoratorCase{"AfterResultOfFailure", Decorator::AfterResult, S::Failure, S::Failure},
        DecoratorCase{"AfterResultOfRunning", Decorator::AfterResult, S::Running, S::Running}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The child's result is changed between ticks to walk one node through Running, Failure and
// Success. The action must stay silent for the first and hear false, then true, for the other two.
TEST_F(BehaviourTest, ActionAfterResultTellsTheActionOnlyOnceTheChildFinishes) {
    auto child = Leaf("child", S::Running);
    std::vector<bool> told;
    ActionAfterResultNode node("after", child, [&](bool success) { told.push_back(success); });

    EXPECT_EQ(node.Tick(0.1f), S::Running);
    EXPECT_TRUE(told.empty());
    child->result = S::Failure;
    EXPECT_EQ(node.Tick(0.1f), S::Failure);
    child->result = S::Success;
    EXPECT_EQ(node.Tick(0.1f), S::Success);
    // The whole list is compared, so an extra call to the action would fail the test as well as a
    // wrong value or order.
    EXPECT_EQ(told, (std::vector<bool>{false, true}));

    // Reset tells the action false, then resets the child.
    node.Reset();
    // The last tick was a success, yet the reset still adds false: an action here cannot take
    // false to mean that the child failed.
    EXPECT_EQ(told, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(child->resets, 1);
}

TEST_F(BehaviourTest, ADecoratorWithoutAChildFailsWithAnError) {
    // The capture is set up before the node is made, so that it is in place for construction, tick
    // and reset alike.
    test_support::LogCapture log;
    InverterNode node("lonely", nullptr);
    // A missing child gives Failure as it is. The inverter does not turn it into Success.
    EXPECT_EQ(node.Tick(0.1f), S::Failure);
    node.Reset();
    // The comparison covers the whole log, so the tick and the reset together may leave only this
    // one error.
    EXPECT_EQ(log.ErrorMessages(), std::vector<std::string>{"Behaviour node lonely has no child"});
}

// --- Leaves ----------------------------------------------------------------------------------

TEST_F(BehaviourTest, AWaitSucceedsOnceItsTimeHasPassedAndStaysDoneUntilReset) {
    // With steps of 0.5 the 2 seconds go down to 1.5, 1.0 and 0.5 while running, and the fourth
    // tick reaches exactly 0, which already counts as done. Both numbers are exact in binary, so
    // no rounding can shift the result by a tick.
    WaitNode wait("wait", 2.0f);
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_EQ(wait.Tick(0.5f), S::Running) << "tick " << tick;
    }
    EXPECT_EQ(wait.Tick(0.5f), S::Success);
    EXPECT_EQ(wait.Tick(0.5f), S::Success);
    // A step of zero after the end still succeeds, so being done does not depend on time passing
    // in that tick.
    EXPECT_EQ(wait.Tick(0.0f), S::Success);
    wait.Reset();
    // Reset restores the full duration, and the loop below needs the same four ticks again.
    EXPECT_FLOAT_EQ(wait.Remaining(), 2.0f);
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_EQ(wait.Tick(0.5f), S::Running) << "after reset, tick " << tick;
    }
    EXPECT_EQ(wait.Tick(0.5f), S::Success);
}

TEST_F(BehaviourTest, AConditionStopsAtTheFirstFalsePredicate) {
    // Each predicate writes down its number when asked, which shows both the order and where the
    // evaluation stops.
    std::vector<int> asked;
    ConditionNode condition("condition", {[&] {
                                              asked.push_back(1);
                                              return true;
                                          },
                                          [&] {
                                              asked.push_back(2);
                                              return false;
                                          },
                                          [&] {
                                              asked.push_back(3);
                                              return true;
                                          }});
    EXPECT_EQ(condition.Tick(0.1f), S::Failure);
    // The third predicate would return true, but it must not be asked at all once the second has
    // said false.
    EXPECT_EQ(asked, (std::vector<int>{1, 2}));
    // With no predicates there is nothing that can be false, so the condition succeeds.
    EXPECT_EQ(ConditionNode("none", {}).Tick(0.1f), S::Success);
}

TEST_F(BehaviourTest, ActionLeavesPassTheirCallbacksResults) {
    float seen = 0.0f;
    EXPECT_EQ(SimpleActionNode("simple", [] { return S::Running; }).Tick(0.1f), S::Running);
    EXPECT_EQ(ActionNode("timed",
                         [&](float dt) {
                             // Stores the step the node passes on, so the test can check that the
                             // callback receives the 0.25 given to Tick.
                             seen = dt;
                             return S::Failure;
                         })
                  .Tick(0.25f),
              S::Failure);
    EXPECT_FLOAT_EQ(seen, 0.25f);
    int runs = 0;
    // A callback that returns nothing leaves the node no status to pass on, so it reports Success
    // after the call.
    EXPECT_EQ(ActionWithoutResultNode("plain", [&] { ++runs; }).Tick(0.1f), S::Success);
    EXPECT_EQ(runs, 1);
}

// --- Composites ------------------------------------------------------------------------------

TEST_F(BehaviourTest, ASequenceResumesAtItsRunningChildAndRunsTheNextInTheSameTick) {
    auto first = Leaf("first");
    auto second = Leaf("second", S::Running);
    auto third = Leaf("third", S::Running);
    SequenceNode sequence("sequence", {first, second, third});

    // The first child succeeds and the second is running, so the tick stops at index 1 and the
    // third child is not reached.
    EXPECT_EQ(sequence.Tick(0.1f), S::Running);
    EXPECT_EQ(sequence.CurrentIndex(), 1u);
    second->result = S::Success;
    EXPECT_EQ(sequence.Tick(0.1f), S::Running);
    EXPECT_EQ(first->ticks, 1) << "the children before the running one are not re-run";
    EXPECT_EQ(second->ticks, 2);
    EXPECT_EQ(third->ticks, 1) << "the next child runs in the same tick";
    third->result = S::Success;
    EXPECT_EQ(sequence.Tick(0.1f), S::Success);
    // Finishing sets the index back to 0, so another tick would start a new pass from the first
    // child.
    EXPECT_EQ(sequence.CurrentIndex(), 0u);
    // Coming to the end of a pass does not reset the children. Only an explicit Reset on the
    // sequence does that.
    EXPECT_EQ(first->resets + second->resets + third->resets, 0);
}

TEST_F(BehaviourTest, ASelectorStartsAgainAtItsFirstChildAfterSucceeding) {
    auto first = Leaf("first", S::Failure);
    auto second = Leaf("second", S::Success);
    SelectorNode selector("selector", {first, second});

    EXPECT_EQ(selector.Tick(0.1f), S::Success);
    // The second tick repeats the whole search. If the selector stayed at the child that
    // succeeded, the first leaf would have 1 tick and not 2.
    EXPECT_EQ(selector.Tick(0.1f), S::Success);
    EXPECT_EQ(first->ticks, 2);
    EXPECT_EQ(second->ticks, 2);
    second->result = S::Failure;
    EXPECT_EQ(selector.Tick(0.1f), S::Failure);
    // When every child fails, the index also returns to 0, so the next tick can try them all
    // again.
    EXPECT_EQ(selector.CurrentIndex(), 0u);
}

TEST_F(BehaviourTest, ResettingACompositeResetsOnlyItsCurrentChild) {
    auto first = Leaf("first");
    auto second = Leaf("second", S::Running);
    SequenceNode sequence("sequence", {first, second});
    // This tick moves the sequence on to the running second child, which makes it the current one
    // when Reset comes.
    sequence.Tick(0.1f);
    sequence.Reset();
    // The first child had already finished in this pass, so the reset leaves it alone.
    EXPECT_EQ(first->resets, 0);
    EXPECT_EQ(second->resets, 1);
    EXPECT_EQ(sequence.CurrentIndex(), 0u);
}

TEST_F(BehaviourTest, EmptyCompositesGiveTheirNeutralResult) {
    EXPECT_EQ(SequenceNode("sequence").Tick(0.1f), S::Success);
    EXPECT_EQ(SelectorNode("selector").Tick(0.1f), S::Failure);
    // A list that holds only a null child behaves like an empty one, and neither Reset nor Tick
    // may dereference the null.
    SelectorNode empty("empty", {nullptr});
    empty.Reset();
    EXPECT_EQ(empty.Tick(0.1f), S::Failure);
}

// --- Tree and root ---------------------------------------------------------------------------

TEST_F(BehaviourTest, TheRootSucceedsOverAFailingChildButReportsTheFailure) {
    BehaviourTree tree;
    auto failing = Leaf("failing", S::Failure);
    auto later = Leaf("later");
    tree.AddChild(failing);
    tree.AddChild(later);
    const DebugNodePtr root = tree.BuildDebugNode();
    // The root returns Success to its caller while its box shows Fail, so the two values must be
    // checked separately.
    EXPECT_EQ(tree.Root().Tick(0.1f), S::Success);
    EXPECT_EQ(root->Status, DebugNodeStatus::Fail);
    // The failure still ends the pass, so the child after it is not ticked.
    EXPECT_EQ(later->ticks, 0);
    EXPECT_EQ(root->Title, "_root");
}

TEST_F(BehaviourTest, ResetByNameResetsTheTopLevelNodesOfThatNameAndTheDebugStatuses) {
    BehaviourTree tree;
    auto walk = Leaf("walk", S::Running);
    auto sleep = Leaf("sleep", S::Running);
    auto walkAgain = Leaf("walk", S::Running);
    tree.AddChild(walk);
    tree.AddChild(sleep);
    tree.AddChild(walkAgain);
    tree.BuildDebugNode();
    // Resetting a tree clears the box statuses only if that tree is the one linked to the graph,
    // so without this line the Default checks below would fail.
    BehaviourTreeDebugGraph::Instance().LinkTree(&tree);
    tree.Tick(0.1f);
    ASSERT_EQ(walk->DebugBox()->Status, DebugNodeStatus::Running);

    // The name matches two of the three children, and both are reset, not just the first match.
    tree.Reset("walk");
    EXPECT_EQ(walk->resets, 1);
    EXPECT_EQ(sleep->resets, 0);
    EXPECT_EQ(walkAgain->resets, 1);
    EXPECT_EQ(walk->DebugBox()->Status, DebugNodeStatus::Default);

    tree.Tick(0.1f);
    tree.Reset();
    // The counts add up over both resets: walk had 1 from the reset by name and gets 1 more here.
    // A reset without a name reaches every top-level node, unlike a sequence, which resets only
    // its current child.
    EXPECT_EQ(walk->resets, 2);
    EXPECT_EQ(sleep->resets, 1);
    EXPECT_EQ(walkAgain->resets, 2);
    EXPECT_EQ(walk->DebugBox()->Status, DebugNodeStatus::Default);
    EXPECT_FALSE(walk->DebugBox()->IsRunning);
}

// --- States ----------------------------------------------------------------------------------

struct Pet {
    std::vector<std::string> journal;
};

// Journals every call with the tag of the node that is driving it.
class JournalState final : public AiStateBase<Pet*> {
public:
    // Returns what the test put into entry. Running, the default, lets the state be entered, and
    // Failure refuses it.
    BehaviourStatus CanEnter() override {
        Owner->journal.push_back("CanEnter");
        return entry;
    }
    void Enter() override { Owner->journal.push_back("Enter"); }
    BehaviourStatus Update(float) override {
        Owner->journal.push_back("Update");
        // Scripted results are used up one per update. Once the list is empty the state keeps
        // running, so a test need only list the results it cares about.
        return results.empty() ? S::Running : Next();
    }
    void Exit() override { Owner->journal.push_back("Exit"); }

    S entry = S::Running;
    std::vector<S> results;

protected:
    // Writes through Owner, so it relies on Init having set the owner before it calls this hook.
    void OnInit() override { Owner->journal.push_back("Init"); }

private:
    // Takes the oldest result off the list. The list must not be empty, which Update checks before
    // calling.
    S Next() {
        const S result = results.front();
        results.erase(results.begin());
        return result;
    }
};

TEST_F(BehaviourTest, AStateRefusedByCanEnterIsNeitherEnteredNorExited) {
    Pet pet;
    auto state = std::make_shared<JournalState>();
    state->Init(&pet);
    state->entry = S::Failure;
    ActionStateNode<Pet*> node("move", state);
    EXPECT_EQ(node.Tick(0.1f), S::Failure);
    EXPECT_EQ(node.Tick(0.1f), S::Failure);
    node.Reset();
    // Each tick asks CanEnter again, so a refusal is not remembered. There is no Enter, no Update,
    // and no Exit from the reset either.
    EXPECT_EQ(pet.journal, (std::vector<std::string>{"Init", "CanEnter", "CanEnter"}));
}

TEST_F(BehaviourTest, AStateRunsEnterUpdateAndExitAndResetExitsOnlyAStartedOne) {
    Pet pet;
    auto state = std::make_shared<JournalState>();
    state->Init(&pet);
    // Two results cover two ticks. The first tick enters the state and also updates it, and the
    // second only updates it and then exits on Success.
    state->results = {S::Running, S::Success};
    ActionStateNode<Pet*> node("move", state);
    node.Reset();  // Not started: no Exit.
    EXPECT_EQ(node.Tick(0.1f), S::Running);
    EXPECT_TRUE(node.Started());
    EXPECT_EQ(node.Tick(0.1f), S::Success);
    EXPECT_FALSE(node.Started());
    EXPECT_EQ(pet.journal,
              (std::vector<std::string>{"Init", "CanEnter", "Enter", "Update", "Update", "Exit"}));

    pet.journal.clear();
    node.Tick(0.1f);  // Runs again; the state keeps running.
    node.Reset();
    EXPECT_EQ(pet.journal, (std::vector<std::string>{"CanEnter", "Enter", "Update", "Exit"}));
}

TEST_F(BehaviourTest, ThreeNodesSharingOneStateKeepTheirOwnStartedFlags) {
    Pet pet;
    // All three nodes point to one state object, so the flag that says whether it was started has
    // to live in the nodes. A flag in the state would make the nodes mistake each other's run for
    // their own.
    auto move = std::make_shared<JournalState>();
    move->Init(&pet);
    auto toBowl = std::make_shared<ActionStateNode<Pet*>>("to_bowl", move);
    auto toBed = std::make_shared<ActionStateNode<Pet*>>("to_bed", move);
    auto toToy = std::make_shared<ActionStateNode<Pet*>>("to_toy", move);
    SequenceNode sequence("errands", {toBowl, toBed, toToy});
    // Drops the Init entry, so the expected journal below holds only the calls made by the nodes.
    pet.journal.clear();

    // Four results serve three runs: to_bowl takes one, to_bed takes two over two ticks, and
    // to_toy takes the last.
    move->results = {S::Success, S::Running, S::Success, S::Success};
    EXPECT_EQ(sequence.Tick(0.1f), S::Running);  // to_bowl done, to_bed running.
    EXPECT_TRUE(toBed->Started());
    EXPECT_FALSE(toBowl->Started());
    EXPECT_EQ(sequence.Tick(0.1f), S::Success);  // to_bed done, to_toy done.
    EXPECT_EQ(pet.journal, (std::vector<std::string>{
                               "CanEnter", "Enter", "Update", "Exit", "CanEnter", "Enter", "Update",
                               "Update", "Exit", "CanEnter", "Enter", "Update", "Exit"}));
}

}  // namespace
}  // namespace game::ai_test
