#pragma once

#include <string>

#include "core/data/ItemTemplates.h"
#include "house/interaction/InteractionContract.h"

namespace engine {
class SceneObject;
}

namespace game {

class WorldInteractionController;

class ToolController;

// The object whose collider lies under the screen centre, as the targeting views scan (a 5 m ray
// over every layer but 2, triggers as the physics setting says); nullptr for no hit, no player
// ray or a hit without a collider.
// The player's world interaction, registered with the runtime while its view lives; nullptr
// without one.
const WorldInteractionController* PlayerWorldInteraction();

engine::SceneObject* AimedObject(const ToolController& view);

// The scene object a target component lives on; nullptr for none.
engine::SceneObject* ObjectOf(IInteractiveObject* target);

// "ShowInteractionHint" with text as it is (already localised or composed).
void ShowHintText(const std::string& text);

// Whether the template lists that building part.
bool ListsBuildingPart(const ItemBase& item, BuildingPart part);

}  // namespace game
