/*
 * Checks the order in which a state machine runs its hooks, and how long a state lives when it
 * changes state from inside a hook. The fixture owns one Context and a Machine that passes a
 * pointer to it as the states' params. States built on Recorded write hook names through that
 * pointer, so a test changes state and then compares the journal with an expected list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ai/StateMachine.h"

using namespace game;

namespace {

struct Context {
    std::vector<std::string> journal;
    int id = 0;
};

using Params = Context*;

class Machine : public StateMachine<Params> {
public:
    explicit Machine(Context* context) : StateMachine(context) {}
    void Setup() override {}
    // Swaps the params without changing state. The re-entry test shows the current state still
    // writes its Exit to the old context, while its next Enter goes to the new one.
    void SetParams(Context* context) { StateParams = context; }
};

// Writes "<name>.<hook>" into the context's journal.
template <class Derived>
class Recorded : public StateBase<Params> {
public:
    void Enter() override { Note("Enter"); }
    void PostEnter() override { Note("PostEnter"); }
    void Update(float) override { Note("Update"); }
    void Exit() override { Note("Exit"); }

protected:
    void Note(const char* hook) {
        // Derived::kName is looked up when Note is instantiated, by which time Derived is
        // complete. A state without a static kName does not compile.
        Params->journal.push_back(std::string(Derived::kName) + "." + hook);
    }
    Context* Owner() const { return Params; }
};

struct StateA : Recorded<StateA> {
    static constexpr const char* kName = "A";
};

struct StateB : Recorded<StateB> {
    static constexpr const char* kName = "B";
};

// Moves straight on to B from its PostEnter, then keeps using itself.
struct Forwarding : Recorded<Forwarding> {
    static constexpr const char* kName = "F";
    std::string tail = "tail";
    void PostEnter() override {
        Note("PostEnter");
        // The nested change runs F.Exit, B.Enter and B.PostEnter before it returns. The next line
        // reads a member, so the machine must not destroy this object yet.
        ChangeState<StateB>();
        Params->journal.push_back("F.after:" + tail);  // Runs on a state already left.
    }
};

// Changes to A from its Update.
struct Updating : Recorded<Updating> {
    static constexpr const char* kName = "U";
    void Update(float) override {
        ChangeState<StateA>();
        // Noted after the change, so U.Update lands behind A.PostEnter and goes through the params
        // of a state already left.
        Note("Update");
    }
};

using Strings = std::vector<std::string>;

class StateMachineTest : public ::testing::Test {
protected:
    Context context;
    Machine machine{&context};
};

TEST_F(StateMachineTest, StartsInTheEmptyInitialStateWithoutRunningAHook) {
    EXPECT_NE(machine.CurrentState(), nullptr);
    EXPECT_NE(machine.CurrentStateType(), typeid(StateA));
    EXPECT_TRUE(context.journal.empty());
}

TEST_F(StateMachineTest, ChangeRunsTheHooksInOrder) {
    // Runs between Enter and PostEnter with the new state already current: entering A gives
    // "changed:A", entering B gives "?".
    machine.StateChanged = [&](StateMachine<Params>& m) {
        context.journal.push_back(m.CurrentStateType() == typeid(StateA) ? "changed:A" : "?");
    };
    machine.ChangeState<StateA>();
    machine.ChangeState<StateB>();
    EXPECT_EQ(context.journal, (Strings{"A.Enter", "changed:A", "A.PostEnter", "A.Exit", "B.Enter",
                                        "?", "B.PostEnter"}));
}

TEST_F(StateMachineTest, ChangingToTheSameTypeMakesANewState) {
    machine.ChangeState<StateA>();
    const auto first = machine.CurrentState();
    machine.ChangeState<StateA>();
    EXPECT_NE(machine.CurrentState(), first);
    EXPECT_EQ(context.journal,
              (Strings{"A.Enter", "A.PostEnter", "A.Exit", "A.Enter", "A.PostEnter"}));
}

TEST_F(StateMachineTest, ChangingToTheCurrentObjectReentersItWithNewParams) {
    machine.ChangeState<StateA>();
    Context other;
    machine.SetParams(&other);
    machine.ChangeState(machine.CurrentState());
    EXPECT_EQ(context.journal, (Strings{"A.Enter", "A.PostEnter", "A.Exit"}));
    EXPECT_EQ(other.journal, (Strings{"A.Enter", "A.PostEnter"}));
}

TEST_F(StateMachineTest, NestedChangeInPostEnterFinishesFirstAndKeepsTheCallerAlive) {
    machine.ChangeState<Forwarding>();
    EXPECT_EQ(context.journal, (Strings{"F.Enter", "F.PostEnter", "F.Exit", "B.Enter",
                                        "B.PostEnter", "F.after:tail"}));
    EXPECT_EQ(machine.CurrentStateType(), typeid(StateB));
}

TEST_F(StateMachineTest, ChangeInsideUpdateKeepsTheUpdatingStateAlive) {
    machine.ChangeState<Updating>();
    machine.CurrentState()->Update(0.1f);
    EXPECT_EQ(context.journal,
              (Strings{"U.Enter", "U.PostEnter", "U.Exit", "A.Enter", "A.PostEnter", "U.Update"}));
    EXPECT_EQ(machine.CurrentStateType(), typeid(StateA));
}

TEST_F(StateMachineTest, EmptyStateIsIgnored) {
    machine.ChangeState<StateA>();
    machine.ChangeState(nullptr);
    EXPECT_EQ(machine.CurrentStateType(), typeid(StateA));
}

}  // namespace
