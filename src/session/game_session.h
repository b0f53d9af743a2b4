// A session as the three programs play it, wired once: the game straight
// on (the keyboard, or a script), a recording watched under the remote
// control, or a game online playing ahead of its friend's keys. The host's
// turn ticks it; once the program ends, its trace and recording get their
// last lines.
#pragma once

#include <memory>
#include <optional>

#include "game/game.h"
#include "session/rollback.h"
#include "session/session_host.h"
#include "session/session_loop.h"

namespace vuro {

class GameSession {
public:
    enum class Kind { straight, watching, online };

    // Online, the host's session is the friend's (set_session before).
    GameSession(Kind kind, Game& game, SessionHost& host, SessionLog log);

    // Runs the game as far as the host's clock and the session let it now:
    // why the program ended, once it did.
    std::optional<ExitReason> tick();
    // Ticks until the program ends, the host's turn sleeping between.
    ExitReason run();
    // What the corrections of a session online came to.
    CorrectionFigures corrections() const;

private:
    SessionHost& host_;
    SessionLog log_;
    std::unique_ptr<SessionRunner> runner_;
    Rollback* rollback_ = nullptr;  // the runner, online
    std::optional<ExitReason> ended_;
};

// The same, played to the end on `host`: the game alone (a start-up that
// failed is told to the player through the host), with its trace and
// recording, online, or a recording watched. `figures`, if given, gets
// what the corrections online came to.
ExitReason run_game(Game& game, SessionHost& host);
ExitReason run_session(Game& game, SessionHost& host, SessionLog log);
ExitReason run_session_ahead(Game& game, SessionHost& host, SessionLog log,
                             CorrectionFigures* figures = nullptr);
ExitReason watch_session(Game& game, SessionHost& host, SessionLog log);

}  // namespace vuro
