// The window's two events: the ESC key and the close request. Each sets
// what happens next; neither runs it.
#include "game/game.h"
#include "game/key_codes.h"

namespace vuro {

void Game::Form_KeyDown(int key_code) {
    if (!where_.key_preview || key_code != code_of(KeyCode::escape)) return;
    if (in_game == 0) {
        // The farewell takes over from whatever was waiting, and never gives back.
        go_to(Stage::farewell);
        return;
    }
    if (pause_flag == Flag::on) {
        pause_flag = Flag::off;
        round_result = RoundResult::aborted;
    }
}

void Game::Form_QueryUnload() {
    finish(ExitReason::close);
}

}  // namespace vuro
