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

struct SdlClockTest : SdlHostFixture {
    // A wait of `game` on the host, as a stage of the game waits; false when
    // the program ended first.
    bool wait(Game& game, std::int32_t base, std::int32_t ms) {
        game.wait_then(base, ms, Stage::frame_end);
        return test::run_to(game, host, Stage::frame_end);
    }
};

// What arrives in the middle of a wait: a timer pushes it, as the desktop would.
void push_after(Uint32 ms, SDL_Event& event) {
    const auto push_it = [](Uint32, void* param) -> Uint32 {
        SDL_PushEvent(static_cast<SDL_Event*>(param));
        return 0;
    };
    ASSERT_NE(SDL_AddTimer(ms, push_it, &event), 0) << SDL_GetError();
}

// Each pump is a game millisecond, held back until real time has come to
// it: a hundred pumps take a tenth of a second. A pump that may block (the
// game waits) has the host's turn sleep through the whole wait, and the
// game clock catches up after it without waiting again. After a stall, the
// game hurries to catch up no more than PacedClock::kMaxCatchUp.
TEST_F(SdlClockTest, EachPumpIsAGameMillisecondPacedToRealTime) {
    const auto time_pumps = [&](int pumps, auto block_ms) {
        const auto start = steady_clock::now();
        for (int i = 0; i < pumps; ++i) pump(static_cast<std::uint32_t>(block_ms(i)));
        return steady_clock::now() - start;
    };
    const std::uint32_t first_tick = host.tick_count();
    EXPECT_GE(time_pumps(100, [](int) { return 0; }), milliseconds(99));
    const auto start = steady_clock::now();
    pump(100);  // a wait of 100 ms, as Game::wait pumps it
    EXPECT_GE(steady_clock::now() - start, milliseconds(98)) << "the pump did not sleep through the wait";
    // The milliseconds slept through are played at once, none of them waiting.
    for (std::uint32_t left = 99; left > 0; --left)
        ASSERT_EQ(host.try_pump(left), Pump::played) << "the clock did not catch up";
    EXPECT_EQ(host.tick_count() - first_tick, 200u);

    SDL_Delay(300);
    const auto after_stall = time_pumps(200, [](int) { return 0; });
    EXPECT_GE(after_stall, milliseconds(200) - PacedClock::kMaxCatchUp - milliseconds(1));
    EXPECT_LT(after_stall, milliseconds(5000)) << "the pumps hung";
}

// A key taken in the middle of a wait counts at the game millisecond of
// the moment it came, as the runner would play it: the clock catches up
// before it takes the key.
TEST_F(SdlClockTest, AKeyCountsAtTheMillisecondItIsTaken) {
    std::vector<std::int64_t> happened;
    host.on_happening([&](const ScriptEvent& event) { happened.push_back(event.ms); });
    for (int i = 0; i < 10; ++i) pump();
    SDL_Event escape = key_event(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    push_after(40, escape);
    while (host.clock().elapsed_ms() < 110) pump(static_cast<std::uint32_t>(110 - host.clock().elapsed_ms()));
    ASSERT_EQ(happened.size(), 1u);
    // Not before the key came; later only as much as a busy machine's timer is late.
    EXPECT_GE(happened[0], 10 + 38);
    EXPECT_LE(happened[0], 110);
}

// ---- Waiting ----

// A frame waits for its tick: the wait must end on it, neither before (the
// game would run fast) nor a tick later (it would run slow), while the
// window sleeps in between.
TEST_F(SdlClockTest, AGamesWaitEndsOnTheTickItWaitsFor) {
    Game game = test::game_on();
    std::vector<std::int32_t> waited;
    const auto start = steady_clock::now();
    for (int i = 0; i < 10; ++i) {
        const auto base = static_cast<std::int32_t>(host.tick_count());
        wait(game, base, 50);
        const std::int32_t ticks = game.GetTickCount() - base;
        EXPECT_GE(ticks, 50);
        waited.push_back(ticks);
    }
    // A wait that started late (the machine was busy) ends that much
    // sooner, so the waits keep real time together, not each alone.
    EXPECT_GT(steady_clock::now() - start, milliseconds(10 * 50) - PacedClock::kMaxCatchUp);
    std::ranges::sort(waited);
    EXPECT_EQ(waited[waited.size() / 2], 50) << "most waits end a tick late or more";
}

TEST_F(SdlClockTest, AGamesWaitHandlesEscAndTheCloseButtonAsTheyCome) {
    Game game = test::game_on();
    // In the pause, ESC abandons the match; the wait goes on to its end.
    game.in_game = 1;
    game.pause_flag = -1;
    SDL_Event escape = key_event(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    push_after(20, escape);
    auto base = static_cast<std::int32_t>(host.tick_count());
    EXPECT_TRUE(wait(game, base, 100));
    EXPECT_EQ(game.round_result, 10);
    EXPECT_GE(game.GetTickCount() - base, 100);

    SDL_Event close{};
    close.type = SDL_QUIT;
    push_after(20, close);
    base = static_cast<std::int32_t>(host.tick_count());
    EXPECT_FALSE(wait(game, base, 1000));
    EXPECT_EQ(game.where().exit, ExitReason::close);
    EXPECT_LT(game.GetTickCount() - base, 500) << "the close request waited for the wait to end";
}

}  // namespace
}  // namespace vuro
