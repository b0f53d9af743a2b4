// How the window's game sleeps until an event comes (PacedClock's sleeper).
#pragma once

namespace vuro {

// Sleeps until SDL has an event, for up to `timeout_ms`; true when one (or
// a signal) ended the sleep. With `x_connection` (the X server's socket
// the window's events come on; -1 for none) it sleeps on that socket.
bool sleep_until_sdl_event(int x_connection, int timeout_ms);

}  // namespace vuro
