// A recording watched with a remote control: pause and go on, a frame at a
// time, five seconds back or on, and from the start again. The game keeps a
// mark (a snapshot of everything, and where the recording was) every ten
// seconds of game time as it plays, every twenty once it holds its most
// marks (and so on, every other mark let go), so that a long recording
// holds no more than about 120 MB of them; a jump puts the game back at the last
// mark before the moment asked for and plays on to it quietly and at once,
// so that from there it shows and plays exactly what playing straight
// through showed and played. The trace, if any, gets what the game plays
// again.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "game/game.h"
#include "session/host.h"
#include "session/session.h"
#include "session/session_loop.h"

namespace vuro {

// A host playing a recording that can be put back to a moment of it.
class PlaybackHost {
public:
    struct Position {
        std::int64_t ms = 0;         // the game clock
        std::size_t next_event = 0;  // how many of the recording's events have happened
    };
    virtual ~PlaybackHost() = default;
    virtual Position position() const = 0;
    virtual void seek(Position position) = 0;
    // While fast, a pump does not wait for real time.
    virtual void set_fast(bool fast) = 0;
    // Paused: the window takes its news and repaints for up to `ms`, the game
    // clock standing still. False when the player stopped the session.
    virtual bool idle(std::uint32_t ms) = 0;
    // The next command of the remote control, or nothing.
    virtual std::optional<RemoteCommand> take_command() = 0;
};

class Playback {
public:
    static constexpr std::int64_t kJumpMs = 5000;
    static constexpr std::int64_t kFirstMarkEveryMs = 10'000;
    static constexpr std::size_t kMostMarks = 120;

    Playback(Game& game, Host& host, PlaybackHost& tape, std::size_t most_marks = kMostMarks);

    // Plays on, at the host's pace, until the game clock reaches `until_ms`
    // (at a moment the game waits for time), the game stops before a stage
    // it was asked to break at, or the program ends: then says why.
    std::optional<ExitReason> play(std::int64_t until_ms = INT64_MAX);
    // Runs the recording to its end under the remote control.
    ExitReason run();

    // Each says why the program ended, if it did on the way (a jump past
    // the recording's end).
    std::optional<ExitReason> back() { return seek_to(now() - kJumpMs); }
    std::optional<ExitReason> forward() { return seek_to(now() + kJumpMs); }
    std::optional<ExitReason> restart() { return seek_to(0); }
    // Plays until the next frame of a round begins, or for one frame's
    // time out of a round.
    std::optional<ExitReason> step_frame();

    std::int64_t now() const { return tape_.position().ms; }

private:
    struct Mark {
        PlaybackHost::Position where;
        GameSnapshot game;
        std::uint32_t block_ms;  // the wait of the pump due
    };

    std::optional<ExitReason> obey(RemoteCommand command);
    void keep_mark();
    std::optional<ExitReason> seek_to(std::int64_t ms);

    Game& game_;
    Host& host_;
    PlaybackHost& tape_;
    std::vector<Mark> marks_;
    std::size_t most_marks_;
    std::int64_t mark_every_ms_ = kFirstMarkEveryMs;
    bool pump_due_ = false;  // the game waits for time: pump before its next step
    std::uint32_t block_ms_ = 0;
    bool quiet_ = false;  // seeking: nothing shown or played
    bool paused_ = false;
    int screen_left_ = 8;
};

// Runs a recording to its end under the remote control, then ends the
// session's trace and recording as run_session does.
ExitReason watch_session(Game& game, Host& host, PlaybackHost& tape, const VirtualClock& clock,
                         SessionLog log);

}  // namespace vuro
