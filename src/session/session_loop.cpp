#include "session/session_loop.h"

namespace vuro {

void show_picture(const Game& game, const GameStep& step, Host& host, int& screen_left) {
    if (step.window_opened) host.show_window(game.PicScreen.image());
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
    return step.end;
}

ExitReason run_game(Game& game, Host& host) {
    int screen_left = 8;
    for (;;) {
        const GameStep& step = game.advance(host.tick_count(), host);
        show_step(game, step, host, screen_left);
        if (const std::optional<ExitReason> end = ending_of(step, host)) return *end;
        if (step.needs_time && !host.pump_events(step.block_ms)) return ExitReason::script_end;
    }
}

void end_session(ExitReason why, const VirtualClock& clock, SessionLog log) {
    if (why == ExitReason::failed) return;
    if (log.trace) log.trace->program_ended(why);
    const std::int64_t ms = clock.elapsed_ms();
    if (log.recorder) log.recorder->finish(why == ExitReason::script_end ? ms : ms + 1);
}

ExitReason run_session(Game& game, Host& host, const VirtualClock& clock, SessionLog log) {
    const ExitReason why = run_game(game, host);
    end_session(why, clock, log);
    return why;
}

}  // namespace vuro
