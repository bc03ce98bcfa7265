/*
 * Gives in-hand tools their transform, world interaction and item, and sends interaction hints to
 * the HUD as UI events. Init runs before the OnInit hook and SetItem before OnItemSet, so a
 * subclass finds the new state in place inside its hook.
 */
#include "player/held/ToolController.h"

#include "core/events/GameEvents.h"
#include "core/flow/LevelManager.h"
#include "core/util/Helpers.h"
#include "engine/Localization.h"
#include "player/view/PlayerView.h"
#include "player/view/WorldInteractionController.h"

namespace game {

namespace {

// Gives nullptr when there is no running level, no gameplay manager, or the player is not a
// PlayerView; Init then leaves the tool without a world interaction.
const PlayerView* LevelPlayerView() {
    const LevelManager* level = LevelManager::Instance();
    const GameplayManager* gameplay = level != nullptr ? level->GameplayManager() : nullptr;
    return gameplay != nullptr ? dynamic_cast<const PlayerView*>(gameplay->Player()) : nullptr;
}

void SendHint(const char* name, EventPayload data) {
    UiEventsManager::Instance().Dispatch(
        UiEventType::InteractWithObject,
        UiEventMessage(UiEventType::InteractWithObject, name, std::move(data)));
}

}  // namespace

void ToolController::Init(const PlayerView* player) {
    // The qualified call reads the component's own transform; this class's GetTransform answers
    // from the cache filled here.
    m_cachedTransform = &Component::GetTransform();
    if (player == nullptr) {
        player = LevelPlayerView();
    }
    m_interaction.Reset(player != nullptr ? player->WorldInteractionController() : nullptr);
    OnInit();
}

void ToolController::SetItem(const ItemBase& item) {
    m_item = &item;
    OnItemSet();
}

engine::Transform& ToolController::GetTransform() {
    return m_cachedTransform != nullptr ? *m_cachedTransform : Component::GetTransform();
}

void ToolController::SetInteractionHint(bool show, std::string_view key) {
    if (show) {
        SendHint(kShowInteractionHint, engine::Localization::Shared().Get(key));
    } else {
        SendHint(kHideInteractionHint, {});
    }
}

void ToolController::SendInteractProgress(float progress) {
    SendHint(kUpdateInteractProgress, progress);
}

std::string ToolController::GetWrongToolHint(InteractionToolFlags flags) {
    constexpr InteractionToolFlags finishes =
        InteractionTool::PaintRoller | InteractionTool::Wallpaper | InteractionTool::Tile;
    // All three finishes must be set: an object taking only paint and tile falls through to the
    // putty and mop checks.
    if ((flags & finishes) == finishes) {
        return "ui-hint_need_wallpapers_or_paint_or_tile";
    }
    if (FlagsHelper::HasFlag(flags, InteractionTool::PuttyKnife)) {
        return "ui-hint_need_putty";
    }
    if (FlagsHelper::HasFlag(flags, InteractionTool::Mop)) {
        return "ui-hint_need_mop";
    }
    return std::string();
}

}  // namespace game
