// The clock: the tick count, and the window's sleep until an event comes
// or the tick a wait asks for.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "sdl_host_fixture.h"
#include "test_support.h"

namespace vuro {
namespace {

using namespace test;

using std::chrono::milliseconds;
using std::chrono::steady_clock;

struct SdlClockTest : SdlHostFixture {};

TEST_F(SdlClockTest, PumpingBlocksOnlyWhileNothingIsPending) {
    enum class Pending { nothing, in_sdl_queue, in_host };
    struct Case {
        std::uint32_t block_ms;
        Pending pending;
        milliseconds at_least, under;
    };
    const Case cases[] = {
        {0, Pending::nothing, milliseconds(0), milliseconds(50)},
        {150, Pending::nothing, milliseconds(140), milliseconds(1000)},
        {2000, Pending::in_sdl_queue, milliseconds(0), milliseconds(500)},
        {2000, Pending::in_host, milliseconds(0), milliseconds(500)},
    };
    for (const Case& c : cases) {
        if (c.pending != Pending::nothing) push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
        if (c.pending == Pending::in_host) host.read_key(kSpace);
        const auto start = steady_clock::now();
        pump(c.block_ms);
        const auto took = steady_clock::now() - start;
        EXPECT_GE(took, c.at_least) << c.block_ms << " ms, pending " << static_cast<int>(c.pending);
        EXPECT_LT(took, c.under) << c.block_ms << " ms, pending " << static_cast<int>(c.pending);
    }
}

TEST_F(SdlClockTest, TheTickCountFollowsTheClockInMilliseconds) {
    using std::chrono::duration_cast;
    const auto before_start = steady_clock::now();
    const std::uint32_t start_tick = host.tick_count();
    const auto after_start = steady_clock::now();
    SDL_Delay(100);
    const auto before_end = steady_clock::now();
    const std::uint32_t end_tick = host.tick_count();
    const auto after_end = steady_clock::now();
    const auto ticks = static_cast<std::int64_t>(end_tick - start_tick);
    EXPECT_GE(ticks, duration_cast<milliseconds>(before_end - after_start).count() - 1);
    EXPECT_LE(ticks, duration_cast<milliseconds>(after_end - before_start).count() + 1);
}

// ---- Waiting ----

// A frame waits for its tick: the wait must end on it, neither before (the
// game would run fast) nor a tick later (it would run slow), while the
// window sleeps in between.
TEST_F(SdlClockTest, AGamesWaitEndsOnTheTickItWaitsFor) {
    Game game(host, test::fonts(), VURO_DATA_DIR);
    std::vector<std::int32_t> waited;
    for (int i = 0; i < 10; ++i) {
        const auto start = steady_clock::now();
        const std::int32_t base = game.GetTickCount();
        game.wait(base, 50);
        const std::int32_t ticks = game.GetTickCount() - base;
        EXPECT_GE(ticks, 50);
        // The base tick was read up to a millisecond into its tick.
        EXPECT_GT(steady_clock::now() - start, milliseconds(49));
        waited.push_back(ticks);
    }
    std::ranges::sort(waited);
    EXPECT_EQ(waited[waited.size() / 2], 50) << "most waits end a tick late or more";
}

// What arrives in the middle of a wait: a timer pushes it, as the desktop would.
void push_after(Uint32 ms, SDL_Event& event) {
    const auto push_it = [](Uint32, void* param) -> Uint32 {
        SDL_PushEvent(static_cast<SDL_Event*>(param));
        return 0;
    };
    ASSERT_NE(SDL_AddTimer(ms, push_it, &event), 0) << SDL_GetError();
}

TEST_F(SdlClockTest, AGamesWaitHandlesEscAndTheCloseButtonAsTheyCome) {
    Game game(host, test::fonts(), VURO_DATA_DIR);
    // In the pause, ESC abandons the match; the wait goes on to its end.
    game.in_game = 1;
    game.pause_flag = -1;
    SDL_Event escape = key_event(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    push_after(20, escape);
    std::int32_t base = game.GetTickCount();
    game.wait(base, 100);
    EXPECT_EQ(game.round_result, 10);
    EXPECT_GE(game.GetTickCount() - base, 100);

    SDL_Event close{};
    close.type = SDL_QUIT;
    push_after(20, close);
    base = game.GetTickCount();
    EXPECT_EQ(test::run_until_end([&] { game.wait(base, 1000); }), ExitReason::close);
    EXPECT_LT(game.GetTickCount() - base, 500) << "the close request waited for the wait to end";
}

}  // namespace
}  // namespace vuro
