/*
 * Moves the game between its states: start-up, intro, scene loading, level start and the failure
 * screen. Init wires the scene loader's callbacks to the state machine, and from then on a scene
 * request enters the loading state and the loader's result picks the next one. Tick only updates
 * the current state. Leaving the intro takes two steps: the choice is claimed first, then carried
 * out.
 */
#include "core/flow/MainGameLogic.h"

#include "core/data/AssetManager.h"
#include "core/flow/GameManager.h"
#include "core/flow/GameModules.h"
#include "core/flow/GameRoot.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"

namespace game {

MainGameLogic::~MainGameLogic() = default;

IGameDisplay* MainGameLogic::Display() {
    const GameManager* manager = GameManager::Instance();
    return manager != nullptr ? manager->DisplayManager() : nullptr;
}

void MainGameLogic::Init() {
    GetRuntime().Services().Register(*this);
    // Made before the loader and the game root, because both can lead to a state change through
    // their callbacks or LoadScene.
    m_machine = std::make_unique<GameFlowStateMachine>(this);

    engine::SceneObject* scripts =
        AssetManager::CreateChildObject("MainGameLogicScripts", &GetTransform());
    m_sceneLoader.Reset(scripts->AddComponent<game::SceneLoader>());
    m_sceneLoader->Init();
    m_sceneLoader->SetProgressSink([](float progress) {
        if (IGameDisplay* display = Display()) {
            display->SetLoaderProgress(progress);
        }
    });
    m_sceneLoader->SetFailureSink([this](const std::string&) {
        if (m_machine) {
            m_machine->ChangeState<SceneLoadFailedState>();
        }
    });
    m_loadCompleteId = m_sceneLoader->AddOnSceneLoadComplete(
        [this](const SceneData& data) { OnSceneLoaded(data); });

    m_gameRoot.Reset(scripts->AddComponent<game::GameRoot>());
    m_gameRoot->Init();

    m_machine->ChangeState<InitState>();
    if (IGameDisplay* display = Display()) {
        display->ShowLoader(true);
    }
}

void MainGameLogic::Tick(float dt) {
    if (m_machine) {
        m_machine->CurrentState()->Update(dt);
    }
}

IntroState* MainGameLogic::OpenIntro() const {
    if (!m_machine) {
        return nullptr;
    }
    // Gives nullptr in any state other than the intro, which turns the intro calls below into
    // no-ops there.
    return dynamic_cast<IntroState*>(m_machine->CurrentState().get());
}

bool MainGameLogic::TryChooseIntroAction() {
    IntroState* intro = OpenIntro();
    // The first caller gets true and must follow up with ContinueGame or StartNewGame; a second
    // click gets false, so only one action is started.
    if (intro == nullptr || intro->ChoiceMade) {
        return false;
    }
    intro->ChoiceMade = true;
    return true;
}

bool MainGameLogic::IntroChoiceMade() const {
    const IntroState* intro = OpenIntro();
    return intro != nullptr && intro->ChoiceMade;
}

void MainGameLogic::ContinueGame() {
    // Needs a successful TryChooseIntroAction first. Once the state has changed the intro is no
    // longer open, so a repeated call does nothing.
    if (IntroChoiceMade()) {
        m_machine->ChangeState<ContinueGameState>();
    }
}

void MainGameLogic::StartNewGame() {
    if (IntroChoiceMade()) {
        m_machine->ChangeState<NewGameState>();
    }
}

void MainGameLogic::LoadScene(const std::string& sceneName) {
    // A scene that can't be loaded would leave the flow behind the loader for good: back to
    // the loader's choice instead (GetSceneData logs "Scene is not in list - ").
    const bool listed = SceneLoader::GetSceneData(sceneName).has_value();
    if (!listed || !GetRuntime().Scenes().CanLoad(sceneName)) {
        // An unlisted scene was already logged by the lookup, so only a listed one that can't be
        // loaded is logged here.
        if (listed) {
            engine::Log::Error("Scene can't be loaded - " + sceneName);
        }
        m_machine->ChangeState<SceneLoadFailedState>();
        return;
    }
    engine::Log::Info("Loading scene " + sceneName);
    // Entered before StartLoad, so a result reported during that call isn't overwritten by the
    // loading state.
    m_machine->ChangeState<SceneLoadingState>();
    if (m_sceneLoader) {
        m_sceneLoader->StartLoad(sceneName);
    }
}

void MainGameLogic::EnterIdleState() {
    if (m_machine) {
        m_machine->ChangeState<IdleState>();
    }
}

void MainGameLogic::OnSceneLoaded(const SceneData& sceneData) {
    // Other scene types cause no state change here.
    if (sceneData.SceneType == SceneType::GameLevel) {
        m_machine->ChangeState<LevelStartState>();
    }
}

}  // namespace game
