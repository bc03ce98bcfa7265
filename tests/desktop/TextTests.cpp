#include <gtest/gtest.h>

#include "engine/desktop/Desktop.h"

using engine::desktop::ShapeText;

namespace {

TEST(DesktopText, ShapesScriptsOfTheDisplayLanguages) {
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"Latin", "Chargement..."},    {"Polish", "Ładowanie..."}, {"Turkish", "Yükleniyor..."},
        {"Cyrillic", "Загрузка..."},   {"Thai", "กำลังโหลด..."},    {"Hangul", "로딩 중..."},
        {"Japanese", "読み込み中..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shaped = ShapeText(c.text, 32);
        EXPECT_GT(shaped.glyphs, 3);
        EXPECT_EQ(shaped.missingGlyphs, 0);
        EXPECT_GT(shaped.width, 30.0f);
        EXPECT_EQ(shaped.lines, 1);
    }
}

TEST(DesktopText, WrapsAtSpacesThenBetweenClusters) {
    const auto single = ShapeText("paint the walls and tile the floor", 24);
    EXPECT_EQ(single.lines, 1);
    const auto wrapped = ShapeText("paint the walls and tile the floor", 24, 120.0f);
    EXPECT_GE(wrapped.lines, 3);
    EXPECT_LE(wrapped.width, 120.0f);
    EXPECT_EQ(wrapped.glyphs, single.glyphs);
    // No spaces: broken between characters, every line within the width.
    const auto japanese = ShapeText("読み込み中読み込み中読み込み中", 24, 100.0f);
    EXPECT_GE(japanese.lines, 3);
    EXPECT_LE(japanese.width, 100.0f);
    // A single glyph wider than the line still shows, alone on its line.
    EXPECT_EQ(ShapeText("W", 48, 5.0f).lines, 1);
    EXPECT_EQ(ShapeText("first\nsecond", 24).lines, 2);
}

TEST(DesktopText, OddInputShapesWithoutFailing) {
    EXPECT_EQ(ShapeText("", 24).glyphs, 0);
    // A character no installed font has is counted as missing.
    EXPECT_EQ(ShapeText("a\xF3\xBF\xBF\xBD"
                        "b",
                        24)
                  .missingGlyphs,
              1);
    // Malformed and cut-off UTF-8 reads as replacement characters.
    EXPECT_GE(ShapeText("a\xFF\xC3", 24).glyphs, 1);
    // Sizes out of range are clamped.
    EXPECT_EQ(ShapeText("a", 0).glyphs, 1);
    EXPECT_EQ(ShapeText("a", 100000).glyphs, 1);
}

}  // namespace
