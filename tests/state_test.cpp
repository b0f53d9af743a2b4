// The game state as a value: copied whole, compared whole, and hashed the
// same way on every machine, so that any change of any field shows.
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "test_support.h"

namespace vuro {
namespace {

// A state far from the defaults, as in the middle of a round.
GameState mid_round() {
    GameState s;
    s.players[0] = {120, 1, 0, 3, 2, 5, 1, {'1', '0', '0', 0}, {160, 0, 0}, {290, 0, 0}, {4, 0, 0}, 17, 1};
    s.players[1] = {330, 0, 2, 0, 0, 1, 3, {'0', '0', '0', 0}, {}, {}, {}, 28, 2};
    s.cpu_level = 3;
    s.in_game = 1;
    s.border_x = 200;
    s.frame_count = 731;
    s.locals.day = 2;
    s.locals.sun_low = Flag::on;
    s.cpu_action = CpuAction::step_forward;
    s.cpu_mode = CpuMode::relieving;
    s.ball_prev_x[0][0] = 152;
    return s;
}

TEST(StateTest, EveryFieldChangesTheHash) {
    const std::function<void(GameState&)> changes[] = {
        [](GameState& s) { s.players[0].x += 4; },
        [](GameState& s) { s.players[1].anim ^= 1; },
        [](GameState& s) { s.players[0].throw_timer = 3; },
        [](GameState& s) { s.players[1].knockback = 15; },
        [](GameState& s) { s.players[0].make_progress = 3; },
        [](GameState& s) { s.players[1].melt_timer = 9; },
        [](GameState& s) { s.players[0].stock = 3; },
        [](GameState& s) { s.players[1].slots[2] = '1'; },
        [](GameState& s) { s.players[0].ball_x[1] = 8; },
        [](GameState& s) { s.players[1].ball_y[2] = 8; },
        [](GameState& s) { s.players[0].ball_step[0] = 5; },
        [](GameState& s) { s.players[1].bladder = 27; },
        [](GameState& s) { s.players[0].wins = 2; },
        [](GameState& s) { s.cpu_level = 5; },
        [](GameState& s) { s.in_game = 0; },
        [](GameState& s) { s.round_result = RoundResult::time_up; },
        [](GameState& s) { s.winner = kNobody; },
        [](GameState& s) { s.cpu_pace[1] = 4; },
        [](GameState& s) { s.border_x = 204; },
        [](GameState& s) { s.stick_dir = Direction::up_left; },
        [](GameState& s) { s.frame_count = 732; },
        [](GameState& s) { s.pause_flag = Flag::on; },
        [](GameState& s) { s.match_phase = 1; },
        [](GameState& s) { s.locals.day = 3; },
        [](GameState& s) { s.locals.sun_low = Flag::off; },
        [](GameState& s) { s.locals.make_key_prev[1] = Flag::on; },
        [](GameState& s) { s.locals.drawn = 1; },
        [](GameState& s) { s.locals.active = Flag::on; },
        [](GameState& s) { s.locals.bladder_period = 10; },
        [](GameState& s) { s.cpu_action = CpuAction::throw_ball; },
        [](GameState& s) { s.cpu_mode = CpuMode::fighting; },
        [](GameState& s) { s.ball_prev_x[2][1] = 300; },
        [](GameState& s) { s.ball_prev_y[1][0] = 264; },
    };
    const GameState base = mid_round();
    std::set<std::uint64_t> hashes{state_hash(base)};
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        GameState changed = base;
        changes[i](changed);
        EXPECT_NE(changed, base) << "change " << i;
        EXPECT_TRUE(hashes.insert(state_hash(changed)).second) << "change " << i << " leaves the hash";
    }
}

TEST(StateTest, TheHashIsTheSameOnEveryMachineAndBuild) {
    // Written down once: a new field, another order or another byte order changes them.
    EXPECT_EQ(state_hash(GameState{}), 0xe7c86f79239d2fafu);
    EXPECT_EQ(state_hash(mid_round()), 0x3d69222f9f04f98du);
}

}  // namespace
}  // namespace vuro
