#pragma once

#include <memory>
#include <string>
#include <typeindex>

#include "core/flow/GameFlowStates.h"
#include "core/flow/SceneLoader.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Services.h"

namespace game {

class GameRoot;
class IGameDisplay;

// The application flow: owns the game-flow state machine, the scene loader and the game root.
class MainGameLogic : public engine::Component {
public:
    ~MainGameLogic() override;

    // The game logic of the current runtime.
    static MainGameLogic* Instance() { return engine::CurrentService<MainGameLogic>(); }

    // Machine, scene loader, game root, first state, then the loader with its buttons.
    void Init();
    // The current state's per-frame step.
    void Tick(float dt);

    // True once per intro: for the first loader button chosen while the intro runs.
    bool TryChooseIntroAction();
    // After a chosen intro action: continue, or start a new game; ignored otherwise.
    void ContinueGame();
    void StartNewGame();
    // Shows the loader and loads the scene; a scene that is not listed or can't be built is
    // refused and the flow returns to the loader's choice.
    void LoadScene(const std::string& sceneName);
    // Ends a running level.
    void EnterIdleState();
    void OnSceneLoaded(const SceneData& sceneData);

    GameFlowStateMachine& Machine() { return *m_machine; }
    std::type_index CurrentStateType() const { return m_machine->CurrentStateType(); }
    game::SceneLoader* SceneLoader() const { return m_sceneLoader.Get(); }
    game::GameRoot* GameRoot() const { return m_gameRoot.Get(); }
    // The display of the game manager, or nullptr.
    static IGameDisplay* Display();

private:
    // The intro when it is current and no action was chosen yet.
    IntroState* OpenIntro() const;
    bool IntroChoiceMade() const;

    std::unique_ptr<GameFlowStateMachine> m_machine;
    engine::Handle<game::SceneLoader> m_sceneLoader;
    engine::Handle<game::GameRoot> m_gameRoot;
    int m_loadCompleteId = 0;
};

}  // namespace game
