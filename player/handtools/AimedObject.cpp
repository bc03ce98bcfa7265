/*
 * Looks up what the player points at and wraps the small conversions that hand-tool code shares.
 * The player's view is reached through the currently registered screen-centre ray service and
 * asked to cast a ray with the targeting views' own distance and layer mask, so both agree on what
 * is aimed at. Nothing is cached between calls.
 */
#include "player/handtools/AimedObject.h"

#include <algorithm>

#include "core/data/ItemTemplates.h"
#include "core/events/GameEvents.h"
#include "engine/Object.h"
#include "engine/Services.h"
#include "engine/physics/Physics.h"
#include "house/previews/PreviewContracts.h"
#include "player/handtools/TargetingToolController.h"
#include "player/view/WorldInteractionController.h"

namespace game {

const WorldInteractionController* PlayerWorldInteraction() {
    // Looked up on every use, so a player view that went away is never called.
    return dynamic_cast<const WorldInteractionController*>(
        engine::CurrentService<IScreenCentreRay>());
}

engine::SceneObject* AimedObject(const ToolController&) {
    const WorldInteractionController* interaction = PlayerWorldInteraction();
    engine::RaycastHit hit;
    // The order matters: the ray is cast only with a player view, and hit is read only after a
    // successful cast.
    if (interaction == nullptr ||
        !interaction->RaycastFromScreenCentre(hit, TargetingToolController::kScanDistance,
                                              TargetingToolController::kScanLayerMask,
                                              engine::QueryTriggerInteraction::UseGlobal) ||
        hit.collider == nullptr) {
        return nullptr;
    }
    return &hit.collider->Object();
}

engine::SceneObject* ObjectOf(IInteractiveObject* target) {
    // A cross-cast from the interface to the component side; a null target and a target that is no
    // component both end as nullptr.
    auto* component = dynamic_cast<engine::Component*>(target);
    return component != nullptr ? &component->Object() : nullptr;
}

void ShowHintText(const std::string& text) {
    UiEventsManager::Instance().Dispatch(
        UiEventType::InteractWithObject,
        UiEventMessage(UiEventType::InteractWithObject, ToolController::kShowInteractionHint,
                       text));
}

bool ListsBuildingPart(const ItemBase& item, BuildingPart part) {
    const std::vector<BuildingPart>& parts = item.SurfaceProperties().BuildingParts;
    return std::find(parts.begin(), parts.end(), part) != parts.end();
}

}  // namespace game
