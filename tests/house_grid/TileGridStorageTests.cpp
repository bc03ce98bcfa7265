/*
 * Checks that a baked floor grid survives being written to scene fields and read back, as a plain
 * list of cells and as packed Base64 text, and that damaged stored data is refused. The fixture
 * bakes a grid in one runtime and keeps its fields as JSON; its tests load those fields, whole or
 * altered, into a second runtime and look at the grid found there and at the logged errors. A
 * refusal comes at load time and leaves the baker without a grid, and the next Check bakes one
 * anew. The last test needs no runtime and sends cells through the packer alone.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/Crypto.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/physics/Physics.h"
#include "house/grid/TileSurfaceBaker.h"
#include "support/LogCapture.h"

using engine::Json;
using engine::Vector3;
using engine::crypto::Bytes;
using game::TileGrid;
using game::TilePackedCells;
using game::TileRaycastDirection;
using game::TileSerializableNode;
using game::TileSurfaceBaker;

namespace {

// In two's complement -5 is ~4, so every bit is set except bit 2.
constexpr int kAllButProbe = -5;

// Compares with plain float equality and no tolerance, so a value that moved by one bit in storage
// fails. It still takes 0.0 and -0.0 as equal, which is why the packing tests compare Bits
// instead.
void ExpectSameVector(const Vector3& actual, const Vector3& expected, const std::string& what) {
    EXPECT_EQ(actual.x, expected.x) << what;
    EXPECT_EQ(actual.y, expected.y) << what;
    EXPECT_EQ(actual.z, expected.z) << what;
}

// Writes each float as the decimal value of its 32 bits, so 1.0 becomes 1065353216, and 0.0 and
// -0.0 give different text.
std::string Bits(const Vector3& v) {
    return std::to_string(std::bit_cast<std::uint32_t>(v.x)) + "," +
           std::to_string(std::bit_cast<std::uint32_t>(v.y)) + "," +
           std::to_string(std::bit_cast<std::uint32_t>(v.z));
}

// Every cell's flag and centre, to the bit.
std::vector<std::string> CellBits(const std::vector<TileSerializableNode>& cells) {
    std::vector<std::string> lines;
    for (const TileSerializableNode& cell : cells) {
        lines.push_back((cell.Valid ? "+" : "-") + Bits(cell.Center));
    }
    return lines;
}
std::vector<std::string> CellBits(const TileGrid& grid) {
    // Blocked is dropped here, so a grid that has been checked for obstacles can equal a restored
    // one that has not.
    std::vector<TileSerializableNode> cells;
    for (const game::TileCell& cell : grid.Cells()) {
        cells.push_back({cell.Center, cell.Valid});
    }
    return CellBits(cells);
}

// Appends the word low byte first, whatever the machine's own order: 12 becomes the bytes 12, 0,
// 0, 0.
void PutWord(Bytes& bytes, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<std::uint8_t>(word >> shift));
    }
}

// A floor baked with a chest standing on it, and its baker's scene fields.
class GridStorageTest : public ::testing::Test {
protected:
    GridStorageTest() {
        // The sink is switched by a static call and so outlives the fixture; the destructor has to
        // turn it on again for the tests that follow.
        engine::Log::SetSinkEnabled(false);
        // Registration comes before any scene is loaded, since the scene text names its component
        // by a type string.
        game::RegisterGridComponents();
        engine::RegisterPhysicsComponents();
        engine::SceneObject* floor = source.CreateObject("Floor");
        floor->GetTransform().SetPosition({0.5f, -0.05f, 0});
        floor->SetLayer(9);
        engine::SceneObject* slab = source.CreateObject("Slab", &floor->GetTransform());
        // The offset cancels the floor's 0.5, so the slab is centred on x = 0, and with a height
        // of 0.1 around y = -0.05 its top face lies at y = 0.
        slab->GetTransform().SetLocalPosition({-0.5f, 0, 0});
        slab->AddComponent<engine::BoxCollider>()->SetSize({3.2f, 0.1f, 2.2f});
        baker = floor->AddComponent<TileSurfaceBaker>();
        baker->SetTarget(slab);
        // The bounds are 3 by 2 and the step below is 0.25, which gives 3 / 0.25 = 12 rows and 2 /
        // 0.25 = 8 columns. The slab reaches 0.1 past them on each side, so the outermost cells
        // still have floor under them.
        baker->SetBounds(engine::Bounds({0, 0, 0}, {3, 0.2f, 2}));
        baker->SetStep(0.25f);
        baker->SetOffset(1.5f);
        baker->SetRaycastDirection(TileRaycastDirection::Down);
        engine::SceneObject* chest = source.CreateObject("Chest");
        // The chest stands on the slab's top face and covers x and z from 0 to 1.
        chest->GetTransform().SetPosition({0.5f, 0.5f, 0.5f});
        chest->AddComponent<engine::BoxCollider>()->SetSize({1, 1, 1});
        baker->Bake();
        // Check comes after Bake and before the fields are written, so the source grid has blocked
        // cells at the moment it is stored.
        baker->Check(kAllButProbe);
        fields = baker->WriteFields();
    }
    ~GridStorageTest() override { engine::Log::SetSinkEnabled(true); }

    // A scene of one object carrying a baker with the given fields, loaded into target. No
    // collider exists there, so any grid found was restored, not baked.
    static TileSurfaceBaker* LoadScene(engine::Runtime& target, const Json& bakerFields) {
        // The child has to be called Slab, because the baker's stored target is looked up by its
        // path below the floor object.
        const Json scene = {
            {"objects", Json::array({{{"name", "Floor"},
                                      {"children", Json::array({{{"name", "Slab"}}})},
                                      {"components", Json::array({{{"type", "TileSurfaceBaker"},
                                                                   {"fields", bakerFields}}})}}})}};
        target.GetResources().AddText("scenes/GridScene.json", scene.dump());
        // A function that returns a value cannot use the ASSERT macros, so a failed load is only
        // recorded here, and callers check the returned pointer before using it.
        EXPECT_TRUE(target.Scenes().LoadScene("GridScene"));
        return target.FindObjectOfType<TileSurfaceBaker>();
    }

    // Owns the floor object and with it the component that baker points to, so the pointer is good
    // only while this runtime lives. The fields are a separate JSON value that tests copy before
    // changing.
    engine::Runtime source;
    TileSurfaceBaker* baker = nullptr;
    Json fields;
};

TEST_F(GridStorageTest, BakedGridIsRestoredFromTheSceneCellForCell) {
    const TileGrid& baked = *baker->GetGrid();
    // The sizes and flags of the source grid are asserted first; without a blocked cell in it, the
    // occupancy check further down would show nothing.
    ASSERT_EQ(baked.Rows(), 12);
    ASSERT_EQ(baked.Cols(), 8);
    // Row 7, column 5 has its centre at x = 7 * 0.25 - 1.375 = 0.375 and z = 5 * 0.25 - 0.875 =
    // 0.375, inside the chest's footprint. Row 10 has x = 1.125, past the chest's edge at 1.
    ASSERT_TRUE(baked.GetCell(7, 5).Valid);
    ASSERT_TRUE(baked.GetCell(7, 5).Blocked);  // Under the chest.
    ASSERT_FALSE(baked.GetCell(10, 5).Blocked);

    engine::Runtime restoredRuntime;
    // The capture starts before the load, so messages logged while the scene is read are counted
    // too.
    test_support::LogCapture errors;
    TileSurfaceBaker* restored = LoadScene(restoredRuntime, fields);
    ASSERT_NE(restored, nullptr);
    ASSERT_TRUE(restored->HasGrid());
    const TileGrid& grid = *restored->GetGrid();
    EXPECT_TRUE(errors.ErrorMessages().empty());

    EXPECT_EQ(grid.Rows(), baked.Rows());
    EXPECT_EQ(grid.Cols(), baked.Cols());
    EXPECT_EQ(grid.Step(), baked.Step());
    ExpectSameVector(grid.XAxis(), baked.XAxis(), "x axis");
    ExpectSameVector(grid.YAxis(), baked.YAxis(), "y axis");
    ExpectSameVector(grid.ZAxis(), baked.ZAxis(), "z axis");
    ExpectSameVector(grid.Bounds().center, baked.Bounds().center, "bounds centre");
    ExpectSameVector(grid.Bounds().extents, baked.Bounds().extents, "bounds extents");
    // The sizes must agree before the loop, which indexes both lists with one counter.
    ASSERT_EQ(grid.Cells().size(), baked.Cells().size());
    for (std::size_t i = 0; i < grid.Cells().size(); ++i) {
        const std::string what = "cell " + std::to_string(i);
        // The centres went through JSON text and back, so exact equality here also shows that the
        // text keeps every float's full precision.
        ExpectSameVector(grid.Cells()[i].Center, baked.Cells()[i].Center, what);
        EXPECT_EQ(grid.Cells()[i].Valid, baked.Cells()[i].Valid) << what;
        // Occupancy is not stored: every valid cell is free until the first check.
        EXPECT_EQ(grid.Cells()[i].Blocked, !grid.Cells()[i].Valid) << what;
    }
    // Edges and chunks are compared by number only, not by content.
    EXPECT_EQ(grid.BoundaryEdges().size(), baked.BoundaryEdges().size());
    EXPECT_EQ(grid.Chunks().size(), baked.Chunks().size());

    // The settings come back too, the target by its path below the baker's object.
    EXPECT_EQ(restored->Step(), 0.25f);
    EXPECT_EQ(restored->Offset(), 1.5f);
    EXPECT_EQ(restored->RaycastDirection(), TileRaycastDirection::Down);
    ASSERT_NE(restored->Target(), nullptr);
    EXPECT_EQ(restored->Target()->Name(), "Slab");
    // Writing the restored baker gives the very fields it was read from, so loading and saving a
    // scene again does not change it. As the source was checked and this one was not, equality
    // also shows that occupancy leaves no trace in the fields.
    EXPECT_EQ(restored->WriteFields(), fields);
}

// Each case alters one part of the stored node so that it disagrees with the rest or lacks
// something needed, and expects a single logged refusal at load time and a fresh bake at the first
// Check.
TEST_F(GridStorageTest, DamagedStoredGridIsRefusedAndBakedAgainOnUse) {
    struct Case {
        const char* name;
        std::function<void(Json& node)> damage;
    };
    // The whole node has 12 * 8 = 96 cells. The first two cases leave 95 and 97; an x extent of
    // 1.625 makes the bounds 3.25 long, so 13 rows and 104 cells; a step of 0.2 asks for about 15
    // by 10. In each of these the list no longer fits the bounds and step stored beside it.
    const Case cases[] = {
        {"one cell short",
         [](Json& node) { node["TileNodes"].erase(node["TileNodes"].size() - 1); }},
        {"one cell over", [](Json& node) { node["TileNodes"].push_back(node["TileNodes"][0]); }},
        {"no cell list", [](Json& node) { node.erase("TileNodes"); }},
        {"bounds grown by a row", [](Json& node) { node["Bounds"]["extents"][0] = 1.625f; }},
        {"step changed", [](Json& node) { node["Step"] = 0.2f; }},
        {"no step", [](Json& node) { node.erase("Step"); }},
    };
    for (const Case& c : cases) {
        Json damaged = fields;
        // Only the stored node is damaged; the baker's own bounds and step fields stay whole, and
        // the later bake relies on them.
        c.damage(damaged["_serializableNode"]);
        engine::Runtime restoredRuntime;
        test_support::LogCapture errors;
        TileSurfaceBaker* restored = LoadScene(restoredRuntime, damaged);
        ASSERT_NE(restored, nullptr) << c.name;
        EXPECT_FALSE(restored->HasGrid()) << c.name;
        ASSERT_EQ(errors.ErrorMessages().size(), 1u) << c.name;
        // A search with rfind from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(errors.ErrorMessages()[0].rfind("Stored grid of Floor refused: ", 0), 0u)
            << c.name;
        // Emptied so that the exact list compared below holds only what Check logs.
        errors.Clear();
        // With no colliders in this scene the run-time bake finds no surface.
        TileGrid* grid = restored->Check(kAllButProbe);
        // Twelve rows come out even where the stored bounds were grown to 13, so the new grid is
        // built from the baker's own settings and not from the refused node.
        ASSERT_NE(grid, nullptr) << c.name;
        EXPECT_EQ(grid->Rows(), 12) << c.name;
        EXPECT_EQ(grid->Area(), 0.0f) << c.name;
        EXPECT_EQ(errors.ErrorMessages(),
                  std::vector<std::string>{"Not prebaked grid found on Floor"})
            << c.name;
    }
}

// The fixture's fields with the cells packed, as the build stores them.
Json Packed(const Json& fields) {
    // Works on a copy, so the fixture's fields keep their plain list for the comparison at the end
    // of the packed test.
    Json packed = fields;
    Json& node = packed["_serializableNode"];
    std::vector<TileSerializableNode> cells;
    for (const Json& cell : node["TileNodes"]) {
        // JSON numbers may be held as doubles; a float widened to a double and narrowed again is
        // the same float, so no bits are lost here.
        cells.push_back({{cell["Center"][0].get<float>(), cell["Center"][1].get<float>(),
                          cell["Center"][2].get<float>()},
                         cell["Valid"].get<bool>()});
    }
    // The list is taken out so that a grid restored from these fields can come only from the
    // packed text.
    node.erase("TileNodes");
    node["PackedTileNodes"] = TilePackedCells::Pack(cells, 12, 8);
    return packed;
}

// The order of calls matters: HasGrid and WriteFields leave the cells packed, while GetGrid
// unpacks them for good and changes what WriteFields gives afterwards.
TEST_F(GridStorageTest, PackedGridIsCheckedOnLoadAndUnpackedOnFirstUseCellForCell) {
    const Json packed = Packed(fields);
    engine::Runtime restoredRuntime;
    test_support::LogCapture errors;
    TileSurfaceBaker* restored = LoadScene(restoredRuntime, packed);
    ASSERT_NE(restored, nullptr);
    ASSERT_TRUE(restored->HasGrid());
    // Still packed: written back as it was read.
    const Json stored = restored->WriteFields()["_serializableNode"];
    EXPECT_EQ(stored["PackedTileNodes"], packed["_serializableNode"]["PackedTileNodes"]);
    EXPECT_FALSE(stored.contains("TileNodes"));

    // This is the call that unpacks, so the packed text had to be compared before it. The errors
    // are read after it and cover both the load and the unpacking.
    const TileGrid& grid = *restored->GetGrid();
    EXPECT_TRUE(errors.ErrorMessages().empty());
    const TileGrid& baked = *baker->GetGrid();
    EXPECT_EQ(grid.Rows(), baked.Rows());
    EXPECT_EQ(grid.Cols(), baked.Cols());
    EXPECT_EQ(CellBits(grid), CellBits(baked));
    for (const game::TileCell& cell : grid.Cells()) {
        EXPECT_EQ(cell.Blocked, !cell.Valid);
    }
    EXPECT_EQ(grid.Chunks().size(), baked.Chunks().size());
    // Once unpacked, the grid is stored as a list again, the same grid.
    EXPECT_EQ(restored->WriteFields(), fields);
}

// Builds a valid packed text by hand, breaks one thing in it per case, and expects the refusal to
// name that very fault. A first block shows that the unbroken text is accepted.
TEST_F(GridStorageTest, DamagedPackedGridIsRefusedAndBakedAgainOnUse) {
    // A packed text of 12 x 8 cells built here word by word, then damaged.
    const auto text = [](const std::function<void(Bytes&)>& damage) {
        // The text starts with a version byte and the row and column counts, then come four
        // streams: x, y, z and the flags. Each stream opens with a kind byte: 0 for a run count
        // followed by pairs of length and value, 1 for one value per row, 2 for one value per
        // column.
        Bytes bytes{1};
        PutWord(bytes, 12);
        PutWord(bytes, 8);
        bytes.push_back(1);  // x per row.
        for (int r = 0; r < 12; ++r) {
            // Row centres run from -1.375 to 1.375, half a step inside the bounds' ends at -1.5
            // and 1.5.
            PutWord(bytes, std::bit_cast<std::uint32_t>(0.25f * static_cast<float>(r) - 1.375f));
        }
        bytes.push_back(0);  // y as one run.
        PutWord(bytes, 1);
        // One run of 96 cells covers the whole grid with the single height 0.
        PutWord(bytes, 96);
        PutWord(bytes, std::bit_cast<std::uint32_t>(0.0f));
        bytes.push_back(2);  // z per column.
        for (int c = 0; c < 8; ++c) {
            PutWord(bytes, std::bit_cast<std::uint32_t>(0.25f * static_cast<float>(c) - 0.875f));
        }
        bytes.push_back(0);  // The flags in two runs.
        PutWord(bytes, 2);
        // 90 valid cells and then 6 that are not; 90 = 11 * 8 + 2, so with cells stored row by row
        // the last six are columns 2 to 7 of row 11.
        PutWord(bytes, 90);
        PutWord(bytes, 1);
        PutWord(bytes, 6);
        PutWord(bytes, 0);
        // An empty function means no damage, which is what text({}) asks for.
        if (damage) {
            damage(bytes);
        }
        return engine::crypto::Base64Encode(bytes);
    };
    // The offsets of the words above.
    constexpr std::size_t kXKind = 9;
    // The first kind byte sits at 9, after 1 version byte and two words. Skipping it, 12 x words
    // and the kind byte of y gives 9 + 1 + 48 + 1 = 59 for the y run count. Its length is at 63
    // and its value at 67, and the flags' run count is at 67 + 4 + 1 + 32 + 1 = 105.
    constexpr std::size_t kYRuns = kXKind + 1 + 12 * 4 + 1;
    constexpr std::size_t kYValue = kYRuns + 8;
    constexpr std::size_t kFlagRuns = kYValue + 4 + 1 + 8 * 4 + 1;
    const auto setWord = [](std::size_t at, std::uint32_t word) {
        // The position and word are captured by value, because the returned function runs after
        // setWord has ended. It overwrites four bytes in place, so the length and all later
        // offsets stay as they were.
        return [at, word](Bytes& bytes) {
            Bytes put;
            PutWord(put, word);
            std::copy(put.begin(), put.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        };
    };
    struct Case {
        const char* name;
        std::function<void(Json& scene)> damage;
        const char* reason;  // Part of the logged refusal.
    };
    const auto packedAs = [&](std::function<void(Bytes&)> damage) {
        // The damage is copied since the parameter is gone when a case runs; text lives as long as
        // the test and can be held by reference.
        return [&text, damage](Json& scene) {
            scene["_serializableNode"]["PackedTileNodes"] = text(damage);
        };
    };
    // The run cases change one length: the first flag run set to 0 is empty, set to 89 it gives 89
    // + 6 = 95 cells, and the y run set to 97 goes one past the 96. The not finite cases change
    // the one y value that all cells share.
    const Case cases[] = {
        {"not Base64",
         [](Json& scene) { scene["_serializableNode"]["PackedTileNodes"] = "not*base64"; },
         "not Base64"},
        {"cut short",
         [&](Json& scene) {
             // Eight characters are two whole Base64 groups, so the rest still decodes: 120 of the
             // 125 bytes remain and the data ends inside the last run's length. The refusal
             // therefore comes from the stream reader and not from the Base64 decoder.
             const std::string whole = text({});
             scene["_serializableNode"]["PackedTileNodes"] = whole.substr(0, whole.size() - 8);
         },
         "cut short"},
        {"a byte left over", packedAs([](Bytes& bytes) { bytes.push_back(0); }), "left over"},
        {"another version", packedAs([](Bytes& bytes) { bytes[0] = 2; }), "not of version 1"},
        {"whole, but a row more than the bounds hold",
         [](Json& scene) {
             // The text is well formed in itself, so only the comparison with the node's bounds
             // and step can refuse it.
             scene["_serializableNode"]["PackedTileNodes"] = TilePackedCells::Pack(
                 std::vector<TileSerializableNode>(13 * 8, {{0, 0, 0}, true}), 13, 8);
         },
         "13 x 8 packed cells for 12 rows x 8 columns"},
        {"an unknown stream kind", packedAs([](Bytes& bytes) { bytes[kXKind] = 3; }),
         "no known kind"},
        {"a run of no cells", packedAs(setWord(kFlagRuns + 4, 0)), "an empty run"},
        {"runs a cell short", packedAs(setWord(kFlagRuns + 4, 89)), "covers 95 cells of 96"},
        {"runs a cell over", packedAs(setWord(kYRuns + 4, 97)), "covers 97 cells of 96"},
        {"a run count past the end", packedAs(setWord(kYRuns, 0x7fffffffu)), "cut short"},
        {"a flag of 2", packedAs(setWord(kFlagRuns + 8, 2)), "a flag other than 0 or 1"},
        {"a centre not a number",
         packedAs(setWord(kYValue,
                          std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN()))),
         "a centre not finite"},
        {"no step, and no cells",
         [](Json& scene) {
             // A missing step reads as 0. The empty 0 by 0 text is valid packing, so the step is
             // what gets refused.
             scene["_serializableNode"].erase("Step");
             scene["_serializableNode"]["PackedTileNodes"] = TilePackedCells::Pack({}, 0, 0);
         },
         "its step is 0"},
        {"a centre at infinity",
         packedAs(setWord(kYValue,
                          std::bit_cast<std::uint32_t>(std::numeric_limits<float>::infinity()))),
         "a centre not finite"},
    };

    // Undamaged, the text built here is taken.
    {
        // Without this control the cases below could all be refused for a mistake in the
        // hand-built layout.
        Json whole = Packed(fields);
        whole["_serializableNode"]["PackedTileNodes"] = text({});
        engine::Runtime restoredRuntime;
        test_support::LogCapture errors;
        TileSurfaceBaker* restored = LoadScene(restoredRuntime, whole);
        ASSERT_NE(restored, nullptr);
        ASSERT_TRUE(restored->HasGrid());
        // 90 valid cells of 0.0625 each make 5.625; the six cells flagged 0 add nothing.
        EXPECT_EQ(restored->GetGrid()->Area(), 90 * 0.25f * 0.25f);
        EXPECT_TRUE(errors.ErrorMessages().empty());
    }
    for (const Case& c : cases) {
        Json damaged = Packed(fields);
        damaged["_serializableNode"]["PackedTileNodes"] = text({});
        c.damage(damaged);
        engine::Runtime restoredRuntime;
        test_support::LogCapture errors;
        TileSurfaceBaker* restored = LoadScene(restoredRuntime, damaged);
        ASSERT_NE(restored, nullptr) << c.name;
        EXPECT_FALSE(restored->HasGrid()) << c.name;
        // One error and no more: the load stops at the first fault and does not report it again.
        ASSERT_EQ(errors.ErrorMessages().size(), 1u) << c.name;
        EXPECT_EQ(errors.ErrorMessages()[0].rfind("Stored grid of Floor refused: ", 0), 0u)
            << c.name << ": " << errors.ErrorMessages()[0];
        // Matching the reason ties each refusal to its own damage, so a case cannot pass because
        // some other check caught it.
        EXPECT_NE(errors.ErrorMessages()[0].find(c.reason), std::string::npos)
            << c.name << ": " << errors.ErrorMessages()[0];
        errors.Clear();
        // With no colliders in this scene the run-time bake finds no surface.
        TileGrid* grid = restored->Check(kAllButProbe);
        ASSERT_NE(grid, nullptr) << c.name;
        EXPECT_EQ(grid->Area(), 0.0f) << c.name;
        EXPECT_EQ(errors.ErrorMessages(),
                  std::vector<std::string>{"Not prebaked grid found on Floor"})
            << c.name;
    }
}

// A missing node is a normal state and not damage: nothing is logged on load, and writing the
// fields does not invent an empty node.
TEST_F(GridStorageTest, SceneWithoutAStoredGridHasNone) {
    Json unbaked = fields;
    unbaked.erase("_serializableNode");
    engine::Runtime restoredRuntime;
    test_support::LogCapture errors;
    TileSurfaceBaker* restored = LoadScene(restoredRuntime, unbaked);
    ASSERT_NE(restored, nullptr);
    EXPECT_FALSE(restored->HasGrid());
    EXPECT_FALSE(restored->SerializableNode().has_value());
    EXPECT_TRUE(errors.ErrorMessages().empty());
    EXPECT_FALSE(restored->WriteFields().contains("_serializableNode"));
}

// Compares cells by their bits after packing and reading, over shapes that suit the per row, per
// column and run streams and shapes that suit none of them.
TEST(PackedTileCells, GiveBackEveryCellToTheBit) {
    struct Case {
        const char* name;
        int rows;
        int cols;
        std::function<TileSerializableNode(int row, int col)> cell;
    };
    const Case cases[] = {
        {"a baked floor's lattice", 40, 30,
         [](int r, int c) {
             return TileSerializableNode{
                 {0.1f * static_cast<float>(r) - 3.05f, 0.0f, 0.1f * static_cast<float>(c) + 0.05f},
                 (r + c) % 7 != 0};
         }},
        {"every word its own", 9, 11,
         [](int r, int c) {
             // f is different in every cell, and so are x, y and z, so no stream can save space by
             // repeating a value. At f = 0 the y value is -0.0.
             const float f = static_cast<float>(r * 11 + c);
             return TileSerializableNode{{f * 1.37f, -f / 3.0f, std::sqrt(f + 0.5f)}, c % 2 == 0};
         }},
        {"signed zeros, subnormals and extremes", 3, 4,
         [](int r, int c) {
             // 0.0 and -0.0 lie side by side, so a packer that joined runs by float comparison
             // would merge them and lose the sign.
             const float values[] = {0.0f, -0.0f, std::numeric_limits<float>::denorm_min(),
                                     -std::numeric_limits<float>::max()};
             return TileSerializableNode{{values[c], values[(c + r) % 4], values[3 - c]}, r == 1};
         }},
        {"one row", 1, 17,
         [](int, int c) {
             // Integer division makes y change every fourth column, giving runs of four and a last
             // run of one cell at column 16.
             return TileSerializableNode{{1.0f, static_cast<float>(c / 4), 2.0f}, c > 5};
         }},
        {"one column", 17, 1,
         [](int r, int) {
             // The y and z values are constant while x cycles through 0, 1, 2 down the single
             // column.
             return TileSerializableNode{{static_cast<float>(r % 3), 1.0f, 2.0f}, true};
         }},
        {"no columns", 12, 0, [](int, int) { return TileSerializableNode{}; }},
        {"no cells at all", 0, 0, [](int, int) { return TileSerializableNode{}; }},
    };
    for (const Case& c : cases) {
        std::vector<TileSerializableNode> cells;
        for (int r = 0; r < c.rows; ++r) {
            for (int k = 0; k < c.cols; ++k) {
                // Cells are pushed row by row, the order in which Pack takes them.
                cells.push_back(c.cell(r, k));
            }
        }
        const std::string text = TilePackedCells::Pack(cells, c.rows, c.cols);
        std::string error;
        const std::optional<TilePackedCells> packed = TilePackedCells::Read(text, error);
        ASSERT_TRUE(packed.has_value()) << c.name << ": " << error;
        // The counts are compared as well as the cells, since a grid of 12 rows and no columns has
        // no cells that could show its shape.
        EXPECT_EQ(packed->rows, c.rows) << c.name;
        EXPECT_EQ(packed->cols, c.cols) << c.name;
        EXPECT_EQ(CellBits(packed->Cells()), CellBits(cells)) << c.name;
    }

    // A lattice of rows and columns on one flat face packs to a few words per row and column.
    std::vector<TileSerializableNode> lattice;
    for (int r = 0; r < 200; ++r) {
        for (int k = 0; k < 100; ++k) {
            // The flags leave a hole of 40 rows by 20 columns, which splits the 20000 cells into
            // 81 runs.
            lattice.push_back({{0.25f * static_cast<float>(r), 0.0f, 0.25f * static_cast<float>(k)},
                               k < 40 || k >= 60 || r < 80 || r >= 120});
        }
    }
    // In the layout spelled out above, 200 x words, 100 z words, one y run and 81 flag runs come
    // to about 1900 bytes, or some 2500 Base64 characters. The centres stored one by one would
    // take 240000 bytes, so the limit fails if a stream falls back to a word per cell.
    EXPECT_LT(TilePackedCells::Pack(lattice, 200, 100).size(), 6000u);
}
}  // namespace
