// The game state as a value: compared whole, and hashed the same way on
// every machine, so that games playing the same keys agree and games a key
// apart do not (every field's part in the hash: snapshot_test.cpp).
#include <string>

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

// What two games online compare: the same keys give the same state and
// hash at every frame; a key more, and they differ from the frame after it.
TEST(StateTest, GamesOnTheSameKeysHashAlikeAndOneKeyApartDiffer) {
    const std::string start = "3100 down SPACE\n3200 up SPACE\n13000 down SLASH\n";
    const std::string rest = "14000 up SLASH\n20000 end\n";
    test::GameOnScript same(start + rest), twin(start + rest), apart(start + "13520 tap Z\n" + rest);
    const auto hash = [](const test::GameOnScript& run) { return state_hash(run.game.state()); };
    for (std::int64_t ms = 12500; ms <= 14500; ms += 50) {
        for (test::GameOnScript* run : {&same, &twin, &apart})
            ASSERT_TRUE(run->run_to(Stage::frame, [&] { return run->host.elapsed_ms() >= ms; })) << ms;
        ASSERT_EQ(same.host.elapsed_ms(), apart.host.elapsed_ms());
        EXPECT_EQ(same.game.state(), twin.game.state()) << ms;
        EXPECT_EQ(hash(same), hash(twin)) << ms;
        // Stopped before a frame runs: the press shows once the frame after it ran.
        if (same.host.elapsed_ms() <= 13550) {
            EXPECT_EQ(hash(apart), hash(same)) << ms;
        } else if (same.host.elapsed_ms() <= 13650) {
            EXPECT_NE(apart.game.state(), same.game.state()) << ms;
            EXPECT_NE(hash(apart), hash(same)) << "the press at 13.52 s did not show by " << ms;
        }
    }
}

TEST(StateTest, TheHashIsTheSameOnEveryMachineAndBuild) {
    // Written down once: a new field, another order or another byte order changes them.
    EXPECT_EQ(state_hash(GameState{}), 0xe7c86f79239d2fafu);
    EXPECT_EQ(state_hash(mid_round()), 0x3d69222f9f04f98du);
}

}  // namespace
}  // namespace vuro
