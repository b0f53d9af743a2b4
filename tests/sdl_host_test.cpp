// The SDL host without a display: SDL's dummy video and audio drivers stand in
// for the window and the sound card, and keys are fed through SDL's own queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <span>
#include <tuple>
#include <vector>

#include "game/game.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_host.h"
#include "platform/sdl_keys.h"
#include "test_support.h"

namespace vuro {
namespace {

constexpr int kEscape = 27, kSpace = 32, kLeft = 37, kUp = 38, kRight = 39, kA = 65, kC = 67, kD = 68, kX = 88,
              kZ = 90, kSemicolon = 187, kPeriod = 190, kSlash = 191, kRightBracket = 221, kRightEnd = 226;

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

TEST(SdlKeysTest, F11OrAltEnterGoingDownTogglesFullScreen) {
    struct Case {
        SDL_Scancode scancode;
        Uint16 mod;
        bool down, repeat, toggles;
    };
    const Case cases[] = {
        {SDL_SCANCODE_F11, KMOD_NONE, true, false, true},
        {SDL_SCANCODE_F11, KMOD_NONE, true, true, false},  // held: once is enough
        {SDL_SCANCODE_F11, KMOD_NONE, false, false, false},
        {SDL_SCANCODE_RETURN, KMOD_LALT, true, false, true},
        {SDL_SCANCODE_RETURN, KMOD_RALT, true, false, true},
        {SDL_SCANCODE_KP_ENTER, KMOD_LALT, true, false, true},
        {SDL_SCANCODE_RETURN, KMOD_NONE, true, false, false},
        {SDL_SCANCODE_RETURN, KMOD_LCTRL, true, false, false},
        {SDL_SCANCODE_F10, KMOD_LALT, true, false, false},
    };
    for (const Case& c : cases) {
        SDL_KeyboardEvent key{};
        key.state = c.down ? SDL_PRESSED : SDL_RELEASED;
        key.repeat = c.repeat;
        key.keysym.scancode = c.scancode;
        key.keysym.mod = c.mod;
        EXPECT_EQ(toggles_full_screen(key), c.toggles)
            << SDL_GetScancodeName(c.scancode) << " mod " << c.mod << (c.down ? " down" : " up")
            << (c.repeat ? " repeat" : "");
    }
}

// ---- The host ----

// What the game has taken from the host: the key-downs and close requests.
struct TakenEvents {
    // Takes every event the host has, in order, as the game does after a pump.
    void take_all(Host& host) {
        while (take_one(host)) {
        }
    }
    bool take_one(Host& host) {
        const std::optional<WindowEvent> event = host.next_event();
        if (event && event->kind == WindowEvent::Kind::close) ++close_requests;
        if (event && event->kind == WindowEvent::Kind::key_down) key_downs.push_back(event->key_code);
        return event.has_value();
    }
    std::vector<int> key_downs;
    int close_requests = 0;
};

void push(const SDL_Event& event) {
    SDL_Event copy = event;
    ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
}

SDL_Event key_event(SDL_EventType type, SDL_Scancode scancode, bool repeat = false, Uint16 mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    return event;
}

void push_key(SDL_EventType type, SDL_Scancode scancode, bool repeat = false, Uint16 mod = KMOD_NONE) {
    push(key_event(type, scancode, repeat, mod));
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
    // Pumps as the game's waits do, then takes every event.
    void pump(std::uint32_t block_ms = 0) {
        host.pump_events(block_ms);
        taken.take_all(host);
    }
    SdlHost host = make_host();
    TakenEvents taken;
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
    pump();
    EXPECT_EQ(taken.key_downs, (std::vector<int>{kEscape, kEscape, kZ}));
}

TEST_F(SdlHostTest, KeyDownsTakenByReadingStillReachTheNextPumpOnce) {
    push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(host.read_key(kSpace));  // takes every key event from SDL's queue
    push_key(SDL_KEYDOWN, SDL_SCANCODE_Z);
    pump();
    pump();
    EXPECT_EQ(taken.key_downs, (std::vector<int>{kEscape, kZ}));
}

TEST_F(SdlHostTest, TheCloseRequestReachesTheHandler) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    pump();
    EXPECT_EQ(taken.close_requests, 1);
}

// The game's ESC handler runs a whole animation, pumping events inside,
// or ends the program: whatever it has not taken yet waits, once each.
TEST_F(SdlHostTest, AnEventTakenBeforeAnotherPumpLeavesTheRestInOrderAndOnce) {
    push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_X);
    host.read_key(kZ);  // these two wait in the host, the rest in SDL's queue
    push_key(SDL_KEYDOWN, SDL_SCANCODE_Z);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_C);
    host.pump_events(0);
    ASSERT_TRUE(taken.take_one(host));  // the first ESC; its handler pumps again
    host.pump_events(0);
    ASSERT_TRUE(taken.take_one(host));
    ASSERT_TRUE(taken.take_one(host));  // Z, from SDL's queue
    pump();
    pump();
    EXPECT_EQ(taken.key_downs, (std::vector<int>{kEscape, kX, kZ, kEscape, kC}));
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
        pump(c.block_ms);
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

// ---- Waiting ----

// A frame waits for its tick: the wait must end on it, neither before (the
// game would run fast) nor a tick later (it would run slow), while the
// window sleeps in between.
TEST_F(SdlHostTest, AGamesWaitEndsOnTheTickItWaitsFor) {
    Game game(host, test::fonts(), VURO_DATA_DIR);
    std::vector<std::int32_t> waited;
    for (int i = 0; i < 10; ++i) {
        const auto start = steady_clock::now();
        const std::int32_t base = game.GetTickCount();
        game.wait(base, 50);
        const std::int32_t ticks = game.GetTickCount() - base;
        EXPECT_GE(ticks, 50);
        // The base tick was read up to a millisecond into its tick.
        EXPECT_GT(steady_clock::now() - start, milliseconds(49));
        waited.push_back(ticks);
    }
    std::ranges::sort(waited);
    EXPECT_EQ(waited[waited.size() / 2], 50) << "most waits end a tick late or more";
}

// What arrives in the middle of a wait: a timer pushes it, as the desktop would.
void push_after(Uint32 ms, SDL_Event& event) {
    const auto push_it = [](Uint32, void* param) -> Uint32 {
        SDL_PushEvent(static_cast<SDL_Event*>(param));
        return 0;
    };
    ASSERT_NE(SDL_AddTimer(ms, push_it, &event), 0) << SDL_GetError();
}

TEST_F(SdlHostTest, AGamesWaitHandlesEscAndTheCloseButtonAsTheyCome) {
    Game game(host, test::fonts(), VURO_DATA_DIR);
    // In the pause, ESC abandons the match; the wait goes on to its end.
    game.in_game = 1;
    game.pause_flag = -1;
    SDL_Event escape = key_event(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    push_after(20, escape);
    std::int32_t base = game.GetTickCount();
    game.wait(base, 100);
    EXPECT_EQ(game.round_result, 10);
    EXPECT_GE(game.GetTickCount() - base, 100);

    SDL_Event close{};
    close.type = SDL_QUIT;
    push_after(20, close);
    base = game.GetTickCount();
    EXPECT_EQ(test::run_until_end([&] { game.wait(base, 1000); }), ExitReason::close);
    EXPECT_LT(game.GetTickCount() - base, 500) << "the close request waited for the wait to end";
}

// ---- Game controllers ----

// A controller plugged in through SDL's virtual joysticks, whose buttons
// and axes are numbered as SDL names a game controller's.
struct VirtualPad {
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        joystick = SDL_JoystickOpen(SDL_JoystickAttachVirtualEx(&desc));
        EXPECT_NE(joystick, nullptr) << SDL_GetError();
    }
    ~VirtualPad() { unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    // Each change waits out the millisecond in which the host last looked
    // at the controllers, so that its next reading looks anew.
    void set(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick, button, down);
        SDL_Delay(2);
    }
    void lean(SDL_GameControllerAxis axis, int value) {
        SDL_JoystickSetVirtualAxis(joystick, axis, static_cast<Sint16>(value));
        SDL_Delay(2);
    }
    void unplug() {
        if (!joystick) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int device = 0; device < SDL_NumJoysticks(); ++device) {
            if (SDL_JoystickGetDeviceInstanceID(device) == id) SDL_JoystickDetachVirtual(device);
        }
    }
    SDL_Joystick* joystick = nullptr;
};

// One way of playing a controller: a button, or the left stick leant.
struct PadControl {
    SDL_GameControllerButton button;
    SDL_GameControllerAxis axis;
    int lean;

    void apply(VirtualPad& pad, bool on) const {
        if (button != SDL_CONTROLLER_BUTTON_INVALID) {
            pad.set(button, on);
        } else {
            pad.lean(axis, on ? lean : 0);
        }
    }
};

constexpr PadControl button(SDL_GameControllerButton b) { return {b, SDL_CONTROLLER_AXIS_INVALID, 0}; }
constexpr PadControl stick(SDL_GameControllerAxis axis, int lean) {
    return {SDL_CONTROLLER_BUTTON_INVALID, axis, lean};
}

// Reads every code once, forgetting the presses made so far.
void forget_presses(Host& host) {
    for (int key_code = 1; key_code < 256; ++key_code) host.read_key(key_code);
}

TEST_F(SdlHostTest, EachControllerPlaysItsPlayerThroughThePlayersKeys) {
    struct Case {
        const char* what;
        PadControl control;
        int first, second;  // the code held through the first controller, and the second
    };
    const Case cases[] = {
        {"d-pad up", button(SDL_CONTROLLER_BUTTON_DPAD_UP), kD, kSemicolon},
        {"d-pad left", button(SDL_CONTROLLER_BUTTON_DPAD_LEFT), kX, kPeriod},
        {"d-pad right", button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), kC, kSlash},
        {"stick up", stick(SDL_CONTROLLER_AXIS_LEFTY, -20000), kD, kSemicolon},
        {"stick left", stick(SDL_CONTROLLER_AXIS_LEFTX, -20000), kX, kPeriod},
        {"stick right", stick(SDL_CONTROLLER_AXIS_LEFTX, 32767), kC, kSlash},
        {"south button", button(SDL_CONTROLLER_BUTTON_A), kZ, kRightEnd},
        {"east button", button(SDL_CONTROLLER_BUTTON_B), kA, kRightBracket},
        {"start", button(SDL_CONTROLLER_BUTTON_START), kSpace, kSpace},
        {"back", button(SDL_CONTROLLER_BUTTON_BACK), kEscape, kEscape},
    };
    VirtualPad first, second;
    forget_presses(host);  // the host opens both as it takes SDL's events
    for (const Case& c : cases) {
        for (const auto& [pad, code, other] : {std::tuple(&first, c.first, c.second),
                                               std::tuple(&second, c.second, c.first)}) {
            const bool first_pad = pad == &first;
            c.control.apply(*pad, true);
            EXPECT_TRUE(host.read_key(code)) << c.what << (first_pad ? ", first" : ", second");
            EXPECT_TRUE(host.read_key(code)) << c.what << " held" << (first_pad ? ", first" : ", second");
            if (other != code) {
                EXPECT_FALSE(host.read_key(other)) << c.what << (first_pad ? ", first" : ", second");
            }
            c.control.apply(*pad, false);
            host.read_key(code);  // the press remembered
            EXPECT_FALSE(host.read_key(code)) << c.what << " released" << (first_pad ? ", first" : ", second");
        }
    }
}

// A stick inside its dead zone, or a diagonal, must not walk or relieve.
TEST_F(SdlHostTest, TheStickLeansOneWayOnlyOutsideItsDeadZone) {
    struct Case {
        int x, y;
        std::set<int> codes;
    };
    const Case cases[] = {
        {0, 0, {}},
        {stick_dead_zone - 1, -(stick_dead_zone - 1), {}},
        {stick_dead_zone, 0, {kC, kRight}},
        {-20000, 15000, {kX, kLeft}},
        {12000, -20000, {kD, kUp}},
        {-20000, -20000, {kX, kLeft}},  // a true diagonal walks
    };
    VirtualPad pad;
    forget_presses(host);
    for (const Case& c : cases) {
        pad.lean(SDL_CONTROLLER_AXIS_LEFTX, c.x);
        pad.lean(SDL_CONTROLLER_AXIS_LEFTY, c.y);
        std::set<int> held;
        for (int key_code : {kD, kX, kC, kUp, kLeft, kRight, 40}) {
            if (host.read_key(key_code) && host.read_key(key_code)) held.insert(key_code);
        }
        EXPECT_EQ(held, c.codes) << c.x << "," << c.y;
    }
}

TEST_F(SdlHostTest, AControllersPressIsRememberedAndItsBackReachesTheWindowAsEsc) {
    VirtualPad pad;
    forget_presses(host);
    pad.set(SDL_CONTROLLER_BUTTON_START, true);
    host.read_key(kZ);  // SDL sees the press
    pad.set(SDL_CONTROLLER_BUTTON_START, false);
    EXPECT_TRUE(host.read_key(kSpace));
    EXPECT_FALSE(host.read_key(kSpace));
    pump();
    EXPECT_EQ(taken.key_downs, (std::vector<int>{kSpace}));

    pad.set(SDL_CONTROLLER_BUTTON_BACK, true);
    pump();
    pad.set(SDL_CONTROLLER_BUTTON_BACK, false);
    pump();
    EXPECT_EQ(taken.key_downs, (std::vector<int>{kSpace, kEscape}));
}

TEST_F(SdlHostTest, AControllerAndTheKeyboardPlayTogether) {
    VirtualPad pad;
    forget_presses(host);
    pad.set(SDL_CONTROLLER_BUTTON_A, true);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_Z);
    pad.set(SDL_CONTROLLER_BUTTON_A, false);
    host.read_key(kZ);
    EXPECT_TRUE(host.read_key(kZ)) << "the key still holds it";
    pad.set(SDL_CONTROLLER_BUTTON_A, true);
    push_key(SDL_KEYUP, SDL_SCANCODE_Z);
    host.read_key(kZ);
    EXPECT_TRUE(host.read_key(kZ)) << "the controller still holds it";
    pad.set(SDL_CONTROLLER_BUTTON_A, false);
    host.read_key(kZ);
    EXPECT_FALSE(host.read_key(kZ));
}

TEST_F(SdlHostTest, AnUnpluggedControllerLetsGoAndTheNextTakesTheFreePlace) {
    auto first = std::make_unique<VirtualPad>();
    VirtualPad second;
    forget_presses(host);
    first->set(SDL_CONTROLLER_BUTTON_A, true);
    second.set(SDL_CONTROLLER_BUTTON_A, true);
    host.read_key(kZ);
    host.read_key(kRightEnd);

    first.reset();  // with its button down
    host.read_key(kZ);
    EXPECT_FALSE(host.read_key(kZ)) << "Player1's make key stays down";
    EXPECT_TRUE(host.read_key(kRightEnd)) << "the right player's controller let go too";

    VirtualPad third;
    third.set(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(host.read_key(kZ)) << "a new controller did not take Player1's free place";

    VirtualPad fourth;  // both places taken: it waits
    fourth.set(SDL_CONTROLLER_BUTTON_B, true);
    host.read_key(kZ);
    EXPECT_FALSE(host.read_key(kA) || host.read_key(kRightBracket)) << "the waiting controller plays";
    second.unplug();
    host.read_key(kZ);
    EXPECT_TRUE(host.read_key(kRightBracket)) << "the waiting controller, its button down, did not take the free place";
    EXPECT_FALSE(host.read_key(kA));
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

TEST(ClientAreaTest, ARefreshFindsTheSmallestRectangleHoldingEveryChange) {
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
        Image client(client_width, client_height);
        paint_client_area(screen, c.left, client);
        for (const Change& change : c.changes) {
            screen.at(change.x, change.y) ^= 0xFFFFFF;
        }
        const SDL_Rect part = changed_part(screen, c.left, client);
        EXPECT_TRUE(test::same_rect(part, c.part)) << c.what;
        copy_screen_part(screen, c.left, client, part);
        const SDL_Rect after = changed_part(screen, c.left, client);
        EXPECT_TRUE(SDL_RectEmpty(&after)) << c.what << " after the copy";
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
    pump();
    EXPECT_EQ(window_pixel(surface, 15, 15), rgb(1, 2, 3));

    host.set_screen_left(9);
    for (const Point& point : kPointsAtLeft9) {
        EXPECT_EQ(window_pixel(surface, point.x, point.y), point.colour) << point.x << "," << point.y;
    }
}

// A window pixel of the given colour, in the window's own format.
void set_window_pixel(SDL_Surface* surface, int x, int y, Colour colour) {
    SDL_Rect pixel{x, y, 1, 1};
    SDL_FillRect(surface, &pixel, SDL_MapRGB(surface->format, colour & 0xFF, colour >> 8 & 0xFF, colour >> 16));
}

// Marks the window where the screen did not change: a refresh that painted
// more than the change would wipe the marks; a moved screen wipes them.
TEST_F(SdlHostTest, ARefreshPaintsOnlyWhatChangedUnlessTheScreenMoved) {
    Image screen = marked_screen();
    host.show_window(screen);
    SDL_Surface* surface = window_surface();
    ASSERT_NE(surface, nullptr);
    const Colour mark = rgb(9, 9, 9);
    const Point marks[] = {{0, 0, mark}, {15, 14, mark}, {16, 15, mark}, {521, 433, mark}};
    for (const Point& point : marks) {
        set_window_pixel(surface, point.x, point.y, point.colour);
    }

    screen.at(5, 5) = rgb(1, 2, 3);
    ++screen.revision;
    pump();
    EXPECT_EQ(window_pixel(surface, 15, 15), rgb(1, 2, 3));
    for (const Point& point : marks) {
        EXPECT_EQ(window_pixel(surface, point.x, point.y), mark) << point.x << "," << point.y;
    }

    host.set_screen_left(9);
    host.set_screen_left(8);
    for (const Point& point : kPointsAtLeft8) {
        EXPECT_EQ(window_pixel(surface, point.x, point.y), point.colour) << point.x << "," << point.y;
    }
}

// Every window pixel of the game pixel's block shows its colour.
void expect_block(SDL_Surface* surface, int scale, int x, int y, Colour colour, const char* what) {
    for (int j = 0; j < scale; ++j) {
        for (int i = 0; i < scale; ++i) {
            EXPECT_EQ(window_pixel(surface, x * scale + i, y * scale + j), colour) << what << " " << x << "," << y;
        }
    }
}

TEST_F(SdlHostTest, TheWindowOpensAtTheLargestScaleTheDisplayHolds) {
    SDL_SetHint(SDL_HINT_DISPLAY_USABLE_BOUNDS, "0,0,2560,1440");
    const Image screen = marked_screen();
    host.show_window(screen);
    SDL_Surface* surface = window_surface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->w, 3 * client_width);
    EXPECT_EQ(surface->h, 3 * client_height);
    for (const Point& point : kPointsAtLeft8) {
        expect_block(surface, 3, point.x, point.y, point.colour, "client");
    }
}

TEST_F(SdlHostTest, F11AndAltEnterSwitchToFullScreenAndBackUnheardByTheGame) {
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
    const Point unshaken[] = {{256, 172, rgb(255, 0, 0)}, {767, 172, rgb(0, 255, 0)}, {256, 595, rgb(0, 0, 255)},
                              {767, 595, rgb(255, 255, 0)}, {255, 172, black}, {768, 595, black},
                              {256, 171, black}, {0, 0, black}, {1023, 767, black}};
    for (const Point& point : unshaken) {
        EXPECT_EQ(window_pixel(surface, point.x, point.y), point.colour) << point.x << "," << point.y;
    }
    // The shake moves it one pixel right, and back.
    const Point shaken[] = {{256, 172, black}, {257, 172, rgb(255, 0, 0)}, {768, 595, rgb(255, 255, 0)}};
    host.set_screen_left(9);
    for (const Point& point : shaken) {
        EXPECT_EQ(window_pixel(surface, point.x, point.y), point.colour) << "shaken " << point.x << "," << point.y;
    }
    host.set_screen_left(8);
    for (const Point& point : unshaken) {
        EXPECT_EQ(window_pixel(surface, point.x, point.y), point.colour) << "back " << point.x << "," << point.y;
    }
    // A change in the middle of the top row leaves the rest of the row be.
    screen.at(100, 0) = rgb(1, 2, 3);
    ++screen.revision;
    pump();
    const Point changed[] = {{356, 172, rgb(1, 2, 3)}, {355, 172, rgb(0, 0, 160)}, {357, 172, rgb(0, 0, 160)}};
    for (const Point& point : changed) {
        EXPECT_EQ(window_pixel(surface, point.x, point.y), point.colour) << "changed " << point.x << "," << point.y;
    }

    push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, false, KMOD_LALT);
    pump();
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
    // The grey client area again, centred in what the window is now: SDL's
    // dummy driver, unlike a desktop, leaves it at the display's size.
    surface = window_surface();
    ASSERT_NE(surface, nullptr);
    const int left = (surface->w - client_width) / 2, top = (surface->h - client_height) / 2;
    for (const Point& point : kPointsAtLeft8) {
        EXPECT_EQ(window_pixel(surface, left + point.x, top + point.y), point.colour)
            << "windowed " << point.x << "," << point.y;
    }
    EXPECT_TRUE(taken.key_downs.empty());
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
