// The window's two events: the ESC key and the close request.
#include "devices/key_codes.h"
#include "game/game.h"

namespace vuro {

void Game::Form_KeyDown(int key_code) {
    if (!key_preview || key_code != code_of(KeyCode::escape)) return;
    if (in_game == 0) quit_sequence();  // never returns
    if (pause_flag == Flag::on) {
        pause_flag = Flag::off;
        round_result = RoundResult::aborted;
    }
}

void Game::Form_QueryUnload() {
    throw ProgramEnd{ExitReason::close};
}

}  // namespace vuro
