// The arena and the round's introduction: the ground strip, the lifted field
// with its drops, the territory bar, the head-up displays with names and
// stars, and the state a fresh round starts from.
#include <array>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "test_support.h"

namespace vuro {
namespace {

// The two colours the ground's lowest band dithers between.
constexpr Colour kLightEarth = rgb(182, 110, 36);
constexpr Colour kDarkEarth = rgb(146, 73, 0);

// The ground's two-colour dither: A where "x mod 4 < 2" and "y even" agree.
Colour dither(int x, int y, Colour a, Colour b) {
    // Columns come in pairs and swap each row: (0,0) gives `a`, (2,0) gives `b`, (2,1) gives `a`
    // again.
    return ((x % 4 < 2) == (y % 2 == 0)) ? a : b;
}

// The ground strip's colour at (x, y), with its snow starting at row `snow_top`.
Colour ground(int x, int y, int snow_top) {
    // Eight rows from `snow_top`, then four, then earth to the foot: with 396, rows 396–403,
    // 404–407, and 408 on.
    if (y < snow_top + 8) return dither(x, y, palette(15), palette(7));
    if (y < snow_top + 12) return dither(x, y, palette(10), palette(2));
    return dither(x, y, kLightEarth, kDarkEarth);
}

// A game started up to its title, ready to draw a round's arena.
struct ArenaTest : ::testing::Test {
    // Every test starts from the state this run leaves the game in.
    ArenaTest() { run.run(); }
    // The ground is drawn first, then the round's introduction runs until the first frame's stage,
    // so the tests see the screen as play begins.
    void introduce_round() {
        game.ground_draw();
        game.go_to(Stage::round_intro);
        run.run_to(Stage::frame);
    }
    Colour at(int x, int y) const { return game.PicScreen.Point(x, y); }
    bool shows_cell(int x, int y, int cx, int cy) const {
        return test::shows_cell(game.PicScreen.image(), x, y, game.PicGrp, cx, cy);
    }
    test::GameOnScript run{"0 end"};
    // Declared after `run`, so it binds to a game that is already built.
    Game& game = run.game;
};

TEST_F(ArenaTest, GroundDrawClearsTheScreenAndDrawsTheDitheredStrip) {
    // The screen is filled with another colour first, so the check proves the clear reaches every
    // pixel above the strip.
    game.PicScreen.Line(0, 0, 511, 423, palette(12), LineShape::box_fill);
    game.ground_draw();
    // Rows 0–395 black; rows 396–423 the strip, its snow starting at 396.
    for (int y = 0; y < 424; ++y)
        for (int x = 0; x < 512; ++x) ASSERT_EQ(at(x, y), y < 396 ? 0u : ground(x, y, 396)) << x << "," << y;
}

TEST_F(ArenaTest, LiftedFieldStandsBetweenTwoDropsUnderABlackSky) {
    introduce_round();
    // Samples first, as a player would name them.
    EXPECT_EQ(at(10, 396), palette(7)) << "snow of the drop";
    EXPECT_EQ(at(31, 395), 0u);
    // At (32, 332): 32 mod 4 is 0 and 332 is even, so the first colour, palette(15).
    EXPECT_EQ(at(32, 332), palette(15)) << "snow of the field";
    EXPECT_EQ(at(100, 331), 0u);
    // Row 423 lies past 332 + 12, in the earth; 100 mod 4 is 0 but 423 is odd, so the dark earth.
    EXPECT_EQ(at(100, 423), kDarkEarth);
    // The bar's outer frame, the same corners the territory bar test samples.
    const auto in_bar = [](int x, int y) { return x >= 93 && x <= 418 && y >= 352 && y <= 394; };
    for (int y = 232; y < 424; ++y)
        for (int x = 0; x < 512; ++x) {
            // The drops are the outer 32 columns on each side: they keep the strip at 396, while
            // the field between starts 64 rows higher, at 332.
            const bool drop = x < 32 || x >= 480;
            // Field rows above 332 hold the players, and the bar has its own test.
            if (!drop && (y < 332 || in_bar(x, y))) continue;  // the sprite row and the bar
            const Colour expected = drop ? (y < 396 ? 0u : ground(x, y, 396)) : ground(x, y, 332);
            ASSERT_EQ(at(x, y), expected) << x << "," << y;
        }
    // The columns at both edges of each drop stay black all the way down to the strip.
    for (int y = 0; y < 396; ++y)
        for (int x : {0, 31, 480, 511}) ASSERT_EQ(at(x, y), 0u) << "sky above the drop " << x << "," << y;
}

TEST_F(ArenaTest, PlayersStandOnTheFieldInTheirFirstPoseWithBlackSkyAround) {
    introduce_round();
    // The two players stand 32 columns apart, at the x each takes at a round's start, and show
    // different cells of the sprite sheet.
    EXPECT_TRUE(shows_cell(224, 300, 0, 0));
    EXPECT_TRUE(shows_cell(256, 300, 0, 32));
    for (int y = 232; y < 332; ++y)
        for (int x = 32; x < 480; ++x) {
            // The box 224–287 by 300–331 covers both 32-wide sprites side by side; the rest of the
            // field's sky must be black.
            const bool sprite = y >= 300 && x >= 224 && x <= 287;
            if (!sprite) {
                ASSERT_EQ(at(x, y), 0u) << x << "," << y;
            }
        }
}

TEST_F(ArenaTest, TerritoryBarIsSplitInTheMiddleWithABlackLineNearItsFoot) {
    introduce_round();
    // The outer frame's top-left and bottom-right corners differ; the ring one pixel inside is
    // palette(7) at both.
    EXPECT_EQ(at(93, 352), palette(15));
    EXPECT_EQ(at(418, 394), palette(8));
    EXPECT_EQ(at(94, 353), palette(7));
    EXPECT_EQ(at(417, 393), palette(7));
    for (int y = 354; y <= 392; ++y)
        for (int x = 95; x <= 416; ++x) {
            // Columns 95 and 416 and rows 354 and 392 are black around the fill, and row 387 is
            // the black line across it.
            const bool bar = x >= 96 && x <= 415 && y >= 355 && y <= 391 && y != 387;
            // The halves split at x 256, the `border_x` a fresh round starts with, in the colours
            // the players' names are struck in.
            const Colour expected = !bar ? 0u : x < 256 ? palette(9) : palette(12);
            ASSERT_EQ(at(x, y), expected) << x << "," << y;
        }
}

TEST_F(ArenaTest, HeadUpDisplaysHaveTheirPanelsAndBlackGaugeWindows) {
    introduce_round();
    // Left and right displays are checked alike; the right one is the left shifted 355 columns.
    for (int h : {0, 355}) {
        SCOPED_TRACE(h);
        EXPECT_EQ(at(32 + h, 167), palette(15));
        EXPECT_EQ(at(124 + h, 231), palette(8));
        EXPECT_EQ(at(33 + h, 168), palette(7));
        // Three gauge windows, corners inclusive, each black throughout.
        for (auto [x0, y0, x1, y1] :
             {std::array{36, 187, 63, 204}, std::array{69, 187, 120, 204}, std::array{36, 210, 120, 227}})
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) ASSERT_EQ(at(x + h, y), 0u) << x + h << "," << y;
    }
    // Below the names the right display is a copy of the left one.
    for (int y = 184; y <= 231; ++y)
        for (int x = 32; x <= 124; ++x) ASSERT_EQ(at(x + 355, y), at(x, y)) << x << "," << y;
    // The day panel waits for the first day's text.
    EXPECT_EQ(at(218, 8), palette(15));
    // The corners of the day panel's frame and the ring inside it, as for the other panels.
    EXPECT_EQ(at(292, 39), palette(8));
    EXPECT_EQ(at(220, 10), palette(7));
}

TEST_F(ArenaTest, SunDialHasItsRimsAndItsBrownMiddle) {
    introduce_round();
    struct Case {
        int x, y;
        Colour colour;
        const char* what;
    };
    // The rim runs from x 173 to 337 and from y 48 to 212, so it is centred on (255, 130) with a
    // radius of 82.
    for (const Case& c : std::initializer_list<Case>{{255, 48, palette(15), "top of the rim: highlighted"},
                                                     {173, 130, palette(15), "left of the rim: highlighted"},
                                                     {337, 130, palette(8), "right of the rim: dark grey"},
                                                     {255, 212, palette(8), "foot of the rim: dark grey"},
                                                     {336, 130, palette(9), "the blue ring inside the rim"},
                                                     {300, 130, 0u, "the black disc"},
                                                     {255, 114, palette(15), "the white rim of the middle"},
                                                     {255, 115, palette(2), "the green ring inside it"},
                                                     {255, 130, kDarkEarth, "the brown middle"}})
        EXPECT_EQ(at(c.x, c.y), c.colour) << c.what;
}

TEST_F(ArenaTest, NamesAreStruckTwiceInThePlayersColours) {
    struct Case {
        int cpu_level;
        const char* right_name;
    };
    // Level 0 names the right player " Ｐ２"; each other level tested names it "ＣＰＵ".
    for (const Case& c : std::initializer_list<Case>{{0, " Ｐ２"}, {1, "ＣＰＵ"}, {5, "ＣＰＵ"}}) {
        SCOPED_TRACE(c.cpu_level);
        game.cpu_level = static_cast<std::uint8_t>(c.cpu_level);
        // As the end of the round before leaves the font.
        game.PicScreen.FontSize = 9;
        game.PicScreen.FontBold = 0;
        // Each case introduces a round again on the same game, so nothing left from the case
        // before may show.
        introduce_round();
        for (auto [h, name, colour] :
             {std::tuple{0, " Ｐ１", palette(9)}, std::tuple{355, c.right_name, palette(12)}}) {
            // The union of the two prints, and nothing else in the name panel.
            std::set<std::pair<int, int>> ink;
            // The name is printed at x and at x + 1; what it inks is the union of both prints, and
            // the rest of the panel's box stays palette(7).
            for (int dx : {0, 1})
                for (auto pixel : test::ink_at(name, 36 + h + dx, 171)) ink.insert(pixel);
            for (int y = 170; y <= 182; ++y)
                for (int x = 35 + h; x <= 72 + h; ++x)
                    ASSERT_EQ(at(x, y), ink.count({x, y}) ? colour : palette(7)) << x << "," << y;
        }
    }
}

TEST_F(ArenaTest, StarsLightUpOneForEachWin) {
    game.players[0].wins = 1;
    game.players[1].wins = 2;
    introduce_round();
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            // Star j is lit when j is below the wins: the left player shows one lit star, the
            // right two, and the third is black for both.
            const Colour expected = j < game.players[i].wins ? palette(14) : 0u;
            // Stars sit 12 columns apart from x 86, the right player's 355 further on.
            for (auto [x, y] : test::ink_at("★", 86 + 355 * i + 12 * j, 171))
                ASSERT_EQ(at(x, y), expected) << "player " << i << ", star " << j;
        }
    EXPECT_EQ(game.PicScreen.ForeColor, 0u) << "the text colour is left black";
}

TEST_F(ArenaTest, RoundStartsFreshButKeepsWinsAndBallsOfTheLastRound) {
    for (Player& p : game.players) {
        // Every field starts off non-zero, so each reset to zero shows in the checks.
        p = {.x = 100,
             .anim = 1,
             .throw_timer = 2,
             .knockback = 9,
             .make_progress = 3,
             .melt_timer = 7,
             .stock = 3,
             .slots = {'1', '0', '1', '\0'},
             .ball_x = {1, 2, 3},
             .ball_y = {4, 5, 6},
             .ball_step = {7, 8, 9},
             .bladder = 28,
             .wins = 2};
    }
    game.round_result = 2;
    game.winner = 1;
    game.frame_count = 777;
    game.border_x = 120;
    game.cpu_action = 4;
    game.cpu_mode = 2;
    // The tap must not survive into the round: the last check reads the trigger as 0.
    game.keys.tap('A');  // a throw key tapped before the round
    introduce_round();
    for (int i = 0; i < 2; ++i) {
        const Player& p = game.players[i];
        SCOPED_TRACE(i);
        // 224 for the left player and 256 for the right, where the sprite test finds them.
        EXPECT_EQ(p.x, 224 + 32 * i);
        EXPECT_EQ(p.slots_text(), "000");
        // All seven counters start the round at zero.
        EXPECT_EQ((std::array{p.anim, p.throw_timer, p.knockback, p.make_progress, p.melt_timer, p.stock,
                              p.bladder}),
                  (std::array<std::uint8_t, 7>{}));
        // The ball arrays keep what the last round left.
        EXPECT_EQ(p.ball_x, (std::array<std::int16_t, 3>{1, 2, 3}));
        EXPECT_EQ(p.ball_y, (std::array<std::int16_t, 3>{4, 5, 6}));
        EXPECT_EQ(p.ball_step, (std::array<std::uint8_t, 3>{7, 8, 9}));
        EXPECT_EQ(p.wins, 2);
    }
    EXPECT_EQ(game.round_result, 0);
    EXPECT_EQ(game.winner, 1) << "the last round's winner stays until a round ends";
    // A fresh round puts the border back at 256, the bar's split.
    EXPECT_EQ(game.border_x, 256);
    EXPECT_EQ(game.frame_count, 0);
    EXPECT_EQ(game.cpu_action, 4);
    EXPECT_EQ(game.cpu_mode, 2);
    EXPECT_EQ(game.msxstrig(1), 0) << "presses made before the round are forgotten";
}

TEST_F(ArenaTest, IntroductionTakesEightPointNineSecondsAndLeavesTheScreenInPlace) {
    const auto before = run.host.elapsed_ms();
    const int presents = run.host.presents();
    introduce_round();
    // 57 plus 32 steps of 100 ms make 8900 ms; the test expects one present per step, 89 in all.
    EXPECT_EQ(run.host.elapsed_ms() - before, 57 * 100 + 32 * 100);
    EXPECT_EQ(run.host.presents() - presents, 57 + 32);
    // The window's screen stays at 8 throughout the introduction.
    EXPECT_EQ(run.host.screen_left(), 8);
}

}  // namespace
}  // namespace vuro
