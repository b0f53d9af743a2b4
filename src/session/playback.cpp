#include "session/playback.h"

#include <algorithm>

namespace vuro {

namespace {

constexpr std::uint32_t kIdleMs = 10;
constexpr std::int64_t kFrameMs = 50;

}  // namespace

Playback::Playback(Game& game, SessionHost& tape, std::size_t most_marks)
    : game_(game), tape_(tape), most_marks_(std::max<std::size_t>(most_marks, 2)) {}

std::optional<ExitReason> Playback::play(std::int64_t until_ms) {
    for (;;) {
        if (pump_due_) {
            if (now() >= until_ms) {
                reached_ = Reached::moment;
                return std::nullopt;
            }
            keep_mark();
            const Pump pump = tape_.try_pump(block_ms_);
            if (pump == Pump::not_yet) {
                reached_ = Reached::waiting;
                return std::nullopt;
            }
            if (pump == Pump::over) return ExitReason::session_over;
            pump_due_ = false;
        }
        const GameStep& step = step_game(game_, tape_);
        if (!quiet_) show_step(game_, step, tape_, screen_left_);
        if (const std::optional<ExitReason> end = ending_of(step, tape_)) return end;
        if (step.at_break) {
            reached_ = Reached::at_break;
            return std::nullopt;
        }
        pump_due_ = step.needs_time;
        block_ms_ = step.block_ms;
    }
}

// A frame's step goes on to its end before the remote control is heard again.
std::optional<ExitReason> Playback::tick() {
    for (;;) {
        if (stepping_until_) {
            if (const std::optional<ExitReason> end = go_on_stepping()) return end;
            if (stepping_until_) return std::nullopt;
        }
        while (const std::optional<RemoteCommand> command = tape_.take_command())
            if (const std::optional<ExitReason> end = obey(*command)) return end;
        if (stepping_until_) continue;
        if (paused_) {
            if (tape_.idle(kIdleMs)) return std::nullopt;
            return ExitReason::session_over;
        }
        // A short stretch at a time, so that the remote control is heard.
        if (const std::optional<ExitReason> end = play(now() + kIdleMs)) return end;
        if (reached_ == Reached::waiting) return std::nullopt;
    }
}

std::optional<ExitReason> Playback::obey(RemoteCommand command) {
    switch (command) {
        case RemoteCommand::pause:
            paused_ = !paused_;
            return std::nullopt;
        case RemoteCommand::step:
            return step_frame();
        case RemoteCommand::back:
            return seek_to(now() - kJumpMs);
        case RemoteCommand::forward:
            return seek_to(now() + kJumpMs);
        case RemoteCommand::restart:
            return seek_to(0);
    }
    return std::nullopt;
}

std::optional<ExitReason> Playback::step_frame() {
    paused_ = true;
    game_.break_at(Stage::frame);
    stepping_until_ = now() + kFrameMs;
    return go_on_stepping();
}

// The step plays at the host's pace: it ends when the frame begins, or its
// time is up, and waits for real time meanwhile.
std::optional<ExitReason> Playback::go_on_stepping() {
    const std::optional<ExitReason> end = play(*stepping_until_);
    if (end || reached_ != Reached::waiting) {
        game_.break_at(std::nullopt);
        stepping_until_.reset();
    }
    return end;
}

// A mark where the game waits for time, before the pump: the events of the
// moment are taken, and the game goes on from the mark as it went on here.
void Playback::keep_mark() {
    if (!marks_.empty() && now() < marks_.back().where.ms + mark_every_ms_) return;
    if (marks_.size() == most_marks_) {
        // Every other mark goes, the first (the start) kept; marks come half as often.
        std::size_t kept = 1;
        for (std::size_t at = 2; at < marks_.size(); at += 2) marks_[kept++] = std::move(marks_[at]);
        marks_.resize(kept);
        mark_every_ms_ *= 2;
        if (now() < marks_.back().where.ms + mark_every_ms_) return;
    }
    marks_.push_back({tape_.position(), game_.snapshot(), block_ms_});
}

std::optional<ExitReason> Playback::seek_to(std::int64_t ms) {
    if (marks_.empty()) return std::nullopt;
    const std::int64_t target = std::max<std::int64_t>(ms, 0);
    auto mark = std::upper_bound(marks_.begin(), marks_.end(), target,
                                 [](std::int64_t at, const Mark& m) { return at < m.where.ms; });
    if (mark != marks_.begin()) --mark;
    game_.restore(mark->game);
    tape_.seek(mark->where);
    pump_due_ = true;
    block_ms_ = mark->block_ms;
    quiet_ = true;
    tape_.set_fast(true);
    // Fast, the game clock never waits for real time.
    const std::optional<ExitReason> end = play(target);
    tape_.set_fast(false);
    quiet_ = false;
    // The whole picture as it is now: a restored picture is touched all over.
    if (screen_left_ != game_.where().screen_left)
        tape_.set_screen_left(screen_left_ = game_.where().screen_left);
    tape_.present();
    return end;
}

}  // namespace vuro
