/*
 * Begins a new target's interaction only while the hands are in use, but shows its hint either
 * way.
 */
#include "player/held/EmptyHandsToolController.h"

namespace game {

void EmptyHandsToolController::OnTargetSet(IInteractiveObject& target) {
    if (InteractState()) {
        target.BeginInteract(1.0f, InteractionTool::Hands, nullptr);
    }
    SetInteractionHint(true, target.GetHint(InteractionTool::Hands));
}

}  // namespace game
