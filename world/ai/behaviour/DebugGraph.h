#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "world/ai/behaviour/BehaviourStatus.h"

namespace game {

class BehaviourTree;
class DebugNode;

// The data model of a behaviour tree drawn as a node graph: one box per tree node, with ports
// and connections from each parent's output port to its children's input ports. It only holds
// data for a viewer; nodes fill it when asked to build their debug pictures and then report each
// tick result to their box.

enum class DebugPortDirection { In = 0, Out = 1 };

enum class DebugNodeStatus { Default = 0, Running = 1, Success = 2, Fail = 3 };

struct DebugRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

class DebugNodePort {
public:
    DebugNodePort(DebugNode& owner, DebugPortDirection direction)
        : m_direction(direction), m_owner(&owner) {}

    // Always (0, 0, 10, 20): a port is drawn relative to its box.
    const DebugRect& Rect() const { return m_rect; }
    DebugPortDirection Direction() const { return m_direction; }
    DebugNode& Owner() const { return *m_owner; }

private:
    DebugRect m_rect{0.0f, 0.0f, 10.0f, 20.0f};
    DebugPortDirection m_direction;
    DebugNode* m_owner;  // The port is a member of its owner, so this never dangles.
};

// One box. Shared by the tree node that reports to it and the graph's lists.
class DebugNode {
public:
    DebugNode(float x, float y, float width, float height)
        : Rect{x, y, width, height},
          InPort(*this, DebugPortDirection::In),
          OutPort(*this, DebugPortDirection::Out) {}
    DebugNode(const DebugNode&) = delete;
    DebugNode& operator=(const DebugNode&) = delete;

    void SetPosition(float x, float y);
    void Move(float dx, float dy);
    // Success and Failure end a run; Running marks one in progress.
    void SetStatus(BehaviourStatus status);
    void ResetStatus();

    DebugRect Rect;
    std::string Title;
    std::string Detail;
    int Depth = 0;
    bool IsRunning = false;
    DebugNodeStatus Status = DebugNodeStatus::Default;
    const DebugNodePort InPort;
    const DebugNodePort OutPort;
};

using DebugNodePtr = std::shared_ptr<DebugNode>;

// A connection keeps both boxes alive, so clearing the node list leaves none dangling.
class DebugNodeConnection {
public:
    DebugNodeConnection(DebugNodePtr parent, DebugNodePtr child)
        : m_parent(std::move(parent)), m_child(std::move(child)) {}

    const DebugNodePort& ChildPort() const { return m_child->InPort; }
    const DebugNodePort& ParentPort() const { return m_parent->OutPort; }

private:
    DebugNodePtr m_parent;
    DebugNodePtr m_child;
};

// One graph per runtime, made on first use.
class BehaviourTreeDebugGraph {
public:
    static BehaviourTreeDebugGraph& Instance();

    static constexpr float kNodeWidth = 250.0f;
    static constexpr float kNodeHeight = 60.0f;
    static constexpr float kColumnWidth = 500.0f;
    static constexpr float kRowHeight = 80.0f;

    // A new box at (0, 0), appended to the node list.
    DebugNodePtr CreateNode(int depth, std::string title);
    void Connect(const DebugNodePtr& parent, const DebugNodePtr& child);
    // Resets every box's status, only when tree is the linked one.
    void ResetStatuses(const BehaviourTree* tree);
    // The tree is held weakly: once it is gone, no tree is linked.
    void LinkTree(BehaviourTree* tree);
    BehaviourTree* LinkedTree() const { return m_linkedTree.Get(); }
    // Empties the node list; the connections stay.
    void ClearNodes() { m_nodes.clear(); }
    // Columns by depth, 500 apart; rows 80 apart in list order inside each depth.
    void ArrangeNodes();

    const std::vector<DebugNodePtr>& Nodes() const { return m_nodes; }
    const std::vector<DebugNodeConnection>& Connections() const { return m_connections; }

private:
    engine::Handle<BehaviourTree> m_linkedTree;
    std::vector<DebugNodePtr> m_nodes;
    std::vector<DebugNodeConnection> m_connections;
};

}  // namespace game
