/*
 * Reads and writes the records of placed items, door and window slots and vacuum debris. Placed
 * items share one constructor and one Write, and the Layout that a subclass passes in decides
 * which optional keys take part, so both must test the same flags.
 */
#include "house/records/ItemSaveRecords.h"

#include "core/util/JsonExtensions.h"

namespace game {

using engine::Json;

ItemSaveModel::ItemSaveModel(const Layout& layout, const Json& node, RecordProblems* problems)
    : m_layout(layout) {
    RecordReader read(node, layout.record, problems);
    // A name that is stored is looked up, also an empty one (which the look-up reports).
    const std::string name = read.String("item_name");
    // The type is tested because a missing name also reads as empty text. Without a stored string,
    // Item keeps its default and no look-up is made.
    if (JsonExtensions::GetObject(node, "item_name").is_string()) {
        Item = RecordItem::FromStoredName(name);
    }
    IsFree = read.Bool("is_free");
    // When the layout has no room, the key is never asked for. A parent_room_id found in a
    // backyard record therefore stays out of ParentRoomId and is carried along with the unknown
    // fields.
    if (layout.parentRoom) {
        ParentRoomId = read.String("parent_room_id");
    }
    Position = read.Vector("position");
    Rotation = read.Vector("rotation");
    if (layout.paintTakes) {
        PaintTakesLeft = read.Int("paint_bucket_retries_left");
    }
    m_unknown = read.UnknownFields();
}

Json ItemSaveModel::Write() const {
    Json json = Json::object();
    json["item_name"] = Item.StoredName();
    json["is_free"] = IsFree;
    if (m_layout.parentRoom) {
        json["parent_room_id"] = ParentRoomId;
    }
    JsonExtensions::SetVector3(json, Position, "position");
    JsonExtensions::SetVector3(json, Rotation, "rotation");
    if (m_layout.paintTakes) {
        json["paint_bucket_retries_left"] = PaintTakesLeft;
    }
    AppendUnknownFields(json, m_unknown);
    return json;
}

InteriorPlacerItemSaveModel::InteriorPlacerItemSaveModel(const Json& node,
                                                         RecordProblems* problems) {
    RecordReader read(node, "InteriorPlacerItemSaveModel", problems);
    PlacerUniqueId = read.String("placer_unique_id");
    // Kept as plain text without a look-up. As this record has no Item member, ItemListSaveModel
    // counts none of its kind as unknown and keeps them all in Items.
    PlacedItemName = read.String("placed_item_name");
    PlacedItemForWork = read.Bool("placed_item_for_work");
    m_unknown = read.UnknownFields();
}

Json InteriorPlacerItemSaveModel::Write() const {
    Json json = Json::object();
    json["placer_unique_id"] = PlacerUniqueId;
    json["placed_item_name"] = PlacedItemName;
    json["placed_item_for_work"] = PlacedItemForWork;
    AppendUnknownFields(json, m_unknown);
    return json;
}

VacuumCleanerGarbageSaveModel::VacuumCleanerGarbageSaveModel(const Json& node,
                                                             RecordProblems* problems) {
    RecordReader read(node, "VacuumCleanerGarbageSaveModel", problems);
    // The name is not checked here; a missing one reads as empty text.
    PrefabName = read.String("prefab_name");
    Position = read.Vector("position");
    Rotation = read.Vector("rotation");
    m_unknown = read.UnknownFields();
}

Json VacuumCleanerGarbageSaveModel::Write() const {
    Json json = Json::object();
    json["prefab_name"] = PrefabName;
    JsonExtensions::SetVector3(json, Position, "position");
    JsonExtensions::SetVector3(json, Rotation, "rotation");
    AppendUnknownFields(json, m_unknown);
    return json;
}

}  // namespace game
