// The arena and the round's introduction: the ground, the sun dial, the
// head-up displays, the walk-in and the lift of the field.
#include "game/game.h"

namespace vuro {

namespace {

constexpr Colour kLightEarth = rgb(182, 110, 36);
constexpr Colour kDarkEarth = rgb(146, 73, 0);

}  // namespace

// Clears the screen and draws the dithered ground strip: a 4 x 2 seed per
// band, tiled across and down by smearing copies.
void Game::ground_draw() {
    PicScreen.Cls();
    for (int k = 0; k < 4; ++k) {
        const bool first = k == 0 || k == 3;
        const int x = 2 * (k % 2), row = k / 2;
        PicScreen.Line(x, 396 + row, 2, 0, first ? palette(15) : palette(7));
        PicScreen.Line(x, 404 + row, 2, 0, first ? palette(10) : palette(2));
        PicScreen.Line(x, 408 + row, 2, 0, first ? kLightEarth : kDarkEarth);
    }
    msxcopy(0, 396, 507, 409, PicScreen, 4, 396);
    msxcopy(0, 396, 511, 401, PicScreen, 0, 398);
    msxcopy(0, 404, 511, 405, PicScreen, 0, 406);
    msxcopy(0, 408, 511, 421, PicScreen, 0, 410);
}

// The round's introduction: the dial and the displays, then the walk-in and
// the rise of the field, a pass at a time.
void Game::game_start() {
    panel(218, 8, 74, 31);
    draw_sun_dial();
    draw_hud();
    go_to(Stage::walk_in);
}

// The field has risen: the bar, the players ready, and the round begins.
void Game::round_ready() {
    draw_territory_bar();
    for (int i = 0; i < 2; ++i) {
        Player& player = players[i];
        player.x = static_cast<std::int16_t>(224 + 32 * i);
        player.make_progress = 0;
        player.stock = 0;
        player.throw_timer = 0;
        player.knockback = 0;
        player.slots = {'0', '0', '0', '\0'};
        player.anim = 0;
        player.melt_timer = 0;
        player.bladder = 0;
    }
    round_result = RoundResult::playing;
    border_x = players[1].x;
    frame_count = 0;
    keybuffer_clear();
    if (observer_) observer_->round_started(*this);
    game_main();
}

void Game::draw_sun_dial() {
    PicScreen.FillStyle = 0;
    PicScreen.FillColor = palette(8);
    PicScreen.Circle(255, 130, 82, palette(8));
    PicScreen.Circle(255, 130, 82, palette(15), pi / 4, 1.25 * pi);
    PicScreen.FillColor = palette(0);
    PicScreen.Circle(255, 130, 81, palette(9));
    PicScreen.FillColor = kDarkEarth;
    PicScreen.Circle(255, 130, 16, palette(15));
    PicScreen.FillStyle = 1;
    PicScreen.Circle(255, 130, 15, palette(2));
}

// Player1's display is drawn and copied for the right player; then the
// names and the stars of the wins so far.
void Game::draw_hud() {
    panel(32, 167, 92, 64);
    panel(34, 169, 39, 14);
    panel(84, 169, 38, 14);
    panel(34, 185, 31, 21);
    PicScreen.Line(36, 187, 27, 17, palette(0), LineShape::box_fill);
    panel(67, 185, 55, 21);
    PicScreen.Line(69, 187, 51, 17, palette(0), LineShape::box_fill);
    panel(34, 208, 88, 21);
    PicScreen.Line(36, 210, 84, 17, palette(0), LineShape::box_fill);
    BitBlt(PicScreen, 387, 167, 93, 65, PicScreen, 32, 167, RasterOp::SRCCOPY);

    for (int i = 0; i < 2; ++i) {
        const int h = hud(i);
        PicScreen.ForeColor = palette(9 + 3 * i);
        const std::string_view name = texts_.hud_names[i == 0 ? 0 : cpu_level == 0 ? 1 : 2];
        lprint(static_cast<std::int16_t>(36 + h), 171, name);
        lprint(static_cast<std::int16_t>(37 + h), 171, name);  // struck twice: bold
        draw_stars(i);
    }
}

// Three stars, yellow for each win; leaves the text colour black.
void Game::draw_stars(int i) {
    for (int j = 0; j < 3; ++j) {
        PicScreen.ForeColor = j < players[i].wins ? palette(14) : palette(0);
        lprint(static_cast<std::int16_t>(86 + hud(i) + 12 * j), 171, "★");
    }
}

// The players walk in from both edges to the middle, 4 pixels a pass.
void Game::walk_in() {
    const int k = where_.counter;
    if (k > 56) return go_to(Stage::lift_field);
    const int phase = k % 2;
    PicScreen.Line(4 * k - 4, 364, 3, 31, palette(0), LineShape::box_fill);
    BitBlt(PicScreen, 4 * k, 364, 32, 32, PicGrp, 32 * phase, 0, RasterOp::SRCCOPY);
    PicScreen.Line(512 - 4 * k, 364, 3, 31, palette(0), LineShape::box_fill);
    BitBlt(PicScreen, 480 - 4 * k, 364, 32, 32, PicGrp, 32 * phase, 32, RasterOp::SRCCOPY);
    PicScreen.Refresh();
    wait_then(GetTickCount(), 100, Stage::walk_in, static_cast<std::int16_t>(k + 1));
}

// The middle of the ground rises 64 pixels, two a pass, while the screen
// jerks one pixel right and back; the ends stay below as the drops.
void Game::lift_field() {
    const int k = where_.counter;
    if (k > 31) return round_ready();
    BitBlt(PicScreen, 32, 362 - 2 * k, 448, 46, PicScreen, 32, 364 - 2 * k, RasterOp::SRCCOPY);
    PicScreen.Refresh();
    where_.screen_left = static_cast<std::int8_t>(9 - k % 2);
    wait_then(GetTickCount(), 100, Stage::lift_field, static_cast<std::int16_t>(k + 1));
}

void Game::draw_territory_bar() {
    panel(93, 352, 325, 42);
    PicScreen.Line(95, 354, 321, 38, palette(0), LineShape::box_fill);
    PicScreen.Line(96, 355, 159, 36, palette(9), LineShape::box_fill);
    PicScreen.Line(256, 355, 159, 36, palette(12), LineShape::box_fill);
    PicScreen.Line(96, 387, 320, 0, palette(0));
}

}  // namespace vuro
