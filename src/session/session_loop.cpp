/*
 * Runs a game on a host one tick at a time. StraightRun::tick loops: when the last step asked for
 * time, it pumps the host; then it feeds the game the events due, steps it, and shows and plays
 * what the step did. The loop returns nothing when the host says the millisecond is not yet due,
 * and a reason once the session or the game ends. end_session then writes the trace's exit line
 * and the recording's end.
 */
#include "session/session_loop.h"

namespace vuro {

// The events of the millisecond the host let pass come first, one by one,
// as long as the game takes them (the farewell puts off the rest).
const GameStep& step_game(Game& game, Host& host) {
    // Stops at the game's farewell or when the host has nothing more for this millisecond; what is
    // left stays with the host for a later step.
    while (game.takes_events()) {
        const std::optional<InputEvent> event = host.next_event();
        if (!event) break;
        game.take_event(*event);
    }
    return game.advance(host.tick_count());
}

void show_picture(const Game& game, const GameStep& step, Host& host, int& screen_left) {
    if (step.window_opened) host.show_window(game.PicScreen.image());
    // The assignment inside the call keeps `screen_left` in step, so the host is told only when
    // the step moved the screen.
    if (step.screen_left != screen_left) host.set_screen_left(screen_left = step.screen_left);
    if (step.refreshes > 0) host.present();
}

void play_cue(const Game& game, Cue cue, Host& host) {
    if (cue == Cue::beep)
        host.beep();
    else
        host.play_wav(game.sound_file(cue == Cue::hit ? 0 : 1));
}

void show_step(const Game& game, const GameStep& step, Host& host, int& screen_left) {
    show_picture(game, step, host, screen_left);
    for (const Cue cue : step.cues) play_cue(game, cue, host);
}

std::optional<ExitReason> ending_of(const GameStep& step, Host& host) {
    if (step.end == ExitReason::failed) host.report_fatal(step.failure);
    // A host that has failed ends the run as failed, whatever the step's own end was.
    if (host.failed()) return ExitReason::failed;
    return step.end;
}

std::optional<ExitReason> StraightRun::tick() {
    for (;;) {
        // False at first, so the first tick steps the game without pumping.
        if (pump_due_) {
            const Pump pump = host_.try_pump(block_ms_);
            // `pump_due_` stays true here, so the next tick pumps again before the game steps, and
            // the game never steps twice at one millisecond it was made to wait for.
            if (pump == Pump::not_yet) return std::nullopt;
            if (pump == Pump::over) return ExitReason::session_over;
            pump_due_ = false;
        }
        const GameStep& step = step_game(game_, host_);
        show_step(game_, step, host_, screen_left_);
        if (const std::optional<ExitReason> end = ending_of(step, host_)) return end;
        // A step that needs no time is followed at once by another at the same millisecond.
        pump_due_ = step.needs_time;
        block_ms_ = step.block_ms;
    }
}

void end_session(ExitReason why, const VirtualClock& clock, SessionLog log) {
    // A failed session gets neither an exit line nor a recording end.
    if (why == ExitReason::failed) return;
    if (log.trace) log.trace->program_ended(why);
    const std::int64_t ms = clock.elapsed_ms();
    // With the clock at 500, a session over or a script's end writes `end` at 500; a quit or close
    // writes it at 501.
    if (log.recorder)
        log.recorder->finish(why == ExitReason::script_end || why == ExitReason::session_over ? ms : ms + 1);
}

}  // namespace vuro
