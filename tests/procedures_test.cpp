// msxcopy's pixel-by-pixel order, lprint and panel.
#include <gtest/gtest.h>

#include "test_support.h"

namespace vuro {
namespace {

struct ProceduresTest : ::testing::Test {
    // Each test draws on a 512×424 screen; the off-the-surface test relies on x 511 being the last
    // column, and the lprint test scans exactly this area.
    ProceduresTest() { screen().set_size(512, 424); }
    Surface& screen() { return run.game.PicScreen; }

    // Lays the colours on row y from x 0 on, one column each, through Surface::Line; row() reads
    // the same span back with Point.
    void put_row(std::initializer_list<Colour> colours, int y = 0) {
        int x = 0;
        for (Colour c : colours) screen().Line(x++, y, 0, 0, c);
    }
    std::vector<Colour> row(int n, int y = 0) {
        std::vector<Colour> colours;
        for (int x = 0; x < n; ++x) colours.push_back(screen().Point(x, y));
        return colours;
    }

    test::GameOnScript run;
};

// Copying x 0..2 to x 1 from left to right reads each pixel just after it was written: x 1 gets
// 10, then x 2 reads x 1, which now holds 10, and so on, so 10 spreads along the row.
TEST_F(ProceduresTest, MsxcopyAheadOfItsSourceSmearsAndBehindItShiftsExactly) {
    put_row({10, 20, 30, 40});
    msxcopy(0, 0, 2, 0, screen(), 1, 0);
    EXPECT_EQ(row(4), (std::vector<Colour>{10, 10, 10, 10}));

    put_row({10, 20, 30, 40});
    // A source running from x 2 back to x 0 lands from x 3 leftward, so each pixel is read before
    // it is overwritten: 30 goes to x 3, 20 to x 2 and 10 to x 1.
    msxcopy(2, 0, 0, 0, screen(), 3, 0);
    EXPECT_EQ(row(4), (std::vector<Colour>{10, 10, 20, 30}));
}

TEST_F(ProceduresTest, MsxcopyOfOneRowDownRepeatsTheFirstRow) {
    put_row({1, 2, 3}, 0);
    put_row({4, 5, 6}, 1);
    put_row({7, 8, 9}, 2);
    // Rows 0..1 go to rows 1..2 top first, so row 2 receives row 1 after row 1 already holds row
    // 0.
    msxcopy(0, 0, 2, 1, screen(), 0, 1);
    EXPECT_EQ(row(3, 1), (std::vector<Colour>{1, 2, 3}));
    EXPECT_EQ(row(3, 2), (std::vector<Colour>{1, 2, 3}));
}

TEST_F(ProceduresTest, MsxcopyOfOnePointCopiesOnePixel) {
    put_row({5, 0, 0});
    msxcopy(0, 0, 0, 0, screen(), 2, 0);
    EXPECT_EQ(row(3), (std::vector<Colour>{5, 0, 5}));
}

TEST_F(ProceduresTest, MsxcopyDropsWhatFallsOffTheSurface) {
    put_row({5, 6, 7});
    // The 5 and the 6 land on the last two columns; the 7 would go to x 512, past the 512-wide
    // screen.
    msxcopy(0, 0, 2, 0, screen(), 510, 0);
    EXPECT_EQ(screen().Point(510, 0), 5u);
    EXPECT_EQ(screen().Point(511, 0), 6u);
}

TEST_F(ProceduresTest, LprintPrintsAtThePointAndEndsTheLine) {
    screen().ForeColor = palette(15);
    run.game.lprint(100, 50, "Ok!!");
    EXPECT_EQ(screen().CurrentX, 0);
    EXPECT_EQ(screen().CurrentY, 62);
    int ink = 0;
    for (int y = 0; y < 424; ++y)
        for (int x = 0; x < 512; ++x)
            if (screen().Point(x, y)) {
                ++ink;
                // Every inked pixel must lie in the 24-by-12 box at (100, 50), whose height
                // matches the 12 rows CurrentY moved down.
                EXPECT_TRUE(x >= 100 && x < 124 && y >= 50 && y < 62) << x << "," << y;
            }
    EXPECT_GT(ink, 10);
}

TEST_F(ProceduresTest, PanelIsARaisedGreyBox) {
    // Width 163 and height 14 put the dark right edge at x 174 + 163 = 337 and the dark bottom
    // edge at y 166 + 14 = 180, with the grey face between; the cursor ends one short of both.
    run.game.panel(174, 166, 163, 14);
    const Colour white = palette(15), dark = palette(8), face = palette(7);
    EXPECT_EQ(screen().Point(174, 166), white);
    EXPECT_EQ(screen().Point(200, 166), white) << "top edge";
    EXPECT_EQ(screen().Point(174, 175), white) << "left edge";
    EXPECT_EQ(screen().Point(337, 166), dark) << "top-right corner";
    EXPECT_EQ(screen().Point(174, 180), dark) << "bottom-left corner";
    EXPECT_EQ(screen().Point(337, 180), dark);
    EXPECT_EQ(screen().Point(337, 170), dark) << "right edge";
    EXPECT_EQ(screen().Point(250, 180), dark) << "bottom edge";
    for (int y = 167; y <= 179; ++y)
        for (int x = 175; x <= 336; ++x) ASSERT_EQ(screen().Point(x, y), face) << x << "," << y;
    EXPECT_EQ(screen().Point(173, 166), 0u);
    EXPECT_EQ(screen().Point(338, 181), 0u);
    EXPECT_EQ(screen().CurrentX, 174 + 163 - 1);
    EXPECT_EQ(screen().CurrentY, 166 + 14 - 1);
}

}  // namespace
}  // namespace vuro
