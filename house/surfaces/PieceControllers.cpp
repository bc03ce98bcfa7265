/*
 * Reads the scene fields of wall, floor and ceiling pieces and enters their component types in the
 * registry under the names that scene files use.
 */
#include "house/surfaces/PieceControllers.h"

#include "core/util/JsonExtensions.h"
#include "engine/Resources.h"

namespace game {

template <class Record, BuildingPart kPart>
void PieceController<Record, kPart>::ReadFields(const engine::Json& fields) {
    UniqueId = JsonExtensions::GetString(fields, "UniqueId", "");
}

// The template's ReadFields is defined in this source file, so each pair of record and part in use
// must be instantiated here or linking fails.
template class PieceController<WallSaveModel, BuildingPart::Wall>;
template class PieceController<FloorSaveModel, BuildingPart::Floor>;
template class PieceController<CeilingSaveModel, BuildingPart::Ceiling>;

void FloorController::ReadFields(const engine::Json& fields) {
    // This override replaces the base version, so without this call a floor's UniqueId would not
    // be read.
    PieceController::ReadFields(fields);
    FloorType = JsonExtensions::GetString(fields, "FloorType", "");
}

void RegisterSurfaceComponents() {
    engine::ComponentRegistry::Register<InteractiveSurface>("InteractiveSurface");
    engine::ComponentRegistry::Register<WallController>("WallController");
    engine::ComponentRegistry::Register<FloorController>("FloorController");
    engine::ComponentRegistry::Register<CeilingController>("CeilingController");
}

}  // namespace game
