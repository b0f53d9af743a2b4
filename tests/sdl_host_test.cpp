// The host's own work: starting SDL, and handing the game the window's
// events one at a time, in order, whichever part took them from SDL.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hosts/desktop/sdl_audio.h"
#include "sdl_host_fixture.h"

namespace vuro {
namespace {

using namespace test;

// ---- Events for the game ----

struct SdlHostTest : SdlHostFixture {};

TEST_F(SdlHostTest, GameKeyDownsAndTheirRepeatsReachTheHandlerInOrder) {
    push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, true);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_Q);  // no game key
    push_key(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_Z);
    pump();
    EXPECT_EQ(taken.key_downs, (std::vector<int>{kEscape, kEscape, kZ}));
}

// A key changes for the game only at the pump that takes its event, at
// that game millisecond, never while the game reads keys in between: so
// the window's game is a script, and a recording of it replays exactly.
TEST_F(SdlHostTest, KeysChangeOnlyAtThePumpThatTakesThemAsAScriptSaysIt) {
    std::vector<std::string> happened;
    host.on_happening([&](const ScriptEvent& event) { happened.push_back(script_line(event)); });
    push_key(SDL_KEYDOWN, SDL_SCANCODE_Z);
    EXPECT_FALSE(read_key(kZ)) << "the key went down before a pump took it";
    pump();
    EXPECT_TRUE(read_key(kZ));
    for (int i = 0; i < 4; ++i) pump();
    push_key(SDL_KEYUP, SDL_SCANCODE_Z);
    tap(SDL_SCANCODE_SPACE);
    EXPECT_TRUE(read_key(kZ));
    pump();
    EXPECT_FALSE(read_key(kZ));
    EXPECT_EQ(happened, (std::vector<std::string>{"1 down Z", "6 up Z", "6 down SPACE", "6 up SPACE"}));
    EXPECT_EQ(host.clock().elapsed_ms(), 6);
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
    pump_once(host);
    ASSERT_TRUE(taken.take_one(host));  // the first ESC; its handler pumps again
    push_key(SDL_KEYDOWN, SDL_SCANCODE_Z);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_C);
    pump_once(host);
    ASSERT_TRUE(taken.take_one(host));  // X, taken at the first pump
    ASSERT_TRUE(taken.take_one(host));  // Z, at the second
    pump();
    pump();
    EXPECT_EQ(taken.key_downs, (std::vector<int>{kEscape, kX, kZ, kEscape, kC}));
}

// ---- Starting ----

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

// One line says so, and no sound starts, whatever the game plays.
TEST(SdlHostStartTest, WithoutASoundDeviceTheGameRunsSilent) {
    set_drivers("dummy", "no-such-sound-card");
    ::testing::internal::CaptureStderr();
    SdlHost host(".");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("playing without sound"), std::string::npos) << said;
    SdlAudio audio;
    for (const std::string file : {"/tundra_hit.wav", "/missing.wav"}) {
        audio.play_wav(VURO_DATA_DIR + file);
        host.play_wav(VURO_DATA_DIR + file);
        EXPECT_EQ(audio.wav_sound(), nullptr) << file;
    }
    audio.beep();
    host.beep();
}

}  // namespace
}  // namespace vuro
