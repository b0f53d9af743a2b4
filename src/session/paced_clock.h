// Real time under the game's clock: the game clock moves on a millisecond at
// each pump, as in a replay, and this clock holds each millisecond back until
// real time has come to it. While the game waits (a frame, a key) nothing
// changes for it until the wait is over or an event comes: the host's turn
// sleeps through it on the host's events, and the game clock then catches
// up. The desktop's window and the browser's page pace their games with it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace vuro {

class PacedClock {
public:
    // How far a game that fell behind (the machine stalled) hurries to catch
    // up with real time, besides the waits it slept through: beyond it, the
    // game takes up from where it is.
    static constexpr std::chrono::milliseconds kMaxCatchUp{50};

    // Sleeps until an event comes, for up to the milliseconds given; true
    // when one (or a signal) ended the sleep.
    using Sleeper = std::function<bool(int timeout_ms)>;
    using Clock = std::chrono::steady_clock;

    std::chrono::microseconds since_start() const;

    // True when real time has come to game millisecond `ms`. The game clock
    // starts a millisecond before the first millisecond asked for.
    bool due(std::int64_t ms);
    // The game is to sleep until game millisecond `ms` is due or an event
    // comes: when it is due. The game clock may then lag behind real time
    // up to `ms`, and catches up at once.
    Clock::time_point sleep_through(std::int64_t ms);
    // The host's turn: sleeps on `sleeper` until `deadline` or an event.
    static void sleep_until(Clock::time_point deadline, const Sleeper& sleeper);
    // True while the game clock catches up after a sleep, short of the
    // moment it slept until.
    bool catching_up(std::int64_t ms) const { return ms < slept_until_; }
    // The game clock starts again at the next millisecond asked for, as
    // after a jump in a recording watched or a fast run to a moment of it.
    void restart() {
        game_started_ = false;
        slept_until_ = 0;
    }

private:
    Clock::time_point due_time(std::int64_t ms) const { return game_start_ + std::chrono::milliseconds(ms); }

    Clock::time_point start_ = Clock::now();
    Clock::time_point game_start_{};
    bool game_started_ = false;
    std::int64_t slept_until_ = 0;
};

}  // namespace vuro
