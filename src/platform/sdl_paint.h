// Game pixels into a window's surface, each as a sharp scale x scale block
// of window pixels, written straight in the surface's own pixel format: SDL's
// scaled blit, which changes the format on the way, took milliseconds a frame.
#pragma once

#include <cstdint>
#include <vector>

#include <SDL_surface.h>

#include "platform/sdl_scale.h"
#include "screen/image.h"

namespace vuro {

class ScaledPainter {
public:
    // Paints the `part` of `content` (in its own pixels) into `surface` at
    // `at`, all of it when no part is named; game pixels that would land
    // even partly outside the surface are left out. Returns the surface's
    // rectangle painted, empty when nothing was.
    SDL_Rect paint(const Image& content, Placement at, SDL_Surface& surface);
    SDL_Rect paint(const Image& content, Placement at, SDL_Surface& surface, SDL_Rect part);

private:
    std::vector<std::uint8_t> converted_;  // the part painted, in the surface's format, unscaled
};

}  // namespace vuro
