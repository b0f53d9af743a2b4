// Whole rounds played through the replay program, checked on its trace and
// its screen shots: a hit at touching distance, a computer opponent's round
// to a ring-out, three idle minutes to time-up, and a round abandoned in the pause.
#include <charconv>
#include <stdexcept>
#include <string_view>

#include <gtest/gtest.h>

#include "test_support.h"

namespace vuro {
namespace {

// Player1 releases space at 3200 ms; the round's first frame starts 8900 ms later.
constexpr int kFirstFrame = 12100;
constexpr std::string_view kStartMatch = "3100 down SPACE\n3200 up SPACE\n";

// One line of the trace, read by field name.
struct TraceLine {
    std::string_view text;

    std::string_view event() const { return string_after(text, "ev"); }
    int number(std::string_view key) const { return number_after(text, key); }
    // A field of player Pn's record in a frame line.
    int player(int Pn, std::string_view key) const { return number_after(player_text(Pn), key); }
    std::string_view slots(int Pn) const { return string_after(player_text(Pn), "slots"); }

private:
    std::string_view player_text(int Pn) const {
        const std::size_t second = text.find("},{");
        return Pn == 0 ? text.substr(0, second) : text.substr(second);
    }
    static std::size_t value_at(std::string_view in, std::string_view key) {
        const std::string quoted = "\"" + std::string(key) + "\":";
        const std::size_t at = in.rfind(quoted);  // players' fields follow the frame's own
        if (at == std::string_view::npos) throw std::invalid_argument("no " + quoted);
        return at + quoted.size();
    }
    static int number_after(std::string_view in, std::string_view key) {
        const std::size_t at = value_at(in, key);
        int value = 0;
        std::from_chars(in.data() + at, in.data() + in.size(), value);
        return value;
    }
    static std::string_view string_after(std::string_view in, std::string_view key) {
        const std::size_t at = value_at(in, key) + 1;
        return in.substr(at, in.find('"', at) - at);
    }
};

struct Trace {
    explicit Trace(const test::ReplayRun& run) {
        for (const std::string& line : run.trace) {
            lines.push_back({line});
            if (lines.back().event() == "frame") frames.push_back({line});
        }
    }
    std::vector<TraceLine> events(std::string_view name) const {
        std::vector<TraceLine> found;
        for (const TraceLine& line : lines)
            if (line.event() == name) found.push_back(line);
        return found;
    }
    // The frame whose base tick is `t`.
    const TraceLine& frame_at(int t) const {
        for (const TraceLine& frame : frames)
            if (frame.number("t") == t) return frame;
        throw std::invalid_argument("no frame at " + std::to_string(t));
    }
    std::vector<TraceLine> lines, frames;
};

// The sprite sheet as start-up enlarges it.
const Surface& sprite_sheet() {
    static test::GameOnScript started("0 end");
    [[maybe_unused]] static const bool loaded = [] {
        started.run();
        return true;
    }();
    return started.game.PicGrp;
}

TEST(RoundReplayTest, RightPlayersBallAtTouchingDistanceHitsOnLeavingTheHand) {
    test::TempFolder folder;
    std::string script(kStartMatch);
    // Four taps of the make key in every other frame, then the throw key.
    for (int n = 0; n < 4; ++n) script += std::to_string(kFirstFrame + 10 + 100 * n) + " tap BACKSLASH\n";
    script += "12510 tap RBRACKET\n12760 shot hit.png\n14000 end\n";
    const auto run = test::run_replay(script, {"--shots", folder.path});
    ASSERT_EQ(run.status, 0) << run.errors;
    const Trace trace(run);

    ASSERT_EQ(trace.events("round").size(), 1u);
    EXPECT_EQ(trace.events("round")[0].number("t"), kFirstFrame);
    EXPECT_EQ(trace.frames.front().number("t"), kFirstFrame);
    ASSERT_EQ(trace.events("beep").size(), 1u);
    EXPECT_EQ(trace.events("beep")[0].number("t"), 12450) << "the fourth press, in the eighth frame";
    EXPECT_EQ(trace.frame_at(12450).player(1, "stock"), 1);

    // Request, two wind-up poses, the release, then the ball's first step hits.
    for (auto [t, timer] : {std::pair{12550, 3}, {12600, 2}, {12650, 1}, {12700, 0}})
        EXPECT_EQ(trace.frame_at(t).player(1, "throw_timer"), timer) << t;
    EXPECT_EQ(trace.frame_at(12700).slots(1), "100");
    const auto sounds = trace.events("sound");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].number("n"), 0);
    EXPECT_EQ(sounds[0].number("t"), 12750);
    // Player1's turn came before the hit: the knock-back starts in the next frame.
    for (int k = 0; k <= 15; ++k) {
        const TraceLine& frame = trace.frame_at(12750 + 50 * k);
        EXPECT_EQ(frame.player(0, "knockback"), 15 - k) << k;
        EXPECT_EQ(frame.player(0, "x"), 224 - 4 * k) << k;
    }
    EXPECT_EQ(trace.frame_at(12800).slots(1), "000") << "the splash is gone after one frame";

    // The splash is ORed in 16 pixels above the ground, where the ball left.
    const Image shot = test::read_png(folder.file("hit.png"));
    const Surface& sheet = sprite_sheet();
    for (int dy = 0; dy < 32; ++dy)
        for (int dx = 0; dx < 32; ++dx) {
            const Colour splash = sheet.Point(320 + dx, 32 + dy);
            ASSERT_EQ(shot.at(224 + dx, 284 + dy) & splash, splash) << dx << "," << dy;
        }
    EXPECT_EQ(shot.at(10, 396), palette(7));
    EXPECT_EQ(shot.at(32, 332), palette(15));
    EXPECT_EQ(shot.at(100, 360), palette(9));
    EXPECT_EQ(shot.at(400, 360), palette(12));
}

TEST(RoundReplayTest, ComputerOpponentKnocksAnIdlePlayerOutOfTheField) {
    // One step right picks the first grade; it throws only where a ball hits.
    const auto run = test::run_replay("3100 tap RIGHT\n4600 down SPACE\n4700 up SPACE\n300000 end\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    const Trace trace(run);
    ASSERT_EQ(trace.events("round").size(), 1u);
    EXPECT_EQ(trace.events("round")[0].number("cpu_level"), 1);
    EXPECT_EQ(trace.frames.front().number("cpu_mode"), 1) << "no ball at the start: restocking";

    const auto results = trace.events("result");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].number("round_result"), 2);
    EXPECT_EQ(results[0].number("winner"), 1);
    const TraceLine& last = trace.frames.back();
    EXPECT_EQ(last.player(0, "x"), 16);
    EXPECT_EQ(last.number("round_result"), 2);

    int throws = 0;
    for (std::size_t i = 1; i < trace.frames.size(); ++i) {
        const TraceLine &before = trace.frames[i - 1], &now = trace.frames[i];
        const int frame_count = now.number("frame_count");
        // It decides after Player1's turn and before its own step.
        const int gap = before.player(1, "x") - now.player(0, "x");
        if (now.player(1, "throw_timer") == 3) {
            ++throws;
            EXPECT_TRUE(gap < 40 || (gap >= 140 && gap <= 180)) << "a throw at gap " << gap;
            // Its flight comes first in its turn: a ball may end just before the decision.
            EXPECT_EQ(now.slots(1), "000") << "with a ball of its own still in the air";
        }
        const bool pressed = now.player(1, "make_progress") > before.player(1, "make_progress") ||
                             now.player(1, "stock") > before.player(1, "stock");
        if (pressed) {
            EXPECT_EQ(frame_count % 4, 0) << "a make press between its press frames";
        }
    }
    const auto hits = trace.events("sound");
    int hit_sounds = 0;
    for (const TraceLine& sound : hits) {
        if (sound.number("n") != 0) continue;
        ++hit_sounds;
        EXPECT_EQ(trace.frame_at(sound.number("t")).player(0, "knockback"), 15);
    }
    EXPECT_GE(throws, hit_sounds);
    EXPECT_GE(hit_sounds, 1);
}

TEST(RoundReplayTest, ThreeMinutesWithoutAResultEndInTimeUpForTheLargerTerritory) {
    // The right player steps back once, then Player1 steps forward over the middle.
    std::string script(kStartMatch);
    script += "12110 tap SLASH\n12160 tap C\n200000 end\n";
    const auto run = test::run_replay(script);
    ASSERT_EQ(run.status, 0) << run.errors;
    const Trace trace(run);
    ASSERT_EQ(trace.frames.size(), 3601u);
    for (std::size_t i = 0; i < trace.frames.size(); ++i)
        ASSERT_EQ(trace.frames[i].number("t"), kFirstFrame + 50 * static_cast<int>(i));
    EXPECT_EQ(trace.frames[2].number("border_x"), 260);
    const TraceLine& last = trace.frames.back();
    EXPECT_EQ(last.number("day"), 3);
    EXPECT_EQ(last.number("round_result"), 3);
    EXPECT_EQ(last.number("winner"), 0);
    EXPECT_EQ(trace.frames[3599].number("round_result"), 0);
    const auto results = trace.events("result");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].number("round_result"), 3);
    EXPECT_EQ(results[0].number("winner"), 0);
}

TEST(RoundReplayTest, EscInThePauseAbandonsTheMatchAfterThreeBeeps) {
    std::string script(kStartMatch);
    script += "12190 down SPACE\n12230 up SPACE\n12300 tap ESC\n20000 end\n";
    const auto run = test::run_replay(script);
    ASSERT_EQ(run.status, 0) << run.errors;
    const Trace trace(run);
    EXPECT_EQ(trace.frames.size(), 2u);
    const auto beeps = trace.events("beep");
    ASSERT_EQ(beeps.size(), 3u);
    EXPECT_EQ(beeps[0].number("t"), 12200);
    EXPECT_EQ(beeps[1].number("t"), 12230);
    EXPECT_EQ(beeps[2].number("t"), 12300);
    const auto results = trace.events("result");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].number("round_result"), 10);
    EXPECT_EQ(trace.events("title").size(), 2u) << "back to the title at once";
}

}  // namespace
}  // namespace vuro
