// The game's fixed-pitch Japanese Gothic, rendered monochrome.
//
// Every character takes a fixed cell whatever the face's own advance: half
// width (one Shift-JIS byte: ASCII and half-width katakana) or full width.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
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
// Decodes one UTF-8 character at `pos` and advances `pos`.
char32_t next_char(std::string_view text, std::size_t& pos);
// Width of a text in pixels: the sum of its cells.
int text_width(std::string_view text, int points);

class FontCache {
public:
    // Finds the font through fontconfig (IPAGothic first, then any Japanese
    // monospace face); throws StartupFailure naming the package to install.
    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    const Glyph& glyph(char32_t ch, int points, bool bold) const;
    const std::string& file() const { return file_; }

private:
    struct Face;
    std::string file_;
    std::unique_ptr<Face> face_;
    mutable std::unordered_map<std::uint64_t, Glyph> cache_;
};

}  // namespace vuro
