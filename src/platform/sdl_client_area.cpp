/*
 * Paints the window's client area around the game screen: a grey background, a sunken frame of two
 * rings, and the screen's pixels set 2 pixels inside the frame's corner. changed_part compares the
 * screen with what the client already shows, so that copy_screen_part need copy only the rectangle
 * that differs.
 */
#include "platform/sdl_client_area.h"

#include <algorithm>

namespace vuro {

namespace {

constexpr Colour window_grey = rgb(212, 208, 200);
constexpr Colour shadow = rgb(128, 128, 128);
constexpr Colour dark_shadow = rgb(64, 64, 64);
constexpr Colour highlight = rgb(255, 255, 255);

// Nothing is clipped here, so the rectangle must lie inside the image.
void fill(Image& image, int x, int y, int width, int height, Colour colour) {
    for (int row = y; row < y + height; ++row) {
        std::fill_n(image.from(x, row), width, colour);
    }
}

// One ring of a 3D edge, drawn as Windows draws it: the bottom and right
// lines run the full length, so they own the two far corners.
void edge_ring(Image& image, int x, int y, int width, int height, Colour top_left, Colour bottom_right) {
    fill(image, x, y, width, 1, top_left);
    fill(image, x, y, 1, height, top_left);
    fill(image, x, y + height - 1, width, 1, bottom_right);
    fill(image, x + width - 1, y, 1, height, bottom_right);
}

}  // namespace

void paint_client_area(const Image& screen, int screen_left, Image& client) {
    std::ranges::fill(client.pixels, window_grey);
    // The frame takes 2 pixels on each side, so it is 4 wider and taller than the screen; a
    // 320-wide screen gets a 324-wide outer ring.
    const int width = screen.width + 4;
    const int height = screen.height + 4;
    // The outer ring is grey at the top and left and white at the bottom and right. The inner ring
    // is darker at the top and left and blends into the background at the far edges.
    edge_ring(client, screen_left, screen_top, width, height, shadow, highlight);
    edge_ring(client, screen_left + 1, screen_top + 1, width - 2, height - 2, dark_shadow, window_grey);
    copy_screen_part(screen, screen_left, client, {0, 0, screen.width, screen.height});
}

void copy_screen_part(const Image& screen, int screen_left, Image& client, SDL_Rect part) {
    const SDL_Rect to = in_client(part, screen_left);
    for (int row = 0; row < part.h; ++row) {
        std::copy_n(screen.from(part.x, part.y + row), part.w, client.from(to.x, to.y + row));
    }
}

// The frame starts at screen_left and screen_top, and the screen starts 2 pixels inside it: part x
// 0 with screen_left 8 lands at x 10.
SDL_Rect in_client(SDL_Rect part, int screen_left) {
    return {screen_left + 2 + part.x, screen_top + 2 + part.y, part.w, part.h};
}

SDL_Rect changed_part(const Image& screen, int screen_left, const Image& client) {
    // These start past every pixel, so an unchanged screen never moves them; top < bottom then
    // fails and an empty rectangle is returned.
    int left = screen.width;
    int right = 0;
    int top = screen.height;
    int bottom = 0;
    const SDL_Rect shown = in_client({0, 0, screen.width, screen.height}, screen_left);
    for (int y = 0; y < screen.height; ++y) {
        const Colour* row = screen.from(0, y);
        const Colour* was = client.from(shown.x, shown.y + y);
        // Whole rows first: most are as they were, and that test is a memcmp.
        if (std::equal(row, row + screen.width, was)) {
            continue;
        }
        int first = 0;
        // The row is known to differ, so both scans stop inside it.
        while (row[first] == was[first]) {
            ++first;
        }
        int end = screen.width;
        // end is one past the last pixel that differs, so right - left is a width.
        while (row[end - 1] == was[end - 1]) {
            --end;
        }
        left = std::min(left, first);
        right = std::max(right, end);
        top = std::min(top, y);
        // Rows are visited top down, so the last changed row sets the bottom.
        bottom = y + 1;
    }
    return top < bottom ? SDL_Rect{left, top, right - left, bottom - top} : SDL_Rect{};
}

}  // namespace vuro
