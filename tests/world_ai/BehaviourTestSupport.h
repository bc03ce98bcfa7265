#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "world/ai/behaviour/BehaviourNodes.h"

namespace game::ai_test {

// Records every error logged while it lives and keeps the console quiet.
class ErrorLog {
public:
    ErrorLog() {
        engine::Log::SetSinkEnabled(false);
        m_id = engine::Log::AddListener([this](const engine::LogMessage& message) {
            if (message.severity == engine::LogSeverity::Error) {
                const std::lock_guard lock(m_mutex);
                m_errors.push_back(message.message);
            }
        });
    }
    ~ErrorLog() {
        engine::Log::RemoveListener(m_id);
        engine::Log::SetSinkEnabled(true);
    }
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;

    std::vector<std::string> Errors() const {
        const std::lock_guard lock(m_mutex);
        return m_errors;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_errors;
    engine::Log::ListenerId m_id = 0;
};

// A leaf whose next result the test sets; it counts its ticks and resets.
class ScriptedLeaf final : public BehaviourNodeBase<IBehaviourNode> {
public:
    explicit ScriptedLeaf(std::string name, BehaviourStatus result = BehaviourStatus::Success)
        : BehaviourNodeBase(std::move(name)), result(result) {}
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
