// What every host keeps of a session, written once: the game clock, the
// keys laid out in time (ScriptPlayer), and the session that decides when
// the clock may move on and takes this machine's events. A host adds what
// is its own: how it shows and plays, how it takes its news, how its turn
// sleeps. A replay keeps no real time; the window and the page hold each
// game millisecond back until real time has come to it (PacedClock).
//
// Being a script at heart, a session can be put back to a moment and
// played over from there: a recording watched jumps (Playback), and a game
// online plays over what a friend's late key changed (Rollback).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "session/host.h"
#include "session/paced_clock.h"
#include "session/script_player.h"
#include "session/session.h"
#include "session/virtual_clock.h"

namespace vuro {

class SessionHost : public Host {
public:
    // A moment of the session: the game clock, and how many of the keys'
    // events have happened.
    struct Position {
        std::int64_t ms = 0;
        std::size_t next_event = 0;
    };

    // `paced`: each millisecond waits for real time; otherwise none does.
    SessionHost(std::vector<ScriptEvent> script, std::uint32_t start_tick, bool paced);

    // Where this machine's events go (the session must outlive the host's
    // use of it); by default they happen at once.
    void set_session(Session& session) { session_ = &session; }
    Session& session() { return session_ ? *session_ : local_session_; }
    // Told of every event of the session as it happens (a recording).
    void on_happening(std::function<void(const ScriptEvent&)> listener) {
        keys_.on_happening(std::move(listener));
    }
    const VirtualClock& clock() const { return game_clock_; }
    // Real time under the game clock: only a paced host has it.
    const PacedClock* real_clock() const { return real_ ? &*real_ : nullptr; }
    std::int64_t elapsed_ms() const { return game_clock_.elapsed_ms(); }

    std::uint32_t tick_count() override { return game_clock_.tick_count(); }
    Pump try_pump(std::uint32_t block_ms) override;
    void wait_turn() override;
    std::optional<InputEvent> next_event() override { return keys_.next_event(game_clock_.elapsed_ms()); }

    // ---- Put back and played over ----
    Position position() const { return {game_clock_.elapsed_ms(), keys_.position()}; }
    // A recording watched: back or on to a moment; real time takes up
    // from there.
    void seek(Position position);
    // Online, a correction: the game clock and the keys back to
    // `position`, real time going on.
    virtual void go_back(Position position) {
        game_clock_.set_elapsed_ms(position.ms);
        keys_.seek(position.next_event);
    }
    // One millisecond played over: the clock moves on, and nothing else
    // happens (no wait, no news, nothing sent).
    void replay_pump() { game_clock_.advance(); }
    // The session's await_sure, with the host's keys.
    SessionStep await_sure(std::int64_t ms) { return session().await_sure(ms, keys_); }
    // While fast, a pump does not wait for real time; after it, real time
    // takes up from where the game clock is.
    void set_fast(bool fast);
    // A recording watched and paused: the news is taken with the game clock
    // standing still, and the host's turn sleeps up to `ms` for more. False
    // when this machine's player stopped the session.
    bool idle(std::uint32_t ms);
    // The next command of the remote control, or nothing.
    std::optional<RemoteCommand> take_command() { return session().take_command(); }

protected:
    // Hands this machine's news to the session as events at game
    // millisecond `ms`; false when its player stopped the session.
    virtual bool take_news(std::int64_t ms) = 0;
    // Sleeps until an event comes, for up to the milliseconds given; true
    // when one ended the sleep. Hosts with real time only.
    virtual bool sleep_until_event(int /*timeout_ms*/) { return false; }
    // Before each pump: shows what the game drew since the last.
    virtual void present_if_changed() {}

    // Hands `event`, taken at game millisecond `ms`, to the session; false
    // when it stopped the session.
    bool hand_to_session(ScriptEvent event, std::int64_t ms);

    ScriptPlayer keys_;

private:
    Pump not_yet(bool due, std::uint32_t block_ms, std::int64_t next);

    VirtualClock game_clock_;
    std::optional<PacedClock> real_;
    bool fast_ = false;
    // Where the host's turn sleeps until, when real time is what the game waits for.
    std::optional<PacedClock::Clock::time_point> wake_at_;
    LocalSession local_session_;
    Session* session_ = nullptr;  // none: the local one
};

}  // namespace vuro
