#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "world/ai/behaviour/BehaviourStatus.h"
#include "world/ai/behaviour/DebugGraph.h"

namespace game {

// A behaviour-tree node. Tick advances it by dt seconds; Reset brings it back to its start state.
// Once BuildDebugNode has run, every tick reports its result to the node's debug box.
class IBehaviourNode {
public:
    virtual ~IBehaviourNode() = default;
    virtual BehaviourStatus Tick(float dt) = 0;
    virtual void Reset() = 0;
    virtual const std::string& Name() const = 0;
    // Builds the node's debug box (and its subtree's) in the runtime's debug graph; a second call
    // replaces the kept box with a new one.
    virtual DebugNodePtr BuildDebugNode(int depth) = 0;
};

using BehaviourNodePtr = std::shared_ptr<IBehaviourNode>;

class IBehaviourCompositeNode : public IBehaviourNode {
public:
    // Appends a child; an empty one is ignored.
    virtual void AddChild(BehaviourNodePtr node) = 0;
};

// The name and debug box every node keeps.
template <class Interface>
class BehaviourNodeBase : public Interface {
public:
    const std::string& Name() const override { return m_name; }
    const DebugNodePtr& DebugBox() const { return m_debugNode; }

protected:
    explicit BehaviourNodeBase(std::string name) : m_name(std::move(name)) {}

    BehaviourStatus Report(BehaviourStatus status) const {
        if (m_debugNode != nullptr) {
            m_debugNode->SetStatus(status);
        }
        return status;
    }
    // A fresh box titled with the name, a line break and the kind's label.
    DebugNodePtr MakeDebugNode(int depth, const char* label) {
        m_debugNode = BehaviourTreeDebugGraph::Instance().CreateNode(depth, m_name + "\n" + label);
        return m_debugNode;
    }
    static void ConnectChild(const DebugNodePtr& own, const BehaviourNodePtr& child, int depth) {
        if (child != nullptr) {
            BehaviourTreeDebugGraph::Instance().Connect(own, child->BuildDebugNode(depth));
        }
    }

    std::string m_name;
    DebugNodePtr m_debugNode;
};

class BehaviourTree;

// The tree's fixed root: ticks its children from the first on every tick and stops at the first
// that does not succeed. It reports that child's result but always returns Success.
class BehaviourTreeRoot final : public BehaviourNodeBase<IBehaviourCompositeNode> {
public:
    explicit BehaviourTreeRoot(BehaviourTree& tree) : BehaviourNodeBase("_root"), m_tree(&tree) {}

    void AddChild(BehaviourNodePtr node) override;
    BehaviourStatus Tick(float dt) override;
    void Reset() override {}
    DebugNodePtr BuildDebugNode(int depth) override;
    // Resets the children of that name (every child for an empty name), then the debug statuses.
    void ResetByName(std::string_view name);

    const std::vector<BehaviourNodePtr>& Children() const { return m_children; }

private:
    std::vector<BehaviourNodePtr> m_children;
    BehaviourTree* m_tree;  // The tree owns the root.
};

class BehaviourTree : public engine::Trackable {
public:
    BehaviourTree() : m_root(*this) {}
    BehaviourTree(const BehaviourTree&) = delete;
    BehaviourTree& operator=(const BehaviourTree&) = delete;

    void Tick(float dt) { m_root.Tick(dt); }
    void AddChild(BehaviourNodePtr node) { m_root.AddChild(std::move(node)); }
    void Reset(std::string_view name = {}) { m_root.ResetByName(name); }
    DebugNodePtr BuildDebugNode() { return m_root.BuildDebugNode(0); }
    BehaviourTreeRoot& Root() { return m_root; }

private:
    BehaviourTreeRoot m_root;
};

// Composites with memory: they resume at the child that was running on the previous tick and
// return to the first child once they finish; no child is reset on the way.
class SelectorNode final : public BehaviourNodeBase<IBehaviourCompositeNode> {
public:
    SelectorNode(std::string name, std::vector<BehaviourNodePtr> childrens = {});
    void AddChild(BehaviourNodePtr node) override;
    // The first child that does not fail gives the result; Failure when all fail.
    BehaviourStatus Tick(float dt) override;
    void Reset() override;
    DebugNodePtr BuildDebugNode(int depth) override;
    std::size_t CurrentIndex() const { return m_index; }

private:
    std::vector<BehaviourNodePtr> m_children;
    std::size_t m_index = 0;
};

class SequenceNode final : public BehaviourNodeBase<IBehaviourCompositeNode> {
public:
    SequenceNode(std::string name, std::vector<BehaviourNodePtr> childrens = {});
    void AddChild(BehaviourNodePtr node) override;
    // The first child that does not succeed gives the result; Success when all succeed.
    BehaviourStatus Tick(float dt) override;
    void Reset() override;
    DebugNodePtr BuildDebugNode(int depth) override;
    std::size_t CurrentIndex() const { return m_index; }

private:
    std::vector<BehaviourNodePtr> m_children;
    std::size_t m_index = 0;
};

// Success when every predicate holds, in order; the first false one stops the evaluation.
class ConditionNode final : public BehaviourNodeBase<IBehaviourNode> {
public:
    ConditionNode(std::string name, std::vector<std::function<bool()>> conditions)
        : BehaviourNodeBase(std::move(name)), m_conditions(std::move(conditions)) {}
    BehaviourStatus Tick(float dt) override;
    void Reset() override {}
    DebugNodePtr BuildDebugNode(int depth) override {
        return MakeDebugNode(depth, "(ConditionNode)");
    }

private:
    std::vector<std::function<bool()>> m_conditions;
};

class SimpleActionNode final : public BehaviourNodeBase<IBehaviourNode> {
public:
    SimpleActionNode(std::string name, std::function<BehaviourStatus()> action)
        : BehaviourNodeBase(std::move(name)), m_action(std::move(action)) {}
    BehaviourStatus Tick(float) override { return Report(m_action()); }
    void Reset() override {}
    DebugNodePtr BuildDebugNode(int depth) override {
        return MakeDebugNode(depth, "(SimpleActionNode)");
    }

private:
    std::function<BehaviourStatus()> m_action;
};

class ActionNode final : public BehaviourNodeBase<IBehaviourNode> {
public:
    ActionNode(std::string name, std::function<BehaviourStatus(float)> action)
        : BehaviourNodeBase(std::move(name)), m_action(std::move(action)) {}
    BehaviourStatus Tick(float dt) override { return Report(m_action(dt)); }
    void Reset() override {}
    DebugNodePtr BuildDebugNode(int depth) override { return MakeDebugNode(depth, "(ActionNode)"); }

private:
    std::function<BehaviourStatus(float)> m_action;
};

// Runs its action and succeeds.
class ActionWithoutResultNode final : public BehaviourNodeBase<IBehaviourNode> {
public:
    ActionWithoutResultNode(std::string name, std::function<void()> action)
        : BehaviourNodeBase(std::move(name)), m_action(std::move(action)) {}
    BehaviourStatus Tick(float) override {
        m_action();
        return Report(BehaviourStatus::Success);
    }
    void Reset() override {}
    DebugNodePtr BuildDebugNode(int depth) override {
        return MakeDebugNode(depth, "(ActionWithoutResultNode)");
    }

private:
    std::function<void()> m_action;
};

// Running until its duration has passed, then Success on every tick until Reset re-arms it.
class WaitNode final : public BehaviourNodeBase<IBehaviourNode> {
public:
    WaitNode(std::string name, float duration)
        : BehaviourNodeBase(std::move(name)), m_duration(duration), m_remaining(duration) {}
    BehaviourStatus Tick(float dt) override;
    void Reset() override { m_remaining = m_duration; }
    DebugNodePtr BuildDebugNode(int depth) override { return MakeDebugNode(depth, "(WaitNode)"); }
    float Remaining() const { return m_remaining; }

private:
    float m_duration;
    float m_remaining;
};

// A node with one child, whose result it maps to its own. The child is ticked again on the next
// tick, never reset in between; Reset passes to the child. Without a child the decorator fails
// with an error.
class DecoratorNode : public BehaviourNodeBase<IBehaviourNode> {
public:
    BehaviourStatus Tick(float dt) final;
    void Reset() override;
    DebugNodePtr BuildDebugNode(int depth) override;

protected:
    DecoratorNode(std::string name, BehaviourNodePtr child, const char* label)
        : BehaviourNodeBase(std::move(name)), m_child(std::move(child)), m_label(label) {}
    virtual BehaviourStatus Map(BehaviourStatus child) = 0;

    BehaviourNodePtr m_child;

private:
    const char* m_label;
};

// Running stays Running; anything else becomes Success.
class ForceSuccessNode final : public DecoratorNode {
public:
    ForceSuccessNode(std::string name, BehaviourNodePtr child)
        : DecoratorNode(std::move(name), std::move(child), "(ForceSuccessNode)") {}

protected:
    BehaviourStatus Map(BehaviourStatus child) override;
};

// Swaps Success and Failure.
class InverterNode final : public DecoratorNode {
public:
    InverterNode(std::string name, BehaviourNodePtr child)
        : DecoratorNode(std::move(name), std::move(child), "(InverterNode)") {}

protected:
    BehaviourStatus Map(BehaviourStatus child) override;
};

// Running until the child succeeds.
class RepeatUntilSuccessNode final : public DecoratorNode {
public:
    RepeatUntilSuccessNode(std::string name, BehaviourNodePtr child)
        : DecoratorNode(std::move(name), std::move(child), "(RepeatUntilSuccess)") {}

protected:
    BehaviourStatus Map(BehaviourStatus child) override;
};

// Running until the child fails, then Success.
class RepeatUntilFailNode final : public DecoratorNode {
public:
    RepeatUntilFailNode(std::string name, BehaviourNodePtr child)
        : DecoratorNode(std::move(name), std::move(child), "(RepeatUntilFail)") {}

protected:
    BehaviourStatus Map(BehaviourStatus child) override;
};

// Running while the child runs; a finished child's result goes through the mapping.
class RepeatUntilNode final : public DecoratorNode {
public:
    RepeatUntilNode(std::string name, BehaviourNodePtr child,
                    std::function<BehaviourStatus(BehaviourStatus)> mapping)
        : DecoratorNode(std::move(name), std::move(child), "(RepeatUntilNode)"),
          m_mapping(std::move(mapping)) {}

protected:
    BehaviourStatus Map(BehaviourStatus child) override;

private:
    std::function<BehaviourStatus(BehaviourStatus)> m_mapping;
};

// Passes the child's result on; once the child finishes, tells the action whether it succeeded.
// Reset tells the action false before resetting the child.
class ActionAfterResultNode final : public DecoratorNode {
public:
    ActionAfterResultNode(std::string name, BehaviourNodePtr child,
                          std::function<void(bool)> action)
        : DecoratorNode(std::move(name), std::move(child), "(ActionAfterResultNode)"),
          m_action(std::move(action)) {}
    void Reset() override;

protected:
    BehaviourStatus Map(BehaviourStatus child) override;

private:
    std::function<void(bool)> m_action;
};

}  // namespace game
