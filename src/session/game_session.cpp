/*
 * Builds one of three runners for the kind asked for and ticks it until it reports an exit reason,
 * then closes the trace and recording once through end_session. Online, a plain pointer to the
 * Rollback is kept beside the owning runner, so its corrections can be read after the run.
 */
#include "session/game_session.h"

#include "session/playback.h"

namespace vuro {

GameSession::GameSession(Kind kind, Game& game, SessionHost& host, SessionLog log) : host_(host), log_(log) {
    switch (kind) {
        case Kind::straight:
            runner_ = std::make_unique<StraightRun>(game, host);
            break;
        case Kind::watching:
            runner_ = std::make_unique<Playback>(game, host);
            break;
        case Kind::online: {
            auto rollback = std::make_unique<Rollback>(game, host, log);
            // The pointer is taken before the move; runner_ owns the Rollback from then on and
            // keeps it alive for corrections().
            rollback_ = rollback.get();
            runner_ = std::move(rollback);
            break;
        }
    }
}

std::optional<ExitReason> GameSession::tick() {
    // Once ended, the stored reason comes back without ticking the runner again, so end_session
    // runs only once.
    if (ended_) return ended_;
    ended_ = runner_->tick();
    if (ended_) end_session(*ended_, host_.clock(), log_);
    return ended_;
}

ExitReason GameSession::run() {
    for (;;) {
        if (const std::optional<ExitReason> why = tick()) return *why;
        host_.wait_turn();
    }
}

CorrectionFigures GameSession::corrections() const {
    return rollback_ ? rollback_->figures() : CorrectionFigures{};
}

ExitReason run_game(Game& game, SessionHost& host) {
    return run_session(game, host, {});
}

ExitReason run_session(Game& game, SessionHost& host, SessionLog log) {
    return GameSession(GameSession::Kind::straight, game, host, log).run();
}

ExitReason run_session_ahead(Game& game, SessionHost& host, SessionLog log, CorrectionFigures* figures) {
    GameSession session(GameSession::Kind::online, game, host, log);
    const ExitReason why = session.run();
    if (figures) *figures = session.corrections();
    return why;
}

ExitReason watch_session(Game& game, SessionHost& host, SessionLog log) {
    return GameSession(GameSession::Kind::watching, game, host, log).run();
}

}  // namespace vuro
