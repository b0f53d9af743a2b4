// Whole matches through the replay program: the match loop's rounds and
// space presses, the final press back to the title, matches against every
// grade of the computer, and what ESC and closing the window do at each
// moment of the game.
#include <map>

#include <gtest/gtest.h>

#include "test_support.h"

namespace vuro {
namespace {

// A replay script put together from timed lines, in any order.
class Script {
public:
    Script& at(int ms, const std::string& what) {
        lines_.emplace(ms, what);
        return *this;
    }
    // Held for 100 ms, so that the space key wait sees it down.
    Script& space_press(int ms) { return at(ms, "down SPACE").at(ms + 100, "up SPACE"); }
    std::string text() const {
        std::string text;
        for (const auto& [ms, what] : lines_) text += std::to_string(ms) + " " + what + "\n";
        return text;
    }

private:
    std::multimap<int, std::string> lines_;
};

// The trace lines of the match loop: title passes, rounds, results, the exit.
std::vector<std::string> flow_of(const test::ReplayRun& run) {
    std::vector<std::string> flow;
    for (const std::string& line : run.trace)
        for (const char* ev : {"title", "round", "result", "exit"})
            if (line.starts_with(std::string(R"({"ev":")") + ev + "\"")) flow.push_back(line);
    return flow;
}

long number_after(const std::string& line, const std::string& key) {
    const std::size_t at = line.find("\"" + key + "\":");
    return at == std::string::npos ? -1 : std::strtol(line.c_str() + at + key.size() + 3, nullptr, 10);
}

std::string result_line(int ms, int round_result, int winner, int wins0, int wins1) {
    return R"({"ev":"result","t":)" + std::to_string(ms) + R"(,"round_result":)" +
           std::to_string(round_result) + R"(,"winner":)" + std::to_string(winner) + R"(,"wins":[)" +
           std::to_string(wins0) + "," + std::to_string(wins1) + "]}";
}
std::string title_line(int ms) {
    return R"({"ev":"title","t":)" + std::to_string(ms) + "}";
}
std::string round_line(int ms, int cpu_level = 0) {
    return R"({"ev":"round","t":)" + std::to_string(ms) + R"(,"cpu_level":)" + std::to_string(cpu_level) +
           "}";
}
std::string exit_line(int ms, const char* why) {
    return R"({"ev":"exit","t":)" + std::to_string(ms) + R"(,"why":")" + why + "\"}";
}

// The timeline of a round between two people: the press that starts it
// ends 100 ms after it begins, the introduction takes 8900 ms, a ring-out by
// walking takes 52 frames of 50 ms and the fall 1400 ms.
constexpr int kIntro = 8900;
constexpr int kRingOut = 52 * 50 + 1400;

// Each round starts with the press at starts[n]; in it the right player
// walks out ('R'), Player1 walks out ('L'), or both do ('B').
Script two_person_match(const std::vector<int>& starts, std::string_view outs) {
    Script script;
    for (std::size_t n = 0; n < starts.size(); ++n) {
        script.space_press(starts[n]);
        if (n >= outs.size()) continue;
        const int from = n == 0 ? 0 : starts[n] - 500, to = starts[n] + 200 + kIntro + kRingOut;
        if (outs[n] != 'L') script.at(from, "down SLASH").at(to, "up SLASH");
        if (outs[n] != 'R') script.at(from, "down X").at(to, "up X");
    }
    return script;
}

// How a round ended: the result line's round_result, winner and wins.
struct Outcome {
    int round_result, winner, wins0, wins1;
};

// The trace of a walked-out match: a round and its result per outcome, each
// round started by the press at starts[n]; the press after the last round
// brings the title back.
std::vector<std::string> walked_out_match(const std::vector<int>& starts,
                                          const std::vector<Outcome>& outcomes, int end_ms) {
    std::vector<std::string> flow = {title_line(0)};
    for (std::size_t n = 0; n < outcomes.size(); ++n) {
        const int start = starts[n] + 100 + kIntro;
        const Outcome& o = outcomes[n];
        flow.push_back(round_line(start));
        flow.push_back(result_line(start + kRingOut, o.round_result, o.winner, o.wins0, o.wins1));
    }
    flow.push_back(title_line(starts[outcomes.size()] + 100));
    flow.push_back(exit_line(end_ms, "end"));
    return flow;
}

TEST(MatchReplayTest, ThreeRingOutsDecideAMatchAndOneMorePressReturnsToTheTitle) {
    const std::vector<int> starts = {3100, 17000, 31000, 45000};
    const auto run = test::run_replay(two_person_match(starts, "RRR").at(45500, "end").text());
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(flow_of(run), walked_out_match(starts, {{2, 0, 1, 0}, {2, 0, 2, 0}, {2, 0, 3, 0}}, 45500));
}

TEST(MatchReplayTest, AnOccupationCountsTwoButNeverBeyondThreeSoAMatchLastsTwoRounds) {
    // Player1 pushes forward while the right player walks away: Player1's
    // 40th step, in the 41st frame, takes the border to the far end.
    Script script;
    script.at(0, "down C").at(0, "down SLASH").space_press(3100).space_press(17000).space_press(31000);
    const auto run = test::run_replay(script.at(31500, "end").text());
    const int occupied = kIntro + 41 * 50;
    EXPECT_EQ(flow_of(run),
              (std::vector<std::string>{title_line(0), round_line(3200 + kIntro),
                                        result_line(3200 + occupied, 1, 0, 2, 0), round_line(17100 + kIntro),
                                        result_line(17100 + occupied, 1, 0, 3, 0), title_line(31100),
                                        exit_line(31500, "end")}));
}

TEST(MatchReplayTest, DrawsCountNothingAndTheLoserOfARoundMayStillWinTheMatch) {
    const std::vector<int> starts = {3100, 17000, 31000, 45000, 59000, 73000};
    const auto run = test::run_replay(two_person_match(starts, "RLBRR").at(73500, "end").text());
    EXPECT_EQ(flow_of(run),
              walked_out_match(starts, {{2, 0, 1, 0}, {2, 1, 1, 1}, {4, 2, 1, 1}, {2, 0, 2, 1}, {2, 0, 3, 1}},
                               73500));
}

// The large title of two screen shots: the same glyphs or not.
bool same_title(const Image& a, const Image& b) {
    for (int y = 0; y <= 114; ++y)
        for (int x = 183; x <= 328; ++x)
            if (a.at(x, y) != b.at(x, y)) return false;
    return true;
}

TEST(MatchReplayTest, OnlyAThreeToNothingMatchChangesTheNextTitle) {
    struct Case {
        const char* outs;
        bool changed;  // 雪辱戦 in place of 雪合戦
    };
    for (const Case& c : {Case{"RRR", true}, Case{"LLL", true}, Case{"RLRR", false}}) {
        SCOPED_TRACE(c.outs);
        test::TempFolder folder;
        std::vector<int> starts;
        for (std::size_t n = 0; n <= std::string_view(c.outs).size(); ++n) starts.push_back(3100 + 14000 * n);
        const int next_title = starts.back() + 100;
        Script script = two_person_match(starts, c.outs);
        script.at(3050, "shot first.png").at(next_title + 3050, "shot next.png").at(next_title + 3100, "end");
        const auto run = test::run_replay(script.text(), {"--shots", folder.path});
        ASSERT_EQ(run.status, 0) << run.errors;
        ASSERT_EQ(flow_of(run).end()[-2], title_line(next_title));
        EXPECT_EQ(
            !same_title(test::read_png(folder.file("first.png")), test::read_png(folder.file("next.png"))),
            c.changed);
    }
}

// Player1 walks out of the field from the first frame of every round, so
// the computer wins every round, by ring-out or by occupation.
TEST(MatchReplayTest, EveryGradeOfTheComputerBeatsAPlayerWhoWalksOut) {
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE(level);
        Script script;
        script.at(0, "down X");
        for (int n = 0; n < level; ++n) script.at(3100 + 300 * n, "tap RIGHT");
        std::vector<int> releases;
        for (int press = 3100 + 300 * level, n = 0; n < 4; ++n, press += 14000) {
            script.space_press(press);
            releases.push_back(press + 100);
        }
        const auto run = test::run_replay(script.at(releases.back() + 500, "end").text());
        ASSERT_EQ(run.status, 0) << run.errors;

        const auto flow = flow_of(run);
        int cpu_wins = 0;
        std::size_t i = 1;
        for (; i < flow.size() && cpu_wins < 3; i += 2) {
            ASSERT_EQ(number_after(flow[i], "cpu_level"), level) << flow[i];
            const std::string& line = flow[i + 1];
            const long round_result = number_after(line, "round_result");
            ASSERT_TRUE(round_result == 1 || round_result == 2) << line;
            cpu_wins += round_result == 1 && cpu_wins < 2 ? 2 : 1;
            EXPECT_EQ(line, result_line(number_after(line, "t"), round_result, 1, 0, cpu_wins));
        }
        EXPECT_EQ(cpu_wins, 3);
        // The match was decided in round i / 2; its final press is the next one.
        ASSERT_LT(i, flow.size());
        EXPECT_EQ(flow[i], title_line(releases[(i - 1) / 2]));
    }
}

// Two people; the right player walks out of the field in every round. The
// first round ends at 16100; the second starts at 26000.
Script two_rounds_script() {
    Script script;
    script.at(0, "down SLASH").space_press(3100).space_press(17000);
    return script;
}

const std::vector<std::string> kTwoRounds = {title_line(0), round_line(12100), result_line(16100, 2, 0, 1, 0),
                                             round_line(26000), exit_line(26500, "end")};

TEST(MatchReplayTest, EscEndsTheProgramOnTheTitleScreenAndAbortsOnlyAPausedRound) {
    struct Case {
        const char* moment;
        std::vector<std::pair<int, std::string>> events;
        std::vector<std::string> flow;
    };
    const Case cases[] = {
        {"title animation", {{1000, "tap ESC"}}, {title_line(0), exit_line(3000, "quit")}},
        {"title wait", {{3050, "tap ESC"}}, {title_line(0), exit_line(5050, "quit")}},
        {"walk-in", {{5000, "tap ESC"}}, kTwoRounds},
        {"lift", {{10000, "tap ESC"}}, kTwoRounds},
        {"a frame", {{13000, "tap ESC"}}, kTwoRounds},
        {"the fall", {{15000, "tap ESC"}}, kTwoRounds},
        {"result panel", {{16500, "tap ESC"}}, kTwoRounds},
        {"pause waiting for the resume press",
         {{13000, "down SPACE"}, {13100, "up SPACE"}, {13300, "tap ESC"}},
         {title_line(0), round_line(12100), result_line(13300, 10, 0, 0, 0), title_line(13300),
          round_line(26000), exit_line(26500, "end")}},
        {"pause with its space key still held",
         {{13000, "down SPACE"}, {13200, "tap ESC"}, {13500, "up SPACE"}},
         {title_line(0), round_line(12100), result_line(13500, 10, 0, 0, 0), title_line(13500),
          round_line(26000), exit_line(26500, "end")}},
        {"other keys on the title screen", {{1000, "tap A"}, {3050, "tap Z"}}, kTwoRounds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        Script script = two_rounds_script();
        for (const auto& [ms, what] : c.events) script.at(ms, what);
        const auto run = test::run_replay(script.at(26500, "end").text());
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(flow_of(run), c.flow);
    }
}

TEST(MatchReplayTest, AnAbortedRoundEndsTheMatchAtOnceAndTheNextMatchStartsAfresh) {
    Script script = two_rounds_script();
    // Paused in the second round, then abandoned; a new match after the title.
    script.at(27000, "down SPACE").at(27100, "up SPACE").at(27300, "tap ESC").space_press(31000);
    const auto run = test::run_replay(script.at(44500, "end").text());
    EXPECT_EQ(flow_of(run),
              (std::vector<std::string>{
                  title_line(0), round_line(12100), result_line(16100, 2, 0, 1, 0), round_line(26000),
                  result_line(27300, 10, 0, 1, 0), title_line(27300), round_line(31100 + kIntro),
                  result_line(31100 + kIntro + kRingOut, 2, 0, 1, 0), exit_line(44500, "end")}));
}

TEST(MatchReplayTest, ClosingTheWindowEndsTheProgramAtOnceWhateverItIsDoing) {
    struct Case {
        const char* moment;
        std::vector<std::pair<int, std::string>> events;
        int close_ms;
        int exit_ms;  // when the close is handled
    };
    const Case cases[] = {
        // Start-up handles no window events: the first pump of the title does.
        {"start-up", {}, 0, 1},
        {"title animation", {}, 1000, 1000},
        {"title wait", {}, 3050, 3050},
        {"choice of opponent", {{3000, "tap RIGHT"}}, 3100, 3100},
        {"walk-in", {}, 5000, 5000},
        {"lift", {}, 10000, 10000},
        {"a frame", {}, 13000, 13000},
        {"pause", {{13000, "down SPACE"}, {13100, "up SPACE"}}, 13300, 13300},
        {"the fall", {}, 15000, 15000},
        {"result panel", {}, 16500, 16500},
        {"farewell wait", {{3050, "tap ESC"}}, 4000, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        Script script = two_rounds_script();
        for (const auto& [ms, what] : c.events) script.at(ms, what);
        const auto run = test::run_replay(script.at(c.close_ms, "close").text());
        EXPECT_EQ(run.status, 0) << run.errors;
        ASSERT_FALSE(run.trace.empty());
        EXPECT_EQ(run.trace.back(), exit_line(c.exit_ms, "close"));
    }
}

}  // namespace
}  // namespace vuro
