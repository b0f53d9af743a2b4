// The game's 16-colour palette, used by number as palette colour n.
#pragma once

#include <array>
#include <cstddef>

#include "screen/image.h"

namespace vuro {

constexpr Colour palette(int n) {
    constexpr std::array<Colour, 16> kPalette = {
        rgb(0, 0, 0),       rgb(0, 0, 128),   rgb(0, 128, 0),   rgb(0, 128, 128),
        rgb(128, 0, 0),     rgb(128, 0, 128), rgb(128, 128, 0), rgb(192, 192, 192),
        rgb(128, 128, 128), rgb(0, 0, 255),   rgb(0, 255, 0),   rgb(0, 255, 255),
        rgb(255, 0, 0),     rgb(255, 0, 255), rgb(255, 255, 0), rgb(255, 255, 255)};
    return kPalette[static_cast<std::size_t>(n)];
}

}  // namespace vuro
