// The farewell: ESC on the title screen builds the farewell strip on the
// sprite sheet's surface, reveals its two lines on the screen, waits two
// seconds and ends the program; a close request ends it at once.
#include <gtest/gtest.h>

#include "test_support.h"

namespace vuro {
namespace {

constexpr int kEscMs = 3500;  // the title screen is waiting for the space key

// The program on a random sprite sheet, with ESC pressed on the title screen.
class FarewellTest : public ::testing::Test {
protected:
    FarewellTest() { test::write_bmp(folder.file("tundra.bmp"), sheet_file); }

    // Runs the program over the ESC and `more` script lines; every picture
    // shown after the ESC goes to `watch` with its number, from 0.
    void run(
        const std::string& more = "",
        const std::function<void(int, const Image&)>& watch = [](int, const Image&) {}) {
        test::FilmingHost host(test::script(std::to_string(kEscMs) + " tap ESC\n" + more + "9000 end\n"));
        Game game = test::game_on(folder.path);
        host.watch = [&](const Image& shown) {
            if (host.elapsed_ms() >= kEscMs) watch(farewell_pictures++, shown);
        };
        why = run_game(game, host);
        ended_ms = host.elapsed_ms();
        strip = game.PicGrp.image();
        strip_position = {game.PicGrp.CurrentX, game.PicGrp.CurrentY};
        screen = game.PicScreen.image();
    }

    // The strip as the farewell lays it out: the sheet's picture at file
    // scale, the two small standing players, and in white the farewell line
    // from x 124 and, after two spaces, the credit line from x 244.
    Image expected_strip() const {
        Image expected(640, 64);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 160; ++x) expected.at(x, y) = sheet_file.at(x, y);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                expected.at(112 + x, 3 + y) = sheet_file.at(x, y);
                expected.at(235 + x, 3 + y) = sheet_file.at(x, 8 + y);
            }
        write_in_white(expected, 124, "『まったね～！！』");
        write_in_white(expected, 244, "Vurorudeva Rov!! Snow-Fight");
        return expected;
    }

    static void write_in_white(Image& strip, int x, std::string_view text) {
        for (auto [ink_x, ink_y] : test::ink_at(text, x, 0)) strip.at(ink_x, ink_y) = palette(15);
    }

    test::TempFolder folder;
    const Image sheet_file = test::random_picture(160, 16, 11);
    ExitReason why{};
    std::int64_t ended_ms = 0;
    int farewell_pictures = 0;
    Image strip, screen;
    std::pair<int, int> strip_position;
};

// What the screen holds at the end: the farewell line at x 190..320 from
// y 140 with its last row drawn down to the bottom, and the credit line at
// x 176..335 of rows 155..165 with its outermost columns drawn out to both
// edges; row 166 and everything else black.
Colour final_pixel(const Image& strip, int x, int y) {
    if (y >= 155 && y <= 165) {
        const int column = x < 176 ? 243 : x > 335 ? 404 : x + 68;
        return strip.at(column, y - 155);
    }
    if (y == 166 || y < 140 || x < 190 || x > 320) return 0;
    return strip.at(x - 78, y <= 151 ? y - 140 : 11);
}

// The screen after pass i of the first reveal: strip rows 0..i - 1 from
// y 140 on, and strip row i on every row below.
Colour farewell_line_pixel(const Image& strip, int i, int x, int y) {
    if (y < 140 || x < 190 || x > 320) return 0;
    return strip.at(x - 78, y < 140 + i ? y - 140 : i);
}

// Row y of the credit line after pass i of the second reveal.
Colour credit_line_pixel(const Image& strip, int i, int x, int y) {
    if (y == 166) return 0;
    const int column = x < 255 - i ? 323 - i : x > 256 + i ? 324 + i : x + 68;
    return strip.at(column, y - 155);
}

// Counts the pixels of `picture` in rows y0..y1 that differ from `expected`(x, y).
template <typename Expected>
int differing(const Image& picture, int y0, int y1, Expected expected) {
    int count = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = 0; x < picture.width; ++x) count += picture.at(x, y) != expected(x, y);
    return count;
}

TEST_F(FarewellTest, BuildsTheStripWithBothSmallPlayersAndBothLines) {
    run();
    const Image expected = expected_strip();
    int wrong = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 640; ++x) wrong += strip.at(x, y) != expected.at(x, y);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(strip_position, (std::pair<int, int>{0, 12})) << "the farewell's print ends its line";
}

TEST_F(FarewellTest, RevealsTheFarewellLineDownwardThenTheCreditLineOutward) {
    const Image expected = expected_strip();
    run("", [&](int n, const Image& shown) {
        if (n < 12)
            EXPECT_EQ(differing(shown, 0, 423,
                                [&](int x, int y) { return farewell_line_pixel(expected, n, x, y); }),
                      0)
                << "first reveal, pass " << n;
        else
            EXPECT_EQ(differing(shown, 155, 166,
                                [&](int x, int y) { return credit_line_pixel(expected, n - 12, x, y); }),
                      0)
                << "second reveal, pass " << n - 12;
    });
    EXPECT_EQ(farewell_pictures, 12 + 81);
}

TEST_F(FarewellTest, LeavesTheFinalScreenAndEndsTwoSecondsAfterTheLastPass) {
    run();
    const Image expected = expected_strip();
    EXPECT_EQ(differing(screen, 0, 423, [&](int x, int y) { return final_pixel(expected, x, y); }), 0);
    EXPECT_EQ(why, ExitReason::quit);
    EXPECT_EQ(ended_ms, kEscMs + 2000) << "the reveals take no time of their own";
}

TEST_F(FarewellTest, ASecondEscChangesNothingAndACloseEndsTheWaitAtOnce) {
    struct Case {
        const char* more;
        ExitReason why;
        std::int64_t ended_ms;
    };
    for (const Case& c : {Case{"4000 tap ESC\n", ExitReason::quit, kEscMs + 2000},
                          Case{"3500 tap ESC\n5000 down ESC\n", ExitReason::quit, kEscMs + 2000},
                          Case{"4000 tap A\n4100 tap SPACE\n", ExitReason::quit, kEscMs + 2000},
                          Case{"4200 close\n", ExitReason::close, 4200}}) {
        SCOPED_TRACE(c.more);
        farewell_pictures = 0;
        run(c.more);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(ended_ms, c.ended_ms);
        EXPECT_EQ(farewell_pictures, 12 + 81) << "the farewell runs once";
    }
}

}  // namespace
}  // namespace vuro
