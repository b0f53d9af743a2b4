// An online game that plays ahead of its friend's keys instead of waiting
// for them: each player sees their own keys at once. The friend's keys are
// taken to stay as they were; the game keeps a mark (a snapshot of
// everything, and where the session was) every frame's time while its
// friend's keys are not yet sure, and when a key comes for a millisecond it
// has played, it goes back to the last mark before it and plays over to the
// present at once, showing only the corrected present.
//
// What the player hears: a sound of the corrected past that was heard
// already (the same sound at the same millisecond) is not played again;
// one that was not heard plays at once if it started within the last
// frame's time, and is dropped if it is older. A sound heard that the
// corrected past did not make cannot be taken back.
//
// The trace and the recording hold their lines until the keys of their
// millisecond are sure, so both sides write the very same ones; an end of
// the game counts once every key up to it is sure.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"
#include "session/host.h"
#include "session/playback.h"
#include "session/session.h"
#include "session/session_loop.h"

namespace vuro {

// A host whose game clock and keys can be put back to a moment of the
// session and played over from there, without waiting for real time.
class ReplayHost {
public:
    using Position = PlaybackHost::Position;
    virtual ~ReplayHost() = default;
    virtual Position position() const = 0;
    // The game clock and the keys back to `position`; real time goes on.
    virtual void go_back(Position position) = 0;
    // One millisecond played over: the clock moves on, and nothing else
    // happens (no wait, no news from the desktop, nothing sent).
    virtual void replay_pump() = 0;
    // The session's await_sure, with the host's keys.
    virtual SessionStep await_sure(std::int64_t ms) = 0;
};

// What the corrections of a session came to.
struct CorrectionFigures {
    std::uint64_t count = 0;
    std::int64_t deepest_ms = 0;              // how far back the deepest went
    std::chrono::microseconds time_spent{0};  // going back and playing over, in all
};

class Rollback {
public:
    static constexpr std::int64_t kMarkEveryMs = 50;
    // A sound the corrected past started longer ago than this is dropped.
    static constexpr std::int64_t kLatestSoundMs = 50;

    Rollback(Game& game, Host& host, ReplayHost& replay, Session& session, SessionLog log);

    // Runs the game to its end and says why.
    ExitReason run();
    const CorrectionFigures& figures() const { return figures_; }

private:
    struct Mark {
        ReplayHost::Position where;
        GameSnapshot game;
        std::uint32_t block_ms;  // the wait of the pump due
    };
    struct Heard {
        std::int64_t ms;
        Cue cue;
        bool operator==(const Heard&) const = default;
    };

    std::int64_t now() const { return replay_.position().ms; }
    void keep_mark();
    void let_go_of_marks_after(std::size_t kept);
    void confirm(std::int64_t played);
    std::optional<ExitReason> correct();
    void go_back_before(std::int64_t ms);
    std::optional<ExitReason> play_over_to(std::int64_t present);
    std::optional<ExitReason> sure_end(ExitReason why);
    ExitReason session_over();
    void hear(const std::vector<Cue>& cues, bool replaying, std::int64_t present);
    void forget_after(std::int64_t ms);

    Game& game_;
    Host& host_;
    ReplayHost& replay_;
    Session& session_;
    SessionLog log_;
    std::deque<Mark> marks_;
    std::vector<Mark> spare_marks_;
    std::deque<Heard> heard_;
    bool pump_due_ = false;
    std::uint32_t block_ms_ = 0;
    int screen_left_ = 8;
    CorrectionFigures figures_;
};

// The line that tells them: "corrections: N, the deepest D ms back, T ms in all".
std::string corrections_text(const CorrectionFigures& corrections);

// Runs an online session on a host that can go back, then ends its trace
// and recording as run_session does. `figures`, if given, gets what the
// corrections came to.
ExitReason run_session_ahead(Game& game, Host& host, ReplayHost& replay, Session& session,
                             const VirtualClock& clock, SessionLog log, CorrectionFigures* figures = nullptr);

}  // namespace vuro
