// The window's client area: light grey, with the game screen sunk into it
// two pixels deep, as in a Windows form's sunken box.
#pragma once

#include <SDL_rect.h>

#include "screen/image.h"

namespace vuro {

constexpr int kClientWidth = 532;
constexpr int kClientHeight = 444;
constexpr int kScreenTop = 8;       // of the sunken box; the screen itself sits 2 pixels further in
constexpr int kScreenRestLeft = 8;  // of the sunken box while the screen does not shake
// The game screen the client area is made around, inside the sunken box.
constexpr int kScreenWidth = kClientWidth - 2 * (kScreenRestLeft + 2);
constexpr int kScreenHeight = kClientHeight - 2 * (kScreenTop + 2);

// Paints the whole client area with `screen` in its sunken box at `screen_left`.
void paint_client_area(const Image& screen, int screen_left, Image& client);
// Copies the screen's `part` into a client area painted with it at `screen_left`.
void copy_screen_part(const Image& screen, int screen_left, Image& client, SDL_Rect part);
// Where the screen's `part` lies in the client area, with the screen at
// `screen_left`: inside the sunken box's two-pixel edge.
SDL_Rect in_client(SDL_Rect part, int screen_left);

}  // namespace vuro
