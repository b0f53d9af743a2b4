#include "hosts/client_area.h"

#include <algorithm>

namespace vuro {

namespace {

constexpr Colour kWindowGrey = rgb(212, 208, 200);
constexpr Colour kShadow = rgb(128, 128, 128);
constexpr Colour kDarkShadow = rgb(64, 64, 64);
constexpr Colour kHighlight = rgb(255, 255, 255);

void fill(Image& image, int x, int y, int width, int height, Colour colour) {
    for (int row = y; row < y + height; ++row) std::fill_n(image.from(x, row), width, colour);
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
    std::fill(client.pixels.begin(), client.pixels.end(), kWindowGrey);  // em++ 3.1.6 has no ranges::fill
    const int width = screen.width + 4;
    const int height = screen.height + 4;
    edge_ring(client, screen_left, kScreenTop, width, height, kShadow, kHighlight);
    edge_ring(client, screen_left + 1, kScreenTop + 1, width - 2, height - 2, kDarkShadow, kWindowGrey);
    copy_screen_part(screen, screen_left, client, {0, 0, screen.width, screen.height});
}

void copy_screen_part(const Image& screen, int screen_left, Image& client, SDL_Rect part) {
    const SDL_Rect to = in_client(part, screen_left);
    for (int row = 0; row < part.h; ++row)
        std::copy_n(screen.from(part.x, part.y + row), part.w, client.from(to.x, to.y + row));
}

SDL_Rect in_client(SDL_Rect part, int screen_left) {
    return {screen_left + 2 + part.x, kScreenTop + 2 + part.y, part.w, part.h};
}

}  // namespace vuro
