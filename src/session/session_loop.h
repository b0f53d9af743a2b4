// A session on any host, ticked by the host's turn: at each tick the game
// steps as far as the host's clock and the session let it, the host shows
// and plays what each step did, and the tick ends where the game must wait
// (for real time, or a friend's keys); the host's turn sleeps and ticks
// again, until the program ends. Then the session's trace and recording get
// their last line.
#pragma once

#include <cstdint>
#include <optional>

#include "game/game.h"
#include "session/host.h"
#include "session/session_recorder.h"
#include "session/trace.h"
#include "session/virtual_clock.h"

namespace vuro {

// One session's game on its host, stepped a tick at a time.
class SessionRunner {
public:
    virtual ~SessionRunner() = default;
    // Runs the game as far as the host's clock and the session let it now,
    // never waiting: why the program ended, once it did.
    virtual std::optional<ExitReason> tick() = 0;
};

// Hands the game the host's events due, then steps it.
const GameStep& step_game(Game& game, Host& host);

// Shows and plays what one step of the game did; `screen_left` is where the
// window has the screen, moved when the step moved it.
void show_step(const Game& game, const GameStep& step, Host& host, int& screen_left);
// The picture of a step alone, and one sound.
void show_picture(const Game& game, const GameStep& step, Host& host, int& screen_left);
void play_cue(const Game& game, Cue cue, Host& host);

// Why the program ended, if the step ended it or the host cannot go on; a
// start-up that failed is told to the player through the host.
std::optional<ExitReason> ending_of(const GameStep& step, Host& host);

// The game played straight on, on one machine or from a script.
class StraightRun : public SessionRunner {
public:
    StraightRun(Game& game, Host& host) : game_(game), host_(host) {}
    std::optional<ExitReason> tick() override;

private:
    Game& game_;
    Host& host_;
    bool pump_due_ = false;  // the game waits for time: pump before its next step
    std::uint32_t block_ms_ = 0;
    int screen_left_ = 8;
};

// Where a session's trace and recording go; either may be absent.
struct SessionLog {
    Trace* trace = nullptr;
    SessionRecorder* recorder = nullptr;
};

// Ends the trace and the recording of a session that ended for `why` at
// the game millisecond the clock shows: a session's own end there, as a
// replay's `end` would; the game's own end (quit, close) one millisecond
// later, so that the replay's end comes after it.
void end_session(ExitReason why, const VirtualClock& clock, SessionLog log);

}  // namespace vuro
