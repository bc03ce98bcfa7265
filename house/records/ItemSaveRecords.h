#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Json.h"
#include "engine/Math.h"
#include "house/records/RecordFields.h"
#include "house/records/RecordItem.h"

// The records of the placed items of a location: one record per item, the list records that the
// item managers store, the door and window slots, and the vacuum debris.
//
// Every record reads from a JSON node (a null node, or none, gives the defaults) and writes a
// new JSON object with its keys in a fixed order, followed by the fields of the stored record
// that it does not know (see RecordFields.h).

namespace game {

// The fields shared by the records of placed items. Each kind stores a subset, always in this
// order: "item_name", "is_free", "parent_room_id", "position", "rotation",
// "paint_bucket_retries_left".
class ItemSaveModel {
public:
    engine::Json Write() const;

    // "item_name": looked up in the catalogue; a name it does not hold gives the null template
    // and the warning "Item not found : " with the name, and is written back as it was.
    RecordItem Item;
    bool IsFree = false;       // "is_free": placed for a job, free of charge.
    std::string ParentRoomId;  // "parent_room_id": empty when the item stands in no room.
    engine::Vector3 Position;  // World position.
    engine::Vector3 Rotation;  // World Euler angles, degrees.
    int PaintTakesLeft = 0;    // "paint_bucket_retries_left": only paint buckets set it.

protected:
    struct Layout {
        std::string_view record;  // The record's name, for the log.
        bool parentRoom;          // Stores "parent_room_id".
        bool paintTakes;          // Stores "paint_bucket_retries_left".
    };
    explicit ItemSaveModel(const Layout& layout) : m_layout(layout) {}
    ItemSaveModel(const Layout& layout, const engine::Json& node, RecordProblems* problems);

private:
    Layout m_layout;
    engine::Json m_unknown = engine::Json::object();
};

class FurnitureItemSaveModel : public ItemSaveModel {
public:
    static constexpr Layout kLayout{"FurnitureItemSaveModel", true, false};
    FurnitureItemSaveModel() : ItemSaveModel(kLayout) {}
    explicit FurnitureItemSaveModel(const engine::Json& node, RecordProblems* problems = nullptr)
        : ItemSaveModel(kLayout, node, problems) {}
};

class WallFurnitureItemSaveModel : public ItemSaveModel {
public:
    static constexpr Layout kLayout{"WallFurnitureItemSaveModel", true, false};
    WallFurnitureItemSaveModel() : ItemSaveModel(kLayout) {}
    explicit WallFurnitureItemSaveModel(const engine::Json& node,
                                        RecordProblems* problems = nullptr)
        : ItemSaveModel(kLayout, node, problems) {}
};

class CeilingItemSaveModel : public ItemSaveModel {
public:
    static constexpr Layout kLayout{"CeilingItemSaveModel", true, false};
    CeilingItemSaveModel() : ItemSaveModel(kLayout) {}
    explicit CeilingItemSaveModel(const engine::Json& node, RecordProblems* problems = nullptr)
        : ItemSaveModel(kLayout, node, problems) {}
};

// Always stores "paint_bucket_retries_left", 0 for items that are not paint buckets.
class SurfacePlacingItemSaveModel : public ItemSaveModel {
public:
    static constexpr Layout kLayout{"SurfacePlacingItemSaveModel", true, true};
    SurfacePlacingItemSaveModel() : ItemSaveModel(kLayout) {}
    explicit SurfacePlacingItemSaveModel(const engine::Json& node,
                                         RecordProblems* problems = nullptr)
        : ItemSaveModel(kLayout, node, problems) {}
};

// Backyard items stand in no room: no "parent_room_id" is stored, and ParentRoomId is unused.
class BackyardItemSaveModel : public ItemSaveModel {
public:
    static constexpr Layout kLayout{"BackyardItemSaveModel", false, false};
    BackyardItemSaveModel() : ItemSaveModel(kLayout) {}
    explicit BackyardItemSaveModel(const engine::Json& node, RecordProblems* problems = nullptr)
        : ItemSaveModel(kLayout, node, problems) {}
};

// One door or window slot. The item name stays text; the slot looks it up when it loads.
class InteriorPlacerItemSaveModel {
public:
    InteriorPlacerItemSaveModel() = default;
    explicit InteriorPlacerItemSaveModel(const engine::Json& node,
                                         RecordProblems* problems = nullptr);
    engine::Json Write() const;

    std::string PlacerUniqueId;      // "placer_unique_id": the slot's UniqueId.
    std::string PlacedItemName;      // "placed_item_name": "ItemBaseNull" for an empty slot.
    bool PlacedItemForWork = false;  // "placed_item_for_work": supplied by a work job.

private:
    engine::Json m_unknown = engine::Json::object();
};

// Small debris for the vacuum cleaner.
class VacuumCleanerGarbageSaveModel {
public:
    VacuumCleanerGarbageSaveModel() = default;
    explicit VacuumCleanerGarbageSaveModel(const engine::Json& node,
                                           RecordProblems* problems = nullptr);
    engine::Json Write() const;

    std::string PrefabName;    // "prefab_name".
    engine::Vector3 Position;  // World position.
    engine::Vector3 Rotation;  // Local Euler angles, degrees.

private:
    engine::Json m_unknown = engine::Json::object();
};

// An item manager's record: one object holding one array of item records under the list's key.
// The key is written only when the list holds a record, so an empty list is an empty object.
// Elements that are not objects are logged and left out.
//
// A manager refills Items from its placed items on every save. Records naming an item that the
// catalogue does not hold can't become placed items, so reading sets them aside in
// UnknownItems, which the refill leaves alone and the writer appends after Items: they stay in
// the record, unchanged, until the catalogue knows them again.
template <class Record>
class ItemListSaveModel {
public:
    engine::Json Write() const {
        engine::Json json = engine::Json::object();
        std::vector<Record> all = Items;
        all.insert(all.end(), UnknownItems.begin(), UnknownItems.end());
        WriteRecordList(json, m_key, all);
        AppendUnknownFields(json, m_unknown);
        return json;
    }

    std::vector<Record> Items;
    std::vector<Record> UnknownItems;

protected:
    explicit ItemListSaveModel(std::string_view key) : m_key(key) {}
    ItemListSaveModel(std::string_view key, std::string_view record, const engine::Json& node,
                      RecordProblems* problems)
        : m_key(key) {
        RecordReader read(node, record, problems);
        for (Record& item : ReadRecordList<Record>(read, key)) {
            (IsUnknown(item) ? UnknownItems : Items).push_back(std::move(item));
        }
        m_unknown = read.UnknownFields();
    }

private:
    static bool IsUnknown(const Record& record) {
        if constexpr (requires { record.Item.IsUnknown(); }) {
            return record.Item.IsUnknown();
        } else {
            return false;
        }
    }

    std::string_view m_key;
    engine::Json m_unknown = engine::Json::object();
};

class FurnitureItemsSaveModel : public ItemListSaveModel<FurnitureItemSaveModel> {
public:
    static constexpr std::string_view kKey = "furniture_item_save_models";
    FurnitureItemsSaveModel() : ItemListSaveModel(kKey) {}
    explicit FurnitureItemsSaveModel(const engine::Json& node, RecordProblems* problems = nullptr)
        : ItemListSaveModel(kKey, "FurnitureItemsSaveModel", node, problems) {}
};

class WallFurnitureItemsSaveModel : public ItemListSaveModel<WallFurnitureItemSaveModel> {
public:
    static constexpr std::string_view kKey = "wall_furniture_item_save_models";
    WallFurnitureItemsSaveModel() : ItemListSaveModel(kKey) {}
    explicit WallFurnitureItemsSaveModel(const engine::Json& node,
                                         RecordProblems* problems = nullptr)
        : ItemListSaveModel(kKey, "WallFurnitureItemsSaveModel", node, problems) {}
};

class CeilingItemsSaveModel : public ItemListSaveModel<CeilingItemSaveModel> {
public:
    static constexpr std::string_view kKey = "ceiling_item_save_models";
    CeilingItemsSaveModel() : ItemListSaveModel(kKey) {}
    explicit CeilingItemsSaveModel(const engine::Json& node, RecordProblems* problems = nullptr)
        : ItemListSaveModel(kKey, "CeilingItemsSaveModel", node, problems) {}
};

class SurfacePlacingItemsSaveModel : public ItemListSaveModel<SurfacePlacingItemSaveModel> {
public:
    static constexpr std::string_view kKey = "surface_placing_item_save_models";
    SurfacePlacingItemsSaveModel() : ItemListSaveModel(kKey) {}
    explicit SurfacePlacingItemsSaveModel(const engine::Json& node,
                                          RecordProblems* problems = nullptr)
        : ItemListSaveModel(kKey, "SurfacePlacingItemsSaveModel", node, problems) {}
};

class InteriorPlacerItemsSaveModel : public ItemListSaveModel<InteriorPlacerItemSaveModel> {
public:
    static constexpr std::string_view kKey = "interior_placer_item_save_models";
    InteriorPlacerItemsSaveModel() : ItemListSaveModel(kKey) {}
    explicit InteriorPlacerItemsSaveModel(const engine::Json& node,
                                          RecordProblems* problems = nullptr)
        : ItemListSaveModel(kKey, "InteriorPlacerItemsSaveModel", node, problems) {}
};

}  // namespace game
