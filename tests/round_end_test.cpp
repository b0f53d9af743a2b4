// The end of a round: the fall into the drop with its bounce and landing
// sounds, the loser's pose, the win counted and the result panel, for every
// way a round can end.
#include <gtest/gtest.h>

#include "test_support.h"

namespace vuro {
namespace {

// Keeps every picture the game shows with a refresh.
struct FilmingHost : test::FilmingHost {
    FilmingHost() {
        watch = [this](const Image& picture) { shown.push_back(picture); };
    }
    std::vector<Image> shown;
};

// How a round ended, and what the result panel must say about it.
struct Ending {
    const char* what;
    std::uint8_t round_result;
    std::uint8_t winner;
    std::uint8_t cpu_level;
    std::array<std::uint8_t, 2> wins_before;
    std::array<std::uint8_t, 2> wins_after;
    std::array<std::int16_t, 2> x;  // where the players stand when the round ends
    const char* winner_line;        // empty for a draw
    const char* reason_line;
    int reason_colour;
};

constexpr std::array<std::int16_t, 2> kRingOutLeft{16, 180};
constexpr std::array<std::int16_t, 2> kRingOutRight{300, 464};

const Ending kEndings[] = {
    {"occupation at 0 wins counts two",
     1,
     0,
     0,
     {0, 0},
     {2, 0},
     {384, 416},
     "勝負有り！！  勝者[Player1]",
     "- 　占領　 -",
     9},
    {"occupation at 1 win makes three",
     1,
     1,
     0,
     {2, 1},
     {2, 3},
     {64, 96},
     "総合優勝！！  勝者[Player2]",
     "- 　占領　 -",
     12},
    {"occupation at 2 wins adds only one",
     1,
     1,
     4,
     {0, 2},
     {0, 3},
     {64, 96},
     "総合優勝！！  勝者[  CPU  ]",
     "- 　占領　 -",
     12},
    {"occupation for Player1 against the CPU",
     1,
     0,
     2,
     {1, 2},
     {3, 2},
     {384, 440},
     "総合優勝！！  勝者[Player1]",
     "- 　占領　 -",
     9},
    {"ring-out of the right player",
     2,
     0,
     5,
     {0, 0},
     {1, 0},
     kRingOutRight,
     "勝負有り！！  勝者[Player1]",
     "- 　場外　 -",
     9},
    {"ring-out of Player1, deciding",
     2,
     1,
     0,
     {2, 2},
     {2, 3},
     kRingOutLeft,
     "総合優勝！！  勝者[Player2]",
     "- 　場外　 -",
     12},
    {"time-up won by the CPU",
     3,
     1,
     1,
     {0, 1},
     {0, 2},
     {100, 300},
     "勝負有り！！  勝者[  CPU  ]",
     "- 時間切れ -",
     12},
    {"time-up won by Player1 counts one",
     3,
     0,
     0,
     {1, 0},
     {2, 0},
     {180, 340},
     "勝負有り！！  勝者[Player1]",
     "- 時間切れ -",
     9},
    {"time-up draw", 3, 2, 3, {1, 1}, {1, 1}, {100, 300}, "", "- 時間切れ -", 15},
    {"double ring-out", 4, 2, 0, {2, 0}, {2, 0}, {16, 464}, "", "-  共倒れ  -", 15},
};

// Fills both surfaces with random pictures, so that every pixel the round
// end touches, or should leave alone, shows.
void randomise(Game& game) {
    game.PicScreen.load_picture(test::random_picture(512, 424, 3));
    game.PicGrp.load_picture(test::random_picture(640, 64, 4));
    game.PicScreen.ForeColor = palette(0);  // as the round introduction leaves it
}

// A game whose round has just ended as `Ending` says, filmed.
struct EndedRound {
    explicit EndedRound(const Ending& e) {
        randomise(game);
        host.show_window(game.PicScreen.image());
        game.round_result = e.round_result;
        game.winner = e.winner;
        game.cpu_level = e.cpu_level;
        for (int i = 0; i < 2; ++i) {
            game.players[i].wins = e.wins_before[i];
            game.players[i].x = e.x[i];
        }
        before = game.PicScreen.image();
        game.go_to(Stage::round_over);
        test::run_to(game, host, Stage::match_pass);
    }
    FilmingHost host;
    test::GameLog log{&host};
    Game game = test::game_on(VURO_DATA_DIR, &log);
    Image before;
};

// The losing players: both in a draw, though a time-up draw shows nobody.
std::vector<int> losers(const Ending& e) {
    if (e.winner < 2) return {1 - e.winner};
    return e.round_result == 4 ? std::vector<int>{1, 0} : std::vector<int>{};
}

// A ring-out, single or double, ends with the fall into the drop.
bool falls(const Ending& e) {
    return e.round_result == 2 || e.round_result == 4;
}

// The screen the round end must leave, painted from the description of the
// ending: where the losers end up, then the result panel.
Image expected_screen(const Ending& e) {
    Game painter = test::game_on();
    randomise(painter);
    for (int loser : losers(e)) {
        if (falls(e)) {
            // Gone from the field; fallen to the drop's snow in the second phase.
            const int drop_x = 480 * loser;
            painter.PicScreen.Line(e.x[loser], 300, 31, 31, 0, LineShape::box_fill);
            painter.PicScreen.Line(drop_x, 304, 31, 59, 0, LineShape::box_fill);
            BitBlt(painter.PicScreen, drop_x, 364, 32, 32, painter.PicGrp, 224, 32 * loser,
                   RasterOp::SRCCOPY);
        } else {
            BitBlt(painter.PicScreen, e.x[loser], 300, 32, 32, painter.PicGrp, 192, 32 * loser,
                   RasterOp::SRCCOPY);
        }
    }
    painter.panel(172, 174, 167, 38);
    painter.panel(174, 166, 163, 14);
    if (e.winner == 2) {
        painter.lprint(235, 168, "引き分け");
    } else {
        for (int j = 0; j < 3; ++j) {
            painter.PicScreen.ForeColor = j < e.wins_after[e.winner] ? palette(14) : palette(0);
            painter.lprint(static_cast<std::int16_t>(86 + 355 * e.winner + 12 * j), 171, "★");
        }
        painter.PicScreen.ForeColor = palette(0);
        painter.lprint(176, 168, e.winner_line);
    }
    painter.panel(178, 182, 155, 28);
    painter.PicScreen.ForeColor = palette(e.reason_colour);
    painter.PicScreen.FontSize = 18;
    painter.PicScreen.FontBold = -1;
    painter.lprint(180, 184, e.reason_line);
    painter.PicScreen.FontSize = 9;
    painter.PicScreen.FontBold = 0;
    painter.PicScreen.ForeColor = palette(0);
    painter.panel(166, 245, 179, 14);
    painter.lprint(168, 247, "[スペース]キーを押して下さい。");
    return painter.PicScreen.image();
}

TEST(RoundEndTest, EveryEndingLeavesItsResultPanelWinsAndFontState) {
    for (const Ending& e : kEndings) {
        SCOPED_TRACE(e.what);
        EndedRound ended(e);
        const Game& game = ended.game;
        EXPECT_TRUE(test::same_picture(game.PicScreen.image(), expected_screen(e)));
        EXPECT_EQ(+game.players[0].wins, +e.wins_after[0]);
        EXPECT_EQ(+game.players[1].wins, +e.wins_after[1]);
        EXPECT_EQ(+game.round_result, +e.round_result) << "left for the match loop";
        EXPECT_EQ(game.PicScreen.FontSize, 9);
        EXPECT_EQ(game.PicScreen.FontBold, 0);
        EXPECT_EQ(game.PicScreen.ForeColor, palette(0));
    }
}

TEST(RoundEndTest, AnAbortedRoundShowsNothingAndCountsNothing) {
    EndedRound ended({"aborted", 10, 0, 0, {1, 2}, {1, 2}, {200, 300}, "", "", 0});
    EXPECT_TRUE(test::same_picture(ended.game.PicScreen.image(), ended.before));
    EXPECT_EQ(+ended.game.players[0].wins, 1);
    EXPECT_EQ(+ended.game.players[1].wins, 2);
    EXPECT_EQ(ended.host.presents(), 0);
    EXPECT_EQ(ended.host.elapsed_ms(), 0) << "no wait";
    EXPECT_TRUE(ended.log.sounds.empty());
}

TEST(RoundEndTest, TheLoserOfAnOccupationOrTimeUpIsShownAtOnceWithoutWaiting) {
    for (const Ending& e : kEndings) {
        if (falls(e)) continue;
        SCOPED_TRACE(e.what);
        EndedRound ended(e);
        const auto shown = losers(e);
        ASSERT_EQ(ended.host.shown.size(), shown.size()) << "one refresh for the pose, none for a draw";
        for (int loser : shown)
            EXPECT_TRUE(
                test::shows_cell(ended.host.shown[0], e.x[loser], 300, ended.game.PicGrp, 192, 32 * loser));
        EXPECT_EQ(ended.host.elapsed_ms(), 0);
        EXPECT_TRUE(ended.log.sounds.empty());
    }
}

// The falling players' top edge in the 24 passes: down 4 a pass to the
// drop's snow, a bounce of four passes, and down again.
constexpr int kFallY[24] = {304, 308, 312, 316, 320, 324, 328, 332, 336, 340, 344, 348,
                            352, 356, 360, 364, 360, 356, 352, 348, 352, 356, 360, 364};

TEST(RoundEndTest, ARingOutFallsIntoTheDropWithABounceAndLandsTwiceWithASound) {
    for (const Ending& e : kEndings) {
        if (!falls(e)) continue;
        SCOPED_TRACE(e.what);
        EndedRound ended(e);
        ASSERT_EQ(ended.host.shown.size(), 24u) << "one refresh per pass";
        for (int k = 0; k < 24; ++k)
            for (int loser : losers(e))
                EXPECT_TRUE(test::shows_cell(ended.host.shown[k], 480 * loser, kFallY[k], ended.game.PicGrp,
                                             192 + 32 * (k % 2), 32 * loser))
                    << "pass " << k << ", player " << loser;
        // Landings after 15 waits of 50 ms, then after 16 of 50 and 7 of 75.
        const std::vector<test::GameLog::Sound> landings = {{750, 1}, {1325, 1}};
        EXPECT_EQ(ended.log.sounds, landings);
        EXPECT_EQ(ended.host.elapsed_ms(), 1400);
    }
}

}  // namespace
}  // namespace vuro
