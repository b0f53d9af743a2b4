// The bladder gauge: its columns and their colours, the blink of a full
// gauge, and relief two steps at a time.
#include <gtest/gtest.h>

#include "test_support.h"

namespace vuro {
namespace {

constexpr Colour kYellow = rgb(255, 255, 0);
constexpr Colour kOrange = rgb(255, 187, 0);

// A started game on a fresh arena; the gauge of player Pn lies 355 * Pn to the right.
struct BladderTest : ::testing::Test {
    BladderTest() { test::start_round(run); }
    void fill(std::uint8_t Pn, int steps) {
        for (int n = 0; n < steps; ++n) game.urine_increase(Pn);
    }
    void relieve(std::uint8_t Pn, int presses) {
        for (int n = 0; n < presses; ++n) game.WC_time(Pn);
    }
    Colour at(int x, int y) const { return game.PicScreen.Point(x, y); }
    // Every pixel of the inner fill (x 35..121, y 209..228, moved by h)
    // as `colour_of(x, y)` says, with x and y relative to Player1's gauge.
    template <typename ColourOf>
    void expect_gauge(std::uint8_t Pn, ColourOf colour_of) const {
        const int h = 355 * Pn;
        for (int y = 209; y <= 228; ++y)
            for (int x = 35; x <= 121; ++x)
                ASSERT_EQ(at(x + h, y), colour_of(x, y)) << "player " << int(Pn) << ": " << x << "," << y;
    }
    // The plain gauge with columns 1..level, each in the colour of `colour_of_step`.
    template <typename StepColour>
    void expect_plain(std::uint8_t Pn, int level, StepColour colour_of_step) const {
        expect_gauge(Pn, [&](int x, int y) -> Colour {
            if (x == 35 || x == 121 || y == 209 || y == 228) return palette(7);  // the rim
            const int b = (x - 34) / 3;
            const bool column = (x - 34) % 3 != 2 && y >= 211 && y <= 226 && b >= 1 && b <= level;
            return column ? colour_of_step(b) : 0u;
        });
    }
    static Colour colour_when_drawn(int b) { return b <= 20 ? kYellow : kOrange; }
    test::GameOnScript run{"0 end"};
    Game& game = run.game;
};

TEST_F(BladderTest, EachStepDrawsItsColumnYellowThenOrange) {
    for (std::uint8_t Pn : {0, 1}) {
        for (int level : {1, 20, 21, 28}) {
            fill(Pn, level - game.players[Pn].bladder);
            EXPECT_EQ(game.players[Pn].bladder, level);
            expect_plain(Pn, level, colour_when_drawn);
        }
    }
}

TEST_F(BladderTest, FullGaugeBlinksByInversionAndTwoBlinksRestoreIt) {
    fill(1, 28);
    const Image plain = game.PicScreen.image();
    game.urine_increase(1);
    EXPECT_EQ(game.players[1].bladder, 28);
    EXPECT_EQ(at(36 + 355, 210), kYellow) << "the sign of the inversion";
    expect_gauge(1, [&](int x, int y) -> Colour {
        const Colour was = plain.at(x + 355, y);
        if (was == palette(7)) return rgb(63, 63, 192);
        if (was == kOrange) return rgb(0, 68, 0);
        return was == kYellow ? 0u : kYellow;
    });
    game.urine_increase(1);
    EXPECT_EQ(game.PicScreen.image().pixels, plain.pixels);
}

TEST_F(BladderTest, ReliefTakesTwoStepsAndFirstTakesTheBlinkOff) {
    struct Case {
        const char* what;
        int blinks;  // toggles of the full gauge before the press
    };
    for (const Case& c : std::initializer_list<Case>{{"inverted", 1}, {"plain again", 2}}) {
        SCOPED_TRACE(c.what);
        test::introduce_round(run);
        fill(0, 28 + c.blinks);
        const std::uint8_t anim = game.players[0].anim;
        relieve(0, 1);
        EXPECT_EQ(game.players[0].bladder, 26);
        expect_plain(0, 26, colour_when_drawn);
        EXPECT_EQ(game.players[0].anim, 1 - anim);
        EXPECT_TRUE(test::shows_cell(game.PicScreen.image(), 224, 300, game.PicGrp, 256 + 32 * (1 - anim), 0))
            << "relief pose";
    }
}

TEST_F(BladderTest, OddLevelEmptiesInTwosAndTheLastPressTakesOneColumn) {
    fill(0, 5);
    for (int level : {3, 1, 0}) {
        relieve(0, 1);
        EXPECT_EQ(game.players[0].bladder, level);
        expect_plain(0, level, colour_when_drawn);
    }
    const Image before = game.PicScreen.image();
    const std::uint8_t anim = game.players[0].anim;
    relieve(0, 1);
    EXPECT_EQ(game.PicScreen.image().pixels, before.pixels) << "empty: not even the pose changes";
    EXPECT_EQ(game.players[0].anim, anim);
}

TEST_F(BladderTest, ColumnKeepsTheColourOfTheLevelAtWhichItWasDrawn) {
    fill(0, 28);
    relieve(0, 6);  // down to 16
    fill(0, 12);    // steps 17..28 drawn again
    expect_plain(0, 28, colour_when_drawn);
    relieve(0, 14);
    EXPECT_EQ(game.players[0].bladder, 0);
    expect_plain(0, 0, colour_when_drawn);
}

}  // namespace
}  // namespace vuro
