// The farewell: the title screen's ESC clears everything, builds a strip of
// text and the two small players on the sprite sheet's surface, reveals it
// on the screen, waits two seconds and ends the program.
#include "game/game.h"
#include "screen/text_buffer.h"

namespace vuro {

void Game::quit_sequence() {
    where_.key_preview = false;  // a second ESC must not start it again
    PicScreen.Cls();
    PicGrp.Cls();
    BitBlt(PicGrp, 112, 3, 8, 8, PicGrp, 0, 0, RasterOp::SRCCOPY);
    BitBlt(PicGrp, 235, 3, 8, 8, PicGrp, 0, 8, RasterOp::SRCCOPY);
    // The farewell line, two spaces (where the right player's small pose
    // stands) and the game's credit line.
    PicGrp.CurrentX = 124;
    PicGrp.CurrentY = 0;
    TextBuffer strip;
    strip << texts_.farewell << "  Vurorudeva Rov!! Snow-Fight";
    PicGrp.Print(strip);
    go_to(Stage::farewell_line);
}

// The farewell line grows downward from y 140, its newest row drawn out to
// the bottom of the screen; a row is shown as it is drawn.
void Game::reveal_farewell_row() {
    const int i = where_.counter;
    BitBlt(PicScreen, 190, 423, 131, 1, PicGrp, 112, i, RasterOp::SRCCOPY);
    msxcopy(190, 423, 320, 141 + static_cast<float>(i), PicScreen, 190, 422);
    PicScreen.Refresh();
    if (i < 11)
        ++where_.counter;
    else
        go_to(Stage::credit_line);
}

// The credit line opens from the middle outward, its outermost columns
// drawn out to both edges; then the farewell stays two seconds.
void Game::reveal_credit_columns() {
    const int i = where_.counter;
    BitBlt(PicScreen, 0, 155, 1, 11, PicGrp, 323 - i, 0, RasterOp::SRCCOPY);
    BitBlt(PicScreen, 511, 155, 1, 11, PicGrp, 324 + i, 0, RasterOp::SRCCOPY);
    const float f = static_cast<float>(i);  // msxcopy's coordinates are floating point
    msxcopy(0, 155, 254 - f, 166, PicScreen, 1, 155);
    msxcopy(511, 155, 257 + f, 166, PicScreen, 510, 155);
    PicScreen.Refresh();
    if (i < 80)
        ++where_.counter;
    else
        wait_then(GetTickCount(), 2000, Stage::farewell_end);
}

}  // namespace vuro
