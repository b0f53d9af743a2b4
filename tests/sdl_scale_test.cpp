// The window's size on a display, the game screen's place in full screen,
// and game pixels blown up into window surfaces of every pixel size, by
// whole numbers or fitted to any size.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "config/scale.h"
#include "hosts/desktop/sdl_paint.h"
#include "test_support.h"

namespace vuro {
namespace {

constexpr Size kClientArea{532, 444};
constexpr Size kGameScreen{512, 424};

TEST(WindowScaleTest, TheLargestWholeScaleThatFitsWithTheDecorations) {
    struct Case {
        Size usable;
        int pixels_per_point;
        int scale;
    };
    const Case cases[] = {
        {{640, 480}, 1, 1},  // too small even for 1x: still 1x
        {{800, 600}, 1, 1},   {{1366, 768}, 1, 1},
        {{1064, 888}, 1, 1},                         // 2x alone, with no room for the title bar
        {{1080, 952}, 1, 2},                         // 2x with just the room
        {{1920, 1080}, 1, 2}, {{1920, 1040}, 1, 2},  // less a task bar
        {{2560, 1440}, 1, 3}, {{2560, 1400}, 1, 3},
        {{3840, 2160}, 1, 4}, {{2880, 1800}, 2, 3},  // a high-DPI laptop, whose title bar is twice as tall
        {{1596, 1396}, 2, 2},                        // 3x would fit with decorations of one pixel per point
    };
    for (const Case& c : cases) {
        EXPECT_EQ(window_scale(kClientArea, c.usable, c.pixels_per_point), c.scale)
            << c.usable.width << "x" << c.usable.height << " at " << c.pixels_per_point
            << " pixels per point";
    }
}

bool operator==(Placement a, Placement b) {
    return a.scale == b.scale && a.left == b.left && a.top == b.top;
}

TEST(FullScreenTest, TheGameScreenIsCentredWithRoomForTheShake) {
    struct Case {
        Size display;
        Placement placement;
    };
    const Case cases[] = {
        {{1024, 768}, {1, 256, 172}},  {{1366, 768}, {1, 427, 172}},
        {{1920, 1080}, {2, 448, 116}}, {{2560, 1440}, {3, 512, 84}},
        {{3840, 2160}, {5, 640, 20}},  {{1028, 848}, {2, 2, 0}},  // a game pixel to spare on either side
        {{1024, 848}, {1, 256, 212}},                             // 2x would leave the shake no column
    };
    for (const Case& c : cases) {
        const Placement at = full_screen_placement(kGameScreen, c.display);
        EXPECT_TRUE(at == c.placement) << c.display.width << "x" << c.display.height << ": scale " << at.scale
                                       << " at " << at.left << "," << at.top;
    }
}

TEST(FullScreenTest, AWindowSurfaceOfTheScaledSizeTakesTheClientAreaWhole) {
    EXPECT_TRUE(centred(kClientArea, {1596, 1332}) == (Placement{3, 0, 0}));
    EXPECT_TRUE(centred(kClientArea, {1065, 889}) == (Placement{2, 0, 0}))
        << "odd leftovers go right and down";
    EXPECT_TRUE(centred(kClientArea, {1066, 890}) == (Placement{2, 1, 1}));
}

bool operator==(FitPlacement a, FitPlacement b) {
    return a.size.width == b.size.width && a.size.height == b.size.height && a.left == b.left &&
           a.top == b.top;
}

std::string described(FitPlacement at) {
    return std::to_string(at.size.width) + "x" + std::to_string(at.size.height) + " at " +
           std::to_string(at.left) + "," + std::to_string(at.top);
}

// The tighter side is filled exactly, the other rounded to the nearest pixel.
TEST(FitTest, TheGameScreenFillsTheDisplaysHeightOrWidthWithRoomForTheShake) {
    struct Case {
        Size display;
        FitPlacement placement;
    };
    const Case cases[] = {
        {{1366, 768}, {{927, 768}, 219, 0}},  // 512 x 768 / 424 = 927.4
        {{1024, 768}, {{927, 768}, 48, 0}},    {{1920, 1080}, {{1304, 1080}, 308, 0}},
        {{1280, 1024}, {{1237, 1024}, 21, 0}},  // a 5:4 display is still too wide
        {{600, 800}, {{598, 495}, 1, 152}},     // the width, with the shake's game pixel on either side
        {{400, 300}, {{512, 424}, -56, -62}},   // never smaller than the screen itself
    };
    for (const Case& c : cases) {
        const FitPlacement at = full_screen_fit(kGameScreen, c.display);
        EXPECT_TRUE(at == c.placement) << c.display.width << "x" << c.display.height << ": " << described(at);
    }
}

TEST(FitTest, TheClientAreaFillsTheWindowAtItsAspect) {
    struct Case {
        Size window;
        FitPlacement placement;
    };
    const Case cases[] = {
        {{532, 444}, {{532, 444}, 0, 0}},    {{844, 704}, {{844, 704}, 0, 0}},
        {{1000, 800}, {{959, 800}, 20, 0}},  {{1200, 700}, {{839, 700}, 180, 0}},
        {{900, 1000}, {{900, 751}, 0, 124}},
    };
    for (const Case& c : cases) {
        const FitPlacement at = fitted(kClientArea, c.window);
        EXPECT_TRUE(at == c.placement) << c.window.width << "x" << c.window.height << ": " << described(at);
    }
}

TEST(FitTest, TheWindowOpensAsLargeAsTheDisplayHoldsWithTheDecorations) {
    struct Case {
        Size usable;
        int pixels_per_point;
        Size window;
    };
    const Case cases[] = {
        {{1366, 768}, 1, {844, 704}},    {{1920, 1080}, 1, {1217, 1016}},
        {{800, 600}, 1, {642, 536}},     {{640, 480}, 1, {532, 444}},  // too small: the client area's own
        {{2880, 1800}, 2, {2003, 1672}},
    };
    for (const Case& c : cases) {
        const Size window = fit_window_size(kClientArea, c.usable, c.pixels_per_point);
        EXPECT_EQ(window.width, c.window.width) << c.usable.width << "x" << c.usable.height;
        EXPECT_EQ(window.height, c.window.height) << c.usable.width << "x" << c.usable.height;
    }
}

// ---- Painting ----

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Colours that every pixel format holds exactly, 16-bit ones included.
constexpr Colour kRed = rgb(255, 0, 0), kGreen = rgb(0, 255, 0), kBlue = rgb(0, 0, 255),
                 kWhite = rgb(255, 255, 255), kYellow = rgb(255, 255, 0), kCyan = rgb(0, 255, 255),
                 kMagenta = rgb(255, 0, 255);

// Three game pixels by two, each of its own colour.
Image tiny_content() {
    Image content(3, 2);
    content.pixels = {kRed, kGreen, kBlue, kWhite, kYellow, kCyan};
    return content;
}

// A surface filled with magenta, which no painted pixel has.
SurfacePtr magenta_surface(int width, int height, Uint32 format) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, SDL_BITSPERPIXEL(format), format),
                       SDL_FreeSurface);
    SDL_FillRect(surface.get(), nullptr, SDL_MapRGB(surface->format, 255, 0, 255));
    return surface;
}

Colour pixel_at(const SDL_Surface& surface, int x, int y) {
    const int bytes = surface.format->BytesPerPixel;
    Uint32 pixel = 0;
    std::memcpy(&pixel, static_cast<const std::uint8_t*>(surface.pixels) + y * surface.pitch + x * bytes,
                bytes);
    Uint8 r, g, b;
    SDL_GetRGB(pixel, surface.format, &r, &g, &b);
    return rgb(r, g, b);
}

// Every pixel of the surface: the content's pixel whose block covers it
// within `painted`, magenta elsewhere.
void expect_blocks(const SDL_Surface& surface, const Image& content, Placement at, SDL_Rect painted,
                   const char* format) {
    for (int y = 0; y < surface.h; ++y) {
        for (int x = 0; x < surface.w; ++x) {
            const bool inside =
                x >= painted.x && x < painted.x + painted.w && y >= painted.y && y < painted.y + painted.h;
            const Colour expected =
                inside ? content.at((x - at.left) / at.scale, (y - at.top) / at.scale) : kMagenta;
            ASSERT_EQ(pixel_at(surface, x, y), expected) << format << " at " << x << "," << y;
        }
    }
}

TEST(ScaledPainterTest, EachGamePixelBecomesASharpBlockInTheSurfacesOwnFormat) {
    const Uint32 formats[] = {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888,
                              SDL_PIXELFORMAT_RGB24,  SDL_PIXELFORMAT_BGR24,    SDL_PIXELFORMAT_RGB565,
                              SDL_PIXELFORMAT_RGB332};
    const Image content = tiny_content();
    ScaledPainter painter;
    for (const Uint32 format : formats) {
        for (const Placement at : {Placement{1, 0, 0}, Placement{3, 2, 1}}) {
            const SurfacePtr surface = magenta_surface(14, 10, format);
            const SDL_Rect painted = painter.paint(content, at, *surface);
            const SDL_Rect expected{at.left, at.top, 3 * at.scale, 2 * at.scale};
            EXPECT_TRUE(SDL_RectEquals(&painted, &expected)) << SDL_GetPixelFormatName(format);
            expect_blocks(*surface, content, at, expected, SDL_GetPixelFormatName(format));
        }
    }
}

// Only whole game pixels are painted; nothing is written past the surface.
TEST(ScaledPainterTest, ContentLargerThanTheSurfaceIsCutAtWholeGamePixels) {
    struct Case {
        Placement at;
        SDL_Rect painted;
    };
    const Case cases[] = {
        {{2, -1, 0}, {1, 0, 4, 4}},  // the first column half off the left edge
        {{2, 0, -1}, {0, 1, 4, 2}},  // the first row half off the top
        {{2, 1, 1}, {1, 1, 4, 2}},   // the last column and row half off
        {{1, 5, 0}, {5, 0, 0, 4}},   // all off the right: nothing
        {{4, -20, -20}, {0, 0, 0, 0}},
    };
    const Image content = tiny_content();
    ScaledPainter painter;
    for (const Case& c : cases) {
        const SurfacePtr surface = magenta_surface(5, 4, SDL_PIXELFORMAT_RGB888);
        const SDL_Rect painted = painter.paint(content, c.at, *surface);
        EXPECT_TRUE(test::same_rect(painted, c.painted)) << c.at.left << "," << c.at.top;
        expect_blocks(*surface, content, c.at, painted, "cut");
    }
}

// A refresh of a few changed pixels paints just those: the rest of the
// surface keeps what it had.
TEST(ScaledPainterTest, OnlyThePartAskedForIsPainted) {
    struct Case {
        SDL_Rect part;
        SDL_Rect painted;
    };
    const Case cases[] = {
        {{1, 0, 1, 1}, {3, 0, 2, 2}},  // one game pixel
        {{1, 1, 2, 1}, {3, 2, 4, 2}},  // the end of the second row
        {{2, 0, 5, 5}, {5, 0, 2, 4}},  // reaching past the content
        {{0, 0, 0, 2}, {0, 0, 0, 0}},  // empty
    };
    const Image content = tiny_content();
    const Placement at{2, 1, 0};
    ScaledPainter painter;
    for (const Case& c : cases) {
        const SurfacePtr surface = magenta_surface(8, 5, SDL_PIXELFORMAT_RGB888);
        const SDL_Rect painted = painter.paint(content, at, *surface, c.part);
        EXPECT_TRUE(test::same_rect(painted, c.painted)) << c.part.x << "," << c.part.y;
        expect_blocks(*surface, content, at, painted, "part");
    }
}

// ---- Painting at any size ----

// Red and blue game pixels in turn, as on a chessboard.
Image chessboard(int width, int height) {
    Image board(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) board.at(x, y) = (x + y) % 2 == 0 ? kRed : kBlue;
    return board;
}

// The game pixels [first, last] of a side `content` long that window pixel
// `x` covers when drawn `drawn` long, and the share of the first.
struct Cover {
    int first;
    int last;
    double share;
};

Cover cover(int x, int content, int drawn) {
    const double from = double(x) * content / drawn, to = double(x + 1) * content / drawn;
    const int first = int(std::floor(from));
    return {first, int(std::ceil(to)) - 1, (std::min(to, first + 1.0) - from) / (to - from)};
}

// The share of red that a window pixel covering these game pixels of the
// chessboard shows: what covering them in their shares gives.
double red_share(Cover column, Cover row) {
    double red = 0;
    for (int y = row.first; y <= row.last; ++y) {
        for (int x = column.first; x <= column.last; ++x) {
            const double column_share = x == column.first ? column.share : 1 - column.share;
            const double row_share = y == row.first ? row.share : 1 - row.share;
            if ((x + y) % 2 == 0) red += column_share * row_share;
        }
    }
    return red;
}

// Within a step of the coarsest format's five-bit channels, to which SDL
// converts by cutting the low bits.
constexpr int kChannelTolerance = 9;

// A pixel of red and blue in the given share, green none.
::testing::AssertionResult is_red_and_blue(Colour pixel, double red) {
    const int r = int(pixel & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel >> 16);
    if (g == 0 && std::abs(r - 255 * red) <= kChannelTolerance &&
        std::abs(b - 255 * (1 - red)) <= kChannelTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "rgb " << r << "," << g << "," << b << " for a red share of " << red;
}

// A game pixel's window pixels, counting the shares of seams, are as many
// as any other's within a window pixel: each covers its share of the
// picture. A window pixel inside one game pixel shows its colour exactly;
// one that an edge crosses blends the game pixels on either side and no
// others, so no blur spreads past a seam of one pixel.
TEST(FitPainterTest, GamePixelsComeOutEvenWithSeamsOfOnePixelAtMost) {
    const Uint32 formats[] = {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_BGRA8888, SDL_PIXELFORMAT_RGB24,
                              SDL_PIXELFORMAT_RGB565};
    const Size sizes[] = {{10, 8}, {18, 15}, {23, 19}, {31, 25}};
    const Image board = chessboard(10, 8);
    FitPainter painter;
    for (const Uint32 format : formats) {
        for (const Size size : sizes) {
            const SurfacePtr surface = magenta_surface(size.width + 6, size.height + 6, format);
            const FitPlacement at{size, 3, 2};
            const SDL_Rect painted = painter.paint(board, at, *surface);
            const SDL_Rect expected{3, 2, size.width, size.height};
            const std::string what = std::string(SDL_GetPixelFormatName(format)) + " at " +
                                     std::to_string(size.width) + "x" + std::to_string(size.height);
            EXPECT_TRUE(test::same_rect(painted, expected)) << what;
            std::vector<double> column_widths(10);
            for (int y = 0; y < surface->h; ++y) {
                for (int x = 0; x < surface->w; ++x) {
                    const Colour pixel = pixel_at(*surface, x, y);
                    const int drawn_x = x - at.left, drawn_y = y - at.top;
                    if (drawn_x < 0 || drawn_y < 0 || drawn_x >= size.width || drawn_y >= size.height) {
                        ASSERT_EQ(pixel, kMagenta) << what << ": outside at " << x << "," << y;
                        continue;
                    }
                    const Cover column = cover(drawn_x, 10, size.width), row = cover(drawn_y, 8, size.height);
                    ASSERT_LE(column.last - column.first, 1) << "the scale is below 1";
                    if (column.first == column.last && row.first == row.last)
                        ASSERT_EQ(pixel, board.at(column.first, row.first))
                            << what << " at " << x << "," << y;
                    else
                        ASSERT_TRUE(is_red_and_blue(pixel, red_share(column, row)))
                            << what << " at " << x << "," << y;
                    // Along the top row, whose game pixels go red, blue, red...
                    if (drawn_y == 0) {
                        const double red = (pixel & 0xFF) / 255.0;
                        column_widths[std::size_t(column.first)] += column.first % 2 == 0 ? red : 1 - red;
                        if (column.last != column.first)
                            column_widths[std::size_t(column.last)] += column.last % 2 == 0 ? red : 1 - red;
                    }
                }
            }
            for (const double width : column_widths) EXPECT_NEAR(width, size.width / 10.0, 0.1) << what;
        }
    }
}

// No darkened edges or seams inside one colour, however the picture is cut
// by the surface's edges.
TEST(FitPainterTest, OneColourStaysExactlyThatColour) {
    Image solid(512, 424);
    const Colour colour = rgb(37, 150, 201);
    std::ranges::fill(solid.pixels, colour);
    struct Case {
        Size surface;
        FitPlacement at;
        SDL_Rect painted;
    };
    const Case cases[] = {
        {{1366, 768}, full_screen_fit(kGameScreen, {1366, 768}), {219, 0, 927, 768}},
        {{900, 700}, {{927, 768}, -5, -3}, {0, 0, 900, 700}},  // hanging over every edge
    };
    FitPainter painter;
    for (const Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGB24}) {
        for (const Case& c : cases) {
            const SurfacePtr surface = magenta_surface(c.surface.width, c.surface.height, format);
            const SDL_Rect painted = painter.paint(solid, c.at, *surface);
            EXPECT_TRUE(test::same_rect(painted, c.painted));
            for (int y = 0; y < surface->h; ++y) {
                for (int x = 0; x < surface->w; ++x) {
                    const bool inside =
                        x >= painted.x && x < painted.x + painted.w && y < painted.y + painted.h;
                    ASSERT_EQ(pixel_at(*surface, x, y), inside ? colour : kMagenta) << x << "," << y;
                }
            }
        }
    }
}

std::vector<std::uint8_t> surface_bytes(const SDL_Surface& surface) {
    const auto* first = static_cast<const std::uint8_t*>(surface.pixels);
    return {first, first + static_cast<std::ptrdiff_t>(surface.pitch) * surface.h};
}

// A refresh repaints what the changed game pixels show and the seams
// around them, and nothing else needs it: the surface is then as the whole
// picture painted afresh.
TEST(FitPainterTest, RepaintingThePartThatChangedPaintsAsTheWholeDoes) {
    struct Case {
        const char* what;
        SDL_Rect part;
    };
    const Case cases[] = {
        {"one dot", {100, 50, 1, 1}},       {"the top left corner", {0, 0, 3, 2}},
        {"the last dot", {511, 423, 1, 1}}, {"a row", {0, 200, 512, 1}},
        {"a column", {301, 0, 1, 424}},     {"everything", {0, 0, 512, 424}},
    };
    const FitPlacement at = full_screen_fit(kGameScreen, {1366, 768});
    FitPainter painter;
    for (const Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGB24}) {
        for (const Case& c : cases) {
            Image screen = test::random_picture(512, 424, 5);
            const SurfacePtr refreshed = magenta_surface(1366, 768, format);
            painter.paint(screen, at, *refreshed);
            for (int y = c.part.y; y < c.part.y + c.part.h; ++y)
                for (int x = c.part.x; x < c.part.x + c.part.w; ++x) screen.at(x, y) ^= 0xFFFFFF;
            const SDL_Rect painted = painter.paint(screen, at, *refreshed, c.part);
            EXPECT_LE(painted.w, c.part.w * 927 / 512 + 2) << c.what;
            EXPECT_LE(painted.h, c.part.h * 768 / 424 + 2) << c.what;
            const SurfacePtr whole = magenta_surface(1366, 768, format);
            painter.paint(screen, at, *whole);
            EXPECT_TRUE(surface_bytes(*refreshed) == surface_bytes(*whole))
                << c.what << " in " << SDL_GetPixelFormatName(format);
        }
    }
}

}  // namespace
}  // namespace vuro
