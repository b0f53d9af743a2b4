// Glyphs from a table drawn beforehand: the browser edition has neither
// FreeType nor the font files, so the desktop's font draws every character
// the game prints, at each size and boldness, into a table at build time
// (vuro_make_glyph_table) and the web build embeds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "screen/font.h"

namespace vuro {

// One glyph of the table: its ink, a cell of cell_width(ch, points) ×
// cell_height(points), row by row, one bit a pixel, the first pixel in the
// top bit, starting at `offset` of the table's bits.
struct GlyphTableEntry {
    char32_t ch;
    std::uint8_t points;
    std::uint8_t bold;
    std::uint32_t offset;
};

class GlyphTableFont : public Font {
public:
    // `entries` sorted by character, then size, then boldness.
    GlyphTableFont(std::span<const GlyphTableEntry> entries, const std::uint8_t* bits);

protected:
    // A character the table lacks draws as an empty cell.
    Glyph draw(char32_t ch, int points, bool bold) const override;

private:
    std::span<const GlyphTableEntry> entries_;
    const std::uint8_t* bits_;
};

// The table the web build embeds (generated into glyph_table.cpp).
extern const GlyphTableEntry kGlyphTable[];
extern const std::size_t kGlyphTableSize;
extern const std::uint8_t kGlyphBits[];

}  // namespace vuro
