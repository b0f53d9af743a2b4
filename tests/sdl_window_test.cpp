// The window: its client area, its scale, its refreshes and full screen, on
// SDL's dummy video driver.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "hosts/client_area.h"
#include "screen/procedures.h"
#include "sdl_host_fixture.h"
#include "test_support.h"

namespace vuro {
namespace {

using namespace test;

struct SdlWindowTest : SdlHostFixture {};

// The host as SdlHostFixture has it, its window fitting the picture to its size.
struct FitWindowTest : ::testing::Test {
    static SdlHost make_host() {
        set_drivers("dummy", "dummy");
        DisplayOptions fit;
        fit.scale.mode = ScaleChoice::Mode::fit;
        return SdlHost(".", fit);
    }
    void pump() {
        pump_once(host);
        taken.take_all(host);
    }
    SdlHost host = make_host();
    TakenEvents taken;
};

// The colour of one pixel of the window (four bytes each).
Colour window_pixel(SDL_Surface* surface, int x, int y) {
    Uint32 pixel;
    std::memcpy(&pixel, static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch + x * 4, 4);
    Uint8 r, g, b;
    SDL_GetRGB(pixel, surface->format, &r, &g, &b);
    return rgb(r, g, b);
}

// A screen whose corners each have a colour of their own.
Image marked_screen() {
    Image screen(512, 424);
    std::ranges::fill(screen.pixels, rgb(0, 0, 160));
    screen.at(0, 0) = rgb(255, 0, 0);
    screen.at(511, 0) = rgb(0, 255, 0);
    screen.at(0, 423) = rgb(0, 0, 255);
    screen.at(511, 423) = rgb(255, 255, 0);
    return screen;
}

constexpr Colour kGrey = rgb(212, 208, 200), kShadow = rgb(128, 128, 128), kDark = rgb(64, 64, 64),
                 kWhite = rgb(255, 255, 255);

struct Point {
    int x, y;
    Colour colour;
};

// The sunken box with its screen at the left edge 8: the bottom and right
// lines own the far corners, as in Windows' own sunken edges.
const Point kPointsAtLeft8[] = {
    {0, 0, kGrey},
    {7, 8, kGrey},
    {8, 7, kGrey},
    {531, 443, kGrey},
    {8, 8, kShadow},
    {522, 8, kShadow},
    {8, 434, kShadow},
    {523, 8, kWhite},
    {8, 435, kWhite},
    {523, 435, kWhite},
    {524, 8, kGrey},
    {8, 436, kGrey},
    {9, 9, kDark},
    {521, 9, kDark},
    {9, 433, kDark},
    {522, 9, kGrey},
    {9, 434, kGrey},
    {522, 434, kGrey},
    {11, 11, rgb(0, 0, 160)},
    {10, 10, rgb(255, 0, 0)},
    {521, 10, rgb(0, 255, 0)},
    {10, 433, rgb(0, 0, 255)},
    {521, 433, rgb(255, 255, 0)},
};
// Shaken one pixel right: the column it left is window grey again.
const Point kPointsAtLeft9[] = {
    {8, 8, kGrey},
    {8, 435, kGrey},
    {9, 8, kShadow},
    {524, 8, kWhite},
    {10, 9, kDark},
    {10, 10, kDark},
    {523, 434, kGrey},
    {525, 8, kGrey},
    {11, 10, rgb(255, 0, 0)},
    {522, 433, rgb(255, 255, 0)},
};

TEST(ClientAreaTest, TheScreenSitsSunkenInTheGreyWindow) {
    const Image screen = marked_screen();
    Image client(kClientWidth, kClientHeight);
    for (const auto& [left, points] : {std::pair(8, std::span<const Point>(kPointsAtLeft8)),
                                       std::pair(9, std::span<const Point>(kPointsAtLeft9))}) {
        paint_client_area(screen, left, client);
        for (const Point& point : points) {
            EXPECT_EQ(client.at(point.x, point.y), point.colour)
                << "left " << left << " at " << point.x << "," << point.y;
        }
    }
}

// A refresh copies only the screen's part that changed into the client
// area; the sunken box and the rest stay as painted before.
TEST(ClientAreaTest, CopyingThePartThatChangedPaintsAsTheWholeDoes) {
    struct Change {
        int x, y;
    };
    struct Case {
        const char* what;
        int left;
        std::vector<Change> changes;
        SDL_Rect part;
    };
    const Case cases[] = {
        {"nothing", 8, {}, {0, 0, 0, 0}},
        {"one dot", 8, {{5, 7}}, {5, 7, 1, 1}},
        {"the corners", 8, {{0, 0}, {511, 423}}, {0, 0, 512, 424}},
        {"a diagonal pair", 8, {{300, 10}, {20, 40}}, {20, 10, 281, 31}},
        {"shaken", 9, {{511, 0}}, {511, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        Image screen = marked_screen();
        Image client(kClientWidth, kClientHeight);
        paint_client_area(screen, c.left, client);
        for (const Change& change : c.changes) screen.at(change.x, change.y) ^= 0xFFFFFF;
        copy_screen_part(screen, c.left, client, c.part);
        Image whole(kClientWidth, kClientHeight);
        paint_client_area(screen, c.left, whole);
        EXPECT_TRUE(test::same_picture(client, whole)) << c.what;
    }
}

// Draws a dot on the screen as a drawing operation does: its pixel and its
// touched area.
void draw_dot(Image& screen, int x, int y, Colour colour) {
    screen.at(x, y) = colour;
    screen.touch({x, y, 1, 1});
}

// The one window the host opens; SDL numbers windows from 1.
SDL_Surface* window_surface() {
    SDL_Window* window = SDL_GetWindowFromID(1);
    return window ? SDL_GetWindowSurface(window) : nullptr;
}

TEST_F(SdlWindowTest, TheWindowShowsAChangedScreenAtThePumpAndTheShakeAtOnce) {
    Image screen = marked_screen();
    host.show_window(screen);
    SDL_Surface* surface = window_surface();
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->format->BytesPerPixel, 4);
    for (const Point& point : kPointsAtLeft8)
        EXPECT_EQ(window_pixel(surface, point.x, point.y), point.colour) << point.x << "," << point.y;

    draw_dot(screen, 5, 5, rgb(1, 2, 3));
    EXPECT_EQ(window_pixel(surface, 15, 15), rgb(0, 0, 160)) << "shown before its time";
    pump();
    EXPECT_EQ(window_pixel(surface, 15, 15), rgb(1, 2, 3));

    host.set_screen_left(9);
    for (const Point& point : kPointsAtLeft9)
        EXPECT_EQ(window_pixel(surface, point.x, point.y), point.colour) << point.x << "," << point.y;
}

// A window pixel of the given colour, in the window's own format.
void set_window_pixel(SDL_Surface* surface, int x, int y, Colour colour) {
    SDL_Rect pixel{x, y, 1, 1};
    SDL_FillRect(surface, &pixel,
                 SDL_MapRGB(surface->format, colour & 0xFF, colour >> 8 & 0xFF, colour >> 16));
}

// Marks the window where the screen did not change: a refresh that painted
// more than the change would wipe the marks; a moved screen wipes them.
TEST_F(SdlWindowTest, ARefreshPaintsOnlyWhatChangedUnlessTheScreenMoved) {
    Image screen = marked_screen();
    host.show_window(screen);
    SDL_Surface* surface = window_surface();
    ASSERT_NE(surface, nullptr);
    const Colour mark = rgb(9, 9, 9);
    const Point marks[] = {{0, 0, mark}, {15, 14, mark}, {16, 15, mark}, {521, 433, mark}};
    for (const Point& point : marks) set_window_pixel(surface, point.x, point.y, point.colour);

    draw_dot(screen, 5, 5, rgb(1, 2, 3));
    pump();
    EXPECT_EQ(window_pixel(surface, 15, 15), rgb(1, 2, 3));
    for (const Point& point : marks)
        EXPECT_EQ(window_pixel(surface, point.x, point.y), mark) << point.x << "," << point.y;

    host.set_screen_left(9);
    host.set_screen_left(8);
    for (const Point& point : kPointsAtLeft8)
        EXPECT_EQ(window_pixel(surface, point.x, point.y), point.colour) << point.x << "," << point.y;
}

// The window's pixels as they are now, row by row.
std::vector<std::uint8_t> window_pixels(const SDL_Surface* surface) {
    const auto* first = static_cast<const std::uint8_t*>(surface->pixels);
    return {first, first + static_cast<std::ptrdiff_t>(surface->pitch) * surface->h};
}

// The desktop uncovers the window, which paints it whole again.
template <typename Fixture>
void uncover_window(Fixture& fixture) {
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.windowID = 1;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    push(exposed);
    fixture.pump();
}

// A screen drawn on in steps, each shown by a refresh or a pump as the game
// does, looks in the window just as the whole picture painted afresh: no
// step left a pixel behind, in the window or in full screen.
template <typename Fixture>
void expect_refreshes_to_add_up(Fixture& fixture) {
    SdlHost& host = fixture.host;
    Surface screen{fonts()};
    screen.set_size(512, 424);
    host.show_window(screen.image());
    Surface sheet{fonts()};
    sheet.load_picture(random_picture(64, 32, 9));
    const std::function<void()> steps[] = {
        [&] { host.set_screen_left(9); },
        [&] { screen.Line(10, 10, 100, 50, rgb(255, 0, 0), LineShape::box_fill); },
        [&] { host.set_screen_left(8); },
        [&] { screen.Line(500, 5, -300, 400, rgb(0, 255, 0)); },
        [&] {
            screen.FillStyle = 0;
            screen.Circle(255, 130, 40, rgb(0, 0, 255));
            screen.FillStyle = 1;
        },
        [&] { screen.Circle(100, 300, 30, rgb(255, 255, 0), 0, 3); },
        [&] { lprint(screen, 200, 200, "雪合戦 Vurorudeva"); },
        [&] { BitBlt(screen, 480, 400, 64, 32, sheet, 0, 0, RasterOp::SRCCOPY); },
        [&] { msxcopy(0, 396, 507, 409, screen, 4, 396); },
        [&] { BitBlt(screen, 40, 200, 64, 32, screen, 10, 10, RasterOp::SRCPAINT); },
        [&] {
            screen.DrawMode = 7;
            screen.Line(5, 5, 3, 3, rgb(255, 255, 255), LineShape::box);
            screen.DrawMode = 13;
        },
    };
    for (const bool full_screen : {false, true}) {
        if (full_screen) {
            push_key(SDL_KEYDOWN, SDL_SCANCODE_F11);
            fixture.pump();
            screen.Cls();
            host.present();
        }
        for (std::size_t i = 0; i < std::size(steps); ++i) {
            steps[i]();
            if (i % 2 == 0)
                host.present();  // as the session loop does after a step that refreshed
            else
                fixture.pump();
        }
        SDL_Surface* surface = window_surface();
        ASSERT_NE(surface, nullptr);
        const std::vector<std::uint8_t> refreshed = window_pixels(surface);
        uncover_window(fixture);
        EXPECT_TRUE(window_pixels(surface) == refreshed) << (full_screen ? "full screen" : "in the window");
    }
}

TEST_F(SdlWindowTest, RefreshesOfWhatWasDrawnAddUpToTheWholePicture) {
    expect_refreshes_to_add_up(*this);
}

TEST_F(FitWindowTest, RefreshesOfWhatWasDrawnAddUpToTheWholePicture) {
    expect_refreshes_to_add_up(*this);
}

// Every window pixel of the game pixel's block shows its colour.
void expect_block(SDL_Surface* surface, int scale, int x, int y, Colour colour, const char* what) {
    for (int j = 0; j < scale; ++j) {
        for (int i = 0; i < scale; ++i) {
            EXPECT_EQ(window_pixel(surface, x * scale + i, y * scale + j), colour)
                << what << " " << x << "," << y;
        }
    }
}

TEST_F(SdlWindowTest, TheWindowOpensAtTheLargestScaleTheDisplayHolds) {
    SDL_SetHint(SDL_HINT_DISPLAY_USABLE_BOUNDS, "0,0,2560,1440");
    const Image screen = marked_screen();
    host.show_window(screen);
    SDL_Surface* surface = window_surface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->w, 3 * kClientWidth);
    EXPECT_EQ(surface->h, 3 * kClientHeight);
    EXPECT_EQ(SDL_GetWindowFlags(SDL_GetWindowFromID(1)) & SDL_WINDOW_RESIZABLE, 0u)
        << "the scale is its own";
    for (const Point& point : kPointsAtLeft8)
        expect_block(surface, 3, point.x, point.y, point.colour, "client");
}

TEST_F(SdlWindowTest, F11AndAltEnterSwitchToFullScreenAndBackUnheardByTheGame) {
    Image screen = marked_screen();
    host.show_window(screen);
    SDL_Window* window = SDL_GetWindowFromID(1);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_F11);
    push_key(SDL_KEYUP, SDL_SCANCODE_F11);
    pump();
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, SDL_WINDOW_FULLSCREEN_DESKTOP);

    // The dummy display is 1024 x 768: the screen alone at 1x, centred, black around.
    SDL_Surface* surface = window_surface();
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->w, 1024);
    const Colour black = rgb(0, 0, 0);
    const Point unshaken[] = {{256, 172, rgb(255, 0, 0)}, {767, 172, rgb(0, 255, 0)},
                              {256, 595, rgb(0, 0, 255)}, {767, 595, rgb(255, 255, 0)},
                              {255, 172, black},          {768, 595, black},
                              {256, 171, black},          {0, 0, black},
                              {1023, 767, black}};
    for (const Point& point : unshaken)
        EXPECT_EQ(window_pixel(surface, point.x, point.y), point.colour) << point.x << "," << point.y;
    // The shake moves it one pixel right, and back.
    const Point shaken[] = {{256, 172, black}, {257, 172, rgb(255, 0, 0)}, {768, 595, rgb(255, 255, 0)}};
    host.set_screen_left(9);
    for (const Point& point : shaken) {
        EXPECT_EQ(window_pixel(surface, point.x, point.y), point.colour)
            << "shaken " << point.x << "," << point.y;
    }
    host.set_screen_left(8);
    for (const Point& point : unshaken) {
        EXPECT_EQ(window_pixel(surface, point.x, point.y), point.colour)
            << "back " << point.x << "," << point.y;
    }
    // A change in the middle of the top row leaves the rest of the row be.
    draw_dot(screen, 100, 0, rgb(1, 2, 3));
    pump();
    const Point changed[] = {
        {356, 172, rgb(1, 2, 3)}, {355, 172, rgb(0, 0, 160)}, {357, 172, rgb(0, 0, 160)}};
    for (const Point& point : changed) {
        EXPECT_EQ(window_pixel(surface, point.x, point.y), point.colour)
            << "changed " << point.x << "," << point.y;
    }

    push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, false, KMOD_LALT);
    pump();
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
    // The grey client area again, centred in what the window is now: SDL's
    // dummy driver, unlike a desktop, leaves it at the display's size.
    surface = window_surface();
    ASSERT_NE(surface, nullptr);
    const int left = (surface->w - kClientWidth) / 2, top = (surface->h - kClientHeight) / 2;
    for (const Point& point : kPointsAtLeft8) {
        EXPECT_EQ(window_pixel(surface, left + point.x, top + point.y), point.colour)
            << "windowed " << point.x << "," << point.y;
    }
    EXPECT_TRUE(taken.key_downs.empty());
}

// The window as the picture fitted into a surface of its size, black around.
std::vector<std::uint8_t> fitted_picture(const SDL_Surface* window, const Image& picture, FitPlacement at) {
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
        SDL_CreateRGBSurfaceWithFormat(0, window->w, window->h, 32, window->format->format), SDL_FreeSurface);
    SDL_FillRect(surface.get(), nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    FitPainter().paint(picture, at, *surface);
    return window_pixels(surface.get());
}

Image client_area_of(const Image& screen) {
    Image client(kClientWidth, kClientHeight);
    paint_client_area(screen, kScreenRestLeft, client);
    return client;
}

TEST_F(FitWindowTest, TheWindowOpensAsLargeAsTheDisplayHoldsAndThePictureFollowsItsSize) {
    SDL_SetHint(SDL_HINT_DISPLAY_USABLE_BOUNDS, "0,0,1366,768");
    const Image screen = marked_screen();
    host.show_window(screen);
    SDL_Window* window = SDL_GetWindowFromID(1);
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0u);
    const Image client = client_area_of(screen);
    SDL_Surface* surface = window_surface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->w, 844);
    EXPECT_EQ(surface->h, 704);
    EXPECT_TRUE(window_pixels(surface) == fitted_picture(surface, client, {{844, 704}, 0, 0}));

    // The player makes it wider: the picture keeps its aspect, centred.
    SDL_SetWindowSize(window, 1000, 800);
    pump();
    surface = window_surface();
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->w, 1000);
    EXPECT_TRUE(window_pixels(surface) == fitted_picture(surface, client, {{959, 800}, 20, 0}));
}

// The dummy display is 1024 x 768: the screen alone 768 pixels high.
TEST_F(FitWindowTest, FullScreenShowsTheScreenAloneAsHighAsTheDisplayAndShakesByAGamePixel) {
    Image screen = marked_screen();
    host.show_window(screen);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_F11);
    pump();
    SDL_Surface* surface = window_surface();
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->w, 1024);
    const Colour black = rgb(0, 0, 0);
    // 927 pixels wide: 512 x 768 / 424, rounded.
    const Point corners[] = {
        {48, 0, rgb(255, 0, 0)},      {974, 0, rgb(0, 255, 0)}, {48, 767, rgb(0, 0, 255)},
        {974, 767, rgb(255, 255, 0)}, {47, 0, black},           {975, 767, black}};
    for (const Point& point : corners)
        EXPECT_EQ(window_pixel(surface, point.x, point.y), point.colour) << point.x << "," << point.y;
    const std::vector<std::uint8_t> unshaken = fitted_picture(surface, screen, {{927, 768}, 48, 0});
    EXPECT_TRUE(window_pixels(surface) == unshaken);
    // A game pixel is 1.8 window pixels wide: the shake moves it 2.
    host.set_screen_left(9);
    EXPECT_TRUE(window_pixels(surface) == fitted_picture(surface, screen, {{927, 768}, 50, 0})) << "shaken";
    host.set_screen_left(8);
    EXPECT_TRUE(window_pixels(surface) == unshaken) << "back";
}

}  // namespace
}  // namespace vuro
