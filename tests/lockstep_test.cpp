// The lockstep session against a friend that sends what it likes: its keys
// happen at their millisecond and only once its frontier allows; keys from
// before its frontier or further ahead than a friend can be are dropped and
// counted; two games whose hashes differ stop; either player's keys of a
// keyboard play that side's player.
#include "net/lockstep.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "game/key_codes.h"

namespace vuro::net {
namespace {

const std::string kBuild = "1.0.0+0123456789ab";

// A host's session with a guest link that the test speaks through.
struct LockstepTest : ::testing::Test {
    LockstepTest() {
        EXPECT_EQ(host_link.host(0, kBuild), "");
        std::thread waiting([this] { started = host_link.wait_for_friend([] { return false; }, {}, 100); });
        EXPECT_TRUE(guest.join("127.0.0.1", host_link.port(), kBuild));
        waiting.join();
        EXPECT_TRUE(started);
    }

    // Steps the host's session to `ms`, waiting up to two seconds for the
    // friend's messages.
    SessionStep step_to(std::int64_t ms) {
        SessionStep step = SessionStep::wait;
        for (int i = 0; i < 2000 && step == SessionStep::wait; ++i) {
            step = session.step_to(ms, keys, true);
            guest.poll(0);
        }
        return step;
    }

    NetLink host_link, guest;
    Handshake started;
    LockstepSession session{host_link, Side::host, 100};
    ScriptPlayer keys;
};

Inputs inputs(std::uint32_t frontier, std::vector<InputEvent> events = {}) {
    return {frontier, std::move(events)};
}

TEST_F(LockstepTest, TheFriendsKeysHappenAtTheirMillisecondOnceItsFrontierAllows) {
    ASSERT_TRUE(guest.send(inputs(50, {{10, InputVerb::down, 191}, {20, InputVerb::up, 191}})));
    EXPECT_EQ(step_to(50), SessionStep::go);
    EXPECT_FALSE(keys.next_event(9));
    const std::optional<vuro::InputEvent> down = keys.next_event(10);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->kind, vuro::InputEvent::Kind::down);
    EXPECT_EQ(down->key_code, 191);
    EXPECT_FALSE(keys.next_event(19));
    const std::optional<vuro::InputEvent> up = keys.next_event(20);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->kind, vuro::InputEvent::Kind::up);
    EXPECT_EQ(up->key_code, 191);
    EXPECT_EQ(session.step_to(51, keys, false), SessionStep::wait) << "went past the friend's frontier";
}

TEST_F(LockstepTest, KeysFromBeforeTheFrontierOrTooFarAheadAreDroppedAndCounted) {
    ASSERT_TRUE(guest.send(inputs(50)));
    ASSERT_EQ(step_to(50), SessionStep::go);
    ASSERT_TRUE(guest.send(inputs(40)));                              // a frontier going back
    ASSERT_TRUE(guest.send(inputs(60, {{30, InputVerb::tap, 65}})));  // a key before the frontier
    ASSERT_TRUE(guest.send(inputs(50 + 2001 + 2000)));                // further than a friend can be
    for (int i = 0; i < 200 && session.counters().stale_inputs + session.counters().inputs_too_far < 3; ++i) {
        session.step_to(50, keys, true);
        guest.poll(0);
    }
    EXPECT_EQ(session.counters().stale_inputs, 2u);
    EXPECT_EQ(session.counters().inputs_too_far, 1u);
    EXPECT_FALSE(keys.has_pending_events()) << "a dropped key was kept";
    EXPECT_EQ(session.step_to(51, keys, false), SessionStep::wait);
    ASSERT_TRUE(guest.send(inputs(60)));
    EXPECT_EQ(step_to(60), SessionStep::go) << "the session did not go on after them";
}

TEST_F(LockstepTest, TwoGamesWhoseHashesDifferStopAndSaySo) {
    session.set_digest([] { return std::uint64_t{1}; });
    ASSERT_TRUE(guest.send(inputs(2000)));
    ASSERT_TRUE(guest.send(Check{1000, 1}));
    for (std::int64_t ms = 1; ms <= 1000; ++ms) ASSERT_EQ(step_to(ms), SessionStep::go) << ms;
    EXPECT_FALSE(session.end()) << "equal hashes stopped the games";
    ASSERT_TRUE(guest.send(Check{2000, 2}));
    SessionStep step = SessionStep::go;
    for (std::int64_t ms = 1001; ms <= 2000 && step == SessionStep::go; ++ms) step = step_to(ms);
    ASSERT_EQ(step, SessionStep::end);
    ASSERT_TRUE(session.end());
    EXPECT_TRUE(session.end()->games_apart);
    EXPECT_NE(session.end()->message.find("went apart at 2 s"), std::string::npos) << session.end()->message;
}

TEST(LockstepKeysTest, EitherPlayersKeysPlayThisSidesPlayer) {
    using enum KeyCode;
    struct Case {
        KeyCode key;
        Side side;
        KeyCode plays;
    };
    for (const Case& c :
         {Case{x, Side::guest, period}, Case{slash, Side::guest, slash}, Case{a, Side::guest, right_bracket},
          Case{period, Side::host, x}, Case{backslash, Side::host, z}, Case{d, Side::host, d},
          Case{space, Side::guest, space}, Case{left, Side::host, left}, Case{escape, Side::guest, escape}})
        EXPECT_EQ(key_for_side(code_of(c.key), c.side), code_of(c.plays)) << code_of(c.key);
}

}  // namespace
}  // namespace vuro::net
