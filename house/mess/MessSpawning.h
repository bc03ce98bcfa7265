#pragma once

#include <string>

#include "engine/Math.h"
#include "engine/Object.h"
#include "house/records/HouseSaveRecords.h"

namespace game {

class DirtySpot;
class GarbageItem;
class WallHole;

// Mess objects created from their resource objects, new (InitNew) or from a stored record
// (Restore), under parent. A resource that can't be created, or that carries no component of
// the kind, is logged and gives nullptr (the half-made object is destroyed), so that the caller
// skips it and goes on with the rest.
//
// Poses are world positions and local Euler angles, as the records keep them.
WallHole* SpawnWallHole(const std::string& resourceName, engine::Transform* parent,
                        const engine::Vector3& position, const engine::Vector3& eulerAngles,
                        const std::string& surfaceId);
WallHole* RestoreWallHole(const WallHoleSaveModel& record, engine::Transform* parent);

DirtySpot* SpawnDirtySpot(const std::string& resourceName, engine::Transform* parent,
                          const engine::Vector3& position, const engine::Vector3& eulerAngles,
                          const engine::Vector3& scale, const std::string& surfaceId,
                          const std::string& roomId);
DirtySpot* RestoreDirtySpot(const DirtySpotSaveModel& record, engine::Transform* parent,
                            const std::string& roomId);

GarbageItem* SpawnGarbage(const std::string& resourceName, engine::Transform* parent,
                          const engine::Vector3& position, const engine::Vector3& eulerAngles,
                          const std::string& locationId);
GarbageItem* RestoreGarbage(const GarbageSaveModel& record, engine::Transform* parent,
                            const std::string& locationId);

}  // namespace game

namespace game {

// Registers "WallHole", "DirtySpot", "GarbageItem", "VacuumCleanerGarbage" and
// "InteractiveObjectLink" for scene and blueprint files.
void RegisterMessComponents();

}  // namespace game
