#pragma once

// The player entity of the global world: EntityManager, GlobalEntityController,
// PlayerController, its record PlayerSaveModel and PlayerDataSerializationController.
#include "player/entity/GlobalEntityController.h"
#include "player/entity/PlayerController.h"
#include "player/entity/PlayerSaveModel.h"
#include "player/entity/SaveDate.h"
