// The placement grids the build stores in the levels: every baker of every shipped level has one,
// and it is, to the bit, the grid a bake of the loaded level gives.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "house/grid/TileGrid.h"
#include "house/grid/TileSurfaceBaker.h"
#include "house_house/HouseLevelFixture.h"
#include "support/LogCapture.h"

namespace game::test {
namespace {

std::string Bits(const engine::Vector3& v) {
    return std::to_string(std::bit_cast<std::uint32_t>(v.x)) + "," +
           std::to_string(std::bit_cast<std::uint32_t>(v.y)) + "," +
           std::to_string(std::bit_cast<std::uint32_t>(v.z));
}

// A grid to the bit: its size, step, axes, bounds and every cell's centre and flag.
std::vector<std::string> Describe(const TileGrid& grid) {
    std::vector<std::string> lines{
        std::to_string(grid.Rows()) + "x" + std::to_string(grid.Cols()) + " step " +
            std::to_string(std::bit_cast<std::uint32_t>(grid.Step())),
        "axes " + Bits(grid.XAxis()) + " " + Bits(grid.YAxis()) + " " + Bits(grid.ZAxis()),
        "bounds " + Bits(grid.Bounds().center) + " " + Bits(grid.Bounds().extents)};
    for (const TileCell& cell : grid.Cells()) {
        lines.push_back(std::string(cell.Valid ? "+" : "-") + (cell.Blocked ? "#" : ".") +
                        Bits(cell.Center));
    }
    return lines;
}

// The baker entries of a scene file: how many, and how many store packed cells.
struct StoredEntries {
    int bakers = 0;
    int packed = 0;
};
void CountEntries(const engine::Json& node, StoredEntries& entries) {
    for (const engine::Json& component : node.value("components", engine::Json::array())) {
        if (component.value("type", std::string()) == "TileSurfaceBaker") {
            ++entries.bakers;
            const engine::Json fields = component.value("fields", engine::Json::object());
            const engine::Json stored = fields.value("_serializableNode", engine::Json::object());
            entries.packed += stored.contains("PackedTileNodes") ? 1 : 0;
        }
    }
    for (const engine::Json& child : node.value("children", engine::Json::array())) {
        CountEntries(child, entries);
    }
}

class StoredGrids : public ::testing::TestWithParam<std::string> {
protected:
    ::test_support::LogCapture m_log;
    game::testing::TempFolder m_folder;
};

TEST_P(StoredGrids, AreTheGridsABakeOfTheLoadedLevelGivesToTheBit) {
    LevelRun run(m_folder.Path(), GetParam(), {}, LevelRun::Grids::Stored);
    ASSERT_TRUE(run.loaded);

    // The generated level stores a packed grid for each of its bakers.
    std::ifstream file(std::filesystem::path(RENOVATION_GENERATED_DIR) / "scenes" /
                       (run.location->SceneData().SceneName + ".json"));
    const engine::Json scene =
        engine::Json::parse(std::string(std::istreambuf_iterator<char>(file), {}), nullptr, false);
    StoredEntries entries;
    for (const engine::Json& object : scene.value("objects", engine::Json::array())) {
        CountEntries(object, entries);
    }
    const std::vector<TileSurfaceBaker*> bakers =
        run.runtime.FindObjectsOfType<TileSurfaceBaker>(true);
    ASSERT_FALSE(bakers.empty());
    EXPECT_EQ(entries.bakers, static_cast<int>(bakers.size()));
    EXPECT_EQ(entries.packed, entries.bakers);

    for (TileSurfaceBaker* baker : bakers) {
        SCOPED_TRACE(baker->Name());
        ASSERT_TRUE(baker->HasGrid());
        const std::vector<std::string> stored = Describe(*baker->GetGrid());
        baker->Bake();
        ASSERT_TRUE(baker->HasGrid());
        const std::vector<std::string> baked = Describe(*baker->GetGrid());
        ASSERT_EQ(stored.size(), baked.size());
        for (std::size_t i = 0; i < stored.size(); ++i) {
            ASSERT_EQ(stored[i], baked[i]) << "line " << i;
        }
    }
    // Nothing was refused, and no grid had to be baked on first use.
    EXPECT_TRUE(m_log.ErrorMessages().empty())
        << (m_log.ErrorMessages().empty() ? "" : m_log.ErrorMessages()[0]);
}

INSTANTIATE_TEST_SUITE_P(EveryLocation, StoredGrids, ::testing::ValuesIn(ShippedLocationKeys()),
                         [](const auto& location) { return location.param; });

}  // namespace
}  // namespace game::test
