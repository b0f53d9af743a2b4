// Steps along the sprite row: who may step where, the territory border and
// its painted columns, and the endings by position (occupation, ring-out,
// both out, and which of them stands when two come in one frame).
#include <gtest/gtest.h>

#include "test_support.h"

namespace vuro {
namespace {

constexpr std::uint8_t kRight = 3, kLeft = 7;

// A started game on a fresh arena; the players and the border are placed by each test.
struct MovementTest : ::testing::Test {
    MovementTest() { test::start_round(run); }
    void place(int x0, int x1, int border) {
        game.players[0].x = static_cast<std::int16_t>(x0);
        game.players[1].x = static_cast<std::int16_t>(x1);
        game.border_x = static_cast<std::int16_t>(border);
    }
    void step(std::uint8_t Pn, std::uint8_t direction) {
        game.stick_dir = direction;
        game.player_move(Pn);
    }
    Colour at(int x, int y) const { return game.PicScreen.Point(x, y); }
    // Whether the sprite row shows the sheet's cell at (cx, cy) at x.
    bool shows_cell(int x, int cx, int cy) const {
        return test::shows_cell(game.PicScreen.image(), x, 300, game.PicGrp, cx, cy);
    }
    test::GameOnScript run{"0 end"};
    Game& game = run.game;
};

TEST_F(MovementTest, ForwardNeedsAGapBackwardIsNeverRefused) {
    struct Case {
        std::uint8_t Pn;
        int x0, x1;
        std::uint8_t direction;
        int x_after;
    };
    for (const Case& c :
         std::initializer_list<Case>{{0, 224, 256, kRight, 224},  // touching at the round start
                                     {1, 224, 256, kLeft, 256},
                                     {0, 224, 256, kLeft, 220},
                                     {1, 224, 256, kRight, 260},
                                     {0, 232, 264, kRight, 232},  // 232 is not below 264 - 32
                                     {0, 228, 264, kRight, 232},
                                     {1, 228, 264, kLeft, 260},
                                     {1, 228, 260, kLeft, 260},
                                     {0, 100, 300, 0, 100},  // no direction: no step
                                     {1, 100, 300, 1, 300}}) {
        SCOPED_TRACE(::testing::Message()
                     << int(c.Pn) << ": " << c.x0 << "/" << c.x1 << " dir " << int(c.direction));
        place(c.x0, c.x1, 256);
        game.players[c.Pn].anim = 0;
        step(c.Pn, c.direction);
        EXPECT_EQ(game.players[c.Pn].x, c.x_after);
        // Even a refused step marks time: the sprite shows the other phase.
        EXPECT_EQ(game.players[c.Pn].anim, 1);
        EXPECT_TRUE(shows_cell(c.x_after, 32, 32 * c.Pn));
        EXPECT_EQ(game.stick_dir, c.direction) << "left as the caller set it";
    }
}

TEST_F(MovementTest, StepErasesTheColumnLeftBehind) {
    step(0, kLeft);   // 224 -> 220: x 252..255 were Player1's
    step(1, kRight);  // 256 -> 260: x 256..259 were the right player's
    for (int y = 300; y <= 331; ++y)
        for (int x = 252; x <= 259; ++x) ASSERT_EQ(at(x, y), 0u) << x << "," << y;
}

TEST_F(MovementTest, KnockedBackPlayerShowsTheKnockedBackPose) {
    game.players[1].knockback = 5;
    step(1, kRight);
    EXPECT_TRUE(shows_cell(260, 192 + 32, 32));
    game.players[1].knockback = 0;
    step(1, kRight);
    EXPECT_TRUE(shows_cell(264, 0, 32));
}

TEST_F(MovementTest, BorderMovesOnlyWhenAPlayerPassesItAndPaintsThePassedColumn) {
    step(1, kRight);
    step(1, kRight);  // back to 264: the border stays
    EXPECT_EQ(game.border_x, 256);
    step(0, kRight);  // 224 -> 228: its right edge passes 256
    EXPECT_EQ(game.border_x, 260);
    for (int y = 355; y <= 391; ++y)
        for (int x = 252; x <= 263; ++x) {
            // Only rows above the black line are repainted.
            const bool blue = x < 256 || (x < 260 && y <= 386);
            ASSERT_EQ(at(x, y), y == 387 ? 0u : blue ? palette(9) : palette(12)) << x << "," << y;
        }
    step(0, kLeft);
    step(0, kRight);  // back to 228: not beyond the border
    EXPECT_EQ(game.border_x, 260);

    step(0, kLeft);
    step(0, kLeft);  // Player1 at 220
    step(1, kLeft);  // 264 -> 260: up to the border, not past it
    EXPECT_EQ(game.border_x, 260);
    step(1, kLeft);
    step(1, kLeft);  // 252: the border follows the right player's left edge
    EXPECT_EQ(game.border_x, 252);
    for (int y = 355; y <= 386; ++y)
        for (int x = 252; x <= 259; ++x) ASSERT_EQ(at(x, y), palette(12)) << x << "," << y;
}

TEST_F(MovementTest, EndingsByPositionAndWhichOneStandsInAFrame) {
    struct Step {
        std::uint8_t Pn, direction;
    };
    struct Case {
        const char* what;
        int x0, x1, border;
        std::uint8_t result_before;
        std::vector<Step> steps;
        int result, winner;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"occupation by Player1", 380, 420, 412, 0, {{0, kRight}}, 1, 0},
             {"occupation by the right player", 60, 100, 100, 0, {{1, kLeft}}, 1, 1},
             {"a border already at the end counts on any step", 100, 420, 416, 0, {{0, kLeft}}, 1, 0},
             {"Player1 out at 16", 20, 300, 256, 0, {{0, kLeft}}, 2, 1},
             {"the right player out at 464", 100, 460, 256, 0, {{1, kRight}}, 2, 0},
             {"one step short of the edge", 24, 456, 256, 0, {{0, kLeft}, {1, kRight}}, 0, 0},
             {"both out in one frame: a draw", 20, 460, 256, 0, {{0, kLeft}, {1, kRight}}, 4, 2},
             {"occupation overwrites a ring-out", 20, 100, 100, 0, {{0, kLeft}, {1, kLeft}}, 1, 1},
             {"ring-out replaces time-up", 20, 300, 256, 3, {{0, kLeft}}, 2, 1}}) {
        SCOPED_TRACE(c.what);
        place(c.x0, c.x1, c.border);
        game.round_result = c.result_before;
        game.winner = 0;
        for (const Step& s : c.steps) step(s.Pn, s.direction);
        EXPECT_EQ(game.round_result, c.result);
        EXPECT_EQ(game.winner, c.winner);
    }
}

}  // namespace
}  // namespace vuro
