// How big the game shows: the whole-number scale of its window on a display,
// and where the game screen sits when it fills the display. Every game pixel
// stays a sharp square of scale x scale window pixels, unless the player
// chose to fit the picture to the window or the display: then it is drawn
// at any size of at least its own, aspect kept.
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

// Content drawn at `size`, which need not be a whole multiple of its own,
// its top-left corner at (left, top) of a drawing area.
struct FitPlacement {
    Size size;
    int left;
    int top;
};

// The fit window's size in physical pixels for a display's usable area: the
// largest at the content's aspect that leaves the decorations their room,
// and never smaller than the content.
Size fit_window_size(Size content, Size usable, int pixels_per_point);

// `content` centred in `area`, as large as the area holds at its aspect,
// and never smaller than itself.
FitPlacement fitted(Size content, Size area);

// The game screen in a full-screen drawing area with fit: centred, as large
// as the display holds with a game pixel to spare on either side for the shake.
FitPlacement full_screen_fit(Size game_screen, Size area);

// How far the shake's one game pixel moves a fitted picture of `width`
// showing content `content_width` wide: a game pixel's width, rounded up.
int fit_game_pixel(int width, int content_width);

}  // namespace vuro
