/*
 * Checks the debug graph that mirrors behaviour trees as boxes joined by connections. Some tests
 * create boxes directly to check layout, ports and status changes, while others build a whole tree
 * and read the boxes back from the graph. A tree must be linked before a status reset reaches the
 * boxes, and a destroyed tree must drop that link. The graph is reached through a static accessor,
 * but it belongs to the current runtime, which the last test checks with two runtimes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "world/ai/behaviour/AiState.h"
#include "world/ai/behaviour/BehaviourNodes.h"
#include "world/ai/behaviour/DebugGraph.h"
#include "world_ai/BehaviourTestSupport.h"

namespace game::ai_test {
namespace {

using S = BehaviourStatus;

// The horizontal position is the depth times 500, and the vertical one is the box's place within
// its depth times 80. Box c is the second at depth 1, so it lands at (500, 80), while d starts a
// new column at (1000, 0).
TEST_F(BehaviourTest, ArrangeNodesLaysOutAColumnPerDepth) {
    BehaviourTreeDebugGraph& graph = BehaviourTreeDebugGraph::Instance();
    const std::vector<DebugNodePtr> nodes = {graph.CreateNode(0, "a"), graph.CreateNode(1, "b"),
                                             graph.CreateNode(1, "c"), graph.CreateNode(2, "d")};
    graph.ArrangeNodes();
    const std::vector<std::pair<float, float>> expected = {{0, 0}, {500, 0}, {500, 80}, {1000, 0}};
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_FLOAT_EQ(nodes[i]->Rect.x, expected[i].first) << nodes[i]->Title;
        EXPECT_FLOAT_EQ(nodes[i]->Rect.y, expected[i].second) << nodes[i]->Title;
        EXPECT_FLOAT_EQ(nodes[i]->Rect.width, 250.0f);
        EXPECT_FLOAT_EQ(nodes[i]->Rect.height, 60.0f);
    }
}

// The box goes to (40, 70) and is then shifted to (45, 60), but both ports keep a 10 by 20
// rectangle at the origin. Code that needs a port's place on the canvas cannot take it from the
// port's rectangle alone.
TEST_F(BehaviourTest, PortsStayAtTheirOwnRectangleWhereverTheBoxIs) {
    const DebugNodePtr node = BehaviourTreeDebugGraph::Instance().CreateNode(3, "moved");
    node->SetPosition(40.0f, 70.0f);
    node->Move(5.0f, -10.0f);
    EXPECT_FLOAT_EQ(node->Rect.x, 45.0f);
    EXPECT_FLOAT_EQ(node->Rect.y, 60.0f);
    for (const DebugNodePort* port : {&node->InPort, &node->OutPort}) {
        EXPECT_FLOAT_EQ(port->Rect().x, 0.0f);
        EXPECT_FLOAT_EQ(port->Rect().y, 0.0f);
        EXPECT_FLOAT_EQ(port->Rect().width, 10.0f);
        EXPECT_FLOAT_EQ(port->Rect().height, 20.0f);
        EXPECT_EQ(&port->Owner(), node.get());
    }
    EXPECT_EQ(node->InPort.Direction(), DebugPortDirection::In);
    EXPECT_EQ(node->OutPort.Direction(), DebugPortDirection::Out);
}

// Besides Status the box holds an IsRunning flag, and a finished result must clear it. Here the
// box is made on its own, without a graph.
TEST_F(BehaviourTest, AFailureAfterRunningEndsTheRun) {
    DebugNode node(0, 0, 250, 60);
    node.SetStatus(S::Running);
    EXPECT_TRUE(node.IsRunning);
    EXPECT_EQ(node.Status, DebugNodeStatus::Running);
    node.SetStatus(S::Failure);
    EXPECT_FALSE(node.IsRunning);
    EXPECT_EQ(node.Status, DebugNodeStatus::Fail);
    node.SetStatus(S::Success);
    EXPECT_EQ(node.Status, DebugNodeStatus::Success);
    node.ResetStatus();
    EXPECT_EQ(node.Status, DebugNodeStatus::Default);
}

TEST_F(BehaviourTest, ResetStatusesTouchesTheGraphOnlyForTheLinkedTree) {
    BehaviourTreeDebugGraph& graph = BehaviourTreeDebugGraph::Instance();
    BehaviourTree linked;
    BehaviourTree other;
    const DebugNodePtr node = graph.CreateNode(0, "node");
    node->SetStatus(S::Success);

    graph.ResetStatuses(&linked);  // Nothing is linked yet.
    // A reset for a tree that is not linked does nothing, so the Success set above has to survive.
    EXPECT_EQ(node->Status, DebugNodeStatus::Success);
    graph.LinkTree(&linked);
    graph.ResetStatuses(&other);
    EXPECT_EQ(node->Status, DebugNodeStatus::Success);
    // Only now does the tree passed in match the linked one, and the box goes back to Default.
    graph.ResetStatuses(&linked);
    EXPECT_EQ(node->Status, DebugNodeStatus::Default);
}

TEST_F(BehaviourTest, ADroppedTreeIsNoLongerLinked) {
    BehaviourTreeDebugGraph& graph = BehaviourTreeDebugGraph::Instance();
    {
        // The inner scope destroys the tree while the graph lives on, so the graph would keep a
        // dangling pointer if the tree did not unlink itself.
        BehaviourTree tree;
        graph.LinkTree(&tree);
        EXPECT_EQ(graph.LinkedTree(), &tree);
    }
    EXPECT_EQ(graph.LinkedTree(), nullptr);
    // A new tree built where the old one was is not taken for it.
    BehaviourTree next;
    const DebugNodePtr node = graph.CreateNode(0, "node");
    node->SetStatus(S::Success);
    graph.ResetStatuses(&next);
    EXPECT_EQ(node->Status, DebugNodeStatus::Success);
}

TEST_F(BehaviourTest, ATreeBuildsTitledBoxesAndConnectionsInChildOrder) {
    BehaviourTree tree;
    auto wait = std::make_shared<WaitNode>("nap", 1.0f);
    auto invert = std::make_shared<InverterNode>("not_hungry", Leaf("hungry"));
    // This selector has the same name as the tree's own root. The boxes stay distinct because the
    // root's title is the bare name, while the selector's has its type on a second line.
    tree.AddChild(
        std::make_shared<SelectorNode>("_root", std::vector<BehaviourNodePtr>{invert, wait}));
    tree.BuildDebugNode();

    const BehaviourTreeDebugGraph& graph = BehaviourTreeDebugGraph::Instance();
    std::vector<std::pair<int, std::string>> boxes;
    for (const DebugNodePtr& node : graph.Nodes()) {
        boxes.emplace_back(node->Depth, node->Title);
    }
    // Boxes are listed depth first: the inverter's child at depth 3 comes before the inverter's
    // sibling at depth 2.
    const std::vector<std::pair<int, std::string>> expected = {{0, "_root"},
                                                               {1, "_root\n(SelectorNode)"},
                                                               {2, "not_hungry\n(InverterNode)"},
                                                               {3, "hungry\n(ScriptedLeaf)"},
                                                               {2, "nap\n(WaitNode)"}};
    EXPECT_EQ(boxes, expected);
    // Every box but the root has one parent, so five boxes give four connections. The assertion
    // stops the test before the indexing below can go out of range.
    ASSERT_EQ(graph.Connections().size(), 4u);
    EXPECT_EQ(&graph.Connections()[1].ParentPort().Owner(), graph.Nodes()[1].get());
    EXPECT_EQ(&graph.Connections()[1].ChildPort().Owner(), graph.Nodes()[2].get());
    EXPECT_EQ(graph.Connections()[1].ChildPort().Direction(), DebugPortDirection::In);

    // Ticks report to the boxes.
    tree.Tick(0.5f);
    EXPECT_EQ(wait->DebugBox()->Status, DebugNodeStatus::Running);
    // The hungry leaf succeeds, so the inverter fails and the selector moves on to the wait, which
    // still has 0.5 of its 1 second left.
    EXPECT_EQ(invert->DebugBox()->Status, DebugNodeStatus::Fail);
}

TEST_F(BehaviourTest, ClearingTheNodesLeavesTheConnectionsAndTheTreeSafe) {
    BehaviourTree tree;
    auto wait = std::make_shared<WaitNode>("nap", 1.0f);
    tree.AddChild(wait);
    tree.BuildDebugNode();
    BehaviourTreeDebugGraph& graph = BehaviourTreeDebugGraph::Instance();
    // Empties the graph's list of boxes only. The connection and the wait node still use their box
    // afterwards, so the list must not be its only owner.
    graph.ClearNodes();
    EXPECT_TRUE(graph.Nodes().empty());
    ASSERT_EQ(graph.Connections().size(), 1u);
    EXPECT_EQ(graph.Connections()[0].ChildPort().Owner().Title, "nap\n(WaitNode)");
    tree.Tick(0.5f);  // The node still reports to its own box.
    EXPECT_EQ(wait->DebugBox()->Status, DebugNodeStatus::Running);
}

// Uses a plain TEST, because the fixture would add a runtime of its own to the two made here.
TEST(BehaviourDebugGraph, EachRuntimeHasItsOwnGraph) {
    engine::Runtime first;
    BehaviourTreeDebugGraph* firstGraph = &BehaviourTreeDebugGraph::Instance();
    firstGraph->CreateNode(0, "first");
    {
        engine::Runtime second;
        // While the inner runtime exists, the accessor returns its graph. When that runtime is
        // destroyed, the outer one becomes current again with its box still there.
        BehaviourTreeDebugGraph& secondGraph = BehaviourTreeDebugGraph::Instance();
        EXPECT_NE(&secondGraph, firstGraph);
        EXPECT_TRUE(secondGraph.Nodes().empty());
    }
    EXPECT_EQ(&BehaviourTreeDebugGraph::Instance(), firstGraph);
    EXPECT_EQ(firstGraph->Nodes().size(), 1u);
}

}  // namespace
}  // namespace game::ai_test
