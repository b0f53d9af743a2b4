// Waiting on the tick counter, and the window's events a wait lets through.
#include <gtest/gtest.h>

#include "test_support.h"

namespace vuro {
namespace {

// The stage a test's wait goes on to; the test stops before it runs.
constexpr Stage kAfterWait = Stage::frame_end;

// Waits on `run`'s game from tick `base` for `ms`; false when the program ended first.
bool wait(test::GameOnScript& run, std::int32_t base, std::int32_t ms) {
    run.game.wait_then(base, ms, kAfterWait);
    return run.run_to(kAfterWait);
}

std::int32_t now(test::GameOnScript& run) {
    return static_cast<std::int32_t>(run.host.tick_count());
}

TEST(WaitTest, ReturnsExactlyWhenItsTimeHasPassed) {
    test::GameOnScript run("1000 end");
    ASSERT_TRUE(wait(run, now(run), 50));
    EXPECT_EQ(run.host.elapsed_ms(), 50);
    // Counted from the tick given, not from the call: 20 ms were spent already.
    const std::int32_t base = now(run);
    ASSERT_TRUE(wait(run, base, 20));
    ASSERT_TRUE(wait(run, base, 50));
    EXPECT_EQ(run.host.elapsed_ms(), 100);
    EXPECT_EQ(run.game.GetTickCount(), now(run)) << "the game reads the tick of its step";
}

TEST(WaitTest, ATimeAlreadyUpHandlesNoEvent) {
    test::GameOnScript run("0 close");
    const std::int32_t start = now(run);
    struct Case {
        std::int32_t from_start, ms;
    };
    for (const Case c : {Case{0, 0}, Case{0, -5}, Case{-100, 50}})
        ASSERT_TRUE(wait(run, start + c.from_start, c.ms));
    EXPECT_EQ(run.host.elapsed_ms(), 0);
    EXPECT_FALSE(wait(run, start, 10));
    EXPECT_EQ(run.game.where().exit, ExitReason::close);
    EXPECT_EQ(run.host.elapsed_ms(), 1) << "the close request ends the wait at its first pump";
}

TEST(WaitTest, CrossesTheWrapOfTheTickCounter) {
    test::GameOnScript run("1000 end", VURO_DATA_DIR, 0xFFFFFFF0u);
    ASSERT_TRUE(wait(run, now(run), 50));
    EXPECT_EQ(run.host.elapsed_ms(), 50);
    EXPECT_EQ(run.host.tick_count(), 0x22u);
}

TEST(WaitTest, EscapeOnTheTitleEndsTheProgramAndInAPauseAbortsTheRound) {
    test::GameOnScript run("5 down ESC\n10 up ESC\n20 down ESC\n1000 end");
    run.game.in_game = 1;
    const std::int32_t start = now(run);
    ASSERT_TRUE(wait(run, start, 8));
    EXPECT_EQ(run.game.round_result, 0) << "ESC in play does nothing";
    run.game.pause_flag = -1;
    ASSERT_TRUE(wait(run, start, 30));
    EXPECT_EQ(run.game.round_result, 10);
    EXPECT_EQ(run.game.pause_flag, 0);

    test::GameOnScript title("5 down ESC\n9000 end");
    EXPECT_FALSE(wait(title, start, 100)) << "the farewell never gives back";
    EXPECT_EQ(title.game.where().exit, ExitReason::quit);
    EXPECT_EQ(title.host.elapsed_ms(), 5 + 2000) << "the farewell's reveals take no time";
}

}  // namespace
}  // namespace vuro
