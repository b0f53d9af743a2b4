// The relay's rooms without a network: room codes, pairing, refusals, what
// a stranger can make the relay hold, and the ends of a room, on a clock
// the tests move by hand.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/relay_messages.h"
#include "relay/room_codes.h"
#include "relay/room_registry.h"

namespace vuro::relay {
namespace {

using net::FriendLeft;
using net::Paired;
using net::RefusedReason;
using net::RelayFrame;
using net::RelayRefused;
using net::RoomMade;
using Bytes = std::vector<std::uint8_t>;
using Ip = std::array<std::uint8_t, 4>;

// Two distinct IPv4 addresses, so the Paired frames and the logs show which side's address went
// where.
constexpr Ip kHostIp{198, 51, 100, 1};
constexpr Ip kGuestIp{203, 0, 113, 7};

// typed_code drops spaces and dashes, upper-cases letters and accepts exactly ten alphabet
// characters; anything else, an underscore included, gives nullopt. shown_code inserts dashes
// after the fourth and eighth characters.
TEST(RelayRoomCodes, TypedCodesAreReadAsTheyAreMeant) {
    struct Case {
        const char* typed;
        std::optional<std::string> kept;
    };
    const Case cases[] = {
        {"7K3M-Q9XF-R2", "7K3MQ9XFR2"},     {"7k3m-q9xf-r2", "7K3MQ9XFR2"}, {"7K3MQ9XFR2", "7K3MQ9XFR2"},
        {" 7k3m  Q9XF--r2 ", "7K3MQ9XFR2"}, {"7K3M-Q9XF-R", std::nullopt},  // nine characters
        {"7K3M-Q9XF-R22", std::nullopt},                                    // eleven
        {"7K3M-Q9XF-R0", std::nullopt},  // 0, O, 1, I and L are not in the alphabet
        {"7K3M-Q9XF-RO", std::nullopt},     {"7K3M-Q9XF-R1", std::nullopt}, {"7K3M-Q9XF-RI", std::nullopt},
        {"7K3M-Q9XF-Rl", std::nullopt},     {"7K3M_Q9XF_R2", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(typed_code(c.typed), c.kept) << c.typed;
    EXPECT_EQ(shown_code("7K3MQ9XFR2"), "7K3M-Q9XF-R2");
}

// Random bytes that repeat the given draws (8 bytes each) in turn.
RandomBytes draws(std::vector<std::uint64_t> values) {
    // Each call takes the next value, cycling back to the first, and writes its low bytes
    // big-endian into the requested span; an 8-byte request for 1 gives seven zeros followed by 1.
    return [values, next = std::size_t{0}](std::span<std::uint8_t> bytes) mutable {
        const std::uint64_t value = values[next++ % values.size()];
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(value >> (8 * (bytes.size() - 1 - i)));
    };
}

TEST(RelayRoomCodes, NewCodesAreDrawnEvenlyFromTheWholeAlphabet) {
    constexpr std::uint64_t kLastCode = 819628286980800;  // 31^10 - 1
    // Draw 0 gives all '2' and the last code gives all 'Z', so '2' is the first symbol and 'Z' the
    // last; draw 1 changes only the first character, so the first character holds the lowest
    // base-31 digit.
    EXPECT_EQ(new_room_code(draws({0})), "2222222222");
    EXPECT_EQ(new_room_code(draws({kLastCode})), "ZZZZZZZZZZ");
    EXPECT_EQ(new_room_code(draws({kLastCode + 1, 1})), "3222222222")
        << "a draw past the last code is drawn again";
    // Only the low 50 bits are read; because 31^10 is below 2^50, about 27% of draws, (2^50 −
    // 31^10) / 2^50, are drawn again.
    EXPECT_EQ(new_room_code(draws({~std::uint64_t{0} << 50 | 1})), "3222222222") << "only 50 bits are drawn";

    // 3100 codes of ten characters make 31000 characters, which is 1000 per symbol if the 31
    // symbols are spread evenly; the tolerance is 150 either way, and all 3100 codes must differ.
    std::map<char, int> seen;
    std::set<std::string> codes;
    for (int i = 0; i < 3100; ++i) {
        const std::string code = new_room_code(system_random);
        codes.insert(code);
        for (const char c : code) ++seen[c];
    }
    EXPECT_EQ(codes.size(), 3100u);
    EXPECT_EQ(seen.size(), kCodeAlphabet.size());
    for (const auto& [c, count] : seen) EXPECT_NEAR(count, 1000, 150) << c;
}

// The transport's side: what the registry sent to each member, and whom it let go.
struct FakeLinks : MemberLinks {
    // Raw frames for each member, in the order the registry sent them.
    std::map<MemberId, std::vector<Bytes>> sent;
    std::set<MemberId> gone;

    void send(MemberId member, std::span<const std::uint8_t> frame) override {
        sent[member].emplace_back(frame.begin(), frame.end());
    }
    // Members the registry has disconnected; the tests check who was let go, not why.
    void let_go(MemberId member) override { gone.insert(member); }

    // What was sent to `member` since the last look, decoded.
    std::vector<RelayFrame> take(MemberId member) {
        std::vector<RelayFrame> frames;
        // value() is taken on each decode, so a malformed frame from the registry cannot pass
        // unnoticed.
        for (const Bytes& bytes : sent[member]) frames.push_back(net::decode_relay_frame(bytes).value());
        sent[member].clear();
        return frames;
    }
};

class RelayRegistry : public testing::Test {
protected:
    // The clock returns now_ms, so time passes only when a test moves it; log lines go to log, and
    // limits and address logging can be varied per test.
    RoomRegistry::Setup setup(RelayLimits limits = {}, bool log_addresses = false) {
        return {.clock = [this] { return now_ms; },
                .log = [this](const std::string& line) { log.push_back(line); },
                .random = system_random,
                .limits = limits,
                .log_addresses = log_addresses};
    }

    // The default port 4000 is the port the address logs show for members made by paired_room.
    MemberId connect(Ip ip = kHostIp, std::uint16_t port = 4000) {
        return registry->connected(links, PublicAddress{ip, port});
    }
    void send(MemberId member, const RelayFrame& frame) {
        registry->received(member, net::encode_relay_frame(frame));
    }

    // Opens a room for `host` and returns its code as shown.
    std::string open(MemberId host, std::uint8_t flags = 0) {
        // Expects exactly one answer, a RoomMade; anything else returns an empty string, which
        // fails the callers' checks for a size of 12.
        send(host, net::OpenRoom{net::kRelayProtocol, flags});
        const std::vector<RelayFrame> answer = links.take(host);
        EXPECT_EQ(answer.size(), 1u);
        const auto* made = answer.empty() ? nullptr : std::get_if<RoomMade>(&answer[0]);
        return made ? made->code : "";
    }
    // A new member from `ip` joins the room `code`; its answer.
    RelayFrame join_from(Ip ip, const std::string& code, std::uint8_t flags = 0) {
        // Every call connects a new member, so nothing a refusal leaves on a member carries over,
        // while anything the registry keeps per address does.
        const MemberId guest = connect(ip);
        send(guest, net::JoinRoom{net::kRelayProtocol, flags, code});
        const std::vector<RelayFrame> answer = links.take(guest);
        EXPECT_EQ(answer.size(), 1u);
        return answer.empty() ? RelayFrame{} : answer[0];
    }
    // A host and a guest paired in a room; the Paired frames taken.
    std::pair<MemberId, MemberId> paired_room() {
        const MemberId host = connect(kHostIp);
        const std::string code = open(host);
        const MemberId guest = connect(kGuestIp);
        // Both Paired frames are taken, so later takes start empty.
        send(guest, net::JoinRoom{net::kRelayProtocol, 0, code});
        EXPECT_EQ(links.take(host).size(), 1u);
        EXPECT_EQ(links.take(guest).size(), 1u);
        return {host, guest};
    }
    // Moving the clock alone closes nothing; expire() is what applies the timeouts at the new
    // time.
    void later(std::uint64_t ms) {
        now_ms += ms;
        registry->expire();
    }
    std::uint64_t dropped(Dropped kind) const { return registry->counters()[kind]; }

    std::uint64_t now_ms = 5'000'000;
    std::vector<std::string> log;
    FakeLinks links;
    // Held by pointer so a test can replace it with one built from another setup; it is built
    // after now_ms, log and links, which its setup lambdas and its calls use.
    std::unique_ptr<RoomRegistry> registry = std::make_unique<RoomRegistry>(setup());
};

RelayFrame refused(RefusedReason reason) {
    return RelayRefused{reason};
}

TEST_F(RelayRegistry, TheFriendJoinsByTheCodeAsTypedAndBothLearnTheOthersAddress) {
    const MemberId host = connect(kHostIp, 4000);
    const std::string code = open(host);
    // Twelve characters: ten code symbols and two dashes.
    ASSERT_EQ(code.size(), 12u);
    EXPECT_EQ(shown_code(typed_code(code).value()), code);
    EXPECT_EQ(log, std::vector<std::string>{"room " + code + " opened (1 open)"});

    std::string typed = code;
    std::erase(typed, '-');
    std::transform(typed.begin(), typed.end(), typed.begin(), [](char c) { return std::tolower(c); });
    // The clock moves without expire(), so only the pairing time in the log changes, to 12 s.
    now_ms += 12'000;
    const MemberId guest = connect(kGuestIp, 5000);
    send(guest, net::JoinRoom{net::kRelayProtocol, 0, typed});
    EXPECT_EQ(links.take(host), (std::vector<RelayFrame>{Paired{PublicAddress{kGuestIp, 5000}}}));
    EXPECT_EQ(links.take(guest), (std::vector<RelayFrame>{Paired{PublicAddress{kHostIp, 4000}}}));
    EXPECT_EQ(log.back(), "room " + code + " paired after 12 s");
    EXPECT_EQ(registry->counters().rooms_paired, 1u);
}

TEST_F(RelayRegistry, AddressesStayHiddenWhenEitherAsks) {
    struct Case {
        std::uint8_t host_flags, guest_flags;
        bool told;
    };
    // The friend's address is given to neither side when either side sets kHideMyAddress.
    for (const Case c :
         {Case{0, 0, true}, Case{net::kHideMyAddress, 0, false}, Case{0, net::kHideMyAddress, false},
          Case{net::kHideMyAddress, net::kHideMyAddress, false}}) {
        const MemberId host = connect(kHostIp);
        const std::string code = open(host, c.host_flags);
        const MemberId guest = connect(kGuestIp);
        send(guest, net::JoinRoom{net::kRelayProtocol, c.guest_flags, code});
        const std::vector<RelayFrame> to_host = links.take(host), to_guest = links.take(guest);
        ASSERT_EQ(to_host.size(), 1u);
        ASSERT_EQ(to_guest.size(), 1u);
        EXPECT_EQ(std::get<Paired>(to_host[0]).friend_address.has_value(), c.told) << int{c.host_flags};
        EXPECT_EQ(std::get<Paired>(to_guest[0]).friend_address.has_value(), c.told) << int{c.guest_flags};
    }
}

TEST_F(RelayRegistry, FramesGoToTheFriendUnchangedOnlyOncePaired) {
    const MemberId host = connect(kHostIp);
    const std::string code = open(host);
    // Before a friend joins, a Forward is dropped and counted, and nothing is sent back.
    registry->received(host, Bytes{0x10, 1, 2, 3});
    EXPECT_EQ(dropped(Dropped::before_pairing), 1u);
    EXPECT_TRUE(links.sent[host].empty());

    const MemberId guest = connect(kGuestIp);
    send(guest, net::JoinRoom{net::kRelayProtocol, 0, code});
    links.take(host);
    links.take(guest);
    // Payload bytes equal to kind bytes, such as 0x10 and 0x84, must still arrive unchanged.
    const Bytes from_host{0x10, 0x00, 0xFF, 0x10, 0x84}, from_guest{0x10, 0x42};
    registry->received(host, from_host);
    registry->received(guest, from_guest);
    registry->received(guest, from_guest);
    EXPECT_EQ(links.sent[guest], std::vector<Bytes>{from_host});
    EXPECT_EQ(links.sent[host], (std::vector<Bytes>{from_guest, from_guest}));
    // Three frames forwarded: one from the host and two from the guest.
    EXPECT_EQ(registry->counters().frames_forwarded, 3u);
}

TEST_F(RelayRegistry, RequestsThatCannotBeFollowedAreRefusedAndTheMemberMayTryAgain) {
    const auto [host, guest] = paired_room();
    const std::string code = shown_code(std::string(10, 'Z'));  // not open: the codes are random
    EXPECT_EQ(join_from(kGuestIp, code), refused(RefusedReason::no_such_room));
    // A string that is not a code at all is answered the same way as a code that no room holds.
    EXPECT_EQ(join_from(kGuestIp, "HELLO"), refused(RefusedReason::no_such_room));

    const MemberId third = connect(kGuestIp);
    // The first log line reads "room " followed by the shown code, so 5 skips that prefix and 12
    // is the code's length.
    const std::string full_code = log.front().substr(5, 12);
    send(third, net::JoinRoom{net::kRelayProtocol, 0, full_code});
    EXPECT_EQ(links.take(third), std::vector<RelayFrame>{refused(RefusedReason::room_full)});
    // Neither version 2 nor version 0 is the relay's, so both requests are refused with
    // wrong_version, and the member is still free to open a room.
    send(third, net::OpenRoom{2, 0});
    send(third, net::JoinRoom{0, 0, full_code});
    EXPECT_EQ(links.take(third), (std::vector<RelayFrame>{refused(RefusedReason::wrong_version),
                                                          refused(RefusedReason::wrong_version)}));
    EXPECT_EQ(open(third).size(), 12u) << "refused, it may still open a room of its own";

    // A host already in a room that opens again, and a paired guest that joins again, are refused
    // with bad_request and counted as out_of_place; neither room closes, so with third's room two
    // rooms are open.
    send(host, net::OpenRoom{});
    send(guest, net::JoinRoom{net::kRelayProtocol, 0, full_code});
    EXPECT_EQ(links.take(host), std::vector<RelayFrame>{refused(RefusedReason::bad_request)});
    EXPECT_EQ(links.take(guest), std::vector<RelayFrame>{refused(RefusedReason::bad_request)});
    EXPECT_EQ(dropped(Dropped::out_of_place), 2u);
    EXPECT_EQ(registry->open_rooms(), 2u);
}

TEST_F(RelayRegistry, TenWrongCodesInAMinuteSlowAnAddressDownForTheRestOfIt) {
    const MemberId host = connect(kHostIp);
    const std::string code = open(host);
    constexpr Ip kGuesser{192, 0, 2, 99};
    // Ten wrong guesses 5 s apart, from 0 s to 45 s after the first; i % 8 repeats the endings 2
    // and 3, so repeated codes count too. After the loop the clock is 50 s past the first guess.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(join_from(kGuesser, "2222-2222-2" + std::to_string(2 + i % 8)),
                  refused(RefusedReason::no_such_room));
        now_ms += 5000;
    }
    EXPECT_EQ(join_from(kGuesser, code), refused(RefusedReason::slow_down)) << "not even looked up";
    EXPECT_EQ(join_from(kGuestIp, "2222-2222-22"), refused(RefusedReason::no_such_room)) << "other addresses";
    // At 59 s after the first wrong guess the address is still slowed down; at 60 s the minute
    // from that guess is over, and the right code pairs.
    later(9000);
    EXPECT_EQ(join_from(kGuesser, code), refused(RefusedReason::slow_down));
    later(1000);
    EXPECT_TRUE(std::holds_alternative<Paired>(join_from(kGuesser, code))) << "the minute is over";
}

TEST_F(RelayRegistry, AnAddressOpensEightRoomsAndTheRelayFiveThousand) {
    constexpr Ip kOpener{192, 0, 2, 1};
    std::vector<MemberId> hosts;
    // One address may open eight rooms; its ninth open is refused until one of the eight hosts
    // disconnects.
    for (int i = 0; i < 8; ++i) {
        hosts.push_back(connect(kOpener));
        EXPECT_EQ(open(hosts.back()).size(), 12u);
    }
    const MemberId ninth = connect(kOpener);
    send(ninth, net::OpenRoom{});
    EXPECT_EQ(links.take(ninth), std::vector<RelayFrame>{refused(RefusedReason::too_many_rooms)});
    registry->disconnected(hosts[0]);
    EXPECT_EQ(open(ninth).size(), 12u) << "a room closed makes a place";

    for (int i = 8; i < 5000; ++i) {
        const Ip ip{10, static_cast<std::uint8_t>(i / 8 / 256), static_cast<std::uint8_t>(i / 8 % 256), 1};
        ASSERT_EQ(open(connect(ip)).size(), 12u) << i;
    }
    EXPECT_EQ(registry->open_rooms(), 5000u);
    // At 5000 rooms a request from a new address is refused too: this limit applies to the whole
    // relay.
    const MemberId late = connect(kGuestIp);
    send(late, net::OpenRoom{});
    EXPECT_EQ(links.take(late), std::vector<RelayFrame>{refused(RefusedReason::too_many_rooms)});
}

TEST_F(RelayRegistry, AMemberLeavingTellsItsFriendAndClosesTheRoom) {
    const auto [host, guest] = paired_room();
    const std::string code = log.front().substr(5, 12);
    // 125 s later, which the log writes as 2 min 5 s.
    later(125'000);
    registry->disconnected(guest);
    EXPECT_EQ(links.take(host), std::vector<RelayFrame>{FriendLeft{}});
    // Only the host is let go, because the guest disconnected by itself.
    EXPECT_EQ(links.gone, std::set<MemberId>{host});
    EXPECT_EQ(log.back(), "room " + code + " closed: guest left after 2 min 5 s");
    EXPECT_EQ(registry->open_rooms(), 0u);
    EXPECT_EQ(registry->members(), 0u);

    // A member that has been let go is ignored altogether: its frame is neither forwarded nor
    // counted.
    registry->received(host, Bytes{0x10, 1});  // let go: nothing it still sends counts
    EXPECT_TRUE(links.sent[guest].empty());
    EXPECT_EQ(dropped(Dropped::before_pairing), 0u);

    const MemberId waiting = connect();
    const std::string alone = open(waiting);
    registry->disconnected(waiting);
    // A host that leaves while alone closes its room at once, and nothing is sent to it.
    EXPECT_EQ(log.back(), "room " + alone + " closed: host left after 0 s");
    EXPECT_TRUE(links.sent[waiting].empty());
}

TEST_F(RelayRegistry, RoomsExpireAfterTenMinutesWithoutAFrameOrAFriend) {
    const auto [host, guest] = paired_room();
    const MemberId waiting = connect(kHostIp);
    // Opened at the same moment as the paired room, so both rooms are 599 s old when the host
    // forwards a frame.
    const std::string alone = open(waiting);
    later(599'000);
    registry->received(host, Bytes{0x10, 1});
    // At 600 s the unpaired room expires and its host gets FriendLeft, while the paired room's
    // last frame was only 1 s ago.
    later(1000);
    EXPECT_EQ(log.back(), "room " + alone + " closed: no friend came after 10 min 0 s");
    EXPECT_EQ(links.take(waiting), std::vector<RelayFrame>{FriendLeft{}});
    EXPECT_EQ(registry->open_rooms(), 1u) << "the paired room forwarded a frame, so it stays";

    later(598'000);
    EXPECT_EQ(registry->open_rooms(), 1u);
    // 599 + 1 + 598 + 1 s = 1199 s is 600 s after the host's last frame; the log reports the
    // room's whole age, 19 min 59 s.
    later(1000);
    EXPECT_EQ(registry->open_rooms(), 0u);
    EXPECT_TRUE(log.back().ends_with(" closed: idle after 19 min 59 s")) << log.back();
    // Only the host's frames are checked; the guest's frames are taken just to empty its list.
    links.take(guest);
    EXPECT_EQ(links.take(host), std::vector<RelayFrame>{FriendLeft{}});
    EXPECT_EQ(links.gone, (std::set<MemberId>{host, guest, waiting}));
}

TEST_F(RelayRegistry, MembersThatNeverOpenOrJoinAreLetGoAfterTenSeconds) {
    const MemberId idle = connect();
    const MemberId refused_once = connect(kGuestIp);
    // Refused once, this member still has no room, so it counts as never having joined.
    send(refused_once, net::JoinRoom{net::kRelayProtocol, 0, "2222-2222-22"});
    const MemberId host = connect();
    later(5000);
    open(host);
    later(4000);
    EXPECT_TRUE(links.gone.empty());
    // At 10 s, idle and refused_once are let go; the host that opened a room at 5 s stays, the
    // only member left.
    later(1000);
    EXPECT_EQ(links.gone, (std::set<MemberId>{idle, refused_once}));
    EXPECT_EQ(registry->members(), 1u);
}

TEST_F(RelayRegistry, EachMemberSendsAtMostItsRateOfFramesAndBytes) {
    const auto [host, guest] = paired_room();
    // The burst is 400 frames and 128 KB at once, the OpenRoom or JoinRoom among them.
    for (int i = 0; i < 400; ++i) registry->received(host, Bytes{0x10, 7});
    // The host's OpenRoom used one of its 400 frames, so 399 Forwards pass and the 400th is
    // dropped as over_rate.
    EXPECT_EQ(links.sent[guest].size(), 399u);
    EXPECT_EQ(dropped(Dropped::over_rate), 1u);
    later(1000);
    for (int i = 0; i < 201; ++i) registry->received(host, Bytes{0x10, 7});
    // One second refills 200 frames: of the 201 sent, 200 pass, 399 + 200 = 599 in all, and one
    // more is dropped.
    EXPECT_EQ(links.sent[guest].size(), 599u) << "a second's worth more";

    Bytes longest(net::kMaxRelayFrameSize, 1);
    longest[0] = 0x10;
    // The guest has sent only its JoinRoom, far below 400 frames, so here the byte limit applies:
    // the JoinRoom's bytes leave room for 127 of the largest frames, not 128.
    for (int i = 0; i < 128; ++i) registry->received(guest, longest);
    EXPECT_EQ(links.sent[host].size(), 127u);
    later(1000);
    for (int i = 0; i < 65; ++i) registry->received(guest, longest);
    EXPECT_EQ(links.sent[host].size(), 127u + 64u) << "64 KB a second more";
    // One drop from each of the four bursts.
    EXPECT_EQ(dropped(Dropped::over_rate), 1u + 1u + 1u + 1u);
}

TEST_F(RelayRegistry, WhatNoGameSendsIsCountedAndChangesNothing) {
    const MemberId member = connect();
    // One byte over the largest frame is too_long; an empty Forward, a cut OpenRoom and an unknown
    // kind are undecodable; frames that only the relay sends are out_of_place. None of them gets
    // an answer, and the member can still open a room.
    registry->received(member, Bytes(net::kMaxRelayFrameSize + 1, 0x10));
    registry->received(member, Bytes{0x10});
    registry->received(member, Bytes{0x01, 1, 0});
    registry->received(member, Bytes{0xFF, 0xFF, 0xFF});
    send(member, RoomMade{"7K3M-Q9XF-R2"});
    send(member, FriendLeft{});
    send(member, Paired{});
    EXPECT_EQ(dropped(Dropped::too_long), 1u);
    EXPECT_EQ(dropped(Dropped::undecodable), 3u);
    EXPECT_EQ(dropped(Dropped::out_of_place), 3u);
    EXPECT_TRUE(links.sent[member].empty());
    EXPECT_EQ(open(member).size(), 12u);
}

// 2001:db8:1:2::/64, then `last` in the address's last byte.
Origin ipv6_from(std::uint8_t last, std::uint8_t in_64 = 2) {
    // The first eight bytes are the /64 prefix that the room limit counts by; the port is 6000.
    std::array<std::uint8_t, 16> ip{0x20, 0x01, 0x0d, 0xb8, 0x00, 0x01, 0x00, in_64};
    ip[15] = last;
    return Origin::ipv6(ip, 6000);
}

TEST_F(RelayRegistry, AMemberFromIpv6TellsNoAddressAndOneSlash64OpensEightRooms) {
    registry = std::make_unique<RoomRegistry>(setup({}, true));
    const MemberId host = registry->connected(links, ipv6_from(1));
    const std::string code = open(host);
    // With address logging on, an IPv6 origin is logged in brackets with every group written out,
    // followed by its port.
    EXPECT_NE(log.back().find(" opened from [2001:db8:1:2:0:0:0:1]:6000 ("), std::string::npos) << log.back();
    const MemberId guest = connect(kGuestIp, 5000);
    send(guest, net::JoinRoom{net::kRelayProtocol, 0, code});
    EXPECT_EQ(links.take(host), (std::vector<RelayFrame>{Paired{PublicAddress{kGuestIp, 5000}}}));
    // The IPv6 host's address is not told: the guest's Paired holds nullopt, while the host still
    // learns the guest's IPv4 address.
    EXPECT_EQ(links.take(guest), std::vector<RelayFrame>{Paired{std::nullopt}});

    // Hosts that differ only in the last byte share one /64, so seven more rooms make eight and
    // the ninth is refused; the same last byte in another /64 may open a room.
    for (std::uint8_t i = 2; i <= 8; ++i)
        EXPECT_EQ(open(registry->connected(links, ipv6_from(i))).size(), 12u);
    const MemberId ninth = registry->connected(links, ipv6_from(9));
    send(ninth, net::OpenRoom{});
    EXPECT_EQ(links.take(ninth), std::vector<RelayFrame>{refused(RefusedReason::too_many_rooms)});
    EXPECT_EQ(open(registry->connected(links, ipv6_from(9, 3))).size(), 12u) << "another /64";
}

TEST_F(RelayRegistry, AddressesAreLoggedOnlyWhenAsked) {
    paired_room();
    registry = std::make_unique<RoomRegistry>(setup({}, true));
    paired_room();
    // Both registries write to the same log: two lines from the first registry without addresses,
    // then two from the second with them; paired_room's guest connects from port 4000.
    ASSERT_EQ(log.size(), 4u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(log[i].find("198.51"), std::string::npos) << log[i];
        EXPECT_EQ(log[i].find("203.0"), std::string::npos) << log[i];
    }
    EXPECT_NE(log[2].find(" opened from 198.51.100.1:4000 ("), std::string::npos) << log[2];
    EXPECT_NE(log[3].find(" paired from 203.0.113.7:4000 "), std::string::npos) << log[3];
}

TEST_F(RelayRegistry, TheCodeOfAnOpenRoomIsNeverGivenAgain) {
    RoomRegistry::Setup same_draws = setup();
    // Draws 1, 1, 1, 2: the first room takes 1; for the second room, 1 comes twice more and is
    // redrawn each time because its code is open, then 2 gives 4222-2222-22.
    same_draws.random = draws({1, 1, 1, 2});
    registry = std::make_unique<RoomRegistry>(same_draws);
    EXPECT_EQ(open(connect()), "3222-2222-22");
    EXPECT_EQ(open(connect()), "4222-2222-22") << "3222-2222-22 drawn twice more, then another";
}

TEST_F(RelayRegistry, StoppingClosesEveryRoomAndLetsEveryMemberGo) {
    const auto [host, guest] = paired_room();
    const MemberId waiting = connect();
    open(waiting);
    const MemberId idle = connect();
    // close_all also lets go a member that never opened or joined a room; only the two rooms are
    // counted as closed.
    registry->close_all();
    EXPECT_EQ(links.gone, (std::set<MemberId>{host, guest, waiting, idle}));
    EXPECT_EQ(registry->counters().rooms_closed, 2u);
    EXPECT_TRUE(log.back().find("closed: the relay stopped") != std::string::npos) << log.back();
}

}  // namespace
}  // namespace vuro::relay
