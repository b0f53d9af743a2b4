// The computer opponent: one action per frame in which it is free to act.
#include "game/game.h"

namespace vuro {

// Grades 1..5 differ in how often they re-decide their walking and how fast
// they press to make a ball or relieve.
void Game::cpu_pace_set() {
    cpu_pace[0] = static_cast<std::uint8_t>((cpu_level % 2 == 1 ? 60 : 20) - (cpu_level == 5 ? 50 : 0));
    cpu_pace[1] = static_cast<std::uint8_t>(4 - (cpu_level == 3 ? 1 : 0) - (cpu_level == 5 ? 2 : 0));
}

// Actions: 0 stand, 1 make, 2 relieve, 3 step right (back), 4 step left
// (forward), 5 throw. Each rule overrides the ones before it.
std::uint8_t Game::cpu_thinking() {
    const Player& human = players[0];
    const Player& cpu = players[1];
    const int gap = cpu.x - human.x;

    if (cpu_action != 3 && cpu_action != 4) cpu_action = 0;
    if (frame_count % cpu_pace[0] == 0) cpu_action = gap > 160 ? 4 : 3;
    if (cpu.x > 400) cpu_action = 4;
    // Only at gaps where a ball hits a standing opponent.
    if (cpu.slots_text() == "000" && ((gap > 139 && gap < 181) || gap < 40)) cpu_action = 5;

    if (cpu.stock == 0) cpu_mode = 1;
    if (cpu_mode == 1) {
        cpu_action = frame_count % cpu_pace[1] == 0 ? 1 : 0;
        if (cpu.stock == 3) cpu_mode = 0;
    }
    if (cpu_level > 2 && (human.knockback > 0 || (human.stock == 0 && cpu.stock > 0) || human.x < 65))
        cpu_action = 4;

    if (cpu.bladder == 28) cpu_mode = 2;
    if (cpu_mode == 2) {
        cpu_action = frame_count % cpu_pace[1] == 0 ? 2 : 0;
        if (cpu.bladder == 0) cpu_mode = 0;
    }
    return cpu_action;
}

}  // namespace vuro
