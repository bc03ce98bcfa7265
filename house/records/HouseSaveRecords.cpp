/*
 * Converts the state of a house to and from JSON as a tree: the house holds rooms, and a room
 * holds its surfaces, dirt, holes and garbage. Each constructor reads its own keys and builds its
 * child records, and each Write mirrors it. A key must be spelled alike on both sides: if only one
 * side changed, the saved value would load as its default.
 */
#include "house/records/HouseSaveRecords.h"

#include "core/util/JsonExtensions.h"
#include "house/records/RecordFields.h"

namespace game {

using engine::Json;

SurfaceSaveModel::SurfaceSaveModel(const Json& node, RecordProblems* problems) {
    RecordReader read(node, "SurfaceSaveModel", problems);
    // An empty name means no finish, so it skips the look-up and leaves CurrentItem as the default
    // null template.
    if (const std::string name = read.String("current_item"); !name.empty()) {
        CurrentItem = RecordItem::FromStoredName(name);
    }
    // Taken after the last read, because the reader learns which keys this record knows from the
    // calls above; a key read later would still count as unknown.
    m_unknown = read.UnknownFields();
}

Json SurfaceSaveModel::Write() const {
    Json json = Json::object();
    json["current_item"] = CurrentItem.StoredName();
    AppendUnknownFields(json, m_unknown);
    return json;
}

// The key is held as a view, not a copy, so its text must outlive the record. The wall, floor and
// ceiling types pass a static constant, which meets this.
PieceSaveModel::PieceSaveModel(std::string_view idKey, const Json& node, RecordProblems* problems)
    : m_idKey(idKey) {
    RecordReader read(node, "PieceSaveModel", problems);
    UniqueId = read.String(idKey);
    // Surface stays absent when the reader finds no object, which keeps a piece without a finish
    // distinct from one whose finish names no item. Write then leaves the key out too, so the
    // difference survives a load and save.
    if (const Json* surface = read.Object("surface")) {
        Surface.emplace(*surface, problems);
    }
    m_unknown = read.UnknownFields();
}

Json PieceSaveModel::Write() const {
    Json json = Json::object();
    json[std::string(m_idKey)] = UniqueId;
    if (Surface) {
        json["surface"] = Surface->Write();
    }
    AppendUnknownFields(json, m_unknown);
    return json;
}

DirtySpotSaveModel::DirtySpotSaveModel(const Json& node, RecordProblems* problems) {
    RecordReader read(node, "DirtySpotSaveModel", problems);
    SurfaceId = read.String("surface_id");
    PrefabName = read.String("prefab_name");
    Position = read.Vector("position");
    Rotation = read.Vector("rotation");
    // The default matters only at loading. Write stores the scale every time, so a record that
    // lacked one has an explicit (1, 1, 1) after the next save.
    Scale = read.Vector("scale", engine::Vector3::One());
    m_unknown = read.UnknownFields();
}

Json DirtySpotSaveModel::Write() const {
    Json json = Json::object();
    json["surface_id"] = SurfaceId;
    json["prefab_name"] = PrefabName;
    JsonExtensions::SetVector3(json, Position, "position");
    JsonExtensions::SetVector3(json, Rotation, "rotation");
    JsonExtensions::SetVector3(json, Scale, "scale");
    AppendUnknownFields(json, m_unknown);
    return json;
}

WallHoleSaveModel::WallHoleSaveModel(const Json& node, RecordProblems* problems) {
    RecordReader read(node, "WallHoleSaveModel", problems);
    SurfaceId = read.String("surface_id");
    PrefabName = read.String("prefab_name");
    IsPuttied = read.Bool("is_puttied");
    Position = read.Vector("position");
    Rotation = read.Vector("rotation");
    m_unknown = read.UnknownFields();
}

Json WallHoleSaveModel::Write() const {
    Json json = Json::object();
    json["surface_id"] = SurfaceId;
    json["prefab_name"] = PrefabName;
    json["is_puttied"] = IsPuttied;
    JsonExtensions::SetVector3(json, Position, "position");
    JsonExtensions::SetVector3(json, Rotation, "rotation");
    AppendUnknownFields(json, m_unknown);
    return json;
}

GarbageSaveModel::GarbageSaveModel(const Json& node, RecordProblems* problems) {
    RecordReader read(node, "GarbageSaveModel", problems);
    PrefabName = read.String("prefab_name");
    Position = read.Vector("position");
    Rotation = read.Vector("rotation");
    m_unknown = read.UnknownFields();
}

Json GarbageSaveModel::Write() const {
    Json json = Json::object();
    json["prefab_name"] = PrefabName;
    JsonExtensions::SetVector3(json, Position, "position");
    JsonExtensions::SetVector3(json, Rotation, "rotation");
    AppendUnknownFields(json, m_unknown);
    return json;
}

RoomSaveModel::RoomSaveModel(const Json& node, RecordProblems* problems) {
    RecordReader read(node, "RoomSaveModel", problems);
    RoomUniqueId = read.String("room_unique_id");
    DoorAndWindowsSpawned = read.Bool("door_and_windows_spawned");
    GarageDoorsSpawned = read.Bool("garage_doors_spawned");
    // For example, a room saved with two walls and no holes has two entries under
    // room_wall_save_models and no holes_save_models key, and loads again with two Walls and empty
    // Holes.
    Walls = ReadRecordList<WallSaveModel>(read, "room_wall_save_models");
    Floors = ReadRecordList<FloorSaveModel>(read, "room_floor_save_models");
    Ceilings = ReadRecordList<CeilingSaveModel>(read, "room_ceiling_save_models");
    DirtySpots = ReadRecordList<DirtySpotSaveModel>(read, "dirty_spot_save_models");
    Holes = ReadRecordList<WallHoleSaveModel>(read, "holes_save_models");
    Garbage = ReadRecordList<GarbageSaveModel>(read, "garbage_save_models");
    m_unknown = read.UnknownFields();
}

Json RoomSaveModel::Write() const {
    Json json = Json::object();
    json["room_unique_id"] = RoomUniqueId;
    json["door_and_windows_spawned"] = DoorAndWindowsSpawned;
    json["garage_doors_spawned"] = GarageDoorsSpawned;
    WriteRecordList(json, "room_wall_save_models", Walls);
    WriteRecordList(json, "room_floor_save_models", Floors);
    WriteRecordList(json, "room_ceiling_save_models", Ceilings);
    WriteRecordList(json, "dirty_spot_save_models", DirtySpots);
    WriteRecordList(json, "holes_save_models", Holes);
    WriteRecordList(json, "garbage_save_models", Garbage);
    AppendUnknownFields(json, m_unknown);
    return json;
}

HouseSaveModel::HouseSaveModel(const Json& node, RecordProblems* problems) {
    RecordReader read(node, "HouseSaveModel", problems);
    Rooms = ReadRecordList<RoomSaveModel>(read, "room_save_models");
    m_unknown = read.UnknownFields();
}

Json HouseSaveModel::Write() const {
    Json json = Json::object();
    WriteRecordList(json, "room_save_models", Rooms);
    // These are the root's own unknown fields. A room or wall carries its own, so such a field
    // goes back to the record it came from even if the lists change order.
    AppendUnknownFields(json, m_unknown);
    return json;
}

}  // namespace game
