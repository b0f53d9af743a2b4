// The game's fixed-pitch Japanese Gothic, rendered monochrome.
//
// Every character takes a fixed cell whatever the face's own advance: half
// width (one Shift-JIS byte: ASCII and half-width katakana) or full width.
// Where the glyphs come from is the platform's business (on the desktop: a
// 12-dot bitmap font for the 9-point texts, outlines for the rest); whatever
// the source, a glyph's ink stays inside its cell.
#pragma once

#include <cstdint>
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

// The glyphs the game prints with. A glyph source draws each character as
// its face has it; the font puts the ink on exactly the character's cell
// and keeps the result, so every source obeys the same cell rule.
class Font {
public:
    virtual ~Font() = default;

    // The glyph of `ch` on its cell: left and top are 0, width and height
    // the cell's.
    const Glyph& glyph(char32_t ch, int points, bool bold) const;

protected:
    // The glyph as the source draws it; its ink may spill over the cell.
    virtual Glyph draw(char32_t ch, int points, bool bold) const = 0;

private:
    mutable std::unordered_map<std::uint64_t, Glyph> cache_;
};

}  // namespace vuro
