// Finding the friend a step at a time: the host and the guest stepped by
// one thread, turn about, each step returning at once and nothing but a
// sleep on the network between the turns, as the window's turn does it.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "net/connect.h"
#include "net/link.h"
#include "test_support.h"

namespace vuro::net {
namespace {

using std::chrono::steady_clock;

// Checks that NetLink and FriendFinder finish a host/guest connection when one thread drives both
// with repeated advance calls and a short wait in between. take_turns alternates two finders and
// keeps each one's result, and room_opened steps a host alone until its relay room reports a code.
// The first test connects directly, through a relay room, and through a room with addresses
// hidden, then sends a Check each way. The second test compares what the finders print on stderr.
// The third shows that give_up makes the next advance return a Found that is false.
const std::string kBuild = "1.0.0+0123456789ab";

// Turns of `a` then `b` until both ended (or 20 s passed), sleeping on the
// network of a side still finding between the turns; `each_turn` is
// called after every turn. How each ended.
template <typename Finder>
auto take_turns(
    Finder& a, Finder& b, const std::function<void()>& each_turn = [] {}) {
    // Both results start empty. A set result means that side has ended, so it is never advanced
    // again.
    decltype(a.advance()) a_end, b_end;
    const auto deadline = steady_clock::now() + std::chrono::seconds(20);
    while ((!a_end || !b_end) && steady_clock::now() < deadline) {
        if (!a_end) a_end = a.advance();
        if (!b_end) b_end = b.advance();
        each_turn();
        (a_end ? b : a).wait(5);
    }
    // Either result may still be empty if the 20 s ran out first.
    return std::pair{std::move(a_end), std::move(b_end)};
}

// The host stepped alone until its room opens (or 10 s passed): its code,
// and how many times it was said to open.
template <typename Finder>
std::pair<std::string, int> room_opened(Finder& host) {
    int shown = 0;
    const auto deadline = steady_clock::now() + std::chrono::seconds(10);
    // The loop stops at the first report that the room opened, when advance ends the finding
    // early, or after 10 s. So shown comes back as 0 or 1.
    while (shown == 0 && steady_clock::now() < deadline) {
        if (host.advance()) break;
        shown += host.room_just_opened();
        host.wait(5);
    }
    // The code is empty when the room never opened; the callers assert on it.
    return {host.room_code(), shown};
}

TEST(NetFinding, HostAndGuestSteppedInOneThreadStartEveryWay) {
    const test::LoopbackRelay relay(VURO_RELAY);
    ASSERT_NE(relay.port(), 0) << "the relay did not start";
    const NetAddress at_relay{"127.0.0.1", relay.port()};
    struct Case {
        const char* way;
        bool through_room, hide_addresses, relayed;
    };
    const Case cases[] = {
        {"directly", false, false, false},
        {"in a room, the guest reaching the host directly", true, false, false},
        {"in a room, the addresses hidden", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        NetLink host, guest;
        int rooms_shown = 0;
        if (c.through_room) {
            host.begin_open_room(at_relay, kBuild, c.hide_addresses);
            // The guest must end up with the same 120 ms delay that the host passes here, because
            // both results are checked for it.
            host.begin_waiting_for_friend(120);
            const auto [code, shown] = room_opened(host);
            ASSERT_FALSE(code.empty());
            rooms_shown = shown;
            guest.begin_join_room(at_relay, code, kBuild, c.hide_addresses);
        } else {
            // Port 0 leaves the choice of port to the system, so the guest reads it back through
            // host.port(). The test treats an empty string as success.
            ASSERT_EQ(host.host(0, kBuild), "");
            host.begin_waiting_for_friend(120);
            guest.begin_join("127.0.0.1", host.port(), kBuild);
        }
        // Counting goes on after room_opened, so a second opening report would push rooms_shown
        // above 1 and fail.
        const auto [hosted, joined] =
            take_turns(host, guest, [&] { rooms_shown += host.room_just_opened(); });
        ASSERT_TRUE(hosted && joined) << "no start within 20 s";
        ASSERT_TRUE(*hosted) << hosted->error;
        ASSERT_TRUE(*joined) << joined->error;
        EXPECT_EQ(hosted->input_delay_ms, 120);
        EXPECT_EQ(joined->input_delay_ms, 120);
        EXPECT_EQ(rooms_shown, c.through_room ? 1 : 0) << "a room's code is shown once";
        // Only the case with hidden addresses is expected to go through the relay, on both sides.
        EXPECT_EQ(host.relayed(), c.relayed);
        EXPECT_EQ(guest.relayed(), c.relayed);

        // The game goes on over what was found, each way.
        ASSERT_TRUE(host.send(Check{1, 11}));
        ASSERT_TRUE(guest.send(Check{2, 22}));
        Arrivals at_host, at_guest;
        const auto deadline = steady_clock::now() + std::chrono::seconds(5);
        // Both links are polled in turn until each has received a message, or for at most 5 s.
        while ((at_host.messages.empty() || at_guest.messages.empty()) && steady_clock::now() < deadline) {
            for (Message::Body& body : host.poll(1).messages) at_host.messages.push_back(std::move(body));
            for (Message::Body& body : guest.poll(1).messages) at_guest.messages.push_back(std::move(body));
        }
        EXPECT_EQ(at_host.messages, (std::vector<Message::Body>{Check{2, 22}}));
        EXPECT_EQ(at_guest.messages, (std::vector<Message::Body>{Check{1, 11}}));
    }
}

TEST(NetFinding, TwoFindersMeetInARoomAndTellThePlayerHowItGoes) {
    const test::LoopbackRelay relay(VURO_RELAY);
    ASSERT_NE(relay.port(), 0) << "the relay did not start";
    OnlineOptions hosting;
    hosting.host_port = kDefaultPort;
    hosting.relay = NetAddress{"127.0.0.1", relay.port()};
    // Capturing starts before the finders are built, so anything they print from the start is
    // included.
    testing::internal::CaptureStderr();
    FriendFinder host(hosting);
    const auto [code, shown] = room_opened(host);
    OnlineOptions joining;
    joining.join = code;
    joining.relay = hosting.relay;
    FriendFinder guest(joining);
    const auto [hosted, joined] =
        take_turns(host, guest, [&] { EXPECT_FALSE(host.room_just_opened()) << "the room opened again"; });
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(code.empty()) << said;
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(hosted && *hosted) << said;
    ASSERT_TRUE(joined && *joined) << said;
    EXPECT_EQ((*hosted)->side, Side::host);
    EXPECT_EQ((*joined)->side, Side::guest);
    EXPECT_EQ((*hosted)->delay_ms, (*joined)->delay_ms);
    const std::string relay_at = "127.0.0.1:" + std::to_string(relay.port());
    for (const std::string& line : std::vector<std::string>{
             "vurorudeva: opening a room at the relay " + relay_at + "...\nroom: " + code +
                 "\nvurorudeva: your friend joins with the code " + code + " (vurorudeva --join " + code +
                 " --relay " + relay_at + "); Ctrl+C gives up\n",
             "vurorudeva: joining the room " + code + " at the relay " + relay_at + "...\n",
             "vurorudeva: playing online: you play Player1"})
        EXPECT_NE(said.find(line), std::string::npos) << line << "\nnot in:\n" << said;
}

TEST(NetFinding, GivingUpEndsTheFindingWithNothingAndSaysSo) {
    NetLink never_answers;  // listening, never stepped: its ENet never accepts
    ASSERT_EQ(never_answers.host(0, kBuild), "");
    OnlineOptions hosting;
    // With port 0 the hosting finder listens on a port the system picks, and no guest ever comes.
    hosting.host_port = 0;
    OnlineOptions joining;
    // The joining finder aims at a listener that never accepts, so its finding cannot end by
    // itself.
    joining.join = "127.0.0.1:" + std::to_string(never_answers.port());
    for (const OnlineOptions& options : {hosting, joining}) {
        SCOPED_TRACE(options.join ? "joining" : "hosting");
        testing::internal::CaptureStderr();
        FriendFinder finder(options);
        // Three turns that each return nothing show that neither finding ends before give_up.
        for (int turn = 0; turn < 3; ++turn) {
            EXPECT_FALSE(finder.advance()) << "ended before it was given up";
            finder.wait(5);
        }
        finder.give_up();
        // Right after give_up, the next advance ends the finding.
        const std::optional<Found> found = finder.advance();
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(found) << "a finding given up goes on";
        EXPECT_FALSE(*found);
        EXPECT_NE(said.find("vurorudeva: stopped waiting for a friend\n"), std::string::npos) << said;
    }
}

}  // namespace
}  // namespace vuro::net
