// A retained picture: 24-bit pixels held as 0x00BBGGRR, row by row.
#pragma once

#include <cstdint>
#include <vector>

namespace vuro {

using Colour = std::uint32_t;  // 0x00BBGGRR: red in the low byte, blue in the third

constexpr Colour rgb(int r, int g, int b) {
    return static_cast<Colour>(r) | static_cast<Colour>(g) << 8 | static_cast<Colour>(b) << 16;
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;  // width * height, black when created
    // Grows with every change, so a window can tell whether it shows the latest picture.
    std::uint64_t revision = 0;

    Image() = default;
    Image(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0) {}

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Colour at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    Colour& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // The pixels of row `y` from column `x` on.
    const Colour* from(int x, int y) const { return &pixels[static_cast<std::size_t>(y) * width + x]; }
    Colour* from(int x, int y) { return &pixels[static_cast<std::size_t>(y) * width + x]; }
};

}  // namespace vuro
