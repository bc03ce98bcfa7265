#pragma once

#include <optional>
#include <vector>

#include "engine/Json.h"
#include "engine/Math.h"

// The stored form of a baked grid, kept with its scene: one node per cell in index order (centre
// and validity; occupancy is not stored) and the grid's bounds, axes and step.
//
// JSON: { "TileNodes": [ { "Center": [x, y, z], "Valid": true }, ... ],
//         "Bounds": { "center": [x, y, z], "extents": [x, y, z] },
//         "XAxis": [x, y, z], "YAxis": [x, y, z], "ZAxis": [x, y, z], "Step": 0.25 }

namespace game {

struct TileSerializableNode {
    engine::Vector3 Center;
    bool Valid = false;
};

struct TileGridSerializableNode {
    // Absent when the stored node has no list.
    std::optional<std::vector<TileSerializableNode>> TileNodes;
    engine::Bounds Bounds;
    engine::Vector3 XAxis;
    engine::Vector3 YAxis;
    engine::Vector3 ZAxis;
    float Step = 0.0f;
};

engine::Json BoundsToJson(const engine::Bounds& bounds);
// Missing or malformed members read as zero.
engine::Bounds BoundsFromJson(const engine::Json& json);

engine::Json TileGridNodeToJson(const TileGridSerializableNode& node);
// Members that are missing or of the wrong kind take their defaults.
TileGridSerializableNode TileGridNodeFromJson(const engine::Json& json);

}  // namespace game
