#pragma once

#include "house/previews/ToolController.h"

namespace game {

// A tool view that a hand-tool kind switches into its interact state while its using state runs
// (animation trigger "Action") and out of it when that state is left.
class HandToolView : public ToolController {
public:
    virtual void SetInteractState(bool interact) = 0;
};

}  // namespace game
