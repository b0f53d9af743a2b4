// Where the window's game takes its key events from. The game clock moves on
// a millisecond at each pump and the keys change only as the session's
// script says, so every session is a script that the replay runner plays
// the same way: the window's own keyboard (played at once), a recording
// being watched, or two players online.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "game/key_codes.h"
#include "session/script_player.h"

namespace vuro {

// What a remote control asks of a recording watched: pause (and go on), a
// frame on, five seconds back or on, from the start again.
enum class RemoteCommand { pause, step, back, forward, restart };

// What the game clock may do next in a session.
enum class SessionStep {
    wait,  // not yet: a friend's keys for that millisecond are still on their way
    go,    // move on
    end,   // the session is over at that millisecond
};

class Session {
public:
    virtual ~Session() = default;

    // This machine's player pressed or released a key, or asked to close
    // the window, taken at game millisecond `event.ms` (or this side's
    // script ended there).
    virtual void local_event(ScriptEvent event, ScriptPlayer& keys) = 0;
    // Whether the game clock may move on to millisecond `ms`, never
    // waiting; it adds what came meanwhile to `keys`.
    virtual SessionStep step_to(std::int64_t /*ms*/, ScriptPlayer& /*keys*/) { return SessionStep::go; }
    // The host's turn while the session waits (a friend's keys for `ms`):
    // waits a moment for news, adding what came to `keys`.
    virtual void wait_for_news(std::int64_t /*ms*/, ScriptPlayer& /*keys*/) {}
    // How long the host may sleep through a wait of the game at most
    // before asking step_to again.
    virtual std::int64_t longest_sleep_ms() const { return INT64_MAX; }
    // Online, a game may play ahead of its friend's keys, taken to stay as
    // they were, and play over what a late key changed. The game
    // millisecond up to which every key is known:
    virtual std::int64_t sure_ms() const { return INT64_MAX; }
    // The earliest millisecond a key came too late for since the last
    // asking: the game plays over from there.
    virtual std::optional<std::int64_t> take_correction() { return std::nullopt; }
    // The game played game millisecond `ms` over: what reaching it asks of
    // the session but for keys (online, the hash of every game second).
    virtual void replayed(std::int64_t /*ms*/) {}
    // The game ended at millisecond `ms`: go once every key up to it is
    // known; end when the session is over; wait otherwise (a late key may
    // have come meanwhile, for the game to play over). Never waits itself.
    virtual SessionStep await_sure(std::int64_t /*ms*/, ScriptPlayer& /*keys*/) { return SessionStep::go; }
    // True once this machine's player ended the session (watching a
    // recording, ESC or the close button do).
    virtual bool stopped() const { return false; }
    // The next command of this machine's player for the recording watched.
    virtual std::optional<RemoteCommand> take_command() { return std::nullopt; }
};

// One machine, its keyboard and controllers: each event happens at the
// millisecond it was taken.
class LocalSession : public Session {
public:
    void local_event(ScriptEvent event, ScriptPlayer& keys) override { keys.add(std::move(event)); }
};

// A recording being watched: the keyboard is its remote control. Space
// pauses and goes on, the period key steps a frame, the left and right
// cursor keys jump five seconds back and on, Home starts it again; ESC
// stops the playback, as the window's close button does.
class WatchSession : public Session {
public:
    void local_event(ScriptEvent event, ScriptPlayer&) override;
    bool stopped() const override { return stopped_; }
    std::optional<RemoteCommand> take_command() override;

private:
    bool stopped_ = false;
    std::deque<RemoteCommand> commands_;
};

}  // namespace vuro
