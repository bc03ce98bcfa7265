/*
 * Runs one tool use at a time: Begin starts it if the target accepts the tool, Tick advances and
 * completes it, and Aim and Stop cancel it. A set m_target is what marks a running use, and it is
 * reset before the target is told of the end, so a call back into this object finds no use to end
 * twice.
 */
#include "house/interaction/ToolInteraction.h"

#include "core/util/Helpers.h"

namespace game {

namespace {

bool IsFinishingTool(InteractionToolFlags tool) {
    constexpr InteractionToolFlags finishing =
        InteractionTool::PaintRoller | InteractionTool::PaintBucket | InteractionTool::PuttyKnife |
        InteractionTool::PuttyBucket | InteractionTool::Wallpaper | InteractionTool::Tile;
    return FlagsHelper::HasFlag(finishing, tool);
}

}  // namespace

// NotInteractable blocks finishing tools only: type 3 (1 | 2) still accepts Hands (2), while 6209
// (6208 | 1) refuses PaintRoller (64).
bool ToolAccepts(InteractionToolFlags type, InteractionToolFlags tool) {
    if (IsFinishingTool(tool) && FlagsHelper::HasFlag(type, InteractionTool::NotInteractable)) {
        return false;
    }
    return FlagsHelper::HasFlag(type, tool);
}

std::string AimHint(const IInteractiveObject& target, InteractionToolFlags tool) {
    return ToolAccepts(target.InteractiveType(), tool) ? target.GetHint(tool) : std::string();
}

bool ToolInteraction::Begin(IInteractiveObject& target, float coefficient,
                            InteractionToolFlags tool, const ItemBase* item) {
    // The previous use is cancelled even if the new target then refuses the tool.
    Stop();
    engine::Handle<IInteractiveObject> handle(&target);
    if (!handle || !ToolAccepts(target.InteractiveType(), tool)) {
        return false;
    }
    m_target = handle;
    target.BeginInteract(coefficient, tool, item);
    return true;
}

std::optional<float> ToolInteraction::Tick(float dt) {
    IInteractiveObject* target = m_target.Get();
    if (target == nullptr) {
        m_target.Reset();
        // Tells "nothing is running" apart from a progress of 0.
        return std::nullopt;
    }
    const float progress = target->UpdateInteract(dt);
    // The update may have ended or replaced this run, or destroyed its target.
    if (progress >= 1.0f && m_target.Get() == target) {
        m_target.Reset();
        target->CompleteInteract();
    }
    return progress;
}

void ToolInteraction::Aim(const IInteractiveObject* aimed) {
    // Aiming at nothing also stops a running use.
    if (m_target && !m_target.SameAs(aimed)) {
        Stop();
    }
}

void ToolInteraction::Stop() {
    IInteractiveObject* target = m_target.Get();
    m_target.Reset();
    if (target != nullptr) {
        target->CancelInteract();
    }
}

}  // namespace game
