// The frame loop against a machine's clock: a frame that runs late is
// followed at once by the next, which waits its full 50 ms from its own
// start (no frame is added to catch up, none is skipped); and the tick
// counter wrapping around in the middle of play changes nothing.
#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

#include "session/trace.h"
#include "test_support.h"

namespace vuro {
namespace {

// A machine that may stall: when asked to, its clock jumps `stall_ms`
// ahead inside the next present(), as if drawing had taken that long.
class StallingHost : public ScriptedHost {
public:
    StallingHost(std::vector<ScriptEvent> script, std::uint32_t stall_ms)
        : ScriptedHost(std::move(script)), stall_ms_(stall_ms) {}

    std::uint32_t tick_count() override { return ScriptedHost::tick_count() + stalled_ms_; }
    void present() override {
        ScriptedHost::present();
        if (stall_due_) stalled_ms_ += stall_ms_;
        stall_due_ = false;
    }
    void stall_at_next_present() { stall_due_ = true; }

private:
    std::uint32_t stall_ms_;
    std::uint32_t stalled_ms_ = 0;
    bool stall_due_ = false;
};

// The trace of the frames, and each frame's first tick; once frame
// `stall_after` has ended, the host stalls in the next frame.
class FrameLog : public Trace {
public:
    FrameLog(std::FILE* out, StallingHost& host, std::size_t stall_after)
        : Trace(out, host.clock()), host_(host), stall_after_(stall_after) {}
    void frame_ended(const Game& game, std::int32_t base_tick) override {
        base_ticks.push_back(base_tick);
        if (base_ticks.size() == stall_after_ + 1) host_.stall_at_next_present();
        Trace::frame_ended(game, base_tick);
    }
    std::vector<std::int32_t> base_ticks;

private:
    StallingHost& host_;
    std::size_t stall_after_;
};

// Each frame's state as the trace has it, without its time.
std::vector<std::string> frame_states(std::FILE* trace) {
    std::vector<std::string> states;
    std::rewind(trace);
    char line[1024];
    while (std::fgets(line, sizeof line, trace)) {
        const std::string_view text = line;
        if (text.starts_with(R"({"ev":"frame")"))
            states.emplace_back(text.substr(text.find(",\"frame_count\"")));
    }
    return states;
}

// One round between two people: the right player walks out from its first
// frame, Player1 stands, and the round ends by ring-out after 52 frames.
constexpr std::string_view kWalkOut = "0 down SLASH\n3100 down SPACE\n3200 up SPACE\n20000 end\n";
constexpr std::size_t kStalledFrame = 11;

struct Frames {
    std::vector<std::int32_t> base_ticks;
    std::vector<std::string> states;
};

// Plays kWalkOut on a machine that stalls `stall_ms` in frame kStalledFrame.
Frames play_stalling(std::uint32_t stall_ms) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace(std::tmpfile(), &std::fclose);
    StallingHost host(test::script(kWalkOut), stall_ms);
    FrameLog log(trace.get(), host, kStalledFrame - 1);
    Game game = test::game_on(VURO_DATA_DIR, &log);
    run_game(game, host);
    return {log.base_ticks, frame_states(trace.get())};
}

TEST(StalledFrameTest, TheNextFrameStartsAtOnceAndEveryFrameStillRunsOnce) {
    const Frames steady = play_stalling(0);
    ASSERT_EQ(steady.base_ticks.size(), 52u);
    struct Case {
        std::uint32_t stall_ms;
        std::int32_t stalled_frame_ms;  // from the stalled frame's start to the next one's
    };
    for (const Case c :
         {Case{30, 50}, Case{49, 50}, Case{50, 50}, Case{51, 51}, Case{120, 120}, Case{5000, 5000}}) {
        SCOPED_TRACE(c.stall_ms);
        const Frames stalled = play_stalling(c.stall_ms);
        EXPECT_EQ(stalled.states, steady.states) << "the same frames, each once, in order";
        ASSERT_EQ(stalled.base_ticks.size(), steady.base_ticks.size());
        for (std::size_t i = 1; i < stalled.base_ticks.size(); ++i) {
            const std::int32_t expected = i == kStalledFrame + 1 ? c.stalled_frame_ms : 50;
            EXPECT_EQ(stalled.base_ticks[i] - stalled.base_ticks[i - 1], expected) << "frame " << i;
        }
    }
}

// A round with everything that waits on the clock: the introduction, frames
// in which both players make two snowballs each and throw them, a pause, the
// right player's walk out, the fall and the result panel, then the next
// introduction.
std::string busy_round() {
    std::string script = "3100 down SPACE\n3200 up SPACE\n";
    for (int ms = 12200; ms < 13800; ms += 200)
        script += std::to_string(ms) + " tap Z\n" + std::to_string(ms + 100) + " tap BACKSLASH\n";
    return script +
           "14000 tap A\n14200 tap RBRACKET\n15000 tap A\n15200 tap RBRACKET\n"
           "18000 down SPACE\n18100 up SPACE\n23000 down SPACE\n23100 up SPACE\n"
           "24000 down SLASH\n35000 up SLASH\n36000 down SPACE\n36100 up SPACE\n48000 end\n";
}

TEST(TickWrapTest, ARoundPlaysTheSameWhereverTheTickCounterWraps) {
    const auto unwrapped = test::run_replay(busy_round());
    ASSERT_EQ(unwrapped.status, 0) << unwrapped.errors;
    ASSERT_GT(unwrapped.trace.size(), 100u);
    constexpr std::uint64_t kWrap = 1ull << 32;
    struct Case {
        const char* moment;
        std::uint64_t start_tick;  // so that the counter wraps at that moment
    };
    for (const Case& c :
         {Case{"on the first frame", kWrap - 12100}, Case{"in a frame", kWrap - 15025},
          Case{"in the pause", kWrap - 20000}, Case{"in the fall", kWrap - 27000},
          Case{"on the result panel", kWrap - 30000}, Case{"in the next introduction", kWrap - 40000},
          Case{"past 2^31, negative as a signed tick, in a frame", (kWrap >> 1) - 15025}}) {
        SCOPED_TRACE(c.moment);
        const auto wrapped = test::run_replay(busy_round(), {"--start-tick", std::to_string(c.start_tick)});
        EXPECT_EQ(wrapped.status, 0) << wrapped.errors;
        EXPECT_EQ(wrapped.trace, unwrapped.trace);
    }
}

}  // namespace
}  // namespace vuro
