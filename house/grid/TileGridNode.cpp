/*
 * Turns a stored grid node into JSON and back, and squeezes its cells into a short Base64 text and
 * out again. The JSON functions carry the packed text along unopened, so a bad text shows up only
 * when TilePackedCells::Read is called on it. Pack splits the cells into four streams of 32-bit
 * words and writes each in whichever of three layouts is smallest. Read undoes the Base64 and
 * checks sizes, kinds and values but keeps the streams compact, and Cells then expands them into
 * the full list. Pack, Read and Cells must agree on stream order and layout, since nothing in the
 * bytes names a stream.
 */
#include "house/grid/TileGridNode.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "core/util/JsonExtensions.h"
#include "engine/Crypto.h"

namespace game {

// The two keys are the ones BoundsFromJson looks up, so they have to change together.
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

// Writes at most one form of the cells: the list wins when both are set, and with neither set no
// cell key is written, which reads back as both members absent.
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
    } else if (node.PackedTileNodes) {
        json["PackedTileNodes"] = *node.PackedTileNodes;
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
        // An empty array still counts as a list, so TileNodes is then set but empty. A "TileNodes"
        // of another kind falls through to the packed text.
        if (const auto it = json.find("TileNodes"); it != json.end() && it->is_array()) {
            std::vector<TileSerializableNode> cells;
            cells.reserve(it->size());
            for (const engine::Json& entry : *it) {
                cells.push_back({JsonExtensions::GetVector3(entry, "Center"),
                                 JsonExtensions::GetBool(entry, "Valid")});
            }
            node.TileNodes = std::move(cells);
        } else if (const auto packed = json.find("PackedTileNodes");
                   packed != json.end() && packed->is_string()) {
            node.PackedTileNodes = packed->get<std::string>();
        }
    }
    // These reads run whatever json is, so a node that is not an object passes through the getters
    // too.
    node.Bounds = BoundsFromJson(JsonExtensions::GetObject(json, "Bounds"));
    node.XAxis = JsonExtensions::GetVector3(json, "XAxis");
    node.YAxis = JsonExtensions::GetVector3(json, "YAxis");
    node.ZAxis = JsonExtensions::GetVector3(json, "ZAxis");
    node.Step = JsonExtensions::GetFloat(json, "Step");
    return node;
}

namespace {

// Pack writes this byte first and Read refuses any other value, so a change of layout needs a new
// number and stops older texts from being read.
constexpr std::uint8_t kPackedVersion = 1;
// Has to match the size of TilePackedCells::streams and the cases in WordOf and Cells; the last
// stream is the flags, which Read checks differently.
constexpr std::size_t kStreams = 4;

// Copies the bits rather than converting the number, which keeps the round trip exact. Words
// compared in Pack are therefore compared by bits: 0.0 and -0.0 count as different.
std::uint32_t BitsOf(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float FloatOf(std::uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Stream s of the cell: a centre coordinate's bits, or the flag.
std::uint32_t WordOf(const TileSerializableNode& cell, std::size_t s) {
    switch (s) {
        case 0:
            return BitsOf(cell.Center.x);
        case 1:
            return BitsOf(cell.Center.y);
        case 2:
            return BitsOf(cell.Center.z);
        default:
            return cell.Valid ? 1u : 0u;
    }
}

// Low byte first through shifts, so the text does not depend on the machine's byte order:
// 0x01020304 goes out as 04 03 02 01.
void PutWord(engine::crypto::Bytes& bytes, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<std::uint8_t>(word >> shift));
    }
}

// Reads little-endian words off the front of a byte span; false once it runs short.
class ByteReader {
public:
    // Holds a reference, so the bytes must outlive the reader.
    explicit ByteReader(const engine::crypto::Bytes& bytes) : m_bytes(bytes) {}
    bool Byte(std::uint8_t& value) {
        if (Left() < 1) {
            return false;
        }
        value = m_bytes[m_at++];
        return true;
    }
    // Takes all four bytes or none: on a short span it returns false with both the position and
    // value untouched.
    bool Word(std::uint32_t& value) {
        if (Left() < 4) {
            return false;
        }
        value = 0;
        for (int i = 0; i < 4; ++i) {
            value |= static_cast<std::uint32_t>(m_bytes[m_at++]) << (8 * i);
        }
        return true;
    }
    // Byte and Word move on only after checking this, so m_at never passes the size and the
    // subtraction cannot wrap.
    std::size_t Left() const { return m_bytes.size() - m_at; }

private:
    const engine::crypto::Bytes& m_bytes;
    std::size_t m_at = 0;
};

}  // namespace

// Expects exactly rows x cols cells, since row and column words are picked by index from those
// counts. Each stream is measured in all three layouts before one is written. An empty list gives
// four run streams of no runs.
std::string TilePackedCells::Pack(const std::vector<TileSerializableNode>& cells, int rows,
                                  int cols) {
    engine::crypto::Bytes bytes;
    bytes.push_back(kPackedVersion);
    PutWord(bytes, static_cast<std::uint32_t>(rows));
    PutWord(bytes, static_cast<std::uint32_t>(cols));
    const std::size_t width = static_cast<std::size_t>(cols);
    for (std::size_t s = 0; s < kStreams; ++s) {
        const auto word = [&](std::size_t index) { return WordOf(cells[index], s); };
        // Whichever kind that holds these words takes the fewest; runs hold any.
        bool perRow = !cells.empty();
        bool perColumn = !cells.empty();
        for (std::size_t i = 0; i < cells.size() && (perRow || perColumn); ++i) {
            // With width 4, cell 6 is compared with cell 4, the first of its row, and on the next
            // line with cell 2, its column's cell in row 0.
            perRow = perRow && word(i) == word(i - i % width);
            perColumn = perColumn && word(i) == word(i % width);
        }
        std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (!runs.empty() && runs.back().second == word(i)) {
                ++runs.back().first;
            } else {
                runs.emplace_back(1, word(i));
            }
        }
        // One word for the run count, then a length and a value for each run.
        const std::size_t runWords = 1 + 2 * runs.size();
        // SIZE_MAX rules out a layout that cannot hold the stream, as it is never less than the
        // words the runs take.
        const std::size_t rowWords = perRow ? static_cast<std::size_t>(rows) : SIZE_MAX;
        const std::size_t columnWords = perColumn ? width : SIZE_MAX;
        // Runs win a tie with either other layout, and rows win a tie with columns. On a 40 x 60
        // grid with one shared height, the runs take 3 words against 40 or 60; a coordinate that
        // differs from row to row takes 81 as runs, so the 40 row words win.
        if (rowWords < runWords && rowWords <= columnWords) {
            bytes.push_back(static_cast<std::uint8_t>(Kind::PerRow));
            for (std::size_t row = 0; row < static_cast<std::size_t>(rows); ++row) {
                PutWord(bytes, word(row * width));
            }
        } else if (columnWords < runWords) {
            bytes.push_back(static_cast<std::uint8_t>(Kind::PerColumn));
            for (std::size_t col = 0; col < width; ++col) {
                PutWord(bytes, word(col));
            }
        } else {
            bytes.push_back(static_cast<std::uint8_t>(Kind::Runs));
            PutWord(bytes, static_cast<std::uint32_t>(runs.size()));
            for (const auto& [length, value] : runs) {
                PutWord(bytes, length);
                PutWord(bytes, value);
            }
        }
    }
    return engine::crypto::Base64Encode(bytes);
}

// Goes through the bytes once, front to back, and stops at the first fault with its reason in
// error.
std::optional<TilePackedCells> TilePackedCells::Read(std::string_view text, std::string& error) {
    const std::optional<engine::crypto::Bytes> bytes = engine::crypto::Base64Decode(text);
    if (!bytes) {
        error = "the packed cells are not Base64";
        return std::nullopt;
    }
    ByteReader reader(*bytes);
    std::uint8_t version = 0;
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
    if (!reader.Byte(version) || version != kPackedVersion) {
        error = "the packed cells are not of version " + std::to_string(kPackedVersion);
        return std::nullopt;
    }
    constexpr std::uint64_t kMaxCells = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    // The product is taken in 64 bits, where two 32-bit counts cannot overflow. Rows and columns
    // are also tested alone because a zero on one side makes the product 0 however large the other
    // is, and both must fit an int.
    if (!reader.Word(rows) || !reader.Word(cols) ||
        static_cast<std::uint64_t>(rows) * cols > kMaxCells || rows > kMaxCells ||
        cols > kMaxCells) {
        error = "the packed cells have no usable size";
        return std::nullopt;
    }
    TilePackedCells packed;
    packed.rows = static_cast<int>(rows);
    packed.cols = static_cast<int>(cols);
    const std::uint64_t count = static_cast<std::uint64_t>(rows) * cols;
    for (std::size_t s = 0; s < kStreams; ++s) {
        Stream& stream = packed.streams[s];
        std::uint8_t kind = 0;
        // Tested as a number before the cast, so stream.kind only ever holds one of the three
        // named kinds.
        if (!reader.Byte(kind) || kind > static_cast<std::uint8_t>(Kind::PerColumn)) {
            error = "stream " + std::to_string(s) + " of the packed cells has no known kind";
            return std::nullopt;
        }
        stream.kind = static_cast<Kind>(kind);
        std::uint32_t n = 0;
        if (stream.kind == Kind::PerRow) {
            n = rows;
        } else if (stream.kind == Kind::PerColumn) {
            n = cols;
        } else if (!reader.Word(n)) {
            // A missing run count becomes the largest one, which the length check below then
            // rejects as cut short.
            n = std::numeric_limits<std::uint32_t>::max();
        }
        const std::size_t perEntry = stream.kind == Kind::Runs ? 8 : 4;
        // Checked before anything is allocated, so a damaged count costs nothing.
        if (static_cast<std::uint64_t>(n) * perEntry > reader.Left()) {
            error = "stream " + std::to_string(s) + " of the packed cells is cut short";
            return std::nullopt;
        }
        std::uint64_t covered = 0;
        stream.words.resize(n);
        if (stream.kind == Kind::Runs) {
            stream.lengths.resize(n);
        }
        // The length check has shown that all n entries are present, so the results of the Word
        // calls in this loop need no test.
        for (std::uint32_t i = 0; i < n; ++i) {
            if (stream.kind == Kind::Runs) {
                reader.Word(stream.lengths[i]);
                if (stream.lengths[i] == 0) {
                    error = "stream " + std::to_string(s) + " of the packed cells has an empty run";
                    return std::nullopt;
                }
                // Summed in 64 bits so that large lengths cannot wrap round to the expected cell
                // count.
                covered += stream.lengths[i];
            }
            reader.Word(stream.words[i]);
            const std::uint32_t word = stream.words[i];
            if (s + 1 == kStreams ? word > 1u : !std::isfinite(FloatOf(word))) {
                error = "stream " + std::to_string(s) + " of the packed cells holds " +
                        (s + 1 == kStreams ? "a flag other than 0 or 1" : "a centre not finite");
                return std::nullopt;
            }
        }
        // Only runs need this: the other kinds took their word count from rows or cols and so
        // cover the grid by construction.
        if (stream.kind == Kind::Runs && covered != count) {
            error = "stream " + std::to_string(s) + " of the packed cells covers " +
                    std::to_string(covered) + " cells of " + std::to_string(count);
            return std::nullopt;
        }
    }
    if (reader.Left() != 0) {
        error = "the packed cells have " + std::to_string(reader.Left()) + " bytes left over";
        return std::nullopt;
    }
    return packed;
}

// Writes by a running index without bounds checks, relying on what Read has established: each
// stream yields exactly rows x cols words. Streams filled in by hand must keep to that as well.
std::vector<TileSerializableNode> TilePackedCells::Cells() const {
    const std::size_t width = static_cast<std::size_t>(cols);
    const std::size_t count = static_cast<std::size_t>(rows) * width;
    std::vector<TileSerializableNode> cells(count);
    // Each stream is written straight into its member of every cell.
    for (std::size_t s = 0; s < kStreams; ++s) {
        const Stream& stream = streams[s];
        const auto put = [&cells, s](std::size_t index, std::uint32_t word) {
            TileSerializableNode& cell = cells[index];
            switch (s) {
                case 0:
                    cell.Center.x = FloatOf(word);
                    break;
                case 1:
                    cell.Center.y = FloatOf(word);
                    break;
                case 2:
                    cell.Center.z = FloatOf(word);
                    break;
                default:
                    cell.Valid = word != 0;
                    break;
            }
        };
        // Starts again at 0 for each stream, as every stream covers all the cells in the same
        // index order.
        std::size_t index = 0;
        switch (stream.kind) {
            case Kind::PerRow:
                for (const std::uint32_t word : stream.words) {
                    for (std::size_t col = 0; col < width; ++col) {
                        put(index++, word);
                    }
                }
                break;
            case Kind::PerColumn:
                for (std::size_t row = 0; row < static_cast<std::size_t>(rows); ++row) {
                    for (const std::uint32_t word : stream.words) {
                        put(index++, word);
                    }
                }
                break;
            case Kind::Runs:
                for (std::size_t i = 0; i < stream.words.size(); ++i) {
                    for (std::uint32_t k = 0; k < stream.lengths[i]; ++k) {
                        put(index++, stream.words[i]);
                    }
                }
                break;
        }
    }
    return cells;
}

}  // namespace game
