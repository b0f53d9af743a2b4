// The bladder gauge, its blink when full, and relief.
#include "game/game.h"

namespace vuro {

namespace {

constexpr Colour kYellow = rgb(255, 255, 0);
constexpr Colour kOrange = rgb(255, 187, 0);

}  // namespace

// One step up; at a full bladder, one blink instead: the gauge's inside is
// inverted by exclusive-or, and the next call puts it back.
void Game::urine_increase(std::uint8_t Pn) {
    Player& player = players[Pn];
    const int h = hud(Pn);
    if (player.bladder < 28) {
        ++player.bladder;
        PicScreen.Line(34 + 3 * player.bladder + h, 211, 1, 15, player.bladder <= 20 ? kYellow : kOrange,
                       LineShape::box);
        return;
    }
    PicScreen.DrawMode = 7;
    PicScreen.Line(35 + h, 209, 86, 19, palette(14), LineShape::box_fill);
    PicScreen.DrawMode = 13;
}

void Game::WC_time(std::uint8_t Pn) {
    Player& player = players[Pn];
    if (player.bladder == 0) return;
    const int h = hud(Pn);
    // The window's top-left pixel, never covered by a column, tells whether
    // the blink is showing; take it off before emptying.
    if (PicScreen.Point(36 + h, 210) != 0) urine_increase(Pn);
    if (player.bladder == 1) {
        PicScreen.Line(38 + h, 211, -1, 15, palette(0), LineShape::box_fill);
        player.bladder = 0;
    } else {
        PicScreen.Line(35 + 3 * player.bladder + h, 211, -4, 15, palette(0), LineShape::box_fill);
        player.bladder -= 2;
    }
    player.anim = 1 - player.anim;
    BitBlt(PicScreen, player.x, 300, 32, 32, PicGrp, 256 + 32 * player.anim, 32 * Pn, RasterOp::SRCCOPY);
}

}  // namespace vuro
