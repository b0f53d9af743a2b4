// Making, throwing, flying and melting snowballs.
#include "game/game.h"

namespace vuro {

namespace {

constexpr int kBallCellX = 352, kBallCellY = 32;
constexpr int kSplashCellX = 320;

}  // namespace

// Each call moves make_progress through 1, 2, 3, 0, so four calls make one ball; none while stock
// is 3 or bladder is 28 or more. At 0 the bar is cleared and the new ball's icon is drawn at 53 +
// 17 * stock + h, so stock 1 lands at 70 + h; otherwise one bar segment is painted, progress 2 at
// 46 + h.
void Game::snowball_make(std::uint8_t Pn) {
    Player& player = players[Pn];
    if (player.stock >= 3 || player.bladder >= 28) return;
    const int h = hud(Pn);
    player.make_progress = static_cast<std::uint8_t>((player.make_progress + 1) % 4);
    if (player.make_progress == 0) {
        beep();
        PicScreen.Line(37 + h, 188, 25, 15, palette(0), LineShape::box_fill);
        ++player.stock;
        BitBlt(PicScreen, 53 + 17 * player.stock + h, 188, 16, 16, PicGrp, kBallCellX, kBallCellY,
               RasterOp::SRCCOPY);
    } else {
        PicScreen.Line(28 + 9 * player.make_progress + h, 188, 7, 15, palette(15), LineShape::box_fill);
    }
    player.anim = 1 - player.anim;
    BitBlt(PicScreen, player.x, 300, 32, 32, PicGrp, 64 + 32 * player.anim, 32 * Pn, RasterOp::SRCCOPY);
}

// Asked with throw_timer 0: starts the throw if the player may. Then two
// frames of wind-up poses, and the release in the third.
void Game::snowball_throw(std::uint8_t Pn) {
    Player& player = players[Pn];
    if (player.throw_timer == 0) {
        // Starting needs a free '0' slot, a ball in stock and bladder below 28; the call that
        // starts the throw draws nothing.
        if (player.slots_text() != "111" && player.stock > 0 && player.bladder < 28) player.throw_timer = 3;
        return;
    }
    // Timer 3 shows the pose at 128 and timer 2 the pose at 160; the release comes when the timer
    // reaches 1.
    if (player.throw_timer >= 2) {
        BitBlt(PicScreen, player.x, 300, 32, 32, PicGrp, 128 + 32 * (3 - player.throw_timer), 32 * Pn,
               RasterOp::SRCCOPY);
        --player.throw_timer;
        return;
    }
    BitBlt(PicScreen, player.x, 300, 32, 32, PicGrp, 32 * player.anim, 32 * Pn, RasterOp::SRCCOPY);
    // The ball takes the first free slot.
    const std::size_t k = player.slots_text().find('0');
    // The icon erased is the one make drew for the current stock, before stock drops.
    PicScreen.Line(53 + 17 * player.stock + hud(Pn), 188, 15, 15, palette(0), LineShape::box_fill);
    --player.stock;
    // The ball starts just ahead of the thrower: past Player1's right edge, or 16 pixels left of
    // the right player.
    player.ball_x[k] = static_cast<std::int16_t>(Pn == 0 ? player.x + 32 : player.x - 16);
    player.ball_y[k] = 300;
    player.ball_step[k] = 0;
    player.slots[k] = '1';
    player.throw_timer = 0;
}

void Game::snowball_fly(std::uint8_t Pn) {
    Player& player = players[Pn];
    for (std::size_t k = 0; k < 3; ++k)
        if (player.slots[k] == '1') fly_ball(Pn, k);
}

// One flight step of ball k: hit test, erase, draw, advance.
void Game::fly_ball(std::uint8_t Pn, std::size_t k) {
    Player& player = players[Pn];
    Player& opponent = players[1 - Pn];
    std::int16_t& ball_x = player.ball_x[k];
    std::int16_t& ball_y = player.ball_y[k];
    std::uint8_t& step = player.ball_step[k];
    std::int16_t& prev_x = ball_prev_x[k][Pn];
    std::int16_t& prev_y = ball_prev_y[k][Pn];
    const bool drawn_before = step > 0;

    // Low over the ground the ball meets the opponent; a hit splashes at once.
    if (ball_y > 287 && step < 19 && ball_x - opponent.x > -5 && ball_x - opponent.x < 21) {
        sound(0);
        opponent.knockback = 15;
        opponent.throw_timer = 0;
        step = 18;
        ball_y -= 16;
    }

    // Step 19 means a splash was drawn last, so its larger box is cleared; the splash is shifted
    // 16 left for the right player, as when it was drawn.
    if (drawn_before) {
        if (step == 19)
            PicScreen.Line(prev_x - 16 * Pn, prev_y, 31, 31, palette(0), LineShape::box_fill);
        else
            PicScreen.Line(prev_x, prev_y, 15, 15, palette(0), LineShape::box_fill);
    }

    // Steps 0 to 17 draw the ball, 18 the splash, and 19 only clears it and frees the slot.
    if (step < 18) {
        BitBlt(PicScreen, ball_x, ball_y, 16, 16, PicGrp, kBallCellX, kBallCellY, RasterOp::SRCPAINT);
    } else if (step == 18) {
        BitBlt(PicScreen, ball_x - 16 * Pn, ball_y, 32, 32, PicGrp, kSplashCellX, 32 * Pn,
               RasterOp::SRCPAINT);
    } else if (player.throw_timer == 0) {
        // The erase boxes may have cut into the opponent's sprite: repair it.
        opponent.anim = 1 - opponent.anim;
        const int pose = opponent.knockback > 0 ? 192 : 0;
        BitBlt(PicScreen, opponent.x, 300, 32, 32, PicGrp, pose + 32 * opponent.anim, 32 * (1 - Pn),
               RasterOp::SRCCOPY);
    }

    if (step == 19) {
        player.slots[k] = '0';
        return;
    }
    ++step;
    prev_x = ball_x;
    prev_y = ball_y;
    ball_x = static_cast<std::int16_t>(ball_x + (Pn == 0 ? 8 : -8));
    // The offsets -8 to 8 sum to zero, so after step 17 the ball is back at height 300.
    if (step < 18)
        ball_y = static_cast<std::int16_t>(ball_y + step - 9);  // up 8, 7, ... 1, level, down 1, ... 8
}

// The segment erased is the one painted for the current progress, undoing one make call.
void Game::snowball_melt(std::uint8_t Pn) {
    Player& player = players[Pn];
    if (player.make_progress == 0) return;
    PicScreen.Line(28 + 9 * player.make_progress + hud(Pn), 188, 7, 15, palette(0), LineShape::box_fill);
    --player.make_progress;
}

}  // namespace vuro
