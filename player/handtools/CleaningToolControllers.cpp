/*
 * Reacts to the targets that the shared targeting scan finds for the mop and the vacuum cleaner. A
 * new target starts its interaction only while the tool is in use, at the speed coefficient of the
 * held item.
 */
#include "player/handtools/CleaningToolControllers.h"

#include "core/data/ItemTemplates.h"
#include "core/io/SoundManager.h"

namespace game {

float HeldCoefficient(const ToolController& view) {
    return view.Item().HandyToolsProperties().InteractionCoefficient;
}

void MopToolController::OnTargetSet(IInteractiveObject& target) {
    if (InteractState()) {
        // Moving from one target to the next keeps the running loop instead of starting a second
        // one.
        if (!m_loopPlaying) {
            if (SoundManager* sounds = SoundManager::Instance()) {
                sounds->PlaySound(kBroomSound, 0.0f, kBroomVolume, true);
            }
            m_loopPlaying = true;
        }
        target.BeginInteract(HeldCoefficient(*this), InteractionTool::Mop, nullptr);
    }
    SetInteractionHint(true, target.GetHint(InteractionTool::Mop));
}

void MopToolController::CompleteTarget(IInteractiveObject& target) {
    StopLoop();
    target.CompleteInteract();
    SetTarget(nullptr, nullptr);
}

// Stops "broom" only while it plays: stopping a silent sound would only warn.
void MopToolController::StopLoop() {
    if (!m_loopPlaying) {
        return;
    }
    if (SoundManager* sounds = SoundManager::Instance()) {
        sounds->StopSound(kBroomSound, 0.0f);
    }
    m_loopPlaying = false;
}

void VacuumCleanerToolController::OnTargetSet(IInteractiveObject& target) {
    // Set even when the tool is not in use, because the idle state's StartUse asks CanInteract
    // before the interact state is switched on.
    m_canInteract = true;
    if (InteractState()) {
        target.BeginInteract(HeldCoefficient(*this), InteractionTool::VacuumCleaner, nullptr);
        SetInteractionHint(true, target.GetHint(InteractionTool::VacuumCleaner));
    }
}

}  // namespace game
