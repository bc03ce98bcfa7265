/*
 * Gives in-hand item views their shared plumbing. A view is set up with Init and then given an
 * item with SetItem; both store their state first and run the subclass hook afterwards. Hints and
 * progress go out as messages on the UI bus, while a ray goes to whichever service is registered
 * at that moment.
 */
#include "house/previews/ToolController.h"

#include "core/data/ItemTemplates.h"
#include "core/events/GameEvents.h"
#include "core/util/Helpers.h"
#include "engine/Localization.h"
#include "engine/Services.h"
#include "house/previews/PreviewContracts.h"

namespace game {

void ToolController::Init() {
    // The qualified call skips this class's override, which returns the cached pointer, so a
    // second Init takes the transform from the component again.
    m_cachedTransform = &engine::Component::GetTransform();
    OnInit();
}

void ToolController::SetItem(const ItemBase* item) {
    // Only the pointer is kept, so the item must outlive its use here or be dropped with
    // ClearItem. Storing it before the hook lets Item() give the new one inside OnItemSet.
    m_item = item;
    OnItemSet();
}

const ItemBase& ToolController::Item() const {
    return m_item != nullptr ? *m_item : ItemBase::NullTemplate();
}

void ToolController::SetInteractionHint(bool show, const std::string& text) {
    if (show) {
        UiEventsManager::Instance().Dispatch(
            UiEventType::InteractWithObject,
            UiEventMessage(UiEventType::InteractWithObject, "ShowInteractionHint",
                           engine::Localization::Shared().Get(text)));
    } else {
        UiEventsManager::Instance().Dispatch(
            UiEventType::InteractWithObject,
            UiEventMessage(UiEventType::InteractWithObject, "HideInteractionHint"));
    }
}

void ToolController::SendInteractProgress(float progress) {
    UiEventsManager::Instance().Dispatch(
        UiEventType::InteractWithObject,
        UiEventMessage(UiEventType::InteractWithObject, kUpdateInteractProgress, progress));
}

std::string ToolController::GetWrongToolHint(InteractionToolFlags flags) {
    constexpr InteractionToolFlags finishes =
        InteractionTool::PaintRoller | InteractionTool::Wallpaper | InteractionTool::Tile;
    // All three bits must be set: paint and tile without wallpaper fall through to the putty and
    // mop tests, and give an empty hint if neither matches.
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

bool ToolController::RaycastFromScreenCentre(engine::RaycastHit& hit, float distance, int layerMask,
                                             engine::QueryTriggerInteraction triggers) const {
    // Looked up on every ray, so a player view that went away is never called.
    const IScreenCentreRay* ray = engine::CurrentService<IScreenCentreRay>();
    if (ray == nullptr) {
        hit = engine::RaycastHit{};
        return false;
    }
    return ray->RaycastFromScreenCentre(hit, distance, layerMask, triggers);
}

}  // namespace game
