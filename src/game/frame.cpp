// One round: frames of 50 ms until a result is set, and the pause.
#include "game/game.h"
#include "screen/text_buffer.h"

namespace vuro {

namespace {

constexpr int kFramesPerSunPlace = 20;
constexpr int kFramesPerDay = 1200;

}  // namespace

void Game::game_main() {
    pause_flag = Flag::off;
    PicScreen.FontSize = 21;
    PicScreen.FontBold = Flag::on;
    locals = {};
    go_to(Stage::frame);
}

// A frame of 50 ms. A result set during a frame takes effect when the frame ends.
void Game::frame() {
    if (round_result != RoundResult::playing) {
        PicScreen.FontBold = Flag::off;
        PicScreen.FontSize = 9;
        return go_to(Stage::round_over);
    }
    const std::int32_t base_tick = GetTickCount();
    locals.drawn = 0;
    if (frame_count % kFramesPerSunPlace == 0) round_clock();
    frame_count = static_cast<std::int16_t>((frame_count + 1) % kFramesPerDay);
    for (std::uint8_t i = 0; i < 2; ++i) player_turn(i);
    if (locals.drawn) PicScreen.Refresh();
    where_.frame_tick = base_tick;
    wait_then(base_tick, 50, Stage::frame_end);
}

void Game::frame_end() {
    if (observer_) observer_->frame_ended(*this, where_.frame_tick);
    pause_flag = msxstrig(0);
    if (pause_flag == Flag::on)
        pause();
    else
        go_to(Stage::frame);
}

// The sun moves on every 20 frames; at the start of a day the day panel
// counts on, and the fourth day never comes: time is up.
void Game::round_clock() {
    if (frame_count == 0) {
        if (locals.day == 3) {
            winner = border_x > 256 ? 0 : border_x < 256 ? 1 : kNobody;
            round_result = RoundResult::time_up;
        } else {
            ++locals.day;
        }
        PicScreen.Line(220, 10, 70, 28, palette(7), LineShape::box_fill);
        const char digit = static_cast<char>('0' + locals.day);
        TextBuffer day_text;
        day_text << texts_.day_before << std::string_view(&digit, 1) << texts_.day_after;
        lprint(220, 10, day_text);
    }
    const int k = frame_count / kFramesPerSunPlace;
    const int previous = k == 0 ? 59 : k - 1;
    PicScreen.Line(sun_path[previous][0], sun_path[previous][1], 31, 31, palette(0), LineShape::box_fill);
    locals.sun_low = k >= 16 && k <= 45 ? Flag::on : Flag::off;
    BitBlt(PicScreen, sun_path[k][0], sun_path[k][1], 32, 32, PicGrp, 384 + 32 * (k % 2),
           locals.sun_low ? 32 : 0, RasterOp::SRCCOPY);
    locals.drawn = 1;
}

// Balls in flight; then knock-back, a throw under way or the player's input;
// then melting and the bladder.
void Game::player_turn(std::uint8_t i) {
    Player& player = players[i];
    locals.active = Flag::off;
    if (player.slots_text() != "000") {
        snowball_fly(i);
        locals.drawn = 1;
    }
    if (player.knockback > 0) {
        --player.knockback;
        stick_dir = i == 0 ? Direction::left : Direction::right;  // backward
        player_move(i);
        if (player.knockback == 0) keybuffer_clear();
        locals.drawn = 1;
    } else if (player.throw_timer > 0) {
        snowball_throw(i);
        locals.active = Flag::on;
        locals.drawn = 1;
    } else {
        input_turn(i);
    }
    player.melt_timer = static_cast<std::uint8_t>((player.melt_timer + 1) % 10);
    if (player.melt_timer == 0) snowball_melt(i);
    // Faster while the sun is low and with three balls in hand, slower while busy.
    locals.bladder_period = static_cast<std::uint8_t>(
        20 - 10 * (locals.sun_low == Flag::on) + 10 * (locals.active == Flag::on) - 4 * (player.stock == 3));
    if (frame_count % locals.bladder_period == 0) urine_increase(i);
}

void Game::input_turn(std::uint8_t i) {
    Player& player = players[i];
    const std::int16_t make_before = locals.make_key_prev[i];
    std::int16_t throw_input = 0;
    if (cpu_level > 0 && i == 1) {
        const std::uint8_t action = cpu_thinking();
        stick_dir = action == CpuAction::relieve        ? Direction::up
                    : action == CpuAction::step_back    ? Direction::right
                    : action == CpuAction::step_forward ? Direction::left
                                                        : Direction::none;
        throw_input = action == CpuAction::throw_ball ? Flag::on : Flag::off;
        locals.make_key_prev[1] =
            action == CpuAction::make || action == CpuAction::relieve ? Flag::on : Flag::off;
    } else {
        stick_dir = msxstick(static_cast<std::uint8_t>(i + 1));
        throw_input = msxstrig(static_cast<std::uint8_t>(i + 1));
        locals.make_key_prev[i] = msxstrig(static_cast<std::uint8_t>(i + 3));
    }

    if (throw_input == Flag::on) {
        snowball_throw(i);
    } else if (stick_dir == Direction::right || stick_dir == Direction::left) {
        player_move(i);
        locals.active = Flag::on;
        locals.drawn = 1;
    } else if (locals.make_key_prev[i] == Flag::on && make_before == Flag::off) {
        // The make key counts only when freshly pressed; up with it relieves.
        if (stick_dir == Direction::up) {
            WC_time(i);
        } else {
            snowball_make(i);
            player.melt_timer = 0;
            locals.active = Flag::on;
        }
    }
}

// The pause panel, then three phases: the opening press released, a new
// press (or ESC, which aborts the round), that press released; a beep
// begins each of them.
void Game::pause() {
    panel(179, 236, 153, 25);
    panel(207, 229, 97, 14);
    PicScreen.FontSize = 9;
    lprint(209, 231, texts_.pause_title);
    PicScreen.FontBold = Flag::off;
    panel(181, 245, 73, 14);
    lprint(183, 247, texts_.pause_resume);
    panel(257, 245, 73, 14);
    lprint(259, 247, texts_.pause_quit);
    PicScreen.FontBold = Flag::on;
    PicScreen.FontSize = 21;

    beep();
    go_to(Stage::pause_release);
}

// The first and the last phase: the key loop pumps while the space key is held.
Game::Next Game::pause_release(Stage next) {
    if (msxstrig(0) == Flag::on) return Next::pump;
    if (next == Stage::frame) {
        PicScreen.Line(179, 229, 153, 32, palette(0), LineShape::box_fill);
        keybuffer_clear();
    } else {
        beep();
    }
    go_to(next);
    return Next::go;
}

Game::Next Game::pause_wait() {
    msxstrig(0);  // the loop's own reading of the key, not used
    if (pause_flag != Flag::on) {
        beep();
        go_to(Stage::pause_release_again);
        return Next::go;
    }
    pause_flag = msxstrig(0) == Flag::off ? Flag::on : Flag::off;
    return Next::pump;
}

}  // namespace vuro
