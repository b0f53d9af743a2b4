// How big the game shows: the whole-number scale of its window on a display,
// and where the game screen sits when it fills the display. Every game pixel
// stays a sharp square of scale x scale window pixels.
#pragma once

namespace vuro {

// How large the picture shows: at the largest whole number the display
// holds (the default), at a whole number the player chose, or as large as
// the window or the display allows ("fit": by the largest whole number
// first, then smoothly the rest, so the pixels stay sharp and even).
struct ScaleChoice {
    enum class Mode { integer, fixed, fit };
    Mode mode = Mode::integer;
    int factor = 1;  // the chosen whole number, for Mode::fixed
};

struct Size {
    int width;
    int height;
};

// Content at `scale`, its top-left corner at (left, top) of a drawing area.
struct Placement {
    int scale;
    int left;
    int top;
};

// Room on the display kept free around the window's client area, in pixels
// at one pixel per point: the title bar and the frame the desktop adds.
constexpr Size decoration_room{16, 64};

// The largest whole-number scale at which `content` fits in `area`; at least
// 1, even when it does not fit at all.
int whole_scale(Size content, Size area);

// The window's scale for a display's usable area, counted in physical pixels;
// `pixels_per_point` (2 on a high-DPI display) makes the decorations bigger too.
int window_scale(Size content, Size usable, int pixels_per_point);

// `content` centred in `area` at the largest whole-number scale that fits.
Placement centred(Size content, Size area);

// The game screen in a full-screen drawing area: centred, with a game pixel
// to spare on either side for the shake, which moves it one to the right.
Placement full_screen_placement(Size game_screen, Size area);

}  // namespace vuro
