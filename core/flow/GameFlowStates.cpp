/*
 * Drives the game from start-up through the intro into a level, with each state acting on entry
 * and some ticking or cleaning up on exit. Init leads to the intro, whose timer leads to
 * continuing the game; level start leads to gameplay. Params is the MainGameLogic that the machine
 * hands to its states, and may be null.
 */
#include "core/flow/GameFlowStates.h"

#include <algorithm>

#include "core/data/DataManager.h"
#include "core/flow/GameManager.h"
#include "core/flow/GameModules.h"
#include "core/flow/GameRoot.h"
#include "core/flow/MainGameLogic.h"
#include "core/save/SaveLoadManager.h"
#include "core/services/Analytics.h"
#include "engine/Runtime.h"
#include "engine/Storage.h"

namespace game {

namespace {

IGameDisplay* Display() {
    return MainGameLogic::Display();
}

void StartGame(MainGameLogic* logic) {
    if (logic != nullptr && logic->GameRoot() != nullptr) {
        if (IEntityManager* entities = logic->GameRoot()->EntityManager()) {
            entities->StartGame();
        }
    }
}

}  // namespace

void InitState::PostEnter() {
    AnalyticsManager::Instance().Initialize();
    ChangeState<IntroState>();
}

void IntroState::PostEnter() {
    TimeLeft = kDuration;
    ChoiceMade = false;
}

// With 1.5 of the 3 seconds left the bar shows 0.5. Once a choice is made, both the bar and the
// countdown stand still.
void IntroState::Update(float dt) {
    if (ChoiceMade) {
        return;
    }
    if (IGameDisplay* display = Display()) {
        display->SetLoaderProgress(std::clamp(1.0f - TimeLeft / kDuration, 0.0f, 1.0f));
    }
    TimeLeft -= dt;
    if (TimeLeft <= 0.0f) {
        ChangeState<ContinueGameState>();
    }
}

// Resets the inherited timer and choice, but this state's empty Update never counts down, so it
// doesn't continue by itself.
void SceneLoadFailedState::PostEnter() {
    IntroState::PostEnter();
    if (IGameDisplay* display = Display()) {
        display->ShowLoader(true);
    }
}

void SceneLoadingState::PostEnter() {
    if (IGameDisplay* display = Display()) {
        display->ShowLoader(false);
    }
}

void ContinueGameState::PostEnter() {
    StartGame(Params);
}

// The records go before StartGame, so that the start finds none of them. Removing the tutorial
// flag makes GameplayState open its panel again.
void NewGameState::PostEnter() {
    if (SaveLoadManager* saves = SaveLoadManager::Instance()) {
        saves->GetSceneComponentSaver().DeleteAll();
        saves->GetCommonComponentSaver().DeleteAll();
    }
    if (Params != nullptr) {
        engine::KeyValueStore& prefs = Params->GetRuntime().Prefs();
        prefs.DeleteKey(GameplayState::kTutorialKey);
        prefs.Save();
    }
    StartGame(Params);
}

// Without a game root the machine stays in this state. Otherwise the level starts before the
// settings are applied, and gameplay comes last.
void LevelStartState::PostEnter() {
    if (Params == nullptr || Params->GameRoot() == nullptr) {
        return;
    }
    Params->GameRoot()->StartLevel();
    if (const GameManager* manager = GameManager::Instance()) {
        manager->DataManager()->ResourcesManager()->SettingsManager().ApplySettings();
    }
    ChangeState<GameplayState>();
}

void GameplayState::PostEnter() {
    if (IGameDisplay* display = Display()) {
        display->HideLoader();
    }
    if (Params == nullptr) {
        return;
    }
    engine::KeyValueStore& prefs = Params->GetRuntime().Prefs();
    if (!prefs.HasKey(kTutorialKey)) {
        if (IGameDisplay* display = Display()) {
            display->OpenPanel(kTutorialPanel);
        }
        // Stored when the panel is requested, not when the player closes it, so later levels skip
        // it.
        prefs.SetInt(kTutorialKey, 1);
        prefs.Save();
    }
}

void GameplayState::Update(float dt) {
    if (Params != nullptr && Params->GameRoot() != nullptr) {
        Params->GameRoot()->Tick(dt);
    }
}

// Leaving gameplay for another state ends the level.
void GameplayState::Exit() {
    if (Params != nullptr && Params->GameRoot() != nullptr) {
        Params->GameRoot()->EndLevel();
    }
}

}  // namespace game
