#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "support/LogCapture.h"
#include "world/ai/behaviour/BehaviourNodes.h"

namespace game::ai_test {

// A leaf whose next result the test sets; it counts its ticks and resets.
class ScriptedLeaf final : public BehaviourNodeBase<IBehaviourNode> {
public:
    explicit ScriptedLeaf(std::string name, BehaviourStatus first = BehaviourStatus::Success)
        : BehaviourNodeBase(std::move(name)), result(first) {}
    BehaviourStatus Tick(float) override {
        ++ticks;
        return Report(result);
    }
    void Reset() override { ++resets; }
    DebugNodePtr BuildDebugNode(int depth) override {
        return MakeDebugNode(depth, "(ScriptedLeaf)");
    }

    BehaviourStatus result;
    int ticks = 0;
    int resets = 0;
};

inline std::shared_ptr<ScriptedLeaf> Leaf(std::string name,
                                          BehaviourStatus result = BehaviourStatus::Success) {
    return std::make_shared<ScriptedLeaf>(std::move(name), result);
}

// A runtime of its own, so each test gets a fresh debug graph.
class BehaviourTest : public ::testing::Test {
protected:
    engine::Runtime runtime;
};

}  // namespace game::ai_test
