/*
 * Implements the ticking, resetting and debug boxes of a behaviour tree. A tick enters at the
 * root, passes down through composites and decorators to the leaves, and each node's status
 * travels back up, reported to its debug box on the way. Selector and sequence share one walking
 * routine and differ only in the status that lets them move on. Decorators share one Tick and
 * differ in how they map the child's status. Nodes keep their progress between ticks, so
 * abandoning a running branch takes a Reset.
 */
#include "world/ai/behaviour/BehaviourNodes.h"

#include "engine/Log.h"

namespace game {

namespace {

// Together with WithoutEmpty this keeps null out of every child list, which is why the loops below
// call children without checking.
void AppendChild(std::vector<BehaviourNodePtr>& children, BehaviourNodePtr node) {
    if (node != nullptr) {
        children.push_back(std::move(node));
    }
}

std::vector<BehaviourNodePtr> WithoutEmpty(std::vector<BehaviourNodePtr> children) {
    std::erase(children, nullptr);
    return children;
}

// The walk of a composite with memory: resumes at index, moves on while children give `passOn`,
// and returns to the first child once it finishes.
BehaviourStatus TickComposite(const std::vector<BehaviourNodePtr>& children, std::size_t& index,
                              float dt, BehaviourStatus passOn) {
    BehaviourStatus result = passOn;  // What an exhausted list gives.
    // Example for a sequence (passOn is Success) whose children give Success, Running, Success:
    // the first tick stops with index 1 and returns Running. The next tick starts at the second
    // child; if that now succeeds, the third runs in the same call, the list is exhausted and
    // Success is returned. An empty list returns passOn at once.
    while (index < children.size()) {
        result = children[index]->Tick(dt);
        if (result != passOn) {
            break;
        }
        ++index;
    }
    // Only Running keeps the position; a finished walk, whether exhausted or cut short, starts
    // over next time.
    if (result != BehaviourStatus::Running) {
        index = 0;
    }
    return result;
}

// Resets just the child at the current position. Children already passed keep their state, so a
// WaitNode that has run out there stays run out. The bounds check covers an empty list.
void ResetComposite(const std::vector<BehaviourNodePtr>& children, std::size_t& index) {
    if (index < children.size()) {
        children[index]->Reset();
    }
    index = 0;
}

}  // namespace

// --- Root ------------------------------------------------------------------------------------

void BehaviourTreeRoot::AddChild(BehaviourNodePtr node) {
    AppendChild(m_children, std::move(node));
}

BehaviourStatus BehaviourTreeRoot::Tick(float dt) {
    BehaviourStatus result = BehaviourStatus::Success;
    // No position is kept here, unlike in the composites: a condition placed first is evaluated
    // again on every tick, even while a later child is running.
    for (const BehaviourNodePtr& child : m_children) {
        result = child->Tick(dt);
        if (result != BehaviourStatus::Success) {
            break;
        }
    }
    Report(result);
    return BehaviourStatus::Success;
}

// Calls the graph directly instead of MakeDebugNode, so the root's box carries its name without a
// kind label.
DebugNodePtr BehaviourTreeRoot::BuildDebugNode(int depth) {
    m_debugNode = BehaviourTreeDebugGraph::Instance().CreateNode(depth, m_name);
    for (const BehaviourNodePtr& child : m_children) {
        ConnectChild(m_debugNode, child, depth + 1);
    }
    return m_debugNode;
}

// Compares direct children only; a name deeper in the tree matches nothing. Several children
// sharing the name are all reset.
void BehaviourTreeRoot::ResetByName(std::string_view name) {
    for (const BehaviourNodePtr& child : m_children) {
        if (name.empty() || child->Name() == name) {
            child->Reset();
        }
    }
    BehaviourTreeDebugGraph::Instance().ResetStatuses(m_tree);
}

// --- Composites ------------------------------------------------------------------------------

SelectorNode::SelectorNode(std::string name, std::vector<BehaviourNodePtr> childrens)
    : BehaviourNodeBase(std::move(name)), m_children(WithoutEmpty(std::move(childrens))) {}

void SelectorNode::AddChild(BehaviourNodePtr node) {
    AppendChild(m_children, std::move(node));
}

BehaviourStatus SelectorNode::Tick(float dt) {
    return Report(TickComposite(m_children, m_index, dt, BehaviourStatus::Failure));
}

void SelectorNode::Reset() {
    ResetComposite(m_children, m_index);
}

DebugNodePtr SelectorNode::BuildDebugNode(int depth) {
    MakeDebugNode(depth, "(SelectorNode)");
    for (const BehaviourNodePtr& child : m_children) {
        ConnectChild(m_debugNode, child, depth + 1);
    }
    return m_debugNode;
}

SequenceNode::SequenceNode(std::string name, std::vector<BehaviourNodePtr> childrens)
    : BehaviourNodeBase(std::move(name)), m_children(WithoutEmpty(std::move(childrens))) {}

void SequenceNode::AddChild(BehaviourNodePtr node) {
    AppendChild(m_children, std::move(node));
}

BehaviourStatus SequenceNode::Tick(float dt) {
    return Report(TickComposite(m_children, m_index, dt, BehaviourStatus::Success));
}

void SequenceNode::Reset() {
    ResetComposite(m_children, m_index);
}

DebugNodePtr SequenceNode::BuildDebugNode(int depth) {
    MakeDebugNode(depth, "(SequenceNode)");
    for (const BehaviourNodePtr& child : m_children) {
        ConnectChild(m_debugNode, child, depth + 1);
    }
    return m_debugNode;
}

// --- Leaves ----------------------------------------------------------------------------------

BehaviourStatus ConditionNode::Tick(float) {
    // With no predicates the loop is skipped and the node succeeds.
    for (const auto& condition : m_conditions) {
        if (!condition()) {
            return Report(BehaviourStatus::Failure);
        }
    }
    return Report(BehaviourStatus::Success);
}

BehaviourStatus WaitNode::Tick(float dt) {
    // A duration of 1.0 with ticks of 0.4 leaves 0.6, 0.2, then -0.2, so the third tick succeeds.
    // The value goes on falling afterwards, which keeps the result at Success.
    m_remaining -= dt;
    return Report(m_remaining <= 0.0f ? BehaviourStatus::Success : BehaviourStatus::Running);
}

// --- Decorators ------------------------------------------------------------------------------

void DecoratorNode::Reset() {
    if (m_child != nullptr) {
        m_child->Reset();
    }
}

DebugNodePtr DecoratorNode::BuildDebugNode(int depth) {
    MakeDebugNode(depth, m_label);
    ConnectChild(m_debugNode, m_child, depth + 1);
    return m_debugNode;
}

// Final in the header, so derived decorators can change the outcome only through Map, which is
// never called without a child.
BehaviourStatus DecoratorNode::Tick(float dt) {
    if (m_child == nullptr) {
        engine::Log::Error("Behaviour node " + m_name + " has no child");
        return Report(BehaviourStatus::Failure);
    }
    return Report(Map(m_child->Tick(dt)));
}

BehaviourStatus ForceSuccessNode::Map(BehaviourStatus child) {
    return child == BehaviourStatus::Running ? BehaviourStatus::Running : BehaviourStatus::Success;
}

BehaviourStatus InverterNode::Map(BehaviourStatus child) {
    switch (child) {
        case BehaviourStatus::Success:
            return BehaviourStatus::Failure;
        case BehaviourStatus::Failure:
            return BehaviourStatus::Success;
        case BehaviourStatus::Running:
            break;
    }
    return BehaviourStatus::Running;
}

// Failure is turned into Running, so a parent composite stays on this node and ticks the child
// afresh next time.
BehaviourStatus RepeatUntilSuccessNode::Map(BehaviourStatus child) {
    return child == BehaviourStatus::Success ? BehaviourStatus::Success : BehaviourStatus::Running;
}

BehaviourStatus RepeatUntilFailNode::Map(BehaviourStatus child) {
    return child == BehaviourStatus::Failure ? BehaviourStatus::Success : BehaviourStatus::Running;
}

BehaviourStatus RepeatUntilNode::Map(BehaviourStatus child) {
    // The mapping never sees Running. It may return Running itself for a finished child, which
    // makes the parent keep repeating it.
    return child == BehaviourStatus::Running ? BehaviourStatus::Running : m_mapping(child);
}

// The action fires on every tick that yields a finished status, so a child that goes on returning
// Success triggers it each time.
BehaviourStatus ActionAfterResultNode::Map(BehaviourStatus child) {
    if (child != BehaviourStatus::Running) {
        m_action(child == BehaviourStatus::Success);
    }
    return child;
}

// The action hears false whether or not the child had started, so it must tolerate a call without
// a preceding run.
void ActionAfterResultNode::Reset() {
    m_action(false);
    DecoratorNode::Reset();
}

}  // namespace game
