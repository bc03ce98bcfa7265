#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Json.h"
#include "engine/Math.h"

// The stored form of a baked grid, kept with its scene: one node per cell in index order (centre
// and validity; occupancy is not stored) and the grid's bounds, axes and step.
//
// JSON: { "TileNodes": [ { "Center": [x, y, z], "Valid": true }, ... ],
//         "Bounds": { "center": [x, y, z], "extents": [x, y, z] },
//         "XAxis": [x, y, z], "YAxis": [x, y, z], "ZAxis": [x, y, z], "Step": 0.25 }
//
// The levels the build bakes store the cells in a compact form instead, "PackedTileNodes" in
// place of "TileNodes" (see TilePackedCells); a node holding both is read by its "TileNodes".

namespace game {

struct TileSerializableNode {
    engine::Vector3 Center;
    bool Valid = false;
};

struct TileGridSerializableNode {
    // Absent when the stored node has no list.
    std::optional<std::vector<TileSerializableNode>> TileNodes;
    // The compact text of the cells, when they were stored that way (and not as a list).
    std::optional<std::string> PackedTileNodes;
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

// The cells of a rows x columns grid in a compact form: a few kilobytes where the list takes
// megabytes, and exact to the bit. The text is Base64 of little-endian bytes: a version byte (1),
// rows and columns (u32 each), then four streams of 32-bit words, one per cell in index order: the
// bits of the centres' x, y and z, then the valid flags (0 or 1). Each stream is a kind byte and
// its words:
//   0, runs:       u32 n, then n times (u32 length >= 1, u32 word), the lengths adding up to the
//                  cell count;
//   1, per row:    one word per row, shared by every cell of the row;
//   2, per column: one word per column, shared by that column's cell in every row.
// Baked centres take few words this way: a row's cells share one coordinate, a column's another,
// and a flat face a third.
struct TilePackedCells {
    enum class Kind : std::uint8_t { Runs = 0, PerRow = 1, PerColumn = 2 };
    struct Stream {
        Kind kind = Kind::Runs;
        std::vector<std::uint32_t> lengths;  // Runs only.
        std::vector<std::uint32_t> words;
    };
    int rows = 0;
    int cols = 0;
    std::array<Stream, 4> streams;

    // The text of these cells (rows x cols of them, in index order).
    static std::string Pack(const std::vector<TileSerializableNode>& cells, int rows, int cols);
    // Reads a text without expanding it; nothing, with the reason in error, when it is not the
    // text of a grid: bad Base64, another version, a stream cut short or with bytes left over, run
    // lengths that do not add up to the cells, a flag other than 0 or 1, or a centre that is not
    // finite.
    static std::optional<TilePackedCells> Read(std::string_view text, std::string& error);
    // Every cell, in index order.
    std::vector<TileSerializableNode> Cells() const;
};

}  // namespace game
