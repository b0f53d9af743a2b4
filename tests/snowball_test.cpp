// Snowballs: making one in four presses, the stock icons, melting, the
// throw's wind-up and release, the arc of a flight, which gaps hit, and what
// a hit does to the one it hits.
#include <algorithm>

#include <gtest/gtest.h>

#include "test_support.h"

namespace vuro {
namespace {

// Origin on the sheet PicGrp of the 16 x 16 ball picture, the cell that both the stock icons and a
// ball in flight are checked against.
constexpr int kBallCellX = 352, kBallCellY = 32;

// A started game on a fresh arena, with the sounds and beeps it makes.
struct SnowballTest : ::testing::Test {
    // Each test starts from a begun round whose script ends at once, so no input moves the game
    // and every change comes from the game calls the test makes itself.
    SnowballTest() { test::start_round(run); }
    // Player 1's gauge and icons lie 355 pixels right of Player 0's; block 1 of Player 1, for
    // instance, is at x = 28 + 9 + 355 = 392.
    static int hud(std::uint8_t Pn) { return 355 * Pn; }
    void place(int x0, int x1) {
        game.players[0].x = static_cast<std::int16_t>(x0);
        game.players[1].x = static_cast<std::int16_t>(x1);
    }
    // Each call is one make press: three presses fill the gauge's three blocks and the fourth
    // turns them into a ball in stock.
    void make(std::uint8_t Pn, int presses) {
        for (int n = 0; n < presses; ++n) game.snowball_make(Pn);
    }
    // The request and the three frames of a throw; the ball leaves in the last.
    void throw_ball(std::uint8_t Pn) {
        // Four calls: the first only sets throw_timer to 3, the second and third draw the wind-up
        // poses, and the fourth releases the ball into a slot.
        for (int n = 0; n < 4; ++n) game.snowball_throw(Pn);
    }
    Colour at(int x, int y) const { return game.PicScreen.Point(x, y); }
    bool shows(int x, int y, int cx, int cy, int w = 32, int h = 32) const {
        return test::shows_cell(game.PicScreen.image(), x, y, game.PicGrp, cx, cy, w, h);
    }
    // The sheet's w x h cell at (cx, cy) is ORed in at (x, y).
    bool ored_in(int x, int y, int cx, int cy, int w = 32, int h = 32) const {
        for (int dy = 0; dy < h; ++dy)
            for (int dx = 0; dx < w; ++dx) {
                const Colour cell = game.PicGrp.Point(cx + dx, cy + dy);
                if ((at(x + dx, y + dy) & cell) != cell) return false;
            }
        return true;
    }
    bool ball_at(int x, int y) const { return ored_in(x, y, kBallCellX, kBallCellY, 16, 16); }
    // Both corners are inclusive, so black(37, 188, 62, 203) checks a 26 x 16 box.
    bool black(int x0, int y0, int x1, int y1) const {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (at(x, y) != 0) return false;
        return true;
    }
    // Compares pixels only, so a call that redraws the same pixels still counts as unchanged.
    bool unchanged_since(const Image& before) const { return game.PicScreen.image().pixels == before.pixels; }
    test::GameLog heard;
    // Members are built in declaration order, so heard exists before run takes it, and game below
    // is bound only after run is built; reordering these three would hand run or game an unbuilt
    // object.
    test::GameOnScript run{"0 end", heard};
    Game& game = run.game;
};

TEST_F(SnowballTest, FourPressesMakeABallAndTheIconsFillFromTheLeft) {
    for (std::uint8_t Pn : {0, 1}) {
        SCOPED_TRACE(int(Pn));
        const int h = hud(Pn);
        const Player& player = game.players[Pn];
        for (int ball = 1; ball <= 3; ++ball) {
            for (int press = 1; press <= 3; ++press) {
                make(Pn, 1);
                EXPECT_EQ(player.make_progress, press);
                for (int j = 1; j <= 3; ++j) {
                    // Block j is 8 x 16 at x = 28 + 9j + h, y 188; for Player 0 block 2 covers x
                    // 46 to 53, and the check at (35 + 9j, 203) is its far corner.
                    const Colour block = at(28 + 9 * j + h, 188);
                    EXPECT_EQ(block, j <= press ? palette(15) : 0u) << "block " << j;
                    EXPECT_EQ(at(35 + 9 * j + h, 203), block) << "block " << j << " is 8 x 16";
                }
                // The making pose is sheet column 64 + 32 x anim, row 32 x Pn, so the pose follows
                // the player's current anim frame.
                EXPECT_TRUE(shows(player.x, 300, 64 + 32 * player.anim, 32 * Pn)) << "making pose";
            }
            const std::size_t beeps = heard.beeps.size();
            // The fourth press beeps once, moves the gauge into stock, and the icons at x = 53 +
            // 17j (70, 87, 104 for Player 0) show one ball each up to the stock.
            make(Pn, 1);
            EXPECT_EQ(heard.beeps.size(), beeps + 1);
            EXPECT_EQ(player.stock, ball);
            EXPECT_EQ(player.make_progress, 0);
            EXPECT_TRUE(black(37 + h, 188, 62 + h, 203)) << "the gauge starts again";
            for (int j = 1; j <= 3; ++j)
                EXPECT_EQ(shows(53 + 17 * j + h, 188, kBallCellX, kBallCellY, 16, 16), j <= ball)
                    << "icon " << j;
        }
    }
}

// A full stock of 3, a bladder at 28, or both refuse the press; make_progress is preset to 2 so
// that any advance or reset would show.
TEST_F(SnowballTest, RefusedMakePressChangesNothingAndDrawsNothing) {
    struct Case {
        std::uint8_t stock, bladder;
    };
    for (const Case& c : std::initializer_list<Case>{{3, 0}, {3, 28}, {0, 28}, {2, 28}}) {
        SCOPED_TRACE(::testing::Message() << "stock " << int(c.stock) << ", bladder " << int(c.bladder));
        Player& player = game.players[0];
        player.stock = c.stock;
        player.bladder = c.bladder;
        player.make_progress = 2;
        const Image before = game.PicScreen.image();
        const std::uint8_t anim = player.anim;
        make(0, 1);
        EXPECT_EQ(player.make_progress, 2);
        EXPECT_EQ(player.stock, c.stock);
        EXPECT_EQ(player.anim, anim);
        EXPECT_TRUE(unchanged_since(before));
    }
    // Checked once after all four cases, so not one refused press beeped.
    EXPECT_TRUE(heard.beeps.empty());
}

// Three presses light three blocks; each melt darkens the rightmost lit one, checked at y 195 in
// the middle of each block.
TEST_F(SnowballTest, MeltingTakesBackTheLastBlockOnly) {
    make(1, 3);
    const int h = hud(1);
    for (int left = 2; left >= 0; --left) {
        game.snowball_melt(1);
        EXPECT_EQ(game.players[1].make_progress, left);
        for (int j = 1; j <= 3; ++j)
            EXPECT_EQ(at(28 + 9 * j + h, 195), j <= left ? palette(15) : 0u) << "block " << j;
    }
    const Image before = game.PicScreen.image();
    // A melt at zero progress neither goes below zero nor draws.
    game.snowball_melt(1);
    EXPECT_EQ(game.players[1].make_progress, 0);
    EXPECT_TRUE(unchanged_since(before));
}

TEST_F(SnowballTest, ThrowWindsUpTwoFramesAndReleasesTheBallBesideTheThrower) {
    for (std::uint8_t Pn : {0, 1}) {
        SCOPED_TRACE(int(Pn));
        Player& player = game.players[Pn];
        // Eight presses make two balls, so after the throw one icon, at x 70, is left.
        make(Pn, 8);
        const std::uint8_t anim = player.anim;
        const Image before = game.PicScreen.image();
        game.snowball_throw(Pn);
        // The request only arms the timer at 3; it then counts 3, 2, 1, 0 over the next three
        // calls, drawing poses 128 and 160 on the way.
        EXPECT_EQ(player.throw_timer, 3);
        EXPECT_TRUE(unchanged_since(before)) << "the request draws nothing";
        game.snowball_throw(Pn);
        EXPECT_TRUE(shows(player.x, 300, 128, 32 * Pn)) << "throw pose 1";
        game.snowball_throw(Pn);
        EXPECT_TRUE(shows(player.x, 300, 160, 32 * Pn)) << "throw pose 2";
        EXPECT_EQ(player.throw_timer, 1);
        game.snowball_throw(Pn);
        EXPECT_EQ(player.anim, anim);
        EXPECT_TRUE(shows(player.x, 300, 32 * anim, 32 * Pn)) << "standing again";
        EXPECT_EQ(player.throw_timer, 0);
        EXPECT_EQ(player.stock, 1);
        EXPECT_TRUE(black(87 + hud(Pn), 188, 102 + hud(Pn), 203)) << "the rightmost icon goes";
        EXPECT_TRUE(shows(70 + hud(Pn), 188, kBallCellX, kBallCellY, 16, 16));
        EXPECT_EQ(player.slots_text(), "100");
        // The ball starts just outside the thrower's 32-wide sprite on its forward side: 32 right
        // of Player 0's x, or one ball width (16) left of Player 1's.
        EXPECT_EQ(player.ball_x[0], Pn == 0 ? player.x + 32 : player.x - 16);
        EXPECT_EQ(player.ball_y[0], 300);
        EXPECT_EQ(player.ball_step[0], 0);
    }
}

TEST_F(SnowballTest, ThrowIsRefusedWithoutABallAFreeSlotOrWithAFullBladder) {
    struct Case {
        const char* slots;
        std::uint8_t stock, bladder;
    };
    // Cases: all three slots busy, no ball in stock, and a full bladder with balls and free slots.
    for (const Case& c : std::initializer_list<Case>{{"111", 3, 0}, {"000", 0, 0}, {"000", 3, 28}}) {
        SCOPED_TRACE(c.slots);
        Player& player = game.players[0];
        std::copy_n(c.slots, 3, player.slots.begin());
        player.stock = c.stock;
        player.bladder = c.bladder;
        const Image before = game.PicScreen.image();
        game.snowball_throw(0);
        EXPECT_EQ(player.throw_timer, 0);
        EXPECT_TRUE(unchanged_since(before));
    }
}

// Once the request has set the timer, a bladder that fills before the release does not stop it:
// the ball still leaves and the stock still drops.
TEST_F(SnowballTest, ThrowUnderWayIsCompletedWhenTheBladderFills) {
    game.players[0].stock = 1;
    game.snowball_throw(0);
    game.players[0].bladder = 28;
    for (int n = 0; n < 3; ++n) game.snowball_throw(0);
    EXPECT_EQ(game.players[0].slots_text(), "100");
    EXPECT_EQ(game.players[0].stock, 0);
}

TEST_F(SnowballTest, BallTakesTheFirstFreeSlot) {
    struct Case {
        const char* before;
        const char* after;
        std::size_t k;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"000", "100", 0}, {"101", "111", 1}, {"011", "111", 0}, {"110", "111", 2}}) {
        SCOPED_TRACE(c.before);
        Player& player = game.players[0];
        std::copy_n(c.before, 3, player.slots.begin());
        player.stock = 1;
        player.ball_step[c.k] = 7;
        throw_ball(0);
        EXPECT_EQ(player.slots_text(), c.after);
        EXPECT_EQ(player.ball_step[c.k], 0);
    }
}

// Where an undisturbed ball is drawn at each flight step: x beyond the
// thrower's sprite edge (Player1's; mirrored for the right player) and y.
constexpr int kArcY[18] = {300, 292, 285, 279, 274, 270, 267, 265, 264,
                           264, 265, 267, 270, 274, 279, 285, 292, 300};

TEST_F(SnowballTest, UndisturbedBallFliesItsArcSplashesAndLeavesNothingBehind) {
    for (std::uint8_t Pn : {0, 1}) {
        SCOPED_TRACE(int(Pn));
        // A gap of 400 is wider than the ball's 176-pixel flight, so it lands on the ground
        // untouched.
        place(40, 440);  // far apart: the ball comes down short
        const int X = game.players[Pn].x, forward = Pn == 0 ? 1 : -1;
        const Player& opponent = game.players[1 - Pn];
        game.players[Pn].stock = 1;
        throw_ball(Pn);
        for (int s = 0; s < 18; ++s) {
            game.snowball_fly(Pn);
            // x moves 8 pixels a step: Player 0 at 40 draws step 0 at 72 and step 17 at 72 + 136 =
            // 208.
            const int x = Pn == 0 ? X + 32 + 8 * s : X - 16 - 8 * s;
            EXPECT_EQ(game.ball_prev_x[0][Pn], x) << "step " << s;
            EXPECT_EQ(game.ball_prev_y[0][Pn], kArcY[s]) << "step " << s;
            EXPECT_TRUE(ball_at(x, kArcY[s])) << "step " << s;
        }
        // The nineteenth call draws the splash at X + 176 for Player 0 (32 + 8 x 18), mirrored to
        // X - 176 for Player 1.
        game.snowball_fly(Pn);
        const int splash_x = Pn == 0 ? X + 176 : X - 176;
        EXPECT_TRUE(ored_in(splash_x, 300, 320, 32 * Pn)) << "the splash on the ground";
        const std::uint8_t opponent_anim = opponent.anim;
        // The twentieth call frees the slot and redraws the opponent with anim toggled, which also
        // repairs any cut the erasing made.
        game.snowball_fly(Pn);
        EXPECT_EQ(game.players[Pn].slots_text(), "000");
        EXPECT_EQ(opponent.anim, 1 - opponent_anim) << "the opponent is redrawn";
        EXPECT_TRUE(shows(opponent.x, 300, 32 * opponent.anim, 32 * (1 - Pn)));
        // The cleared lane runs 175 pixels forward from the sprite's edge, y 264 to 331, covering
        // every arc step and the splash.
        const int near = Pn == 0 ? X + 32 : X - 1, far = near + forward * 175;
        EXPECT_TRUE(black(std::min(near, far), 264, std::max(near, far), 331)) << "the lane is clear";
        EXPECT_TRUE(heard.sounds.empty());
    }
}

// The gap is the distance between the two players' x; a near opponent is hit at once, the middle
// gaps fall under the high part of the arc and miss, and far ones are hit as the ball comes down.
TEST_F(SnowballTest, GapDecidesTheStepAtWhichABallHitsAStandingOpponent) {
    // The step whose test first finds the opponent, or -1 for a miss.
    const auto first_hit = [](int gap) {
        // For example, gap 40 is missed at step 0 but hit at call 1; gap 48 to 136 is passed over;
        // gap 168 is hit at call 17.
        if (gap <= 36) return 0;
        if (gap <= 44) return 1;
        if (gap <= 136) return -1;
        if (gap <= 164) return 16;
        if (gap <= 172) return 17;
        if (gap <= 180) return 18;
        return -1;
    };
    for (std::uint8_t Pn : {0, 1}) {
        for (int gap = 32; gap <= 200; gap += 4) {
            SCOPED_TRACE(::testing::Message() << "thrower " << int(Pn) << ", gap " << gap);
            Pn == 0 ? place(100, 100 + gap) : place(400 - gap, 400);
            Player& opponent = game.players[1 - Pn];
            opponent.knockback = 0;
            game.players[Pn].stock = 1;
            throw_ball(Pn);
            heard.sounds.clear();
            int hit_at = -1;
            // Runs until the slot frees, so both hits and misses end; hit_at keeps only the first
            // call that set knockback to 15.
            for (int call = 0; game.players[Pn].slots_text() != "000"; ++call) {
                game.snowball_fly(Pn);
                if (opponent.knockback == 15 && hit_at < 0) hit_at = call;
            }
            EXPECT_EQ(hit_at, first_hit(gap));
            // A hit plays sound 0 exactly once; a miss plays nothing.
            EXPECT_EQ(heard.sound_numbers(), hit_at < 0 ? std::vector<int>{} : std::vector<int>{0});
        }
    }
}

TEST_F(SnowballTest, BallHighInItsArcPassesOverAnOpponentRightBelowIt) {
    place(40, 440);
    game.players[0].stock = 1;
    throw_ball(0);
    for (int s = 0; s < 18; ++s) {
        // The opponent stands under the ball at each of its high steps, far off otherwise.
        const bool high = s >= 2 && s <= 15;
        // The opponent is moved to the ball's x before each call, so the check happens with the
        // ball directly overhead.
        game.players[1].x = high ? game.players[0].ball_x[0] : 440;
        game.snowball_fly(0);
        EXPECT_EQ(game.players[1].knockback, 0) << "step " << s;
    }
}

TEST_F(SnowballTest, HitAtLaunchDrawsOnlyTheSplashAboveTheGround) {
    struct Case {
        std::uint8_t thrower_timer_at_the_end;
        bool opponent_redrawn;
    };
    for (const Case& c : std::initializer_list<Case>{{0, true}, {2, false}}) {
        SCOPED_TRACE(int(c.thrower_timer_at_the_end));
        // The opening places the players touching, Player 1 at x 256, so the first flight call
        // already hits.
        test::introduce_round(run);  // touching: gap 32
        // A mark where an older ball was last drawn: no erase box may reach it.
        game.ball_prev_x[0][0] = 150;
        game.ball_prev_y[0][0] = 270;
        // A filled box reaching (165, 285); the hit's erasing must leave that pixel lit.
        game.PicScreen.Line(150, 270, 15, 15, palette(15), LineShape::box_fill);
        game.players[0].stock = 1;
        throw_ball(0);
        game.snowball_fly(0);
        const Player& opponent = game.players[1];
        EXPECT_EQ(opponent.knockback, 15);
        // A hit jumps the ball straight to step 19, the splash step, drawn 16 pixels above ground
        // at y 284.
        EXPECT_EQ(game.players[0].ball_step[0], 19);
        EXPECT_TRUE(ored_in(256, 284, 320, 0)) << "splash 16 pixels up";
        EXPECT_EQ(at(165, 285), palette(15)) << "nothing erased";

        // The thrower's timer when the ball finishes decides whether the opponent is redrawn: at 0
        // it is, at 2 the erase cut is left as it is.
        game.players[0].throw_timer = c.thrower_timer_at_the_end;
        const std::uint8_t anim = opponent.anim;
        game.snowball_fly(0);
        EXPECT_TRUE(black(256, 284, 287, 299));
        EXPECT_EQ(game.players[0].slots_text(), "000");
        if (c.opponent_redrawn) {
            EXPECT_EQ(opponent.anim, 1 - anim);
            EXPECT_TRUE(shows(256, 300, 192 + 32 * opponent.anim, 32)) << "knocked-back pose";
        } else {
            EXPECT_EQ(opponent.anim, anim);
            EXPECT_TRUE(black(256, 300, 287, 315)) << "the cut stays until it is drawn again";
        }
    }
}

TEST_F(SnowballTest, HitCancelsAThrowAndRestartsAKnockBack) {
    struct Case {
        const char* what;
        std::uint8_t throw_timer, knockback;
    };
    // However the opponent stood, a hit resets knockback to 15 and cancels the throw timer without
    // spending its stock.
    for (const Case& c : std::initializer_list<Case>{
             {"winding up", 2, 0}, {"about to release", 1, 0}, {"already knocked back", 0, 7}}) {
        SCOPED_TRACE(c.what);
        test::introduce_round(run);
        Player& opponent = game.players[1];
        opponent.stock = 2;
        opponent.throw_timer = c.throw_timer;
        opponent.knockback = c.knockback;
        game.players[0].stock = 1;
        throw_ball(0);
        game.snowball_fly(0);
        EXPECT_EQ(opponent.knockback, 15);
        EXPECT_EQ(opponent.throw_timer, 0);
        EXPECT_EQ(opponent.stock, 2) << "the ball stays in hand";
        EXPECT_EQ(opponent.slots_text(), "000");
    }
}

TEST_F(SnowballTest, ThreeBallsInFlightBlockTheFourthUntilASlotIsFreed) {
    place(40, 440);
    Player& player = game.players[0];
    player.stock = 3;
    // Three full throws fill all slots; the stock is then refilled so only the slots can refuse
    // the fourth.
    for (int n = 0; n < 3; ++n) throw_ball(0);
    EXPECT_EQ(player.slots_text(), "111");
    player.stock = 1;
    game.snowball_throw(0);
    EXPECT_EQ(player.throw_timer, 0) << "all three are in the air";
    // Step 19 is the last step of the middle ball, so the next flight call frees slot 1 and leaves
    // the others flying.
    player.ball_step[1] = 19;  // the middle ball's splash is done
    game.snowball_fly(0);
    EXPECT_EQ(player.slots_text(), "101");
    throw_ball(0);
    EXPECT_EQ(player.slots_text(), "111");
    EXPECT_EQ(player.ball_step[1], 0);
}

}  // namespace
}  // namespace vuro
