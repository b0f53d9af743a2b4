#include "session/playback.h"

#include <algorithm>

namespace vuro {

namespace {

constexpr std::uint32_t kIdleMs = 10;
constexpr std::int64_t kFrameMs = 50;

}  // namespace

Playback::Playback(Game& game, Host& host, PlaybackHost& tape, std::size_t most_marks)
    : game_(game), host_(host), tape_(tape), most_marks_(std::max<std::size_t>(most_marks, 2)) {}

std::optional<ExitReason> Playback::play(std::int64_t until_ms) {
    for (;;) {
        if (pump_due_) {
            if (now() >= until_ms) return std::nullopt;
            keep_mark();
            if (!host_.pump_events(block_ms_)) return ExitReason::script_end;
            pump_due_ = false;
        }
        const GameStep& step = game_.advance(host_.tick_count(), host_);
        if (!quiet_) show_step(game_, step, host_, screen_left_);
        if (const std::optional<ExitReason> end = ending_of(step, host_)) return end;
        if (step.at_break) return std::nullopt;
        pump_due_ = step.needs_time;
        block_ms_ = step.block_ms;
    }
}

ExitReason Playback::run() {
    for (;;) {
        while (const std::optional<RemoteCommand> command = tape_.take_command())
            if (const std::optional<ExitReason> end = obey(*command)) return *end;
        if (paused_) {
            if (tape_.idle(kIdleMs)) continue;
            return ExitReason::script_end;
        }
        // A short stretch at a time, so that the remote control is heard.
        if (const std::optional<ExitReason> end = play(now() + kIdleMs)) return *end;
    }
}

std::optional<ExitReason> Playback::obey(RemoteCommand command) {
    switch (command) {
        case RemoteCommand::pause:
            paused_ = !paused_;
            return std::nullopt;
        case RemoteCommand::step:
            paused_ = true;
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
    game_.break_at(Stage::frame);
    const std::optional<ExitReason> end = play(now() + kFrameMs);
    game_.break_at(std::nullopt);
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
    const std::optional<ExitReason> end = play(target);
    tape_.set_fast(false);
    quiet_ = false;
    // The whole picture as it is now: a restored picture is touched all over.
    if (screen_left_ != game_.where().screen_left)
        host_.set_screen_left(screen_left_ = game_.where().screen_left);
    host_.present();
    return end;
}

ExitReason watch_session(Game& game, Host& host, PlaybackHost& tape, const VirtualClock& clock,
                         SessionLog log) {
    const ExitReason why = Playback(game, host, tape).run();
    end_session(why, clock, log);
    return why;
}

}  // namespace vuro
