// The handshake's two sides played against each other on a pretend clock,
// directly and through a relay's room, with the faults a friend's game or
// the network brings: another build or protocol, a friend who leaves or
// goes silent, a bye before the start, a late answer. Then the relay's part
// of a room alone, and the friend's messages taken in sequence.
#include "net/handshake.h"

#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vuro::net {
namespace {

// The build every side here reports unless a case gives the guest another; the expected error
// texts quote it whole, so changing it changes those texts too.
const std::string kBuild = "1.0.0+0123456789ab";
// Each message arrives 20 ms after it was sent, so a round trip is 40 ms, the value both sides
// must time in every case that starts.
constexpr std::uint64_t kOneWayMs = 20;

// One side as its link drives it: what came in, the time, what goes out.
class Side {
public:
    // Meeting owns each side through a std::unique_ptr<Side>, so the derived side is destroyed
    // through this base and needs the virtual destructor.
    virtual ~Side() = default;
    // The link is up (and, in a room, the friend paired).
    virtual void begin(std::uint64_t now) = 0;
    virtual void heard(const Message::Body& message, std::uint64_t now) = 0;
    // Meeting calls this on every step from the moment the friend counts as gone and nothing is
    // left in the inbox, until this side has an outcome, so the machine may hear it more than
    // once.
    virtual void lost() = 0;
    // Called on every step while nothing has come in for longer than the options' silence, not
    // just once.
    virtual void silent() = 0;
    // Called every pretend millisecond, after that step's messages and any loss or silence have
    // been given to the machine.
    virtual void tick(std::uint64_t now) = 0;
    // Drains what the machine wants sent; Meeting calls it after both sides have stepped, and
    // messages sent at millisecond t are heard at t + kOneWayMs.
    virtual std::vector<Message::Body> take_outgoing() = 0;
    // Empty while the handshake runs; once set, Meeting stops stepping this side. A Handshake that
    // tests false is a failure carrying its error text.
    virtual std::optional<Handshake> outcome() const = 0;
};

// Forwards the calls every machine kind answers alike, leaving begin and lost to subclasses
// because direct and room machines start and learn of loss differently.
template <class Machine>
class Driven : public Side {
public:
    explicit Driven(Machine machine) : machine_(std::move(machine)) {}
    void heard(const Message::Body& message, std::uint64_t now) override { machine_.heard(message, now); }
    void silent() override { machine_.friend_silent(); }
    void tick(std::uint64_t now) override { machine_.tick(now); }
    std::vector<Message::Body> take_outgoing() override { return machine_.take_outgoing(); }
    std::optional<Handshake> outcome() const override { return machine_.outcome(); }

protected:
    // Protected so each subclass can call its own machine's entry points in begin and lost.
    Machine machine_;
};

class DirectHost final : public Driven<HostHandshake> {
public:
    using Driven::Driven;
    // The host waits for the guest's hello, so the link coming up asks nothing of it.
    void begin(std::uint64_t) override {}
    void lost() override { machine_.friend_left(); }
};

class DirectGuest final : public Driven<GuestHandshake> {
public:
    using Driven::Driven;
    // The guest starts the exchange the moment the host's game is reachable.
    void begin(std::uint64_t now) override { machine_.reachable(now); }
    void lost() override { machine_.friend_left(); }
};

// In a room, the relay's part goes as it should: the room is made and the friend paired.
class RoomSide final : public Driven<RoomHandshake> {
public:
    using Driven::Driven;
    // Plays the relay's replies in the order a room needs: the connection opened, the request
    // taken and dropped because no relay is pretended here, the room made, then the friend paired.
    // Host and guest both go through it.
    void begin(std::uint64_t now) override {
        machine_.opened();
        machine_.take_request();
        // The same room code room_meeting joins with.
        machine_.heard_relay(RoomMade{"7K3MQ9XFR2"}, now);
        machine_.heard_relay(Paired{}, now);
    }
    void lost() override { machine_.lost(); }
};

// What goes wrong, and when.
struct Faults {
    // The protocol the guest speaks; only guest_options applies it, so the host always speaks
    // kProtocolVersion.
    std::uint16_t guest_protocol = kProtocolVersion;
    std::string guest_build = kBuild;
    int guest_leaves_after_pong = 0;  // the guest's game closes once it answered this many pings
    // Counts pongs from 1, so the default 0 never matches the counter and no pong is late.
    int pong_late = 0;                // this pong comes...
    std::uint64_t pong_late_ms = 0;   // ...this much later than the others
    // Drops everything the host sends after its welcome and never marks the host gone, so the
    // guest can only learn of it through silence.
    bool host_silent_after_welcome = false;
    // Each ping the host sends travels as a Bye instead.
    bool host_says_bye_for_pings = false;
    // Given to both machines and used for the silence limit; the guest's copy differs only in its
    // protocol.
    LinkOptions options{};
};

struct Case {
    // Names the test instance and is what PrintTo shows.
    const char* name;
    Faults faults;
    std::string host_hears, guest_hears;  // "" when it starts; "*" when it does not matter
};

// Found by googletest through argument-dependent lookup, so a failing case is printed by its name
// rather than as raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// A message on its way.
struct InFlight {
    // The pretend millisecond it is due; step hears an inbox only from the front, so a message
    // queued behind a late one waits for it, as on an ordered link.
    std::uint64_t at;
    Message::Body message;
};

// The two sides, joined by a network that takes kOneWayMs each way, stepped
// a millisecond at a time on a pretend clock. A side that gives up or goes
// away is, a moment later, gone for the other; a side hearing nothing for
// the silence says so, as its link would.
class Meeting {
public:
    Meeting(std::unique_ptr<Side> host, std::unique_ptr<Side> guest, Faults faults)
        : host_(std::move(host)), guest_(std::move(guest)), faults_(std::move(faults)) {}

    // Both sides begin at 0, then each millisecond the host steps, the guest steps, and only then
    // do their outgoing messages leave, so neither hears the other within the same millisecond.
    void play() {
        host_->begin(0);
        guest_->begin(0);
        // The 60-second limit stops a case where a side never ends; expect_outcome then reports
        // that side as never ended.
        for (now_ = 0; now_ < 60'000 && !(ended(*host_) && ended(*guest_)); ++now_) {
            // Each side is told of its friend's going, so the host gets the guest's moment and the
            // guest the host's.
            step(*host_, to_host_, host_heard_ms_, guest_gone_at_);
            step(*guest_, to_guest_, guest_heard_ms_, host_gone_at_);
            send_from_host();
            send_from_guest();
        }
    }
    std::optional<Handshake> hosted() const { return host_->outcome(); }
    std::optional<Handshake> joined() const { return guest_->outcome(); }

private:
    // The guest also counts as ended once its going is set, even without an outcome, so a guest
    // that leaves mid-pings is no longer stepped; the host ends only by its outcome.
    bool ended(const Side& side) const { return side.outcome() || (&side == guest_.get() && guest_gone_at_); }

    // Hears every message due by now, then reports loss, then silence, then ticks.
    void step(Side& side, std::deque<InFlight>& inbox, std::uint64_t& heard_ms,
              const std::optional<std::uint64_t>& friend_gone_at) {
        if (ended(side)) return;
        while (!inbox.empty() && inbox.front().at <= now_) {
            side.heard(inbox.front().message, now_);
            inbox.pop_front();
            heard_ms = now_;
        }
        // Loss waits for an empty inbox so that whatever the friend sent before going is still
        // heard first, as with the guest's last pong before it leaves.
        if (inbox.empty() && friend_gone_at && *friend_gone_at <= now_) side.lost();
        // heard_ms never exceeds now_, so the unsigned difference cannot wrap. With a silence of
        // 5000 ms and the last message at 1000, silent() comes at 6001 and each millisecond after
        // until an outcome.
        if (now_ - heard_ms > faults_.options.silence_ms) side.silent();
        side.tick(now_);
    }

    void send_from_host() {
        for (Message::Body& message : host_->take_outgoing()) {
            // Marked before the filter below, so the welcome itself still goes out and only what
            // follows it is dropped.
            if (std::holds_alternative<Welcome>(message)) welcomed_ = true;
            if (faults_.host_silent_after_welcome && welcomed_ && !std::holds_alternative<Welcome>(message))
                continue;
            if (faults_.host_says_bye_for_pings && std::holds_alternative<Ping>(message)) message = Bye{};
            to_guest_.push_back({now_ + kOneWayMs, message});
        }
        // A host cut off after its welcome is not heard to go either.
        if (host_->outcome() && !*host_->outcome() && !host_gone_at_ && !faults_.host_silent_after_welcome)
            host_gone_at_ = now_ + kOneWayMs;
    }

    void send_from_guest() {
        for (const Message::Body& message : guest_->take_outgoing()) {
            std::uint64_t at = now_ + kOneWayMs;
            // Only pongs move the counter, as the && stops before ++ for any other message. With
            // pong_late 2 and pong_late_ms 1000, the second pong arrives at now + 1020.
            if (std::holds_alternative<Pong>(message) && ++pongs_ == faults_.pong_late)
                at += faults_.pong_late_ms;
            to_host_.push_back({at, message});
        }
        // With guest_leaves_after_pong 3, the guest is gone 20 ms after its third pong is sent:
        // the host hears that pong, then loses the guest once its inbox is empty.
        if (faults_.guest_leaves_after_pong && !guest_gone_at_ && pongs_ >= faults_.guest_leaves_after_pong)
            guest_gone_at_ = now_ + kOneWayMs;
        // A guest that failed is gone to the host 20 ms later; the going is set only once.
        if (guest_->outcome() && !*guest_->outcome() && !guest_gone_at_) guest_gone_at_ = now_ + kOneWayMs;
    }

    std::unique_ptr<Side> host_, guest_;
    Faults faults_;
    std::uint64_t now_ = 0;
    std::deque<InFlight> to_host_, to_guest_;
    // The last millisecond each side heard anything, starting at 0, so silence is also counted
    // from the start.
    std::uint64_t host_heard_ms_ = 0, guest_heard_ms_ = 0;
    // Empty while the friend is there; otherwise the millisecond from which the other side is told
    // of the loss.
    std::optional<std::uint64_t> host_gone_at_, guest_gone_at_;
    bool welcomed_ = false;
    // Counts every pong the guest sent, for both the late pong and the leaving guest.
    int pongs_ = 0;
};

// Only the guest's protocol is changed, so a protocol case differs on one side alone.
LinkOptions guest_options(const Faults& faults) {
    LinkOptions options = faults.options;
    options.protocol = faults.guest_protocol;
    return options;
}

Meeting direct_meeting(const Faults& faults) {
    return Meeting(
        std::make_unique<DirectHost>(HostHandshake(kBuild, faults.options)),
        std::make_unique<DirectGuest>(GuestHandshake(faults.guest_build, guest_options(faults),
                                                     guest_at_game("10.0.0.1:29170", faults.options), 0)),
        faults);
}

// Both sides go through rooms: the host opens one and the guest joins by the same code
// RoomSide::begin makes.
Meeting room_meeting(const Faults& faults) {
    return Meeting(
        std::make_unique<RoomSide>(RoomHandshake::open(kBuild, faults.options, "", kHideMyAddress, 0)),
        std::make_unique<RoomSide>(RoomHandshake::join(faults.guest_build, guest_options(faults), "",
                                                       kHideMyAddress, "7K3MQ9XFR2", 0)),
        faults);
}

// The host's failures through a room close the room too.
std::string in_room(const std::string& host_hears) {
    // "" (it starts) and "*" (no matter) pass unchanged; any other host error gains the room's
    // closing.
    return host_hears.empty() || host_hears == "*" ? host_hears : host_hears + "; the room is closed";
}

// An outcome that started carries an empty error, which is what "" in a case expects.
void expect_outcome(const std::optional<Handshake>& outcome, const std::string& expected, const char* side) {
    if (expected == "*") return;
    // ASSERT here returns only from this helper, so the test still goes on to the guest's check
    // and the other way of meeting.
    ASSERT_TRUE(outcome) << side << " never ended";
    EXPECT_EQ(outcome->error, expected) << side;
}

class HandshakeMeets : public testing::TestWithParam<Case> {};

// Each case is played twice, directly and through a room, and must end the same way both times
// save the room's closing on the host's side.
TEST_P(HandshakeMeets, DirectlyAndInARoomAlike) {
    const Case c = GetParam();
    for (const bool room : {false, true}) {
        SCOPED_TRACE(room ? "in a room" : "directly");
        Meeting meeting = room ? room_meeting(c.faults) : direct_meeting(c.faults);
        meeting.play();
        expect_outcome(meeting.hosted(), room ? in_room(c.host_hears) : c.host_hears, "the host");
        expect_outcome(meeting.joined(), c.guest_hears, "the guest");
        // Only when both sides start are there round trips and delays to compare.
        if (!c.host_hears.empty() || !c.guest_hears.empty()) continue;
        // Both time the same round trip, whatever came late once.
        EXPECT_EQ(meeting.hosted()->round_trip_ms, 2 * kOneWayMs);
        EXPECT_EQ(meeting.joined()->round_trip_ms, 2 * kOneWayMs);
        // Both sides must agree on the input delay, since the host chose it and the guest took it
        // from the start.
        EXPECT_EQ(meeting.joined()->input_delay_ms, meeting.hosted()->input_delay_ms);
    }
}

LinkOptions quick_pings() {
    LinkOptions options;
    options.pong_within_ms = 300;  // all five within 1.5 s
    return options;
}

// Differs from kBuild only after the '+', which the guest's expected text calls another build of
// the same version.
const std::string kOtherBuild = "1.0.0+abcdefabcdef";

// The third argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Handshake, HandshakeMeets,
    testing::Values(
        Case{"TheSameGameStarts", {}, "", ""},
        Case{"AnotherBuildIsRefusedOnBothSides",
             {.guest_build = kOtherBuild},
             "your friend's game is build 1.0.0+abcdefabcdef, yours build " + kBuild +
                 ": both need the same build",
             "your friend's game is another build of version 1.0.0, yours build 1.0.0+abcdefabcdef: both "
             "need the "
             "same build"},
        Case{
            "AnotherProtocolIsRefusedOnBothSides",
            {.guest_protocol = 2},
            "your friend's game speaks network protocol 2 (build " + kBuild + "), yours 1 (build " + kBuild +
                "): both need the same build",
            "your friend's game speaks network protocol 1 (another build of version 1.0.0), yours 2 (build " +
                kBuild + "): both need the same build"},
        Case{"AFriendWhoLeavesMidPings",
             {.guest_leaves_after_pong = 3},
             "your friend left before the game started",
             "*"},
        Case{"AHostSilentAfterItsWelcome",
             {.host_silent_after_welcome = true},
             "*",
             "nothing heard from your friend for 5 s: the connection is lost"},
        Case{"AByeBeforeTheStart",
             {.host_says_bye_for_pings = true},
             "*",
             "the host left before the game started"},
        Case{"APongLateOnceIsWaitedFor", {.pong_late = 2, .pong_late_ms = 1000}, "", ""},
        Case{"APongLaterThanAllPingsMayTakeIsNot",
             {.pong_late = 1, .pong_late_ms = 2000, .options = quick_pings()},
             "your friend's game did not answer its pings within 1500 ms",
             "the host left before the game started"}),
    [](const auto& info) { return std::string(info.param.name); });

// A welcome that comes before the hello went out (the friend paired later
// than its host heard of it) times no round trip from nothing: the host's
// pings time it.
TEST(Handshake, AWelcomeBeforeTheHelloStillGivesARealRoundTrip) {
    // The welcome is heard at 5000, in the same millisecond as reachable but before it.
    GuestHandshake guest(kBuild, {}, guest_at_game("10.0.0.1:29170", {}), 0);
    guest.heard(Welcome{kProtocolVersion, kBuild}, 5000);
    guest.reachable(5000);
    // Five pings 40 ms apart, at 5010, 5050, 5090, 5130 and 5170, each stamped with its arrival
    // time; the Start follows at 5210.
    for (std::uint64_t at = 5010; at < 5010 + 5 * 40; at += 40)
        guest.heard(Ping{static_cast<std::uint32_t>(at)}, at);
    guest.heard(Start{100}, 5210);
    ASSERT_TRUE(guest.outcome());
    ASSERT_TRUE(*guest.outcome()) << guest.outcome()->error;
    // 40 ms is the spacing of the pings, not the 5000 ms between the guest's making and the
    // welcome.
    EXPECT_EQ(guest.outcome()->round_trip_ms, 40u);
    EXPECT_EQ(guest.outcome()->input_delay_ms, 100);
}

// Only the answer to the ping out now counts; nothing else is the host's to take.
TEST(Handshake, TheHostTakesOnlyTheAnswerToItsPing) {
    // 250 comes back as the input delay and in the Start below.
    HostHandshake host(kBuild, {}, 250);
    EXPECT_FALSE(host.heard(Pong{0}, 0)) << "no ping is out before the hello";
    EXPECT_TRUE(host.heard(Hello{kProtocolVersion, kBuild}, 1000));
    EXPECT_FALSE(host.heard(Hello{kProtocolVersion, kBuild}, 1001)) << "one hello";
    EXPECT_FALSE(host.heard(Pong{999}, 1002)) << "a stamp it never sent";
    // Keeps the last ping seen, so a round with no new ping answers the old stamp again.
    std::uint32_t stamp = 1000;
    // Answers each ping 30 ms after the previous round until the host ends; the answer to a ping
    // and the same answer twice must be told apart.
    for (std::uint64_t now = 1030; !host.outcome(); now += 30) {
        for (const Message::Body& message : host.take_outgoing())
            if (const auto* ping = std::get_if<Ping>(&message)) stamp = ping->stamp;
        EXPECT_TRUE(host.heard(Pong{stamp}, now));
        EXPECT_FALSE(host.heard(Pong{stamp}, now)) << "an answer once";
    }
    ASSERT_TRUE(*host.outcome());
    EXPECT_EQ(host.outcome()->input_delay_ms, 250);
    // The Start is the last message the host sends, carrying the delay it chose.
    EXPECT_EQ(host.take_outgoing().back(), Message::Body{Start{250}});
}

// ---- The relay's part of a room ----

struct RelayCase {
    const char* name;
    // True to join a room by code, false to open one.
    bool joining;
    // The relay's address as given, or "" for none; a given one is named in the errors.
    std::string where;
    // Whether the connection to the relay opens at all.
    bool opens = true;
    // What the relay says, heard at millisecond 0, in this order.
    std::vector<RelayFrame> relay_says;
    // Whether the connection is then lost.
    bool lost = false;
    // The millisecond of the one tick; by then every case must have ended. NoAnswer ticks at 5000
    // and expects "within 5 s".
    std::uint64_t waited_ms = 0;
    std::string error;
};

void PrintTo(const RelayCase& c, std::ostream* out) {
    *out << c.name;
}

class RoomRelay : public testing::TestWithParam<RelayCase> {};

TEST_P(RoomRelay, TellsThePlayerWhatWentWrong) {
    const RelayCase c = GetParam();
    RoomHandshake room = c.joining ? RoomHandshake::join(kBuild, {}, c.where, 0, "7K3MQ9XFR2", 0)
                                   : RoomHandshake::open(kBuild, {}, c.where, 0, 0);
    EXPECT_FALSE(room.take_request()) << "nothing is asked before the connection opens";
    if (c.opens) {
        room.opened();
        // The one request the room makes once the connection is open: to join when joining,
        // otherwise to open.
        const std::optional<RelayFrame> request = room.take_request();
        ASSERT_TRUE(request);
        EXPECT_EQ(std::holds_alternative<JoinRoom>(*request), c.joining);
        EXPECT_FALSE(room.take_request()) << "asked once";
    }
    // Everything comes at millisecond 0, so only the final tick moves time on.
    for (const RelayFrame& frame : c.relay_says) room.heard_relay(frame, 0);
    if (c.lost) room.lost();
    room.tick(c.waited_ms);
    ASSERT_TRUE(room.outcome());
    EXPECT_EQ(room.outcome()->error, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Handshake, RoomRelay,
    testing::Values(
        RelayCase{"NoSuchRoom",
                  true,
                  "",
                  true,
                  {RelayRefused{RefusedReason::no_such_room}},
                  false,
                  0,
                  "no such room: check the code with your friend"},
        RelayCase{"NeverReached", false, "", false, {}, true, 0, "the relay could not be reached"},
        RelayCase{"NeverReachedByName",
                  false,
                  "10.0.0.9:29171",
                  false,
                  {},
                  true,
                  0,
                  "the relay at 10.0.0.9:29171 could not be reached"},
        RelayCase{"NoAnswer", false, "", true, {}, false, 5000, "no relay answered within 5 s"},
        RelayCase{"NoAnswerByName",
                  true,
                  "10.0.0.9:29171",
                  false,
                  {},
                  false,
                  5000,
                  "no relay answered at 10.0.0.9:29171 within 5 s"},
        RelayCase{"ClosedBeforeTheRoom", false, "", true, {}, true, 0, "the relay closed the connection"},
        RelayCase{"ClosedWithTheRoomEmpty",
                  false,
                  "",
                  true,
                  {RoomMade{"7K3MQ9XFR2"}},
                  true,
                  60'000,
                  "the relay closed the connection"},
        RelayCase{"TheFriendLeftTheRoom",
                  false,
                  "",
                  true,
                  {RoomMade{"7K3MQ9XFR2"}, Paired{}},
                  true,
                  60'000,
                  "your friend left the room before the game started; the room is closed"},
        RelayCase{"PairedButNoGameAnswers",
                  true,
                  "",
                  true,
                  {Paired{}},
                  false,
                  5000,
                  "no game answered in the room within 5 s"},
        RelayCase{"PairedAndTheRelayCloses",
                  true,
                  "",
                  true,
                  {Paired{}},
                  true,
                  0,
                  "the relay closed the connection"}),
    [](const auto& info) { return std::string(info.param.name); });

// The host's room is open, with its code, and it waits as long as it takes;
// the guest says hello the moment it is paired.
TEST(Handshake, TheRoomOpensAndThePairedGuestSaysHello) {
    // The host's room, made at 10 and then ticked an hour later, still has no outcome: a host in a
    // room waits for its friend without limit.
    RoomHandshake host = RoomHandshake::open(kBuild, {}, "", 0, 0);
    host.opened();
    host.heard_relay(RoomMade{"7K3MQ9XFR2"}, 10);
    host.tick(3'600'000);
    EXPECT_EQ(host.room_code(), "7K3MQ9XFR2");
    EXPECT_FALSE(host.outcome());

    RoomHandshake guest = RoomHandshake::join(kBuild, {}, "", 0, "7K3MQ9XFR2", 0);
    guest.opened();
    // A joining guest says nothing before it is paired, even with the connection open.
    EXPECT_TRUE(guest.take_outgoing().empty());
    guest.heard_relay(Paired{}, 10);
    EXPECT_EQ(guest.take_outgoing(), (std::vector<Message::Body>{Hello{kProtocolVersion, kBuild}}));
    // Only the host's room has a code; a joining guest's stays empty.
    EXPECT_EQ(guest.room_code(), "");
}

// ---- The friend's messages in sequence ----

TEST(IncomingMessages, TakesTheNextOfTheSequenceAndCountsTheRest) {
    IncomingMessages incoming;
    LinkCounters counters;
    // Builds a packet whose Check carries its own sequence, so the one taken can be told apart.
    const auto packet = [](std::uint32_t sequence) { return encode_message({sequence, Check{sequence, 0}}); };
    // The first message taken is sequence 1.
    EXPECT_TRUE(incoming.take(packet(1), counters));
    EXPECT_FALSE(incoming.take(packet(1), counters)) << "a message again";
    // Rejected packets do not move the sequence on, so 2 is still the next one taken below.
    EXPECT_FALSE(incoming.take(packet(3), counters)) << "one ahead";
    EXPECT_FALSE(incoming.take(std::vector<std::uint8_t>{0xFF, 0x00}, counters));
    EXPECT_FALSE(incoming.take(std::vector<std::uint8_t>(kMaxMessageSize + 1, 0), counters));
    EXPECT_EQ(incoming.take(packet(2), counters), (Message::Body{Check{2, 0}}));
    // Two out of sequence, the repeated 1 and the early 3; the two bytes are the one undecodable
    // packet and the oversize one is counted by itself.
    EXPECT_EQ(counters.out_of_sequence, 2u);
    EXPECT_EQ(counters.undecodable, 1u);
    EXPECT_EQ(counters.oversize, 1u);
}

}  // namespace
}  // namespace vuro::net
