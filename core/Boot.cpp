/*
 * Registers a builder that, when the core scene is built, creates a root object meant to outlast
 * scene loads.
 */
#include "core/Boot.h"

#include "engine/Log.h"
#include "engine/Scene.h"

namespace game {

void RegisterGame(engine::Runtime& runtime) {
    runtime.Scenes().RegisterBuilder(kCoreSceneName, [&runtime](engine::Scene&) {
        engine::SceneObject* root = runtime.CreateObject("Root");
        root->SetSurvivesLoads(true);
        engine::Log::Info("Core scene built");
    });
}

}  // namespace game
