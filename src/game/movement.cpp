// A step of 4 pixels along the sprite row, the territory border it pushes,
// and the two endings by position: occupation and ring-out.
#include "game/game.h"

namespace vuro {

void Game::player_move(std::uint8_t Pn) {
    Player& player = players[Pn];
    const Player& opponent = players[1 - Pn];
    PicScreen.Line(player.x, 300, 31, 31, 0, LineShape::box_fill);

    // Forward (toward the opponent) only while a gap is left; back always.
    if (Pn == 0) {
        if (stick_dir == Direction::left) player.x -= 4;
        if (stick_dir == Direction::right && player.x < opponent.x - 32) player.x += 4;
    } else {
        if (stick_dir == Direction::right) player.x += 4;
        if (stick_dir == Direction::left && player.x > opponent.x + 32) player.x -= 4;
    }

    player.anim = 1 - player.anim;
    const int pose = player.knockback > 0 ? 192 : 0;
    BitBlt(PicScreen, player.x, 300, 32, 32, PicGrp, pose + 32 * player.anim, 32 * Pn, RasterOp::SRCCOPY);

    // The border only moves forward for the one who pushes it, one step at a
    // time, painting the strip of the bar it has just passed.
    if (Pn == 0 && player.x + 32 > border_x) {
        border_x = player.x + 32;
        PicScreen.Line(border_x - 4, 355, 3, 31, palette(9), LineShape::box_fill);
    }
    if (Pn == 1 && player.x < border_x) {
        border_x = player.x;
        PicScreen.Line(border_x, 355, 3, 31, palette(12), LineShape::box_fill);
    }

    if (border_x == 416 - 320 * Pn) {
        winner = Pn;
        round_result = RoundResult::occupation;
    }
    if (player.x == 16 + 448 * Pn) {
        // The other player went out earlier in this frame: both are out.
        if (round_result == RoundResult::ring_out) {
            winner = kNobody;
            round_result = RoundResult::double_ring_out;
        } else {
            winner = 1 - Pn;
            round_result = RoundResult::ring_out;
        }
    }
}

}  // namespace vuro
