// Reading the keys: directions, triggers and the memory of presses.
#include <gtest/gtest.h>

#include "test_support.h"

namespace vuro {
namespace {

// The cursor keys and space, which read as stick 0 and trigger 0.
constexpr int kUp = code_of(KeyCode::up), kRight = code_of(KeyCode::right), kDown = code_of(KeyCode::down),
              kLeft = code_of(KeyCode::left), kSpace = code_of(KeyCode::space);
// The second keyboard player's keys, read through stick 2 and as triggers.
constexpr int kSemicolon = code_of(KeyCode::semicolon), kSlash = code_of(KeyCode::slash),
              kPeriod = code_of(KeyCode::period), kRightBracket = code_of(KeyCode::right_bracket),
              kBackslash = code_of(KeyCode::backslash);

struct KeysTest : ::testing::Test {
    // Prepared once per test, before any stick or trigger is read.
    KeysTest() { run.game.msxstick_strig_prepare(); }
    // Presses each key and leaves it down until release.
    void hold(std::initializer_list<int> keys) {
        for (int key : keys) run.game.keys.down(key);
    }
    void release(std::initializer_list<int> keys) {
        for (int key : keys) run.game.keys.up(key);
    }
    test::GameOnScript run;
};

// Stick 0 reads 1 for up and counts on clockwise: 2 up-right, 3 right, 4 down-right, 5 down, 6
// down-left, 7 left, 8 up-left. Opposite keys together, or three or four keys, read 0, as do none.
TEST_F(KeysTest, EveryCombinationOfTheFourKeysGivesItsDirection) {
    struct Case {
        bool up, right, down, left;
        int direction;
    };
    for (const Case& c : std::initializer_list<Case>{{0, 0, 0, 0, 0},
                                                     {1, 0, 0, 0, 1},
                                                     {1, 1, 0, 0, 2},
                                                     {0, 1, 0, 0, 3},
                                                     {0, 1, 1, 0, 4},
                                                     {0, 0, 1, 0, 5},
                                                     {0, 0, 1, 1, 6},
                                                     {0, 0, 0, 1, 7},
                                                     {1, 0, 0, 1, 8},
                                                     {1, 0, 1, 0, 0},
                                                     {0, 1, 0, 1, 0},
                                                     {1, 1, 1, 0, 0},
                                                     {1, 1, 0, 1, 0},
                                                     {1, 0, 1, 1, 0},
                                                     {0, 1, 1, 1, 0},
                                                     {1, 1, 1, 1, 0}}) {
        const int keys[] = {kUp, kRight, kDown, kLeft};
        const bool held[] = {c.up, c.right, c.down, c.left};
        // Every key is pressed or released for each case, so no key is left as the previous case
        // set it.
        for (int i = 0; i < 4; ++i) held[i] ? run.game.keys.down(keys[i]) : run.game.keys.up(keys[i]);
        // The four flags show which combination failed.
        EXPECT_EQ(run.game.msxstick(0), c.direction) << c.up << c.right << c.down << c.left;
    }
}

// Each player's keys use the same 1 to 8 numbering as the cursor keys: D with X reads 8 on stick
// 1, ; with / reads 2 on stick 2 and . alone reads 7.
TEST_F(KeysTest, PlayersClustersHaveNoDownKey) {
    hold({'D', 'X'});
    EXPECT_EQ(run.game.msxstick(1), 8);
    release({'D', 'X'});
    hold({kSemicolon, kSlash});
    EXPECT_EQ(run.game.msxstick(2), 2);
    release({kSemicolon, kSlash});
    hold({kPeriod});
    EXPECT_EQ(run.game.msxstick(2), 7);
}

// A pressed trigger reads -1 and an unpressed one 0. Each tap is read once by the inner loop, so
// the next trigger's readings start with nothing remembered.
TEST_F(KeysTest, EachTriggerReadsItsOwnKeyAndNoOther) {
    // Space; the throw keys A and ]; the make keys Z and the ろ key.
    const int trigger_keys[] = {kSpace, 'A', kRightBracket, 'Z', kBackslash};
    for (std::uint8_t trigger = 0; trigger < 5; ++trigger) {
        run.game.keys.tap(trigger_keys[trigger]);
        for (std::uint8_t reading = 0; reading < 5; ++reading)
            EXPECT_EQ(run.game.msxstrig(reading), reading == trigger ? -1 : 0)
                << "key " << trigger_keys[trigger] << ", trigger " << int{reading};
    }
}

// Down reads 5 on stick 0 while the same key gives sticks 1 and 2 nothing.
TEST_F(KeysTest, NeitherPlayerHasADownKey) {
    hold({kDown});
    EXPECT_EQ(run.game.msxstick(0), 5) << "the cursor keys have one";
    EXPECT_EQ(run.game.msxstick(1), 0);
    EXPECT_EQ(run.game.msxstick(2), 0);
}

// A press is remembered until read once, while a held key reads -1 at every reading until it goes
// up.
TEST_F(KeysTest, ATapBetweenTwoReadingsIsSeenOnceAndAHeldKeyAlways) {
    run.game.keys.tap(kSpace);
    EXPECT_EQ(run.game.msxstrig(0), -1);
    EXPECT_EQ(run.game.msxstrig(0), 0);

    run.game.keys.down('A');
    run.game.keys.up('A');
    EXPECT_EQ(run.game.msxstrig(1), -1) << "down and up again before the reading";
    EXPECT_EQ(run.game.msxstrig(1), 0);

    hold({'Z'});
    EXPECT_EQ(run.game.msxstrig(3), -1);
    EXPECT_EQ(run.game.msxstrig(3), -1);

    run.game.keys.tap('Z');
    EXPECT_EQ(run.game.msxstrig(3), -1) << "a tap of a held key is still seen once";
    EXPECT_EQ(run.game.msxstrig(3), 0) << "and leaves the key up";
}

// The taps touch all five triggers and all three sticks before the clear, so each reading below
// checks that a remembered press was dropped.
TEST_F(KeysTest, KeybufferClearForgetsEveryPressButNotHeldKeys) {
    for (int key : {kSpace, code_of(KeyCode::a), kRightBracket, code_of(KeyCode::z), kBackslash, kLeft,
                    code_of(KeyCode::d), kPeriod})
        run.game.keys.tap(key);
    hold({'C'});
    run.game.keybuffer_clear();
    for (std::uint8_t trigger = 0; trigger <= 4; ++trigger) EXPECT_EQ(run.game.msxstrig(trigger), 0);
    EXPECT_EQ(run.game.msxstick(0), 0);
    EXPECT_EQ(run.game.msxstick(2), 0);
    // C is still held after the clear, so stick 1 still reads 3.
    EXPECT_EQ(run.game.msxstick(1), 3) << "a held key still reads";
}

TEST_F(KeysTest, KeyCodeZeroNeverReadsPressed) {
    // A trigger whose key code is 0 reads 0 and is never counted as pressed.
    run.game.strig_keys[0] = 0;
    EXPECT_EQ(run.game.msxstrig(0), 0);
}

}  // namespace
}  // namespace vuro
