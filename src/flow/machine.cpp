// The machine: a step runs the stages one after another until one needs
// time (a wait not yet over, or a key loop's pump) or refreshes the screen. A wait checks the clock before it
// pumps, so a wait whose time is already up pumps and handles nothing; after a pump the window's events come
// first, handed in one by one, and the wait checks again or the key loop goes on.
#include <utility>

#include "game/game.h"

namespace vuro {

namespace {

// The key loops of the title and the pause wait for a key: nothing changes
// until an event comes, so the window may sleep for it, briefly.
constexpr std::uint32_t kKeyLoopPumpMs = 10;

}  // namespace

const GameStep& Game::advance(std::uint32_t tick) {
    // A fresh report, field by field: a step is a game millisecond, and the
    // cue list keeps its room from step to step.
    step_.window_opened = false;
    step_.refreshes = 0;
    step_.cues.clear();
    step_.needs_time = false;
    step_.block_ms = 0;
    step_.at_break = false;
    step_.end.reset();
    control_.tick = tick;
    const std::int64_t refreshes_before = PicScreen.refreshes();
    where_.after_pump = false;
    while (!ended()) {
        if (where_.waiting) {
            // The counter wraps around: the difference is taken on 32 bits.
            const auto elapsed =
                static_cast<std::int32_t>(control_.tick - static_cast<std::uint32_t>(where_.wait_base));
            if (elapsed < where_.wait_ms) {
                step_.needs_time = true;
                step_.block_ms = static_cast<std::uint32_t>(where_.wait_ms - elapsed);
                break;
            }
            where_.waiting = false;
        }
        if (where_.stage == control_.break_stage && !std::exchange(control_.at_break, true)) {
            step_.at_break = true;
            break;
        }
        control_.at_break = false;
        const std::int64_t refreshes = PicScreen.refreshes();
        const Next next = run_stage();
        if (next == Next::pump) {
            step_.needs_time = true;
            step_.block_ms = kKeyLoopPumpMs;
            break;
        }
        // A refresh shows the screen at once: the host shows it before the
        // game goes on, and the game reads the clock afresh after it.
        if (PicScreen.refreshes() != refreshes) break;
    }
    where_.after_pump = step_.needs_time;
    step_.refreshes = static_cast<int>(PicScreen.refreshes() - refreshes_before);
    step_.screen_left = where_.screen_left;
    if (ended()) step_.end = where_.exit;
    return step_;
}

void Game::go_to(Stage stage, std::int16_t counter) {
    where_.stage = stage;
    where_.counter = counter;
    where_.waiting = false;
    where_.after_pump = false;
    control_.at_break = false;
}

bool Game::take_event(const InputEvent& event) {
    if (!takes_events()) return false;
    switch (event.kind) {
        case InputEvent::Kind::down:
            keys.down(event.key_code);
            Form_KeyDown(event.key_code);
            break;
        case InputEvent::Kind::tap:
            keys.tap(event.key_code);
            Form_KeyDown(event.key_code);
            break;
        case InputEvent::Kind::up:
            keys.up(event.key_code);
            break;
        case InputEvent::Kind::close:
            Form_QueryUnload();
            break;
        case InputEvent::Kind::end:
            finish(ExitReason::script_end);
            break;
    }
    return takes_events();
}

void Game::wait_then(std::int32_t Bt, std::int32_t Wt, Stage next, std::int16_t counter) {
    where_.wait_base = Bt;
    where_.wait_ms = Wt;
    where_.waiting = true;
    where_.stage = next;
    where_.counter = counter;
    control_.at_break = false;
}

void Game::finish(ExitReason why) {
    where_.stage = Stage::ended;
    where_.waiting = false;
    where_.exit = why;
}

Game::Next Game::run_stage() {
    switch (where_.stage) {
        case Stage::starting:
            start_up();
            break;
        case Stage::enlarging_columns:
            enlarge_column();
            break;
        case Stage::enlarging_rows:
            enlarge_row();
            break;
        case Stage::title:
            title();
            break;
        case Stage::title_stretch:
            stretch_title();
            break;
        case Stage::title_menu:
            title_menu();
            break;
        case Stage::match_pass:
            match_pass();
            break;
        case Stage::space_press:
            return space_press();
        case Stage::opponent_chosen:
            where_.stage = Stage::space_press;
            return Next::pump;
        case Stage::match_continue:
            match_continue();
            break;
        case Stage::round_intro:
            game_start();
            break;
        case Stage::walk_in:
            walk_in();
            break;
        case Stage::lift_field:
            lift_field();
            break;
        case Stage::frame:
            frame();
            break;
        case Stage::frame_end:
            frame_end();
            break;
        case Stage::pause_release:
            return pause_release(Stage::pause_wait);
        case Stage::pause_wait:
            return pause_wait();
        case Stage::pause_release_again:
            return pause_release(Stage::frame);
        case Stage::round_over:
            round_over();
            break;
        case Stage::falling:
            fall_into_drop();
            break;
        case Stage::result:
            result_panel();
            break;
        case Stage::match_next:
            match_next();
            break;
        case Stage::farewell:
            quit_sequence();
            break;
        case Stage::farewell_line:
            reveal_farewell_row();
            break;
        case Stage::credit_line:
            reveal_credit_columns();
            break;
        case Stage::farewell_end:
            finish(ExitReason::quit);
            break;
        case Stage::ended:
            break;
    }
    return Next::go;
}

}  // namespace vuro
