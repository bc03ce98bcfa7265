#pragma once

#include "player/handtools/TargetingToolController.h"

namespace game {

// The mop's view: works on what takes the mop (flag 16: dirt spots), with the held item's
// interaction coefficient. While it works on a target the "broom" sound loops; the target's hint
// shows whether or not the mop is in use.
class MopToolController : public TargetingToolController {
public:
    static constexpr const char* kBroomSound = "broom";
    static constexpr float kBroomVolume = 0.5f;

    bool LoopPlaying() const { return m_loopPlaying; }

protected:
    InteractionToolFlags TargetFlag() const override { return InteractionTool::Mop; }
    void OnTargetSet(IInteractiveObject& target) override;
    void OnReleasing() override { StopLoop(); }
    void CompleteTarget(IInteractiveObject& target) override;

private:
    void StopLoop();
    bool m_loopPlaying = false;
};

// The vacuum cleaner's view: works on what takes the vacuum (flag 8192: debris). CanInteract
// tells the idle state whether a target is aimed at; the hint shows only while in use.
class VacuumCleanerToolController : public TargetingToolController {
public:
    bool CanInteract() const { return m_canInteract; }

protected:
    InteractionToolFlags TargetFlag() const override { return InteractionTool::VacuumCleaner; }
    void OnTargetSet(IInteractiveObject& target) override;
    void OnTargetCleared() override { m_canInteract = false; }

private:
    bool m_canInteract = false;
};

// The held item's interaction coefficient (0 for the null template).
float HeldCoefficient(const ToolController& view);

}  // namespace game
