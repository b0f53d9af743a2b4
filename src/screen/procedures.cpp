// The game's own drawing procedures, built on the surface operations.
#include "screen/procedures.h"

#include <cmath>

#include "screen/palette.h"

namespace vuro {

namespace {

// The home computer's coordinates were whole numbers: round halves to even.
int whole(float value) {
    return static_cast<int>(std::lrint(value));
}

}  // namespace

// Copies pixel by pixel, rows from Sy toward Ey and in each row from Sx toward
// Ex, so a copy one pixel ahead of its source smears the first pixel along:
// the loading screen, the ground tiles and the title rely on that.
void msxcopy(float Sx, float Sy, float Ex, float Ey, Surface& Ob1, float Ox, float Oy) {
    const int ny = whole(Ey - Sy), row_step = Sy > Ey ? -1 : 1;
    const int nx = whole(Ex - Sx), column_step = Sx > Ex ? -1 : 1;
    // The copies land between where the first pixel and the last one go.
    const int last_x = whole(Ox + static_cast<float>(nx)), last_y = whole(Oy + static_cast<float>(ny));
    Image& image = Ob1.pixels_for_copy(area_between(whole(Ox), whole(Oy), last_x, last_y));
    for (int dy = 0; row_step > 0 ? dy <= ny : dy >= ny; dy += row_step) {
        const int from_y = whole(Sy + static_cast<float>(dy)), to_y = whole(Oy + static_cast<float>(dy));
        for (int dx = 0; column_step > 0 ? dx <= nx : dx >= nx; dx += column_step) {
            const int from_x = whole(Sx + static_cast<float>(dx)), to_x = whole(Ox + static_cast<float>(dx));
            if (image.contains(from_x, from_y) && image.contains(to_x, to_y))
                image.at(to_x, to_y) = image.at(from_x, from_y);
        }
    }
}

void lprint(Surface& screen, std::int16_t Ix, std::int16_t Iy, std::string_view Lpl) {
    screen.CurrentX = Ix;
    screen.CurrentY = Iy;
    screen.Print(Lpl);
}

// A raised grey panel: white top and left edges, dark grey right and bottom.
void panel(Surface& screen, std::int16_t Ix, std::int16_t Iy, std::int16_t Sx, std::int16_t Sy) {
    screen.Line(Ix, Iy, Sx, Sy, palette(15), LineShape::box);
    screen.Line(Ix + Sx, Iy, 0, Sy, palette(8));
    screen.LineStep(-Sx, 0, palette(8));
    screen.Line(Ix + 1, Iy + 1, Sx - 2, Sy - 2, palette(7), LineShape::box_fill);
}

}  // namespace vuro
