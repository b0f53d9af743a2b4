#include <SDL_events.h>

#include "hosts/desktop/sdl_clock.h"

namespace vuro {

// Windows has no X connection: SDL's own wait wakes on the window's messages.
bool sleep_until_sdl_event(int, int timeout_ms) {
    return SDL_WaitEventTimeout(nullptr, timeout_ms) == 1;
}

}  // namespace vuro
