/*
 * Looks glyphs up in a sorted table by binary search and unpacks their bits into the ink of a full
 * cell.
 */
#include "assets/glyph_table_font.h"

#include <algorithm>
#include <tuple>

namespace vuro {

GlyphTableFont::GlyphTableFont(std::span<const GlyphTableEntry> entries, const std::uint8_t* bits)
    : entries_(entries), bits_(bits) {}

Glyph GlyphTableFont::draw(char32_t ch, int points, bool bold) const {
    // The key compares character, then size, then boldness, which is the order the table must be
    // sorted in for lower_bound to work.
    const auto key = [](const GlyphTableEntry& e) { return std::tuple(e.ch, e.points, e.bold); };
    const GlyphTableEntry wanted{ch, static_cast<std::uint8_t>(points), static_cast<std::uint8_t>(bold), 0};
    const auto found = std::lower_bound(entries_.begin(), entries_.end(), wanted,
                                        [&](const auto& a, const auto& b) { return key(a) < key(b); });
    // Every glyph is a full cell at (0, 0), so a character the table lacks still comes back as a
    // blank cell of the right size.
    Glyph glyph{0, 0, cell_width(ch, points), cell_height(points), {}};
    glyph.ink.assign(static_cast<std::size_t>(glyph.width) * glyph.height, 0);
    if (found == entries_.end() || key(*found) != key(wanted)) return glyph;
    const std::uint8_t* bits = bits_ + found->offset;
    // Pixel i lies in byte i / 8, at bit 7 - i % 8: pixel 10 is byte 1, bit 5 (0x20).
    for (std::size_t i = 0; i < glyph.ink.size(); ++i) glyph.ink[i] = (bits[i / 8] >> (7 - i % 8)) & 1;
    return glyph;
}

}  // namespace vuro
