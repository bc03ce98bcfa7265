/*
 * Looks up the work service and the level's lawn for the tool views, giving nullptr when a link on
 * the way is absent.
 */
#include "player/handtools/ToolViewSources.h"

#include "core/flow/LevelManager.h"
#include "engine/Services.h"

namespace game {

IHeldItemWork* CurrentHeldItemWork() {
    return engine::CurrentService<IHeldItemWork>();
}

ILawnGrass* FindLevelLawnGrass() {
    const LevelManager* level = LevelManager::Instance();
    const GameplayManager* gameplay = level != nullptr ? level->GameplayManager() : nullptr;
    // An environment that does not implement ILevelLawnSource fails the cast and counts as having
    // no lawn.
    const auto* source = gameplay != nullptr
                             ? dynamic_cast<const ILevelLawnSource*>(gameplay->EnvironmentManager())
                             : nullptr;
    return source != nullptr ? source->LevelLawnGrass() : nullptr;
}

}  // namespace game
