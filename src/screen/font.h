// The game's fixed-pitch Japanese Gothic, rendered monochrome.
//
// Every character takes a fixed cell whatever the face's own advance: half
// width (one Shift-JIS byte: ASCII and half-width katakana) or full width.
// The 9-point texts come from a hand-tuned 12-dot bitmap font made for
// exactly these 6 × 12 and 12 × 12 cells, with a bold face of its own; the
// 18- and 21-point texts, and any character the bitmap font lacks, come from
// outlines. Whatever the source, a glyph's ink stays inside its cell.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vuro {

// One character's stroke pixels, placed relative to the top-left corner of its cell.
struct Glyph {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> ink;  // width * height, 1 where a stroke pixel is set
};

// Cell metrics at a font size in points (9, 18 or 21).
int cell_height(int points);
int half_cell_width(int points);
bool is_half_width(char32_t ch);
// The width of the cell that `ch` takes at `points`.
int cell_width(char32_t ch, int points);
// Decodes one UTF-8 character at `pos` and advances `pos`.
char32_t next_char(std::string_view text, std::size_t& pos);
// Width of a text in pixels: the sum of its cells.
int text_width(std::string_view text, int points);

// The characters the bitmap font draws in place of others it lacks: the
// full-width tilde "～" is drawn as the JIS wave dash "〜".
char32_t bitmap_stand_in(char32_t ch);

class FontCache {
public:
    // Opens the outline face (IPAGothic, found through fontconfig) and the
    // 12-dot bitmap faces (Shinonome, found in fontconfig's font folders);
    // throws StartupFailure naming the package to install.
    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    const Glyph& glyph(char32_t ch, int points, bool bold) const;
    // Whether the 9-point glyph of `ch` comes from the bitmap font (false:
    // from the outlines, for a character the bitmap font lacks).
    bool from_bitmap_font(char32_t ch, bool bold) const;

private:
    struct Faces;
    Glyph render(char32_t ch, int points, bool bold) const;
    std::unique_ptr<Faces> faces_;
    mutable std::unordered_map<std::uint64_t, Glyph> cache_;
};

}  // namespace vuro
