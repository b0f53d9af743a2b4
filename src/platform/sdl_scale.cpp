/*
 * Works out whole-number scales and centred placements of content in an area; window_scale first
 * takes the desktop's decorations off the usable area.
 */
#include "platform/sdl_scale.h"

#include <algorithm>

namespace vuro {

namespace {

// Halves of odd leftovers go to the right and the bottom.
Placement centred_at(Size content, int scale, Size area) {
    // 640 wide at scale 2 in 1300 gives left (1300 - 1280) / 2 = 10; content larger than the area
    // gives negative offsets.
    return {scale, (area.width - content.width * scale) / 2, (area.height - content.height * scale) / 2};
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
    // Two spare game pixels of width keep the shake's one-pixel move inside the area.
    const Size with_shake_room{game_screen.width + 2, game_screen.height};
    return centred_at(game_screen, whole_scale(with_shake_room, area), area);
}

}  // namespace vuro
