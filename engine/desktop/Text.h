#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <tuple>
#include <vector>

namespace engine::desktop {

// Text shaping and glyph rasterising over the installed system fonts: each character takes the
// first font of the fallback chain that has it (Latin and Cyrillic, Thai, Hangul and CJK), runs
// of one font are shaped together so that scripts with combining marks come out right.
class TextShaper {
public:
    struct Glyph {
        int font = 0;
        unsigned index = 0;
        float x = 0.0f;  // Pen position in pixels from the line's left edge.
        float y = 0.0f;  // Baseline offset in pixels, down from the first baseline.
    };
    struct Line {
        std::size_t first = 0;  // Range of glyphs.
        std::size_t count = 0;
        float width = 0.0f;
    };
    struct Layout {
        std::vector<Glyph> glyphs;
        std::vector<Line> lines;
        int missing = 0;
        float width = 0.0f;
        float lineHeight = 0.0f;
        float ascender = 0.0f;
    };
    struct Bitmap {
        int width = 0;
        int height = 0;
        int left = 0;  // Pixels from the pen to the bitmap's left edge.
        int top = 0;   // Pixels from the baseline up to the bitmap's top edge.
        std::vector<std::uint8_t> pixels;
    };

    TextShaper();
    ~TextShaper();
    TextShaper(const TextShaper&) = delete;
    TextShaper& operator=(const TextShaper&) = delete;

    // The process-wide shaper (fonts are read once).
    static TextShaper& Shared();

    int FontCount() const;
    // Lines broken at explicit newlines and, with maxWidth > 0, at spaces (or between clusters
    // when a word alone is too wide).
    Layout Shape(std::string_view text, int pixelSize, float maxWidth);
    // Cached; an empty bitmap for a glyph with no pixels.
    const Bitmap& Rasterise(int font, unsigned index, int pixelSize);

private:
    struct Fonts;
    std::unique_ptr<Fonts> m_fonts;
    std::map<std::tuple<int, unsigned, int>, Bitmap> m_bitmaps;
};

}  // namespace engine::desktop
