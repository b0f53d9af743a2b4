// The drawing operations: exact pixels and the current position they leave.
#include <functional>
#include <numbers>

#include <gtest/gtest.h>

#include "screen/procedures.h"
#include "test_support.h"

namespace vuro {
namespace {

constexpr Colour kRed = rgb(255, 0, 0);
constexpr Colour kGrey = rgb(192, 192, 192);

// Each test gets a fresh 64 x 48 surface on the test fonts, every drawing setting at its default
// until the test changes it.
struct SurfaceTest : ::testing::Test {
    SurfaceTest() { surface.set_size(64, 48); }

    // How many pixels of the box are not black.
    int count_not_black(int x0 = 0, int y0 = 0, int x1 = 63, int y1 = 47) const {
        int count = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) count += surface.Point(x, y) != 0;
        return count;
    }
    // Whether exactly the pixels in [x0..x1] x [y0..y1] have colour c, the rest black.
    bool exactly_box(int x0, int y0, int x1, int y1, Colour c) const {
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x) {
                const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
                if (surface.Point(x, y) != (inside ? c : 0)) return false;
            }
        return true;
    }

    Surface surface{test::fonts()};
};

// The extent counts from the first pixel, so a box covers one pixel more than w and h: w = 31 from
// x = 10 covers x 10..41, 32 pixels.
struct BoxCase {
    int x, y, w, h;
    int x0, y0, x1, y1;  // the covered pixels
};

TEST_F(SurfaceTest, FilledBoxCoversBothCornersWhicheverWayItsExtentPoints) {
    for (const BoxCase& box : std::initializer_list<BoxCase>{
             {10, 5, 31, 31, 10, 5, 41, 36},  // 32 x 32
             {10, 5, 15, 15, 10, 5, 25, 20},  // 16 x 16
             {10, 5, 3, 31, 10, 5, 13, 36},   // 4 x 32
             {20, 5, -4, 15, 16, 5, 20, 20},  // reaches left: x - 4 .. x
             {20, 5, -1, 15, 19, 5, 20, 20},
             {20, 30, 0, -3, 20, 27, 20, 30},   // reaches up
             {60, 40, 10, 10, 60, 40, 63, 47},  // cut off at the edges
         }) {
        SCOPED_TRACE(testing::Message() << box.x << "," << box.y << " step " << box.w << "," << box.h);
        surface.Cls();
        surface.Line(box.x, box.y, box.w, box.h, kRed, LineShape::box_fill);
        EXPECT_TRUE(exactly_box(box.x0, box.y0, box.x1, box.y1, kRed));
        // The current point lands on x + w, y + h even when the box is cut off: the last case
        // leaves it at (70, 50), outside the surface.
        EXPECT_EQ(surface.CurrentX, box.x + box.w);
        EXPECT_EQ(surface.CurrentY, box.y + box.h);
    }
}

// FillStyle 0 with a FillColor fills circles, as the circle test shows, yet a filled box still
// comes out wholly in its own colour.
TEST_F(SurfaceTest, FilledBoxIgnoresTheFillSettings) {
    surface.FillStyle = 0;
    surface.FillColor = kGrey;
    surface.Line(1, 1, 5, 5, kRed, LineShape::box_fill);
    EXPECT_TRUE(exactly_box(1, 1, 6, 6, kRed));
}

TEST_F(SurfaceTest, OutlineTouchesOnlyTheBorderAndTwoWideOutlineIsSolid) {
    surface.Line(10, 10, 9, 5, kRed, LineShape::box);
    // Extent 9, 5 from (10, 10) gives a 10 x 6 outline: two rows of 10 and two columns of 4 once
    // the corners are counted in the rows, 28 pixels.
    EXPECT_EQ(count_not_black(), 2 * 10 + 2 * 4);
    EXPECT_EQ(surface.Point(11, 11), 0u);
    EXPECT_EQ(surface.Point(19, 15), kRed);

    surface.Cls();
    // Two columns wide leaves no inside, so the outline must equal the filled box.
    surface.Line(30, 20, 1, 15, kRed, LineShape::box);
    EXPECT_TRUE(exactly_box(30, 20, 31, 35, kRed));
}

TEST_F(SurfaceTest, LinesIncludeBothEndsAndMoveTheCurrentPoint) {
    surface.Line(5, 7, 10, 0, kRed);
    EXPECT_TRUE(exactly_box(5, 7, 15, 7, kRed));
    // LineStep starts from where the previous Line left the current point, (15, 7).
    surface.LineStep(0, 4, kGrey);  // from (15, 7) down
    EXPECT_EQ(surface.Point(15, 7), kGrey);
    EXPECT_EQ(surface.Point(15, 11), kGrey);
    EXPECT_EQ(surface.CurrentX, 15);
    EXPECT_EQ(surface.CurrentY, 11);
    surface.LineStep(-15, 0, kGrey);
    EXPECT_EQ(surface.Point(0, 11), kGrey);
    // Corners are counted once: 11 pixels on row 7, 4 new below (15, 7), and 15 new on row 11 to
    // the left of (15, 11).
    EXPECT_EQ(count_not_black(), 11 + 4 + 15) << "the corners are shared";
}

TEST_F(SurfaceTest, CircleOutlineAndSolidFill) {
    // With the default fill settings only the outline at radius 10 is drawn, its four compass
    // points included.
    surface.Circle(30, 20, 10, kRed);
    EXPECT_EQ(surface.Point(40, 20), kRed);
    EXPECT_EQ(surface.Point(20, 20), kRed);
    EXPECT_EQ(surface.Point(30, 10), kRed);
    EXPECT_EQ(surface.Point(30, 30), kRed);
    EXPECT_EQ(surface.Point(30, 20), 0u) << "a transparent circle leaves its inside";

    surface.Cls();
    // FillStyle 0 fills with FillColor while the outline keeps the drawing colour, so radius 9 is
    // grey, radius 10 red and radius 11 untouched.
    surface.FillStyle = 0;
    surface.FillColor = kGrey;
    surface.Circle(30, 20, 10, kRed);
    EXPECT_EQ(surface.Point(30, 20), kGrey);
    EXPECT_EQ(surface.Point(39, 20), kGrey);
    EXPECT_EQ(surface.Point(40, 20), kRed);
    EXPECT_EQ(surface.Point(41, 20), 0u);
    // Every row is filled without holes between the outline's ends.
    for (int y = 11; y <= 29; ++y)
        for (int x = 22; x <= 38; ++x)
            if ((x - 30) * (x - 30) + (y - 20) * (y - 20) < 81) {
                ASSERT_EQ(surface.Point(x, y), kGrey) << x << "," << y;
            }
}

TEST_F(SurfaceTest, ArcRunsCounterClockwiseAsSeenOnTheScreen) {
    const double pi = 3.14159265358979;
    // From the upper right through the top and the left to the lower left.
    surface.FillStyle = 0;  // an arc is never filled
    // Angles run counter-clockwise as seen with y growing downward: from pi/4 past pi/2 at the top
    // and pi at the left to 1.25 pi, leaving the bottom (1.5 pi) and the right (0) undrawn.
    surface.Circle(30, 20, 10, kRed, pi / 4, 1.25 * pi);
    EXPECT_EQ(surface.Point(30, 10), kRed) << "top";
    EXPECT_EQ(surface.Point(20, 20), kRed) << "left";
    EXPECT_EQ(surface.Point(30, 30), 0u) << "bottom";
    EXPECT_EQ(surface.Point(40, 20), 0u) << "right";
    EXPECT_EQ(surface.Point(30, 20), 0u);
}

TEST_F(SurfaceTest, PrintEndsTheLineOrStaysOnIt) {
    // At 9 points a half-width cell is 6 wide: 32 dots reach x = 192 and stay on row 0; an empty
    // Print with the default line end returns to x 0 on the next 12-pixel row.
    for (int i = 0; i < 32; ++i) surface.Print(".", false);
    EXPECT_EQ(surface.CurrentX, 192);
    EXPECT_EQ(surface.CurrentY, 0);
    surface.Print("");
    EXPECT_EQ(surface.CurrentX, 0);
    EXPECT_EQ(surface.CurrentY, 12);

    struct Cells {
        const char* text;
        int points;
        int width, line;
    };
    for (const Cells& cells : std::initializer_list<Cells>{{"Ok!!", 9, 24, 12},
                                                           {"雪合戦", 9, 36, 12},
                                                           {"Player1 vs [←] ", 9, 96, 12},
                                                           {"ｱｲ", 9, 12, 12},
                                                           {"１日目", 21, 84, 28},
                                                           {"AB", 18, 24, 24},
                                                           {"　", 9, 12, 12}}) {
        surface.CurrentX = 3;
        surface.CurrentY = 5;
        surface.FontSize = cells.points;
        surface.Print(cells.text, false);
        EXPECT_EQ(surface.CurrentX, 3 + cells.width) << cells.text;
        // The second Print ends the line, so CurrentY moves from 5 by exactly one line height of
        // the current size.
        surface.Print(cells.text);
        EXPECT_EQ(surface.CurrentY, 5 + cells.line) << cells.text;
    }
}

TEST_F(SurfaceTest, PrintSetsOnlyStrokePixelsInTheForeColour) {
    // On a grey background any pixel neither grey nor red would be a blend, counted as other.
    surface.Line(0, 0, 63, 47, kGrey, LineShape::box_fill);
    surface.ForeColor = kRed;
    surface.CurrentX = surface.CurrentY = 0;
    surface.Print("田");
    int strokes = 0, other = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const Colour c = surface.Point(x, y);
            if (c == kRed) {
                ++strokes;
                EXPECT_TRUE(x < 12 && y < 12) << "stroke outside its cell at " << x << "," << y;
            } else if (c != kGrey) {
                ++other;
            }
        }
    EXPECT_GT(strokes, 20);
    EXPECT_EQ(other, 0) << "monochrome: no blended pixels";
}

TEST_F(SurfaceTest, BoldStrikesTheGlyphOnePixelFurther) {
    surface.ForeColor = kRed;
    surface.Print("l");
    const int regular = count_not_black();
    surface.Cls();
    // Bold must draw more pixels than the regular glyph on an otherwise identical, cleared
    // surface.
    surface.FontBold = -1;
    surface.Print("l");
    EXPECT_GT(count_not_black(), regular);
}

TEST_F(SurfaceTest, ExclusiveOrBoxTwiceRestoresEveryPixel) {
    surface.Line(0, 0, 20, 10, kGrey, LineShape::box_fill);
    surface.Line(5, 5, 3, 3, kRed, LineShape::box_fill);
    const Image before = surface.image();
    // DrawMode 7 combines by exclusive or: over black the box shows yellow, over the red square
    // yellow and red leave green, and a second pass undoes the first everywhere, the grey area
    // included.
    surface.DrawMode = 7;
    surface.Line(2, 2, 30, 12, rgb(255, 255, 0), LineShape::box_fill);
    EXPECT_EQ(surface.Point(25, 12), rgb(255, 255, 0)) << "over black it shows the box colour";
    EXPECT_EQ(surface.Point(6, 6), rgb(0, 255, 0));
    surface.Line(2, 2, 30, 12, rgb(255, 255, 0), LineShape::box_fill);
    EXPECT_EQ(surface.image().pixels, before.pixels);
}

TEST_F(SurfaceTest, ClsOnAScreenBlackensItAndGoesHome) {
    surface.Line(0, 0, 63, 47, kRed, LineShape::box_fill);
    surface.Cls();
    EXPECT_EQ(count_not_black(), 0);
    EXPECT_EQ(surface.CurrentX, 0);
    EXPECT_EQ(surface.CurrentY, 0);
}

TEST_F(SurfaceTest, ClsOnALoadedSurfaceBringsBackThePicture) {
    const Image picture = test::random_picture(16, 4, 7);
    surface.load_picture(picture);
    // The loaded picture outlives set_size: Cls brings back the 16 x 4 picture at the top left,
    // black elsewhere, erasing the box and the text drawn over it.
    surface.set_size(64, 16);
    surface.Line(0, 0, 63, 15, kRed, LineShape::box_fill);
    surface.Print("x");
    surface.Cls();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(surface.Point(x, y), x < 16 && y < 4 ? picture.at(x, y) : 0u) << x << "," << y;
    EXPECT_EQ(surface.CurrentX, 0);
    EXPECT_EQ(surface.CurrentY, 0);
}

TEST_F(SurfaceTest, BitBltCopiesOrsAndClips) {
    Surface sheet{test::fonts()};
    sheet.load_picture(test::random_picture(8, 8, 3));
    // Only the 4 x 4 corner fits at (60, 44), so (63, 47) takes source pixel (3, 3); the count of
    // 16 holds only while none of those source pixels is black.
    BitBlt(surface, 60, 44, 8, 8, sheet, 0, 0, RasterOp::SRCCOPY);
    EXPECT_EQ(surface.Point(63, 47), sheet.Point(3, 3));
    EXPECT_EQ(count_not_black(), 16) << "pixels beyond the edge are dropped";

    // An all-black source changes nothing when ORed.
    surface.Line(0, 0, 63, 47, kGrey, LineShape::box_fill);
    Surface black{test::fonts()};
    black.set_size(8, 8);
    const Image before = surface.image();
    BitBlt(surface, 3, 3, 8, 8, black, 0, 0, RasterOp::SRCPAINT);
    EXPECT_EQ(surface.image().pixels, before.pixels);

    BitBlt(surface, 0, 0, 1, 1, sheet, 0, 0, RasterOp::SRCPAINT);
    EXPECT_EQ(surface.Point(0, 0), kGrey | sheet.Point(0, 0));
}

TEST_F(SurfaceTest, BitBltWithinOneSurfaceMovesTheBlockWhole) {
    surface.load_picture(test::random_picture(64, 48, 11));
    const Image original = surface.image();
    // Two pixels up, overlapping itself (the lift of the field).
    BitBlt(surface, 4, 8, 40, 30, surface, 4, 10, RasterOp::SRCCOPY);
    // One pixel right and down, overlapping the other way.
    Surface copy{test::fonts()};
    copy.load_picture(original);
    // Moved down and right by one pixel, this overlap reads pixels that a plain forward copy would
    // already have overwritten; both copies must match the source block as it was before.
    BitBlt(copy, 5, 11, 40, 30, copy, 4, 10, RasterOp::SRCCOPY);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            ASSERT_EQ(surface.Point(4 + x, 8 + y), original.at(4 + x, 10 + y));
            ASSERT_EQ(copy.Point(5 + x, 11 + y), original.at(4 + x, 10 + y));
        }
}

TEST_F(SurfaceTest, EveryChangeIsSeenByTheWindow) {
    // Taken once first to clear what set_size reported, so only the Print's change is left.
    surface.image().take_touched();
    surface.Print("a");
    EXPECT_FALSE(surface.image().take_touched().empty());
}

// Whether every pixel that differs between two pictures of one size lies in `area`.
::testing::AssertionResult changes_within(const Image& before, const Image& after, Area area) {
    // A changed pixel whose 1 x 1 area misses `area` lies outside it; the first one found is
    // named.
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x)
            if (before.at(x, y) != after.at(x, y) && intersection(area, {x, y, 1, 1}).empty())
                return ::testing::AssertionFailure() << "changed at " << x << "," << y;
    return ::testing::AssertionSuccess();
}

// The window sends only the touched area: one that missed a changed pixel
// would leave the window stale, one larger than the operation sends more.
TEST(TouchedAreaTest, EachOperationReportsExactlyThePixelsItMayHaveChanged) {
    struct Case {
        const char* what;
        std::function<void(Surface&)> draw;
        Area touched;
    };
    // Areas are x, y, width, height, widths counting both ends: Line(10, 5, 20, 8) covers x 10..30
    // and y 5..13, 21 x 9, the same drawn back from (30, 13). msxcopy from corners (9, 3)-(0, 0)
    // to (20, 10) reports x 11..20, y 7..10, and half positions 2.5, 0.5 land at 2, 0.
    const Case cases[] = {
        {"a segment", [](Surface& s) { s.Line(10, 5, 20, 8, kRed); }, {10, 5, 21, 9}},
        {"a segment drawn back", [](Surface& s) { s.Line(30, 13, -20, -8, kRed); }, {10, 5, 21, 9}},
        {"one point", [](Surface& s) { s.Line(7, 7, 0, 0, kRed); }, {7, 7, 1, 1}},
        {"a step from the current point",
         [](Surface& s) {
             s.CurrentX = 4;
             s.CurrentY = 4;
             s.LineStep(-2, 3, kRed);
         },
         {2, 4, 3, 4}},
        {"a box", [](Surface& s) { s.Line(10, 5, 3, 4, kRed, LineShape::box); }, {10, 5, 4, 5}},
        {"a filled box cut at the edges",
         [](Surface& s) { s.Line(60, 40, 10, 10, kRed, LineShape::box_fill); },
         {60, 40, 4, 8}},
        {"a line wholly outside", [](Surface& s) { s.Line(-10, -10, 5, 0, kRed); }, {}},
        {"a filled circle",
         [](Surface& s) {
             // A radius-5 circle at (20, 20) spans 15..25, 11 pixels each way; the quarter arc
             // below reports that same full box.
             s.FillStyle = 0;
             s.FillColor = kGrey;
             s.Circle(20, 20, 5, kRed);
         },
         {15, 15, 11, 11}},
        {"an arc", [](Surface& s) { s.Circle(20, 20, 5, kRed, 0, std::numbers::pi / 2); }, {15, 15, 11, 11}},
        {"a circle round the corner", [](Surface& s) { s.Circle(0, 0, 3, kRed); }, {0, 0, 4, 4}},
        {"a dot of a circle", [](Surface& s) { s.Circle(9, 9, 0, kRed); }, {9, 9, 1, 1}},
        {"two half-width cells", [](Surface& s) { lprint(s, 3, 4, "ab"); }, {3, 4, 12, 12}},
        {"a full-width cell at 18 points",
         [](Surface& s) {
             // At 18 points a full-width cell is 24 x 24, where two half-width cells at 9 points
             // make 12 x 12.
             s.FontSize = 18;
             lprint(s, 0, 1, "雪");
         },
         {0, 1, 24, 24}},
        {"no text", [](Surface& s) { lprint(s, 3, 4, ""); }, {}},
        {"Cls", [](Surface& s) { s.Cls(); }, {0, 0, 64, 48}},
        {"a block", [](Surface& s) { BitBlt(s, 5, 6, 10, 4, s, 30, 30, RasterOp::SRCCOPY); }, {5, 6, 10, 4}},
        {"a block over the edge",
         [](Surface& s) { BitBlt(s, 60, 44, 10, 10, s, 0, 0, RasterOp::SRCPAINT); },
         {60, 44, 4, 4}},
        {"msxcopy forward", [](Surface& s) { msxcopy(0, 0, 9, 3, s, 1, 0); }, {1, 0, 10, 4}},
        {"msxcopy backward", [](Surface& s) { msxcopy(9, 3, 0, 0, s, 20, 10); }, {11, 7, 10, 4}},
        {"msxcopy to halves, rounded to even",
         [](Surface& s) { msxcopy(0, 0, 3, 0, s, 2.5f, 0.5f); },
         {2, 0, 5, 1}},
        {"msxcopy over the edge", [](Surface& s) { msxcopy(0, 0, 9, 9, s, 60, -5); }, {60, 0, 4, 5}},
        {"a new size", [](Surface& s) { s.set_size(32, 16); }, {0, 0, 32, 16}},
        {"a loaded picture",
         [](Surface& s) { s.load_picture(test::random_picture(20, 10, 7)); },
         {0, 0, 20, 10}},
    };
    // Each case starts from a fresh seeded picture and clears the area its loading reported; the
    // pixel check is skipped when the size changed, since old and new pixels no longer line up,
    // and a second take must come back empty.
    for (const Case& c : cases) {
        Surface surface{test::fonts()};
        surface.load_picture(test::random_picture(64, 48, 5));
        surface.image().take_touched();
        const Image before = surface.image();
        c.draw(surface);
        const Area touched = surface.image().take_touched();
        EXPECT_EQ(touched, c.touched)
            << c.what << ": " << touched.x << "," << touched.y << " " << touched.w << "x" << touched.h;
        if (surface.width() == before.width && surface.height() == before.height) {
            EXPECT_TRUE(changes_within(before, surface.image(), touched)) << c.what;
        }
        EXPECT_TRUE(surface.image().take_touched().empty()) << c.what << ": taken twice";
    }
}

// Areas accumulate until taken: the point (10, 20) and the row x 30..32 at y 5 give x 10..32, y
// 5..20, 23 x 16; after the take, the next point reports alone.
TEST(TouchedAreaTest, OperationsWidenTheAreaUntilItIsTaken) {
    Surface surface{test::fonts()};
    surface.set_size(64, 48);
    surface.image().take_touched();
    surface.Line(10, 20, 0, 0, kRed);
    surface.Line(30, 5, 2, 0, kRed);
    EXPECT_EQ(surface.image().take_touched(), (Area{10, 5, 23, 16}));
    surface.Line(1, 1, 0, 0, kRed);
    EXPECT_EQ(surface.image().take_touched(), (Area{1, 1, 1, 1}));
}

}  // namespace
}  // namespace vuro
