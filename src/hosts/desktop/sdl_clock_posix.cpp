#include <SDL_events.h>
#include <poll.h>

#include "hosts/desktop/sdl_clock.h"

namespace vuro {

// True when an event (or a signal) ended the wait. On X11 the clock sleeps
// on the X connection itself: SDL 2.26's own wait there queues the events
// that woke it and, for each, sends the window a wake-up message over a
// second connection to the X server. Nothing orders that message after this
// connection's requests, so when the event was the close request the server
// may destroy the window first and fail the message, and Xlib ends the
// program with status 1 as SDL_Quit closes the second connection.
bool sleep_until_sdl_event(int x_connection, int timeout_ms) {
    if (x_connection < 0) return SDL_WaitEventTimeout(nullptr, timeout_ms) == 1;
    // Takes in what the X library has read already, which the socket no
    // longer shows.
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
    pollfd connection{x_connection, POLLIN, 0};
    return poll(&connection, 1, timeout_ms) != 0;  // an interrupt too: SDL makes it a close request
}

}  // namespace vuro
