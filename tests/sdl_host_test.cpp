// The SDL host without a display: SDL's dummy video and audio drivers stand in
// for the window and the sound card, and keys are fed through SDL's own queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <span>
#include <vector>

#include "platform/sdl_audio.h"
#include "platform/sdl_host.h"
#include "platform/sdl_keys.h"
#include "test_support.h"

namespace vuro {
namespace {

constexpr int kEscape = 27, kSpace = 32, kC = 67, kX = 88, kZ = 90, kRightEnd = 226;

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// ---- The key table ----

TEST(SdlKeysTest, EachGameKeyHasItsPhysicalKeys) {
    struct Case {
        int key_code;
        std::set<SDL_Scancode> scancodes;
    };
    const Case cases[] = {
        {32, {SDL_SCANCODE_SPACE}},
        {27, {SDL_SCANCODE_ESCAPE}},
        {37, {SDL_SCANCODE_LEFT}},
        {38, {SDL_SCANCODE_UP}},
        {39, {SDL_SCANCODE_RIGHT}},
        {40, {SDL_SCANCODE_DOWN}},
        {65, {SDL_SCANCODE_A}},
        {67, {SDL_SCANCODE_C}},
        {68, {SDL_SCANCODE_D}},
        {88, {SDL_SCANCODE_X}},
        {90, {SDL_SCANCODE_Z}},
        {187, {SDL_SCANCODE_SEMICOLON}},
        {190, {SDL_SCANCODE_PERIOD}},
        {191, {SDL_SCANCODE_SLASH}},
        {221, {SDL_SCANCODE_NONUSHASH, SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_APOSTROPHE}},
        {226, {SDL_SCANCODE_INTERNATIONAL1, SDL_SCANCODE_RSHIFT}},
    };
    std::size_t bound = 0;
    for (const Case& c : cases) {
        std::set<SDL_Scancode> found;
        for (const KeyBinding& binding : key_bindings()) {
            if (binding.key_code == c.key_code) found.insert(binding.scancode);
        }
        EXPECT_EQ(found, c.scancodes) << "key code " << c.key_code;
        bound += found.size();
    }
    EXPECT_EQ(bound, key_bindings().size()) << "a binding for a key the game does not use";
}

TEST(SdlKeysTest, EveryPhysicalKeyMapsBackToItsCodeAndOthersToNone) {
    for (const KeyBinding& binding : key_bindings()) {
        EXPECT_EQ(key_code_for(binding.scancode), binding.key_code) << binding.scancode;
    }
    // Letters by position, not by label; only the right Shift is a game key.
    for (SDL_Scancode other : {SDL_SCANCODE_B, SDL_SCANCODE_Q, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RETURN,
                               SDL_SCANCODE_EQUALS, SDL_SCANCODE_UNKNOWN}) {
        EXPECT_EQ(key_code_for(other), 0) << other;
    }
}

// ---- The host ----

struct RecordingHandler : WindowEvents {
    void Form_KeyDown(int key_code) override { key_downs.push_back(key_code); }
    void Form_QueryUnload() override { ++close_requests; }
    std::vector<int> key_downs;
    int close_requests = 0;
};

void push(const SDL_Event& event) {
    SDL_Event copy = event;
    ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
}

void push_key(SDL_EventType type, SDL_Scancode scancode, bool repeat = false) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = scancode;
    push(event);
}

void tap(SDL_Scancode scancode) {
    push_key(SDL_KEYDOWN, scancode);
    push_key(SDL_KEYUP, scancode);
}

void set_drivers(const char* video, const char* audio) {
    setenv("SDL_VIDEODRIVER", video, 1);
    setenv("SDL_AUDIODRIVER", audio, 1);
}

struct SdlHostTest : ::testing::Test {
    static SdlHost make_host() {
        set_drivers("dummy", "dummy");
        return SdlHost(".");
    }
    SdlHost host = make_host();
    RecordingHandler handler;
};

TEST_F(SdlHostTest, ATapBetweenTwoReadingsReadsPressedOnce) {
    tap(SDL_SCANCODE_Z);
    EXPECT_TRUE(host.read_key(kZ));
    EXPECT_FALSE(host.read_key(kZ));
}

TEST_F(SdlHostTest, EachCodeRemembersItsOwnPress) {
    tap(SDL_SCANCODE_Z);
    EXPECT_FALSE(host.read_key(kX));
    EXPECT_TRUE(host.read_key(kZ));
}

TEST_F(SdlHostTest, AHeldKeyReadsPressedUntilReleased) {
    push_key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, true);
    EXPECT_TRUE(host.read_key(kSpace));
    EXPECT_TRUE(host.read_key(kSpace));
    push_key(SDL_KEYUP, SDL_SCANCODE_SPACE);
    EXPECT_FALSE(host.read_key(kSpace));
}

TEST_F(SdlHostTest, ACodeWithTwoKeysIsDownWhileEitherIs) {
    push_key(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_INTERNATIONAL1);
    push_key(SDL_KEYUP, SDL_SCANCODE_RSHIFT);
    EXPECT_TRUE(host.read_key(kRightEnd));
    EXPECT_TRUE(host.read_key(kRightEnd));
    push_key(SDL_KEYUP, SDL_SCANCODE_INTERNATIONAL1);
    EXPECT_FALSE(host.read_key(kRightEnd));
}

TEST_F(SdlHostTest, UnknownCodesNeverReadPressed) {
    push_key(SDL_KEYDOWN, SDL_SCANCODE_B);
    for (int key_code : {0, -1, 66, 255, 256, 100000}) {
        EXPECT_FALSE(host.read_key(key_code)) << key_code;
    }
}

TEST_F(SdlHostTest, GameKeyDownsAndTheirRepeatsReachTheHandlerInOrder) {
    push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, true);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_Q);  // no game key
    push_key(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_Z);
    host.pump_events(handler, 0);
    EXPECT_EQ(handler.key_downs, (std::vector<int>{kEscape, kEscape, kZ}));
}

TEST_F(SdlHostTest, KeyDownsTakenByReadingStillReachTheNextPumpOnce) {
    push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(host.read_key(kSpace));  // takes every key event from SDL's queue
    push_key(SDL_KEYDOWN, SDL_SCANCODE_Z);
    host.pump_events(handler, 0);
    host.pump_events(handler, 0);
    EXPECT_EQ(handler.key_downs, (std::vector<int>{kEscape, kZ}));
}

TEST_F(SdlHostTest, TheCloseRequestReachesTheHandler) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    host.pump_events(handler, 0);
    EXPECT_EQ(handler.close_requests, 1);
}

// The game's ESC handler runs a whole animation, pumping events inside.
TEST_F(SdlHostTest, AHandlerMayPumpEventsItselfAndEachEventArrivesOnce) {
    struct Nesting : RecordingHandler {
        explicit Nesting(Host& host) : host(host) {}
        void Form_KeyDown(int key_code) override {
            RecordingHandler::Form_KeyDown(key_code);
            if (key_code == kEscape && depth < 2) {
                ++depth;
                host.pump_events(*this, 0);
                --depth;
            }
        }
        Host& host;
        int depth = 0;
    } nesting(host);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_X);
    host.read_key(kZ);  // these two wait in the host, the rest in SDL's queue
    push_key(SDL_KEYDOWN, SDL_SCANCODE_Z);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_C);
    host.pump_events(nesting, 0);
    EXPECT_EQ(nesting.key_downs, (std::vector<int>{kEscape, kX, kZ, kEscape, kC}));
}

TEST_F(SdlHostTest, AHandlerThrowingLeavesTheLaterEventsForTheNextPump) {
    struct Throwing : RecordingHandler {
        void Form_KeyDown(int key_code) override {
            RecordingHandler::Form_KeyDown(key_code);
            if (key_code == kEscape) throw ProgramEnd{ExitReason::quit};
        }
    } throwing;
    push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_Z);
    EXPECT_THROW(host.pump_events(throwing, 0), ProgramEnd);
    host.pump_events(throwing, 0);
    EXPECT_EQ(throwing.key_downs, (std::vector<int>{kEscape, kZ}));
}

TEST_F(SdlHostTest, PumpingBlocksOnlyWhileNothingIsPending) {
    enum class Pending { nothing, in_sdl_queue, in_host };
    struct Case {
        std::uint32_t block_ms;
        Pending pending;
        milliseconds at_least, under;
    };
    const Case cases[] = {
        {0, Pending::nothing, milliseconds(0), milliseconds(50)},
        {150, Pending::nothing, milliseconds(140), milliseconds(1000)},
        {2000, Pending::in_sdl_queue, milliseconds(0), milliseconds(500)},
        {2000, Pending::in_host, milliseconds(0), milliseconds(500)},
    };
    for (const Case& c : cases) {
        if (c.pending != Pending::nothing) push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
        if (c.pending == Pending::in_host) host.read_key(kSpace);
        const auto start = steady_clock::now();
        host.pump_events(handler, c.block_ms);
        const auto took = steady_clock::now() - start;
        EXPECT_GE(took, c.at_least) << c.block_ms << " ms, pending " << static_cast<int>(c.pending);
        EXPECT_LT(took, c.under) << c.block_ms << " ms, pending " << static_cast<int>(c.pending);
    }
}

TEST_F(SdlHostTest, TheTickCountFollowsTheClockInMilliseconds) {
    using std::chrono::duration_cast;
    const auto before_start = steady_clock::now();
    const std::uint32_t start_tick = host.tick_count();
    const auto after_start = steady_clock::now();
    SDL_Delay(100);
    const auto before_end = steady_clock::now();
    const std::uint32_t end_tick = host.tick_count();
    const auto after_end = steady_clock::now();
    const auto ticks = static_cast<std::int64_t>(end_tick - start_tick);
    EXPECT_GE(ticks, duration_cast<milliseconds>(before_end - after_start).count() - 1);
    EXPECT_LE(ticks, duration_cast<milliseconds>(after_end - before_start).count() + 1);
}

TEST_F(SdlHostTest, MissingOrBrokenSoundsAndBeepsDoNotStopTheGame) {
    test::TempFolder folder;
    std::ofstream(folder.file("broken.wav")) << "RIFF, but not really";
    host.play_wav(folder.file("missing.wav"));
    host.play_wav(folder.file("broken.wav"));
    host.beep();
    host.play_wav(folder.file("missing.wav"));
}

// SDL itself would fall back on its offscreen driver: a window nobody sees.
TEST(SdlHostStartTest, WithoutADisplayTheGameCannotStart) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    for (const char* driver : {"no-such-display", ""}) {
        set_drivers(driver, "dummy");
        try {
            SdlHost host(".");
            ADD_FAILURE() << "started without a display, driver '" << driver << "'";
        } catch (const StartupFailure& failure) {
            EXPECT_NE(failure.message.find("no display"), std::string::npos) << failure.message;
        }
    }
}

TEST(SdlHostStartTest, WithoutASoundDeviceTheGameRunsSilent) {
    set_drivers("dummy", "no-such-sound-card");
    SdlHost host(".");
    host.play_wav("missing.wav");
    host.beep();
}

// ---- The window ----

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
    {0, 0, kGrey},     {7, 8, kGrey},       {8, 7, kGrey},     {531, 443, kGrey},
    {8, 8, kShadow},   {522, 8, kShadow},   {8, 434, kShadow}, {523, 8, kWhite},
    {8, 435, kWhite},  {523, 435, kWhite},  {524, 8, kGrey},   {8, 436, kGrey},
    {9, 9, kDark},     {521, 9, kDark},     {9, 433, kDark},   {522, 9, kGrey},
    {9, 434, kGrey},   {522, 434, kGrey},   {11, 11, rgb(0, 0, 160)},
    {10, 10, rgb(255, 0, 0)},   {521, 10, rgb(0, 255, 0)},
    {10, 433, rgb(0, 0, 255)},  {521, 433, rgb(255, 255, 0)},
};
// Shaken one pixel right: the column it left is window grey again.
const Point kPointsAtLeft9[] = {
    {8, 8, kGrey},     {8, 435, kGrey},     {9, 8, kShadow},   {524, 8, kWhite},
    {10, 9, kDark},    {10, 10, kDark},     {523, 434, kGrey}, {525, 8, kGrey},
    {11, 10, rgb(255, 0, 0)},   {522, 433, rgb(255, 255, 0)},
};

TEST(ClientAreaTest, TheScreenSitsSunkenInTheGreyWindow) {
    const Image screen = marked_screen();
    Image client(client_width, client_height);
    for (const auto& [left, points] : {std::pair(8, std::span<const Point>(kPointsAtLeft8)),
                                       std::pair(9, std::span<const Point>(kPointsAtLeft9))}) {
        paint_client_area(screen, left, client);
        for (const Point& point : points) {
            EXPECT_EQ(client.at(point.x, point.y), point.colour)
                << "left " << left << " at " << point.x << "," << point.y;
        }
    }
}

// The one window the host opens; SDL numbers windows from 1.
SDL_Surface* window_surface() {
    SDL_Window* window = SDL_GetWindowFromID(1);
    return window ? SDL_GetWindowSurface(window) : nullptr;
}

TEST_F(SdlHostTest, TheWindowShowsAChangedScreenAtThePumpAndTheShakeAtOnce) {
    Image screen = marked_screen();
    host.show_window(screen);
    SDL_Surface* surface = window_surface();
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->format->BytesPerPixel, 4);
    for (const Point& point : kPointsAtLeft8) {
        EXPECT_EQ(window_pixel(surface, point.x, point.y), point.colour) << point.x << "," << point.y;
    }

    screen.at(5, 5) = rgb(1, 2, 3);
    ++screen.revision;
    EXPECT_EQ(window_pixel(surface, 15, 15), rgb(0, 0, 160)) << "shown before its time";
    host.pump_events(handler, 0);
    EXPECT_EQ(window_pixel(surface, 15, 15), rgb(1, 2, 3));

    host.set_screen_left(9);
    for (const Point& point : kPointsAtLeft9) {
        EXPECT_EQ(window_pixel(surface, point.x, point.y), point.colour) << point.x << "," << point.y;
    }
}

// ---- Sound ----

// A mono 8-bit WAV file of `count` samples, all of `value` (128 is silence).
void write_wav(const std::string& path, int rate, int count, std::uint8_t value) {
    std::ofstream file(path, std::ios::binary);
    const auto put = [&](std::uint32_t number, int bytes) {
        for (int i = 0; i < bytes; ++i) file.put(static_cast<char>(number >> (8 * i)));
    };
    file << "RIFF";
    put(36 + count, 4);
    file << "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(rate, 4);
    put(rate, 4);  // bytes per second
    put(1, 2);     // block size
    put(8, 2);     // bits per sample
    file << "data";
    put(count, 4);
    file << std::string(count, static_cast<char>(value));
}

TEST(SoundTest, AWavIsConvertedToTheDevicesRateAndFormat) {
    test::TempFolder folder;
    write_wav(folder.file("tone.wav"), 11025, 1102, 192);  // a tenth of a second, half way up
    Samples samples;
    std::string error;
    ASSERT_TRUE(load_wav(folder.file("tone.wav"), 44100, samples, error)) << error;
    EXPECT_NEAR(static_cast<double>(samples.size()), 4408, 20);
    EXPECT_NEAR(samples[samples.size() / 2], 16384, 200);
}

TEST(SoundTest, AFileThatIsNoWavSaysWhy) {
    test::TempFolder folder;
    std::ofstream(folder.file("broken.wav")) << "RIFF, but not really";
    for (const char* name : {"broken.wav", "missing.wav"}) {
        Samples samples;
        std::string error;
        EXPECT_FALSE(load_wav(folder.file(name), 44100, samples, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

TEST(SoundTest, TheBeepSoundsBesideTheWavAndANewWavCutsTheOld) {
    const Samples first(4, 1000), second(4, 2000), beep{30000, 30000, -30000, 5, 5, 5};
    VoiceMixer mixer;
    std::vector<std::int16_t> out(3);
    mixer.start_wav(first);
    mixer.start_beep(beep);
    mixer.mix(out);
    EXPECT_EQ(out, (std::vector<std::int16_t>{31000, 31000, -29000}));
    mixer.start_wav(second);
    out.resize(6);
    mixer.mix(out);
    EXPECT_EQ(out, (std::vector<std::int16_t>{2005, 2005, 2005, 2000, 0, 0}));
}

TEST(SoundTest, LoudVoicesTogetherClipInsteadOfWrapping) {
    const Samples loud{30000, -30000}, beep{30000, -30000};
    VoiceMixer mixer;
    std::vector<std::int16_t> out(2);
    mixer.start_wav(loud);
    mixer.start_beep(beep);
    mixer.mix(out);
    EXPECT_EQ(out, (std::vector<std::int16_t>{32767, -32768}));
}

// What the sound card plays after play_wav(path): SDL's disk driver writes it
// down, in the device's format (mono 16-bit), a buffer every millisecond so
// that a busy machine still gets the whole sound out in time.
std::vector<std::int16_t> played_on_the_card(const test::TempFolder& folder, const std::string& path) {
    const std::string output = folder.file("played.raw");
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    set_drivers("dummy", "disk");
    {
        SdlHost host(folder.path);
        host.play_wav(path);
        SDL_Delay(300);
    }
    std::ifstream file(output, std::ios::binary);
    std::vector<std::int16_t> played;
    for (std::int16_t sample; file.read(reinterpret_cast<char*>(&sample), sizeof sample);) played.push_back(sample);
    return played;
}

TEST(SoundTest, TheCardPlaysTheWavOrTheAlertInItsPlace) {
    test::TempFolder folder;
    write_wav(folder.file("steady.wav"), 11025, 2205, 192);  // a fifth of a second, half way up
    const auto steady = played_on_the_card(folder, folder.file("steady.wav"));
    const auto at_half = std::ranges::count_if(steady, [](std::int16_t s) { return std::abs(s - 16384) < 200; });
    EXPECT_GT(at_half, 8000) << "of " << steady.size() << " samples played";

    const auto alert = played_on_the_card(folder, folder.file("missing.wav"));
    const auto loud = std::ranges::count_if(alert, [](std::int16_t s) { return std::abs(s) > 1000; });
    EXPECT_GT(loud, 2000) << "of " << alert.size() << " samples played";
}

}  // namespace
}  // namespace vuro
