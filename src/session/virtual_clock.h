// The game's clock wherever a session must come out the same every time it
// is played: a millisecond passes each time the game pumps the window's
// events, never otherwise. The replay runner's clock is nothing more; the
// window's moves on the same way and only waits for real time to catch up.
#pragma once

#include <cstdint>

namespace vuro {

class VirtualClock {
public:
    explicit VirtualClock(std::uint32_t start_tick = 0) : start_tick_(start_tick) {}

    // The tick counter as the game reads it, wrapping around at 2^32.
    std::uint32_t tick_count() const { return start_tick_ + static_cast<std::uint32_t>(elapsed_); }
    // Milliseconds since the session began.
    std::int64_t elapsed_ms() const { return elapsed_; }
    // Milliseconds since the session began at which the counter read `tick`.
    std::int64_t ms_at(std::uint32_t tick) const { return static_cast<std::uint32_t>(tick - start_tick_); }
    void advance() { ++elapsed_; }
    // Back (or on) to a moment of the session, when a recording is watched.
    void set_elapsed_ms(std::int64_t ms) { elapsed_ = ms; }

private:
    std::uint32_t start_tick_;
    std::int64_t elapsed_ = 0;
};

}  // namespace vuro
