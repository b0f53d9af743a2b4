#include "hosts/desktop/sdl_x11.h"

namespace vuro {

// Windows has no X server: SDL does the work, and its message boxes are
// the program's own windows, which end with it.

int x_connection_of(SDL_Window*) {
    return -1;
}

bool window_manager_does_full_screen(SDL_Window*) {
    return true;
}

void let_signals_end_message_boxes() {}

}  // namespace vuro
