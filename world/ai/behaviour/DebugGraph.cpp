/*
 * Keeps the boxes and connections of a behaviour tree picture and the status each box shows.
 * CreateNode lists a box and hands it back shared, Connect joins two boxes, and SetStatus
 * translates a tick result for display. ArrangeNodes places only boxes already listed, so it has
 * to run after the CreateNode calls.
 */
#include "world/ai/behaviour/DebugGraph.h"

#include <map>

#include "engine/Services.h"
#include "world/ai/behaviour/BehaviourNodes.h"

namespace game {

void DebugNode::SetPosition(float x, float y) {
    Rect.x = x;
    Rect.y = y;
}

void DebugNode::Move(float dx, float dy) {
    Rect.x += dx;
    Rect.y += dy;
}

// Writes both fields in each case, so that IsRunning agrees with Status.
void DebugNode::SetStatus(BehaviourStatus status) {
    switch (status) {
        case BehaviourStatus::Success:
            Status = DebugNodeStatus::Success;
            IsRunning = false;
            break;
        case BehaviourStatus::Failure:
            Status = DebugNodeStatus::Fail;
            IsRunning = false;
            break;
        case BehaviourStatus::Running:
            Status = DebugNodeStatus::Running;
            IsRunning = true;
            break;
    }
}

void DebugNode::ResetStatus() {
    IsRunning = false;
    Status = DebugNodeStatus::Default;
}

BehaviourTreeDebugGraph& BehaviourTreeDebugGraph::Instance() {
    // A service of the runtime: it lives as long as its runtime and two runtimes never share one.
    return engine::ServiceRegistry::OfCurrentRuntimeOrDetached("BehaviourTreeDebugGraph")
        .GetOrCreate<BehaviourTreeDebugGraph>();
}

DebugNodePtr BehaviourTreeDebugGraph::CreateNode(int depth, std::string title) {
    auto node = std::make_shared<DebugNode>(0.0f, 0.0f, kNodeWidth, kNodeHeight);
    node->Title = std::move(title);
    node->Depth = depth;
    m_nodes.push_back(node);
    return node;
}

// A null end is ignored because a connection dereferences both boxes when asked for their ports.
void BehaviourTreeDebugGraph::Connect(const DebugNodePtr& parent, const DebugNodePtr& child) {
    if (parent == nullptr || child == nullptr) {
        return;
    }
    m_connections.emplace_back(parent, child);
}

void BehaviourTreeDebugGraph::ResetStatuses(const BehaviourTree* tree) {
    const BehaviourTree* linked = m_linkedTree.Get();
    // Without the null test, a null tree would match an empty link and every box would be reset.
    if (linked == nullptr || linked != tree) {
        return;
    }
    for (const DebugNodePtr& node : m_nodes) {
        node->ResetStatus();
    }
}

void BehaviourTreeDebugGraph::LinkTree(BehaviourTree* tree) {
    m_linkedTree.Reset(tree);
}

void BehaviourTreeDebugGraph::ArrangeNodes() {
    std::map<int, int> rowsByDepth;
    for (const DebugNodePtr& node : m_nodes) {
        // A depth seen for the first time starts at row 0. The third listed box of depth 2 gets
        // row 2 and lands at (1000, 160).
        const int row = rowsByDepth[node->Depth]++;
        node->SetPosition(static_cast<float>(node->Depth) * kColumnWidth,
                          static_cast<float>(row) * kRowHeight);
    }
}

}  // namespace game
