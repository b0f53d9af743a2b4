// Waiting on the tick counter, and the window's events it lets through.
#include <gtest/gtest.h>

#include "test_support.h"

namespace vuro {
namespace {

TEST(WaitTest, ReturnsExactlyWhenItsTimeHasPassed) {
    test::GameOnScript run("1000 end");
    const std::int32_t start = run.game.GetTickCount();
    run.game.wait(start, 50);
    EXPECT_EQ(run.host.elapsed_ms(), 50);
    // Counted from the tick given, not from the call: 20 ms were spent already.
    const std::int32_t base = run.game.GetTickCount();
    run.game.wait(base, 20);
    run.game.wait(base, 50);
    EXPECT_EQ(run.host.elapsed_ms(), 100);
}

TEST(WaitTest, ATimeAlreadyUpHandlesNoEvent) {
    test::GameOnScript run("0 close");
    const std::int32_t now = run.game.GetTickCount();
    run.game.wait(now, 0);
    run.game.wait(now, -5);
    run.game.wait(now - 100, 50);
    EXPECT_EQ(run.host.elapsed_ms(), 0);
    EXPECT_EQ(test::run_until_end([&] { run.game.wait(now, 10); }), ExitReason::close);
}

TEST(WaitTest, CrossesTheWrapOfTheTickCounter) {
    test::GameOnScript run("1000 end", VURO_DATA_DIR, 0xFFFFFFF0u);
    const std::int32_t start = run.game.GetTickCount();
    run.game.wait(start, 50);
    EXPECT_EQ(run.host.elapsed_ms(), 50);
    EXPECT_EQ(run.host.tick_count(), 0x22u);
}

TEST(WaitTest, EscapeOnTheTitleEndsTheProgramAndInAPauseAbortsTheRound) {
    test::GameOnScript run("5 down ESC\n10 up ESC\n20 down ESC\n1000 end");
    run.game.in_game = 1;
    const std::int32_t start = run.game.GetTickCount();
    run.game.wait(start, 8);
    EXPECT_EQ(run.game.round_result, 0) << "ESC in play does nothing";
    run.game.pause_flag = -1;
    run.game.wait(start, 30);
    EXPECT_EQ(run.game.round_result, 10);
    EXPECT_EQ(run.game.pause_flag, 0);

    test::GameOnScript title("5 down ESC\n9000 end");
    EXPECT_EQ(test::run_until_end([&] { title.game.wait(start, 100); }), ExitReason::quit);
    EXPECT_EQ(title.host.elapsed_ms(), 5 + 2000) << "the farewell's reveals take no time";
}

}  // namespace
}  // namespace vuro
