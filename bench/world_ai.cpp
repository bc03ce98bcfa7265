// One frame of fifty pet-sized behaviour trees: 27 nodes each, five states, one of them shared by
// three nodes; with and without debug boxes built.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/Runtime.h"
#include "world/ai/behaviour/AiState.h"
#include "world/ai/behaviour/BehaviourNodes.h"

namespace {

using game::BehaviourNodePtr;
using game::BehaviourStatus;

// Shared by one tree's states and conditions: states raise both fields, conditions read them, and
// only the "fed" action clears hunger.
struct Pet {
    float hunger = 0.0f;
    int ticks = 0;
};

// Runs for a few ticks, then succeeds.
class TimedState final : public game::AiStateBase<Pet*> {
public:
    explicit TimedState(int length) : m_length(length) {}
    // Refilling the count here lets the state run its full length each time it is entered, which
    // the shared one relies on.
    void Enter() override { m_left = m_length; }
    BehaviourStatus Update(float dt) override {
        Owner->hunger += dt;
        // Length 3 gives Running, Running, Success, as the count goes 2, 1, 0.
        return --m_left > 0 ? BehaviourStatus::Running : BehaviourStatus::Success;
    }
    // Counts state exits, not frames; the tired and awake conditions are driven by it.
    void Exit() override { ++Owner->ticks; }

private:
    int m_length;
    int m_left = 0;
};

// Returns the base pointer so that nodes of different types fit in one child list.
template <class T, class... Args>
BehaviourNodePtr Node(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
}

using StateNode = game::ActionStateNode<Pet*>;

// 27 nodes under the tree's own root.
std::unique_ptr<game::BehaviourTree> MakeBrain(Pet& pet) {
    std::vector<std::shared_ptr<TimedState>> states;
    for (int length : {3, 5, 2, 4, 6}) {
        states.push_back(std::make_shared<TimedState>(length));
        // Update and Exit dereference Owner, so it must be set before the first tick, and the pet
        // must stay at this address while the tree is ticked.
        states.back()->Init(&pet);
    }
    // Taken after the loop because a later push_back could move the elements and leave this
    // reference dangling.
    const auto& move = states[0];  // Shared by three nodes.
    // Hunger grows only while a state updates, so at 1/60 s a tick this turns true after about 60
    // state updates.
    auto hungry = [&pet] { return pet.hunger > 1.0f; };
    // True at 3, 10, 17 and so on; the next state exit makes it false again.
    auto tired = [&pet] { return pet.ticks % 7 == 3; };
    auto always = [] { return BehaviourStatus::Success; };

    auto sleep = Node<game::SequenceNode>(
        "sleep",
        std::vector<BehaviourNodePtr>{
            Node<game::ConditionNode>("tired", std::vector<std::function<bool()>>{tired}),
            Node<StateNode>("sleeping", states[1]), Node<game::WaitNode>("after_sleep", 0.5f)});
    // Hunger is cleared by the last child, so a meal cut short before then leaves the pet hungry.
    auto eat = Node<game::SequenceNode>(
        "eat", std::vector<BehaviourNodePtr>{
                   Node<game::ConditionNode>("hungry", std::vector<std::function<bool()>>{hungry}),
                   Node<StateNode>("to_bowl", move), Node<StateNode>("eating", states[2]),
                   Node<game::ActionWithoutResultNode>("fed", [&pet] { pet.hunger = 0.0f; })});
    auto play = Node<game::SequenceNode>(
        "play", std::vector<BehaviourNodePtr>{
                    Node<game::InverterNode>(
                        "not_hungry", Node<game::ConditionNode>(
                                          "hungry", std::vector<std::function<bool()>>{hungry})),
                    Node<StateNode>("to_toy", move), Node<StateNode>("playing", states[3]),
                    Node<game::ActionAfterResultNode>(
                        "played", Node<game::SimpleActionNode>("score", always), [](bool) {})});
    auto wander = Node<game::SequenceNode>(
        "wander", std::vector<BehaviourNodePtr>{
                      Node<game::ConditionNode>("awake", std::vector<std::function<bool()>>{[&pet] {
                                                    // The exact opposite of tired, so the two sequences
                                                    // never both pass their first check on the same
                                                    // count.
                                                    return pet.ticks % 7 != 3;
                                                }}),
                      Node<game::SimpleActionNode>("pick_spot", always),
                      Node<StateNode>("to_spot", move), Node<game::WaitNode>("linger", 0.25f)});
    auto idle = Node<game::SequenceNode>(
        "idle",
        std::vector<BehaviourNodePtr>{
            Node<StateNode>("look_at", states[4]), Node<game::WaitNode>("stare", 0.2f),
            Node<game::ForceSuccessNode>("shrug", Node<game::SimpleActionNode>("blink", always))});
    auto brain = std::make_unique<game::BehaviourTree>();
    // Order is priority: the selector tries sleep first, and idle comes last because no condition
    // guards it. The nodes add up as 1 + 4 + 5 + 7 + 5 + 5 = 27.
    brain->AddChild(Node<game::SelectorNode>(
        "_root", std::vector<BehaviourNodePtr>{sleep, eat, play, wander, idle}));
    return brain;
}

void BM_TickPetBrains(benchmark::State& state) {
    engine::Runtime runtime;
    const bool withDebug = state.range(0) != 0;
    // Sized once and never grown, since the trees keep pointers and references to the elements;
    // declared before the trees, it also outlives them.
    std::vector<Pet> pets(50);
    std::vector<std::unique_ptr<game::BehaviourTree>> brains;
    for (Pet& pet : pets) {
        brains.push_back(MakeBrain(pet));
        if (withDebug) {
            // Built once outside the timed loop, so the two runs differ only in what the boxes add
            // to ticking.
            brains.back()->BuildDebugNode();
        }
    }
    for (auto _ : state) {
        for (auto& brain : brains) {
            // Trees carry their progress over between iterations, so the 0.5 s wait spans about 30
            // of them.
            brain->Tick(1.0f / 60.0f);
        }
    }
    // An item is one tree ticked once, 50 per iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(brains.size()));
    state.SetLabel(withDebug ? "with debug boxes" : "without debug boxes");
}
BENCHMARK(BM_TickPetBrains)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
