// A recording watched with a remote control: pause and go on, a frame at a
// time, five seconds back or on, and from the start again. The game keeps a
// mark (a snapshot of everything, and where the recording was) every thirty
// seconds of game time as it plays, every minute once it holds its most
// marks (and so on, every other mark let go), so that a recording of any
// length holds no more than 32 of them, about 28 MB (the sprite sheet is
// shared between them); a jump puts the game back at the last mark before
// the moment asked for and plays on to it quietly and at once (the game
// plays half a minute in a few milliseconds),
// so that from there it shows and plays exactly what playing straight
// through showed and played. The trace, if any, gets what the game plays
// again.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "game/game.h"
#include "session/session.h"
#include "session/session_host.h"
#include "session/session_loop.h"

namespace vuro {

class Playback : public SessionRunner {
public:
    static constexpr std::int64_t kJumpMs = 5000;
    static constexpr std::int64_t kFirstMarkEveryMs = 30'000;
    static constexpr std::size_t kMostMarks = 32;

    Playback(Game& game, SessionHost& tape, std::size_t most_marks = kMostMarks);

    // How far a stretch of play went.
    enum class Reached {
        moment,    // the game clock reached the moment asked for, the game waiting for time
        waiting,   // real time has not come to the next millisecond yet
        at_break,  // the game stopped before the stage it was asked to break at
    };
    // Plays on, at the host's pace, until the game clock reaches `until_ms`,
    // the game stops before a stage it was asked to break at, the host's
    // clock is not yet due, or the program ends: then says why.
    std::optional<ExitReason> play(std::int64_t until_ms = INT64_MAX);
    Reached reached() const { return reached_; }
    // Plays the recording under the remote control as far as real time
    // lets it now.
    std::optional<ExitReason> tick() override;

    // Each says why the program ended, if it did on the way (a jump past
    // the recording's end).
    std::optional<ExitReason> back() { return seek_to(now() - kJumpMs); }
    std::optional<ExitReason> forward() { return seek_to(now() + kJumpMs); }
    std::optional<ExitReason> restart() { return seek_to(0); }
    // Plays until the next frame of a round begins, or for one frame's
    // time out of a round; paused afterwards.
    std::optional<ExitReason> step_frame();

    std::int64_t now() const { return tape_.position().ms; }

private:
    struct Mark {
        SessionHost::Position where;
        GameSnapshot game;
        std::uint32_t block_ms;  // the wait of the pump due
    };

    std::optional<ExitReason> obey(RemoteCommand command);
    std::optional<ExitReason> go_on_stepping();
    void keep_mark();
    std::optional<ExitReason> seek_to(std::int64_t ms);

    Game& game_;
    SessionHost& tape_;
    std::vector<Mark> marks_;
    std::size_t most_marks_;
    std::int64_t mark_every_ms_ = kFirstMarkEveryMs;
    bool pump_due_ = false;  // the game waits for time: pump before its next step
    std::uint32_t block_ms_ = 0;
    bool quiet_ = false;  // seeking: nothing shown or played
    bool paused_ = false;
    std::optional<std::int64_t> stepping_until_;  // a frame's step under way, at most until then
    Reached reached_ = Reached::moment;
    int screen_left_ = 8;
};

}  // namespace vuro
