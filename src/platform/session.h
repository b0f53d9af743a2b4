// Where the window's game takes its key events from. The game clock moves on
// a millisecond at each pump and the keys change only as the session's
// script says, so every session is a script that the replay runner plays
// the same way: the window's own keyboard (played at once), a recording
// being watched, or two players online.
#pragma once

#include <cstdint>

#include "devices/key_codes.h"
#include "platform/script_player.h"

namespace vuro {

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
    // Whether the game clock may move on to millisecond `ms`. A session
    // that must wait may block a millisecond or two before answering, when
    // `may_block` says so; it adds what came meanwhile to `keys`.
    virtual SessionStep step_to(std::int64_t /*ms*/, ScriptPlayer& /*keys*/, bool /*may_block*/) {
        return SessionStep::go;
    }
    // How long the host may sleep through a wait of the game at most
    // before asking step_to again.
    virtual std::int64_t longest_sleep_ms() const { return INT64_MAX; }
    // True once this machine's player ended the session (watching a
    // recording, ESC or the close button do).
    virtual bool stopped() const { return false; }
};

// One machine, its keyboard and controllers: each event happens at the
// millisecond it was taken.
class LocalSession : public Session {
public:
    void local_event(ScriptEvent event, ScriptPlayer& keys) override { keys.add(std::move(event)); }
};

// A recording being watched: the keyboard does nothing but ESC, which stops
// the playback, as the window's close button does.
class WatchSession : public Session {
public:
    void local_event(ScriptEvent event, ScriptPlayer&) override {
        const bool escape = event.verb == ScriptVerb::down && event.key == code_of(KeyCode::escape);
        if (escape || event.verb == ScriptVerb::close) stopped_ = true;
    }
    bool stopped() const override { return stopped_; }

private:
    bool stopped_ = false;
};

}  // namespace vuro
