#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/data/GameDataCatalogue.h"
#include "core/flow/Boot.h"
#include "core/flow/GameManager.h"
#include "core/flow/GameRoot.h"
#include "core/flow/MainGameLogic.h"
#include "core/save/MoneyWallet.h"
#include "core/save/SecureFileStorage.h"
#include "core_save/SaveTestSupport.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Workers.h"

namespace game::testing {

inline constexpr float kFrame = 1.0f / 60.0f;

// One run of the game in a private folder: boots on construction, quits on destruction.
class GameRun {
public:
    GameRun(const std::filesystem::path& folder, GameModules modules)
        : m_runtime(engine::RuntimeOptions{"", folder.string(), 2}) {
        GameDataCatalogue::Clear();
        RegisterGame(m_runtime, std::move(modules));
        booted = m_runtime.Scenes().LoadScene(kCoreSceneName);
    }
    ~GameRun() {
        QuitGame(m_runtime);
        m_runtime.Workers().WaitIdle();
    }
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    engine::Runtime& Runtime() { return m_runtime; }
    static MainGameLogic& Logic() { return *MainGameLogic::Instance(); }

    template <class TState>
    static bool In() {
        return MainGameLogic::Instance() != nullptr && Logic().CurrentStateType() == typeid(TState);
    }
    void Step(float dt = kFrame) { m_runtime.Step(dt); }
    // Steps frames until the state is current; false when it is not within maxFrames.
    template <class TState>
    bool StepUntil(int maxFrames = 600) {
        for (int frame = 0; frame < maxFrames && !In<TState>(); ++frame) {
            Step();
        }
        return In<TState>();
    }
    void Seconds(float seconds) {
        for (float done = 0; done < seconds; done += kFrame) {
            Step();
        }
    }
    // Frames without game time until every background write has landed.
    void Settle() {
        do {
            m_runtime.Workers().WaitIdle();
            m_runtime.Step(0);
        } while (m_runtime.Workers().PendingCount() > 0);
    }

    bool booted = false;

private:
    engine::Runtime m_runtime;
};

// A private folder and a quiet log for a test of the flow.
class GameFlowTest : public ::testing::Test {
protected:
    std::unique_ptr<GameRun> Boot(GameModules modules) {
        return std::make_unique<GameRun>(m_folder.Path(), std::move(modules));
    }
    std::filesystem::path RecordFolder() const { return m_folder.Path() / "pFiles"; }

    LogCapture m_log;
    TempFolder m_folder;
};

}  // namespace game::testing
