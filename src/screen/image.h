// A retained picture: 24-bit pixels held as 0x00BBGGRR, row by row.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace vuro {

using Colour = std::uint32_t;  // 0x00BBGGRR: red in the low byte, blue in the third

constexpr Colour rgb(int r, int g, int b) {
    return static_cast<Colour>(r) | static_cast<Colour>(g) << 8 | static_cast<Colour>(b) << 16;
}

// A w x h block of pixels from (x, y); no pixel at all when w or h is not positive.
struct Area {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    constexpr bool empty() const { return w <= 0 || h <= 0; }
    constexpr int right() const { return x + w; }   // the first column past it
    constexpr int bottom() const { return y + h; }  // the first row below it
    bool operator==(const Area&) const = default;
};

// The pixels from one corner to the other, both included, in either order.
constexpr Area area_between(int x0, int y0, int x1, int y1) {
    const int left = std::min(x0, x1), top = std::min(y0, y1);
    return {left, top, std::max(x0, x1) - left + 1, std::max(y0, y1) - top + 1};
}

// The pixels both hold.
constexpr Area intersection(Area a, Area b) {
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(a.right(), b.right()), bottom = std::min(a.bottom(), b.bottom());
    return right > left && bottom > top ? Area{left, top, right - left, bottom - top} : Area{};
}

// The smallest area holding both.
constexpr Area hull(Area a, Area b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    return {left, top, std::max(a.right(), b.right()) - left, std::max(a.bottom(), b.bottom()) - top};
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;  // width * height, black when created
    // The pixels that drawing may have changed since the window last took
    // them (take_touched): a refresh sends the window these alone, and while
    // the area is empty the window shows the picture as it is. Taking
    // them is the window's bookkeeping, not a change of the picture, so a
    // window that holds the image as const takes them too.
    mutable Area touched;

    Image() = default;
    Image(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0) {}

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Colour at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    Colour& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // The pixels of row `y` from column `x` on.
    const Colour* from(int x, int y) const { return &pixels[static_cast<std::size_t>(y) * width + x]; }
    Colour* from(int x, int y) { return &pixels[static_cast<std::size_t>(y) * width + x]; }

    // Widens the touched area to hold the part of `area` inside the picture.
    void touch(Area area) { touched = hull(touched, intersection(area, {0, 0, width, height})); }
    void touch_all() { touched = {0, 0, width, height}; }
    // The touched area, which starts afresh: empty when nothing was drawn.
    Area take_touched() const { return std::exchange(touched, Area{}); }
};

}  // namespace vuro
