#pragma once

#include "core/ai/StateMachine.h"

namespace game {

class MainGameLogic;

using GameFlowState = StateBase<MainGameLogic*>;

// The game flow's machine; its states receive the MainGameLogic as their parameter.
class GameFlowStateMachine : public StateMachine<MainGameLogic*> {
public:
    explicit GameFlowStateMachine(MainGameLogic* owner) : StateMachine(owner) {}
    void Setup() override {}
};

// The intermediate base of the start-up states.
class GameFlowStateBase : public GameFlowState {};

// Starts analytics, then the intro.
class InitState : public GameFlowStateBase {
public:
    void PostEnter() override;
};

// Runs the loader's progress bar for three seconds, then continues the game, unless a loader
// button was chosen: then it waits for that button's dialog.
class IntroState : public GameFlowStateBase {
public:
    static constexpr float kDuration = 3.0f;

    void PostEnter() override;
    void Update(float dt) override;

    float TimeLeft = kDuration;
    bool ChoiceMade = false;
};

// Shown when the scene of the player's location can't be loaded: the loader with its buttons,
// and no timer, so the player chooses to try again or to start a new game.
class SceneLoadFailedState : public IntroState {
public:
    void PostEnter() override;
    void Update(float dt) override { (void)dt; }
};

class SceneLoadingState : public GameFlowState {
public:
    void PostEnter() override;
};

class IdleState : public GameFlowStateBase {};

class ContinueGameState : public GameFlowState {
public:
    void PostEnter() override;
};

// Deletes every save record and the tutorial flag, then starts the game afresh.
class NewGameState : public GameFlowState {
public:
    void PostEnter() override;
};

class LevelStartState : public GameFlowState {
public:
    void PostEnter() override;
};

class GameplayState : public GameFlowState {
public:
    static constexpr const char* kTutorialKey = "TutorialWindowShow";
    static constexpr const char* kTutorialPanel = "TutorialPanelView";

    void PostEnter() override;
    void Update(float dt) override;
    void Exit() override;
};

}  // namespace game
