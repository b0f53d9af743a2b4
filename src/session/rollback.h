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
#include "session/session.h"
#include "session/session_host.h"
#include "session/session_loop.h"

namespace vuro {

// What the corrections of a session came to.
struct CorrectionFigures {
    std::uint64_t count = 0;
    std::int64_t deepest_ms = 0;              // how far back the deepest went
    std::chrono::microseconds time_spent{0};  // going back and playing over, in all
};

class Rollback : public SessionRunner {
public:
    static constexpr std::int64_t kMarkEveryMs = 50;
    // A sound the corrected past started longer ago than this is dropped.
    static constexpr std::int64_t kLatestSoundMs = 50;

    // Holds the trace's and the recording's lines until they are sure.
    Rollback(Game& game, SessionHost& host, SessionLog log);

    std::optional<ExitReason> tick() override;
    const CorrectionFigures& figures() const { return figures_; }
    // The marks it holds, spare ones included: about a megabyte each.
    std::size_t marks_held() const { return marks_.size() + spare_marks_.size(); }

private:
    struct Mark {
        SessionHost::Position where;
        GameSnapshot game;
        std::uint32_t block_ms;  // the wait of the pump due
    };
    struct Heard {
        std::int64_t ms;
        Cue cue;
        bool operator==(const Heard&) const = default;
    };

    std::int64_t now() const { return host_.elapsed_ms(); }
    void keep_mark();
    void let_go_of_marks_after(std::size_t kept);
    void confirm(std::int64_t played);
    std::optional<ExitReason> correct(std::int64_t late);
    void go_back_before(std::int64_t ms);
    std::optional<ExitReason> play_over_to(std::int64_t present);
    ExitReason session_over();
    void hear(const std::vector<Cue>& cues, bool replaying, std::int64_t present);
    void forget_after(std::int64_t ms);

    Game& game_;
    SessionHost& host_;
    Session& session_;
    SessionLog log_;
    std::deque<Mark> marks_;
    std::vector<Mark> spare_marks_;
    std::deque<Heard> heard_;
    // The game ended: the end counts once every key up to it is sure.
    std::optional<ExitReason> ending_;
    bool pump_due_ = false;
    std::uint32_t block_ms_ = 0;
    int screen_left_ = 8;
    CorrectionFigures figures_;
};

// The line that tells them: "corrections: N, the deepest D ms back, T ms in all".
std::string corrections_text(const CorrectionFigures& corrections);

}  // namespace vuro
