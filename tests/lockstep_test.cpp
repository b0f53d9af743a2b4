// The lockstep session against a friend that sends what it likes: its keys
// happen at their millisecond and only once its frontier allows; a frontier
// said again is let go; keys for settled moments or further ahead than a
// friend can be end the session as the friend's fault; two games whose
// hashes differ stop; either player's keys of a keyboard play that side's
// player.
#include "net/lockstep.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "game/key_codes.h"
#include "net/link.h"

namespace vuro::net {
namespace {

const std::string kBuild = "1.0.0+0123456789ab";

// A step as a host's turn takes it: when the session waits, the turn
// waits a moment on the network and asks again.
SessionStep step_waiting(LockstepSession& session, std::int64_t ms, ScriptPlayer& keys) {
    const SessionStep step = session.step_to(ms, keys);
    if (step != SessionStep::wait) return step;
    session.wait_for_news(ms, keys);
    return session.step_to(ms, keys);
}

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
            step = step_waiting(session, ms, keys);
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
    EXPECT_EQ(session.step_to(51, keys), SessionStep::wait) << "went past the friend's frontier";
}

TEST_F(LockstepTest, PlaysAheadOfTheFriendsKeysAndTellsWhenALateOneChangedWhatWasPlayed) {
    session.play_ahead(LockstepSession::kPlayAheadMs);
    // Nothing from the friend yet: this side's keys play at once, eight
    // frames past the friend's frontier, and no further.
    for (std::int64_t ms = 1; ms <= 400; ++ms) ASSERT_EQ(session.step_to(ms, keys), SessionStep::go) << ms;
    EXPECT_EQ(session.step_to(401, keys), SessionStep::wait);
    EXPECT_FALSE(session.take_correction());
    // The friend's key of 250 comes when the game has played up to 400.
    ASSERT_TRUE(guest.send(inputs(300, {{250, InputVerb::tap, 191}})));
    for (int i = 0; i < 2000 && session.sure_ms() < 300; ++i) step_waiting(session, 401, keys);
    EXPECT_EQ(session.sure_ms(), 300);
    EXPECT_EQ(session.take_correction(), 250);
    EXPECT_FALSE(session.take_correction()) << "a correction is told once";
    EXPECT_EQ(session.step_to(401, keys), SessionStep::go) << "ahead of the new frontier";
    keys.seek(0);
    const std::optional<vuro::InputEvent> late = keys.next_event(250);
    ASSERT_TRUE(late) << "the late key is among the keys of its millisecond";
    EXPECT_EQ(late->key_code, 191);
}

// What a relay carries: a key goes out as soon as its millisecond comes
// (here put off by the session's 100 ms of delay), and a frontier alone no
// more than every tenth of a second.
TEST_F(LockstepTest, KeysGoOutAtOnceAndAFrontierAloneEveryTenthOfASecond) {
    session.play_ahead(LockstepSession::kPlayAheadMs);
    for (std::int64_t ms = 1; ms <= 300; ++ms) {
        if (ms == 150) session.local_event({150, ScriptVerb::tap, code_of(KeyCode::z), {}}, keys);
        ASSERT_EQ(session.step_to(ms, keys), SessionStep::go) << ms;
    }
    std::vector<Inputs> heard;
    for (int i = 0; i < 100 && heard.size() < 4; ++i)
        for (const auto& message : guest.poll(10).messages)
            if (const auto* in = std::get_if<Inputs>(&message)) heard.push_back(*in);
    EXPECT_EQ(heard, (std::vector<Inputs>{
                         inputs(100), inputs(200),
                         inputs(250, {{250, InputVerb::tap, static_cast<std::uint8_t>(code_of(KeyCode::z))}}),
                         inputs(350)}));
}

TEST_F(LockstepTest, AFrontierSaidAgainOrGoingBackWithNoKeysIsLetGo) {
    ASSERT_TRUE(guest.send(inputs(50)));
    ASSERT_EQ(step_to(50), SessionStep::go);
    ASSERT_TRUE(guest.send(inputs(50)));  // said again, as a game says it at its end
    ASSERT_TRUE(guest.send(inputs(40)));  // going back
    for (int i = 0; i < 200 && session.counters().stale_inputs < 2; ++i) {
        step_waiting(session, 50, keys);
        guest.poll(0);
    }
    EXPECT_EQ(session.counters().stale_inputs, 2u);
    EXPECT_EQ(session.step_to(51, keys), SessionStep::wait);
    ASSERT_TRUE(guest.send(inputs(60)));
    EXPECT_EQ(step_to(60), SessionStep::go) << "the session did not go on after them";
    EXPECT_FALSE(session.end());
}

// Keys that no game of ours sends: taken or dropped, they would set the two
// games apart, and the hashes would then blame the game. The session ends
// at once, the friend's game named, and the friend is told only that it ended.
TEST_F(LockstepTest, KeysForSettledMomentsOrTooFarAheadEndTheSessionAsTheFriendsFault) {
    struct Case {
        const char* what;
        Inputs sent;
        const char* said;
    };
    const Case cases[] = {
        {"a key before the frontier", inputs(60, {{30, InputVerb::tap, 191}}), "already settled"},
        {"a key at the frontier", inputs(70, {{50, InputVerb::tap, 191}}), "already settled"},
        {"a frontier too far", inputs(50 + 2001 + 2000), "further ahead than a game can be"},
    };
    for (const Case& sent : cases) {
        SCOPED_TRACE(sent.what);
        NetLink host_side, guest_side;
        ASSERT_EQ(host_side.host(0, kBuild), "");
        std::thread waiting([&] { host_side.wait_for_friend([] { return false; }, {}, 100); });
        ASSERT_TRUE(guest_side.join("127.0.0.1", host_side.port(), kBuild));
        waiting.join();
        LockstepSession host_session{host_side, Side::host, 100};
        ScriptPlayer host_keys;
        ASSERT_TRUE(guest_side.send(inputs(50)));
        ASSERT_TRUE(guest_side.send(sent.sent));
        SessionStep step = SessionStep::go;
        for (int i = 0; i < 2000 && step != SessionStep::end; ++i) {
            step = step_waiting(host_session, 50, host_keys);
            guest_side.poll(0);
        }
        ASSERT_EQ(step, SessionStep::end);
        ASSERT_TRUE(host_session.end());
        EXPECT_EQ(host_session.end()->why, SessionEnd::Why::friend_broke_rules);
        EXPECT_TRUE(host_session.end()->faulty());
        EXPECT_NE(host_session.end()->message.find(sent.said), std::string::npos)
            << host_session.end()->message;
        EXPECT_EQ(host_session.end()->message.find("fault of the game"), std::string::npos);
        std::optional<LinkEnd> told;
        for (int i = 0; i < 200 && !told; ++i) told = guest_side.poll(10).end;
        EXPECT_EQ(told, (LinkEnd{LinkEnd::Why::bye, ByeReason::ended}));
    }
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
    EXPECT_EQ(session.end()->why, SessionEnd::Why::games_apart);
    EXPECT_NE(session.end()->message.find("went apart at 2 s"), std::string::npos) << session.end()->message;
}

TEST_F(LockstepTest, AFriendPlaysOnlyItsOwnSideAndNoMoreKeysThanAPlayerMakes) {
    using enum KeyCode;
    const auto tap = [](KeyCode key) {
        return InputEvent{10, InputVerb::tap, static_cast<std::uint8_t>(code_of(key))};
    };
    // Player1's keys, the host's cursor keys, and codes the game does not know are not the guest's to play.
    ASSERT_TRUE(guest.send(inputs(10, {tap(d), tap(left), {10, InputVerb::tap, 7}, tap(slash), tap(space)})));
    ASSERT_EQ(step_to(10), SessionStep::go);
    std::vector<int> played;
    while (const auto event = keys.next_event(10)) played.push_back(event->key_code);
    EXPECT_EQ(played, (std::vector<int>{code_of(slash), code_of(space)}));
    EXPECT_EQ(session.counters().unfit_keys, 3u);

    // A flood: 64 keys a message, the frontier a millisecond on each time.
    for (std::uint32_t ms = 11; ms <= 30; ++ms)
        ASSERT_TRUE(
            guest.send(inputs(ms, std::vector<InputEvent>(64, {ms, InputVerb::tap, code_of(slash)}))));
    ASSERT_EQ(step_to(30), SessionStep::go);
    int taken = 0;
    while (keys.next_event(30)) ++taken;
    EXPECT_EQ(taken + 2, EventsPerSecond::kMost);
    EXPECT_EQ(session.counters().flooded, 20u * 64 + 2 - EventsPerSecond::kMost);
    ASSERT_TRUE(guest.send(inputs(1010, {{1005, InputVerb::tap, code_of(slash)}})));
    EXPECT_EQ(step_to(1010), SessionStep::go) << "the next second's keys were not taken";
    EXPECT_TRUE(keys.next_event(1005));
}

TEST_F(LockstepTest, AClosedWindowWaitsForASilentFriendHalfASecondAtMost) {
    session.local_event({5, ScriptVerb::close, 0, {}}, keys);
    const auto asked = std::chrono::steady_clock::now();
    SessionStep step = SessionStep::wait;
    while (step == SessionStep::wait && std::chrono::steady_clock::now() - asked < std::chrono::seconds(3))
        step = step_waiting(session, 1, keys);
    EXPECT_EQ(step, SessionStep::end);
    EXPECT_LT(std::chrono::steady_clock::now() - asked,
              LockstepSession::kCloseWait + std::chrono::milliseconds(400));
    ASSERT_TRUE(session.end());
    EXPECT_EQ(session.end()->why, SessionEnd::Why::friend_gone);
    // The friend still hears the close, and the bye.
    std::optional<LinkEnd> told;
    std::vector<InputEvent> heard;
    for (int i = 0; i < 100 && !told; ++i) {
        const Arrivals arrivals = guest.poll(10);
        for (const auto& message : arrivals.messages)
            if (const auto* in = std::get_if<Inputs>(&message))
                heard.insert(heard.end(), in->events.begin(), in->events.end());
        told = arrivals.end;
    }
    EXPECT_EQ(told, (LinkEnd{LinkEnd::Why::bye, ByeReason::closed}));
    EXPECT_EQ(heard, (std::vector<InputEvent>{{105, InputVerb::close, 0}}));
}

// Two sides stepping their clocks as fast as their friend's frontier lets
// them: any input delay plays on, none waits for the other for good.
TEST(LockstepDelayTest, EveryInputDelayPlays) {
    for (const std::uint16_t delay : {1, 20, 24, 25, 100}) {
        NetLink host_link, guest_link;
        ASSERT_EQ(host_link.host(0, kBuild), "");
        std::thread waiting([&] { host_link.wait_for_friend([] { return false; }, {}, delay); });
        ASSERT_TRUE(guest_link.join("127.0.0.1", host_link.port(), kBuild));
        waiting.join();
        LockstepSession host(host_link, Side::host, delay), guest(guest_link, Side::guest, delay);
        ScriptPlayer host_keys, guest_keys;
        std::int64_t host_ms = 0, guest_ms = 0;
        const auto began = std::chrono::steady_clock::now();
        while ((host_ms < 3000 || guest_ms < 3000) &&
               std::chrono::steady_clock::now() - began < std::chrono::seconds(10)) {
            if (step_waiting(host, host_ms + 1, host_keys) == SessionStep::go) ++host_ms;
            if (step_waiting(guest, guest_ms + 1, guest_keys) == SessionStep::go) ++guest_ms;
        }
        EXPECT_GE(host_ms, 3000) << "delay " << delay;
        EXPECT_GE(guest_ms, 3000) << "delay " << delay;
    }
}

TEST(LockstepKeysTest, EitherPlayersKeysPlayThisSidesPlayerAndOnlyTheHostChoosesTheOpponent) {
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
    EXPECT_TRUE(side_plays(code_of(left), Side::host));
    EXPECT_FALSE(side_plays(code_of(left), Side::guest));
    EXPECT_FALSE(side_plays(code_of(d), Side::guest));
    EXPECT_FALSE(side_plays(code_of(semicolon), Side::host));
    EXPECT_FALSE(side_plays(7, Side::host));
}

}  // namespace
}  // namespace vuro::net
