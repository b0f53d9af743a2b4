// The end of a round: the fall into the drop or the loser's pose, the win
// counted, and the result panel.
#include "game/game.h"
#include "screen/text_buffer.h"

namespace vuro {

namespace {

// The winners' names, seven-character fields: Player1, a second person, the computer.
constexpr std::u32string_view kNames = U"Player1Player2  CPU  ";

}  // namespace

void Game::round_over() {
    if (round_result == RoundResult::aborted) {  // nothing to show, nothing won
        if (observer_) observer_->round_ended(*this);
        return match_next();
    }
    if (round_result == RoundResult::ring_out || round_result == RoundResult::double_ring_out) {
        where_.fall_y = 300;
        return go_to(Stage::falling);
    }
    if (winner != kNobody) {
        const int loser = 1 - winner;
        BitBlt(PicScreen, players[loser].x, 300, 32, 32, PicGrp, 192, 32 * loser, RasterOp::SRCCOPY);
        PicScreen.Refresh();
    }
    go_to(Stage::result);
}

void Game::result_panel() {
    panel(172, 174, 167, 38);
    panel(174, 166, 163, 14);
    if (winner == kNobody) {
        lprint(235, 168, texts_.draw);
    } else {
        count_win();
        draw_stars(winner);
        PicScreen.ForeColor = palette(0);
        const int name = winner + (winner == 1 && cpu_level > 0 ? 1 : 0);
        TextBuffer line;
        line << texts_.winner_lines[players[winner].wins == 3 ? 1 : 0] << kNames.substr(7 * name, 7) << "]";
        lprint(176, 168, line);
    }
    panel(178, 182, 155, 28);
    PicScreen.ForeColor = palette(9 + 3 * winner);
    PicScreen.FontSize = 18;
    PicScreen.FontBold = Flag::on;
    lprint(180, 184, texts_.reasons[round_result - 1]);
    PicScreen.FontBold = Flag::off;
    PicScreen.FontSize = 9;
    PicScreen.ForeColor = palette(0);
    panel(166, 245, 179, 14);
    lprint(168, 247, texts_.space_prompt);
    if (observer_) observer_->round_ended(*this);
    match_next();
}

// An occupation counts two while the winner has fewer than two wins.
void Game::count_win() {
    std::uint8_t& wins = players[winner].wins;
    wins = static_cast<std::uint8_t>(wins + (round_result == RoundResult::occupation && wins < 2 ? 2 : 1));
}

// The loser (or both, in a double ring-out, the right player first) drops
// off the end of the field into the drop on its side, with a bounce, a
// pass at a time.
void Game::fall_into_drop() {
    const int k = where_.counter;
    if (k > 23) return go_to(Stage::result);
    const std::int16_t fall_prev_y = where_.fall_y;
    where_.fall_y =
        static_cast<std::int16_t>(fall_prev_y + (k >= 16 && k <= 19 ? -4 : 4));  // the bounce: four steps up
    for (int w = winner == kNobody ? 0 : winner; w <= (winner == kNobody ? 1 : winner); ++w) {
        const int loser = 1 - w;
        const int drop_x = 480 * loser;
        PicScreen.Line(k == 0 ? players[loser].x : drop_x, fall_prev_y, 31, 31, palette(0),
                       LineShape::box_fill);
        BitBlt(PicScreen, drop_x, where_.fall_y, 32, 32, PicGrp, 192 + 32 * (k % 2), 32 * loser,
               RasterOp::SRCCOPY);
    }
    PicScreen.Refresh();
    if (where_.fall_y == 364) sound(1);
    wait_then(GetTickCount(), k <= 15 ? 50 : 75, Stage::falling, static_cast<std::int16_t>(k + 1));
}

}  // namespace vuro
