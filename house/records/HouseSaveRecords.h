#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Json.h"
#include "engine/Math.h"
#include "house/records/RecordFields.h"
#include "house/records/RecordItem.h"

// The records of a house level's state: the document that HouseManager stores under
// "house_manager" for its location, and the records of its rooms, their walls, floors and
// ceilings and the mess in them.
//
// Every record is plain data, read from a JSON node (a null node, or none, gives the empty
// record) and written to a new JSON object with its keys in a fixed order, followed by any
// fields of the stored record that it does not know (see RecordFields.h). Texts default to the
// empty text, flags to false, vectors to zero; a list is written only when it holds at least one
// entry and reads empty when missing; lists keep their order both ways.

namespace game {

// The finish of a surface.
class SurfaceSaveModel {
public:
    SurfaceSaveModel() = default;
    explicit SurfaceSaveModel(const engine::Json& node, RecordProblems* problems = nullptr);
    engine::Json Write() const;

    // "current_item": the applied template; the null template when none was applied, when the
    // name is empty or when it matches no template (the surface then loads as bare brick).
    RecordItem CurrentItem;

private:
    engine::Json m_unknown = engine::Json::object();
};

// A wall, floor or ceiling. The three kinds have the same shape and differ in their id key.
class PieceSaveModel {
public:
    engine::Json Write() const;

    // The piece's UniqueId.
    std::string UniqueId;
    // "surface": the piece's finish; absent when the stored piece had none. Pieces always give
    // one when they build their record.
    std::optional<SurfaceSaveModel> Surface;

protected:
    explicit PieceSaveModel(std::string_view idKey) : m_idKey(idKey) {}
    PieceSaveModel(std::string_view idKey, const engine::Json& node, RecordProblems* problems);

private:
    std::string_view m_idKey;
    engine::Json m_unknown = engine::Json::object();
};

class WallSaveModel : public PieceSaveModel {
public:
    static constexpr std::string_view kIdKey = "wall_unique_id";
    WallSaveModel() : PieceSaveModel(kIdKey) {}
    explicit WallSaveModel(const engine::Json& node, RecordProblems* problems = nullptr)
        : PieceSaveModel(kIdKey, node, problems) {}
};

class FloorSaveModel : public PieceSaveModel {
public:
    static constexpr std::string_view kIdKey = "floor_unique_id";
    FloorSaveModel() : PieceSaveModel(kIdKey) {}
    explicit FloorSaveModel(const engine::Json& node, RecordProblems* problems = nullptr)
        : PieceSaveModel(kIdKey, node, problems) {}
};

class CeilingSaveModel : public PieceSaveModel {
public:
    static constexpr std::string_view kIdKey = "ceiling_unique_id";
    CeilingSaveModel() : PieceSaveModel(kIdKey) {}
    explicit CeilingSaveModel(const engine::Json& node, RecordProblems* problems = nullptr)
        : PieceSaveModel(kIdKey, node, problems) {}
};

// A dirt decal on a wall or floor.
class DirtySpotSaveModel {
public:
    DirtySpotSaveModel() = default;
    explicit DirtySpotSaveModel(const engine::Json& node, RecordProblems* problems = nullptr);
    engine::Json Write() const;

    std::string SurfaceId;     // "surface_id": UniqueId of the wall or floor.
    std::string PrefabName;    // "prefab_name": "Dirt1DecalPrefab" to "Dirt5DecalPrefab".
    engine::Vector3 Position;  // World position.
    engine::Vector3 Rotation;  // Local Euler angles, degrees.
    // Local scale. A record without one reads as (1, 1, 1): a decal of scale zero could be
    // neither seen nor cleaned.
    engine::Vector3 Scale = engine::Vector3::One();

private:
    engine::Json m_unknown = engine::Json::object();
};

// A hole in a wall, puttied or not.
class WallHoleSaveModel {
public:
    WallHoleSaveModel() = default;
    explicit WallHoleSaveModel(const engine::Json& node, RecordProblems* problems = nullptr);
    engine::Json Write() const;

    std::string SurfaceId;     // "surface_id": UniqueId of the wall.
    std::string PrefabName;    // "prefab_name": "WallHole1" to "WallHole3".
    bool IsPuttied = false;    // "is_puttied".
    engine::Vector3 Position;  // World position.
    engine::Vector3 Rotation;  // Local Euler angles, degrees.

private:
    engine::Json m_unknown = engine::Json::object();
};

// A garbage object.
class GarbageSaveModel {
public:
    GarbageSaveModel() = default;
    explicit GarbageSaveModel(const engine::Json& node, RecordProblems* problems = nullptr);
    engine::Json Write() const;

    std::string PrefabName;    // "prefab_name": "GarbageHeapPrefab" or a garbage name.
    engine::Vector3 Position;  // World position.
    engine::Vector3 Rotation;  // Local Euler angles, degrees.

private:
    engine::Json m_unknown = engine::Json::object();
};

class RoomSaveModel {
public:
    RoomSaveModel() = default;
    explicit RoomSaveModel(const engine::Json& node, RecordProblems* problems = nullptr);
    engine::Json Write() const;

    std::string RoomUniqueId;  // "room_unique_id".
    // "door_and_windows_spawned" and "garage_doors_spawned": false on reading places the default
    // doors and windows (garage doors) into empty slots. Written as held; the room sets both
    // when it builds its record.
    bool DoorAndWindowsSpawned = false;
    bool GarageDoorsSpawned = false;
    std::vector<WallSaveModel> Walls;            // "room_wall_save_models"
    std::vector<FloorSaveModel> Floors;          // "room_floor_save_models"
    std::vector<CeilingSaveModel> Ceilings;      // "room_ceiling_save_models"
    std::vector<DirtySpotSaveModel> DirtySpots;  // "dirty_spot_save_models"
    std::vector<WallHoleSaveModel> Holes;        // "holes_save_models"
    std::vector<GarbageSaveModel> Garbage;       // "garbage_save_models"

private:
    engine::Json m_unknown = engine::Json::object();
};

// The root of the house document.
class HouseSaveModel {
public:
    HouseSaveModel() = default;
    explicit HouseSaveModel(const engine::Json& node, RecordProblems* problems = nullptr);
    engine::Json Write() const;

    std::vector<RoomSaveModel> Rooms;  // "room_save_models", in the house's room order.

private:
    engine::Json m_unknown = engine::Json::object();
};

}  // namespace game
