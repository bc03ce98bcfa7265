/*
 * Turns UTF-8 text into positioned glyphs, and glyphs into greyscale bitmaps, with FreeType for
 * the faces and HarfBuzz for the shaping. Shape splits the text at newlines, cuts a paragraph into
 * runs of one font, shapes the runs and then breaks the glyphs into lines. Rasterise takes the
 * font and index of such a glyph and caches its pixels. Both set the pixel size on the same shared
 * faces, so calls on one shaper must not overlap across threads. With no font loaded, Shape
 * returns a layout without lines.
 */
#include "engine/desktop/Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Log.h"
#include "engine/desktop/Desktop.h"

namespace engine::desktop {

namespace {

// The fallback chain, from the Debian font packages.
constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
};

// Decodes one character; malformed bytes read as U+FFFD and advance by one.
char32_t NextCodepoint(std::string_view text, std::size_t& at) {
    // The cast matters where char is signed: a lead byte such as 0xC3 would read as negative and
    // pass the ASCII test below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int extra = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        value = lead & 0x07;
    } else {
        ++at;
        return 0xFFFD;
    }
    // The sequence would run past the end of the text. Advancing by one byte, not by the expected
    // length, lets decoding resume at the very next byte.
    if (at + extra >= text.size()) {
        ++at;
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return 0xFFFD;
        }
        // Each continuation byte adds six bits. For C3 A9 the lead leaves 3, and (3 << 6) | 0x29
        // gives 0xE9, with at moved on by 2.
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    at += extra + 1;
    return value;
}

// Characters that take the font of their neighbours rather than choosing one.
bool IsNeutral(char32_t c) {
    // Spaces and combining marks stay in the current run, so that a mark is shaped together with
    // its base letter and a space does not split a phrase into two runs.
    return c == ' ' || c == 0x00A0 || (c >= 0x0300 && c <= 0x036F) || c == 0x200B;
}

struct ShapedGlyph {
    int font;
    unsigned index;
    float advance;
    float xOffset;
    float yOffset;
    std::size_t cluster;  // Byte offset in the paragraph.
    bool space;
};

}  // namespace

// The three vectors run in parallel: one index, the font number stored in the glyphs, selects a
// face, its HarfBuzz font and the pixel size last set on it.
struct TextShaper::Fonts {
    FT_Library library = nullptr;
    std::vector<FT_Face> faces;
    std::vector<hb_font_t*> hbFonts;
    std::vector<int> sizes;

    void SetSize(int font, int pixelSize) {
        if (sizes[font] == pixelSize) {
            return;
        }
        FT_Set_Pixel_Sizes(faces[font], 0, static_cast<FT_UInt>(pixelSize));
        // HarfBuzz keeps its own copy of the face's scale. Without this call the advances would
        // still be those of the previous size.
        hb_ft_font_changed(hbFonts[font]);
        sizes[font] = pixelSize;
    }
};

TextShaper::TextShaper() : m_fonts(std::make_unique<Fonts>()) {
    if (FT_Init_FreeType(&m_fonts->library) != 0) {
        Log::Error("Text: FreeType could not start");
        m_fonts->library = nullptr;
        return;
    }
    for (const char* file : kFontFiles) {
        FT_Face face = nullptr;
        if (FT_New_Face(m_fonts->library, file, 0, &face) != 0) {
            // A font that is not installed is skipped, so font numbers count the loaded faces and
            // need not match positions in kFontFiles.
            continue;
        }
        m_fonts->faces.push_back(face);
        m_fonts->hbFonts.push_back(hb_ft_font_create_referenced(face));
        m_fonts->sizes.push_back(0);
    }
    if (m_fonts->faces.empty()) {
        Log::Error("Text: no font found; install fonts-dejavu-core and fonts-noto-core");
    }
}

// The faces go before the library that created them. The HarfBuzz fonts hold their own references
// to the faces and are released first.
TextShaper::~TextShaper() {
    for (hb_font_t* font : m_fonts->hbFonts) {
        hb_font_destroy(font);
    }
    for (FT_Face face : m_fonts->faces) {
        FT_Done_Face(face);
    }
    if (m_fonts->library != nullptr) {
        FT_Done_FreeType(m_fonts->library);
    }
}

TextShaper& TextShaper::Shared() {
    static TextShaper shaper;
    return shaper;
}

int TextShaper::FontCount() const {
    return static_cast<int>(m_fonts->faces.size());
}

TextShaper::Layout TextShaper::Shape(std::string_view text, int pixelSize, float maxWidth) {
    Layout layout;
    pixelSize = std::clamp(pixelSize, 1, 512);
    // At 16 pixels the line height is 20 and the ascender is 15.2 rounded up to 16.
    layout.lineHeight = std::ceil(pixelSize * 1.25f);
    layout.ascender = std::ceil(pixelSize * 0.95f);
    if (m_fonts->faces.empty()) {
        return layout;
    }
    const int fontCount = FontCount();
    std::size_t paragraphStart = 0;
    int lineIndex = 0;
    // The comparison includes the end of the text, so empty text gives one empty line and "a\n"
    // gives two.
    while (paragraphStart <= text.size()) {
        std::size_t paragraphEnd = text.find('\n', paragraphStart);
        if (paragraphEnd == std::string_view::npos) {
            paragraphEnd = text.size();
        }
        const std::string_view paragraph =
            text.substr(paragraphStart, paragraphEnd - paragraphStart);

        // Runs of one font.
        std::vector<ShapedGlyph> shaped;
        std::size_t at = 0;
        int runFont = -1;
        std::size_t runStart = 0;
        const auto shapeRun = [&](std::size_t end) {
            if (runFont < 0 || end <= runStart) {
                return;
            }
            m_fonts->SetSize(runFont, pixelSize);
            hb_buffer_t* buffer = hb_buffer_create();
            // HarfBuzz gets the whole paragraph with the run as a range inside it. It can see the
            // neighbouring text as context, and the clusters come back as byte offsets in the
            // paragraph, which the space test below relies on.
            hb_buffer_add_utf8(buffer, paragraph.data(), static_cast<int>(paragraph.size()),
                               static_cast<unsigned>(runStart), static_cast<int>(end - runStart));
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(m_fonts->hbFonts[runFont], buffer, nullptr, 0);
            unsigned count = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
            const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
            for (unsigned i = 0; i < count; ++i) {
                const std::size_t cluster = info[i].cluster;
                // After shaping, the codepoint field holds a glyph index. Positions are in 1/64
                // pixel, so an advance of 640 is 10 pixels.
                shaped.push_back({runFont, info[i].codepoint, position[i].x_advance / 64.0f,
                                  position[i].x_offset / 64.0f, position[i].y_offset / 64.0f,
                                  cluster, paragraph[cluster] == ' '});
            }
            hb_buffer_destroy(buffer);
        };
        while (at < paragraph.size()) {
            const std::size_t start = at;
            const char32_t c = NextCodepoint(paragraph, at);
            int font = -1;
            if (IsNeutral(c) && runFont >= 0) {
                font = runFont;
            } else {
                for (int f = 0; f < fontCount; ++f) {
                    if (FT_Get_Char_Index(m_fonts->faces[f], c) != 0) {
                        font = f;
                        break;
                    }
                }
                if (font < 0) {
                    // Shaped with the run's font, it comes out as glyph 0: counted below.
                    font = runFont >= 0 ? runFont : 0;
                }
            }
            // The character at start belongs to the new font, so the old run ends just before it;
            // at has already moved past it.
            if (font != runFont) {
                shapeRun(start);
                runFont = font;
                runStart = start;
            }
        }
        shapeRun(paragraph.size());
        for (const ShapedGlyph& glyph : shaped) {
            if (glyph.index == 0 && !glyph.space) {
                ++layout.missing;
            }
        }

        // Greedy line breaking.
        std::size_t lineStart = 0;
        // The second condition lets an empty paragraph through once, so that a blank line still
        // takes up a line.
        while (lineStart < shaped.size() || (lineStart == 0 && shaped.empty())) {
            float width = 0.0f;
            std::size_t end = lineStart;
            std::size_t lastBreak = 0;  // Glyph index after a space, 0 for none.
            while (end < shaped.size()) {
                const float next = width + shaped[end].advance;
                // A line takes at least one glyph, however narrow the limit, or the loop would
                // never advance. Spaces may hang past the limit.
                if (maxWidth > 0.0f && next > maxWidth && end > lineStart && !shaped[end].space) {
                    break;
                }
                width = next;
                if (shaped[end].space) {
                    lastBreak = end + 1;
                }
                ++end;
            }
            if (end < shaped.size()) {
                // With a limit of 50 and "aaa bbb" at 10 a glyph, the walk stops at glyph 5.
                // lastBreak is 4, so "bbb" starts the next line.
                if (lastBreak > lineStart) {
                    end = lastBreak;
                } else {
                    // Keep a cluster together.
                    while (end > lineStart + 1 && shaped[end].cluster == shaped[end - 1].cluster) {
                        --end;
                    }
                }
            }
            Line line;
            line.first = layout.glyphs.size();
            float pen = 0.0f;
            float visible = 0.0f;
            for (std::size_t i = lineStart; i < end; ++i) {
                const ShapedGlyph& glyph = shaped[i];
                // HarfBuzz offsets point up while layout y grows downwards, hence the subtraction.
                layout.glyphs.push_back({glyph.font, glyph.index, pen + glyph.xOffset,
                                         lineIndex * layout.lineHeight - glyph.yOffset});
                pen += glyph.advance;
                if (!glyph.space) {
                    // Trailing spaces move the pen but do not count towards the line's width.
                    visible = pen;
                }
            }
            line.count = layout.glyphs.size() - line.first;
            line.width = visible;
            layout.width = std::max(layout.width, visible);
            layout.lines.push_back(line);
            ++lineIndex;
            if (shaped.empty()) {
                break;
            }
            lineStart = end;
        }
        paragraphStart = paragraphEnd + 1;
    }
    return layout;
}

const TextShaper::Bitmap& TextShaper::Rasterise(int font, unsigned index, int pixelSize) {
    const auto key = std::make_tuple(font, index, pixelSize);
    if (const auto found = m_bitmaps.find(key); found != m_bitmaps.end()) {
        return found->second;
    }
    // The entry is made before the checks, so a failed glyph is cached as an empty bitmap and not
    // tried again. References into a std::map stay valid when later glyphs are inserted.
    Bitmap& bitmap = m_bitmaps[key];
    if (font < 0 || font >= FontCount() || index == 0) {
        return bitmap;
    }
    m_fonts->SetSize(font, pixelSize);
    FT_Face face = m_fonts->faces[font];
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) {
        return bitmap;
    }
    const FT_Bitmap& source = face->glyph->bitmap;
    bitmap.width = static_cast<int>(source.width);
    bitmap.height = static_cast<int>(source.rows);
    bitmap.left = face->glyph->bitmap_left;
    bitmap.top = face->glyph->bitmap_top;
    bitmap.pixels.resize(static_cast<std::size_t>(bitmap.width) * bitmap.height);
    for (int y = 0; y < bitmap.height; ++y) {
        // Rows in FreeType's buffer are pitch bytes apart, which can be more than the width, so
        // they are copied one by one into tightly packed pixels.
        const unsigned char* row = source.buffer + static_cast<std::ptrdiff_t>(y) * source.pitch;
        std::copy(row, row + bitmap.width, bitmap.pixels.begin() + y * bitmap.width);
    }
    return bitmap;
}

ShapedText ShapeText(std::string_view text, int pixelSize, float maxWidth) {
    const TextShaper::Layout layout = TextShaper::Shared().Shape(text, pixelSize, maxWidth);
    ShapedText result;
    result.glyphs = static_cast<int>(layout.glyphs.size());
    result.missingGlyphs = layout.missing;
    result.width = layout.width;
    result.lines = static_cast<int>(layout.lines.size());
    return result;
}

}  // namespace engine::desktop
