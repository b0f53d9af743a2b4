// The title screen, the choice of opponent and the match loop.
#include <cstdlib>

#include "game/game.h"
#include "screen/text_buffer.h"

namespace vuro {

// The program's main loop: every pass shows the title and runs a match.
void Game::title() {
    in_game = 0;
    if (observer_) observer_->title_started(*this);
    ground_draw();
    draw_title_glyphs();
    go_to(Stage::title_stretch);
}

void Game::title_menu() {
    lprint(196, 2, "- Vurorudeva Rov!! -");
    lprint(184, 150, texts_.start_hint);
    lprint(184, 163, texts_.quit_hint);
    panel(171, 225, 168, 14);
    PicScreen.ForeColor = palette(0);
    TextBuffer menu;
    menu << "Player1 vs [←] " << texts_.opponents[cpu_level] << " [→]";
    lprint(173, 227, menu);
    match_phase = 0;
    go_to(Stage::match_pass);
}

// A dark grey title under a white one, one pixel to its left; after a
// match won three to nothing it reads 雪辱戦, a call for revenge.
void Game::draw_title_glyphs() {
    const bool whitewash = std::abs(players[0].wins - players[1].wins) == 3;
    const char* const text = whitewash ? "雪辱戦" : "雪合戦";
    for (int i = 0; i < 2; ++i) {
        PicScreen.ForeColor = palette(8 + 7 * i);
        lprint(static_cast<std::int16_t>(239 - i), 1, text);
    }
}

// The small title is smeared outward column by column, then downward row by
// row, into the large one, a pass at a time. Holding the space key skips the waits.
void Game::stretch_title() {
    const int k = where_.counter;
    if (k > 29) return go_to(Stage::title_menu);
    const float f = static_cast<float>(k);  // msxcopy's coordinates are floating point
    if (k <= 17) {
        msxcopy(238 + f, 1, 184 + 4 * f, 13, PicScreen, 237 + f, 1);
        msxcopy(273 - f, 1, 327 - 4 * f, 13, PicScreen, 274 - f, 1);
    } else {
        msxcopy(183, 29 - f, 328, 275 - 9 * f, PicScreen, 183, 30 - f);
    }
    PicScreen.Refresh();
    const std::int32_t tick = GetTickCount();
    const std::int16_t space = msxstrig(0);
    wait_then(tick, 100 * (1 + space), Stage::title_stretch, static_cast<std::int16_t>(k + 1));
}

// match_phase 0: the title waits for the space key; 1: between rounds;
// 2: after the deciding round; 3: back to the title.
void Game::match_pass() {
    if (match_phase > 2) return go_to(Stage::title);
    stick_dir = msxstick(0);  // forgets a cursor key pressed before
    go_to(Stage::space_press);
}

void Game::match_continue() {
    in_game = 1;
    if (match_phase >= 2) return match_next();
    if (match_phase == 0) {
        if (cpu_level > 0) cpu_pace_set();
        players[0].wins = players[1].wins = 0;
    }
    ground_draw();
    game_start();
}

// After the round (or straight after the space key, past the deciding round).
void Game::match_next() {
    if (players[0].wins < 3 && players[1].wins < 3) match_phase = 0;
    if (round_result == RoundResult::aborted) match_phase = 2;
    ++match_phase;
    go_to(Stage::match_pass);
}

// Waits for the space key to be released, pressed and released (counter:
// which of the three). Each test reads the key twice, once for each
// condition; every pass of the wait pumps once.
Game::Next Game::space_press() {
    const int s = where_.counter;
    const bool still_held = msxstrig(0) == Flag::on && s != 1;
    const bool not_yet_pressed = msxstrig(0) == Flag::off && s == 1;
    if (!still_held && !not_yet_pressed) {
        if (s < 2)
            ++where_.counter;
        else
            go_to(Stage::match_continue);
        return Next::go;
    }
    if (match_phase == 0 && s == 1) {
        choose_opponent();
        if (where_.waiting) return Next::go;
    }
    return Next::pump;
}

// Right and left step through the opponents, wrapping round; any direction
// reprints the name and waits, so a held key steps once per 200 ms.
void Game::choose_opponent() {
    stick_dir = msxstick(0);
    if (stick_dir == Direction::none) return;
    if (stick_dir == Direction::right) cpu_level = cpu_level < 5 ? cpu_level + 1 : 0;
    if (stick_dir == Direction::left) cpu_level = cpu_level > 0 ? cpu_level - 1 : 5;
    // The whole 42 × 12 name field is wiped: the font draws on the cells'
    // last row and column too, which a smaller box would leave behind.
    PicScreen.Line(269, 227, 41, 11, palette(7), LineShape::box_fill);
    lprint(269, 227, texts_.opponents[cpu_level]);
    wait_then(GetTickCount(), 200, Stage::opponent_chosen, where_.counter);
}

}  // namespace vuro
