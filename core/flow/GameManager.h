#pragma once

#include <memory>
#include <string>

#include "core/flow/GameModules.h"
#include "core/io/InputManager.h"
#include "engine/Handle.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Services.h"

namespace game {

class DataManager;
class MainGameLogic;
class SoundManager;

// The root component: builds every long-lived service once, in a fixed order, and passes the
// frame step to input, display and game flow.
class GameManager : public engine::Component {
public:
    static constexpr const char* kSecondInstance = "Second GameManager creating attempt!";

    ~GameManager() override;

    // The game manager of the current runtime.
    static GameManager* Instance() { return engine::CurrentService<GameManager>(); }

    game::DataManager* DataManager() const { return m_dataManager.Get(); }
    // Nullptr when the game runs without a display.
    IGameDisplay* DisplayManager() const { return m_display.Get(); }
    game::SoundManager* SoundManager() const { return m_soundManager.Get(); }
    game::InputManager* InputManager() const { return m_inputManager.get(); }
    game::MainGameLogic* MainGameLogic() const { return m_mainGameLogic.Get(); }
    // The platform input the input manager reads; a backend or a test feeds it.
    engine::Input* EngineInput() const { return m_input.get(); }
    bool Started() const { return m_started; }
    // Why start-up stopped before the game flow (the game data can't be used); empty when the
    // game started.
    const std::string& StartupProblem() const { return m_startupProblem; }

protected:
    void Awake() override;
    void Update(float dt) override;
    void OnDestroy() override;

private:
    void Build();
    void ApplySavedVolumes();

    engine::Handle<game::DataManager> m_dataManager;
    engine::Handle<IGameDisplay> m_display;
    engine::Handle<game::SoundManager> m_soundManager;
    std::unique_ptr<engine::Input> m_input;
    std::unique_ptr<game::InputManager> m_inputManager;
    engine::Handle<game::MainGameLogic> m_mainGameLogic;
    bool m_started = false;
    std::string m_startupProblem;
};

}  // namespace game
