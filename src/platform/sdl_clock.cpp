#include "platform/sdl_clock.h"

#include <algorithm>
#include <limits>
#include <thread>

#include <SDL_events.h>
#include <poll.h>

namespace vuro {

std::chrono::microseconds SdlClock::since_start() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_);
}

// The game clock starts at the first millisecond asked for. A game that
// fell far behind moves its start on, so that it catches up no
// more than kMaxCatchUp: a stall of the machine then shows as the stall it
// was, not as a game running fast after it.
bool SdlClock::due(std::int64_t ms) {
    const Clock::time_point now = Clock::now();
    if (!game_started_) {
        game_start_ = now - std::chrono::milliseconds(ms - 1);  // the game clock starts now
        game_started_ = true;
    }
    if (!catching_up(ms) && now - due_time(ms) > kMaxCatchUp)
        game_start_ = now - std::chrono::milliseconds(ms) - kMaxCatchUp;
    return now >= due_time(ms);
}

// SDL waits in whole milliseconds and may overshoot by one or more: it polls
// in naps of a millisecond while a joystick is plugged in. So it is asked to
// wake a little early, and the rest is slept on the precise clock; either
// way the thread sleeps, and an event ends the wait at once.
void SdlClock::wait_for(std::int64_t ms) {
    constexpr auto kEarly = std::chrono::milliseconds(2);
    slept_until_ = ms;
    const Clock::time_point deadline = due_time(ms);
    const auto sdl_wait = std::chrono::floor<std::chrono::milliseconds>(deadline - Clock::now() - kEarly);
    // Clamped to what SDL's wait takes, so the cast keeps the value.
    const auto sdl_wait_ms = std::clamp<std::int64_t>(sdl_wait.count(), 0, std::numeric_limits<int>::max());
    if (sleep_until_event(static_cast<int>(sdl_wait_ms))) return;
    std::this_thread::sleep_until(deadline);
}

// True when an event (or a signal) ended the wait. On X11 the clock sleeps
// on the X connection itself: SDL 2.26's own wait there queues the events
// that woke it and, for each, sends the window a wake-up message over a
// second connection to the X server. Nothing orders that message after this
// connection's requests, so when the event was the close request the server
// may destroy the window first and fail the message, and Xlib ends the
// program with status 1 as SDL_Quit closes the second connection.
bool SdlClock::sleep_until_event(int timeout_ms) {
    if (x_connection_ < 0) return SDL_WaitEventTimeout(nullptr, timeout_ms) == 1;
    // Takes in what the X library has read already, which the socket no
    // longer shows.
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
    pollfd connection{x_connection_, POLLIN, 0};
    return poll(&connection, 1, timeout_ms) != 0;  // an interrupt too: SDL makes it a close request
}

}  // namespace vuro
