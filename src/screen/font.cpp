#include "screen/font.h"

#include <algorithm>
#include <utility>

namespace vuro {

int cell_height(int points) {
    return points * 96 / 72;
}
int half_cell_width(int points) {
    return cell_height(points) / 2;
}

bool is_half_width(char32_t ch) {
    return ch < 0x80 || (ch >= 0xFF61 && ch <= 0xFF9F);  // ASCII and half-width katakana
}

int cell_width(char32_t ch, int points) {
    return half_cell_width(points) * (is_half_width(ch) ? 1 : 2);
}

char32_t next_char(std::string_view text, std::size_t& pos) {
    const unsigned char lead = static_cast<unsigned char>(text[pos++]);
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t ch = extra ? lead & (0x3F >> extra) : lead;
    for (int i = 0; i < extra && pos < text.size(); ++i)
        ch = ch << 6 | (static_cast<unsigned char>(text[pos++]) & 0x3F);
    return ch;
}

namespace {

// How far the ink must move along one axis to come back inside a cell of
// `size`, as far as the room on its other side allows.
int shift_inside(int first_ink, int last_ink, int size) {
    if (last_ink >= size) return -std::min(last_ink - size + 1, std::max(first_ink, 0));
    if (first_ink < 0) return std::min(-first_ink, std::max(size - 1 - last_ink, 0));
    return 0;
}

// The glyph on exactly its cell: ink that spills over an edge moves back
// inside while the other side has room, and what still lies outside is cut.
Glyph confined_to_cell(const Glyph& glyph, int cell_w, int cell_h) {
    int first_x = cell_w, last_x = -1, first_y = cell_h, last_y = -1;
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x)
            if (glyph.ink[static_cast<std::size_t>(y) * glyph.width + x]) {
                first_x = std::min(first_x, glyph.left + x);
                last_x = std::max(last_x, glyph.left + x);
                first_y = std::min(first_y, glyph.top + y);
                last_y = std::max(last_y, glyph.top + y);
            }
    Glyph cell{0, 0, cell_w, cell_h, std::vector<std::uint8_t>(static_cast<std::size_t>(cell_w) * cell_h)};
    if (last_x < 0) return cell;
    const int dx = glyph.left + shift_inside(first_x, last_x, cell_w);
    const int dy = glyph.top + shift_inside(first_y, last_y, cell_h);
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x) {
            const int cx = x + dx, cy = y + dy;
            if (cx >= 0 && cx < cell_w && cy >= 0 && cy < cell_h)
                cell.ink[static_cast<std::size_t>(cy) * cell_w + cx] |=
                    glyph.ink[static_cast<std::size_t>(y) * glyph.width + x];
        }
    return cell;
}

}  // namespace

const Glyph& Font::glyph(char32_t ch, int points, bool bold) const {
    const std::uint64_t key = std::uint64_t{ch} | std::uint64_t(points) << 32 | std::uint64_t(bold) << 40;
    if (auto found = cache_.find(key); found != cache_.end()) return found->second;
    Glyph cell = confined_to_cell(draw(ch, points, bold), cell_width(ch, points), cell_height(points));
    return cache_.emplace(key, std::move(cell)).first->second;
}

}  // namespace vuro
