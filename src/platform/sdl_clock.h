// Real time under the game's clock: the game clock moves on a millisecond at
// each pump, as in a replay, and this clock holds each millisecond back until
// real time has come to it. While the game waits (a frame, a key) nothing
// changes for it until the wait is over or an event comes: the clock sleeps
// through it on the window's events, and the game clock then catches up.
#pragma once

#include <chrono>
#include <cstdint>

namespace vuro {

class SdlClock {
public:
    // How far a game that fell behind (the machine stalled) hurries to catch
    // up with real time, besides the waits it slept through: beyond it, the
    // game takes up from where it is.
    static constexpr std::chrono::milliseconds kMaxCatchUp{50};

    std::chrono::microseconds since_start() const;

    // From now on the clock sleeps on this socket of the X server, the one
    // the window's events come on (-1: none, SDL sleeps itself).
    void sleep_on_x_connection(int socket) { x_connection_ = socket; }

    // True when real time has come to game millisecond `ms`. The game clock
    // starts a millisecond before the first millisecond asked for.
    bool due(std::int64_t ms);
    // Sleeps until game millisecond `ms` is due or an event comes; the game
    // clock may then lag behind real time up to `ms`, and catches up at once.
    void wait_for(std::int64_t ms);
    // True while the game clock catches up after a sleep, short of the
    // moment it slept until.
    bool catching_up(std::int64_t ms) const { return ms < slept_until_; }
    // The game clock starts again at the next millisecond asked for, as
    // after a jump in a recording watched or a fast run to a moment of it.
    void restart() {
        game_started_ = false;
        slept_until_ = 0;
    }

    // Sleeps until an event comes, for up to `timeout_ms`; true when one
    // (or a signal) ended the sleep.
    bool sleep_until_event(int timeout_ms);

private:
    using Clock = std::chrono::steady_clock;

    Clock::time_point due_time(std::int64_t ms) const { return game_start_ + std::chrono::milliseconds(ms); }

    const Clock::time_point start_ = Clock::now();
    Clock::time_point game_start_{};
    bool game_started_ = false;
    std::int64_t slept_until_ = 0;
    int x_connection_ = -1;
};

}  // namespace vuro
