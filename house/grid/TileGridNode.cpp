#include "house/grid/TileGridNode.h"

#include "core/util/JsonExtensions.h"

namespace game {

engine::Json BoundsToJson(const engine::Bounds& bounds) {
    engine::Json json = engine::Json::object();
    JsonExtensions::SetVector3(json, bounds.center, "center");
    JsonExtensions::SetVector3(json, bounds.extents, "extents");
    return json;
}

engine::Bounds BoundsFromJson(const engine::Json& json) {
    engine::Bounds bounds;
    bounds.center = JsonExtensions::GetVector3(json, "center");
    bounds.extents = JsonExtensions::GetVector3(json, "extents");
    return bounds;
}

engine::Json TileGridNodeToJson(const TileGridSerializableNode& node) {
    engine::Json json = engine::Json::object();
    if (node.TileNodes) {
        engine::Json cells = engine::Json::array();
        for (const TileSerializableNode& cell : *node.TileNodes) {
            engine::Json entry = engine::Json::object();
            JsonExtensions::SetVector3(entry, cell.Center, "Center");
            entry["Valid"] = cell.Valid;
            cells.push_back(std::move(entry));
        }
        json["TileNodes"] = std::move(cells);
    }
    json["Bounds"] = BoundsToJson(node.Bounds);
    JsonExtensions::SetVector3(json, node.XAxis, "XAxis");
    JsonExtensions::SetVector3(json, node.YAxis, "YAxis");
    JsonExtensions::SetVector3(json, node.ZAxis, "ZAxis");
    json["Step"] = node.Step;
    return json;
}

TileGridSerializableNode TileGridNodeFromJson(const engine::Json& json) {
    TileGridSerializableNode node;
    if (json.is_object()) {
        if (const auto it = json.find("TileNodes"); it != json.end() && it->is_array()) {
            std::vector<TileSerializableNode> cells;
            cells.reserve(it->size());
            for (const engine::Json& entry : *it) {
                cells.push_back({JsonExtensions::GetVector3(entry, "Center"),
                                 JsonExtensions::GetBool(entry, "Valid")});
            }
            node.TileNodes = std::move(cells);
        }
    }
    node.Bounds = BoundsFromJson(JsonExtensions::GetObject(json, "Bounds"));
    node.XAxis = JsonExtensions::GetVector3(json, "XAxis");
    node.YAxis = JsonExtensions::GetVector3(json, "YAxis");
    node.ZAxis = JsonExtensions::GetVector3(json, "ZAxis");
    node.Step = JsonExtensions::GetFloat(json, "Step");
    return node;
}

}  // namespace game
