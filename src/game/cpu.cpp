// The computer opponent: one action per frame in which it is free to act.
#include "game/game.h"

namespace vuro {

// Grades 1..5 differ in how often they re-decide their walking and how fast
// they press to make a ball or relieve.
void Game::cpu_pace_set() {
    cpu_pace[0] = static_cast<std::uint8_t>((cpu_level % 2 == 1 ? 60 : 20) - (cpu_level == 5 ? 50 : 0));
    cpu_pace[1] = static_cast<std::uint8_t>(4 - (cpu_level == 3 ? 1 : 0) - (cpu_level == 5 ? 2 : 0));
}

// One action; each rule overrides the ones before it. The computer plays
// the right player, so stepping right is back and stepping left forward.
std::uint8_t Game::cpu_thinking() {
    const Player& human = players[0];
    const Player& cpu = players[1];
    const int gap = cpu.x - human.x;

    if (cpu_action != CpuAction::step_back && cpu_action != CpuAction::step_forward)
        cpu_action = CpuAction::stand;
    if (frame_count % cpu_pace[0] == 0)
        cpu_action = gap > 160 ? CpuAction::step_forward : CpuAction::step_back;
    if (cpu.x > 400) cpu_action = CpuAction::step_forward;
    // Only at gaps where a ball hits a standing opponent.
    if (cpu.slots_text() == "000" && ((gap > 139 && gap < 181) || gap < 40))
        cpu_action = CpuAction::throw_ball;

    if (cpu.stock == 0) cpu_mode = CpuMode::stocking_up;
    if (cpu_mode == CpuMode::stocking_up) {
        cpu_action = frame_count % cpu_pace[1] == 0 ? CpuAction::make : CpuAction::stand;
        if (cpu.stock == 3) cpu_mode = CpuMode::fighting;
    }
    if (cpu_level > 2 && (human.knockback > 0 || (human.stock == 0 && cpu.stock > 0) || human.x < 65))
        cpu_action = CpuAction::step_forward;

    if (cpu.bladder == 28) cpu_mode = CpuMode::relieving;
    if (cpu_mode == CpuMode::relieving) {
        cpu_action = frame_count % cpu_pace[1] == 0 ? CpuAction::relieve : CpuAction::stand;
        if (cpu.bladder == 0) cpu_mode = CpuMode::fighting;
    }
    return cpu_action;
}

}  // namespace vuro
