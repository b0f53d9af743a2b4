// The one loop that runs a session on any host: the game steps, the host
// shows and plays what each step did and pumps, until the program ends;
// then the session's trace and recording get their last line.
#pragma once

#include <cstdint>
#include <optional>

#include "game/game.h"
#include "session/host.h"
#include "session/session_recorder.h"
#include "session/trace.h"
#include "session/virtual_clock.h"

namespace vuro {

// Shows and plays what one step of the game did; `screen_left` is where the
// window has the screen, moved when the step moved it.
void show_step(const Game& game, const GameStep& step, Host& host, int& screen_left);
// The picture of a step alone, and one sound.
void show_picture(const Game& game, const GameStep& step, Host& host, int& screen_left);
void play_cue(const Game& game, Cue cue, Host& host);

// Why the program ended, if the step ended it; a start-up that failed is
// told to the player through the host.
std::optional<ExitReason> ending_of(const GameStep& step, Host& host);

// Runs the game on `host` until it ends and says why. A start-up that
// failed is told to the player through the host.
ExitReason run_game(Game& game, Host& host);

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

// Runs the game as run_game does, then ends the session's trace and recording.
ExitReason run_session(Game& game, Host& host, const VirtualClock& clock, SessionLog log);

}  // namespace vuro
