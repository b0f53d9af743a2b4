// The host's clock: the game's tick count, and the window's sleep until an
// event comes or the tick a wait asks for.
#pragma once

#include <chrono>
#include <cstdint>

namespace vuro {

class SdlClock {
public:
    // Milliseconds since the clock started, tick 0.
    std::uint64_t ticks_since_start() const;
    // The same as the game counts them, wrapping around at 2^32.
    std::uint32_t tick_count() const;
    std::chrono::microseconds since_start() const;

    // From now on the clock sleeps on this socket of the X server, the one
    // the window's events come on (-1: none, SDL sleeps itself).
    void sleep_on_x_connection(int socket) { x_connection_ = socket; }
    // Sleeps until an event comes or the tick count moves on by `block_ms`:
    // a frame waiting for its tick wakes on it, neither before nor after.
    void wait_for_event(std::uint32_t block_ms);

private:
    using Clock = std::chrono::steady_clock;

    void wait_for_event_until(Clock::time_point deadline);
    bool event_came_within(int timeout_ms);

    const Clock::time_point start_ = Clock::now();
    int x_connection_ = -1;
};

}  // namespace vuro
