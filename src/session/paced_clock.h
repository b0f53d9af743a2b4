// Real time under the game's clock: the game clock moves on a millisecond at
// each pump, as in a replay, and this clock holds each millisecond back until
// real time has come to it. While the game waits (a frame, a key) nothing
// changes for it until the wait is over or an event comes: the clock sleeps
// through it on the host's events, and the game clock then catches up. The
// desktop's window and the browser's page pace their games with it; each
// says how it sleeps until an event comes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "session/script_player.h"
#include "session/session.h"
#include "session/virtual_clock.h"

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
    explicit PacedClock(Sleeper sleep_until_event) : sleep_until_event_(std::move(sleep_until_event)) {}

    std::chrono::microseconds since_start() const;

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
    bool sleep_until_event(int timeout_ms) { return sleep_until_event_(timeout_ms); }

private:
    using Clock = std::chrono::steady_clock;

    Clock::time_point due_time(std::int64_t ms) const { return game_start_ + std::chrono::milliseconds(ms); }

    Sleeper sleep_until_event_;
    const Clock::time_point start_ = Clock::now();
    Clock::time_point game_start_{};
    bool game_started_ = false;
    std::int64_t slept_until_ = 0;
};

// A session's game clock held back to real time: the millisecond's events
// are the host's news, each taken at the game millisecond of the moment it
// came, and a session online may hold the clock back for a friend's keys.
class PacedGameClock {
public:
    explicit PacedGameClock(PacedClock::Sleeper sleep_until_event) : real_(std::move(sleep_until_event)) {}

    // Takes the host's news at game millisecond `ms`: false when this
    // machine's player stopped the session.
    using NewsTaker = std::function<bool(std::int64_t ms)>;

    // One game millisecond, once real time has come to it and the session
    // lets it; nothing changes for the game while it waits (`block_ms`), so
    // the clock sleeps through the wait and catches up afterwards. False
    // when the session is over at the millisecond reached.
    bool pump(std::uint32_t block_ms, Session& session, ScriptPlayer& keys, const NewsTaker& take_news);

    const VirtualClock& game() const { return game_; }
    const PacedClock& real() const { return real_; }
    PacedClock& real() { return real_; }
    // A recording watched and paused: sleeps until an event comes, for up to
    // `ms`, and takes the host's news with the game clock standing still;
    // real time takes up again from there. False when this machine's player
    // stopped the session.
    bool idle(std::uint32_t ms, const NewsTaker& take_news);
    // Online, a correction: the game clock back to `ms`, then played over a
    // millisecond at a time without waiting, real time going on meanwhile.
    void go_back(std::int64_t ms) { game_.set_elapsed_ms(ms); }
    void replay_step() { game_.advance(); }
    // A recording watched: back or on to a moment, and fast while seeking.
    void seek(std::int64_t ms);
    void set_fast(bool fast);

private:
    PacedClock real_;
    VirtualClock game_;
    bool fast_ = false;
};

}  // namespace vuro
