/*
 * Gives the inventory tests a small item catalogue, a log capture, and a short text notation for
 * the contents of a container. Fill turns such a text into items and Describe turns a container
 * back into it, so a test can state a layout before and after an operation as one string.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core_data/DataFixtures.h"
#include "player/inventory/InventoryItem.h"
#include "player/inventory/ItemSlot.h"

namespace game::inventory_test {

// The hand tools the equipment fills, and stacks of several sizes.
inline const char* const kItems = R"({
  "tools": {
    "mop_level_1": {"names": ["mop_level_1", "mop"], "category_icon": "category_tool_icon"},
    "player_pda": {"names": ["player_pda"]},
    "paint_roller_level_1": {"names": ["paint_roller_level_1"]},
    "sale_terminal": {"names": ["sale_terminal"]},
    "putty_knife": {"names": ["putty_knife"]},
    "vacuum_cleaner_level_1": {"names": ["vacuum_cleaner_level_1"]},
    "grass_trimmer": {"names": ["grass_trimmer"]},
    "rake": {"names": ["rake"]}
  },
  "goods": {
    "paint": {"names": ["paint_white", "paint"], "is_stackable": true, "max_in_slot": 10},
    "tile": {"names": ["tile_blue"], "is_stackable": true, "max_in_slot": 4},
    "chair": {"names": ["chair"], "max_in_slot": 1},
    "crate": {"names": ["crate"], "max_in_slot": 5}
  }
})";

class InventoryTest : public ::testing::Test {
protected:
    // The catalogue must be in place before Template or Make is called, since both look items up
    // in the provider. m_log is declared first, so it already captures while the catalogue is
    // built and still does while it is torn down.
    InventoryTest() : m_catalogue(test::Documents{{"Items.json", kItems}}) {}

    static const ItemBase& Template(std::string_view name) {
        return ItemTemplatesProvider::Instance().GetItem(name);
    }
    static InventoryItemPtr Make(std::string_view name, int amount, float condition = 1.0f) {
        return InventoryItemFactory::Instance().CreateItem(Template(name), amount, condition);
    }
    // "paint:7" per slot, "-" for an empty slot.
    static std::string Describe(const ItemSlotsContainer& container) {
        std::string text;
        for (int i = 0; i < container.MaxSlotsAmount(); ++i) {
            // An empty slot yields a null item object, not a null pointer, so it can be asked
            // directly.
            const InventoryItem* item = container.GetItem(i);
            text += i == 0 ? "" : " ";
            text +=
                item->IsNull() ? "-" : item->Item().Name() + ":" + std::to_string(item->Amount());
        }
        return text;
    }
    static void Fill(ItemSlotsContainer& container, const std::string& layout);

    test::LogCapture m_log;

private:
    test::FixtureCatalogue m_catalogue;
};

// Fills slot after slot from "paint:7 - chair:1".
inline void InventoryTest::Fill(ItemSlotsContainer& container, const std::string& layout) {
    std::size_t start = 0;
    int index = 0;
    // For "paint:7 - chair:1", 17 characters long, entries start at 0, 8 and 10, and the next
    // start of 18 ends the loop. The layout must not be empty or hold two spaces in a row: an
    // empty entry would reach std::stoi, which throws.
    while (start <= layout.size()) {
        // The last entry has no space after it; find then returns npos, and the minimum turns that
        // into the end of the text.
        const std::size_t end = std::min(layout.find(' ', start), layout.size());
        const std::string entry = layout.substr(start, end - start);
        // A "-" moves on to the next slot without clearing this one, so what the container already
        // held there stays.
        if (entry != "-") {
            const std::size_t colon = entry.find(':');
            container.SetItemAt(Make(entry.substr(0, colon), std::stoi(entry.substr(colon + 1))),
                                index);
        }
        ++index;
        start = end + 1;
    }
}

}  // namespace game::inventory_test
