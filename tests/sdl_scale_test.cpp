// The window's size on a display, the game screen's place in full screen,
// and game pixels blown up into window surfaces of every pixel size.
#include "platform/sdl_scale.h"

#include <cstring>
#include <memory>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/sdl_paint.h"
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

}  // namespace
}  // namespace vuro
