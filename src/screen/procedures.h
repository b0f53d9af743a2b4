// The game's own drawing procedures, built on the surface operations.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/surface.h"

namespace vuro {

// Copies the rectangle with corners (Sx, Sy) and (Ex, Ey) of Ob1 pixel by
// pixel to the one whose corner (Ox, Oy) matches (Sx, Sy).
void msxcopy(float Sx, float Sy, float Ex, float Ey, Surface& Ob1, float Ox, float Oy);
// Prints Lpl at (Ix, Iy) of `screen`, ending the line, with the surface's
// colour, size and boldness as they are.
void lprint(Surface& screen, std::int16_t Ix, std::int16_t Iy, std::string_view Lpl);
// A raised grey panel whose outer rectangle covers Ix..Ix + Sx, Iy..Iy + Sy.
void panel(Surface& screen, std::int16_t Ix, std::int16_t Iy, std::int16_t Sx, std::int16_t Sy);

}  // namespace vuro
