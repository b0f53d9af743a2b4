// The keyboard as the game reads it: which physical keys stand for its key
// codes (the game's own, or the player's), the state of each code and the
// memory of a press.
#include <set>

#include <gtest/gtest.h>

#include "config/key_bindings.h"
#include "sdl_host_fixture.h"

namespace vuro {
namespace {

using namespace test;

// ---- The key table ----

// The keys the game had before they could be moved, which the default
// bindings must keep exactly.
TEST(SdlKeysTest, EachGameKeyHasItsPhysicalKeys) {
    // Each case pairs one of the game's key codes with the exact set of physical keys that must
    // stand for it in the default table.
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
    // Each binding whose code is among the cases adds one to bound. So if bound falls short of the
    // table's size, some binding has a code outside the cases, or a duplicate binding collapsed in
    // the set.
    const KeyTable keys;
    std::size_t bound = 0;
    for (const Case& c : cases) {
        std::set<SDL_Scancode> found;
        for (const KeyBinding& binding : keys.bindings())
            if (binding.key_code == c.key_code) found.insert(binding.scancode);
        EXPECT_EQ(found, c.scancodes) << "key code " << c.key_code;
        bound += found.size();
    }
    EXPECT_EQ(bound, keys.bindings().size()) << "a binding for a key the game does not use";
}

// key_code_for is checked both ways. Every bound scancode must give back its own code, and the
// unbound ones listed must give 0.
TEST(SdlKeysTest, EveryPhysicalKeyMapsBackToItsCodeAndOthersToNone) {
    const KeyTable keys;
    for (const KeyBinding& binding : keys.bindings())
        EXPECT_EQ(keys.key_code_for(binding.scancode), binding.key_code) << binding.scancode;
    // Letters by position, not by label; only the right Shift is a game key.
    for (SDL_Scancode other : {SDL_SCANCODE_B, SDL_SCANCODE_Q, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RETURN,
                               SDL_SCANCODE_EQUALS, SDL_SCANCODE_UNKNOWN})
        EXPECT_EQ(keys.key_code_for(other), 0) << other;
}

// Only a fresh press toggles: F11, or Return or keypad Enter with either Alt. Repeats, releases,
// Ctrl and other keys under Alt do not.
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
        // The event is zero-initialised, so only state, repeat, scancode and modifiers carry
        // meaning for toggles_full_screen.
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

// ---- Reading keys ----

struct SdlInputTest : SdlHostFixture {};

// The key is already up again by the pump, so only the remembered press makes the first reading
// true. That reading uses up the press, so the second is false.
TEST_F(SdlInputTest, ATapBetweenTwoReadingsReadsPressedOnce) {
    tap(SDL_SCANCODE_Z);
    pump();
    EXPECT_TRUE(read_key(kZ));
    EXPECT_FALSE(read_key(kZ));
}

// Reading X first must leave Z's press untouched, because each code keeps its own memory.
TEST_F(SdlInputTest, EachCodeRemembersItsOwnPress) {
    tap(SDL_SCANCODE_Z);
    pump();
    EXPECT_FALSE(read_key(kX));
    EXPECT_TRUE(read_key(kZ));
}

// Unlike the tap, both readings are true because the key is still down. The repeat event changes
// nothing. After the release, nothing remains to read because the held readings already used up
// the press.
TEST_F(SdlInputTest, AHeldKeyReadsPressedUntilReleased) {
    push_key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, true);
    pump();
    EXPECT_TRUE(read_key(kSpace));
    EXPECT_TRUE(read_key(kSpace));
    push_key(SDL_KEYUP, SDL_SCANCODE_SPACE);
    pump();
    EXPECT_FALSE(read_key(kSpace));
}

// kRightEnd has two physical keys. After RSHIFT goes up, INTERNATIONAL1 still holds it, so both
// readings are true. It reads false only once both are up.
TEST_F(SdlInputTest, ACodeWithTwoKeysIsDownWhileEitherIs) {
    push_key(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_INTERNATIONAL1);
    push_key(SDL_KEYUP, SDL_SCANCODE_RSHIFT);
    pump();
    EXPECT_TRUE(read_key(kRightEnd));
    EXPECT_TRUE(read_key(kRightEnd));
    push_key(SDL_KEYUP, SDL_SCANCODE_INTERNATIONAL1);
    pump();
    EXPECT_FALSE(read_key(kRightEnd));
}

// Player1's make moved to Q and Space to Enter: the moved keys read as the
// game's codes with the same memory of presses, and the old keys as nothing.
TEST(SdlInputReboundTest, AMovedKeyReadsAsItsActionsCode) {
    // Actions are looked up by name and dereferenced, so the names must exist. Each binding
    // replaces the action's whole set of physical keys with a single key.
    KeyBindings bindings = default_key_bindings();
    bindings[*key_action_named("p1_make")] = {SDL_SCANCODE_Q};
    bindings[*key_action_named("start_pause")] = {SDL_SCANCODE_RETURN};
    // The drivers are set before the host is built. The host takes the rebound KeyTable in place
    // of the fixture's default.
    set_drivers("dummy", "dummy");
    SdlHost host(".", {}, KeyTable(bindings));
    TakenEvents taken;
    // Pump and read_key mirror the fixture's helpers but work on this test's own host and taken
    // events.
    const auto pump = [&] {
        pump_once(host);
        taken.take_all(host);
    };
    const auto read_key = [&](int key_code) { return taken.keys.read(key_code); };
    tap(SDL_SCANCODE_Q);
    pump();
    EXPECT_TRUE(read_key(kZ));
    EXPECT_FALSE(read_key(kZ));
    push_key(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
    pump();
    EXPECT_TRUE(read_key(kSpace));
    EXPECT_TRUE(read_key(kSpace));
    push_key(SDL_KEYUP, SDL_SCANCODE_RETURN);
    pump();
    EXPECT_FALSE(read_key(kSpace));
    // Z and Space lost their bindings, so tapping them neither marks a press nor reaches the
    // handler. key_downs therefore holds only the codes that came from Q and Return.
    tap(SDL_SCANCODE_Z);
    tap(SDL_SCANCODE_SPACE);
    pump();
    EXPECT_FALSE(read_key(kZ));
    EXPECT_FALSE(read_key(kSpace));
    EXPECT_EQ(taken.key_downs, (std::vector<int>{kZ, kSpace})) << "the old keys are no game keys";
}

// The only key pushed, B, is unbound. Every code checked, including negative and very large ones,
// must read false.
TEST_F(SdlInputTest, UnknownCodesNeverReadPressed) {
    push_key(SDL_KEYDOWN, SDL_SCANCODE_B);
    pump();
    for (int key_code : {0, -1, 66, 255, 256, 100000}) EXPECT_FALSE(read_key(key_code)) << key_code;
}

}  // namespace
}  // namespace vuro
