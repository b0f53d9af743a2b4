#include "config/scale.h"

#include <algorithm>

namespace vuro {

namespace {

// Halves of odd leftovers go to the right and the bottom.
Placement centred_at(Size content, int scale, Size area) {
    return {scale, (area.width - content.width * scale) / 2, (area.height - content.height * scale) / 2};
}

// `content` at the scale at which `bounds` just fits in `area`, but not below
// 1: the scale is the fraction of the tighter of the two sides, and the
// sides of the size are rounded to the nearest pixel. The tighter side of
// the bounds comes out exact.
Size fitted_size(Size content, Size bounds, Size area) {
    const bool width_is_tighter = static_cast<long long>(area.width) * bounds.height <=
                                  static_cast<long long>(area.height) * bounds.width;
    int numerator = width_is_tighter ? area.width : area.height;
    int denominator = width_is_tighter ? bounds.width : bounds.height;
    if (numerator < denominator) numerator = denominator = 1;
    const auto scaled = [&](int length) {
        return static_cast<int>((static_cast<long long>(length) * numerator + denominator / 2) / denominator);
    };
    return {scaled(content.width), scaled(content.height)};
}

FitPlacement fitted_centred(Size size, Size area) {
    return {size, (area.width - size.width) / 2, (area.height - size.height) / 2};
}

}  // namespace

int whole_scale(Size content, Size area) {
    return std::max(1, std::min(area.width / content.width, area.height / content.height));
}

int window_scale(Size content, Size usable, int pixels_per_point) {
    const Size room{usable.width - decoration_room.width * pixels_per_point,
                    usable.height - decoration_room.height * pixels_per_point};
    return whole_scale(content, room);
}

Placement centred(Size content, Size area) {
    return centred_at(content, whole_scale(content, area), area);
}

Placement full_screen_placement(Size game_screen, Size area) {
    const Size with_shake_room{game_screen.width + 2, game_screen.height};
    return centred_at(game_screen, whole_scale(with_shake_room, area), area);
}

Size fit_window_size(Size content, Size usable, int pixels_per_point) {
    const Size room{usable.width - decoration_room.width * pixels_per_point,
                    usable.height - decoration_room.height * pixels_per_point};
    return fitted_size(content, content, room);
}

FitPlacement fitted(Size content, Size area) {
    return fitted_centred(fitted_size(content, content, area), area);
}

FitPlacement full_screen_fit(Size game_screen, Size area) {
    const Size with_shake_room{game_screen.width + 2, game_screen.height};
    return fitted_centred(fitted_size(game_screen, with_shake_room, area), area);
}

int fit_game_pixel(int width, int content_width) {
    return (width + content_width - 1) / content_width;
}

}  // namespace vuro
