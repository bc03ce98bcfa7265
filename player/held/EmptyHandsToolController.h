#pragma once

#include "player/handtools/TargetingToolController.h"

namespace game {

// The view of the empty hands: it aims at what accepts the hands (flag 2: garbage, placed items,
// buckets), shows the target's hint and, while the player uses the hands, runs the target's
// timed interaction with coefficient 1 and no item, reporting its progress every frame. The
// scan, its timing and the target's life follow the shared targeting scheme.
class EmptyHandsToolController : public TargetingToolController {
protected:
    InteractionToolFlags TargetFlag() const override { return InteractionTool::Hands; }
    void OnTargetSet(IInteractiveObject& target) override;
};

}  // namespace game
