#include "session/rollback.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace vuro {

Rollback::Rollback(Game& game, SessionHost& host, SessionLog log)
    : game_(game), host_(host), session_(host.session()), log_(log) {
    if (log_.trace) log_.trace->lines().hold();
    if (log_.recorder) log_.recorder->hold_lines(host.clock());
}

std::optional<ExitReason> Rollback::tick() {
    for (;;) {
        if (ending_) {
            if (*ending_ == ExitReason::failed) return ending_;
            switch (host_.await_sure(now())) {
                case SessionStep::go:
                    confirm(now());
                    return ending_;
                case SessionStep::end:
                    return session_over();
                case SessionStep::wait:
                    break;
            }
            const std::optional<std::int64_t> late = session_.take_correction();
            if (!late) return std::nullopt;  // the friend's keys are still on their way
            // Played over, the game may end again, or not (it then goes on).
            ending_ = correct(*late);
            continue;
        }
        if (pump_due_) {
            keep_mark();
            const Pump pump = host_.try_pump(block_ms_);
            if (pump == Pump::not_yet) return std::nullopt;
            if (pump == Pump::over) return session_over();
            pump_due_ = false;
            if (const std::optional<std::int64_t> late = session_.take_correction()) {
                if ((ending_ = correct(*late))) continue;
            }
            // The game played the millisecond before the present in full.
            confirm(now() - 1);
            if (pump_due_) continue;  // a correction played the present over already
        }
        const GameStep& step = step_game(game_, host_);
        show_picture(game_, step, host_, screen_left_);
        hear(step.cues, false, now());
        if ((ending_ = ending_of(step, host_))) continue;
        pump_due_ = step.needs_time;
        block_ms_ = step.block_ms;
    }
}

// A mark where the game waits for time, before the pump, as a recording
// watched keeps them: from it the game goes on as it went on here.
void Rollback::keep_mark() {
    if (!marks_.empty() && now() < marks_.back().where.ms + kMarkEveryMs) return;
    if (spare_marks_.empty()) spare_marks_.emplace_back();
    marks_.push_back(std::move(spare_marks_.back()));
    spare_marks_.pop_back();
    Mark& mark = marks_.back();
    mark.where = host_.position();
    game_.save_to(mark.game);
    mark.block_ms = block_ms_;
}

// A mark let go keeps its memory for the next: a snapshot is most of a
// megabyte.
void Rollback::let_go_of_marks_after(std::size_t kept) {
    while (marks_.size() > kept) {
        spare_marks_.push_back(std::move(marks_.back()));
        marks_.pop_back();
    }
}

// What was played in full on sure keys, up to `played` at most, goes into
// the trace and the recording; the marks before the last one on sure keys
// are let go, as are the sounds heard before it.
void Rollback::confirm(std::int64_t played) {
    const std::int64_t sure = std::min(session_.sure_ms(), played);
    if (log_.trace) log_.trace->lines().confirm(sure);
    if (log_.recorder) log_.recorder->lines().confirm(sure);
    while (marks_.size() >= 2 && marks_[1].where.ms <= sure) {
        spare_marks_.push_back(std::move(marks_.front()));
        marks_.pop_front();
    }
    // Spare marks past as many as the game holds now go back to the
    // machine: a friend whose keys came very late once needs no more.
    if (spare_marks_.size() > marks_.size()) spare_marks_.resize(marks_.size());
    while (!heard_.empty() && !marks_.empty() && heard_.front().ms < marks_.front().where.ms)
        heard_.pop_front();
}

// A key came for millisecond `late`, already played: back to the last mark
// before it, and over to the present at once. The game may end on the way.
std::optional<ExitReason> Rollback::correct(std::int64_t late) {
    const auto started = std::chrono::steady_clock::now();
    // After the pump the game has not yet played the present millisecond.
    const std::int64_t present = now();
    go_back_before(late);
    const std::optional<ExitReason> end = play_over_to(present);
    // The whole picture as it is now: a restored picture is touched all over.
    if (screen_left_ != game_.where().screen_left)
        host_.set_screen_left(screen_left_ = game_.where().screen_left);
    host_.present();
    ++figures_.count;
    figures_.deepest_ms = std::max(figures_.deepest_ms, present - late);
    figures_.time_spent +=
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    return end;
}

// Puts the game back to the last mark before millisecond `ms`; what it
// wrote since is forgotten.
void Rollback::go_back_before(std::int64_t ms) {
    auto mark = std::find_if(marks_.rbegin(), marks_.rend(), [&](const Mark& m) { return m.where.ms < ms; });
    if (mark == marks_.rend()) mark = std::prev(marks_.rend());  // the first mark: the start of the session
    let_go_of_marks_after(static_cast<std::size_t>(std::distance(marks_.begin(), mark.base())));
    const Mark& from = marks_.back();
    forget_after(from.where.ms);
    game_.restore(from.game);
    host_.go_back(from.where);
    pump_due_ = true;
    block_ms_ = from.block_ms;
}

// Plays quietly from the mark until the game has played `present` and
// waits for time, keeping marks on the way; nothing is shown, and only the
// sounds the rule lets through are heard.
std::optional<ExitReason> Rollback::play_over_to(std::int64_t present) {
    for (;;) {
        if (pump_due_) {
            if (now() >= present) return std::nullopt;
            keep_mark();
            session_.replayed(now() + 1);
            host_.replay_pump();
            pump_due_ = false;
        }
        const GameStep& step = step_game(game_, host_);
        if (step.window_opened) host_.show_window(game_.PicScreen.image());
        hear(step.cues, true, present);
        if (const std::optional<ExitReason> end = ending_of(step, host_)) return end;
        pump_due_ = step.needs_time;
        block_ms_ = step.block_ms;
    }
}

// The session ended by itself (the friend gone, this side's own end) with
// the clock moved on a millisecond the game did not play, as a replay's
// `end` there ends it. Past the last millisecond whose keys were sure, the
// game goes back to end right after it, as its trace and recording then
// say, and a replay of them ends alike.
ExitReason Rollback::session_over() {
    if (const std::int64_t sure = session_.sure_ms(); sure + 1 < now() && !marks_.empty()) {
        go_back_before(sure + 1);
        play_over_to(sure);
        host_.replay_pump();
    }
    confirm(now() - 1);
    return ExitReason::session_over;
}

void Rollback::hear(const std::vector<Cue>& cues, bool replaying, std::int64_t present) {
    for (const Cue cue : cues) {
        const Heard sound{now(), cue};
        if (replaying && (std::find(heard_.begin(), heard_.end(), sound) != heard_.end() ||
                          present - sound.ms > kLatestSoundMs))
            continue;
        heard_.push_back(sound);
        play_cue(game_, cue, host_);
    }
}

void Rollback::forget_after(std::int64_t ms) {
    if (log_.trace) log_.trace->lines().forget_after(ms);
    if (log_.recorder) log_.recorder->lines().forget_after(ms);
}

std::string corrections_text(const CorrectionFigures& corrections) {
    char line[128];
    std::snprintf(line, sizeof line, "corrections: %llu, the deepest %lld ms back, %.1f ms in all",
                  static_cast<unsigned long long>(corrections.count),
                  static_cast<long long>(corrections.deepest_ms),
                  static_cast<double>(corrections.time_spent.count()) / 1000.0);
    return line;
}

}  // namespace vuro
